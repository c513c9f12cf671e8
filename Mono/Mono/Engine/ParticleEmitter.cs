// A particle emitter's play flag and settings: colour, scale, speed, radius, lifetime, rotation
// and angular velocity ranges (minimum and maximum each), spawn rate, sprite-sheet frames,
// texture and three switches. The simulation and the particle renderer pick changes up on their
// next update; nothing is clamped.
using System;
using System.Runtime.CompilerServices;

namespace BK
{
    public class ParticleEmitter
    {
        // Stop ends spawning; particles already alive live on.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void Play(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void Stop(int entity);

        // Each setting has a getter and a setter of the same name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Color GetStartColorMin(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetStartColorMin(int entity, Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Color GetStartColorMax(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetStartColorMax(int entity, Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Color GetEndColorMin(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetEndColorMin(int entity, Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Color GetEndColorMax(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetEndColorMax(int entity, Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 GetStartScaleMin(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetStartScaleMin(int entity, Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 GetStartScaleMax(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetStartScaleMax(int entity, Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 GetEndScaleMin(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetEndScaleMin(int entity, Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 GetEndScaleMax(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetEndScaleMax(int entity, Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetStartSpeedMin(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetStartSpeedMin(int entity, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetStartSpeedMax(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetStartSpeedMax(int entity, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetEndSpeedMin(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetEndSpeedMin(int entity, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetEndSpeedMax(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetEndSpeedMax(int entity, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetStartRadiusMin(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetStartRadiusMin(int entity, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetStartRadiusMax(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetStartRadiusMax(int entity, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetEndRadiusMin(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetEndRadiusMin(int entity, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetEndRadiusMax(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetEndRadiusMax(int entity, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetLifetimeMin(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetLifetimeMin(int entity, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetLifetimeMax(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetLifetimeMax(int entity, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetStartingRotationMin(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetStartingRotationMin(int entity, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetStartingRotationMax(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetStartingRotationMax(int entity, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetAngularVelocityMin(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetAngularVelocityMin(int entity, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetAngularVelocityMax(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetAngularVelocityMax(int entity, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetSpawnRate(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetSpawnRate(int entity, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetXFrames(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetXFrames(int entity, int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetYFrames(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetYFrames(int entity, int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetLocalSimSpace(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetLocalSimSpace(int entity, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetAdditiveBlend(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetAdditiveBlend(int entity, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetUniformScale(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetUniformScale(int entity, bool value);

        // Sets the columns, then the rows of the sprite sheet.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetXYFrames(int entity, int x, int y);
        // Loads the texture through the asset manager; a path that does not load keeps the
        // texture in use.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetTexture(int entity, string path);
    }
}

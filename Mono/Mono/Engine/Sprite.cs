// A world-space sprite: placement, tint, sprite-sheet animation and blending. SetSprite loads the
// image by path (a path that does not load leaves it as it was); GetWidth and GetHeight are the
// image's pixels, whatever the sheet's frames.
using System;
using System.Runtime.CompilerServices;

namespace BK
{
    public class Sprite
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetSprite(int entity, string path);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 GetLocalOffset(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetLocalOffset(int entity, Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 GetLocalScale(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetLocalScale(int entity, Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Color GetColor(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetColor(int entity, Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetFixedSize(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetFixedSize(int entity, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetXFrames(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetXFrames(int entity, int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetYFrames(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetYFrames(int entity, int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetStartFrame(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetStartFrame(int entity, int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetEndFrame(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetEndFrame(int entity, int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetCurrentFrame(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetCurrentFrame(int entity, int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetSecondsPerFrame(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetSecondsPerFrame(int entity, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetLayer(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetLayer(int entity, int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetAdditiveBlend(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetAdditiveBlend(int entity, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetWidth(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetHeight(int entity);
    }
}

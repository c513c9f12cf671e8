// The scene's sky (rotation in degrees, gamma) and post-processing (saturation, bloom); values are
// taken as they are, unclamped.
using System;
using System.Runtime.CompilerServices;

namespace BK
{
    public class GraphicsSettings
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetSkyboxRotation(float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetSkyboxRotation();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetSkyboxGamma(float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetSkyboxGamma();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetSaturationScale(float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetSaturationScale();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetBloomActive(bool value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetBloomActive();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetBloomSamples(int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetBloomSamples();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetBloomOffsetSize(float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetBloomOffsetSize();
    }
}

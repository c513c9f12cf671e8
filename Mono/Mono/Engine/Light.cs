// A light's colour and intensity, unclamped.
using System;
using System.Runtime.CompilerServices;

namespace BK
{
    public class Light
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetColor(int entity, Color color);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetIntensity(int entity, float intensity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Color GetColor(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetIntensity(int entity);
    }
}

// A trail's length, point spacing, width range and colour range (tail to head).
using System;
using System.Runtime.CompilerServices;

namespace BK
{
    public class TrailRenderer
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetMaxLength(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetMaxLength(int entity, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetMinSegmentDistance(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetMinSegmentDistance(int entity, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetMinWidth(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetMinWidth(int entity, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetMaxWidth(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetMaxWidth(int entity, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Color GetMinColor(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetMinColor(int entity, Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Color GetMaxColor(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetMaxColor(int entity, Color value);
    }
}

// Placement of a UI element on the 1920 x 1080 reference canvas (pixels from its centre, y up).
// Entities without a UI transform read as zeros and ignore the setters.
using System;
using System.Runtime.CompilerServices;

namespace BK
{
    public class UITransform
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 GetPosition(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetPosition(int entity, Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 GetScale(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetScale(int entity, Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetRotation(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetRotation(int entity, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetLayer(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetLayer(int entity, int value);
    }
}

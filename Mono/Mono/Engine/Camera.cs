// The camera's vertical field of view in degrees.
using System;
using System.Runtime.CompilerServices;

namespace BK
{
    public class Camera
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetFOV(int entity, float fov);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetFOV(int entity);
    }
}

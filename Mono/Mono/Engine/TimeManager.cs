// Frame and fixed steps in seconds, and the time scale that the scaled steps are multiplied by.
using System;
using System.Runtime.CompilerServices;

namespace BK
{
    public class TimeManager
    {
        // The fixed step (1/60 s) times the time scale.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetFixedDT();
        // The duration of the previous frame times the time scale.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetDeltaTime();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetUnscaledFixedDT();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetUnscaledDeltaTime();
        // 0 stops the scaled steps; the scale goes back to 1 when the scene stops.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetTimeScale(float scale);
    }
}

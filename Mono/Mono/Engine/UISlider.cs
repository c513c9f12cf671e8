// A UI slider's value from 0 to 1 (clamped); the thumb moves to a set value at the slider
// system's next step.
using System;
using System.Runtime.CompilerServices;

namespace BK
{
    public class UISlider
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetPercent(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetPercent(int entity, float percent);
    }
}

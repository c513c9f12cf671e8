// A UI checkbox's value; entities without a checkbox read as unchecked.
using System;
using System.Runtime.CompilerServices;

namespace BK
{
    public class UICheckbox
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetChecked(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetChecked(int entity, bool isChecked);
    }
}

// Keys, mouse, gamepad and cursor.
using System;
using System.Runtime.CompilerServices;

namespace BK
{
    public class Input
    {
        // Key codes up to 4096 are keys (Windows virtual-key codes) and mouse buttons (1 left,
        // 2 right, 4 middle); codes above 4096 are gamepad buttons (VK_PAD_*).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetKeyDown(int key);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetKeyTriggered(int key);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetKeyUp(int key);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetKeyReleased(int key);
    }
}

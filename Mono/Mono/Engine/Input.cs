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

        // Gamepad 0; motor speeds keep their low 16 bits (0 to 65535).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool IsControllerConnected();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetJoypadVibration(int left, int right);

        // The cursor: moved in client coordinates (origin top-left, y down), read from the
        // client area's centre with y up (z = 0), or as a point in the world.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetMousePos(int x, int y);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetMousePosToCenter();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 GetMouseOnScreen();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 GetMouseInWorld();
        // Shows or hides the cursor; repeated calls of one kind count once.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void EnableCursor();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void DisableCursor();
    }
}

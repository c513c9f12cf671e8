// The engine window: fullscreen or windowed, its client size, and closing the engine.
using System;
using System.Runtime.CompilerServices;

namespace BK
{
    public class Window
    {
        // Borderless over the whole screen / framed at the starting size, centred.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetFullscreen();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetWindowed();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetFullscreen();
        // Ends the engine after the current frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void Close();
        // The client area in pixels.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetWindowWidth();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetWindowHeight();
    }
}

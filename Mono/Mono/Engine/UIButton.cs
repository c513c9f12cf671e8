// A UI button's state (idle, hovering, clicked, released) and its three sprites. While the scene
// plays the button system sets the state from the mouse at every step, so a state set here lasts
// until then; a sprite given to a sprite setter is shown from the next state change.
using System;
using System.Runtime.CompilerServices;

namespace BK
{
    public class UIButton
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool IsClicked(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool IsIdle(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool IsHovering(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool IsReleased(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetClicked(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetIdle(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetHovering(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetReleased(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetIdleSprite(int entity, string path);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static string GetIdleSprite(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetHoverSprite(int entity, string path);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static string GetHoverSprite(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetClickedSprite(int entity, string path);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static string GetClickedSprite(int entity);
    }
}

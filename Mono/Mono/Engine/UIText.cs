// A line of UI text. Fonts are TrueType names or paths (Resources\Fonts\ and .ttf are added
// when missing); a font that does not load leaves the text's font as it was. SetAlpha sets the
// alpha of both colours, clamped to [0, 1].
using System;
using System.Runtime.CompilerServices;

namespace BK
{
    public class UIText
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetText(int entity, string text);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetFont(int entity, string font);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetColor(int entity, Color color);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetOutlineColor(int entity, Color color);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetAlpha(int entity, float alpha);
    }
}

// A UI image and its sprite-sheet animation. SetImage loads the image by path; a path that does
// not load leaves the image as it was.
using System;
using System.Runtime.CompilerServices;

namespace BK
{
    public class UIImage
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetImage(int entity, string path);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Color GetTint(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetTint(int entity, Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetXFrames(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetXFrames(int entity, int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetYFrames(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetYFrames(int entity, int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetCurrentFrame(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetCurrentFrame(int entity, int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetStartFrame(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetStartFrame(int entity, int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetEndFrame(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetEndFrame(int entity, int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetSecondsPerFrame(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetSecondsPerFrame(int entity, float value);
    }
}

// Video playback on an entity's video renderer component; an entity without one is left alone.
using System;
using System.Runtime.CompilerServices;

namespace BK
{
    public class Video
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void PlayVideo(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void StopVideo(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool IsVideoStarted(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool IsVideoStopped(int entity);
        // Opens another file (nothing when it is the current one) and shows its first frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetVideo(int entity, string path);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetLoop(int entity, bool loop);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetLoop(int entity);
    }
}

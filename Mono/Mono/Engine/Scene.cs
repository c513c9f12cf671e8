// Scene changes.
using System;
using System.Runtime.CompilerServices;

namespace BK
{
    public class Scene
    {
        // Asks for the scene of that name (or path) at the end of the frame; the last request of
        // a frame wins, and a scene that cannot be read leaves the current one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void ChangeScene(string sceneName);
    }
}

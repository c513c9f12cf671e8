// The engine side of the C# scripting API: the behaviour base class every script derives from,
// the game manager the engine calls when a scene stops, and the key queries of the input state.
// Methods marked InternalCall have their bodies in the engine (registered by name at load).
using System;
using System.Runtime.CompilerServices;

namespace BK
{
    public class BraskBehaviour
    {
        // The entity this script belongs to, set by the engine before "Init".
        public int entity = -1;

        public void BehaviourInit(int id)
        {
            entity = id;
        }

        public void Cleanup()
        {
        }

        public void RemoveEntityScript(int id)
        {
            if (entity == id)
                entity = -1;
        }
    }

    // The two entities of a trigger or collision, in the order the physics reports them; the
    // same pair goes to the scripts of both, which compare with their own entity.
    public struct EntityPair
    {
        public ulong first;
        public ulong second;
    }

    public class GameMangerScript
    {
        // The assembly's entry point, run once after each load.
        public static void Main()
        {
        }

        // Called when a scene stops: scripts that own video or audio let it go here.
        public static void ClearVideoAudio()
        {
        }
    }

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

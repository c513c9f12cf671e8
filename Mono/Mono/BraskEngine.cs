// The engine side of the C# scripting API: the behaviour base class every script derives from
// and the game manager the engine calls when a scene stops. The classes whose methods are engine
// functions (internal calls, registered by name at load) are in Engine/, one file per class,
// written at build time from the engine's internal-call table (scripting/calls/*.def).
// Engine calls that return a struct (Vector3, Quaternion, Color, ...) are called directly: called
// through reflection (MethodInfo.Invoke) they abort the process inside the Mono 6.8 runtime.
using System;
using System.Runtime.CompilerServices;

namespace BK
{
    // The internal calls of the class are in Engine/BraskBehaviour.cs (generated).
    public partial class BraskBehaviour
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
}

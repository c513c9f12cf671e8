// The engine functions of the behaviour base class: global variables, the scripts' enabled flags,
// component accessors, entities, prefab spawning and the entity tree. Entity ids are ints, -1 for
// none; calls given a bad id, a missing component or a null string print a line and return a
// neutral value (0, false, null, -1).
using System;
using System.Runtime.CompilerServices;

namespace BK
{
    public partial class BraskBehaviour
    {
        // Global variables by name. A getter of a missing variable returns 0, false or null; a text
        // that is no number reads as 0 (false). Setters never create a variable.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetGlobalVar_Int(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetGlobalVar_Float(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static string GetGlobalVar_String(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetGlobalVar_Bool(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetGlobalVar_Int(string name, int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetGlobalVar_Float(string name, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetGlobalVar_String(string name, string value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetGlobalVar_Bool(string name, bool value);

        // The enabled flag of the entity's script of the class; setting it calls no script method.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetScriptActive(int entity, string className, bool enabled);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetScriptActive(int entity, string className);

        // Components. GetComponent_<C> returns the address of the entity's component in its store, or
        // IntPtr.Zero; no call takes the address back, and it is only valid until the store of that
        // component type changes (a component of the type added to or removed from any entity).
        // GetComponentActive<C> is false without the component; SetComponentActive<C> then does nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static IntPtr GetComponent_Transform(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetComponentActiveTransform(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetComponentActiveTransform(int entity, bool active);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static IntPtr GetComponent_Object(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetComponentActiveObject(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetComponentActiveObject(int entity, bool active);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static IntPtr GetComponent_Camera(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetComponentActiveCamera(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetComponentActiveCamera(int entity, bool active);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static IntPtr GetComponent_CameraController(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetComponentActiveCameraController(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetComponentActiveCameraController(int entity, bool active);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static IntPtr GetComponent_Physics(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetComponentActivePhysics(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetComponentActivePhysics(int entity, bool active);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static IntPtr GetComponent_Renderer(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetComponentActiveRenderer(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetComponentActiveRenderer(int entity, bool active);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static IntPtr GetComponent_Light(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetComponentActiveLight(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetComponentActiveLight(int entity, bool active);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static IntPtr GetComponent_AudioListener(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetComponentActiveAudioListener(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetComponentActiveAudioListener(int entity, bool active);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static IntPtr GetComponent_AudioEmitter(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetComponentActiveAudioEmitter(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetComponentActiveAudioEmitter(int entity, bool active);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static IntPtr GetComponent_Sprite(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetComponentActiveSprite(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetComponentActiveSprite(int entity, bool active);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static IntPtr GetComponent_ParticleEmitter(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetComponentActiveParticleEmitter(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetComponentActiveParticleEmitter(int entity, bool active);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static IntPtr GetComponent_TrailRenderer(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetComponentActiveTrailRenderer(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetComponentActiveTrailRenderer(int entity, bool active);

        // Adds a default physics component and builds its actor; refused when the entity has one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void AddComponent_Physics(int entity);

        // Entities. DestroyEntity destroys the entity and its descendants after the current frame.
        // CloneEntity copies the entity and its subtree; the copies' scripts start at the next update.
        // SetActive sets the subtree's active flags and calls "OnWake" (first "BehaviourInit",
        // "Init" and "Start" of scripts not started yet) or "OnSleep"; SetRecursiveActive calls no
        // script. GetTagID is 255 for an untagged entity (and a bad id).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void DestroyEntity(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int CloneEntity(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetActive(int entity, bool active);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetRecursiveActive(int entity, bool active);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetEntityName(int entity, string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetTagID(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetRootParent(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int SearchEntityByName(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int SearchChild(int entity, string name);

        // Prefabs by file name (found anywhere under the resource folder), placed at the given values;
        // their scripts have run "Init" and "Start" when these return. The new root, or -1.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int SpawnPrefab(string file);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int SpawnPrefabWithPosition(string file, Vector3 position);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int SpawnPrefabWithRotation(string file, Quaternion rotation);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int SpawnPrefabWithScale(string file, Vector3 scale);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int SpawnPrefabWithPositionRotation(string file, Vector3 position, Quaternion rotation);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int SpawnPrefabWithPositionScale(string file, Vector3 position, Vector3 scale);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int SpawnPrefabWithRotationScale(string file, Quaternion rotation, Vector3 scale);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int SpawnPrefabWithPositionRotationScale(string file, Vector3 position, Quaternion rotation, Vector3 scale);

        // The entity tree. GetEntityValid is false for -1 and for entities that are not alive or not
        // active. SetParent and RemoveParent keep the child's place in the world.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static string GetEntityname(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetEntityActive(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetEntityValid(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetEntityParent(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool IsSceneName(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetChild(int entity, int index);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetChildCount(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetParent(int parent, int child);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void RemoveParent(int parent, int child);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static long[] GetEntityArrayByName(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetTopLevelUIEntities(int index);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetTopLevelUIEntitiesCount();
    }
}

// The host of the Mono runtime: the script domain and assembly, script objects, the one way the
// engine calls C# (InvokeMethod), the lifecycle passes while a scene plays, the scene-state
// handlers, the rebuild with the scene kept, the forwarding of mouse, gamepad and physics events
// and the key state the C# input queries read. One per process (the runtime cannot start
// twice). Depends on Mono's embedding API, ecs/, components/MonoComponent.h and the events.
//
// Sections: runtime and objects, lifecycle, build and reload, event forwarding, input state.
#pragma once

#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "components/hooks/ScriptInstance.h"
#include "core/Installed.h"
#include "core/TypeName.h"
#include "ecs/Entity.h"
#include "ecs/System.h"
#include "platform/PhysicsTypes.h"

namespace BK::Component {
struct MonoComponent;
}

namespace BK::Manager {
class FileManager;
class SceneManager;
}  // namespace BK::Manager

namespace BK::System {

class MonoSystem : public BKCS::System, public Installed<MonoSystem> {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Frame;

    ~MonoSystem() override = default;
    void Init() override;
    void Update(float deltaTime) override;
    void Exit() override;

    // [SECTION] Runtime and objects
    // Calls the method the class itself declares under that name (null object: a static method).
    // False when it threw (reported) or the class is missing (reported once until the next
    // load); true otherwise, also when the class declares no such method.
    bool InvokeMethod(MonoObject* object, const char* className, const char* methodName, void** arguments);
    static MonoMethod* FindMethod(MonoClass* monoClass, const char* name);
    // A new pinned object of the script class; the empty instance (with a message) when the
    // assembly has no such class.
    Scripting::ScriptInstance CreateScriptObject(const char* className);
    Scripting::ScriptInstance CreateScriptObject(const std::string& className);
    // The methods the lifecycle passes call on every script object.
    enum class ScriptMethod : uint8_t { Init, Start, Update, FixedUpdate, OnDestroy };
    static constexpr std::size_t ScriptMethodCount = 5;
    // InvokeMethod of the method on the object's own class, the class its script entry names
    // (entries are made by CreateScriptObject of that name); found once per class and method.
    bool InvokeScript(MonoObject* object, ScriptMethod method);
    // "WARNING: Empty MonoClas Object Found" for a script entry without object (its class is not
    // in the assembly), once per entity and class until the next load; nothing without an
    // assembly, whose failed load was reported.
    void ReportEmptyScript(BKCS::Entity entity, const std::string& className);
    // The component's enabled flag of the class, as `enabled[className]` gives it (a class without
    // one gets one, false). The flags are ordered like the scripts, so the first is tried first.
    static bool ScriptEnabled(Component::MonoComponent& component, const std::string& className);

    // [SECTION] Lifecycle
    bool OnScenePlay();
    bool OnScenePause();
    bool OnSceneUnpause();
    bool OnSceneStop();
    bool OnGainFocus();
    bool OnRecompileFocus(bool recompile);
    bool OnForceRecompile();
    // "OnDestroy" of every script, then "Cleanup" once per entity; handles freed, scripts emptied.
    void DestroyScripts();

    // [SECTION] Build and reload
    // Unloads the script domain, builds (editor mode) and loads "Mono.dll" into a new domain.
    // A failed build keeps the previous assembly. False when no assembly could be loaded.
    bool BuildAndLoad();
    // Saves the scene, destroys every entity, rebuilds, reloads and restores the scene.
    void Recompile();
    // A new script from the template, then a rebuild; false for a name that is refused.
    bool CreateNewScript(const char* name);

    // [SECTION] Input state
    // Phase bits of keyStates.
    static constexpr int32_t KeyDown = 1, KeyTriggered = 2, KeyReleased = 4;
    // The key queries of BK.Input (codes up to 4096 are keys and mouse buttons, above: pad).
    bool GetKeyDown(int32_t key);
    bool GetKeyTriggered(int32_t key);
    bool GetKeyUp(int32_t key);
    bool GetKeyReleased(int32_t key);
    // The last step of Update: the per-frame part of the state.
    void ClearInputState();

    MonoAssembly* assembly = nullptr;
    bool recompileOnFocus = true;
    bool playing = false;
    bool paused = false;
    MonoImage* image = nullptr;
    MonoDomain* scriptDomain = nullptr;
    MonoDomain* rootDomain = nullptr;
    std::map<int32_t, int32_t> keyStates;
    std::map<int32_t, int32_t> padButtonStates;
    std::map<int32_t, bool> padButtonChanged;
    std::string projectFolder;

    // Set by the scripting module before Init.
    bool editorMode = false;
    Manager::SceneManager* sceneManager = nullptr;
    Manager::FileManager* fileManager = nullptr;  // its "Scripts" folder shows the mirror
    // Ends the program with the status through its normal shutdown (game mode without its
    // assembly).
    std::function<void(int32_t status)> endProgram;

private:
    // mono_jit_init_version with the threads' suspend policy the engine runs the scripts under.
    void StartRuntime();
    void SubscribeEvents();
    void SubscribeInputEvents();
    // Passes 1 to 3: "BehaviourInit", "Init" and "Start" of entities not started yet.
    void RunStartPasses();
    // The assembly's entry point, once after each load.
    void RunEntryPoint();
    // Points the entity's physics component (when it has one) at the contacts of the collision
    // its scripts are told about; null clears it.
    void PointContacts(BKCS::Entity entity, const std::vector<physx::PxContactPairPoint>* contacts);
    // Calls the method on every enabled script of the entity (a forwarded event).
    void CallScripts(BKCS::Entity entity, const char* methodName, void** arguments);
    // Calls the method on every enabled script of every active member entity.
    void CallAllScripts(const char* methodName, void** arguments);
    bool EntityActive(BKCS::Entity entity) const;

    // What InvokeMethod found for a class and method name in the loaded image, so the per-frame
    // passes look nothing up twice. A method that takes nothing and returns nothing is called
    // through its unmanaged thunk, much cheaper than a runtime invoke.
    using Thunk = void (*)(MonoObject* object, MonoException** exception);
    struct FoundMethod {
        bool resolved = false;
        MonoMethod* method = nullptr;  // none: the class declares no such method
        Thunk thunk = nullptr;
    };
    struct FoundClass {
        FoundMethod passes[ScriptMethodCount];                     // by ScriptMethod
        std::vector<std::pair<std::string, FoundMethod>> methods;  // the others, by name
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    FoundClass& ClassEntry(MonoClass* monoClass);
    void ForgetClasses();
    static void Resolve(MonoClass* monoClass, const char* methodName, FoundMethod& method);
    // Runs what was found; false when it threw (reported under the method's name).
    static bool Call(FoundMethod found, MonoObject* object, const char* methodName, void** arguments);
    // Emptied whenever the image goes: its classes and methods go with it. The classes by name
    // hold null for a name the image lacks.
    std::unordered_map<std::string, MonoClass*, NameHash, std::equal_to<>> classesByName;
    std::unordered_map<MonoClass*, FoundClass> foundClasses;
    std::set<std::pair<BKCS::Entity, std::string>> reportedEmpty;
    MonoClass* lastClass = nullptr;  // the class ClassEntry found last, and its entry
    FoundClass* lastEntry = nullptr;
    MonoVTable* lastVTable = nullptr;         // the vtable of the last object of lastClass, if any
    std::vector<BKCS::Entity> updateMembers;  // Update's copy of the members, kept for its storage
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::MonoSystem)

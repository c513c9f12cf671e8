// Scripting module: systems, host, component hooks and the scene manager's seam.
#include "scripting/ScriptingModule.h"

#include <mono/metadata/object.h>

#include "components/MonoComponent.h"
#include "components/ObjectComponent.h"
#include "components/hooks/ScriptHooks.h"
#include "ecs/World.h"
#include "engine/GameWindow.h"
#include "managers/SceneManager.h"
#include "scripting/MonoFixedSystem.h"
#include "scripting/MonoSystem.h"
#include "scripting/ScriptFields.h"

namespace BK::Scripting {

using System::MonoSystem;

namespace {

// A host counts as live only while it is installed and its root domain is set, so a hook that
// fires before the runtime is up or after the host is cleared does nothing.
MonoSystem* LiveHost() {
    MonoSystem* host = MonoSystem::Current();
    return host && host->rootDomain ? host : nullptr;
}

}  // namespace

// Install gets a plain pointer, so the host must stay alive until ClearScriptHost. The hooks
// capture nothing and look the host up at each call, which keeps a copied hook from holding on to
// an old one.
void InstallScriptHost(MonoSystem& host) {
    MonoSystem::Install(&host);
    ScriptHooks& hooks = GetScriptHooks();
    hooks.createScriptObject = [](const std::string& className) {
        MonoSystem* host = LiveHost();
        return host ? host->CreateScriptObject(className) : ScriptInstance{};
    };
    hooks.invokeMethod = [](const std::string& className, const ScriptInstance& instance, const char* method) {
        if (MonoSystem* host = LiveHost())
            host->InvokeMethod(static_cast<MonoObject*>(instance.object), className.c_str(), method, nullptr);
    };
    hooks.removeEntityScript = [](const ScriptInstance& instance, unsigned long long entity) {
        if (MonoSystem* host = LiveHost()) {
            // The argument array holds addresses, so the 64-bit entity is first narrowed to the
            // 32-bit id that scripts use, in a local that lives until the call returns.
            int32_t id = static_cast<int32_t>(entity);
            void* arguments[] = {&id};
            host->InvokeMethod(static_cast<MonoObject*>(instance.object), "BraskBehaviour", "RemoveEntityScript",
                               arguments);
        }
    };
    hooks.freeHandle = [](uint32_t gcHandle) {
        // The handle belongs to the Mono runtime and can only be freed while that runtime is
        // there.
        if (LiveHost())
            mono_gchandle_free(gcHandle);
    };
    hooks.copyScriptFields = [](const std::string&, const ScriptInstance& from, const ScriptInstance& to) {
        if (LiveHost())
            CopyScriptFields(from, to);
    };
    hooks.writeScriptFields = [](const std::string&, const ScriptInstance& instance) {
        if (LiveHost())
            WriteScriptFields(instance);
    };
    hooks.readScriptFields = [](const std::string&, const ScriptInstance& instance, const rapidjson::Value& entries) {
        if (LiveHost())
            ReadScriptFields(instance, entries);
    };
}

void ClearScriptHost() {
    // The hooks go first, so none of them is left in place once the current host is null.
    GetScriptHooks() = ScriptHooks{};
    MonoSystem::Install(nullptr);
}

Engine::EngineModule ScriptingModule() {
    Engine::EngineModule module;
    module.name = "scripting";
    module.start = [](Engine::GameWindow& engine) {
        BKCS::World& world = *engine.GetWorld();
        // Both systems share this signature: an entity needs an ObjectComponent and a
        // MonoComponent to match either of them.
        BKCS::Signature signature;
        signature.set(world.GetComponentType<Component::ObjectComponent>());
        signature.set(world.GetComponentType<Component::MonoComponent>());
        const auto host = world.RegisterSystem<MonoSystem>();
        world.SetSystemSignature<MonoSystem>(signature);
        world.RegisterSystem<System::MonoFixedSystem>();
        world.SetSystemSignature<System::MonoFixedSystem>(signature);
        // The host gets its managers before it is installed, so the first hook to reach it finds
        // them set.
        host->editorMode = engine.EditorActive;
        host->sceneManager = engine.GetSceneManager();
        host->fileManager = engine.fileManager.get();
        // The engine is captured by reference and has to outlive the host's use of this callback.
        host->endProgram = [&engine](int32_t status) { engine.RequestExit(status); };
        InstallScriptHost(*host);
        if (Manager::SceneManager* scenes = engine.GetSceneManager()) {
            // The current host is looked up when a scene ends its scripts, so nothing happens if
            // it has been cleared by then.
            scenes->destroyScripts = [] {
                if (MonoSystem* current = MonoSystem::Current())
                    current->DestroyScripts();
            };
        }
    };
    module.stop = [](Engine::GameWindow& engine) {
        if (Manager::SceneManager* scenes = engine.GetSceneManager())
            scenes->destroyScripts = nullptr;
        ClearScriptHost();
    };
    return module;
}

}  // namespace BK::Scripting

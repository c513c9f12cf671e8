// Script host: runtime start and stop, objects and calls, lifecycle passes, scene states,
// rebuild with the scene kept, event forwarding and the scripts' input state.
#include "scripting/MonoSystem.h"

#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/mono-gc.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "components/MonoComponent.h"
#include "components/PhysicsComponent.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/EditorEvents.h"
#include "events/GamepadEvents.h"
#include "events/KeyEvents.h"
#include "events/MouseEvents.h"
#include "events/PhysicsEvents.h"
#include "events/SceneEvents.h"
#include "events/WindowEvents.h"
#include "managers/FileManager.h"
#include "managers/SceneManager.h"
#include "platform/GameFolder.h"
#include "platform/GuardedFile.h"
#include "platform/Log.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptProject.h"

namespace BK::System {

using BKCS::Entity;
using Component::MonoComponent;
using Scripting::ScriptInstance;

namespace {

constexpr const char* EmptyObjectWarning = "WARNING: Empty MonoClas Object Found";
constexpr const char* SuspendPolicyVariable = "MONO_THREADS_SUSPEND";

// The members as they are before the calls: a script may create or destroy entities.
std::vector<Entity> Snapshot(const BKCS::EntitySet& entities) {
    return std::vector<Entity>(entities.begin(), entities.end());
}

}  // namespace

// [SECTION] Runtime and objects ----------------------------------------------------------------

void MonoSystem::StartRuntime() {
    // The collector stops the threads by signal (preemptive suspend) rather than at their GC
    // state changes: under the runtime's default (hybrid) every call of a script into the engine
    // and every call of the engine into a script changes that state, which costs more than the
    // call itself (about half of a frame of 5000 scripts each reading and writing its position).
    // The runtime reads the policy when it starts; the environment is restored after, so the
    // processes started later (the script build) see it as it was.
    const char* previous = std::getenv(SuspendPolicyVariable);
    // The value is copied because the setenv below may overwrite or release the storage that
    // getenv's pointer refers to.
    const std::string kept = previous ? previous : "";
    ::setenv(SuspendPolicyVariable, "preemptive", 1);
    // Must stay between setting the variable and restoring it, since the policy is read during
    // this start. A non-null rootDomain is also how the other methods know that the runtime is up.
    rootDomain = mono_jit_init_version("MonoBrask", "v4.0.30319");
    if (previous)
        ::setenv(SuspendPolicyVariable, kept.c_str(), 1);
    else
        ::unsetenv(SuspendPolicyVariable);
}

void MonoSystem::Init() {
    // Handlers that fire before an assembly is loaded reach no script: InvokeMethod and
    // InvokeScript return false while image is null.
    SubscribeEvents();
    SubscribeInputEvents();
    projectFolder = Scripting::ProjectFolder;
    mono_config_parse(nullptr);
    mono_debug_init(MONO_DEBUG_FORMAT_MONO);
    StartRuntime();
    // What the entry point sees as its command line, the same for every load.
    static char program[] = "Mono.dll";
    static char* argv[] = {program, nullptr};
    mono_runtime_set_main_args(1, argv);
    // Only a first domain to stand in until the load: BuildAndLoad unloads it and makes a fresh
    // one, as it does on each rebuild.
    scriptDomain = mono_domain_create_appdomain(const_cast<char*>("MonoBrask"), nullptr);
    mono_domain_set(scriptDomain, false);
    // Comes before BuildAndLoad, whose editor build works on the same project folder.
    Scripting::RegenerateProject(projectFolder);
    BuildAndLoad();
}

void MonoSystem::Exit() {
    // Nothing to shut down when the runtime never started; a second call ends here too, because
    // rootDomain is nulled below.
    if (!rootDomain)
        return;
    // The thread has to leave the script domain before that domain can be unloaded, so the root
    // domain is made current first.
    mono_domain_set(rootDomain, false);
    if (scriptDomain)
        mono_domain_unload(scriptDomain);
    scriptDomain = nullptr;
    image = nullptr;
    // The cached classes, methods and thunks point into the domain just unloaded.
    ForgetClasses();
    assembly = nullptr;
    // Last of the Mono calls, as it ends the whole runtime; Mono cannot be started again in the
    // same process afterwards.
    mono_jit_cleanup(rootDomain);
    rootDomain = nullptr;
    if (editorMode)
        Scripting::ClearScriptMirror(Scripting::ScriptMirror);
}

// Returns the first method of that name which the class itself declares, or null. Inherited
// methods are not listed by the runtime, so a script that merely inherits a method does not have
// it here. Parameters are not compared: with two overloads, the one listed first wins.
MonoMethod* MonoSystem::FindMethod(MonoClass* monoClass, const char* name) {
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(monoClass, &iterator)) {
        if (std::strcmp(mono_method_get_name(method), name) == 0)
            return method;
    }
    return nullptr;
}

namespace {

// Indexed by the value of ScriptMethod, so the order here must follow the enum's order.
constexpr const char* ScriptMethodNames[MonoSystem::ScriptMethodCount] = {"Init", "Start", "Update", "FixedUpdate",
                                                                          "OnDestroy"};

}  // namespace

// Finds or creates the cache entry of a class and makes it the last one used, which InvokeScript
// then reads through lastClass and lastEntry.
MonoSystem::FoundClass& MonoSystem::ClassEntry(MonoClass* monoClass) {
    // Scripts of one class often follow each other; the map's entries never move.
    if (monoClass != lastClass) {
        lastEntry = &foundClasses[monoClass];
        lastClass = monoClass;
        // The remembered vtable belongs to the class being left. If it stayed, a call for class A,
        // then InvokeMethod for class B, then A again would match A's vtable and run B's methods.
        lastVTable = nullptr;
    }
    return *lastEntry;
}

// Has to accompany every unload of the script domain. The caches are keyed by names and raw class
// pointers, and after a reload the same name stands for a different class.
void MonoSystem::ForgetClasses() {
    classesByName.clear();
    foundClasses.clear();
    lastClass = nullptr;
    lastEntry = nullptr;
    lastVTable = nullptr;
}

// Fills one cache slot. It is marked resolved before the search, so a class without the method is
// searched once and the slot then stays with a null method, which Call treats as nothing to do.
void MonoSystem::Resolve(MonoClass* monoClass, const char* methodName, FoundMethod& method) {
    method.resolved = true;
    method.method = FindMethod(monoClass, methodName);
    if (!method.method)
        return;
    // Instance methods of classes only, with a body and no virtual dispatch to leave out: the
    // thunk then calls exactly what a runtime invoke would.
    MonoMethodSignature* signature = mono_method_signature(method.method);
    const uint32_t flags = mono_method_get_flags(method.method, nullptr);
    // A script's "void Update()" gets a thunk; one that returns int, takes a parameter, or is
    // static or virtual keeps a null thunk and goes through mono_runtime_invoke. The return type
    // matters because the Thunk type used in Call has no place for a result.
    const bool plain =
        signature && mono_signature_get_param_count(signature) == 0 && mono_signature_is_instance(signature) &&
        mono_type_get_type(mono_signature_get_return_type(signature)) == MONO_TYPE_VOID &&
        !(flags & (MONO_METHOD_ATTR_ABSTRACT | MONO_METHOD_ATTR_VIRTUAL)) && !mono_class_is_valuetype(monoClass);
    if (plain)
        method.thunk = reinterpret_cast<Thunk>(mono_method_get_unmanaged_thunk(method.method));
}

// Runs a resolved method and logs what it throws. True means no exception, and that includes a
// method the class does not have; false means the script threw. Exceptions end here and do not
// reach the caller.
bool MonoSystem::Call(const FoundMethod found, MonoObject* object, const char* methodName, void** arguments) {
    if (!found.method)
        return true;
    MonoObject* exception = nullptr;
    // The thunk takes the object and the exception slot and nothing else, so static calls (null
    // object) and calls with arguments take the slower invoke.
    if (found.thunk && object && !arguments) {
        MonoException* thrown = nullptr;
        found.thunk(object, &thrown);
        exception = reinterpret_cast<MonoObject*>(thrown);
    } else {
        mono_runtime_invoke(found.method, object, arguments, &exception);
    }
    if (!exception)
        return true;
    Platform::Log(Platform::LogLevel::Error, "Exception in MonoSystem::%s", methodName);
    // The exception's own ToString may throw as well. That second exception is caught in inner,
    // and then only an empty line follows the error message.
    MonoObject* inner = nullptr;
    MonoString* text = mono_object_to_string(exception, &inner);
    if (text && !inner) {
        char* utf8 = mono_string_to_utf8(text);
        Platform::Log(Platform::LogLevel::Error, "\n%s\n", utf8);
        // The converted string was allocated by the runtime and must be given back through its own
        // free function.
        mono_free(utf8);
    } else {
        Platform::Log(Platform::LogLevel::Error, "\n");
    }
    return false;
}

// Calls a method by class and method name. The class searched is the named one, not the object's
// own: this is how BehaviourInit, declared in BraskBehaviour, is called on an object of a derived
// script class. A null object calls a static method. False means no assembly, no such class or an
// exception; a missing method still gives true.
bool MonoSystem::InvokeMethod(MonoObject* object, const char* className, const char* methodName, void** arguments) {
    if (!image)
        return false;  // no scripts loaded
    auto named = classesByName.find(std::string_view(className));
    if (named == classesByName.end()) {
        // A null result is stored as well, so a missing class is looked up and logged once, until
        // ForgetClasses empties the map.
        named = classesByName.emplace(className, mono_class_from_name(image, "BK", className)).first;
        // The engine goes on without the class; said once until the next load.
        if (!named->second)
            Platform::Log(Platform::LogLevel::Error, "Failed to get MonoClass from %s\n", className);
    }
    MonoClass* monoClass = named->second;
    if (!monoClass)
        return false;
    FoundClass& entry = ClassEntry(monoClass);
    for (auto& [name, method] : entry.methods)
        if (name == methodName)
            return Call(method, object, methodName, arguments);  // a copy: a call into scripts may add entries
    FoundMethod method;
    Resolve(monoClass, methodName, method);
    // Stored before the call and not after it: the script may come back into this method and add
    // entries to the same list.
    entry.methods.emplace_back(methodName, method);
    return Call(method, object, methodName, arguments);
}

// The fast path for the lifecycle methods. Unlike InvokeMethod it searches the object's own class
// and keeps each method in a fixed slot, so a repeated call needs neither a name comparison nor a
// map lookup while objects of one class follow each other.
bool MonoSystem::InvokeScript(MonoObject* object, ScriptMethod method) {
    if (!image || !object)
        return false;
    // An object's vtable belongs to one class: objects with the vtable of the last one reuse its
    // entry without asking the runtime (whose call changes the thread's GC state twice).
    if (object->vtable != lastVTable || !lastEntry) {
        ClassEntry(mono_object_get_class(object));
        // Set after ClassEntry, which clears lastVTable when the class changes.
        lastVTable = object->vtable;
    }
    const auto index = static_cast<std::size_t>(method);
    FoundMethod& found = lastEntry->passes[index];
    if (!found.resolved)
        Resolve(lastClass, ScriptMethodNames[index], found);
    return Call(found, object, ScriptMethodNames[index], nullptr);
}

// Makes a script object of class BK.className and runs its constructor. Every failure returns an
// empty instance whose object is null, and the passes check for that before they call.
ScriptInstance MonoSystem::CreateScriptObject(const char* className) {
    if (!image)
        return {};
    MonoClass* monoClass = mono_class_from_name(image, "BK", className);
    if (!monoClass) {
        // A scene may name a class the rebuilt assembly no longer has: the entry stays empty.
        Platform::Log(Platform::LogLevel::Error, "Failed to load C# stuff: there is no script class BK.%s\n",
                      className);
        return {};
    }
    MonoObject* object = mono_object_new(scriptDomain, monoClass);
    if (!object) {
        Platform::Log(Platform::LogLevel::Error, "Something went wrong in creating MonoObject");
        return {};
    }
    // mono_object_new only allocates zeroed memory; this call runs the parameterless constructor.
    mono_runtime_object_init(object);
    // The handle is pinned (true), so the collector neither moves nor frees the object and the raw
    // pointer stored beside it stays valid. DestroyScripts frees the handle.
    return ScriptInstance{mono_gchandle_new(object, true), object};
}

ScriptInstance MonoSystem::CreateScriptObject(const std::string& className) {
    return CreateScriptObject(className.c_str());
}

// Warns once per entity and class name: emplace reports an insertion only the first time, so a
// script that stays empty for 600 frames gives one line. BuildAndLoad clears the set, and a later
// load may warn again.
void MonoSystem::ReportEmptyScript(Entity entity, const std::string& className) {
    // Without an assembly every entry is empty, and the load has said so.
    if (image && reportedEmpty.emplace(entity, className).second)
        Platform::Log(Platform::LogLevel::Warning, "%s\n", EmptyObjectWarning);
}

// The first flag is compared directly to spare the usual single-script entity a map search. For
// any other name the lookup inserts a missing flag as false, so a script without a flag counts as
// disabled; this is also why the component is not const.
bool MonoSystem::ScriptEnabled(MonoComponent& component, const std::string& className) {
    std::map<std::string, bool>& flags = component.enabled;
    if (!flags.empty() && flags.begin()->first == className)
        return flags.begin()->second;
    return flags[className];
}

// [SECTION] Lifecycle --------------------------------------------------------------------------

bool MonoSystem::EntityActive(Entity entity) const {
    return mWorld && mWorld->IsAlive(entity) && mWorld->Entities().IsActive(entity);
}

// Brings new entities up in three passes over all of them: BehaviourInit, Init, Start. With
// entities 3 and 7 the order is BehaviourInit 3, 7, then Init 3, 7, then Start 3, 7, so a Start
// can count on the others' Init. The first two passes run for disabled scripts as well; Start runs
// only for enabled ones.
void MonoSystem::RunStartPasses() {
    // The members not started yet, found in one scan: once a scene runs, most frames have none.
    std::vector<Entity> starting;
    for (Entity entity : mEntities) {
        auto [component, found] = mWorld->TryGetComponent<MonoComponent>(entity);
        if (found && !component->started)
            starting.push_back(entity);
    }
    if (starting.empty())
        return;
    auto forStarting = [&](auto&& visit) {
        // Checked again before each visit, because a script called earlier may have destroyed or
        // deactivated an entity, removed its component, or caused it to be started in a nested
        // run.
        for (Entity entity : starting) {
            if (!EntityActive(entity))
                continue;
            auto [component, found] = mWorld->TryGetComponent<MonoComponent>(entity);
            if (found && !component->started)
                visit(entity, *component);
        }
    };
    forStarting([&](Entity entity, MonoComponent& component) {
        // The runtime takes value-type arguments by address, so the id needs a 64-bit variable of
        // its own.
        unsigned long long id = entity;
        void* arguments[] = {&id};
        for (auto& [className, instance] : component.scripts) {
            if (!instance.object)
                ReportEmptyScript(entity, className);
            else
                InvokeMethod(static_cast<MonoObject*>(instance.object), "BraskBehaviour", "BehaviourInit", arguments);
        }
    });
    forStarting([&](Entity entity, MonoComponent& component) {
        for (auto& [className, instance] : component.scripts) {
            if (!instance.object)
                ReportEmptyScript(entity, className);
            else
                InvokeScript(static_cast<MonoObject*>(instance.object), ScriptMethod::Init);
        }
    });
    forStarting([&](Entity entity, MonoComponent& component) {
        for (auto& [className, instance] : component.scripts) {
            if (!ScriptEnabled(component, className))
                continue;
            // One successful Start marks the whole entity as started, and a class without a Start
            // method counts as success. While no Start of an entity has succeeded, for instance
            // because all its scripts are disabled, the next run takes it through the three passes
            // again.
            if (!instance.object)
                ReportEmptyScript(entity, className);
            else if (InvokeScript(static_cast<MonoObject*>(instance.object), ScriptMethod::Start))
                component.started = true;
        }
    });
}

void MonoSystem::Update(float) {
    if (playing && !paused) {
        // Runs ahead of the update loop, so an entity created since the last frame is started and
        // gets its first Update in the same frame.
        RunStartPasses();
        // The members' buffer is kept from frame to frame; taken while in use, so that a nested
        // update makes its own.
        std::vector<Entity> members = std::move(updateMembers);
        members.assign(mEntities.begin(), mEntities.end());
        for (Entity entity : members) {
            if (!EntityActive(entity))
                continue;
            auto [component, found] = mWorld->TryGetComponent<MonoComponent>(entity);
            if (!found || !component->started)
                continue;
            for (auto& [className, instance] : component->scripts) {
                if (!ScriptEnabled(*component, className))
                    continue;
                if (!instance.object)
                    ReportEmptyScript(entity, className);
                else
                    InvokeScript(static_cast<MonoObject*>(instance.object), ScriptMethod::Update);
            }
        }
        // Handed back with its capacity, so the next frame does not allocate again for the same
        // number of entities.
        updateMembers = std::move(members);
    }
    // Also runs while stopped or paused, so key bits gathered then do not show up as fresh input
    // in the first running frame.
    ClearInputState();
}

bool MonoSystem::OnScenePlay() {
    playing = true;
    // Starts the scripts at once instead of waiting for the next Update.
    RunStartPasses();
    return false;
}

bool MonoSystem::OnScenePause() {
    // A paused scene still counts as playing: Update and the fixed step stop on paused, while
    // Recompile goes on refusing because of playing.
    playing = true;
    paused = true;
    return false;
}

bool MonoSystem::OnSceneUnpause() {
    playing = true;
    paused = false;
    return false;
}

bool MonoSystem::OnSceneStop() {
    playing = false;
    paused = false;
    // A static call, hence the null object. The class name must be spelled exactly as in the C#
    // source, as it is looked up by name.
    InvokeMethod(nullptr, "GameMangerScript", "ClearVideoAudio", nullptr);
    return false;
}

bool MonoSystem::OnGainFocus() {
    if (!playing && recompileOnFocus)
        Recompile();
    return false;
}

bool MonoSystem::OnRecompileFocus(bool recompile) {
    recompileOnFocus = recompile;
    return true;
}

bool MonoSystem::OnForceRecompile() {
    Recompile();
    return true;
}

// Takes down every script in two rounds: OnDestroy for all entities first, then Cleanup and the
// release of the objects. No handle is freed while another script's OnDestroy may still use its
// object. Afterwards each component is unstarted and has no script entries.
void MonoSystem::DestroyScripts() {
    if (!mWorld)
        return;
    const std::vector<Entity> members = Snapshot(mEntities);
    for (Entity entity : members) {
        auto [component, found] = mWorld->TryGetComponent<MonoComponent>(entity);
        if (!found)
            continue;
        component->initialized = false;
        component->started = false;
        for (auto& [className, instance] : component->scripts) {
            if (!instance.object)
                ReportEmptyScript(entity, className);
            else
                InvokeScript(static_cast<MonoObject*>(instance.object), ScriptMethod::OnDestroy);
        }
    }
    for (Entity entity : members) {
        // Looked up again, since an OnDestroy in the first round may have removed the component or
        // the entity.
        auto [component, found] = mWorld->TryGetComponent<MonoComponent>(entity);
        if (!found)
            continue;
        component->initialized = false;
        component->started = false;
        bool cleaned = false;
        for (auto& [className, instance] : component->scripts) {
            if (cleaned)
                break;
            if (!instance.object) {
                ReportEmptyScript(entity, className);
                continue;
            }
            // Cleanup runs once per entity, on its first script that has an object; the remaining
            // scripts are passed over.
            InvokeMethod(static_cast<MonoObject*>(instance.object), "BraskBehaviour", "Cleanup", nullptr);
            cleaned = true;
        }
        for (auto& [className, instance] : component->scripts) {
            // Only after Cleanup, which still needs the pinned object. Zero means that no handle
            // was made.
            if (instance.object && instance.gcHandle != 0)
                mono_gchandle_free(instance.gcHandle);
            instance = {};
        }
        component->scripts.clear();
    }
    // Collects the youngest generation now that the handles are gone. Without a started runtime
    // there is nothing to collect.
    if (rootDomain)
        mono_gc_collect(0);
}

// [SECTION] Build and reload -------------------------------------------------------------------

bool MonoSystem::BuildAndLoad() {
    // Replaces the loaded scripts: unload the old domain, build in the editor, open Mono.dll in a
    // new domain, run its entry point, register the engine's calls. A whole domain is replaced
    // because Mono cannot unload a single assembly. Returns false when the runtime is down or no
    // assembly could be opened; image is then null and script calls do nothing.
    if (!rootDomain)
        return false;
    mono_domain_set(rootDomain, false);
    if (scriptDomain)
        mono_domain_unload(scriptDomain);
    scriptDomain = nullptr;
    assembly = nullptr;
    image = nullptr;
    ForgetClasses();
    reportedEmpty.clear();

    // Outside the editor nothing is built and the Mono.dll at hand is used. A failed build is only
    // logged and does not stop the load below.
    if (editorMode) {
        Scripting::ClearScriptMirror(Scripting::ScriptMirror);
        Scripting::CopyScripts(projectFolder, Scripting::ScriptMirror);
        if (!Scripting::BuildProject(projectFolder))
            Platform::Log(Platform::LogLevel::Error, "The scripts did not build; the previous Mono.dll is loaded.\n");
    }

    scriptDomain = mono_domain_create_appdomain(const_cast<char*>("MonoBrask"), nullptr);
    mono_domain_set(scriptDomain, false);
    // Mono opens the file itself: a pipe there would block it, so only a regular file is handed on.
    const bool assemblyFile = Platform::IsReadableRegularFile("Mono.dll");
    // This check only chooses the message. The error argument keeps symlink_status from throwing,
    // and it looks at the link itself, so a dangling link counts as present. If nothing is there,
    // only the general load failure is logged.
    std::error_code error;
    if (!assemblyFile && !Platform::RefusedOutside("Mono.dll", "loaded") &&
        std::filesystem::exists(std::filesystem::symlink_status("Mono.dll", error)))
        Platform::Log(Platform::LogLevel::Error, "Mono.dll is not a regular file; it is not loaded.\n");
    assembly = assemblyFile ? mono_domain_assembly_open(scriptDomain, "Mono.dll") : nullptr;
    if (!assembly) {
        Platform::Log(Platform::LogLevel::Error, "Failed to load Mono Assembly\n");
        // A game cannot run without its scripts; the editor runs on, and a rebuild may load them.
        if (editorMode)
            Platform::Log(Platform::LogLevel::Warning, "The editor runs on without scripts.\n");
        else if (endProgram)
            endProgram(1);
        return false;
    }
    image = mono_assembly_get_image(assembly);
    // Comes before the registration, so on the first load Main runs without the engine's internal
    // calls.
    RunEntryPoint();
    Scripting::RegisterInternalCalls();
    return true;
}

void MonoSystem::RunEntryPoint() {
    // Invoked directly rather than through mono_jit_exec: a domain in which mono_jit_exec ran
    // cannot be unloaded again (the GC trips over it), and every rebuild unloads it.
    const uint32_t token = mono_image_get_entry_point(image);
    // A zero token means the assembly has no entry point, as with a plain library; there is then
    // nothing to run.
    MonoMethod* entry = token ? mono_get_method(image, token, nullptr) : nullptr;
    if (!entry)
        return;
    void* arguments[1] = {};
    // For Main() the slot stays null and the invoke below gets no argument array; for
    // Main(string[] args) it gets an empty array, not null.
    if (mono_signature_get_param_count(mono_method_signature(entry)) == 1)
        arguments[0] = mono_array_new(scriptDomain, mono_get_string_class(), 0);  // Main(string[] args)
    MonoObject* exception = nullptr;
    mono_runtime_invoke(entry, nullptr, arguments[0] ? arguments : nullptr, &exception);
    if (exception)
        Platform::Log(Platform::LogLevel::Error, "Exception in MonoSystem::Main\n");
}

void MonoSystem::Recompile() {
    if (playing) {
        // The play-mode copy of the scene must not be overwritten.
        Platform::Log(Platform::LogLevel::Info, "Scripts are rebuilt when the scene is stopped.\n");
        return;
    }
    // Without a scene manager, or outside the editor, nothing is saved and the entities destroyed
    // below do not come back.
    const bool keepScene = sceneManager && editorMode;
    if (keepScene) {
        sceneManager->MakeTempPath();
        sceneManager->SaveTemp();
    }
    if (mWorld)
        mWorld->DestroyAllEntities();
    BuildAndLoad();
    Publish(SceneResetBBEvent{});
    if (keepScene)
        sceneManager->LoadTemp();
}

// Creates the script file and rebuilds. A null or empty name, or a file that could not be created,
// returns false without a rebuild. During play Recompile declines, yet the file exists and the
// result is true.
bool MonoSystem::CreateNewScript(const char* name) {
    if (!editorMode || !name || !*name)
        return false;
    if (!Scripting::CreateScriptFile(projectFolder, name))
        return false;
    Recompile();
    // After the rebuild, which copied the new script into the mirror.
    if (fileManager)
        fileManager->RefreshFolder(fileManager->FindFolder("Scripts"));
    return true;
}

// [SECTION] Event forwarding -------------------------------------------------------------------

void MonoSystem::CallAllScripts(const char* methodName, void** arguments) {
    if (!mWorld)
        return;
    for (Entity entity : Snapshot(mEntities)) {
        auto [component, found] = mWorld->TryGetComponent<MonoComponent>(entity);
        if (!found)
            continue;
        for (auto& [className, instance] : component->scripts) {
            if (instance.object)
                InvokeMethod(static_cast<MonoObject*>(instance.object), className.c_str(), methodName, arguments);
        }
    }
}

// Lends the component a pointer to the contact list of the event being handled. The list belongs
// to the event, so the collision handler sets the pointer right before the scripts run and sets it
// back to null right after.
void MonoSystem::PointContacts(Entity entity, const std::vector<physx::PxContactPairPoint>* contacts) {
    // Looked up each time: the scripts in between may add or remove components and entities.
    if (!mWorld || !mWorld->IsAlive(entity))
        return;
    if (auto [component, found] = mWorld->TryGetComponent<Component::PhysicsComponent>(entity); found)
        component->contacts = contacts;
}

// Like CallAllScripts but for one entity, and empty entries are reported. An entity that is no
// longer alive is skipped, which matters when the first of two notified entities destroys the
// second.
void MonoSystem::CallScripts(Entity entity, const char* methodName, void** arguments) {
    if (!mWorld || !mWorld->IsAlive(entity))
        return;
    auto [component, found] = mWorld->TryGetComponent<MonoComponent>(entity);
    if (!found)
        return;
    for (auto& [className, instance] : component->scripts) {
        if (!instance.object)
            ReportEmptyScript(entity, className);
        else
            InvokeMethod(static_cast<MonoObject*>(instance.object), className.c_str(), methodName, arguments);
    }
}

namespace {

// Passed to the scripts by address as one argument, so the C# parameter must be a struct of the
// same layout: two 64-bit ids in this order.
struct EntityPair {
    unsigned long long first;
    unsigned long long second;
};

}  // namespace

void MonoSystem::SubscribeEvents() {
    Subscribe<ScenePlayEvent>(this, [this](const ScenePlayEvent*) { return OnScenePlay(); });
    Subscribe<ScenePauseEvent>(this, [this](const ScenePauseEvent*) { return OnScenePause(); });
    Subscribe<SceneUnpauseEvent>(this, [this](const SceneUnpauseEvent*) { return OnSceneUnpause(); });
    Subscribe<SceneStopEvent>(this, [this](const SceneStopEvent*) { return OnSceneStop(); });
    Subscribe<WindowsGainFocusEvent>(this, [this](const WindowsGainFocusEvent*) { return OnGainFocus(); });
    Subscribe<RecompileFocus>(
        this, [this](const RecompileFocus* event) { return event ? OnRecompileFocus(event->enabled) : false; });
    Subscribe<ForceRecompile>(this, [this](const ForceRecompile*) { return OnForceRecompile(); });

    // A factory: it returns the handler for one script method, and the generic event parameter
    // lets the same code serve several event types. The method name is kept as a bare pointer, so
    // it has to be a string that outlives the subscription, such as a literal.
    auto trigger = [this](const char* method) {
        return [this, method](const auto* event) {
            if (!event)
                return false;
            EntityPair pair{event->_entity1, event->_entity2};
            void* arguments[] = {&pair};
            // Both entities get the same pair in the same order. For 5 and 9 each side receives
            // {5, 9}, so a script has to compare with its own id to find the other one.
            CallScripts(event->_entity1, method, arguments);
            CallScripts(event->_entity2, method, arguments);
            return false;
        };
    };
    Subscribe<OnEnter>(this, trigger("OnTriggerEnter"));
    Subscribe<OnExit>(this, trigger("OnTriggerExit"));

    auto collision = [this](const char* method) {
        return [this, method](const auto* event) {
            if (!event)
                return false;
            EntityPair pair{event->entity1, event->entity2};
            // A 32-bit copy, because the scripts receive the count as a C# int by address.
            int32_t count = static_cast<int32_t>(event->contacts.size());
            void* arguments[] = {&pair, &count};
            for (const Entity entity : {event->entity1, event->entity2}) {
                PointContacts(entity, &event->contacts);
                CallScripts(entity, method, arguments);
                PointContacts(entity, nullptr);
            }
            return false;
        };
    };
    Subscribe<OnCollisionPersist>(this, collision("OnCollisionWithin"));
    Subscribe<OnCollisionEnter>(this, collision("OnCollisionEnter"));
    Subscribe<OnCollisionExit>(this, collision("OnCollisionExit"));

    auto stick = [this](const char* method) {
        return [this, method](const auto* event) {
            if (!event)
                return false;
            // Copied into locals, since the event is const and the argument array needs addresses
            // of writable values.
            float x = event->_x, y = event->_y;
            void* arguments[] = {&x, &y};
            CallAllScripts(method, arguments);
            return false;
        };
    };
    Subscribe<LJoystickEvent>(this, stick("LJoystick"));
    Subscribe<RJoystickEvent>(this, stick("RJoystick"));
    auto plain = [this](const char* method) {
        return [this, method](const auto* event) {
            if (event)
                CallAllScripts(method, nullptr);
            return false;
        };
    };
    Subscribe<LJoystickReleasedEvent>(this, plain("LJoystickRelease"));
    Subscribe<RJoystickReleasedEvent>(this, plain("RJoystickRelease"));
    auto padTrigger = [this](const char* method) {
        return [this, method](const auto* event) {
            if (!event)
                return false;
            float value = event->_value;
            void* arguments[] = {&value};
            CallAllScripts(method, arguments);
            return false;
        };
    };
    Subscribe<LTriggerEvent>(this, padTrigger("LTriggerEnter"));
    Subscribe<RTriggerEvent>(this, padTrigger("RTriggerEnter"));
    Subscribe<LTriggerReleasedEvent>(this, plain("LTriggerRelease"));
    Subscribe<RTriggerReleasedEvent>(this, plain("RTriggerRelease"));
}

// [SECTION] Input state ------------------------------------------------------------------------

void MonoSystem::SubscribeInputEvents() {
    // Bits are added, not replaced: a key pressed and released between two updates shows both,
    // until ClearInputState zeroes them.
    auto keyBit = [this](KeyCode code, int32_t bit) {
        return [this, code, bit](const Event* event) {
            if (event)
                keyStates[code] |= bit;
            return false;
        };
    };
    // Unlike the key bits, a pad event overwrites the state, so the latest event decides. The
    // state is 1 for held and 0 for up; changed tells a fresh press or release from a continued
    // hold.
    auto pad = [this](KeyCode code, int32_t state, bool changed) {
        return [this, code, state, changed](const Event* event) {
            if (event) {
                padButtonStates[code] = state;
                padButtonChanged[code] = changed;
            }
            return false;
        };
    };
    // Keyboard keys and gamepad buttons share the key table; the code tells them apart.
#define BK_SUBSCRIBE_KEY(Stem, Code)                                  \
    if ((Code) <= 4096) {                                             \
        Subscribe<Stem##Released>(this, keyBit(Code, KeyReleased));   \
        Subscribe<Stem##Down>(this, keyBit(Code, KeyDown));           \
        Subscribe<Stem##Triggered>(this, keyBit(Code, KeyTriggered)); \
        keyStates[Code] = 0;                                          \
    } else {                                                          \
        Subscribe<Stem##Released>(this, pad(Code, 0, true));          \
        Subscribe<Stem##Down>(this, pad(Code, 1, false));             \
        Subscribe<Stem##Triggered>(this, pad(Code, 1, true));         \
    }
    // Each table row expands to the test above: a code such as 0x08 (8) goes to keyStates, a code
    // above 4096 to the pad maps.
    BK_KEY_TABLE(BK_SUBSCRIBE_KEY)
    BK_SUBSCRIBE_KEY(BACKSPACE, 0x08)
#undef BK_SUBSCRIBE_KEY

    auto mouse = [this](KeyCode code, int32_t bit, const char* method) {
        // Sets the bit for later queries and also calls the scripts at once, while the event is
        // handled. A bit of 0, used for double clicks, leaves the state alone and only makes the
        // call.
        return [this, code, bit, method](const Event* event) {
            if (!event)
                return false;
            if (bit)
                keyStates[code] |= bit;
            CallAllScripts(method, nullptr);
            return false;
        };
    };
    Subscribe<LMouseReleasedEvent>(this, mouse(1, KeyReleased, "LMouseReleased"));
    Subscribe<LMouseDownEvent>(this, mouse(1, KeyDown, "LMouseDown"));
    Subscribe<LMousePressedEvent>(this, mouse(1, KeyTriggered, "LMouseTriggered"));
    Subscribe<LMouseDoubleClickEvent>(this, mouse(1, 0, "LMouseDoubleClick"));
    // The mouse buttons use the codes 1, 2 and 4 in the keyboard's table, so GetKeyDown(1) answers
    // for the left button.
    keyStates[1] = 0;
    Subscribe<RMouseReleasedEvent>(this, mouse(2, KeyReleased, "RMouseReleased"));
    Subscribe<RMouseDownEvent>(this, mouse(2, KeyDown, "RMouseDown"));
    Subscribe<RMousePressedEvent>(this, mouse(2, KeyTriggered, "RMouseTriggered"));
    Subscribe<RMouseDoubleClickEvent>(this, mouse(2, 0, "RMouseDoubleClick"));
    keyStates[2] = 0;
    Subscribe<MMouseReleasedEvent>(this, mouse(4, KeyReleased, "MMouseReleased"));
    Subscribe<MMouseDownEvent>(this, mouse(4, KeyDown, "MMouseDown"));
    keyStates[4] = 0;
}

// For codes up to 4096 the bit lasts only until the end of the next Update, so a held key reads as
// down only as long as new Down events arrive. A pad button stays down until its release event. An
// unknown code is inserted as zero and reads as not down.
bool MonoSystem::GetKeyDown(int32_t key) {
    return key <= 4096 ? (keyStates[key] & KeyDown) != 0 : padButtonStates[key] == 1;
}

// A pad press is fresh only while the change flag is set; after the next ClearInputState the
// button is still down but no longer triggered.
bool MonoSystem::GetKeyTriggered(int32_t key) {
    return key <= 4096 ? (keyStates[key] & KeyTriggered) != 0 : padButtonStates[key] == 1 && padButtonChanged[key];
}

// The opposite of GetKeyDown for keys, so it is true for a key that was never touched.
// GetKeyReleased is true only around an actual release.
bool MonoSystem::GetKeyUp(int32_t key) {
    return key <= 4096 ? (keyStates[key] & KeyDown) == 0 : padButtonStates[key] == 0;
}

bool MonoSystem::GetKeyReleased(int32_t key) {
    return key <= 4096 ? (keyStates[key] & KeyReleased) != 0 : padButtonStates[key] == 0 && padButtonChanged[key];
}

// Ends the input frame. padButtonStates is left alone on purpose of the pad queries: a button held
// over many frames keeps its 1 and loses only the change flag.
void MonoSystem::ClearInputState() {
    for (auto& [code, bits] : keyStates)
        bits = 0;
    for (auto& [code, changed] : padButtonChanged)
        changed = false;
}

}  // namespace BK::System

// BK.BraskBehaviour: global variables, the scripts' enabled flags, adding physics, entities
// (destroying, cloning, activating, naming, finding), prefab spawning and the entity tree; the
// component accessors are rows of the table (BehaviourCalls.def) made by scripting/calls/CallRows.h.
// Spawning and activation call scripts again from inside the calling script's method, so every
// walk here works on copies of the children lists and script tables and looks components up
// again after each call into a script.
// Depends on the world, the global-variable, file, hierarchy and scene managers, the serializer's
// prefab loading, the transform and physics systems and the script host.
//
// Sections: shared helpers, global variables, script flags, components, entities, prefabs,
// entity tree, table (the rows of BehaviourCalls.def).
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "components/ComponentTable.h"
#include "core/MathHelpers.h"
#include "engine/GameWindow.h"
#include "gameplay/TransformSystems.h"
#include "managers/FileManager.h"
#include "managers/GlobalVariableManager.h"
#include "managers/HierarchyManager.h"
#include "managers/SceneManager.h"
#include "physics/PhysicsSystem.h"
#include "platform/Log.h"
#include "scripting/MonoSystem.h"
#include "scripting/calls/CallFamilies.h"
#include "scripting/calls/CallRows.h"
#include "serialization/Serializer.h"

namespace BK::Scripting::Calls {

namespace {

using namespace BK::Component;

// [SECTION] Shared helpers -----------------------------------------------------------------

// Prints the call's complaint about a null string argument.
bool NullText(const Utf8& text, const char* call, const char* what) {
    // True tells the caller to stop and return its own default; the text may be used only after
    // false.
    if (text.Null())
        Report(call, std::string(what) + " is null");
    return text.Null();
}

// The text of an existing global variable, or null after the manager's and the call's messages.
// A variable exists by its name; an empty text is still a variable.
const std::string* GlobalText(const Utf8& name, const char* call) {
    // The returned pointer leads into the manager's own storage, so callers read it at once and do
    // not keep it across a Set.
    Manager::GlobalVariableManager* variables = EngineContext()->globalVariableManager.get();
    if (!variables) {
        Report(call, "no global variables are loaded");
        return nullptr;
    }
    if (variables->Has(name.Text()))
        return &variables->Get(name.Text());
    variables->Get(name.Text());  // prints the manager's own message for the unknown name
    Platform::Log(Platform::LogLevel::Error, "Variable %s could not be found.\n", name.CStr());
    return nullptr;
}

void SetGlobalText(MonoString* nameString, const std::string& text, const char* call) {
    const Utf8 name(nameString);
    if (NullText(name, call, "the variable name"))
        return;
    // GlobalText is called here for its check and its messages. Set runs only for a name that
    // exists, so a script can change a variable but cannot create one by writing to it.
    if (GlobalText(name, call))
        EngineContext()->globalVariableManager->Set(name.Text(), text);
}

// stoi and stof rules; a text that holds no number gives nothing, with a message.
template <class T, class Parse>
bool ParseGlobal(const Utf8& name, const std::string& text, const char* call, Parse&& parse, T& value) {
    // Both parsers skip leading blanks, read the number in front and ignore the rest: as an int
    // "12abc" gives 12 and "3.7" gives 3. An empty text or "abc" is not a number, and "3000000000"
    // is out of range for a 32-bit int. On failure the value is left untouched, and the exception
    // is caught here so that the message can name the variable.
    try {
        value = parse(text);
        return true;
    } catch (const std::invalid_argument&) {
        Report(call, "variable " + name.Text() + " holds \"" + text + "\", which is not a number");
    } catch (const std::out_of_range&) {
        Report(call, "variable " + name.Text() + " holds \"" + text + "\", which is out of range");
    }
    return false;
}

// The scripts of the entity's MonoComponent in class-name order, as they are now; null objects
// included. Empty when the entity has none.
std::vector<std::pair<std::string, MonoObject*>> ScriptsOf(BKCS::Entity entity) {
    // The list is taken once, so a script attached while a caller walks it is not visited in that
    // walk.
    std::vector<std::pair<std::string, MonoObject*>> scripts;
    const auto [component, found] = CallWorld()->TryGetComponent<MonoComponent>(entity);
    if (found) {
        for (const auto& [className, instance] : component->scripts)
            scripts.emplace_back(className, static_cast<MonoObject*>(instance.object));
    }
    return scripts;
}

void Invoke(MonoObject* object, const std::string& className, const char* method, void** arguments = nullptr) {
    // Without an installed host the call is dropped. Null arguments stand for a method without
    // parameters.
    if (System::MonoSystem* host = System::MonoSystem::Current())
        host->InvokeMethod(object, className.c_str(), method, arguments);
}

void InvokeBehaviourInit(MonoObject* object, BKCS::Entity entity) {
    // The method is invoked under the class name BraskBehaviour, not the script's own class. The
    // id is passed by address and must stay in this frame until Invoke returns.
    int32_t id = ToId(entity);
    void* arguments[] = {&id};
    Invoke(object, "BraskBehaviour", "BehaviourInit", arguments);
}

void SetStarted(BKCS::Entity entity) {
    // The component is looked up afresh because the scripts that ran just before may have removed
    // or moved it; an entity without one is left as it is.
    const auto [component, found] = CallWorld()->TryGetComponent<MonoComponent>(entity);
    if (found)
        component->started = true;
}

// The entity and its descendants, each before its children, children in link order; bounded
// so that a broken table cannot loop.
std::vector<BKCS::Entity> Subtree(BKCS::Entity root) {
    const BKCS::EntityManager& entities = CallWorld()->Entities();
    std::vector<BKCS::Entity> order;
    std::vector<BKCS::Entity> stack{root};
    while (!stack.empty() && order.size() < MaxEntities) {
        const BKCS::Entity entity = stack.back();
        stack.pop_back();
        order.push_back(entity);
        const std::vector<BKCS::Entity>& children = entities.GetChildren(entity);
        // Children are pushed in reverse so that the first one is popped first. With root 1, its
        // children 2 and 3, and 4 under 2, the stack goes 1, then 3 2, then 3 4, and the order
        // comes out as 1, 2, 4, 3.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return order;
}

// The local matrix, then the world matrices of the entity's subtree, from the current values.
void RefreshTransforms(BKCS::Entity entity) {
    Engine::GameWindow* engine = EngineContext();
    // World matrices are built from local ones, so this step has to come before the next. A system
    // that is not there just has its step skipped.
    if (engine->transformSystem)
        engine->transformSystem->UpdateModelMatrixRecursive(entity);
    if (engine->parentChildTransformSystem)
        engine->parentChildTransformSystem->UpdateWorldMatrix(entity);
}

}  // namespace

namespace BraskBehaviour {

// [SECTION] Global variables -----------------------------------------------------------------

int32_t GetGlobalVar_Int(const char* call, MonoString* nameString) {
    // A null name, an unknown variable and a text that is no number all give 0, so only the log
    // tells them from a stored 0.
    return Guarded(call, 0, [&] {
        const Utf8 name(nameString);
        if (NullText(name, call, "the variable name"))
            return 0;
        const std::string* text = GlobalText(name, call);
        int value = 0;
        if (!text || !ParseGlobal(
                         name, *text, call, [](const std::string& t) { return std::stoi(t); }, value))
            return 0;
        return value;
    });
}

float GetGlobalVar_Float(const char* call, MonoString* nameString) {
    return Guarded(call, 0.0f, [&] {
        const Utf8 name(nameString);
        if (NullText(name, call, "the variable name"))
            return 0.0f;
        // stof follows the same rules as the integer read: "2.5abc" gives 2.5, and a text without
        // a number gives 0 with a message.
        const std::string* text = GlobalText(name, call);
        float value = 0.0f;
        if (!text || !ParseGlobal(
                         name, *text, call, [](const std::string& t) { return std::stof(t); }, value))
            return 0.0f;
        return value;
    });
}

MonoString* GetGlobalVar_String(const char* call, MonoString* nameString) {
    return Guarded(call, static_cast<MonoString*>(nullptr), [&]() -> MonoString* {
        const Utf8 name(nameString);
        if (NullText(name, call, "the variable name"))
            return nullptr;
        const std::string* text = GlobalText(name, call);
        // The text is handed over as stored, whatever type it was written as. A variable with an
        // empty text gives an empty string; null means that there is no such variable.
        return text ? NewString(*text) : nullptr;
    });
}

Bool GetGlobalVar_Bool(const char* call, MonoString* nameString) {
    return Guarded(call, Bool(0), [&] {
        const Utf8 name(nameString);
        if (NullText(name, call, "the variable name"))
            return Bool(0);
        const std::string* text = GlobalText(name, call);
        int value = 0;
        if (!text || !ParseGlobal(
                         name, *text, call, [](const std::string& t) { return std::stoi(t); }, value))
            return Bool(0);
        // The flag is read as an integer, so "1" and "-3" are true and "0" is false. The word
        // "true" is not a number and gives false with a message, and "0.5" reads as 0 and is false
        // too.
        return ToBool(value != 0);
    });
}

void SetGlobalVar_Int(const char* call, MonoString* name, int32_t value) {
    // Variables are kept as text whatever their type; the decimal form written here reads back to
    // the same value through GetGlobalVar_Int.
    Guarded(call, [&] { SetGlobalText(name, std::to_string(value), call); });
}

void SetGlobalVar_Float(const char* call, MonoString* name, float value) {
    Guarded(call, [&] {
        // The largest float has 39 digits before the point; with a sign, the point, six decimals
        // and the final zero that makes 48 characters, so 64 are enough. The "%f" form keeps six
        // decimals: 0.5 is stored as "0.500000", and 0.0000001 becomes "0.000000".
        char text[64];
        std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
        SetGlobalText(name, text, call);
    });
}

void SetGlobalVar_String(const char* call, MonoString* name, MonoString* valueString) {
    Guarded(call, [&] {
        // The value is checked before the name, so when both are null only the value is reported.
        const Utf8 value(valueString);
        if (!NullText(value, call, "the value"))
            SetGlobalText(name, value.Text(), call);
    });
}

void SetGlobalVar_Bool(const char* call, MonoString* name, Bool value) {
    // The digits "1" and "0" are what GetGlobalVar_Bool can parse, and GetGlobalVar_Int reads them
    // as well.
    Guarded(call, [&] { SetGlobalText(name, value ? "1" : "0", call); });
}

// [SECTION] Script flags ---------------------------------------------------------------------

namespace {

// The entity's MonoComponent holding a script of the class, or null after the message.
MonoComponent* ScriptComponent(int32_t id, const Utf8& className, const char* call) {
    // The name is tested first and the id only if the name is there, so a bad call gets one
    // complaint and the lookups below work on a real text and a live entity.
    if (NullText(className, call, "the class name") || !Alive(id, call))
        return nullptr;
    const auto [component, found] = CallWorld()->TryGetComponent<MonoComponent>(ToEntity(id));
    if (!found) {
        Platform::Log(Platform::LogLevel::Error, "Entity %d does not have a MonoComponent\n", id);
        return nullptr;
    }
    if (!component->scripts.contains(className.Text())) {
        Platform::Log(Platform::LogLevel::Error, "Entity %d does not have script %s\n", id, className.CStr());
        return nullptr;
    }
    return component;
}

}  // namespace

void SetScriptActive(const char* call, int32_t id, MonoString* classString, Bool enabled) {
    Guarded(call, [&] {
        const Utf8 className(classString);
        if (MonoComponent* component = ScriptComponent(id, className, call)) {
            // The call only records the flag and marks it as changed; no script method runs here.
            // Both entries are created if the class has none yet, and the mark is set even when
            // the flag already had this value.
            component->enabled[className.Text()] = enabled != 0;
            component->activeChanged[className.Text()] = true;
        }
    });
}

Bool GetScriptActive(const char* call, int32_t id, MonoString* classString) {
    return Guarded(call, Bool(0), [&] {
        const Utf8 className(classString);
        MonoComponent* component = ScriptComponent(id, className, call);
        if (!component)
            return Bool(0);
        // The lookup uses find so that asking never adds an entry. A script that has no flag
        // recorded counts as not active.
        const auto flag = component->enabled.find(className.Text());
        return ToBool(flag != component->enabled.end() && flag->second);
    });
}

// [SECTION] Components -----------------------------------------------------------------------

void AddComponent_Physics(const char* call, int32_t id) {
    Guarded(call, [&] {
        // The last argument keeps Alive quiet, because the message below reports the failure
        // instead.
        if (!Alive(id, call, true)) {
            Platform::Log(Platform::LogLevel::Error, "PhysicsComponent runtime addition to %d failed!\n", id);
            return;
        }
        const BKCS::Entity entity = ToEntity(id);
        // A second component would replace nothing and leak the first one's actor: refuse it.
        if (CallWorld()->HasComponent<PhysicsComponent>(entity)) {
            Report(call, "entity " + std::to_string(id) + " already has a PhysicsComponent; none added");
            return;
        }
        if (!CallWorld()->AddComponent(entity, PhysicsComponent())) {
            Platform::Log(Platform::LogLevel::Error, "PhysicsComponent runtime addition to %d failed!\n", id);
            return;
        }
        // CreateActor is given only the entity, so the component has to be attached before it.
        // Without a physics system the component stays in place and no actor is made here.
        if (System::PhysicsSystem* physics = EngineContext()->physicsSystem.get())
            physics->CreateActor(entity);
    });
}

// [SECTION] Entities -------------------------------------------------------------------------

namespace {

// Activation of one subtree: first-time lifecycle script by script, then "OnWake"; or "OnSleep".
void NotifyActiveTree(BKCS::Entity entity, bool active) {
    if (CallWorld()->HasComponent<MonoComponent>(entity)) {
        // The flag is read once, before any script runs, so all scripts of the entity are treated
        // alike. On a first activation script A gets BehaviourInit, Init, Start and OnWake before
        // script B gets its four; on later ones each gets only OnWake.
        const bool started = CallWorld()->TryGetComponent<MonoComponent>(entity).first->started;
        for (const auto& [className, object] : ScriptsOf(entity)) {
            if (!object) {
                Platform::Log(Platform::LogLevel::Warning, "WARNING: Empty MonoClas Object Found\n");
                continue;
            }
            if (!active) {
                Invoke(object, className, "OnSleep");
                continue;
            }
            if (!started) {
                InvokeBehaviourInit(object, entity);
                Invoke(object, className, "Init");
                Invoke(object, className, "Start");
            }
            Invoke(object, className, "OnWake");
        }
        // The flag is set after the last script has run, and only on activation. An entity put to
        // sleep before it ever started therefore still gets its Init and Start when it first
        // wakes.
        if (active)
            SetStarted(entity);
    }
    // The children are copied after this entity's scripts have run, so those that the scripts just
    // added are included. The check in the loop then skips a child that a sibling's script has
    // destroyed in the meantime.
    const std::vector<BKCS::Entity> children = CallWorld()->Entities().GetChildren(entity);
    for (BKCS::Entity child : children) {
        if (CallWorld()->IsAlive(child))
            NotifyActiveTree(child, active);
    }
}

}  // namespace

// The destruction is queued, not carried out on the spot, since the caller may be a script on this
// very entity and its method has yet to return.
void DestroyEntity(const char* call, int32_t id) {
    Guarded(call, [&] {
        if (Alive(id, call))
            CallWorld()->QueueDestroy(ToEntity(id));
    });
}

int32_t CloneEntity(const char* call, int32_t id) {
    return Guarded(call, -1, [&] {
        if (!Alive(id, call))
            return -1;
        const BKCS::Entity source = ToEntity(id);
        // This copies the one entity; its children are copied beneath the copy in a second step,
        // which is skipped if the first one fails. No BehaviourInit, Init or Start is sent from
        // here, unlike in Spawn.
        const BKCS::Entity copy = CallWorld()->DuplicateEntity(source);
        if (copy == BKCS::NoEntity)
            return -1;
        if (CallWorld()->Entities().HasChildren(source))
            CallWorld()->DuplicateChildren(source, copy);
        return ToId(copy);
    });
}

void SetActive(const char* call, int32_t id, Bool activeFlag) {
    Guarded(call, [&] {
        const bool active = activeFlag != 0;
        // Scripts hold -1 for no entity, so that id is ignored silently before Alive can complain
        // about it.
        if (id == -1 || !Alive(id, call))
            return;
        const BKCS::Entity entity = ToEntity(id);
        // Asking for the state the entity already has ends here, so its scripts do not get a
        // second OnWake or OnSleep.
        if (CallWorld()->Entities().IsActive(entity) == active)
            return;
        // The active bits change before any script is told, so a script that asks GetEntityActive
        // from its OnWake sees the new state. The walk that follows covers the whole subtree and
        // does not check whether a child's own bit changed.
        CallWorld()->SetEntityActive(entity, active, true);
        NotifyActiveTree(entity, active);
    });
}

// Only the active bits are set from here. Unlike SetActive, this sends no OnWake, OnSleep or
// first-time Init and Start, and it does not stop early when the state is already the one asked
// for.
void SetRecursiveActive(const char* call, int32_t id, Bool active) {
    Guarded(call, [&] {
        if (Alive(id, call))
            CallWorld()->SetEntityActive(ToEntity(id), active != 0, true);
    });
}

void SetEntityName(const char* call, int32_t id, MonoString* nameString) {
    Guarded(call, [&] {
        const Utf8 name(nameString);
        if (NullText(name, call, "the name"))
            return;
        // Names need not be unique, as nothing here looks for another entity with the same one.
        // SearchEntityByName returns the first match, GetEntityArrayByName all of them.
        if (ObjectComponent* object = Find<ObjectComponent>(id, call))
            object->name = name.Text();
    });
}

int32_t GetTagID(const char* call, int32_t id) {
    return Guarded(call, int32_t(BKCS::TagRegistry::Untagged), [&]() -> int32_t {
        if (!Alive(id, call))
            return BKCS::TagRegistry::Untagged;
        // The tag table is indexed by the entity itself, so the id has to pass Alive before it is
        // used here. A dead id gets the same answer as an entity without a tag.
        return CallWorld()->Entities().tags[ToEntity(id)];
    });
}

int32_t GetRootParent(const char* call, int32_t id) {
    return Guarded(call, -1, [&] {
        if (!Alive(id, call))
            return -1;
        // The walk goes up until there is no parent, so an entity without one is its own root.
        // With 7 under 4 and 4 under 2, asking for 7 steps to 4 and then 2 and returns 2; asking
        // for 2 returns 2.
        const BKCS::EntityManager& entities = CallWorld()->Entities();
        BKCS::Entity entity = ToEntity(id);
        // Bounded: a broken parent table cannot loop here.
        for (std::size_t step = 0; step < MaxEntities && entities.GetParent(entity) != BKCS::NoEntity; ++step)
            entity = entities.GetParent(entity);
        return ToId(entity);
    });
}

int32_t SearchEntityByName(const char* call, MonoString* nameString) {
    return Guarded(call, -1, [&] {
        const Utf8 name(nameString);
        if (NullText(name, call, "the name"))
            return -1;
        // Each call goes through the live entities until a name matches exactly, case included, so
        // its cost grows with the world. Inactive entities are not filtered out here.
        for (BKCS::Entity entity : CallWorld()->LiveEntities()) {
            const auto [object, found] = CallWorld()->TryGetComponent<ObjectComponent>(entity);
            if (found && object->name == name.Text())
                return ToId(entity);
        }
        return -1;
    });
}

int32_t SearchChild(const char* call, int32_t id, MonoString* nameString) {
    return Guarded(call, -1, [&] {
        const Utf8 name(nameString);
        if (NullText(name, call, "the name") || !Alive(id, call))
            return -1;
        return ToId(EngineContext()->hierarchyManager->FindChildByName(ToEntity(id), name.Text()));
    });
}

// [SECTION] Prefabs --------------------------------------------------------------------------

namespace {

// A null member keeps the value saved in the prefab. The pointers lead to the parameters of the
// calling function, so a Placement must not be kept beyond the Spawn call.
struct Placement {
    const Vector3* position = nullptr;
    const Quaternion* rotation = nullptr;
    const Vector3* scale = nullptr;
};

// Loads the prefab, places its root, builds its physics and starts its scripts pass by pass.
int32_t Spawn(MonoString* fileString, const Placement& placement, const char* call) {
    const Utf8 fileName(fileString);
    if (NullText(fileName, call, "the prefab file name"))
        return -1;
    Manager::FileManager* files = EngineContext()->fileManager.get();
    // The manager hands out a weak reference; locking it keeps the file object alive until the
    // spawn is over. A missing manager, an unknown name and an expired file all end up as null and
    // give -1.
    const std::shared_ptr<Manager::BaseFileObject> file = files ? files->FindFile(fileName.CStr()).lock() : nullptr;
    if (!file)
        return -1;
    Serializer& serializer = Serializer::Instance();
    // LoadPrefab takes no argument and reads the file set on this shared serializer, so the path
    // has to be set right before it.
    serializer.SetFile(file->relativePath);
    const BKCS::Entity root = serializer.LoadPrefab();
    if (root == BKCS::NoEntity)
        return -1;

    BKCS::World& world = *CallWorld();
    if (const auto [transform, found] = world.TryGetComponent<TransformComponent>(root); found) {
        // Only the root's local values are replaced; its children keep theirs and follow through
        // the world matrices refreshed below. With an unrotated, unscaled root placed at x = 5, a
        // child with local x = 2 ends up at 7.
        if (placement.position)
            transform->position = *placement.position;
        if (placement.rotation)
            transform->rotation = *placement.rotation;
        if (placement.scale)
            transform->scale = *placement.scale;
        RefreshTransforms(root);
    }
    // The actor is made after the root has been placed and its matrices refreshed, so that the
    // prefab's saved position is no longer in effect. Only the root gets an actor here.
    if (world.HasComponent<PhysicsComponent>(root) && EngineContext()->physicsSystem)
        EngineContext()->physicsSystem->CreateActor(root);

    // Each pass covers the whole subtree before the next begins; enabled flags and active bits
    // are not consulted.
    const std::vector<BKCS::Entity> subtree = Subtree(root);
    // Every script gets its entity id before any Init runs, so an Init can already call on other
    // scripts of the prefab. The subtree was listed beforehand, so entities that these scripts add
    // are not part of the passes.
    for (BKCS::Entity entity : subtree) {
        for (const auto& [className, object] : ScriptsOf(entity)) {
            if (object)
                InvokeBehaviourInit(object, entity);
        }
    }
    // The scripts are listed again in each pass because the one before may have changed them. For
    // script A on the root and B on a child, the calls run BehaviourInit A, B, then Init A, B,
    // then Start A, B.
    for (BKCS::Entity entity : subtree) {
        for (const auto& [className, object] : ScriptsOf(entity)) {
            if (object)
                Invoke(object, className, "Init");
        }
    }
    for (BKCS::Entity entity : subtree) {
        for (const auto& [className, object] : ScriptsOf(entity)) {
            if (object)
                Invoke(object, className, "Start");
        }
        // The mark keeps a later SetActive from sending BehaviourInit, Init and Start a second
        // time; from then on the scripts get only OnWake.
        SetStarted(entity);
    }
    return ToId(root);
}

}  // namespace

int32_t SpawnPrefab(const char* call, MonoString* file) {
    // An empty placement leaves the root exactly where the prefab file puts it.
    return Guarded(call, -1, [&] { return Spawn(file, {}, call); });
}

int32_t SpawnPrefabWithPosition(const char* call, MonoString* file, Vector3 position) {
    // The address of a by-value parameter is good here because Spawn finishes before this function
    // returns. The variants below do the same with other combinations and leave null for whatever
    // the prefab should keep.
    return Guarded(call, -1, [&] { return Spawn(file, {&position, nullptr, nullptr}, call); });
}

int32_t SpawnPrefabWithRotation(const char* call, MonoString* file, Quaternion rotation) {
    return Guarded(call, -1, [&] { return Spawn(file, {nullptr, &rotation, nullptr}, call); });
}

int32_t SpawnPrefabWithScale(const char* call, MonoString* file, Vector3 scale) {
    return Guarded(call, -1, [&] { return Spawn(file, {nullptr, nullptr, &scale}, call); });
}

int32_t SpawnPrefabWithPositionRotation(const char* call, MonoString* file, Vector3 position, Quaternion rotation) {
    return Guarded(call, -1, [&] { return Spawn(file, {&position, &rotation, nullptr}, call); });
}

int32_t SpawnPrefabWithPositionScale(const char* call, MonoString* file, Vector3 position, Vector3 scale) {
    return Guarded(call, -1, [&] { return Spawn(file, {&position, nullptr, &scale}, call); });
}

int32_t SpawnPrefabWithRotationScale(const char* call, MonoString* file, Quaternion rotation, Vector3 scale) {
    return Guarded(call, -1, [&] { return Spawn(file, {nullptr, &rotation, &scale}, call); });
}

int32_t SpawnPrefabWithPositionRotationScale(const char* call, MonoString* file, Vector3 position, Quaternion rotation,
                                             Vector3 scale) {
    return Guarded(call, -1, [&] { return Spawn(file, {&position, &rotation, &scale}, call); });
}

// [SECTION] Entity tree ----------------------------------------------------------------------

MonoString* GetEntityname(const char* call, int32_t id) {
    return Guarded(call, static_cast<MonoString*>(nullptr), [&]() -> MonoString* {
        const ObjectComponent* object = Find<ObjectComponent>(id, call);
        // Null means that no ObjectComponent was found for the id, while an entity with an empty
        // name gives an empty string.
        return object ? NewString(object->name) : nullptr;
    });
}

Bool GetEntityActive(const char* call, int32_t id) {
    return Guarded(call, Bool(0),
                   [&] { return ToBool(Alive(id, call) && CallWorld()->Entities().IsActive(ToEntity(id))); });
}

// A question a script asks of ids it may no longer hold: no message for a dead or foreign id.
Bool GetEntityValid(const char* call, int32_t id) {
    return Guarded(call, Bool(0), [&] {
        // An entity that is alive but inactive counts as not valid too, so false does not prove
        // that it has been destroyed.
        return ToBool(id != -1 && Alive(id, call, true) && CallWorld()->Entities().IsActive(ToEntity(id)));
    });
}

int32_t GetEntityParent(const char* call, int32_t id) {
    return Guarded(call, -1,
                   [&] { return Alive(id, call) ? ToId(CallWorld()->Entities().GetParent(ToEntity(id))) : -1; });
}

Bool IsSceneName(const char* call, MonoString* nameString) {
    return Guarded(call, Bool(0), [&] {
        const Utf8 name(nameString);
        if (NullText(name, call, "the name"))
            return Bool(0);
        const Manager::SceneManager* scenes = EngineContext()->GetSceneManager();
        // The comparison is exact, case included, and without a scene manager no name is the
        // current scene.
        return ToBool(scenes && scenes->currentName == name.Text());
    });
}

int32_t GetChild(const char* call, int32_t id, int32_t index) {
    return Guarded(call, -1, [&] {
        if (!Alive(id, call))
            return -1;
        const BKCS::EntityManager& entities = CallWorld()->Entities();
        const BKCS::Entity entity = ToEntity(id);
        if (!entities.HasChildren(entity))
            return -1;
        const std::vector<BKCS::Entity>& children = entities.GetChildren(entity);
        // Valid positions run from 0 to one less than GetChildCount: with three children, 2 is the
        // last and 3 gives -1. The sign is tested before the cast, which would turn a negative
        // index into a huge number.
        if (index < 0 || static_cast<std::size_t>(index) >= children.size())
            return -1;
        return ToId(children[static_cast<std::size_t>(index)]);
    });
}

int32_t GetChildCount(const char* call, int32_t id) {
    return Guarded(call, 0, [&] {
        if (!Alive(id, call))
            return 0;
        const BKCS::EntityManager& entities = CallWorld()->Entities();
        const BKCS::Entity entity = ToEntity(id);
        // A dead id and an entity without children both give 0, so a script's loop over GetChild
        // simply does not run.
        return entities.HasChildren(entity) ? static_cast<int32_t>(entities.GetChildren(entity).size()) : 0;
    });
}

namespace {

// Gives the entity the local values that place it at `world` under its current parent.
void PlaceInWorld(BKCS::Entity entity, const Math::Mat4& world) {
    // The entity must have a TransformComponent, as it is used below without a check; Relink makes
    // sure of that. The parent's world matrix has to be up to date as well.
    BKCS::World& ecs = *CallWorld();
    const BKCS::Entity parent = ecs.Entities().GetParent(entity);
    Math::Mat4 local = world;
    // A world matrix is the parent's world matrix times the local one, so the parent's inverse
    // gives the local back: under an unrotated, unscaled parent at x = 10, a world x of 12 becomes
    // a local x of 2. Without a parent, or with one that has no transform, the world matrix serves
    // as the local one.
    if (parent != BKCS::NoEntity) {
        if (const auto [parentTransform, found] = ecs.TryGetComponent<TransformComponent>(parent); found)
            local = glm::inverse(parentTransform->worldMatrix) * world;
    }
    TransformComponent& transform = *ecs.TryGetComponent<TransformComponent>(entity).first;
    Math::Mat3 rotation(1.0f);
    Math::DecomposeTransform(local, transform.position, rotation, transform.scale);
    transform.rotation = glm::quat_cast(rotation);
    // The stored matrices still show the old place, so they are rebuilt here for the entity and
    // everything below it.
    RefreshTransforms(entity);
}

// Re-links child and keeps its place in the world. The world matrix is taken from the child's
// values before the link (for a root it is its local matrix); a link that did not change keeps
// the child's values as they are.
template <class Link>
void Relink(int32_t parentId, int32_t childId, const char* call, Link&& link) {
    if (!Alive(parentId, call) || !Alive(childId, call))
        return;
    const BKCS::Entity parent = ToEntity(parentId);
    const BKCS::Entity child = ToEntity(childId);
    BKCS::World& world = *CallWorld();
    const bool placed = world.HasComponent<TransformComponent>(child);
    Math::Mat4 before(1.0f);
    if (placed) {
        // A script may have just written new values that the matrices do not show yet, so they are
        // brought up to date before the world matrix is saved.
        RefreshTransforms(child);
        before = world.TryGetComponent<TransformComponent>(child).first->worldMatrix;
    }
    // The link is made in either case; a child without a transform is linked too and only has no
    // place to restore.
    if (!link(world, parent, child) || !placed)
        return;
    // A link that detached a branch to break a cycle may have moved the parent.
    if (world.HasComponent<TransformComponent>(parent))
        RefreshTransforms(parent);
    // This comes last because it reads the new parent and its refreshed matrix. A root at world x
    // = 12 that is linked under a plain parent at x = 10 gets local x = 2 and does not move on
    // screen.
    PlaceInWorld(child, before);
}

}  // namespace

void SetParent(const char* call, int32_t parent, int32_t child) {
    Guarded(call, [&] {
        // The link function's result decides what follows: false means that nothing was changed,
        // and Relink then leaves the child's values alone.
        Relink(parent, child, call,
               [](BKCS::World& world, BKCS::Entity p, BKCS::Entity c) { return world.SetParent(p, c); });
    });
}

void RemoveParent(const char* call, int32_t parent, int32_t child) {
    Guarded(call, [&] {
        // Both ids must be alive here as well. Once the child has no parent, PlaceInWorld writes
        // its former world matrix as its local values, so it stays where it was.
        Relink(parent, child, call,
               [](BKCS::World& world, BKCS::Entity p, BKCS::Entity c) { return world.RemoveChild(p, c); });
    });
}

MonoArray* GetEntityArrayByName(const char* call, MonoString* nameString) {
    return Guarded(call, static_cast<MonoArray*>(nullptr), [&]() -> MonoArray* {
        const Utf8 name(nameString);
        Manager::HierarchyManager& hierarchy = *EngineContext()->hierarchyManager;
        // The matches go into a list that the hierarchy manager keeps and that each call clears
        // first, so results of an earlier search never mix in. Its content is good only until the
        // next search.
        std::vector<BKCS::Entity>& matches = hierarchy.nameSearchResults;
        matches.clear();
        if (!NullText(name, call, "the name")) {
            for (BKCS::Entity entity : CallWorld()->LiveEntities()) {
                const auto [object, found] = CallWorld()->TryGetComponent<ObjectComponent>(entity);
                if (found && object->name == name.Text())
                    matches.push_back(entity);
            }
        }
        // A null name leaves the list cleared, so it leads to an array built from no matches, just
        // like a name that nothing carries.
        return NewIdArray(matches);
    });
}

int32_t GetTopLevelUIEntitiesCount(const char* call) {
    // This is the upper bound for the index of GetTopLevelUIEntities, which reads the same list.
    return Guarded(call, 0, [] { return static_cast<int32_t>(EngineContext()->hierarchyManager->roots.size()); });
}

int32_t GetTopLevelUIEntities(const char* call, int32_t index) {
    return Guarded(call, -1, [&] {
        // The index counts through the hierarchy manager's whole list of roots, with no filter
        // applied here. An index below 0 or at the count and beyond gives -1, so a list that
        // shrank between two calls does no harm.
        const std::vector<BKCS::Entity>& roots = EngineContext()->hierarchyManager->roots;
        if (index < 0 || static_cast<std::size_t>(index) >= roots.size())
            return -1;
        return ToId(roots[static_cast<std::size_t>(index)]);
    });
}

}  // namespace BraskBehaviour

// [SECTION] Table ----------------------------------------------------------------------------

void AddBehaviourCalls(std::vector<InternalCall>& table) {
#include "scripting/calls/BehaviourCalls.def"
}

}  // namespace BK::Scripting::Calls

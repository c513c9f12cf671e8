// Entity nodes (palette "Entity"): placing an entity, breaking components out into references
// to their fields, destroying, cloning and spawning entities, their active flags, names, tags
// and hierarchy, and switching single components on and off. Also the world and entity-id
// checks that every entity and component body goes through (EntityNodes.h).
// Depends on the board manager, ecs/World.h, the components, and the engine context for the
// hierarchy manager, the file manager and the serializer's prefab loading.
#include "visual_scripting/nodes/EntityNodes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

#include "components/ComponentTable.h"
#include "engine/GameWindow.h"
#include "managers/FileManager.h"
#include "managers/HierarchyManager.h"
#include "platform/Log.h"
#include "serialization/Serializer.h"
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/nodes/NodeFamilies.h"

namespace BK::VisualScripting::Nodes {

using namespace BK::Component;
using BKCS::Entity;
using BKCS::NoEntity;

// Looks the world up through the current board manager on each call. The result is null when there
// is no current manager or the manager has no world; both cases log the same error under the
// node's name, so callers test for null without logging again.
BKCS::World* NodeWorld(const char* node) {
    const auto* manager = Manager::BlackboardManager::Current();
    BKCS::World* world = manager ? manager->GetWorld() : nullptr;
    if (!world)
        Platform::Log(Platform::LogLevel::Error, "%s: no world to act on; nothing done.\n", node);
    return world;
}

// The common gate for bodies that take an entity id. It tests in order for an absent id, a missing
// world, an id out of range and a dead entity. An absent id is the one failure that gives no
// message. On every failure the result is NoEntity and `world` is null, so a caller needs to test
// the returned entity alone before using `world`.
Entity LiveEntity(const int* id, const char* node, BKCS::World*& world) {
    world = nullptr;
    if (!id)
        return NoEntity;
    BKCS::World* found = NodeWorld(node);
    if (!found)
        return NoEntity;
    // Sign-widened, so -1 becomes NoEntity and fails the range test like any other bad id.
    const auto entity = static_cast<Entity>(static_cast<int64_t>(*id));
    // The range test comes before IsAlive, so the liveness lookup here gets an id that lies within
    // the entity tables.
    if (!BKCS::InRange(entity)) {
        Platform::Log(Platform::LogLevel::Error, "%s: entity id %d is out of range (0 to %zu); nothing done.\n", node,
                      *id, MaxEntities - 1);
        return NoEntity;
    }
    if (!found->IsAlive(entity)) {
        Platform::Log(Platform::LogLevel::Error, "%s: entity %d is not alive; nothing done.\n", node, *id);
        return NoEntity;
    }
    // Handed out only after all tests have passed; until here `world` keeps the null set at the
    // top.
    world = found;
    return entity;
}

// Logs the name, or an empty one for an entity without an ObjectComponent, then passes the entity
// to the world's destroy queue. The name is read first, while the component can still be looked
// up.
void DestroyNamedEntity(BKCS::World& world, Entity entity) {
    const auto [object, named] = world.TryGetComponent<ObjectComponent>(entity);
    Platform::LogText(Platform::LogLevel::Info, "Deleting Entity : " + (named ? object->name : std::string()) + "\n");
    world.QueueDestroy(entity);
}

// Resolves the name through the file manager, then has the shared serializer load the file found.
// A missing file manager is logged; a name that matches no file gives NoEntity with no message
// from here.
Entity SpawnPrefabFile(const std::string& fileName, const char* node) {
    const Manager::FileManager* files = Engine::GameWindow::Instance()->fileManager.get();
    if (!files) {
        Platform::Log(Platform::LogLevel::Error, "%s: no file manager to find \"%s\" with; nothing spawned.\n", node,
                      fileName.c_str());
        return NoEntity;
    }
    const auto file = files->FindFile(fileName.c_str()).lock();
    if (!file)
        return NoEntity;
    Serializer& serializer = Serializer::Instance();
    // LoadPrefab takes no argument and works on the serializer's current file, so SetFile has to
    // come first. The serializer is a single shared instance, and the file set here stays set
    // after the call.
    serializer.SetFile(file->relativePath);
    return serializer.LoadPrefab();
}

// Copies the entity, then its children under the copy, and finally points the copy's own board
// variables at the new id. Cloning entity 5 into entity 9, for example, leaves an int variable
// "EntityID" on the copy's boards holding 9. If the first duplication fails, neither of the later
// steps runs.
Entity CloneEntityTree(BKCS::World& world, Entity source) {
    const Entity copy = world.DuplicateEntity(source);
    if (copy == NoEntity)
        return NoEntity;
    // Needs the copy's id as the new parent, so it can't run before DuplicateEntity has succeeded.
    if (world.Entities().HasChildren(source))
        world.DuplicateChildren(source, copy);
    if (const auto [boards, found] = world.TryGetComponent<BlackboardComponent>(copy); found) {
        for (const BoardInstanceRef& reference : boards->boardDatas) {
            // Board instances are held by weak reference; one that has expired is skipped.
            const auto data = reference.lock();
            if (!data)
                continue;
            for (const auto& [nodeId, variable] : data->variables) {
                // Matched by the exact name and by the int cell type. A variable called "EntityID"
                // of another type is left alone, because Set<int> is meant for an int cell.
                if (variable && variable->name == "EntityID" && variable->value &&
                    variable->value->typeId == CellType<int>::id)
                    variable->value->Set<int>(static_cast<int>(copy));
            }
        }
    }
    return copy;
}

namespace {

using Math::Mat4;
using Math::Quat;
using Math::Vec3;

// The reverse of the widening in LiveEntity: NoEntity leaves as -1 and entity 42 as 42. A node can
// therefore feed its result into another node's id pin, where -1 is rejected as a bad id.
int ToId(Entity entity) {
    return entity == NoEntity ? -1 : static_cast<int>(static_cast<uint32_t>(entity));
}

// [SECTION] Transform and breaking components out -------------------------------------------

void SetEntityGlobalPos(TransformComponent** transform, Vec3* position) {
    if (transform && *transform && position)
        (*transform)->position = *position;
}

// Takes the field type out of a pointer to member: for `float C::*`, Type is float. BreakComponent
// uses it to work out its output types from the field list alone.
template <class M>
struct MemberOf;
template <class C, class F>
struct MemberOf<F C::*> {
    using Type = F;
};

// References to the listed fields of the component; null references when the input
// designates no component.
template <class C, auto... Fields>
std::tuple<typename MemberOf<decltype(Fields)>::Type*...> BreakComponent(C** component) {
    // Two levels can be null: the pin itself, outside a board run, and the reference it holds.
    C* target = component ? *component : nullptr;
    if (!target)
        return {static_cast<typename MemberOf<decltype(Fields)>::Type*>(nullptr)...};
    // These are addresses inside the component, so writing through an output changes the component
    // itself. They hold only as long as the component stays where it is; the outputs follow the
    // order of Fields.
    return {&(target->*Fields)...};
}

// The object component has nothing behind these two outputs: both stay null references.
std::tuple<bool*, std::string*> BreakObjectComp(ObjectComponent**) {
    return {nullptr, nullptr};
}

// [SECTION] Entities ----------------------------------------------------------------------------

void DestroyObject(int* id) {
    // LiveEntity fills this in; it is non-null whenever the entity returned is not NoEntity.
    BKCS::World* world = nullptr;
    const Entity entity = LiveEntity(id, "Destroy Object", world);
    if (entity != NoEntity)
        DestroyNamedEntity(*world, entity);
}

// True when one of the entity's board instances belongs to a board with exactly this name. The
// instance leads to its board data, the data to a board id, and the manager turns that id into the
// board whose name is compared.
bool ContainBlackboard(int* id, std::string* boardName) {
    BKCS::World* world = nullptr;
    const Entity entity = LiveEntity(id, "Contain Blackboard?", world);
    auto* manager = Manager::BlackboardManager::Current();
    if (entity == NoEntity || !boardName || !manager)
        return false;
    const auto [boards, found] = world->TryGetComponent<BlackboardComponent>(entity);
    if (!found)
        return false;
    for (const BoardInstanceRef& reference : boards->boardDatas) {
        const auto data = reference.lock();
        // Both links are weak: the instance may be gone, or the board data it came from. Either
        // way this entry is passed over and the search goes on.
        const auto ofData = data ? data->board.lock() : nullptr;
        if (!ofData)
            continue;
        const auto board = manager->GetBoard(ofData->boardId);
        if (board && board->name == *boardName)
            return true;
    }
    return false;
}

// Gives -1 for an absent name, a file that isn't found or a prefab that doesn't load; otherwise
// the id of the spawned entity.
int SpawnPrefab(std::string* fileName) {
    return fileName ? ToId(SpawnPrefabFile(*fileName, "Spawn Prefab")) : -1;
}

// Returns the id of the copied root. The children are copied too, but their ids are not reported.
int CloneEntity(int* id) {
    BKCS::World* world = nullptr;
    const Entity source = LiveEntity(id, "Clone Entity", world);
    return source == NoEntity ? -1 : ToId(CloneEntityTree(*world, source));
}

// The entity alone; "Set Recursive Entity Active" takes its subtree along.
void SetEntityActive(int* id, bool* active) {
    BKCS::World* world = nullptr;
    const Entity entity = LiveEntity(id, "Set Entity Active", world);
    // LiveEntity has already run, so a bad id is reported even when `active` is absent. The last
    // argument keeps the change from going down the subtree.
    if (entity != NoEntity && active)
        world->SetEntityActive(entity, *active, false);
}

void SetRecursiveEntityActive(int* id, bool* active) {
    BKCS::World* world = nullptr;
    const Entity entity = LiveEntity(id, "Set Recursive Entity Active", world);
    if (entity != NoEntity && active)
        world->SetEntityActive(entity, *active, true);
}

void SetEntityName(int* id, std::string* name) {
    BKCS::World* world = nullptr;
    const Entity entity = LiveEntity(id, "Set Entity Name", world);
    if (entity == NoEntity || !name)
        return;
    if (const auto [object, found] = world->TryGetComponent<ObjectComponent>(entity); found)
        object->name = *name;
    else
        Platform::Log(Platform::LogLevel::Error, "Set Entity Name: entity %d has no ObjectComponent; nothing done.\n",
                      *id);
}

// Walks the live entities and returns the first whose name matches exactly. When several share a
// name, the order of LiveEntities decides which one wins; entities without an ObjectComponent are
// passed over.
int SearchForEntityByName(std::string* name) {
    BKCS::World* world = NodeWorld("Search For Entity By Name");
    if (!world || !name)
        return -1;
    for (const Entity entity : world->LiveEntities()) {
        const auto [object, found] = world->TryGetComponent<ObjectComponent>(entity);
        if (found && object->name == *name)
            return ToId(entity);
    }
    return -1;
}

int SearchForChild(int* id, std::string* name) {
    constexpr const char* node = "Search For Child";
    BKCS::World* world = nullptr;
    const Entity entity = LiveEntity(id, node, world);
    if (entity == NoEntity || !name)
        return -1;
    const Manager::HierarchyManager* hierarchy = Engine::GameWindow::Instance()->hierarchyManager.get();
    if (!hierarchy) {
        Platform::Log(Platform::LogLevel::Error, "%s: no hierarchy manager; nothing found.\n", node);
        return -1;
    }
    // No match comes back as NoEntity, which ToId turns into -1, the same answer as for a bad id.
    return ToId(hierarchy->FindChildByName(entity, *name));
}

// The root of the entity's hierarchy (the entity itself when it has no parent).
int GetTopParent(int* id) {
    BKCS::World* world = nullptr;
    Entity entity = LiveEntity(id, "Get Top Parent", world);
    if (entity == NoEntity)
        return -1;
    // With parents 7 to 4 to 2, and 2 without one, the loop moves from 7 to 4 to 2 and returns 2.
    // An intact chain has fewer than MaxEntities links, so the bound can't cut it short.
    const BKCS::EntityManager& entities = world->Entities();
    // Bounded, so a broken parent table cannot hold the run.
    for (std::size_t step = 0; step < MaxEntities && entities.GetParent(entity) != NoEntity; ++step)
        entity = entities.GetParent(entity);
    return ToId(entity);
}

int GetTagIdByEntityId(int* id) {
    BKCS::World* world = nullptr;
    const Entity entity = LiveEntity(id, "Get TagID By EntityID", world);
    if (entity == NoEntity)
        return BKCS::TagRegistry::Untagged;
    // Indexed directly by entity, which relies on LiveEntity having checked the range.
    return world->Entities().tags[entity];
}

// A bad id gives an empty string here, where the tag id node gives Untagged.
std::string GetTagNameByEntityId(int* id) {
    BKCS::World* world = nullptr;
    const Entity entity = LiveEntity(id, "Get TagName By EntityID", world);
    if (entity == NoEntity)
        return {};
    return world->GetTagName(entity);
}

// A question, not an action: no message for a bad id.
bool IsEntityIdValid(int* id) {
    // Asks the manager directly instead of calling NodeWorld, which would log an error when there
    // is no world.
    const auto* manager = Manager::BlackboardManager::Current();
    const BKCS::World* world = manager ? manager->GetWorld() : nullptr;
    return id && world && world->IsAlive(static_cast<Entity>(static_cast<int64_t>(*id)));
}

// The component's bit in the entity's active signature; the component stays in place.
template <NodeName Name, class C>
void SetEnable(int* id, bool* enabled) {
    // Name is a template argument because a body is registered as a plain function pointer and
    // can't carry its node name as state.
    BKCS::World* world = nullptr;
    const Entity entity = LiveEntity(id, Name.value, world);
    if (entity != NoEntity && enabled)
        world->SetComponentActive<C>(entity, *enabled);
}

}  // namespace

// Registration order gives the prototypes their ids, so a row inserted or moved here shifts the
// ids of the rows after it.
void RegisterEntityNodes(Manager::BlackboardManager& manager) {
    auto row = [&manager](const char* name, auto body) {
        manager.RegisterFunctionNode(name, body, CategoryEntity, SubOthers);
    };
    row("Set Entity Global Pos", &SetEntityGlobalPos);
    row("Break Transform Comp", &BreakComponent<TransformComponent, &TransformComponent::position,
                                                &TransformComponent::rotation, &TransformComponent::scale>);
    // Scale comes before rotation here, unlike in "Break Transform Comp". The order of the fields
    // is the order of the output pins, so reordering them would change what each existing
    // connection reads.
    row("Break UI Transform Comp",
        &BreakComponent<UITransformComponent, &UITransformComponent::position, &UITransformComponent::scale,
                        &UITransformComponent::rotation, &UITransformComponent::layer>);
    row("Break Object Comp", &BreakObjectComp);
    row("Break Camera Comp",
        &BreakComponent<CameraComponent, &CameraComponent::projection, &CameraComponent::orthoProjection,
                        &CameraComponent::view, &CameraComponent::nearPlane, &CameraComponent::aspect,
                        &CameraComponent::fov>);
    row("Break Camera Controller Comp",
        &BreakComponent<CameraControllerComponent, &CameraControllerComponent::panningSpeed,
                        &CameraControllerComponent::rotationalSpeed, &CameraControllerComponent::zoomSpeed,
                        &CameraControllerComponent::mouseMoveSensitivity>);
    row("Break Light Comp",
        &BreakComponent<LightComponent, &LightComponent::spotCutOff, &LightComponent::spotOuterCutOff>);
    row("Destroy Object", &DestroyObject);
    row("Contain Blackboard?", &ContainBlackboard);
    row("Spawn Prefab", &SpawnPrefab);
    row("Clone Entity", &CloneEntity);
    row("Set Entity Active", &SetEntityActive);
    row("Set Recursive Entity Active", &SetRecursiveEntityActive);
    row("Set Entity Name", &SetEntityName);
    row("Search For Entity By Name", &SearchForEntityByName);
    row("Search For Child", &SearchForChild);
    row("Get Top Parent", &GetTopParent);
    row("Get TagID By EntityID", &GetTagIdByEntityId);
    row("Get TagName By EntityID", &GetTagNameByEntityId);
    row("Is EntityID Valid", &IsEntityIdValid);
    // The name is written twice per row: once for registration, once as the template argument used
    // in error messages. Change both together, or the log will name a node that boards don't know.
    row("SetEnable AudioEmitter", &SetEnable<"SetEnable AudioEmitter", AudioEmitterComponent>);
    row("SetEnable AudioListener", &SetEnable<"SetEnable AudioListener", AudioListenerComponent>);
    row("SetEnable Camera", &SetEnable<"SetEnable Camera", CameraComponent>);
    row("SetEnable Camera Controller", &SetEnable<"SetEnable Camera Controller", CameraControllerComponent>);
    row("SetEnable Light", &SetEnable<"SetEnable Light", LightComponent>);
    row("SetEnable Physics", &SetEnable<"SetEnable Physics", PhysicsComponent>);
    row("SetEnable Renderer", &SetEnable<"SetEnable Renderer", RendererComponent>);
}

}  // namespace BK::VisualScripting::Nodes

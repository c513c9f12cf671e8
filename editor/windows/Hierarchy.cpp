// The scene outline: the two windows, the search, the tree and the parenting drops.
#include "editor/windows/Hierarchy.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "components/ObjectComponent.h"
#include "components/TransformComponent.h"
#include "components/UITransformComponent.h"
#include "core/EditorHooks.h"
#include "core/MathHelpers.h"
#include "ecs/World.h"
#include "editor/core/Editor.h"
#include "editor/core/EditorWidgets.h"
#include "editor/core/ItemRegistry.h"
#include "gameplay/TransformSystems.h"
#include "platform/Log.h"

namespace BK::Editor {

namespace {

constexpr const char* ParentingPayload = "Parenting";

void ToUpper(std::string& text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// One counter line, recorded under its text.
void CounterLine(const char* caption, std::size_t value) {
    const std::string text = caption + std::to_string(value);
    ImGui::TextUnformatted(text.c_str());
    ItemRegistry::Record(text);
}

// The world's entity counters, with a warning line once they pass the limit.
void DrawCounters(BKCS::World& world) {
    const std::size_t live = world.LiveEntities().size();
    const std::size_t available = world.Entities().FreeCount();
    CounterLine("Entity count: ", live);
    CounterLine("Available Entities: ", available);
    if (live + available > MaxEntities) {
        ImGui::Text("WARNING! ENTITY MAX REACHED\n");
        ItemRegistry::Record("WARNING! ENTITY MAX REACHED");
    }
    CounterLine("Total Entities: ", live + available);
}

void EntityTooltip(Entity entity) {
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Entity %llu", entity);
}

// Writes a local matrix into the transform's position, rotation and scale and its model matrix;
// the world matrix stays (the placement in the world is what the caller keeps).
void SetLocal(Component::TransformComponent& transform, const Math::Mat4& local) {
    Math::Vec3 translation, scale;
    Math::Mat3 rotation;
    Math::DecomposeTransform(local, translation, rotation, scale);
    transform.position = translation;
    transform.scale = scale;
    transform.rotation = glm::quat_cast(rotation);
    transform.modelMatrix = local;
}

void RefreshMatrices(BKCS::World& world) {
    if (auto transforms = world.GetSystem<System::TransformSystem>())
        transforms->Update(0.0f);
    if (auto parentChild = world.GetSystem<System::ParentChildTransformSystem>())
        parentChild->Update(0.0f);
}

}  // namespace

std::array<char, 256>& Hierarchy::SearchBuffer() {
    static std::array<char, 256> buffer{};
    return buffer;
}

// [SECTION] Creation

Entity Hierarchy::CreateNewObject(BKCS::World& world) {
    const Entity entity = world.CreateEntity();
    if (entity == NoEntity)
        return NoEntity;
    world.AddComponent(entity, Component::ObjectComponent{"New Object"});
    world.AddComponent(entity, Component::TransformComponent{});
    return entity;
}

Entity Hierarchy::CreateNewUIObject(BKCS::World& world) {
    const Entity entity = world.CreateEntity();
    if (entity == NoEntity)
        return NoEntity;
    world.AddComponent(entity, Component::ObjectComponent{"New UI Object"});
    Component::UITransformComponent transform;
    transform.position = Math::Vec3(0.0f);
    transform.scale = Math::Vec3(1.0f);
    transform.h_anchor = 1;
    transform.v_anchor = 1;
    world.AddComponent(entity, transform);
    return entity;
}

// [SECTION] Parenting

bool Hierarchy::ParentKeepingPlacement(BKCS::World& world, Entity parent, Entity child) {
    if (!world.IsAlive(parent) || !world.IsAlive(child))
        return false;
    // The cached world matrices still hold where both stand now.
    auto [childTransform, childHas] = world.TryGetComponent<Component::TransformComponent>(child);
    auto [parentTransform, parentHas] = world.TryGetComponent<Component::TransformComponent>(parent);
    const Math::Mat4 childWorld = childHas ? childTransform->worldMatrix : Math::Mat4(1.0f);
    const Math::Mat4 parentWorld = parentHas ? parentTransform->worldMatrix : Math::Mat4(1.0f);
    // A new parent below the child: its branch leaves the child first and becomes a root where it
    // stands.
    const Entity branch = world.Entities().FindChildOnPathTo(child, parent);
    auto [branchTransform, branchHas] = world.TryGetComponent<Component::TransformComponent>(branch);
    const Math::Mat4 branchWorld = branchHas ? branchTransform->worldMatrix : Math::Mat4(1.0f);
    if (!world.SetParent(parent, child))
        return false;
    if (branchHas && !world.HasComponent<Component::UITransformComponent>(branch))
        SetLocal(*branchTransform, branchWorld);
    // A UI entity or a parent without a transform: nothing to keep in place.
    if (childHas && parentHas && !world.HasComponent<Component::UITransformComponent>(child)) {
        SetLocal(*childTransform, glm::inverse(parentWorld) * childWorld);
        RefreshMatrices(world);
    }
    return true;
}

bool Hierarchy::DetachKeepingPlacement(BKCS::World& world, Entity entity) {
    if (!world.IsAlive(entity))
        return false;
    const Entity parent = world.Entities().GetParent(entity);
    if (parent == NoEntity)
        return false;
    auto [transform, has] = world.TryGetComponent<Component::TransformComponent>(entity);
    const Math::Mat4 worldMatrix = has ? transform->worldMatrix : Math::Mat4(1.0f);
    if (!world.RemoveChild(parent, entity))
        return false;
    if (has && !world.HasComponent<Component::UITransformComponent>(entity)) {
        SetLocal(*transform, worldMatrix);
        RefreshMatrices(world);
    }
    return true;
}

// [SECTION] One frame

void Hierarchy::Update(std::shared_ptr<BKCS::World>& world) {
    if (!world)
        return;
    labelCounter_ = 0;
    bool created = false;
    // Both windows share the docked place of the outline: the scene's entities above, the UI
    // entities in the lower part; either one alone takes the whole place. Each keeps room for
    // its header (as drawn last frame) and its least rows, the scene's first.
    ImVec2 min, max;
    const bool docked = editor_.dock.WindowRect(GetName(), min, max);
    float split = sceneOpen_ ? max.y : min.y;
    if (sceneOpen_ && uiOpen_) {
        const float place = max.y - min.y;
        const float scene = std::min(place * SceneShare, place - RoomFor(uiListTop_, UiRows));
        split = std::floor(min.y + std::min(std::max(scene, RoomFor(sceneListTop_, SceneRows)), place));
    }
    if (uiOpen_) {
        if (docked) {
            ImGui::SetNextWindowPos(ImVec2(min.x, split), ImGuiCond_Always);
            ImGui::SetNextWindowSize(ImVec2(max.x - min.x, max.y - split), ImGuiCond_Always);
        }
        DrawWindow(*world, true, created);
    }
    if (sceneOpen_) {
        if (docked) {
            ImGui::SetNextWindowPos(min, ImGuiCond_Always);
            ImGui::SetNextWindowSize(ImVec2(max.x - min.x, split - min.y), ImGuiCond_Always);
        }
        DrawWindow(*world, false, created);
    }
    // The editor window closes with the last of its two; opened again, it shows both.
    if (!sceneOpen_ && !uiOpen_) {
        open = false;
        sceneOpen_ = uiOpen_ = true;
    }

    if (dropPending_) {
        dropPending_ = false;
        // Dear ImGui keeps a delivered drag for another frame when a larger target for the same
        // payload (the list under the nodes) was asked after the node that took it, and the node
        // would take it again: the drag ends with its drop.
        ImGui::ClearDragDrop();
        bool applied = false;
        if (pending_.parent == NoEntity) {
            applied = DetachKeepingPlacement(*world, pending_.child);
        } else {
            applied = ParentKeepingPlacement(*world, pending_.parent, pending_.child);
            Platform::Log(Platform::LogLevel::Info, "Adding %d to %d\n", static_cast<int>(pending_.child),
                          static_cast<int>(pending_.parent));
        }
        if (applied)
            WidgetFrame().committedEdit = true;
    }
}

void Hierarchy::DrawWindow(BKCS::World& world, bool uiWindow, bool& created) {
    ImGui::Begin(uiWindow ? Windows::Hierarchy.companion : Windows::Hierarchy.title, uiWindow ? &uiOpen_ : &sceneOpen_,
                 0);
    DrawCreateButton(world, uiWindow, created);
    ReadSearchField();
    // The counters are the world's, not the window's: the scene's window alone shows them, in
    // plain lines, so that both lists keep their rows on a small screen.
    if (!uiWindow)
        DrawCounters(world);
    EditorWidgets::SectionSeparator();

    (uiWindow ? uiListTop_ : sceneListTop_) = ImGui::GetCursorScreenPos().y - ImGui::GetWindowPos().y;
    ImGui::BeginChild("EntityList", ImVec2(0.0f, 0.0f), false, 0);
    ImGui::Text(uiWindow ? "UI Entities" : "Entities");
    EditorWidgets::Layout(EditorWidgets::EndRow);
    Search& search = uiWindow ? uiSearch_ : search_;
    const bool rebuild = UpdateSearch(search);
    if (searchText_.empty())
        DrawRoots(world, uiWindow);
    else if (rebuild)
        CollectMatches(world, uiWindow, search);
    DrawMatches(world, uiWindow, search);
    if (created)
        ImGui::SetScrollHereY(1.0f);
    EditorWidgets::SectionSeparator();
    ImGui::EndChild();

    // A drop on the free part of the list detaches the dragged (selected) entity.
    if (!uiWindow)
        AcceptDetachDrop();
    ImGui::End();
}

void Hierarchy::DrawCreateButton(BKCS::World& world, bool uiWindow, bool& created) {
    if (!EditorWidgets::Button(uiWindow ? "New UI Entity" : "New Entity", "Create", EditorWidgets::EndRow))
        return;
    const Entity entity = uiWindow ? CreateNewUIObject(world) : CreateNewObject(world);
    if (entity != NoEntity) {
        editor_.selectedEntity = entity;
        created = true;
    }
}

void Hierarchy::ReadSearchField() {
    auto& buffer = SearchBuffer();
    EditorWidgets::InputText("Search", buffer.data(), static_cast<int>(buffer.size()),
                             ImGuiInputTextFlags_EnterReturnsTrue);
    searchText_.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

void Hierarchy::DrawRoots(BKCS::World& world, bool uiWindow) {
    for (const Entity entity : world.LiveEntities()) {
        if (world.HasComponent<Component::UITransformComponent>(entity) != uiWindow)
            continue;
        if (world.Entities().GetParent(entity) == NoEntity) {
            dropHandled_ = false;
            DrawEntityNode(world, entity);
        }
    }
}

void Hierarchy::CollectMatches(BKCS::World& world, bool uiWindow, Search& search) {
    for (const Entity entity : world.LiveEntities()) {
        if (world.HasComponent<Component::UITransformComponent>(entity) != uiWindow)
            continue;
        std::string label = NextLabel(NameOf(world, entity));
        ToUpper(label);
        if (label.find(searchText_) != std::string::npos)
            search.results.push_back(entity);
    }
}

void Hierarchy::DrawMatches(BKCS::World& world, bool uiWindow, Search& search) {
    Entity chosen = NoEntity;
    for (const Entity entity : search.results) {
        // Entries whose entity went away or changed kind since the list was built are skipped.
        if (!world.IsAlive(entity) || world.HasComponent<Component::UITransformComponent>(entity) != uiWindow)
            continue;
        const std::string name = NameOf(world, entity);
        bool clicked = false;
        if (uiWindow) {
            clicked = ImGui::Selectable(name.c_str(), entity == editor_.selectedEntity, 0, ImVec2(0.0f, 0.0f));
            ItemRegistry::Record(name);
        } else {
            clicked = EditorWidgets::Selectable(name, true, 0.0f, 0.0f, EditorWidgets::EndRow);
        }
        EntityTooltip(entity);
        if (clicked)
            chosen = entity;
    }
    if (chosen != NoEntity) {
        editor_.selectedEntity = chosen;
        search.results.clear();
        SearchBuffer().fill('\0');
    }
}

void Hierarchy::AcceptDetachDrop() {
    if (!ImGui::BeginDragDropTarget())
        return;
    if (ImGui::AcceptDragDropPayload(ParentingPayload, 0) && !dropPending_) {
        pending_ = {NoEntity, editor_.selectedEntity};
        dropPending_ = true;
    }
    ImGui::EndDragDropTarget();
}

// The list's heading line and its row spacing, `rows` rows and the window's padding below them.
float Hierarchy::RoomFor(float listTop, int rows) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float row = ImGui::GetTextLineHeightWithSpacing();
    return listTop + row + 5.0f + style.ItemSpacing.y + static_cast<float>(rows) * row + style.WindowPadding.y;
}

bool Hierarchy::UpdateSearch(Search& search) {
    if (searchText_.empty()) {
        search.results.clear();
        search.builtFor.clear();
        return false;
    }
    if (searchText_ == search.builtFor) {
        ToUpper(searchText_);
        return false;
    }
    search.builtFor = searchText_;
    search.results.clear();
    ToUpper(searchText_);
    return true;
}

std::string Hierarchy::NextLabel(const std::string& name) {
    return name + "##" + std::to_string(labelCounter_++);
}

std::string Hierarchy::NameOf(BKCS::World& world, Entity entity) {
    auto [object, found] = world.TryGetComponent<Component::ObjectComponent>(entity);
    return found ? object->name : "Entity " + std::to_string(entity);
}

// [SECTION] Tree

void Hierarchy::DrawEntityNode(BKCS::World& world, Entity entity) {
    if (entity == NoEntity)
        return;
    const std::string name = NameOf(world, entity);
    const Entity selected = editor_.selectedEntity;
    const BKCS::EntityManager& entities = world.Entities();
    const bool onSelectionPath = selected != NoEntity && entities.FindChildOnPathTo(entity, selected) != NoEntity;
    constexpr ImGuiTreeNodeFlags base =
        ImGuiTreeNodeFlags_SpanAvailWidth | ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_OpenOnDoubleClick;
    if (entities.HasChildren(entity) || onSelectionPath) {
        if (onSelectionPath)
            ImGui::SetNextItemOpen(true, ImGuiCond_Always);
        const ImGuiTreeNodeFlags flags = base | (entity == selected ? ImGuiTreeNodeFlags_Selected : 0);
        const bool opened = ImGui::TreeNodeEx(NextLabel(name).c_str(), flags);
        ItemRegistry::Record(name);
        if (ImGui::IsItemClicked(0))
            editor_.selectedEntity = entity;
        EntityTooltip(entity);
        ParentingDragDrop(entity);
        if (opened) {
            // A copy: the children list may change under the walk (a destroyed child, a drop).
            const std::vector<Entity> children = entities.GetChildren(entity);
            for (const Entity child : children)
                DrawEntityNode(world, child);
            ImGui::TreePop();
        }
        return;
    }
    // A selected leaf is not highlighted.
    if (ImGui::TreeNodeEx(NextLabel(name).c_str(), base | ImGuiTreeNodeFlags_Leaf)) {
        ItemRegistry::Record(name);
        if (ImGui::IsItemClicked(0))
            editor_.selectedEntity = entity;
        EntityTooltip(entity);
        ParentingDragDrop(entity);
        ImGui::TreePop();
    }
}

void Hierarchy::ParentingDragDrop(Entity entity) {
    if (entity == editor_.selectedEntity) {
        if (ImGui::BeginDragDropSource(0)) {
            const int32_t id = static_cast<int32_t>(entity);
            ImGui::SetDragDropPayload(ParentingPayload, &id, sizeof(id));
            ImGui::Text("Add %d as child", id);
            ImGui::EndDragDropSource();
        }
        return;
    }
    if (ImGui::BeginDragDropTarget()) {
        if (!dropHandled_) {
            if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(ParentingPayload, 0)) {
                int32_t id = 0;
                std::memcpy(&id, payload->Data, sizeof(id));
                pending_ = {entity, static_cast<Entity>(static_cast<int64_t>(id))};
                dropPending_ = true;
                dropHandled_ = true;
            }
        }
        ImGui::EndDragDropTarget();
    }
}

}  // namespace BK::Editor

// The inspector: tag file, one frame, tag and object panels, transform panel, camera,
// camera-controller, renderer and light panels, keys.
#include "editor/windows/Inspector.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "components/CameraComponent.h"
#include "components/CameraControllerComponent.h"
#include "components/LightComponent.h"
#include "components/ObjectComponent.h"
#include "components/RendererComponent.h"
#include "components/TransformComponent.h"
#include "components/UITransformComponent.h"
#include "core/EditorHooks.h"
#include "core/EventBus.h"
#include "core/MathHelpers.h"
#include "core/TypeName.h"
#include "ecs/World.h"
#include "editor/core/Editor.h"
#include "editor/core/EditorWidgets.h"
#include "editor/core/Gizmo.h"
#include "editor/core/ItemRegistry.h"
#include "editor/windows/InspectorPanel.h"
#include "events/KeyEvents.h"
#include "events/SceneEvents.h"
#include "gameplay/TransformSystems.h"
#include "platform/AtomicFile.h"
#include "platform/GuardedFile.h"
#include "platform/Log.h"
#include "platform/Path.h"
#include "rendering/CameraSystem.h"
#include "rendering/DebugRendererSystem.h"

namespace BK::Editor {

// Returned by reference so that the panel's buttons, the W, E and R handlers and DrawGizmo share
// one value: what a key writes is what the next Manipulate call reads. The static is created on
// the first call, so it needs no set-up order.
int32_t& GizmoOperation() {
    static int32_t operation = Gizmo::Translate;
    return operation;
}

// Kept apart from the operation, so a switch between local and world axes survives a change from
// translate to rotate. Only the two mode buttons of DrawGizmo write it in this file; no key does.
int32_t& GizmoMode() {
    static int32_t mode = Gizmo::World;
    return mode;
}

namespace {

using PanelDraw = void (Inspector::*)(BKCS::World&);

// The primary DrawComponentPanel template is deleted, so the expression is well formed only for a
// component with a specialization declared in the header. That turns a forgotten panel into
// something the table below can test at compile time.
template <class T>
concept HasPanel = requires(Inspector& inspector, BKCS::World& world) {
    inspector.DrawComponentPanel<T>(world);
};

// The component panels in the table's panel order.
constexpr auto ComponentPanels = [] {
    using Component::List;
    // One slot per listed panel, filled by place and not by the order in which ForEachComponent
    // visits the types. Update calls each slot without a null check, so a slot left empty would be
    // a call through a null member pointer; the assertion below guards against a listed component
    // without a panel.
    std::array<PanelDraw, Component::CountIn(List::Panels)> draws{};
    Component::ForEachComponent([&]<class T>() {
        static_assert(HasPanel<T> == Component::IsListed<T>(List::Panels),
                      "a component has a panel place in the component table but no Inspector::DrawComponentPanel, "
                      "or a panel but no place");
        if constexpr (Component::IsListed<T>(List::Panels))
            draws[Component::PlaceOf<T>(List::Panels)] = &Inspector::DrawComponentPanel<T>;
    });
    return draws;
}();

// Runs the transform systems once more inside the panel, with a time step of zero. DrawGizmo
// computes from modelMatrix and worldMatrix, so these must follow a position, rotation or scale
// that was just edited. A world that lacks either system skips that step.
void RefreshMatrices(BKCS::World& world) {
    if (auto transforms = world.GetSystem<System::TransformSystem>())
        transforms->Update(0.0f);
    if (auto parentChild = world.GetSystem<System::ParentChildTransformSystem>())
        parentChild->Update(0.0f);
}

}  // namespace

// [SECTION] Tag file

Inspector::Inspector(bool open, Editor& editor, std::shared_ptr<BKCS::World> world)
    : ImGuiWindows(open), editor_(editor), world_(std::move(world)) {
    std::string text, failure;
    // Three outcomes: the text was read; it was not and failure is empty, which counts as a
    // missing file; or failure holds a reason. Only the last one sets keepTagFile_, so after a
    // missing file the destructor still writes the list.
    if (Platform::ReadTextFile(Platform::NativePath(tagsPath), MaxTagFileBytes, text, failure, MaxTagLineBytes)) {
        tags = ParseTags(text);
        // The names are registered in file order. The result of RegisterTag is not used here: a
        // name that the registry refuses stays in tags and is written out again at the end.
        if (world_) {
            for (const std::string& name : tags)
                RegisterTag(*world_, name);
        }
    } else if (failure.empty()) {
        Platform::Log(Platform::LogLevel::Warning, "tags.meta file missing.\n");
    } else {
        // Neither read nor replaced at the end: what is there is not the editor's to overwrite.
        Platform::Log(Platform::LogLevel::Error,
                      "%s cannot be read: %s; no tags are loaded and the file is left as it is.\n", tagsPath.c_str(),
                      failure.c_str());
        keepTagFile_ = true;
    }
    EventBus::Subscribe<WTriggered>(this, [this](const WTriggered*) { return OnTranslateKey(); });
    EventBus::Subscribe<ETriggered>(this, [this](const ETriggered*) { return OnRotateKey(); });
    EventBus::Subscribe<RTriggered>(this, [this](const RTriggered*) { return OnScaleKey(); });
    EventBus::Subscribe<MENUTriggered>(this, [this](const MENUTriggered*) { return OnAltDown(); });
    EventBus::Subscribe<MENUReleased>(this, [this](const MENUReleased*) { return OnAltUp(); });
    EventBus::Subscribe<SceneStopEvent>(this, [this](const SceneStopEvent*) { return OnSceneStop(); });
    static constexpr char fileName[] = "File Name";
    // sizeof counts the terminator, so ten bytes are copied for the nine visible characters. The
    // buffer is shared for the whole run, so constructing an inspector sets this text anew.
    std::memcpy(FileNameText().data(), fileName, sizeof(fileName));
}

// Saves the tags vector, not the world's registry: a name registered by other code without being
// put into tags is not written.
Inspector::~Inspector() {
    std::string text;
    // The line break goes between names only. Two names A and B give "A", a break and "B" with
    // nothing after it, and an empty list gives an empty text.
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += tags[i];
    }
    if (!keepTagFile_)
        Platform::ReplaceFile(Platform::NativePath(tagsPath), text);
    // The handlers registered in the constructor capture this, so they must be gone before the
    // object is; a later event would otherwise call into a destroyed window.
    EventBus::Unsubscribe(this);
}

// Stream extraction skips any run of blanks, so empty lines and doubled spaces yield no empty
// names. "Player", two spaces, "Enemy", a break and "Door" give three names in that order.
// Repeated names are kept.
std::vector<std::string> Inspector::ParseTags(const std::string& text) {
    std::vector<std::string> names;
    std::istringstream words(text);
    for (std::string word; words >> word;)
        names.push_back(word);
    return names;
}

// A name that is already registered counts as success, even when the list is full. Otherwise the
// size is tested before AddTag is called: with 253 names one more may go in, with 254 AddTag is
// not reached. Both kinds of refusal give the same notification.
bool Inspector::RegisterTag(BKCS::World& world, const std::string& name) {
    if (world.Tags().Find(name) != BKCS::TagRegistry::Untagged)
        return true;
    // Index 255 means untagged: the registry keeps one index short of it for good measure.
    if (world.Tags().Names().size() >= MaxTags || !world.AddTag(name)) {
        editor_.PushPopUpNotification("Tag \"" + name + "\" not added: " + std::to_string(MaxTags) +
                                      " tags are the most an entity can choose from.");
        return false;
    }
    return true;
}

// [SECTION] One frame

void Inspector::Update(std::shared_ptr<BKCS::World>& worldPointer) {
    ImGui::Begin(Windows::Inspector.title, &open, 0);
    EditorWidgets::Layout(EditorWidgets::EndRow);
    // The panels work on this copy of the selection for the whole frame. The object panel clears
    // it together with the editor's own value when the entity is deleted.
    currentEntity = editor_.selectedEntity;
    frameWorld_ = worldPointer.get();
    // Runs before the panels and whether or not anything is selected, because the name being typed
    // may belong to an entity that is no longer shown, and then no panel would apply it.
    if (worldPointer)
        FinishNameEdit(*worldPointer);
    // The selection can outlive its entity. The check has to come before the tag panel, which
    // indexes the tag array with currentEntity and does not test it again.
    if (worldPointer && currentEntity != NoEntity && worldPointer->IsAlive(currentEntity)) {
        BKCS::World& world = *worldPointer;
        DrawTagPanel(world);
        for (const PanelDraw draw : ComponentPanels) {
            (this->*draw)(world);
            // The object panel's "Delete Entity" leaves nothing for the panels after it.
            if (currentEntity == NoEntity)
                break;
        }
        if (currentEntity != NoEntity)
            previousEntity = currentEntity;
    }
    // The raw pointer is valid only while the panels draw; clearing it keeps FrameWorld from
    // handing out the world of an earlier frame.
    frameWorld_ = nullptr;
    // Dear ImGui wants End for every Begin, whatever Begin returned, so no path above may leave
    // the function early.
    ImGui::End();
}

// [SECTION] Tag and object panels

void Inspector::DrawTagPanel(BKCS::World& world) {
    if (world.TryGetComponent<Component::UITransformComponent>(currentEntity).second)
        DrawAddUIComponentMenu(world);
    else
        DrawAddComponentMenu(world);
    EditorWidgets::SectionSeparator();
    ImGui::TextUnformatted("Current Tag: ");
    EditorWidgets::Layout(EditorWidgets::NextColumn);
    const uint8_t index = world.Entities().tags[currentEntity];
    if (index == BKCS::TagRegistry::Untagged) {
        ImGui::TextUnformatted("Untagged");
        ItemRegistry::Record("Untagged");
    } else {
        EditorWidgets::ColumnOffset() += 75.0f;
        const std::string& name = world.GetTagName(currentEntity);
        ImGui::TextUnformatted(name.c_str());
        ItemRegistry::Record("Tag " + name);
    }
    EditorWidgets::Layout(EditorWidgets::NextColumn);
    // A name the registry does not know is replaced by an empty string, so typed text reaches
    // SetTag only once it has been registered. This button is drawn before the text field and
    // therefore uses the name confirmed in an earlier frame.
    if (EditorWidgets::Button("", "Set Tag", EditorWidgets::EndRow)) {
        const bool known = world.Tags().Find(newTagName) != BKCS::TagRegistry::Untagged;
        world.SetTag(currentEntity, known ? newTagName : std::string());
    }
    // With this flag the field reports true only on Enter, so newTagName keeps its former value
    // while someone types. Both buttons work on that confirmed name, not on the visible text.
    // strnlen bounds the read to the buffer.
    if (EditorWidgets::InputText("New Tag", newTagText_.data(), static_cast<int>(newTagText_.size()),
                                 ImGuiInputTextFlags_EnterReturnsTrue))
        newTagName.assign(newTagText_.data(), strnlen(newTagText_.data(), newTagText_.size()));
    if (EditorWidgets::Button("Add New Tag", "Add", EditorWidgets::EndRow)) {
        if (RegisterTag(world, newTagName))
            tags.push_back(newTagName);
    }
    EditorWidgets::SectionSeparator();
}

// Draws its rows itself instead of going through DrawPanel, and so has to test for the component
// and call PanelHeader on its own; a true result from PanelHeader ends the panel there.
template <>
void Inspector::DrawComponentPanel<Component::ObjectComponent>(BKCS::World& world) {
    auto [object, found] = world.TryGetComponent<Component::ObjectComponent>(currentEntity);
    if (!found)
        return;
    if (PanelHeader("ObjectComponent"))
        return;
    ImGui::TextUnformatted("Entity No: ");
    EditorWidgets::Layout(EditorWidgets::NextColumn);
    ImGui::Text("%llu", currentEntity);
    EditorWidgets::Layout(EditorWidgets::NextColumn);
    if (EditorWidgets::Button("", "Delete Entity", EditorWidgets::EndRow)) {
        // Both copies of the selection are cleared: the editor's, so that the next frame does not
        // pick the entity up again, and the local one, so that Update stops its panel loop. The
        // return skips the rows below, which would still work on the entity.
        world.QueueDestroy(currentEntity);
        editor_.selectedEntity = NoEntity;
        currentEntity = NoEntity;
        return;
    }
    // Refilled from the component every frame. The zero fill and the limit of 127 copied
    // characters keep the text terminated; of a longer name the first 127 characters are shown.
    std::array<char, 128> name{};
    object->name.copy(name.data(), name.size() - 1);
    // Applied on Enter and when the field is left after typing, so that a click elsewhere keeps it.
    const ImGuiID field = EditorWidgets::NextWidgetId();
    // Has to be read before the field is drawn, since drawing can change the active id. It tells a
    // field left during this call from one that had already lost the focus.
    const bool wasActive = ImGui::GetActiveID() == field;
    const bool entered = EditorWidgets::InputText("Name", name.data(), static_cast<int>(name.size()),
                                                  ImGuiInputTextFlags_EnterReturnsTrue);
    const std::string typed(name.data(), strnlen(name.data(), name.size()));
    // Enter applies the text and forgets the edit, so that leaving the field afterwards does not
    // apply it again. While the field stays active the text is only remembered, together with its
    // entity, and an edit that has ended is settled in the last branch.
    if (entered) {
        ApplyName(world, currentEntity, typed);
        nameEdit_ = {};
    } else if (ImGui::GetActiveID() == field) {
        nameEdit_ = {currentEntity, typed, field};
    } else if (nameEdit_.entity != NoEntity) {
        // Left in this frame: by the field itself (a click elsewhere gives the typed text back,
        // Escape the old one), or before it was drawn, to another item of this window.
        ApplyName(world, nameEdit_.entity, wasActive ? typed : nameEdit_.text);
        nameEdit_ = {};
    }
    // The checkbox works on a copy, and the change goes through SetEntityActive rather than into
    // the stored flag, only in the frame of the click.
    bool active = world.Entities().IsActive(currentEntity);
    if (EditorWidgets::Checkbox("Entity Active", &active, EditorWidgets::EndRow))
        world.SetEntityActive(currentEntity, active);
    EditorWidgets::Layout(EditorWidgets::EndRow);
    EditorWidgets::SectionSeparator();
}

// Takes the entity as a parameter because the edit may belong to one that was shown earlier and
// not to currentEntity. That entity may have died meanwhile, or have lost the component. An
// unchanged name returns early and so makes no undo step.
void Inspector::ApplyName(BKCS::World& world, Entity entity, const std::string& name) {
    if (!world.IsAlive(entity))
        return;
    auto [object, found] = world.TryGetComponent<Component::ObjectComponent>(entity);
    if (!found || object->name == name)
        return;
    object->name = name;
    // One undo step: the field's own commit, when it sees itself left, finds nothing pending.
    WidgetFrame().committedEdit = true;
    EditorWidgets::EditPending() = false;
}

void Inspector::FinishNameEdit(BKCS::World& world) {
    if (nameEdit_.entity == NoEntity)
        return;
    // An edit goes on only while its field is active and its entity is still the one shown. If the
    // focus has gone, or the selection has moved from entity 5 to entity 8, the remembered text
    // goes to entity 5. The object panel cannot do this when it is not drawn.
    const bool active = ImGui::GetActiveID() == nameEdit_.field;
    if (active && nameEdit_.entity == currentEntity)
        return;
    ApplyName(world, nameEdit_.entity, nameEdit_.text);
    if (active) {
        // Still focused while another entity is shown (a pick in the game view): the field of the
        // new entity must not take the old one's text.
        ImGui::ClearActiveID();
        editor_.keyCapture = false;
    }
    nameEdit_ = {};
}

// [SECTION] Transform panel

template <>
void Inspector::DrawComponentPanel<Component::TransformComponent>(BKCS::World& world) {
    // UI entities have their own transform panel.
    if (world.HasComponent<Component::UITransformComponent>(currentEntity))
        return;
    DrawPanel<Component::TransformComponent>(
        world, currentEntity, "TransformComponent", false, [&](Component::TransformComponent& transform) {
            EditorWidgets::Checkbox("Gizmo", &gizmoEnabled, EditorWidgets::EndRow);
            // Comes before the fields below, so they show what a gizmo drag wrote in this same
            // frame. Alt clears the same flag, which hides the gizmo rows as well as the gizmo.
            if (gizmoEnabled)
                DrawGizmo(world, transform);
            EditorWidgets::DragFloat3("Position", &transform.position.x, 0.01f, 0.0f, 0.0f);

            // Shown in degrees, applied as a change on the left of the stored rotation; the
            // angles exist only while the field is drawn.
            const Math::Vec3 euler = glm::eulerAngles(transform.rotation);
            Math::Vec3 degrees = euler * 57.29578f;
            if (EditorWidgets::DragFloat3("Rotation", &degrees.x, 0.1f, 0.0f, 0.0f)) {
                // The difference to the angles just shown, in radians. Dragging X from 30 to 40
                // degrees gives a delta.x of about 0.1745 and leaves the other two near zero, so
                // an untouched axis adds almost no turn.
                const Math::Vec3 delta = degrees * 0.017453292f - euler;
                const Math::Mat4 change = glm::rotate(Math::Mat4(1.0f), delta.x, Math::Vec3(1, 0, 0)) *
                                          glm::rotate(Math::Mat4(1.0f), delta.y, Math::Vec3(0, 1, 0)) *
                                          glm::rotate(Math::Mat4(1.0f), delta.z, Math::Vec3(0, 0, 1));
                // Multiplying on the left applies the change after the stored rotation, about the
                // axes of the parent space and not about the entity's own turned axes. Swapping
                // the factors would change what each field does.
                transform.rotation = glm::quat_cast(Math::Mat3(change)) * transform.rotation;
            }

            // The minimum above the maximum leaves the field unbounded (Dear ImGui's rule).
            EditorWidgets::DragFloat3("Scale", &transform.scale.x, 0.01f, 0.01f, 0.0f);
            // Done every frame the body is drawn, after the last field, so that all edits above
            // are in the matrices when the gizmo reads them next.
            RefreshMatrices(world);
        });
}

// Draws the choice rows, lets the gizmo move a copy of the world matrix, and turns the result back
// into position, rotation and scale. The rows come first, so they stay usable when no camera is
// found and the function returns early.
void Inspector::DrawGizmo(BKCS::World& world, Component::TransformComponent& transform) {
    ImGui::TextUnformatted("Gizmo Operations:");
    EditorWidgets::Layout(EditorWidgets::NextColumn);
    EditorWidgets::ColumnOffset() += 75.0f;
    if (EditorWidgets::Button("", "Translate", EditorWidgets::NextColumn))
        GizmoOperation() = Gizmo::Translate;
    if (EditorWidgets::Button("", "Rotate", EditorWidgets::NextColumn))
        GizmoOperation() = Gizmo::Rotate;
    if (EditorWidgets::Button("", "Scale", EditorWidgets::EndRow))
        GizmoOperation() = Gizmo::Scale;
    ImGui::TextUnformatted("Gizmo Mode:");
    EditorWidgets::Layout(EditorWidgets::NextColumn);
    EditorWidgets::ColumnOffset() += 75.0f;
    if (EditorWidgets::Button("", "Local", EditorWidgets::NextColumn))
        GizmoMode() = Gizmo::Local;
    if (EditorWidgets::Button("", "World", EditorWidgets::EndRow))
        GizmoMode() = Gizmo::World;

    // The gizmo works through the editor camera, whichever camera renders; a scene without one is
    // shown through its active camera, and so is the gizmo.
    const auto cameras = world.GetSystem<System::CameraSystem>();
    if (!cameras)
        return;
    const Entity viewer = world.IsAlive(cameras->editorCamera) ? cameras->editorCamera : cameras->activeCamera;
    if (!world.IsAlive(viewer))
        return;
    auto [camera, found] = world.TryGetComponent<Component::CameraComponent>(viewer);
    if (!found)
        return;
    // A copy, because the stored world matrix is a derived value and is still needed unchanged for
    // the inverse below. The edit reaches the entity only through its local transform.
    Math::Mat4 manipulated = transform.worldMatrix;
    Gizmo::Manipulate(camera->view, camera->projection, GizmoOperation(), GizmoMode(), manipulated);

    // A world matrix without an inverse (a scale of 0) is never written back.
    const Math::Mat4 inverse = glm::inverse(transform.worldMatrix);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::isnan(inverse[c][r]))
                return;
    // With a world matrix of parent times modelMatrix, modelMatrix times the inverse leaves the
    // inverse of the parent. Example with translations along X: parent 10, local 2, so world 12; a
    // drag to 15 gives 2 - 12 + 15 = 5, which is 15 seen from the parent.
    if (Gizmo::IsUsing()) {
        // The new local transform that puts the entity where the gizmo has it.
        const Math::Mat4 local = transform.modelMatrix * inverse * manipulated;
        Math::Vec3 translation, scale;
        Math::Mat3 rotation;
        Math::DecomposeTransform(local, translation, rotation, scale);
        const Math::Quat quaternion = glm::quat_cast(rotation);
        // Taking a matrix apart leaves rounding noise, so a component counts as changed only from
        // 0.00001 upwards. Each part is tested and written separately: a plain move leaves the
        // stored rotation and scale alone, and a click without movement does not mark an edit.
        auto differs = [](const auto& a, const auto& b, int count) {
            for (int i = 0; i < count; ++i)
                if (std::fabs(a[i] - b[i]) >= 1e-5f)
                    return true;
            return false;
        };
        if (differs(translation, transform.position, 3)) {
            transform.position = translation;
            gizmoEdited = true;
        }
        if (differs(quaternion, transform.rotation, 4)) {
            transform.rotation = quaternion;
            gizmoEdited = true;
        }
        if (differs(scale, transform.scale, 3)) {
            transform.scale = scale;
            gizmoEdited = true;
        }
    } else if (gizmoEdited) {
        // One undo step per finished drag: the frame's committed edit.
        gizmoEdited = false;
        // Reached in the first drawn frame in which the gizmo is no longer in use. Clearing
        // gizmoEdited first makes this happen once per drag, and a drag that changed nothing never
        // gets here.
        WidgetFrame().committedEdit = true;
    }
}

// [SECTION] Camera, camera-controller, renderer and light panels

template <>
void Inspector::DrawComponentPanel<Component::CameraComponent>(BKCS::World& world) {
    DrawPanel<Component::CameraComponent>(
        world, currentEntity, "CameraComponent", true, [](Component::CameraComponent& camera) {
            EditorWidgets::DragFloat("FOV", &camera.fov, 0.01f, 0.0f, 0.0f);
            EditorWidgets::DragFloat("Near Plane", &camera.nearPlane, 0.01f, 0.0f, 0.0f);
            EditorWidgets::DragFloat("Far Plane", &camera.farPlane, 0.1f, 0.0f, 0.0f);
            EditorWidgets::Checkbox("Infinite", &camera.infinite, EditorWidgets::EndRow);
            EditorWidgets::Layout(EditorWidgets::EndRow);
        });
}

template <>
void Inspector::DrawComponentPanel<Component::CameraControllerComponent>(BKCS::World& world) {
    DrawPanel<Component::CameraControllerComponent>(
        world, currentEntity, "CameraControllerComponent", true, [](Component::CameraControllerComponent& controller) {
            // The bounds of 0 and 10 belong to the drag fields; this panel does not clamp the
            // stored values itself, unlike the emissive intensity of the renderer panel.
            EditorWidgets::DragFloat("PanningSpeed", &controller.panningSpeed, 0.01f, 0.0f, 10.0f);
            EditorWidgets::DragFloat("RotationalSpeed", &controller.rotationalSpeed, 0.01f, 0.0f, 10.0f);
            EditorWidgets::DragFloat("zoomSpeed", &controller.zoomSpeed, 0.01f, 0.0f, 10.0f);
            EditorWidgets::DragFloat("mouseMoveSensitivity", &controller.mouseMoveSensitivity, 0.01f, 0.0f, 10.0f);
            EditorWidgets::Layout(EditorWidgets::EndRow);
        });
}

// The component test comes before the highlight is touched: without it, an entity that has no
// renderer would take over the outline. The debug system may be absent, so both uses of the
// pointer are guarded.
template <>
void Inspector::DrawComponentPanel<Component::RendererComponent>(BKCS::World& world) {
    if (!world.HasComponent<Component::RendererComponent>(currentEntity))
        return;
    // The selected renderer is outlined while the scene is stopped or paused.
    const auto debug = world.GetSystem<System::DebugRendererSystem>();
    if (debug)
        debug->highlightEntity = currentEntity;
    DrawPanel<Component::RendererComponent>(
        world, currentEntity, "RendererComponent", true,
        [this](Component::RendererComponent& renderer) {
            EditorWidgets::ColorEdit4("Color", &renderer.color.red);
            DrawTextureSlot("Albedo  ", renderer.albedoMap);
            DrawTextureSlot("Normal  ", renderer.normalMap);
            DrawTextureSlot("MRA Map ", renderer.mraMap);
            DrawTextureSlot("Emissive", renderer.emissiveMap);
            // The field has no bounds of its own; the clamp after it sets them, so 150 becomes 100
            // and -2 becomes 0 in the same frame.
            EditorWidgets::DragFloat("EmissiveIntensity", &renderer.emissiveIntensity, 0.01f, 0.0f, 0.0f);
            // Every frame, so that a value read from a file outside the range is corrected too.
            renderer.emissiveIntensity = std::clamp(renderer.emissiveIntensity, 0.0f, 100.0f);
            DrawMeshSlot("Mesh", renderer);
            EditorWidgets::Layout(EditorWidgets::EndRow);
        },
        [&] {
            if (debug)
                debug->highlightEntity = NoEntity;
        });
}

template <>
void Inspector::DrawComponentPanel<Component::LightComponent>(BKCS::World& world) {
    auto [light, found] = world.TryGetComponent<Component::LightComponent>(currentEntity);
    if (!found)
        return;
    // Where a directional or spot light points; queued before the type can change this frame.
    auto [transform, placed] = world.TryGetComponent<Component::TransformComponent>(currentEntity);
    // Type 1 is the point light, as in the list of kinds below, and has no direction to show.
    // Types 0 and 2 get the arrow if the entity also has a transform.
    if (light->lightType != 1 && placed) {
        if (const auto debug = world.GetSystem<System::DebugRendererSystem>()) {
            // glm stores matrices by column: column 3 holds the position and column 2 the local Z
            // axis, including its scale.
            const Math::Vec3 from(transform->worldMatrix[3]);
            const Math::Vec3 forward(transform->worldMatrix[2]);
            // A scale of zero leaves no direction, and normalizing it would divide by zero.
            // Otherwise the scale drops out and the arrow is 3 units long: from (1, 0, 0) with
            // forward (0, 0, 2) it ends at (1, 0, 3).
            if (glm::length(forward) > 0.0f)
                debug->AddArrow(from, from + 3.0f * glm::normalize(forward), Math::Vec4(0, 1, 0, 1));
        }
    }
    DrawPanel<Component::LightComponent>(
        world, currentEntity, "LightComponent", true, [](Component::LightComponent& light) {
            static const char* const kinds[] = {"Directional", "Point", "Spot"};
            EditorWidgets::ColorEdit4("Light Color", &light.color.red);
            // The combo edits an int, so the type goes through a local and is stored back every
            // frame. The stored number is the index into kinds, so reordering that list would
            // change the meaning of existing lights.
            int kind = light.lightType;
            EditorWidgets::Combo("Light Type", &kind, kinds, 3);
            light.lightType = kind;
            EditorWidgets::DragFloat("Spotlight Cutoff", &light.spotCutOff, 0.01f, 0.0f, 0.0f);
            EditorWidgets::DragFloat("Spotlight Outer \nCutoff", &light.spotOuterCutOff, 0.01f, 0.0f, 0.0f);
            EditorWidgets::DragFloat("Light Intensity", &light.intensity, 0.01f, 0.0f, 0.0f);
            EditorWidgets::Layout(EditorWidgets::EndRow);
        });
}

// [SECTION] Keys

bool Inspector::OnTranslateKey() {
    // The number must match Gizmo::Translate, which the panel's button writes to the same
    // variable. The rotate and scale handlers follow the same rule with 1 and 2.
    GizmoOperation() = 0;
    return false;
}

bool Inspector::OnRotateKey() {
    GizmoOperation() = 1;
    return false;
}

bool Inspector::OnScaleKey() {
    GizmoOperation() = 2;
    return false;
}

// Remembers the checkbox state instead of assuming it was on, so a gizmo that was switched off
// before Alt went down stays off after the release.
bool Inspector::OnAltDown() {
    rememberedGizmo_ = gizmoEnabled;
    gizmoEnabled = false;
    return false;
}

bool Inspector::OnAltUp() {
    gizmoEnabled = rememberedGizmo_;
    return false;
}

// Drops the ids this window holds from the scene that ran. The editor's own selection is not
// touched here, and the next Update copies it again.
bool Inspector::OnSceneStop() {
    currentEntity = NoEntity;
    previousEntity = NoEntity;
    return false;
}

}  // namespace BK::Editor

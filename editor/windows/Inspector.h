// The "Inspector" window: for the editor's selected entity the tag panel, the object panel (number,
// delete, name, active flag) and one panel per component it carries, each in the same frame
// (header, enable checkbox, body, delete row). The tag list lives in "Resources\Tags\tags.meta",
// read at construction and written at destruction. W, E and R choose the gizmo's operation; Alt
// held turns the gizmo off. A name typed into the object panel is applied on Enter and when the
// field is left. Depends on Dear ImGui, the editor object, the gizmo and the World.
//
// Sections of Inspector.cpp: tag file, one frame, tag and object panels, transform panel,
// camera, camera-controller, renderer and light panels, keys.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "components/ComponentRows.h"
#include "ecs/Entity.h"
#include "editor/core/ImGuiWindows.h"
#include "editor/core/WindowTable.h"

struct ImGuiPayload;

namespace BK::Asset {
class Texture;
}

namespace BK::Manager {
class BaseFileObject;
}

namespace BK::Audio {
struct DSPProfile;
}

namespace FMOD {
class DSP;
}

namespace BK::Editor {

class Editor;

// The gizmo's operation (0 translate, 1 rotate, 2 scale) and mode (0 local, 1 world), shared by
// every entity for the whole run.
int32_t& GizmoOperation();
int32_t& GizmoMode();

// The audio emitter panel's file-name field ("File Name" at start, edited as 512 bytes) and the
// video renderer panel's path field, shared by every entity for the whole run.
std::array<char, 1024>& FileNameText();
std::array<char, 1024>& VideoPathText();

// The selected rows of the UI and the scene Add Components combos, shared by every entity.
int32_t& AddUIComponentSelection();
int32_t& AddComponentSelection();

// The script panel's "New Script" field, emptied after every creation request.
std::array<char, 512>& NewScriptNameBuffer();

// What the audio emitter panel has selected, shared by every emitter for the whole run. The clip
// is kept by its path and looked up in the shown emitter; the profile and the effect are used
// only while the audio system's lists still hold them. So no selection outlives what it names
// when an entry, a component, a profile or a whole scene goes.
struct AudioEmitterSelection {
    std::optional<std::string> clip;
    Audio::DSPProfile* profile = nullptr;
    FMOD::DSP* effect = nullptr;
    std::array<char, 32> effectName{};
    int32_t addEffectType = -1;  // index into the effect-type names; -1 none
};
AudioEmitterSelection& EmitterSelection();

// A new child of the slider that is its thumb ("New UI Object" with a transform and an image),
// linked both ways; NoEntity when the world has no entity left.
Entity CreateSliderThumb(BKCS::World& world, Entity slider);

// The physics panel's "Collider" choice (0 box, 1 sphere, 2 mesh), kept across entities.
int32_t& ColliderKind();

class Inspector : public ImGuiWindows {
public:
    static constexpr std::size_t MaxTags = 254;

    Inspector(bool open, Editor& editor, std::shared_ptr<BKCS::World> world);
    ~Inspector() override;

    void Update(std::shared_ptr<BKCS::World>& world) override;
    std::string GetName() const override { return Windows::Inspector.name; }

    void DrawTagPanel(BKCS::World& world);
    // The panel of the component T, drawn when the entity has one. Every row of the component
    // table (components/ComponentRows.h) with a panel place has one, declared below the class, and
    // the inspector draws them in the places' order; a row with a place and no panel (or a panel
    // and no place) fails the build.
    template <class T>
    void DrawComponentPanel(BKCS::World& world) = delete;

    // The first row of the tag panel: a UI entity's menu, or every other entity's.
    void DrawAddUIComponentMenu(BKCS::World& world);
    void DrawAddComponentMenu(BKCS::World& world);

    // Asset-slot rows: the label, then a drop field showing the asset's path.
    void DrawTextureSlot(const char* label, Asset::Texture*& slot);
    void DrawMeshSlot(const char* label, Component::RendererComponent& renderer);

    // The file a "File" payload carries (the address of the dragged entry); null when the
    // payload is not one.
    static const Manager::BaseFileObject* DroppedFile(const ImGuiPayload* payload);
    // Drop handlers for "File" payloads; the user data is the slot the file goes to.
    static void OnPathDropped(Inspector* inspector, const ImGuiPayload* payload, void* path);
    static void OnTextureDropped(Inspector* inspector, const ImGuiPayload* payload, void* slot);
    static void OnSpriteDropped(Inspector* inspector, const ImGuiPayload* payload, void* slot);
    static void OnFontDropped(Inspector* inspector, const ImGuiPayload* payload, void* fontPath);
    static void OnModelDropped(Inspector* inspector, const ImGuiPayload* payload, void* slot);
    static void OnVideoDropped(Inspector* inspector, const ImGuiPayload* payload, void* video);
    static void OnFileNameDropped(Inspector* inspector, const ImGuiPayload* payload, void* unused);
    static void OnScriptDropped(Inspector* inspector, const ImGuiPayload* payload, void* mono);

    bool OnTranslateKey();
    bool OnRotateKey();
    bool OnScaleKey();
    bool OnAltDown();
    bool OnAltUp();
    bool OnSceneStop();

    // The tag names of a tag file's text: runs of non-blank characters.
    static std::vector<std::string> ParseTags(const std::string& text);
    // Bounds of the tag file: up to 255 names of at most 1023 characters.
    static constexpr uint64_t MaxTagFileBytes = uint64_t{1} << 20;
    static constexpr std::size_t MaxTagLineBytes = 4096;

    std::vector<std::string> tags;
    std::string tagsPath = "Resources\\Tags\\tags.meta";
    std::string newTagName;
    Entity currentEntity = NoEntity;
    Entity previousEntity = NoEntity;
    bool gizmoEnabled = true;
    bool gizmoEdited = false;

    // The world of the frame being drawn (drop handlers run inside it).
    BKCS::World* FrameWorld() const { return frameWorld_; }

private:
    // The operation and mode rows, the gizmo over the game view and the write-back of its drag.
    void DrawGizmo(BKCS::World& world, Component::TransformComponent& transform);
    // Registers a tag name; false (with a notification) when the list is full.
    bool RegisterTag(BKCS::World& world, const std::string& name);
    // Gives the entity the name (an undo step) when it still lives and the name is new.
    void ApplyName(BKCS::World& world, Entity entity, const std::string& name);
    // A name typed for an entity whose field has lost the focus, or that is no longer the one
    // shown, is applied; a field still active for another entity lets go of the keyboard.
    void FinishNameEdit(BKCS::World& world);

    Editor& editor_;
    std::shared_ptr<BKCS::World> world_;
    BKCS::World* frameWorld_ = nullptr;
    std::array<char, 1024> newTagText_{};
    bool rememberedGizmo_ = false;
    bool keepTagFile_ = false;  // the tag file could not be read: it is not written back

    // The object panel's name field while it is being typed into: the entity, the text so far and
    // the field's Dear ImGui id. Dear ImGui gives the typed text back only while the field is
    // active, so it is kept here until the field is left, whatever takes the focus.
    struct NameEdit {
        Entity entity = NoEntity;
        std::string text;
        unsigned int field = 0;
    };
    NameEdit nameEdit_;
};

// The component panels (bodies in Inspector.cpp and editor/windows/inspector/).
template <>
void Inspector::DrawComponentPanel<Component::PrefabComponent>(BKCS::World& world);
template <>
void Inspector::DrawComponentPanel<Component::ObjectComponent>(BKCS::World& world);
template <>
void Inspector::DrawComponentPanel<Component::TransformComponent>(BKCS::World& world);
template <>
void Inspector::DrawComponentPanel<Component::CameraComponent>(BKCS::World& world);
template <>
void Inspector::DrawComponentPanel<Component::CameraControllerComponent>(BKCS::World& world);
template <>
void Inspector::DrawComponentPanel<Component::RendererComponent>(BKCS::World& world);
template <>
void Inspector::DrawComponentPanel<Component::SpriteComponent>(BKCS::World& world);
template <>
void Inspector::DrawComponentPanel<Component::LightComponent>(BKCS::World& world);
template <>
void Inspector::DrawComponentPanel<Component::AudioEmitterComponent>(BKCS::World& world);
template <>
void Inspector::DrawComponentPanel<Component::AudioListenerComponent>(BKCS::World& world);
template <>
void Inspector::DrawComponentPanel<Component::PhysicsComponent>(BKCS::World& world);
template <>
void Inspector::DrawComponentPanel<Component::ParticleEmitterComponent>(BKCS::World& world);
template <>
void Inspector::DrawComponentPanel<Component::TrailRendererComponent>(BKCS::World& world);
template <>
void Inspector::DrawComponentPanel<Component::UITransformComponent>(BKCS::World& world);
template <>
void Inspector::DrawComponentPanel<Component::UIButtonComponent>(BKCS::World& world);
template <>
void Inspector::DrawComponentPanel<Component::UICheckboxComponent>(BKCS::World& world);
template <>
void Inspector::DrawComponentPanel<Component::UISliderComponent>(BKCS::World& world);
template <>
void Inspector::DrawComponentPanel<Component::UISliderThumbComponent>(BKCS::World& world);
template <>
void Inspector::DrawComponentPanel<Component::UITextComponent>(BKCS::World& world);
template <>
void Inspector::DrawComponentPanel<Component::UIImageComponent>(BKCS::World& world);
template <>
void Inspector::DrawComponentPanel<Component::MonoComponent>(BKCS::World& world);
template <>
void Inspector::DrawComponentPanel<Component::VideoRendererComponent>(BKCS::World& world);

}  // namespace BK::Editor

// The prefab panel (push the entity to the other instances of its prefab, or unlink it), the
// sprite and trail panels, and the video panel, which opens the chosen file at once. Depends on
// the inspector's panel frame, the prefab system and the video component.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "assets/Sprite.h"
#include "components/PrefabComponent.h"
#include "components/SpriteComponent.h"
#include "components/TrailRendererComponent.h"
#include "components/VideoRendererComponent.h"
#include "ecs/World.h"
#include "editor/core/EditorWidgets.h"
#include "editor/core/ItemRegistry.h"
#include "editor/windows/Inspector.h"
#include "editor/windows/InspectorPanel.h"
#include "gameplay/PrefabSystem.h"

namespace BK::Editor {

// [SECTION] Prefab panel

template <>
void Inspector::DrawComponentPanel<Component::PrefabComponent>(BKCS::World& world) {
    using Component::PrefabComponent;
    // This panel does not go through DrawPanel as the sprite and trail panels do, so it makes its
    // own check that the entity has the component before drawing anything.
    if (!world.HasComponent<PrefabComponent>(currentEntity))
        return;
    // A true result from PanelHeader ends the panel before the enable row is drawn; a false one
    // from EnableRow ends it before the buttons.
    if (PanelHeader("PrefabLinkage") || !EnableRow<PrefabComponent>(world, currentEntity))
        return;
    // The prefab system replaces the other instances at its next step.
    if (EditorWidgets::Button("Update all instance", "Update", EditorWidgets::EndRow)) {
        // Without a prefab system in the world the click does nothing.
        if (const auto prefabs = world.GetSystem<System::PrefabSystem>())
            prefabs->RequestUpdate(currentEntity);
    }
    // Only the prefab component goes; the entity itself is not destroyed here. Nothing below reads
    // the component, so it can be removed in the middle of drawing.
    if (EditorWidgets::Button("Unlink as instance", "Delete", EditorWidgets::EndRow))
        world.RemoveComponent<PrefabComponent>(currentEntity);
    EditorWidgets::SectionSeparator();
}

// [SECTION] Sprite and trail panels

template <>
void Inspector::DrawComponentPanel<Component::SpriteComponent>(BKCS::World& world) {
    // The lambda edits the component by reference, so a changed value is in place at once. It
    // captures this because the sprite drop handler needs the inspector.
    DrawPanel<Component::SpriteComponent>(
        world, currentEntity, "SpriteComponent", true, [this](Component::SpriteComponent& sprite) {
            EditorWidgets::Checkbox("Fixed Size", &sprite.fixedSize, EditorWidgets::EndRow);
            ImGui::TextUnformatted("Sprite");
            EditorWidgets::Layout(EditorWidgets::NextColumn);
            // The widget needs somewhere to report a click, but the flag is not read afterwards,
            // so clicking the slot has no effect here.
            bool selected = false;
            // An entity without a sprite shows an empty label. The address of the sprite pointer,
            // not the sprite, goes along with the handler, so a drop can fill an empty slot too.
            EditorWidgets::SelectableDrop(sprite.sprite ? sprite.sprite->path : std::string(), &selected,
                                          ImVec2(0.0f, 0.0f), &Inspector::OnSpriteDropped, this, "File", &sprite.sprite,
                                          "Sprite");
            EditorWidgets::Checkbox("Additive Blend", &sprite.additiveBlend, EditorWidgets::EndRow);
            EditorWidgets::DragInt("Layer", &sprite.layer, 1.0f, 0);
            // Passing the address of x relies on the three floats of the vector lying next to each
            // other in memory; the colour below needs the same of its four channels, with red
            // first.
            EditorWidgets::DragFloat3("Local Offset", &sprite.localOffset.x, 1.0f, 0.0f, 0.0f);
            EditorWidgets::DragFloat3("Local Scale", &sprite.localScale.x, 1.0f, 0.0f, 0.0f);
            EditorWidgets::ColorEdit4("Sprite Tint", &sprite.color.red);
            EditorWidgets::DragInt("X Frames", &sprite.xFrames, 1.0f, 0);
            EditorWidgets::DragInt("Y Frames", &sprite.yFrames, 1.0f, 0);
            EditorWidgets::DragInt("Start Frame", &sprite.startFrame, 1.0f, 0);
            EditorWidgets::DragInt("End Frame", &sprite.endFrame, 1.0f, 0);
            EditorWidgets::DragFloat("Seconds Per Frame", &sprite.secondsPerFrame, 1.0f, 0.0f, 0.0f);
        });
}

// Both widths are edited in local copies and stored on every draw, not only after an edit. A
// component that arrives with min 5 and max 2 therefore leaves its first draw with both at 2.
template <>
void Inspector::DrawComponentPanel<Component::TrailRendererComponent>(BKCS::World& world) {
    DrawPanel<Component::TrailRendererComponent>(
        world, currentEntity, "TrailRendererComponent", true, [](Component::TrailRendererComponent& trail) {
            EditorWidgets::DragFloat("Max Length", &trail.maxLength, 1.0f, 0.0f, 0.0f);
            EditorWidgets::DragFloat("Min Segment Distance", &trail.minDistance, 1.0f, 0.0f, 0.0f);
            // The width range never turns over: each end stops at the other.
            float minWidth = trail.minWidth;
            EditorWidgets::DragFloat("Min Width", &minWidth, 1.0f, 0.0f, 0.0f);
            // With a max of 2, dragging the min to 3 stores 2.
            trail.minWidth = minWidth > trail.maxWidth ? trail.maxWidth : minWidth;
            float maxWidth = trail.maxWidth;
            EditorWidgets::DragFloat("Max Width", &maxWidth, 1.0f, 0.0f, 0.0f);
            // This compares with the min stored just above, so the order of the two matters: with
            // a min of 1, dragging the max to 0.5 stores 1.
            trail.maxWidth = maxWidth < trail.minWidth ? trail.minWidth : maxWidth;
            EditorWidgets::ColorEdit4("Min Color", &trail.minColor.red);
            EditorWidgets::ColorEdit4("Max Color", &trail.maxColor.red);
        });
}

// [SECTION] Video panel

template <>
void Inspector::DrawComponentPanel<Component::VideoRendererComponent>(BKCS::World& world) {
    using Component::VideoRendererComponent;
    auto [video, found] = world.TryGetComponent<VideoRendererComponent>(currentEntity);
    // The found flag is tested first, so the video pointer is not used and no enable row is drawn
    // when the entity has no video component.
    if (!found || !EnableRow<VideoRendererComponent>(world, currentEntity))
        return;
    // Refilled every frame; while the field is active the typed text is written back over it.
    std::array<char, 1024>& text = VideoPathText();
    // One byte is kept back for the terminator: a path of 2000 bytes gives a length of 1023, and
    // the terminator lands on the last index.
    const std::size_t length = std::min(video->_filepath.size(), text.size() - 1);
    std::memcpy(text.data(), video->_filepath.data(), length);
    // memcpy adds no terminator; this one also cuts off the rest of a longer path left in the
    // buffer, and makes the text empty when the path is empty.
    text[length] = '\0';
    // Typed text goes to SetVideo here, while a dropped file goes through OnVideoDropped, which is
    // handed the component.
    if (EditorWidgets::InputTextDrop("Video", text.data(), static_cast<int>(text.size()), this, "File",
                                     &Inspector::OnVideoDropped, video))
        video->SetVideo(std::string(text.data(), strnlen(text.data(), text.size())));
    EditorWidgets::Checkbox("Play", &video->play, EditorWidgets::EndRow);
    EditorWidgets::Checkbox("Loop", &video->loop, EditorWidgets::EndRow);
    // Read after the path field, so the flag is the one left by a SetVideo call in this same
    // frame; the text is "Validate: 1" when opened and "Validate: 0" otherwise.
    const std::string validation = "Validate: " + std::to_string(video->opened ? 1 : 0);
    ImGui::TextUnformatted(validation.c_str());
    // The recorded name contains the flag, so it changes with the state of the video.
    ItemRegistry::Record(validation);
    EditorWidgets::Layout(EditorWidgets::EndRow);
}

}  // namespace BK::Editor

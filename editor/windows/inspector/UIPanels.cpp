// The inspector's panels for the on-screen UI components: transform, button, checkbox, slider,
// slider thumb, text and image. The UI systems pick the edits up at their next update, also while
// the scene is stopped. Depends on the UI components, the asset manager (sprite drops) and the
// inspector's panel frame.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "assets/Sprite.h"
#include "components/ObjectComponent.h"
#include "components/UIButtonComponent.h"
#include "components/UICheckboxComponent.h"
#include "components/UIImageComponent.h"
#include "components/UISliderComponent.h"
#include "components/UISliderThumbComponent.h"
#include "components/UITextComponent.h"
#include "components/UITransformComponent.h"
#include "ecs/World.h"
#include "editor/core/EditorWidgets.h"
#include "editor/core/ItemRegistry.h"
#include "editor/windows/Inspector.h"
#include "editor/windows/InspectorPanel.h"

namespace BK::Editor {

using namespace Component;

namespace {

// A sprite slot: the title, then a drop field showing the sprite's path, `rise` pixels further
// right than the next column. A dropped file replaces the sprite; a click does nothing.
void DrawSpriteRow(Inspector* inspector, const char* title, Asset::Sprite*& slot, float rise) {
    ImGui::TextUnformatted(title);
    EditorWidgets::Layout(EditorWidgets::NextColumn);
    EditorWidgets::ColumnOffset() += rise;
    bool selected = false;
    EditorWidgets::SelectableDrop(slot ? slot->path : std::string(), &selected, ImVec2(0.0f, 0.0f),
                                  &Inspector::OnSpriteDropped, inspector, "File", &slot, title);
}

// An anchor row: the title, then an unlabelled combo over the three positions; the value is
// stored only when the combo reports a change.
void DrawAnchorRow(const char* title, uint32_t& anchor, const char* const (&positions)[3]) {
    ImGui::TextUnformatted(title);
    ItemRegistry::Record(title);
    EditorWidgets::Layout(EditorWidgets::NextColumn);
    EditorWidgets::ColumnOffset() += 75.0f;
    int selection = static_cast<int>(anchor);
    if (EditorWidgets::Combo("", &selection, positions, 3))
        anchor = static_cast<uint32_t>(selection);
}

}  // namespace

Entity CreateSliderThumb(BKCS::World& world, Entity slider) {
    const Entity thumb = world.CreateEntity();
    if (thumb == NoEntity)
        return NoEntity;
    world.AddComponent(thumb, UISliderThumbComponent{});
    world.AddComponent(thumb, ObjectComponent{"New UI Object"});
    world.AddComponent(thumb, UITransformComponent{});
    world.AddComponent(thumb, UIImageComponent{});
    world.GetComponent<UISliderComponent>(slider).thumb = thumb;
    world.GetComponent<UISliderThumbComponent>(thumb).slider = slider;
    world.SetParent(slider, thumb);
    return thumb;
}

namespace {

// A new thumb entity takes the place of the current entity's thumb under its slider. Without a
// slider to give it to, nothing is made and the component is only removed.
void ReplaceSliderThumb(BKCS::World& world, Entity entity) {
    const Entity slider = world.GetComponent<UISliderThumbComponent>(entity).slider;
    if (!world.IsAlive(slider) || !world.HasComponent<UISliderComponent>(slider))
        return;
    CreateSliderThumb(world, slider);
}

}  // namespace

template <>
void Inspector::DrawComponentPanel<Component::UITransformComponent>(BKCS::World& world) {
    DrawPanel<UITransformComponent>(world, currentEntity, "UITransformComponent", false, [](UITransformComponent& ui) {
        EditorWidgets::DragFloat2("UIPosition", &ui.position.x, 0.5f, 0.0f, 0.0f);
        EditorWidgets::DragFloat2("UIScale", &ui.scale.x, 0.1f, 0.0f, 0.0f);
        // Shown in degrees, stored in radians only when the field reports a change.
        float degrees = ui.rotation * 57.29578f;
        if (EditorWidgets::DragFloat("UIRotation", &degrees, 0.1f, 0.0f, 0.0f))
            ui.rotation = degrees * 0.017453292f;
        EditorWidgets::DragInt("UILayer", &ui.layer, 0.1f, INT_MAX);
        static const char* const horizontal[] = {"Left", "Center", "Right"};
        static const char* const vertical[] = {"Top", "Center", "Bottom"};
        DrawAnchorRow("Horizontal Anchor", ui.h_anchor, horizontal);
        DrawAnchorRow("Vertical Anchor", ui.v_anchor, vertical);
    });
}

template <>
void Inspector::DrawComponentPanel<Component::UIButtonComponent>(BKCS::World& world) {
    DrawPanel<UIButtonComponent>(world, currentEntity, "UIButtonComponent", true, [this](UIButtonComponent& button) {
        DrawSpriteRow(this, "Idle Sprite", button.idleSprite, 75.0f);
        DrawSpriteRow(this, "Hover Sprite", button.hoverSprite, 75.0f);
        DrawSpriteRow(this, "Clicked Sprite", button.clickedSprite, 75.0f);
    });
}

template <>
void Inspector::DrawComponentPanel<Component::UICheckboxComponent>(BKCS::World& world) {
    DrawPanel<UICheckboxComponent>(world, currentEntity, "UICheckboxComponent", true, [this](UICheckboxComponent& box) {
        EditorWidgets::Checkbox("Checked", &box.checked, EditorWidgets::EndRow);
        DrawSpriteRow(this, "Unchecked Sprite", box.uncheckedSprite, 100.0f);
        DrawSpriteRow(this, "Unchecked Hover Sprite", box.uncheckedHoverSprite, 100.0f);
        DrawSpriteRow(this, "Checked Sprite", box.checkedSprite, 100.0f);
        DrawSpriteRow(this, "Checked Hover Sprite", box.checkedHoverSprite, 100.0f);
    });
}

template <>
void Inspector::DrawComponentPanel<Component::UISliderComponent>(BKCS::World& world) {
    DrawPanel<UISliderComponent>(world, currentEntity, "UISliderComponent", true, [](UISliderComponent& slider) {
        EditorWidgets::DragFloat2("Thumb Offset", &slider.thumb_offset.x, 0.5f, 0.0f, 0.0f);
        EditorWidgets::DragFloat("Edge Offset", &slider.edge_offset, 0.1f, 0.0f, 0.0f);
        EditorWidgets::DragFloat("Percentage", &slider.percentage, 0.001f, 0.0f, 1.0f);
    });
}

template <>
void Inspector::DrawComponentPanel<Component::UISliderThumbComponent>(BKCS::World& world) {
    DrawPanel<UISliderThumbComponent>(
        world, currentEntity, "UISliderThumbComponent", true, [](UISliderThumbComponent&) {},
        [&] { ReplaceSliderThumb(world, currentEntity); });
}

template <>
void Inspector::DrawComponentPanel<Component::UITextComponent>(BKCS::World& world) {
    DrawPanel<UITextComponent>(world, currentEntity, "UITextComponent", true, [this](UITextComponent& text) {
        std::array<char, 128> buffer{};
        text.text.copy(buffer.data(), buffer.size() - 1);
        if (EditorWidgets::InputText("Text", buffer.data(), static_cast<int>(buffer.size()), 0))
            text.text.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
        EditorWidgets::ColorEdit4("Text Tint", &text.text_color.red);
        EditorWidgets::ColorEdit4("Outline Tint", &text.outline_color.red);
        int width = static_cast<int>(text.outline_width);
        EditorWidgets::InputInt("Outline Width", &width);
        text.outline_width = static_cast<uint32_t>(std::clamp(width, 0, 30));
        ImGui::TextUnformatted("Font");
        EditorWidgets::Layout(EditorWidgets::NextColumn);
        // The drop handler hands the path on to the text renderer, which stores it completed.
        std::string font = text.font_path;
        bool selected = false;
        EditorWidgets::SelectableDrop(font, &selected, ImVec2(0.0f, 0.0f), &Inspector::OnFontDropped, this, "File",
                                      &font, "Font");
    });
}

template <>
void Inspector::DrawComponentPanel<Component::UIImageComponent>(BKCS::World& world) {
    DrawPanel<UIImageComponent>(world, currentEntity, "UIImageComponent", true, [this](UIImageComponent& image) {
        DrawSpriteRow(this, "Image", image.sprite, 0.0f);
        EditorWidgets::ColorEdit4("Tint", &image.tintColor.red);
        EditorWidgets::DragInt("X Frames", &image.xFrames, 1.0f, 0);
        image.xFrames = std::max(image.xFrames, 1);
        EditorWidgets::DragInt("Y Frames", &image.yFrames, 1.0f, 0);
        image.yFrames = std::max(image.yFrames, 1);
        int start = image.startFrame;
        EditorWidgets::DragInt("Start Frame", &start, 1.0f, 0);
        image.startFrame = start < 0 ? 0 : std::min(start, image.endFrame);
        int end = image.endFrame;
        EditorWidgets::DragInt("End Frame", &end, 1.0f, 0);
        const int64_t last = int64_t{image.xFrames} * image.yFrames - 1;
        image.endFrame = end < image.startFrame ? image.startFrame : static_cast<int>(std::min<int64_t>(end, last));
        EditorWidgets::DragFloat("Seconds Per Frame", &image.secondsPerFrame, 1.0f, 0.0f, 0.0f);
    });
}

}  // namespace BK::Editor

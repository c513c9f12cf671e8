// Slider thumbs dragged with the mouse.
//
// The thumb's placement is rebuilt from its screen position every step, so the anchor shift the
// UI transform system adds and thumb_offset are taken out again before the position is written
// back: a thumb at rest stays where it is, whatever its anchors and offset.
#include "gameplay/UISliderSystem.h"

#include <algorithm>
#include <vector>

#include "components/UISliderComponent.h"
#include "components/UISliderThumbComponent.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/SceneEvents.h"
#include "gameplay/UITransformSystem.h"
#include "gameplay/detail/UIWidgetInput.h"

namespace BK::System {

using Component::UIImageComponent;
using Component::UISliderComponent;
using Component::UISliderThumbComponent;
using Component::UITransformComponent;

// The system itself owns the four subscriptions, so Exit drops them with a single call. Play and
// stop also relink thumbs and sliders, while pause and unpause only switch Update off and on.
void UISliderSystem::Init() {
    EventBus::Subscribe<ScenePlayEvent>(this, [this](const ScenePlayEvent*) { return OnScenePlay(); });
    // Unpausing gives the playing scene its sliders back.
    EventBus::Subscribe<SceneUnpauseEvent>(this, [this](const SceneUnpauseEvent*) {
        active = true;
        return false;
    });
    EventBus::Subscribe<ScenePauseEvent>(this, [this](const ScenePauseEvent*) {
        // The drag flags are left alone here. The first Update after unpausing reads the button
        // again and either carries the drag on or ends it.
        active = false;
        return false;
    });
    EventBus::Subscribe<SceneStopEvent>(this, [this](const SceneStopEvent*) { return OnSceneStop(); });
}

void UISliderSystem::Exit() {
    EventBus::Unsubscribe(this);
}

bool UISliderSystem::OnScenePlay() {
    active = true;
    LinkSliderThumbs();
    return false;
}

bool UISliderSystem::OnSceneStop() {
    active = false;
    LinkSliderThumbs();
    return false;
}

void UISliderSystem::LinkSliderThumbs() {
    // The copy lets the ids be sorted without touching the world's own container.
    std::vector<Entity> entities(mWorld->LiveEntities().begin(), mWorld->LiveEntities().end());
    std::sort(entities.begin(), entities.end());
    for (Entity entity : entities) {
        // The child test is part of the condition, so a slider without children falls through to
        // the thumb test and keeps the thumb it had. Update finds its pairs through thumb->slider
        // alone.
        if (auto [slider, isSlider] = mWorld->TryGetComponent<UISliderComponent>(entity);
            isSlider && mWorld->Entities().HasChildren(entity)) {
            slider->thumb = mWorld->Entities().GetChildren(entity).front();
        } else if (auto [thumb, isThumb] = mWorld->TryGetComponent<UISliderThumbComponent>(entity); isThumb) {
            thumb->slider = mWorld->Entities().GetParent(entity);
        }
    }
}

void UISliderSystem::Update(float) {
    if (!active)
        return;
    auto layout = mWorld->GetSystem<UITransformSystem>();
    if (!layout)
        return;
    const Math::Vec2 k = layout->AreaFactors();
    // Both factors are divisors when the position is written back below, so zero has to be ruled
    // out first.
    if (k.x <= 0.0f || k.y <= 0.0f)
        return;  // no image area yet: nothing can be placed
    const Math::Vec2 cursor = Detail::ReadCursor(inputManager.get());
    for (Entity thumbEntity : mEntities) {
        if (!mWorld->Entities().IsActive(thumbEntity))
            continue;
        auto& thumb = mWorld->GetComponent<UISliderThumbComponent>(thumbEntity);
        const Entity sliderEntity = thumb.slider;
        // The link dates from the last play or stop, and the slider may have been destroyed or
        // switched off since, so it is checked again each step before its components are fetched.
        if (!mWorld->IsAlive(sliderEntity) || !mWorld->Entities().IsActive(sliderEntity))
            continue;
        auto [slider, isSlider] = mWorld->TryGetComponent<UISliderComponent>(sliderEntity);
        auto [sliderTransform, hasTransform] = mWorld->TryGetComponent<UITransformComponent>(sliderEntity);
        auto [sliderImage, hasImage] = mWorld->TryGetComponent<UIImageComponent>(sliderEntity);
        if (!isSlider || !hasTransform || !hasImage || !sliderImage->sprite)
            continue;
        auto& transform = mWorld->GetComponent<UITransformComponent>(thumbEntity);
        auto& image = mWorld->GetComponent<UIImageComponent>(thumbEntity);

        // The system-wide flag allows one drag at a time: where thumbs overlap, the first one in
        // mEntities order takes the press and the others stay put.
        if (!thumb.dragging && !dragging && Detail::CursorInside(cursor, transform, image) && Detail::LeftButtonDown())
            thumb.dragging = dragging = true;

        // Half the track on screen, from the slider's own image. A 200 pixel sprite at screen
        // scale 1 gives 108; with the slider at x = 500 and edge_offset 8, the track runs from 400
        // to 600.
        const float half = UITransformSystem::HalfImageFactor * static_cast<float>(sliderImage->sprite->width) *
                           sliderTransform->screenScale.x;
        const float left = sliderTransform->screenPosition.x - half + slider->edge_offset;
        const float right = sliderTransform->screenPosition.x + half - slider->edge_offset;

        // The thumb's centre on screen without the offset it carries.
        const Math::Vec3 offset = slider->thumb_offset;
        // Undoes the offset that the write-back at the end adds. With k = 0.5, position 800,
        // offset 20 and no anchor shift, the screen x is 400, x becomes 390, and 390 / 0.5 + 20 is
        // 800 again.
        float x = transform.screenPosition.x - k.x * offset.x;
        float y = transform.screenPosition.y - k.y * offset.y;
        if (thumb.dragging) {
            // While the button is held the thumb takes the cursor's x but the slider's y, so it
            // cannot leave the track vertically. On the step of the release, x and y keep the
            // values read from the last screen position, so the thumb stays where it was dropped.
            if (Detail::LeftButtonDown()) {
                x = cursor.x;
                y = sliderTransform->screenPosition.y;
            } else {
                thumb.dragging = dragging = false;
            }
        }
        // A percentage set from outside wins over the cursor for one step, and clearing the flag
        // hands control back to the thumb. The value is used unclamped: on the track from 400 to
        // 600, 0.25 gives x = 450.
        if (slider->percentageSet) {
            x = left + (right - left) * slider->percentage;
            slider->percentageSet = false;
        } else {
            // An edge_offset larger than half the track puts left beyond right, and std::clamp
            // needs its lower bound first, hence the min and max. The signed division below still
            // yields 0 at left and 1 at right; a track of no length yields 0.
            x = std::clamp(x, std::min(left, right), std::max(left, right));
            slider->percentage = right != left ? (x - left) / (right - left) : 0.0f;
        }

        const Math::Vec2 shift = layout->AnchorShift(thumbEntity);
        transform.position.x = (x - shift.x) / k.x + offset.x;
        transform.position.y = (y - shift.y) / k.y + offset.y;
        // Must follow the write to position: it refreshes the screen position that the next step's
        // hit test and the rebuild above start from.
        layout->UpdateTransform(thumbEntity);
    }
}

}  // namespace BK::System

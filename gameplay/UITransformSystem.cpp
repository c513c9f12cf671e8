// UI layout on the reference canvas.
#include "gameplay/UITransformSystem.h"

#include <glm/gtc/matrix_transform.hpp>

#include "components/UIImageComponent.h"
#include "components/UITransformComponent.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/EditorEvents.h"
#include "events/SceneEvents.h"
#include "events/WindowEvents.h"

namespace BK::System {

using Component::UIImageComponent;
using Component::UITransformComponent;

// The handlers only record sizes and the mode. Elements pick them up when UpdateTransform next
// runs for them.
void UITransformSystem::Init() {
    EventBus::Subscribe<ScenePlayEvent>(this, [this](const ScenePlayEvent*) { return OnScenePlay(); });
    EventBus::Subscribe<ScenePauseEvent>(this, [this](const ScenePauseEvent*) { return OnScenePauseOrStop(); });
    EventBus::Subscribe<SceneStopEvent>(this, [this](const SceneStopEvent*) { return OnScenePauseOrStop(); });
    EventBus::Subscribe<SceneUnpauseEvent>(this, [this](const SceneUnpauseEvent*) { return OnSceneUnpause(); });
    EventBus::Subscribe<WindowsResizeEvent>(this, [this](const WindowsResizeEvent* e) { return OnWindowResize(e); });
    EventBus::Subscribe<EditorGameWindowResize>(
        this, [this](const EditorGameWindowResize* e) { return OnEditorGameWindowResize(e); });
}

void UITransformSystem::Exit() {
    EventBus::Unsubscribe(this);
}

bool UITransformSystem::OnScenePlay() {
    fullWindow = true;
    return false;
}

bool UITransformSystem::OnScenePauseOrStop() {
    fullWindow = false;
    return false;
}

// Unpausing goes back to the full-window image the scene was playing in.
bool UITransformSystem::OnSceneUnpause() {
    fullWindow = true;
    return false;
}

bool UITransformSystem::OnWindowResize(const WindowsResizeEvent* event) {
    // The event also carries windowWidth and windowHeight, the size of the whole window. The
    // layout takes the image size instead, so letterbox bars do not count.
    windowWidth = static_cast<float>(event->width);
    windowHeight = static_cast<float>(event->height);
    return false;
}

bool UITransformSystem::OnEditorGameWindowResize(const EditorGameWindowResize* event) {
    // Stored in either mode, so the editor view's size is current when a pause or stop switches
    // back to it.
    viewWidth = static_cast<float>(event->width);
    viewHeight = static_cast<float>(event->height);
    return false;
}

void UITransformSystem::Update(float) {
    for (Entity entity : mEntities)
        if (mWorld->Entities().IsActive(entity))
            UpdateTransform(entity);
}

Math::Vec2 UITransformSystem::AreaFactors() const {
    // Must choose the same pair of sizes as UpdateTransform. An area of 960 x 540 gives 0.5 on
    // both axes; before the first resize event the sizes are 0 and so are the factors, which
    // UISliderSystem takes as nothing to place.
    const float width = fullWindow ? windowWidth : viewWidth;
    const float height = fullWindow ? windowHeight : viewHeight;
    return {width / CanvasWidth, height / CanvasHeight};
}

Math::Vec2 UITransformSystem::AnchorShift(Entity entity) const {
    auto& world = *mWorld;
    auto [image, hasImage] = world.TryGetComponent<UIImageComponent>(entity);
    auto [ui, hasTransform] = world.TryGetComponent<UITransformComponent>(entity);
    Math::Vec2 shift(0.0f);
    if (!hasImage || !hasTransform || !image->sprite)
        return shift;
    // Uses the screenScale stored in the component, so the result is only as fresh as the last
    // UpdateTransform.
    const float halfWidth = static_cast<float>(image->sprite->width) * HalfImageFactor * ui->screenScale.x;
    const float halfHeight = static_cast<float>(image->sprite->height) * HalfImageFactor * ui->screenScale.y;
    // Anchor 0 moves the centre right by half the image, so that position marks its left edge; 2
    // does the opposite, and other values keep it centred. A 100 pixel wide sprite at screen scale
    // 1 shifts by 54.
    if (ui->h_anchor == 0)
        shift.x = halfWidth;
    else if (ui->h_anchor == 2)
        shift.x = -halfWidth;
    // The vertical order is reversed because y points up: 2 raises the image so that position
    // marks its bottom edge, and 0 lowers it from its top edge.
    if (ui->v_anchor == 2)
        shift.y = halfHeight;
    else if (ui->v_anchor == 0)
        shift.y = -halfHeight;
    return shift;
}

void UITransformSystem::UpdateTransform(Entity entity) {
    auto [ui, found] = mWorld->TryGetComponent<UITransformComponent>(entity);
    if (!found)
        return;
    UITransformComponent& c = *ui;
    const float width = fullWindow ? windowWidth : viewWidth;
    const float height = fullWindow ? windowHeight : viewHeight;
    const Math::Vec2 k = AreaFactors();

    // Only x and y are scaled to the area; z passes through unchanged.
    c.screenPosition = Math::Vec3(k.x * c.position.x, k.y * c.position.y, c.position.z);
    float size = 0.0f;
    float factor = 0.0f;
    // A landscape area scales by height alone, so extra width does not enlarge elements. A square
    // or portrait area uses the mean of both factors and the width: 960 x 1080 has factors 0.5 and
    // 1, giving factor 0.75 and size 960.
    if (width > height) {
        factor = k.y;
        size = height;
    } else {
        factor = (k.x + k.y) * 0.5f;
        size = width;
    }
    c.screenScale = Math::Vec3(factor * c.scale.x, factor * c.scale.y, c.scale.z);
    // Has to come after screenScale is set, since AnchorShift reads it back from the component;
    // earlier, the shift would belong to the previous scale.
    const Math::Vec2 shift = AnchorShift(entity);
    c.screenPosition.x += shift.x;
    c.screenPosition.y += shift.y;

    // Built as translate, rotate, scale, so a vertex is scaled first, then turned about the
    // element's own origin, then moved. The rotation is in radians, as glm takes it.
    Math::Mat4 m = glm::translate(Math::Mat4(1.0f), c.screenPosition);
    m = glm::rotate(m, c.rotation, Math::Vec3(0.0f, 0.0f, 1.0f));
    // The matrix scales by size, in pixels, and not by factor: scale 0.1 in an area 1080 high
    // spans 108 pixels per model unit.
    c.modelMatrix = glm::scale(m, Math::Vec3(size * c.scale.x, size * c.scale.y, c.scale.z));
}

}  // namespace BK::System

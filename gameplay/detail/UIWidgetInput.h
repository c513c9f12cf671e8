// What the UI widget systems share: the cursor and the left mouse button as they read them, the
// hit test against an element's image, and the sprite swap through the asset manager.
// Depends on the input manager, platform/Input.h, the UI components and the asset manager.
#pragma once

#include "assets/AssetManager.h"
#include "components/UIImageComponent.h"
#include "components/UITransformComponent.h"
#include "core/EventBus.h"
#include "core/MathTypes.h"
#include "events/SceneEvents.h"
#include "gameplay/UITransformSystem.h"
#include "input/InputManager.h"
#include "platform/Input.h"

namespace BK::System::Detail {

// `active` follows the scene: on at play and unpause, off at pause and stop (widgets react only
// while the scene plays). The subscriptions are the owner's.
template <class Owner>
void FollowPlayState(Owner* owner, bool& active) {
    auto set = [flag = &active](bool on) {
        *flag = on;
        return false;
    };
    EventBus::Subscribe<ScenePlayEvent>(owner, [set](const ScenePlayEvent*) { return set(true); });
    EventBus::Subscribe<SceneUnpauseEvent>(owner, [set](const SceneUnpauseEvent*) { return set(true); });
    EventBus::Subscribe<ScenePauseEvent>(owner, [set](const ScenePauseEvent*) { return set(false); });
    EventBus::Subscribe<SceneStopEvent>(owner, [set](const SceneStopEvent*) { return set(false); });
}

constexpr int32_t LeftMouseButton = 0x01;  // VK_LBUTTON

// The centred cursor (x right, y up) of the input manager; the origin without one.
inline Math::Vec2 ReadCursor(const Manager::InputManager* input) {
    if (!input)
        return Math::Vec2(0.0f);
    return {static_cast<float>(input->cursorPoint.x), static_cast<float>(input->cursorPoint.y)};
}

// Read at the moment of each test, as GetAsyncKeyState is.
inline bool LeftButtonDown() {
    return Platform::Input::IsKeyHeld(LeftMouseButton);
}

// Bounds included; the whole image counts, also for sprite sheets.
inline bool CursorInside(const Math::Vec2& cursor, const Component::UITransformComponent& transform,
                         const Component::UIImageComponent& image) {
    if (!image.sprite)
        return false;
    const float halfWidth =
        UITransformSystem::HalfImageFactor * static_cast<float>(image.sprite->width) * transform.screenScale.x;
    const float halfHeight =
        UITransformSystem::HalfImageFactor * static_cast<float>(image.sprite->height) * transform.screenScale.y;
    const float x = transform.screenPosition.x;
    const float y = transform.screenPosition.y;
    return x - halfWidth <= cursor.x && cursor.x <= x + halfWidth && y - halfHeight <= cursor.y &&
           cursor.y <= y + halfHeight;
}

// The state's sprite as the asset manager holds it under the loaded sprite's path; the loaded
// sprite itself without an asset manager.
inline void ShowSprite(Component::UIImageComponent& image, Asset::Sprite* loaded) {
    if (!loaded)
        return;
    Manager::AssetManager* assets = Manager::AssetManager::Current();
    Asset::Sprite* sprite = assets ? assets->GetSprite(loaded->path) : nullptr;
    image.sprite = sprite ? sprite : loaded;
}

}  // namespace BK::System::Detail

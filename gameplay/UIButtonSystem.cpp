// Button states from the mouse.
#include "gameplay/UIButtonSystem.h"

#include "components/UIButtonComponent.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/GamepadEvents.h"
#include "events/SceneEvents.h"
#include "gameplay/detail/UIWidgetInput.h"

namespace BK::System {

using Component::UIButtonComponent;
using Component::UIImageComponent;
using Component::UITransformComponent;

// The gamepad handlers capture this and are registered under it, so Exit can drop them with a
// single call and has to run before the system is destroyed.
void UIButtonSystem::Init() {
    Detail::FollowPlayState(this, active);  // unpausing gives the playing scene its buttons back
    EventBus::Subscribe<GamepadConnect>(this, [this](const GamepadConnect*) { return OnGamepadConnect(); });
    EventBus::Subscribe<GamepadDisconnect>(this, [this](const GamepadDisconnect*) { return OnGamepadDisconnect(); });
}

void UIButtonSystem::Exit() {
    EventBus::Unsubscribe(this);
}

bool UIButtonSystem::OnGamepadConnect() {
    gamepadConnected = true;
    return false;
}

// Without the pad the mouse drives the buttons again.
bool UIButtonSystem::OnGamepadDisconnect() {
    gamepadConnected = false;
    return false;
}

// The state numbers are 0 idle, 1 hovering, 2 clicked and 3 released. Update reads back only the
// 2, to recognise a release, so state and sprite are set together here.
void UIButtonSystem::SetIdle(UIImageComponent& image, UIButtonComponent& button) {
    Detail::ShowSprite(image, button.idleSprite);
    button.state = 0;
}

void UIButtonSystem::SetHovering(UIImageComponent& image, UIButtonComponent& button) {
    Detail::ShowSprite(image, button.hoverSprite);
    button.state = 1;
}

void UIButtonSystem::SetClicked(UIImageComponent& image, UIButtonComponent& button) {
    Detail::ShowSprite(image, button.clickedSprite);
    button.state = 2;
}

void UIButtonSystem::SetReleased(UIImageComponent& image, UIButtonComponent& button) {
    Detail::ShowSprite(image, button.hoverSprite);
    button.state = 3;
}

void UIButtonSystem::Update(float) {
    if (!active)
        return;
    const Math::Vec2 cursor = Detail::ReadCursor(inputManager.get());
    // Buttons keep the state and sprite they had when the pad was connected, because nothing below
    // runs.
    if (gamepadConnected)
        return;
    for (Entity entity : mEntities) {
        if (!mWorld->Entities().IsActive(entity))
            continue;
        auto& transform = mWorld->GetComponent<UITransformComponent>(entity);
        auto& image = mWorld->GetComponent<UIImageComponent>(entity);
        auto& button = mWorld->GetComponent<UIButtonComponent>(entity);
        // The cursor test comes first, so dragging off a held button gives idle and never
        // released: 2 becomes 0, not 3.
        if (!Detail::CursorInside(cursor, transform, image))
            SetIdle(image, button);
        else if (Detail::LeftButtonDown())
            SetClicked(image, button);
        else if (Detail::LeftButtonDown() || button.state != 2)
            SetHovering(image, button);
        else
            SetReleased(image, button);
    }
}

}  // namespace BK::System

// Checkbox states from the mouse.
#include "gameplay/UICheckboxSystem.h"

#include "components/UICheckboxComponent.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/SceneEvents.h"
#include "gameplay/detail/UIWidgetInput.h"

namespace BK::System {

using Component::UICheckboxComponent;
using Component::UIImageComponent;
using Component::UITransformComponent;

namespace {

// Bit 1 of the state means checked and bit 0 means hovered. State 0 and any value outside 1 to 3
// show the unchecked sprite.
Asset::Sprite* SpriteOfState(const UICheckboxComponent& box) {
    switch (box.state) {
        case 1:
            return box.uncheckedHoverSprite;
        case 2:
            return box.checkedSprite;
        case 3:
            return box.checkedHoverSprite;
        default:
            return box.uncheckedSprite;
    }
}

}  // namespace

void UICheckboxSystem::Init() {
    Detail::FollowPlayState(this, active);  // unpausing gives the playing scene its checkboxes back
}

void UICheckboxSystem::Exit() {
    EventBus::Unsubscribe(this);
}

void UICheckboxSystem::Update(float) {
    // While inactive, checked decides the state and hover is dropped, so play starts from a state
    // that agrees with it. Once active the direction reverses: state drives the toggle and checked
    // is written from it.
    if (!active) {
        for (Entity entity : mEntities) {
            if (!mWorld->Entities().IsActive(entity))
                continue;
            auto& image = mWorld->GetComponent<UIImageComponent>(entity);
            auto& box = mWorld->GetComponent<UICheckboxComponent>(entity);
            box.state = box.checked ? 2 : 0;
            Detail::ShowSprite(image, box.checked ? box.checkedSprite : box.uncheckedSprite);
        }
        return;
    }
    const Math::Vec2 cursor = Detail::ReadCursor(inputManager.get());
    for (Entity entity : mEntities) {
        if (!mWorld->Entities().IsActive(entity))
            continue;
        auto& transform = mWorld->GetComponent<UITransformComponent>(entity);
        auto& image = mWorld->GetComponent<UIImageComponent>(entity);
        auto& box = mWorld->GetComponent<UICheckboxComponent>(entity);
        // box.pressed: the press in progress has been handled (toggled or refused).
        if (!Detail::CursorInside(cursor, transform, image)) {
            if (box.state == 1 || box.state == 3) {
                // Leaving drops the hover but keeps the tick: 1 becomes 0 and 3 becomes 2.
                // Clearing pressed cannot cause a second toggle if the cursor returns with the
                // button held, since states 0 and 2 do not toggle.
                box.state = box.state == 1 ? 0 : 2;
                box.spriteDirty = true;
                box.pressed = false;
            }
        } else if (Detail::LeftButtonDown()) {
            // Only a hovered state toggles, so the cursor must have rested on the box with the
            // button up for a step first. A press begun outside and dragged in finds state 0 or 2,
            // is refused, and stays refused while held inside.
            if (!box.pressed) {
                if (box.state == 1) {
                    box.state = 3;
                    box.checked = true;
                    box.spriteDirty = true;
                } else if (box.state == 3) {
                    box.state = 1;
                    box.checked = false;
                    box.spriteDirty = true;
                }
            }
            box.pressed = true;
        } else {
            if (box.state == 0 || box.state == 2) {
                box.state = box.state == 0 ? 1 : 3;
                box.spriteDirty = true;
            }
            // Letting go arms the box for the next press; without this it would toggle only once
            // per visit of the cursor.
            box.pressed = false;
        }
        if (box.spriteDirty) {
            Detail::ShowSprite(image, SpriteOfState(box));
            box.spriteDirty = false;
        }
    }
}

}  // namespace BK::System

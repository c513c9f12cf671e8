// BK.UITransform, BK.UIImage, BK.UIButton, BK.UIText, BK.UICheckbox and BK.UISlider; the world
// classes of the family are in WidgetWorldCalls.cpp.
//
// [SECTION] Sprite loading shared with the world calls
// [SECTION] UIImage: the image
// [SECTION] UIButton: states and sprites
// [SECTION] UIText
// [SECTION] UICheckbox, UISlider
// [SECTION] Registration (the rows of WidgetCalls.def)
#include "scripting/calls/WidgetCalls.h"

#include "assets/AssetManager.h"
#include "components/UIButtonComponent.h"
#include "components/UICheckboxComponent.h"
#include "components/UIImageComponent.h"
#include "components/UISliderComponent.h"
#include "components/UITextComponent.h"
#include "components/UITransformComponent.h"
#include "engine/GameWindow.h"
#include "gameplay/UIButtonSystem.h"
#include "rendering/UITextRenderSystem.h"
#include "scripting/calls/CallFamilies.h"

namespace BK::Scripting::Calls {

using Component::UIButtonComponent;
using Component::UICheckboxComponent;
using Component::UIImageComponent;
using Component::UISliderComponent;
using Component::UITextComponent;
using Component::UITransformComponent;

// [SECTION] Sprite loading shared with the world calls

Asset::Sprite* Widget::LoadSprite(MonoString* path, const char* call, std::string& text) {
    // Null is refused here, but an empty path is not null and goes on to the asset manager like
    // any other.
    const Utf8 utf8(path);
    if (utf8.Null()) {
        Report(call, "the path is null; the image stays");
        return nullptr;
    }
    // The context is tested before its member is read, so a call made without an engine context
    // ends in the message below instead of a null dereference.
    Manager::AssetManager* assets = EngineContext() ? EngineContext()->assetManager.get() : nullptr;
    if (!assets) {
        Report(call, "no asset manager is running");
        return nullptr;
    }
    Asset::Sprite* sprite = assets->GetSprite(utf8.Text());
    if (!sprite || sprite->standsIn || sprite->id == 0) {
        Report(call, "\"" + utf8.Text() + "\" could not be loaded; the image stays");
        return nullptr;
    }
    // Filled on success alone, with the path as the script gave it, which may differ from
    // sprite->path. Callers must not use the text when the result is null.
    text = utf8.Text();
    return sprite;
}

// [SECTION] UIImage: the image

namespace UIImage {

void SetImage(const char* call, int32_t id, MonoString* path) {
    Guarded(call, [&] {
        auto* image = Find<UIImageComponent>(id, call);
        std::string text;
        // The component is looked up first, so nothing is loaded for an entity that has no image
        // to receive it.
        Asset::Sprite* sprite = image ? Widget::LoadSprite(path, call, text) : nullptr;
        if (!sprite)
            return;
        // Path and sprite change together, and not before the load has succeeded; a failed call
        // therefore leaves the old pair intact.
        image->imagePath = text;
        image->sprite = sprite;
    });
}

}  // namespace UIImage

// [SECTION] UIButton: states and sprites

namespace UIButton {
namespace {

// Shared body of the four state queries. Without a button the answer is 0 whichever state is asked
// for, so four zeros mean that there is no button, not that it is idle.
Bool InState(int32_t id, int state, const char* call) {
    return Guarded(call, Bool{0}, [&] {
        const auto* button = Find<UIButtonComponent>(id, call);
        return ToBool(button && button->state == state);
    });
}

// The button system's state operations take the image the button shows and the button.
using StateOperation = void (*)(UIImageComponent&, UIButtonComponent&);
// Runs a button system operation on two components of the same entity. The image is looked up once
// the button is found, and if either is missing the operation does not run and the state stays as
// it was.
void ChangeState(int32_t id, StateOperation operation, const char* call) {
    Guarded(call, [&] {
        auto* button = Find<UIButtonComponent>(id, call);
        auto* image = button ? Find<UIImageComponent>(id, call) : nullptr;
        if (image)
            operation(*image, *button);
    });
}

using SpriteSlot = Asset::Sprite* UIButtonComponent::*;
using PathSlot = std::string UIButtonComponent::*;

// Shared body of the three sprite setters; the member pointers select which path and sprite are
// written. Both must name the same button state: the slots of all three states have the same
// types, so the compiler accepts a mixed pair. The entity's UIImageComponent is not touched here.
void SetSprite(int32_t id, MonoString* path, PathSlot pathSlot, SpriteSlot spriteSlot, const char* call) {
    Guarded(call, [&] {
        auto* button = Find<UIButtonComponent>(id, call);
        std::string text;
        Asset::Sprite* sprite = button ? Widget::LoadSprite(path, call, text) : nullptr;
        if (!sprite)
            return;
        button->*pathSlot = text;
        button->*spriteSlot = sprite;
    });
}

// The path the sprite was loaded under (a ".dds" request reads back as its ".bkt" copy).
MonoString* SpritePath(int32_t id, SpriteSlot spriteSlot, const char* call) {
    // The return type is spelled out because the lambda returns both nullptr and a MonoString*,
    // from which the compiler could not deduce one type.
    return Guarded(call, static_cast<MonoString*>(nullptr), [&]() -> MonoString* {
        const auto* button = Find<UIButtonComponent>(id, call);
        if (!button)
            return nullptr;
        // Read from the sprite itself, not from the button's path field, which holds the text the
        // script passed to SetSprite.
        const Asset::Sprite* sprite = button->*spriteSlot;
        // A button with nothing in this slot gives an empty string, whereas a missing button gives
        // null, so a script can tell the two apart.
        return NewString(sprite ? sprite->path : std::string());
    });
}

}  // namespace

// The queries compare button->state with 0 for idle, 1 for hovering, 2 for clicked and 3 for
// released. The setters below write no numbers themselves but leave that to UIButtonSystem, so
// both sides must agree on these values.
Bool IsIdle(const char* call, int32_t id) {
    return InState(id, 0, call);
}
Bool IsHovering(const char* call, int32_t id) {
    return InState(id, 1, call);
}
Bool IsClicked(const char* call, int32_t id) {
    return InState(id, 2, call);
}
Bool IsReleased(const char* call, int32_t id) {
    return InState(id, 3, call);
}

// The operations are passed as plain function pointers, so no running button system is looked up
// and no instance is needed.
void SetIdle(const char* call, int32_t id) {
    ChangeState(id, &System::UIButtonSystem::SetIdle, call);
}
void SetHovering(const char* call, int32_t id) {
    ChangeState(id, &System::UIButtonSystem::SetHovering, call);
}
void SetClicked(const char* call, int32_t id) {
    ChangeState(id, &System::UIButtonSystem::SetClicked, call);
}
void SetReleased(const char* call, int32_t id) {
    ChangeState(id, &System::UIButtonSystem::SetReleased, call);
}

// Sprites can be set for idle, hover and clicked; the released state has a query and a setter but
// no sprite call here.
void SetIdleSprite(const char* call, int32_t id, MonoString* path) {
    SetSprite(id, path, &UIButtonComponent::idleSpritePath, &UIButtonComponent::idleSprite, call);
}
void SetHoverSprite(const char* call, int32_t id, MonoString* path) {
    SetSprite(id, path, &UIButtonComponent::hoverSpritePath, &UIButtonComponent::hoverSprite, call);
}
void SetClickedSprite(const char* call, int32_t id, MonoString* path) {
    SetSprite(id, path, &UIButtonComponent::clickedSpritePath, &UIButtonComponent::clickedSprite, call);
}

MonoString* GetIdleSprite(const char* call, int32_t id) {
    return SpritePath(id, &UIButtonComponent::idleSprite, call);
}
MonoString* GetHoverSprite(const char* call, int32_t id) {
    return SpritePath(id, &UIButtonComponent::hoverSprite, call);
}
MonoString* GetClickedSprite(const char* call, int32_t id) {
    return SpritePath(id, &UIButtonComponent::clickedSprite, call);
}

}  // namespace UIButton

// [SECTION] UIText

namespace UIText {

void SetText(const char* call, int32_t id, MonoString* text) {
    Guarded(call, [&] {
        auto* component = Reach<UITextComponent>(id, call, Lookup::Guarded);
        if (!component)
            return;
        const Utf8 utf8(text);
        // Null keeps the old text, while an empty string is a valid value and clears it.
        if (utf8.Null()) {
            Report(call, "the text is null; the text stays");
            return;
        }
        component->text = utf8.Text();
    });
}

// The text renderer names the font and loads it; a font it cannot open leaves an empty entry
// behind, and the text keeps the font it had.
void SetFont(const char* call, int32_t id, MonoString* font) {
    Guarded(call, [&] {
        auto* component = Reach<UITextComponent>(id, call, Lookup::Guarded);
        if (!component)
            return;
        const Utf8 name(font);
        // One test catches null and empty names alike; Null() then merely picks the message.
        if (name.Text().empty()) {
            Report(call, name.Null() ? "the font is null; the font stays" : "the font is empty; the font stays");
            return;
        }
        const auto renderer = CallWorld()->GetSystem<System::UITextRenderSystem>();
        if (!renderer) {
            Report(call, "no UI text renderer is running");
            return;
        }
        // Copies, taken before the renderer's SetFont can overwrite both fields, so that a failed
        // load can be undone below.
        const std::string previousPath = component->font_path;
        const int previousKey = component->fontKey;
        renderer->SetFont(ToEntity(id), name.Text());
        // Success is judged by the renderer's font table, looked up under the key the component
        // has after the call. A missing entry and an entry without glyphs both count as failure,
        // and path and key are then restored together so that they still name the same font.
        const auto loaded = renderer->fonts.find(component->fontKey);
        if (loaded == renderer->fonts.end() || loaded->second.glyphs.empty()) {
            Report(call, "\"" + name.Text() + "\" could not be loaded; the font stays");
            component->font_path = previousPath;
            component->fontKey = previousKey;
        }
    });
}

// Replaces the whole colour, alpha included, and clamps nothing. A script that wants its SetAlpha
// value to last must call SetAlpha after this.
void SetColor(const char* call, int32_t id, Colour color) {
    Guarded(call, [&] {
        if (auto* component = Reach<UITextComponent>(id, call, Lookup::Guarded))
            component->text_color = color;
    });
}

// The outline keeps an alpha of its own: after SetAlpha(0.5), an outline colour with alpha 1
// leaves the text at 0.5 and the outline at 1.
void SetOutlineColor(const char* call, int32_t id, Colour color) {
    Guarded(call, [&] {
        if (auto* component = Reach<UITextComponent>(id, call, Lookup::Guarded))
            component->outline_color = color;
    });
}

// Gives text and outline the same alpha and leaves their other channels alone. Fraction limits it
// first: 1.5 becomes 1, and -0.2 and NaN become 0.
void SetAlpha(const char* call, int32_t id, float alpha) {
    Guarded(call, [&] {
        if (auto* component = Reach<UITextComponent>(id, call, Lookup::Guarded))
            component->text_color.alpha = component->outline_color.alpha = Widget::Fraction(alpha);
    });
}

}  // namespace UIText

// [SECTION] UICheckbox, UISlider

namespace UICheckbox {

// A missing checkbox reads as 0, the same as an unchecked one.
Bool GetChecked(const char* call, int32_t id) {
    return Guarded(call, Bool{0}, [&] {
        const auto* box = Reach<UICheckboxComponent>(id, call, Lookup::Guarded);
        return ToBool(box && box->checked);
    });
}

// The hover variants of the state are dropped; the checkbox system shows the new state's sprite.
void SetChecked(const char* call, int32_t id, Bool checked) {
    Guarded(call, [&] {
        auto* box = Reach<UICheckboxComponent>(id, call, Lookup::Guarded);
        if (!box)
            return;
        // Any non-zero byte counts as checked.
        box->checked = checked != 0;
        box->spriteDirty = true;
        // The state is derived from the flag, 2 for checked and 0 for unchecked, so code that
        // changes one must change the other.
        box->state = box->checked ? 2 : 0;
    });
}

}  // namespace UICheckbox

namespace UISlider {

// The result is a fraction, not a number out of 100: 0.25 is a quarter. A missing slider gives 0,
// just like a slider at its start.
float GetPercent(const char* call, int32_t id) {
    return Guarded(call, 0.0f, [&] {
        const auto* slider = Reach<UISliderComponent>(id, call, Lookup::Guarded);
        return slider ? slider->percentage : 0.0f;
    });
}

// The slider system places the thumb at the new value on its next update.
void SetPercent(const char* call, int32_t id, float percent) {
    Guarded(call, [&] {
        auto* slider = Reach<UISliderComponent>(id, call, Lookup::Guarded);
        if (!slider)
            return;
        // Takes a fraction despite the call's name: 0.5 is the middle, while 50 is clamped to 1
        // and fills the slider.
        slider->percentage = Widget::Fraction(percent);
        // Raised even when the value equals the old one, since no comparison is made.
        slider->percentageSet = true;
    });
}

}  // namespace UISlider

// [SECTION] Registration

void AddWidgetCalls(std::vector<InternalCall>& table) {
#include "scripting/calls/WidgetCalls.def"
}

}  // namespace BK::Scripting::Calls

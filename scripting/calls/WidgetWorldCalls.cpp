// BK.Camera, BK.Sprite, BK.TrailRenderer and BK.GraphicsSettings: the world-space half of the
// widget family. The graphics settings belong to the scene renderer's sky and to
// post-processing; no value is clamped.
#include "components/CameraComponent.h"
#include "components/SpriteComponent.h"
#include "components/TrailRendererComponent.h"
#include "engine/GameWindow.h"
#include "rendering/FBOManager.h"
#include "rendering/RendererSystem.h"
#include "scripting/calls/WidgetFields.h"

namespace BK::Scripting::Calls {

using Component::CameraComponent;
using Component::SpriteComponent;
using Component::TrailRendererComponent;
using Widget::Lookup;

namespace Sprite {

void SetSprite(int32_t id, MonoString* path) {
    constexpr const char* call = "BK.Sprite::SetSprite";
    Guarded(call, [&] {
        auto* component = Find<SpriteComponent>(id, call);
        std::string text;
        Asset::Sprite* sprite = component ? Widget::LoadSprite(path, call, text) : nullptr;
        if (!sprite)
            return;
        component->spritePath = text;
        component->sprite = sprite;
    });
}

// The image's own size: the sheet's frames do not divide it.
int32_t GetWidth(int32_t id) {
    constexpr const char* call = "BK.Sprite::GetWidth";
    return Guarded(call, 0, [&] {
        const auto* component = Find<SpriteComponent>(id, call);
        return component && component->sprite ? component->sprite->width : 0;
    });
}

int32_t GetHeight(int32_t id) {
    constexpr const char* call = "BK.Sprite::GetHeight";
    return Guarded(call, 0, [&] {
        const auto* component = Find<SpriteComponent>(id, call);
        return component && component->sprite ? component->sprite->height : 0;
    });
}

}  // namespace Sprite

namespace {

// The owners of the graphics settings, or null with a message naming the call.
Skybox* Sky(const char* call) {
    BKCS::World* world = CallWorld();
    const auto renderer = world ? world->GetSystem<System::RendererSystem>() : nullptr;
    if (!renderer)
        Report(call, "no scene renderer is running");
    return renderer ? &renderer->skybox : nullptr;
}

Manager::FBOManager* PostProcessing(const char* call) {
    Manager::FBOManager* manager = EngineContext() ? EngineContext()->fboManager.get() : nullptr;
    if (!manager)
        Report(call, "no post-processing is running");
    return manager;
}

template <Widget::Name Field, auto Owner, auto Member>
Widget::Crossing<Widget::FieldType<Member>> GetSetting() {
    using Value = Widget::Crossing<Widget::FieldType<Member>>;
    const char* call = Widget::CallName<"GraphicsSettings", "Get", Field>().c_str();
    return Guarded(call, Value{}, [&] {
        const auto* owner = Owner(call);
        return owner ? Widget::ToScript(owner->*Member) : Value{};
    });
}

template <Widget::Name Field, auto Owner, auto Member>
void SetSetting(Widget::Crossing<Widget::FieldType<Member>> value) {
    const char* call = Widget::CallName<"GraphicsSettings", "Set", Field>().c_str();
    Guarded(call, [&] {
        if (auto* owner = Owner(call))
            owner->*Member = Widget::FromScript<Widget::FieldType<Member>>(value);
    });
}

template <Widget::Name Field, auto Owner, auto Member>
void AddSetting(std::vector<InternalCall>& table) {
    table.push_back({Widget::CallName<"GraphicsSettings", "Get", Field>(),
                     reinterpret_cast<const void*>(&GetSetting<Field, Owner, Member>)});
    table.push_back({Widget::CallName<"GraphicsSettings", "Set", Field>(),
                     reinterpret_cast<const void*>(&SetSetting<Field, Owner, Member>)});
}

}  // namespace

void Widget::AddWidgetWorldCalls(std::vector<InternalCall>& table) {
    using Camera = Fields<"Camera", Lookup::Direct>;
    Camera::Add<"FOV", &CameraComponent::fov>(table);

    using Sprites = Fields<"Sprite", Lookup::Direct, SpriteComponent>;
    Sprites::Add<"LocalOffset", &SpriteComponent::localOffset>(table);
    Sprites::Add<"LocalScale", &SpriteComponent::localScale>(table);
    Sprites::Add<"Color", &SpriteComponent::color>(table);
    Sprites::Add<"FixedSize", &SpriteComponent::fixedSize>(table);
    Sprites::Add<"XFrames", &SpriteComponent::xFrames>(table);
    Sprites::Add<"YFrames", &SpriteComponent::yFrames>(table);
    Sprites::Add<"StartFrame", &SpriteComponent::startFrame>(table);
    Sprites::Add<"EndFrame", &SpriteComponent::endFrame>(table);
    Sprites::Add<"CurrentFrame", &SpriteComponent::currentFrame>(table);
    Sprites::Add<"SecondsPerFrame", &SpriteComponent::secondsPerFrame>(table);
    Sprites::Add<"Layer", &SpriteComponent::layer>(table);
    Sprites::Add<"AdditiveBlend", &SpriteComponent::additiveBlend>(table);
    table.insert(table.end(), {
                                  BK_CALL(Sprite, SetSprite),
                                  BK_CALL(Sprite, GetWidth),
                                  BK_CALL(Sprite, GetHeight),
                              });

    using Trail = Fields<"TrailRenderer", Lookup::Direct>;
    Trail::Add<"MaxLength", &TrailRendererComponent::maxLength>(table);
    Trail::Add<"MinSegmentDistance", &TrailRendererComponent::minDistance>(table);
    Trail::Add<"MinWidth", &TrailRendererComponent::minWidth>(table);
    Trail::Add<"MaxWidth", &TrailRendererComponent::maxWidth>(table);
    Trail::Add<"MinColor", &TrailRendererComponent::minColor>(table);
    Trail::Add<"MaxColor", &TrailRendererComponent::maxColor>(table);

    AddSetting<"SkyboxRotation", &Sky, &Skybox::rotationAngle>(table);
    AddSetting<"SkyboxGamma", &Sky, &Skybox::gamma>(table);
    AddSetting<"SaturationScale", &PostProcessing, &Manager::FBOManager::saturateScale>(table);
    AddSetting<"BloomActive", &PostProcessing, &Manager::FBOManager::bloom>(table);
    AddSetting<"BloomSamples", &PostProcessing, &Manager::FBOManager::bloomSamples>(table);
    AddSetting<"BloomOffsetSize", &PostProcessing, &Manager::FBOManager::bloomOffsetSize>(table);
}

}  // namespace BK::Scripting::Calls

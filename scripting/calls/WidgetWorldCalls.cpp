// BK.Camera, BK.Sprite, BK.TrailRenderer and BK.GraphicsSettings: the world-space half of the
// widget family. The graphics settings belong to the scene renderer's sky and to
// post-processing; no value is clamped.
#include "components/CameraComponent.h"
#include "components/SpriteComponent.h"
#include "components/TrailRendererComponent.h"
#include "engine/GameWindow.h"
#include "rendering/FBOManager.h"
#include "rendering/RendererSystem.h"
#include "scripting/calls/CallFamilies.h"
#include "scripting/calls/WidgetCalls.h"

namespace BK::Scripting::Calls {

using Component::CameraComponent;
using Component::SpriteComponent;
using Component::TrailRendererComponent;

namespace Sprite {

void SetSprite(const char* call, int32_t id, MonoString* path) {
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
int32_t GetWidth(const char* call, int32_t id) {
    return Guarded(call, 0, [&] {
        const auto* component = Find<SpriteComponent>(id, call);
        return component && component->sprite ? component->sprite->width : 0;
    });
}

int32_t GetHeight(const char* call, int32_t id) {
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

}  // namespace

// The rows of WidgetWorldCalls.def; the graphics settings are members of what Sky and
// PostProcessing return.
void AddWidgetWorldCalls(std::vector<InternalCall>& table) {
#include "scripting/calls/WidgetWorldCalls.def"
}

}  // namespace BK::Scripting::Calls

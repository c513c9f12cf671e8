// Input, window, scene, UI and particle function nodes (palette "Others" / "Others"): the cursor
// and the window size (the bodies the C# API shares, engine/EngineCalls.h), a particle
// emitter's settings, UI images and buttons, scene changes and ending the program.
//
// Components come by reference from the component getters; a reference that designates nothing
// writes nothing. Nodes that need the running engine (input, window, scene manager, assets, UI
// system) do nothing with a message naming the node while none runs.
// Depends on the engine context, the UI and particle components, the UI transform system, the
// asset manager and the event bus.
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>

#include "assets/AssetManager.h"
#include "components/ParticleEmitterComponent.h"
#include "components/UIButtonComponent.h"
#include "components/UIImageComponent.h"
#include "components/UITransformComponent.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "engine/EngineCalls.h"
#include "engine/GameWindow.h"
#include "events/SceneEvents.h"
#include "gameplay/UITransformSystem.h"
#include "platform/Log.h"
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/nodes/NodeFamilies.h"

namespace BK::VisualScripting::Nodes {

using Component::ParticleEmitterComponent;
using Component::UIButtonComponent;
using Component::UIImageComponent;
using Component::UITransformComponent;

namespace {

// The engine has started once its managers exist.
bool EngineRuns(const char* node) {
    if (Engine::GameWindow::Instance()->inputManager)
        return true;
    Platform::Log(Platform::LogLevel::Error, "%s: no engine is running\n", node);
    return false;
}

Color ToColor(const Math::Vec4& value) {
    return Color{value.x, value.y, value.z, value.w};
}

// [SECTION] Cursor and window ---------------------------------------------------------------------

Math::Vec3 MouseInWorld() {
    return EngineRuns("Get MousePosition") ? Engine::Calls::GetMouseInWorld() : Math::Vec3(0.0f);
}

Math::Vec3 MouseOnScreen() {
    return EngineRuns("Get MouseScreenPosition") ? Engine::Calls::GetMouseOnScreen() : Math::Vec3(0.0f);
}

float WindowWidth() {
    return EngineRuns("Get WindowWidth") ? Engine::Calls::GetWindowWidth() : 0.0f;
}

float WindowHeight() {
    return EngineRuns("Get WindowHeight") ? Engine::Calls::GetWindowHeight() : 0.0f;
}

// The cursor as seen from the window's centre: the signed angle from straight up (positive to the
// right, radians), the distance in pixels and the unit direction. At the centre itself the
// direction and the angle are not numbers: the cursor has no direction there.
std::tuple<float, float, Math::Vec3> MouseScreenValues() {
    if (!EngineRuns("Get MouseScreenValues"))
        return {0.0f, 0.0f, Math::Vec3(0.0f)};
    const Math::Vec3 cursor = Engine::Calls::GetMouseOnScreen();
    const float distance = std::sqrt(cursor.x * cursor.x + cursor.y * cursor.y + cursor.z * cursor.z);
    const Math::Vec3 direction = glm::normalize(cursor);
    const float angle = std::acos(glm::clamp(direction.y, -1.0f, 1.0f)) * (direction.x < 0.0f ? -1.0f : 1.0f);
    return {angle, distance, direction};
}

// [SECTION] Particles -------------------------------------------------------------------------------

// Each present input writes its fields: a range set from one input takes it as its minimum and
// a fixed maximum (white, zero). Colours come as Vec4 (red, green, blue, alpha), the type that
// carries colours on pins ("Set UI Tint" too): no pin holds a BK::Color.
void SetParticleEmitter(ParticleEmitterComponent** emitter, Math::Vec4* startColor, Math::Vec4* endColor,
                        Math::Vec3* startScale, Math::Vec3* endScale, float* startSpeed, float* endSpeed,
                        float* lifetime, float* startRadius, float* endRadius, float* spawnRate, int* count,
                        bool* burstMode, int* burstCycles, bool* destroyOnBurst) {
    if (!emitter || !*emitter)
        return;
    ParticleEmitterComponent& e = **emitter;
    const Color white{1.0f, 1.0f, 1.0f, 1.0f};
    const auto range = [](auto* input, auto& min, auto& max, auto maxValue) {
        if (input) {
            min = *input;
            max = maxValue;
        }
    };
    if (startColor) {
        e.startColorMin = ToColor(*startColor);
        e.startColorMax = white;
    }
    if (endColor) {
        e.endColorMin = ToColor(*endColor);
        e.endColorMax = white;
    }
    range(startScale, e.startScaleMin, e.startScaleMax, Math::Vec3(0.0f));
    range(endScale, e.endScaleMin, e.endScaleMax, Math::Vec3(0.0f));
    range(startSpeed, e.startSpeedMin, e.startSpeedMax, 0.0f);
    range(endSpeed, e.endSpeedMin, e.endSpeedMax, 0.0f);
    range(lifetime, e.lifetimeMin, e.lifetimeMax, 0.0f);
    range(startRadius, e.startRadiusMin, e.startRadiusMax, 0.0f);
    range(endRadius, e.endRadiusMin, e.endRadiusMax, 0.0f);
    if (spawnRate)
        e.spawnRate = *spawnRate;
    if (count)
        e.count = static_cast<uint16_t>(static_cast<uint32_t>(*count));  // the low 16 bits
    if (burstMode)
        e.burstMode = *burstMode;
    if (burstCycles)
        e.burstCycles = static_cast<uint16_t>(static_cast<uint32_t>(*burstCycles));
    if (destroyOnBurst)
        e.destroyOnBurst = *destroyOnBurst;
}

// Only the countdown to the next spawn: the spawns after it keep the saved rate.
void SetParticleSpawnRate(ParticleEmitterComponent** emitter, float* seconds) {
    if (emitter && *emitter && seconds)
        (*emitter)->spawnTimer = *seconds;
}

template <class T, T ParticleEmitterComponent::*Min, T ParticleEmitterComponent::*Max>
void SetParticleRange(ParticleEmitterComponent** emitter, T* min, T* max) {
    if (!emitter || !*emitter || !min || !max)
        return;
    (*emitter)->*Min = *min;
    (*emitter)->*Max = *max;
}

// [SECTION] UI --------------------------------------------------------------------------------------

// The position is given in pixels of the image the UI is drawn into and kept in the 1920 x 1080
// reference frame the UI transform system scales from.
void SetUIPosition(int* entityId, Math::Vec3* position) {
    constexpr const char* node = "Set UI Position";
    Manager::BlackboardManager* boards = Manager::BlackboardManager::Current();
    BKCS::World* world = boards ? boards->GetWorld() : nullptr;
    if (!entityId || !position || !world)
        return;
    const int id = *entityId;
    if (id < 0 || static_cast<std::size_t>(id) >= BKCS::MaxEntities || !world->IsAlive(static_cast<BKCS::Entity>(id))) {
        Platform::Log(Platform::LogLevel::Error, "%s: no entity %d\n", node, id);
        return;
    }
    const auto ui = world->GetSystem<System::UITransformSystem>();
    const Math::Vec2 factors = ui ? ui->AreaFactors() : Math::Vec2(0.0f);
    if (!(factors.x > 0.0f && factors.y > 0.0f)) {
        Platform::Log(Platform::LogLevel::Error, "%s: the UI has no size yet\n", node);
        return;
    }
    auto [transform, found] = world->TryGetComponent<UITransformComponent>(static_cast<BKCS::Entity>(id));
    if (!found) {
        Platform::Log(Platform::LogLevel::Error, "%s: entity %d has no UI transform\n", node, id);
        return;
    }
    transform->position.x = position->x / factors.x;
    transform->position.y = position->y / factors.y;
}

void SetUIAlpha(UIImageComponent** image, float* alpha) {
    if (image && *image && alpha)
        (*image)->tintColor.alpha = *alpha;
}

void SetUITint(UIImageComponent** image, Math::Vec4* tint) {
    if (image && *image && tint)
        (*image)->tintColor = ToColor(*tint);
}

// True when there was an image to change; the asset manager reports a sprite it cannot load and
// stands in for it.
bool SetUITexture(UIImageComponent** image, std::string* path) {
    if (!image || !*image || !path)
        return false;
    Manager::AssetManager* assets = Manager::AssetManager::Current();
    if (!assets) {
        Platform::Log(Platform::LogLevel::Error, "Set UI Texture: no asset manager is running\n");
        return false;
    }
    (*image)->sprite = assets->GetSprite(*path);
    return true;
}

bool IsButtonPressed(UIButtonComponent** button) {
    return button && *button && (*button)->state == 2;
}

// [SECTION] Scene and program -----------------------------------------------------------------------

// A request the frame carries out at its end, as a script's scene change is: changing the world
// inside a board run would destroy the running board's own instances. The rest of this run would
// act on the scene being left, so the run ends here.
void LoadScene(bool* load, std::string* name) {
    if (!load || !name || !*load || name->empty())
        return;
    if (!Engine::GameWindow::Instance()->GetSceneManager()) {
        Platform::Log(Platform::LogLevel::Error, "Load Scene: no scene manager is running\n");
        return;
    }
    SceneChangeEvent change;
    change.sceneName = *name;
    EventBus::Publish(change);
    throw FlowAborted("scene change");
}

// The window is asked to close: the current frame completes, then the engine shuts down.
void ExitEngine() {
    if (EngineRuns("Exit Engine"))
        EventBus::Publish(ExitEngineEvent{});
}

}  // namespace

void RegisterInputUINodes(Manager::BlackboardManager& manager) {
    const auto row = [&manager](const char* name, auto body) {
        manager.RegisterFunctionNode(name, body, CategoryOthers, SubOthers);
    };
    using Particles = ParticleEmitterComponent;
    row("Get MousePosition", &MouseInWorld);
    row("Get MouseScreenPosition", &MouseOnScreen);
    row("Get MouseScreenValues", &MouseScreenValues);
    row("Get WindowWidth", &WindowWidth);
    row("Get WindowHeight", &WindowHeight);
    row("Set Particle Emitter", &SetParticleEmitter);
    row("Set Particle Spawn Rate", &SetParticleSpawnRate);
    row("Set Particle Start Scale",
        &SetParticleRange<Math::Vec3, &Particles::startScaleMin, &Particles::startScaleMax>);
    row("Set Particle End Scale", &SetParticleRange<Math::Vec3, &Particles::endScaleMin, &Particles::endScaleMax>);
    row("Set Particle Start Speed", &SetParticleRange<float, &Particles::startSpeedMin, &Particles::startSpeedMax>);
    row("Set Particle End Speed", &SetParticleRange<float, &Particles::endSpeedMin, &Particles::endSpeedMax>);
    row("Set UI Position", &SetUIPosition);
    row("Set UI Alpha", &SetUIAlpha);
    row("Set UI Tint", &SetUITint);
    row("Set UI Texture", &SetUITexture);
    row("Is Button Pressed", &IsButtonPressed);
    row("Load Scene", &LoadScene);
    row("Exit Engine", &ExitEngine);
}

}  // namespace BK::VisualScripting::Nodes

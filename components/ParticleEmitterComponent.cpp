// Particle emitter component: the empty pool, the scene record of the settings, and the range
// helpers of spawning.
#include "components/ParticleEmitterComponent.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "components/detail/AssetRequests.h"
#include "components/detail/Persistence.h"

namespace BK::Component {

ParticleEmitterComponent::ParticleEmitterComponent() : texture(Detail::RequestTexture(texturePath.c_str())) {
    colors.fill(Color{1.0f, 1.0f, 1.0f, 1.0f});
    colorDeltas.fill(Color{1.0f, 1.0f, 1.0f, 1.0f});
    for (uint16_t slot = 0; slot < MaxParticles; ++slot)
        freeSlots.push_back(slot);
}

void ParticleEmitterComponent::Serialize() {
    Detail::RefreshPath(texturePath, texture);
    Serialization::Serialize("Texture", &texturePath);
    Serialization::Serialize("X Frames", &xFrames);
    Serialization::Serialize("Y Frames", &yFrames);
    Serialization::Serialize("Additive Blend", &additiveBlend);
    Serialization::Serialize("Local Simulation Space", &localSimulationSpace);
    Serialization::Serialize("Prewarm", &prewarm);
    Serialization::Serialize("Spawn Rate", &spawnRate);
    Serialization::Serialize("Burst Cycles", &burstCycles);
    Serialization::Serialize("Burst Mode", &burstMode);
    Serialization::Serialize("ReadyToBurst", &readyToBurst);
    Serialization::Serialize("DestroyOnBurst", &destroyOnBurst);
    Serialization::Serialize("ReadyToDelete", &readyToDelete);
    Serialization::Serialize("Count", &count);
    Serialization::Serialize("Start Color Min", &startColorMin);
    Serialization::Serialize("Start Color Max", &startColorMax);
    Serialization::Serialize("End Color Min", &endColorMin);
    Serialization::Serialize("End Color Max", &endColorMax);
    Serialization::Serialize("Rotation Min", &rotationMin);
    Serialization::Serialize("Rotation Max", &rotationMax);
    Serialization::Serialize("Angular Velocity Min", &angularVelocityMin);
    Serialization::Serialize("Angular Velocity Max", &angularVelocityMax);
    Serialization::Serialize("Uniform Scaling", &uniformScaling);
    Serialization::Serialize("Start Scale Min", &startScaleMin);
    Serialization::Serialize("Start Scale Max", &startScaleMax);
    Serialization::Serialize("End Scale Min", &endScaleMin);
    Serialization::Serialize("End Scale Max", &endScaleMax);
    Serialization::Serialize("Start Speed Min", &startSpeedMin);
    Serialization::Serialize("Start Speed Max", &startSpeedMax);
    Serialization::Serialize("End Speed Min", &endSpeedMin);
    Serialization::Serialize("End Speed Max", &endSpeedMax);
    Serialization::Serialize("Lifetime Min", &lifetimeMin);
    Serialization::Serialize("Lifetime Max", &lifetimeMax);
    Serialization::Serialize("Start Radius Min", &startRadiusMin);
    Serialization::Serialize("Start Radius Max", &startRadiusMax);
    Serialization::Serialize("End Radius Min", &endRadiusMin);
    Serialization::Serialize("End Radius Max", &endRadiusMax);
    Serialization::Serialize("Shape", &shape);
    Serialization::Serialize("Force Over Time Min", &forceOverTimeMin);
    Serialization::Serialize("Force Over Time Max", &forceOverTimeMax);
}

void ParticleEmitterComponent::Deserialize(const rapidjson::Value& value) {
    // The pool, the timer and the playing flag are not saved: a read emitter starts empty.
    Serialization::Deserialize(value, "Texture", &texturePath);
    texture = Detail::RequestTexture(texturePath.c_str());
    Serialization::Deserialize(value, "X Frames", &xFrames);
    Serialization::Deserialize(value, "Y Frames", &yFrames);
    Serialization::Deserialize(value, "Additive Blend", &additiveBlend);
    Serialization::Deserialize(value, "Local Simulation Space", &localSimulationSpace);
    Serialization::Deserialize(value, "Prewarm", &prewarm);
    Serialization::Deserialize(value, "Spawn Rate", &spawnRate);
    Serialization::Deserialize(value, "Burst Cycles", &burstCycles);
    Serialization::Deserialize(value, "Burst Mode", &burstMode);
    Serialization::Deserialize(value, "ReadyToBurst", &readyToBurst);
    Serialization::Deserialize(value, "DestroyOnBurst", &destroyOnBurst);
    Serialization::Deserialize(value, "ReadyToDelete", &readyToDelete);
    Serialization::Deserialize(value, "Count", &count);
    Serialization::Deserialize(value, "Start Color Min", &startColorMin);
    Serialization::Deserialize(value, "Start Color Max", &startColorMax);
    Serialization::Deserialize(value, "End Color Min", &endColorMin);
    Serialization::Deserialize(value, "End Color Max", &endColorMax);
    Serialization::Deserialize(value, "Rotation Min", &rotationMin);
    Serialization::Deserialize(value, "Rotation Max", &rotationMax);
    Serialization::Deserialize(value, "Angular Velocity Min", &angularVelocityMin);
    Serialization::Deserialize(value, "Angular Velocity Max", &angularVelocityMax);
    Serialization::Deserialize(value, "Uniform Scaling", &uniformScaling);
    Serialization::Deserialize(value, "Start Scale Min", &startScaleMin);
    Serialization::Deserialize(value, "Start Scale Max", &startScaleMax);
    Serialization::Deserialize(value, "End Scale Min", &endScaleMin);
    Serialization::Deserialize(value, "End Scale Max", &endScaleMax);
    Serialization::Deserialize(value, "Start Speed Min", &startSpeedMin);
    Serialization::Deserialize(value, "Start Speed Max", &startSpeedMax);
    Serialization::Deserialize(value, "End Speed Min", &endSpeedMin);
    Serialization::Deserialize(value, "End Speed Max", &endSpeedMax);
    Serialization::Deserialize(value, "Lifetime Min", &lifetimeMin);
    Serialization::Deserialize(value, "Lifetime Max", &lifetimeMax);
    Serialization::Deserialize(value, "Start Radius Min", &startRadiusMin);
    Serialization::Deserialize(value, "Start Radius Max", &startRadiusMax);
    Serialization::Deserialize(value, "End Radius Min", &endRadiusMin);
    Serialization::Deserialize(value, "End Radius Max", &endRadiusMax);
    // The shape picks one of three spawn shapes (and their names in the editor).
    Detail::DeserializeIndex(value, "Shape", &shape, 3);
    Serialization::Deserialize(value, "Force Over Time Min", &forceOverTimeMin);
    Serialization::Deserialize(value, "Force Over Time Max", &forceOverTimeMax);
}

float RandomRange(const float range[2]) {
    const float a = range[0];
    const float b = range[1];
    if (std::fabs(a - b) < 1e-5f)
        return a;
    static std::mt19937 generator;
    static std::random_device device;
    generator.seed(device());
    // The float conversion rounds the largest outputs up to 2^32, so u reaches 1.
    const float u = static_cast<float>(generator()) / 4294967296.0f;
    const float low = std::min(a, b);
    const float high = std::max(a, b);
    return u * (high - low) + low;
}

Color RandomColor(const Color range[2]) {
    static constexpr float unit[2] = {0.0f, 1.0f};
    const float t = RandomRange(unit);
    const Color& from = range[0];
    const Color& to = range[1];
    return Color{(1.0f - t) * from.red + t * to.red, (1.0f - t) * from.green + t * to.green,
                 (1.0f - t) * from.blue + t * to.blue, (1.0f - t) * from.alpha + t * to.alpha};
}

}  // namespace BK::Component

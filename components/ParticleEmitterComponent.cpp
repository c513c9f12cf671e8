// Particle emitter component: the empty pool, the scene record of the settings, and the range
// helpers of spawning.
#include "components/ParticleEmitterComponent.h"

#include <algorithm>
#include <cmath>

#include "components/Archive.h"
#include "components/detail/AssetRequests.h"

namespace BK::Component {

// The texture request can read texturePath because that member is declared before texture and so
// is initialised first; swapping the two declarations would pass an unconstructed string.
ParticleEmitterComponent::ParticleEmitterComponent() : texture(Detail::RequestTexture(texturePath.c_str())) {
    colors.fill(Color{1.0f, 1.0f, 1.0f, 1.0f});
    colorDeltas.fill(Color{1.0f, 1.0f, 1.0f, 1.0f});
    // Queues slots 0 to 499 in ascending order while liveSlots stays empty, so the pool invariant
    // holds from the start and the first spawn takes slot 0.
    for (uint16_t slot = 0; slot < MaxParticles; ++slot)
        freeSlots.push_back(slot);
}

// One walk serves both saving and loading, so a setting added here is handled in both directions.
// The key strings are the file format: their uneven spacing must stay, or existing scenes no
// longer match.
template <class Archive>
void ParticleEmitterComponent::Persist(Archive& archive) {
    archive.AssetPath("Texture", texturePath, texture, Detail::RequestTexture);
    archive.Value("X Frames", xFrames);
    archive.Value("Y Frames", yFrames);
    archive.Value("Additive Blend", additiveBlend);
    archive.Value("Local Simulation Space", localSimulationSpace);
    archive.Value("Prewarm", prewarm);
    archive.Value("Spawn Rate", spawnRate);
    // This counts the bursts still to fire, so an emitter saved partway through keeps its
    // remaining number, not its initial one.
    archive.Value("Burst Cycles", burstCycles);
    archive.Value("Burst Mode", burstMode);
    archive.Value("ReadyToBurst", readyToBurst);
    archive.Value("DestroyOnBurst", destroyOnBurst);
    archive.Value("ReadyToDelete", readyToDelete);
    archive.Value("Count", count);
    archive.Value("Start Color Min", startColorMin);
    archive.Value("Start Color Max", startColorMax);
    archive.Value("End Color Min", endColorMin);
    archive.Value("End Color Max", endColorMax);
    archive.Value("Rotation Min", rotationMin);
    archive.Value("Rotation Max", rotationMax);
    archive.Value("Angular Velocity Min", angularVelocityMin);
    archive.Value("Angular Velocity Max", angularVelocityMax);
    archive.Value("Uniform Scaling", uniformScaling);
    archive.Value("Start Scale Min", startScaleMin);
    archive.Value("Start Scale Max", startScaleMax);
    archive.Value("End Scale Min", endScaleMin);
    archive.Value("End Scale Max", endScaleMax);
    archive.Value("Start Speed Min", startSpeedMin);
    archive.Value("Start Speed Max", startSpeedMax);
    archive.Value("End Speed Min", endSpeedMin);
    archive.Value("End Speed Max", endSpeedMax);
    archive.Value("Lifetime Min", lifetimeMin);
    archive.Value("Lifetime Max", lifetimeMax);
    archive.Value("Start Radius Min", startRadiusMin);
    archive.Value("Start Radius Max", startRadiusMax);
    archive.Value("End Radius Min", endRadiusMin);
    archive.Value("End Radius Max", endRadiusMax);
    // The shape picks one of three spawn shapes (and their names in the editor).
    archive.Index("Shape", shape, 3);
    archive.Value("Force Over Time Min", forceOverTimeMin);
    archive.Value("Force Over Time Max", forceOverTimeMax);
}

void ParticleEmitterComponent::Serialize() {
    WriteArchive archive;
    Persist(archive);
}

void ParticleEmitterComponent::Deserialize(const rapidjson::Value& value) {
    // The pool, the timer and the playing flag are not saved: a read emitter starts empty.
    ReadArchive archive(value);
    Persist(archive);
}

namespace {

// The C runtime's rand: state * 214013 + 2531011, bits 16 to 30 of the new state.
uint32_t randomState = 1;

int NextRandom() {
    // Unsigned arithmetic wraps modulo 2^32, which the formula relies on. From state 1 the new
    // state is 2745024, and its bits 16 to 30 give 41.
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7fffu);
}

}  // namespace

void SeedRandom(uint32_t seed) {
    randomState = seed;
}

float RandomRange(const float range[2]) {
    const float a = range[0];
    const float b = range[1];
    // The generator does not advance here, so widening a fixed range shifts every later value of a
    // seeded run.
    if (std::fabs(a - b) < 1e-5f)
        return a;
    // Dividing by the largest draw lets u reach exactly 1. For the range {4, 2}, a draw of 41
    // gives u of about 0.00125 and a result of about 2.0025.
    const float u = static_cast<float>(NextRandom()) / 32767.0f;
    const float low = std::min(a, b);
    const float high = std::max(a, b);
    return u * (high - low) + low;
}

Color RandomColor(const Color range[2]) {
    static constexpr float unit[2] = {0.0f, 1.0f};
    // The unit bounds differ, so this always uses one draw, even for two equal colours. With t =
    // 0.25, red from 0.2 to 1.0 gives 0.4.
    const float t = RandomRange(unit);
    const Color& from = range[0];
    const Color& to = range[1];
    return Color{(1.0f - t) * from.red + t * to.red, (1.0f - t) * from.green + t * to.green,
                 (1.0f - t) * from.blue + t * to.blue, (1.0f - t) * from.alpha + t * to.alpha};
}

}  // namespace BK::Component

// Component 10: a particle emitter's settings and, inline, its pool of 500 particles kept as
// parallel fixed-size arrays indexed by slot, with the queue of free slots, the list of live
// slots and the map from a live slot to its position in that list. The particle update system
// spawns and retires particles; a copy carries the whole pool and shares the texture.
// Also the two range helpers that spawning draws every random value with.
// Depends on assets/Texture.h, core/MathTypes.h, serialization/SerializarInterface.h and
// reflection/Reflection.h.
//
// Pool invariants (kept by the particle update system):
//   - every slot is in exactly one of freeSlots and liveSlots (their sizes add up to 500);
//   - liveSlots[slotToLive[s]] == s for every live slot s;
//   - spawning takes the front of freeSlots, enters liveSlots.size() for it in slotToLive and
//     appends it to liveSlots;
//   - retiring appends the slot to freeSlots, moves the last live slot into its position
//     (updating that slot's entry) and erases its own entry.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "assets/Texture.h"
#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "reflection/Reflection.h"
#include "serialization/SerializarInterface.h"

namespace BK::Component {

struct ParticleEmitterComponent : Serialization::SerializarInterface {
    static constexpr std::size_t MaxParticles = 500;

    template <class T>
    using Pool = std::array<T, MaxParticles>;

    ParticleEmitterComponent();
    ParticleEmitterComponent(const ParticleEmitterComponent&) = default;
    ParticleEmitterComponent& operator=(const ParticleEmitterComponent&) = default;
    // Moves the path and the three slot containers (the source is left with them empty) and
    // copies the rest.
    ParticleEmitterComponent(ParticleEmitterComponent&&) = default;
    ParticleEmitterComponent& operator=(ParticleEmitterComponent&&) = default;
    ~ParticleEmitterComponent() override = default;

    void Serialize() override;
    void Deserialize(const rapidjson::Value& value) override;

    // Settings. Each range is its minimum followed by its maximum, so that it can be handed to
    // RandomRange or RandomColor as one argument.
    std::string texturePath = "Resources\\Textures\\defaultParticle.bkt";
    Asset::Texture* texture = nullptr;
    int xFrames = 1;
    int yFrames = 1;
    float spawnRate = 0.1f;    // seconds between spawns, or between bursts
    float spawnTimer = 0.0f;   // seconds to the next spawn or burst
    uint16_t count = 100;      // per burst; in continuous mode the most alive at once
    uint16_t burstCycles = 1;  // bursts still to fire
    bool playing = true;
    bool additiveBlend = true;
    bool burstMode = false;
    bool readyToBurst = true;
    bool destroyOnBurst = false;  // destroy the entity after the last burst has died out
    bool readyToDelete = false;   // no burst remains
    bool uniformScaling = true;
    bool localSimulationSpace = false;
    bool prewarm = false;
    Color startColorMin{1.0f, 1.0f, 1.0f, 1.0f};
    Color startColorMax{1.0f, 1.0f, 1.0f, 1.0f};
    Color endColorMin{1.0f, 1.0f, 1.0f, 1.0f};
    Color endColorMax{1.0f, 1.0f, 1.0f, 1.0f};
    Math::Vec3 startScaleMin = Math::Vec3(1.0f);
    Math::Vec3 startScaleMax = Math::Vec3(1.0f);
    Math::Vec3 endScaleMin = Math::Vec3(1.0f);
    Math::Vec3 endScaleMax = Math::Vec3(1.0f);
    Math::Vec3 forceOverTimeMin = Math::Vec3(0.0f);
    Math::Vec3 forceOverTimeMax = Math::Vec3(0.0f);
    float startSpeedMin = 1.0f;
    float startSpeedMax = 1.0f;
    float endSpeedMin = 1.0f;
    float endSpeedMax = 1.0f;
    float lifetimeMin = 1.0f;
    float lifetimeMax = 1.0f;
    float startRadiusMin = 1.0f;
    float startRadiusMax = 1.0f;
    float endRadiusMin = 1.0f;
    float endRadiusMax = 1.0f;
    float rotationMin = 0.0f;
    float rotationMax = 0.0f;
    float angularVelocityMin = 0.0f;
    float angularVelocityMax = 0.0f;

    // The pool. Elements without a value here are written when their slot is spawned, before
    // anything reads them.
    std::vector<uint16_t> liveSlots;
    Pool<Math::Vec3> localPositions;  // relative to the emitter (local simulation space)
    Pool<Math::Vec3> positions;       // world positions
    Pool<Color> colors;
    Pool<Math::Vec3> scales;
    int shape = 0;            // spawn shape: 0 "NONE" (at the emitter), 1 "CYLINDER", 2 "SPHERE"
    Pool<Color> colorDeltas;  // per second
    Pool<Math::Vec3> directions;
    Pool<Math::Vec3> scaleDeltas;  // per second
    Pool<Math::Vec3> forces;
    Pool<Math::Vec2> frames;  // sprite-sheet column and row
    Pool<float> frameTimers;
    Pool<float> frameDurations;
    Pool<float> speeds;
    Pool<float> speedDeltas;  // per second
    Pool<float> lifetimes;    // seconds left; retired at 0 or less
    Pool<float> rotations;
    Pool<float> angularVelocities;
    std::deque<uint16_t> freeSlots;  // taken from the front
    std::unordered_map<uint16_t, uint16_t> slotToLive;

private:
    // The scene record's keys in file order, walked by Serialize with the writing archive and by
    // Deserialize with the reading one (components/Archive.h); defined beside them.
    template <class Archive>
    void Persist(Archive& archive);
};

// A value between the two bounds, in either order, both included; bounds within 1e-5 of each
// other give the first bound without drawing. Draws come from one process-wide generator with
// the C runtime's rand formula (0 to 32767), so a seeded run repeats exactly.
float RandomRange(const float range[2]);

// Restarts the generator of RandomRange; it starts as the C runtime's does, with seed 1.
void SeedRandom(uint32_t seed);

// A colour on the straight line between the two colours (one random position for all four
// channels).
Color RandomColor(const Color range[2]);

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::ParticleEmitterComponent)

// The reflected members: vocabulary only, since the component writes and reads itself (mode 2)
// and no file uses these keys.
template <>
struct Reflection::Members<BK::Component::ParticleEmitterComponent> {
    static void Register() {
        using BK::Component::ParticleEmitterComponent;
        BK_MEMBER(ParticleEmitterComponent, spawnRate, "spawnRate", float);
        BK_MEMBER(ParticleEmitterComponent, count, "count", unsigned short);
    }
};

// Particle simulation: scene-state handlers, spawning, the spawn shapes, ageing and prewarm.
//
// Sections: lifecycle, pool bookkeeping, spawn shapes, spawning, ageing, prewarm.
#include "gameplay/ParticleUpdateSystem.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "components/ObjectComponent.h"
#include "components/ParticleEmitterComponent.h"
#include "components/TransformComponent.h"
#include "core/EventBus.h"
#include "core/MathHelpers.h"
#include "ecs/World.h"
#include "events/SceneEvents.h"

namespace BK::System {

using Component::ParticleEmitterComponent;
using Component::RandomColor;
using Component::RandomRange;
using Component::TransformComponent;
using Math::Vec3;

namespace {

// Particles are kept in parallel arrays indexed by slot, and this bounds how many one emitter can
// have alive. A slot moves from freeSlots to liveSlots when a particle spawns and back when it
// dies or the emitter is reset, while slotToLive records its place in liveSlots. A step spawns
// first and ages afterwards, so a new particle already moves in the step that creates it. While
// the scene plays every active emitter is stepped, otherwise only the preview entity is.
constexpr int PoolSize = static_cast<int>(ParticleEmitterComponent::MaxParticles);

// A direction of length 0 (a matrix scaled to nothing) has no normal; the particle then travels
// along z, the axis of an unrotated emitter.
Vec3 NormalizedOr(const Vec3& v, const Vec3& fallback) {
    const float length = glm::length(v);
    // A NaN length fails the first comparison and an infinite one fails isfinite, so both end in
    // the fallback instead of spreading through the positions.
    return length > 1e-12f && std::isfinite(length) ? v / length : fallback;
}

// A per-second rate that reaches `to` from `from` over `life`; a particle without life (a
// lifetime of 0 or less from a file or a script) dies at its first update and changes no more.
float Rate(float from, float to, float life) {
    // From 1 to 0 over a life of 4 gives -0.25 per second. UpdateParticle adds the rate times the
    // step, so the end value is reached just as the lifetime runs out.
    return life > 0.0f ? (to - from) / life : 0.0f;
}

// The sheet's frame counts, at least one cell each way.
int Cells(int frames) {
    // Keeps the divisions and remainders by the column and row counts away from zero.
    return std::max(frames, 1);
}

// The part of spawning every shape shares, after the shape has placed the particle.
void SpawnCommon(ParticleEmitterComponent& e, uint16_t slot) {
    // Life is drawn first because every rate of change below is spread over it.
    const float lifetime[2] = {e.lifetimeMin, e.lifetimeMax};
    const float life = RandomRange(lifetime);
    e.lifetimes[slot] = life;

    // Uniform scaling draws one start and one end from the x ranges and uses them on all three
    // axes; the y and z ranges are then ignored.
    if (e.uniformScaling) {
        const float startRange[2] = {e.startScaleMin.x, e.startScaleMax.x};
        const float endRange[2] = {e.endScaleMin.x, e.endScaleMax.x};
        const float s = RandomRange(startRange);
        const float end = RandomRange(endRange);
        e.scales[slot] = Vec3(s);
        e.scaleDeltas[slot] = Vec3(Rate(s, end, life));
    } else {
        for (int k = 0; k < 3; ++k) {
            const float startRange[2] = {e.startScaleMin[k], e.startScaleMax[k]};
            const float endRange[2] = {e.endScaleMin[k], e.endScaleMax[k]};
            const float s = RandomRange(startRange);
            const float end = RandomRange(endRange);
            e.scales[slot][k] = s;
            e.scaleDeltas[slot][k] = Rate(s, end, life);
        }
    }

    const Color startColors[2] = {e.startColorMin, e.startColorMax};
    const Color endColors[2] = {e.endColorMin, e.endColorMax};
    const Color start = RandomColor(startColors);
    const Color end = RandomColor(endColors);
    e.colors[slot] = start;
    e.colorDeltas[slot] = Color{Rate(start.red, end.red, life), Rate(start.green, end.green, life),
                                Rate(start.blue, end.blue, life), Rate(start.alpha, end.alpha, life)};

    const float startSpeed[2] = {e.startSpeedMin, e.startSpeedMax};
    const float endSpeed[2] = {e.endSpeedMin, e.endSpeedMax};
    const float speed = RandomRange(startSpeed);
    e.speeds[slot] = speed;
    // SpawnFromCylinder reads the speed set here, so it calls this function before it works out
    // its direction.
    e.speedDeltas[slot] = Rate(speed, RandomRange(endSpeed), life);

    // The sheet is shown once over the particle's life: a life of 2 on a 4 by 2 sheet gives 0.25
    // seconds a frame. A duration of 0 marks a particle whose frame never advances.
    const float duration = life > 0.0f ? life / static_cast<float>(Cells(e.xFrames) * Cells(e.yFrames)) : 0.0f;
    e.frameDurations[slot] = duration;
    e.frameTimers[slot] = duration;
    e.frames[slot] = Math::Vec2(0.0f);

    const float rotation[2] = {e.rotationMin, e.rotationMax};
    const float angularVelocity[2] = {e.angularVelocityMin, e.angularVelocityMax};
    e.rotations[slot] = RandomRange(rotation);
    e.angularVelocities[slot] = RandomRange(angularVelocity);

    for (int k = 0; k < 3; ++k) {
        const float force[2] = {e.forceOverTimeMin[k], e.forceOverTimeMax[k]};
        e.forces[slot][k] = RandomRange(force);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lifecycle

ParticleUpdateSystem::~ParticleUpdateSystem() {
    // The handlers registered in Init capture this, so none may stay subscribed once the object is
    // gone.
    EventBus::Unsubscribe(this);
}

void ParticleUpdateSystem::Init() {
    EventBus::Subscribe<ScenePlayEvent>(this, [this](const ScenePlayEvent*) {
        playing = true;
        previewEntity = NoEntity;
        // The reset has to come before the prewarm: it returns the slots that the prewarm then
        // takes, and in the other order it would remove the prewarmed particles again.
        ResetAll();
        PrewarmAll();
        return false;
    });
    // A pause freezes the particles where they are, so the paused picture is the one that played;
    // unpausing lets them move and emit again. Stopping empties every emitter.
    EventBus::Subscribe<ScenePauseEvent>(this, [this](const ScenePauseEvent*) {
        playing = false;
        // With playing off and no preview entity, Update does nothing at all, which is what holds
        // the particles still.
        previewEntity = NoEntity;
        return false;
    });
    EventBus::Subscribe<SceneStopEvent>(this, [this](const SceneStopEvent*) {
        playing = false;
        previewEntity = NoEntity;
        ResetAll();
        return false;
    });
    EventBus::Subscribe<SceneUnpauseEvent>(this, [this](const SceneUnpauseEvent*) {
        playing = true;
        previewEntity = NoEntity;
        return false;
    });
}

void ParticleUpdateSystem::Exit() {
    EventBus::Unsubscribe(this);
}

void ParticleUpdateSystem::Update(float deltaTime) {
    if (playing) {
        const BKCS::EntityManager& entities = mWorld->Entities();
        mWorld->View<ParticleEmitterComponent, TransformComponent>(mEntities).Each(
            [&](Entity entity, ParticleEmitterComponent& emitter, const TransformComponent& transform) {
                if (!entities.IsActive(entity))
                    return;
                Spawn(emitter, transform, entity, deltaTime);
                UpdateParticles(emitter, transform, deltaTime);
            });
        return;
    }
    if (previewEntity == NoEntity)
        return;
    // The ObjectComponent serves as the test that the previewed entity still exists; without it
    // the preview ends. An entity that is merely inactive stays the preview and resumes once it is
    // active again.
    if (!mWorld->TryGetComponent<Component::ObjectComponent>(previewEntity).second) {
        previewEntity = NoEntity;
        return;
    }
    if (mWorld->Entities().IsActive(previewEntity))
        Run(previewEntity, deltaTime);
}

// One step for a single entity, in the same order as the playing branch of Update. It fetches the
// components itself because the preview entity does not come out of a view that guarantees them.
void ParticleUpdateSystem::Run(Entity entity, float deltaTime) {
    auto [emitter, hasEmitter] = mWorld->TryGetComponent<ParticleEmitterComponent>(entity);
    auto [transform, hasTransform] = mWorld->TryGetComponent<TransformComponent>(entity);
    if (!hasEmitter || !hasTransform)
        return;
    Spawn(*emitter, *transform, entity, deltaTime);
    UpdateParticles(*emitter, *transform, deltaTime);
}

// ---------------------------------------------------------------------------------------------
// Pool bookkeeping

void ParticleUpdateSystem::ResetEmitter(Entity entity) {
    auto [emitter, found] = mWorld->TryGetComponent<ParticleEmitterComponent>(entity);
    if (!found)
        return;
    // Only the bookkeeping is undone. The per-slot arrays keep their old values, which the next
    // spawn into the slot overwrites.
    for (const uint16_t slot : emitter->liveSlots)
        emitter->freeSlots.push_back(slot);
    emitter->liveSlots.clear();
    emitter->slotToLive.clear();
    emitter->playing = true;
    // Lets a burst emitter fire again straight away, without waiting for its spawn timer.
    emitter->readyToBurst = true;
}

// Empties every emitter but the chosen one, whose particles carry on; NoEntity empties them all.
// The choice takes effect only while the scene is not playing, and each scene event handled in
// Init clears it.
void ParticleUpdateSystem::SetPreviewEmitter(Entity entity) {
    for (const Entity member : mEntities)
        if (member != entity)
            ResetEmitter(member);
    previewEntity = entity;
}

void ParticleUpdateSystem::ResetAll() {
    for (const Entity member : mEntities)
        ResetEmitter(member);
}

// Needs a non-empty freeSlots, which SpawnOne checks first. The new slot always goes to the end of
// liveSlots, and PrewarmAll relies on that to find it. Slots are taken from the front and returned
// at the back, so the one freed longest ago is reused first.
uint16_t ParticleUpdateSystem::AllocateSlot(ParticleEmitterComponent& emitter) {
    const uint16_t slot = emitter.freeSlots.front();
    emitter.freeSlots.pop_front();
    // The size before the push is the index the slot is about to get.
    emitter.slotToLive[slot] = static_cast<uint16_t>(emitter.liveSlots.size());
    emitter.liveSlots.push_back(slot);
    return slot;
}

// ---------------------------------------------------------------------------------------------
// Spawn shapes

void SpawnFromPoint(ParticleEmitterComponent& emitter, uint16_t slot, const Vec3& position, const Vec3& axis) {
    emitter.localPositions[slot] = Vec3(0.0f);
    emitter.positions[slot] = position;
    emitter.directions[slot] = NormalizedOr(axis, Vec3(0, 0, 1));
    SpawnCommon(emitter, slot);
}

void SpawnFromCylinder(ParticleEmitterComponent& emitter, uint16_t slot, const Vec3& position, const Vec3& axis) {
    const Vec3 unitAxis = NormalizedOr(axis, Vec3(0, 0, 1));
    // A vector perpendicular to the axis, to be turned around it. For an axis along y the product
    // is zero, so x is used instead.
    Vec3 q(-axis.z, 0.0f, axis.x);  // axis x (0, 1, 0)
    if (std::abs(q.x) < 1e-5f && std::abs(q.y) < 1e-5f && std::abs(q.z) < 1e-5f)
        q = Vec3(1, 0, 0);
    static constexpr float fullTurn[2] = {0.0f, 360.0f};
    // The angle is drawn up to 360 and taken as radians: any angle serves on a circle.
    const float theta = RandomRange(fullTurn);
    // Turning q around the axis picks the point on the circle. Since q is not normalized, r keeps
    // the length of the axis's x and z part and scales the radius with it; u is the same direction
    // at unit length.
    const Vec3 r = glm::angleAxis(theta, unitAxis) * q;
    const Vec3 u = NormalizedOr(r, Vec3(1, 0, 0));
    const float startRadius[2] = {emitter.startRadiusMin, emitter.startRadiusMax};
    const float rho = RandomRange(startRadius);
    emitter.localPositions[slot] = r * rho;
    emitter.positions[slot] = position + r * rho;
    SpawnCommon(emitter, slot);
    const float endRadius[2] = {emitter.endRadiusMin, emitter.endRadiusMax};
    const float rhoEnd = RandomRange(endRadius);
    // Set after SpawnCommon because it uses the speed drawn there. The result leans from the axis
    // towards or away from the side the particle started on, according to the end radius.
    emitter.directions[slot] =
        NormalizedOr(unitAxis * emitter.speeds[slot] * emitter.lifetimeMin + u * (rhoEnd - 1.0f), unitAxis);
}

// The axis is unused, but the parameter must be there for the function to fit the table in
// SpawnOne.
void SpawnFromSphere(ParticleEmitterComponent& emitter, uint16_t slot, const Vec3& position, const Vec3&) {
    static constexpr float unit[2] = {-1.0f, 1.0f};
    Vec3 v;
    for (int k = 0; k < 3; ++k)
        v[k] = RandomRange(unit);
    // A draw this close to the centre has no usable direction and would make normalize divide by
    // almost zero, so up is taken.
    if (std::abs(v.x) < 1e-5f && std::abs(v.y) < 1e-5f && std::abs(v.z) < 1e-5f)
        v = Vec3(0, 1, 0);
    const Vec3 u = glm::normalize(v);
    // One radius for both, so that the particle starts where its offset says it is.
    const float startRadius[2] = {emitter.startRadiusMin, emitter.startRadiusMax};
    const float rho = RandomRange(startRadius);
    emitter.localPositions[slot] = u * rho;
    emitter.positions[slot] = position + u * rho;
    SpawnCommon(emitter, slot);
    emitter.directions[slot] = u;
}

// ---------------------------------------------------------------------------------------------
// Spawning

bool ParticleUpdateSystem::SpawnOne(ParticleEmitterComponent& emitter, const TransformComponent& transform) {
    using Shape = void (*)(ParticleEmitterComponent&, uint16_t, const Vec3&, const Vec3&);
    // Indexed by emitter.shape: 0 is the point, 1 the cylinder, 2 the sphere. A new shape needs an
    // entry here and a wider range check below.
    static constexpr Shape shapes[3] = {SpawnFromPoint, SpawnFromCylinder, SpawnFromSphere};
    // Both checks must precede the call below, which indexes the table and takes the front of
    // freeSlots.
    if (emitter.shape < 0 || emitter.shape > 2 || emitter.freeSlots.empty())
        return false;
    const Vec3 position(transform.worldMatrix[3]);
    // Columns 3 and 2 of the world matrix are the emitter's position and its z axis. The axis
    // still carries the scale, so the shapes normalize it.
    const Vec3 axis(transform.worldMatrix[2]);
    shapes[emitter.shape](emitter, AllocateSlot(emitter), position, axis);
    return true;
}

void ParticleUpdateSystem::Spawn(ParticleEmitterComponent& emitter, const TransformComponent& transform, Entity entity,
                                 float deltaTime) {
    if (!emitter.playing)
        return;
    const int live = static_cast<int>(emitter.liveSlots.size());
    const int count = static_cast<int>(emitter.count);

    if (!emitter.burstMode) {
        // The timer keeps falling while the emitter is full, so a particle appears in the first
        // step that has room. A spawn sets it to the full rate and drops the overshoot: at a rate
        // of 0.1 and steps of 0.016 the seventh step reaches -0.012, spawns, and starts again from
        // 0.1.
        emitter.spawnTimer -= deltaTime;
        if (emitter.spawnTimer > 0.0f)
            return;
        // At most one particle a step, however short the spawn rate; a count above the pool
        // stops at the pool.
        if (live < count && live < PoolSize && SpawnOne(emitter, transform))
            emitter.spawnTimer = emitter.spawnRate;
        return;
    }

    // Here playing is the system's flag, not the emitter's, so a preview uses up no cycles and
    // fires only the burst that a reset made ready.
    if (playing && emitter.burstCycles != 0) {
        emitter.readyToDelete = false;
        emitter.spawnTimer -= deltaTime;
        if (emitter.spawnTimer <= 0.0f) {
            emitter.readyToBurst = true;
            // The cycle is counted when the burst becomes ready, not when it fires. With 1 cycle
            // left it drops to 0 here, and the burst below then sets readyToDelete.
            --emitter.burstCycles;
            emitter.spawnTimer = emitter.spawnRate;
        }
    }
    // A burst larger than the free slots waits (and one larger than the pool never fires).
    if (emitter.readyToBurst && PoolSize - live >= count) {
        for (int i = 0; i < count; ++i)
            SpawnOne(emitter, transform);
        emitter.readyToBurst = false;
        if (emitter.burstCycles == 0)
            emitter.readyToDelete = true;
    }
    // Waits until the last particle has died, so the burst is seen to its end. The entity is
    // queued rather than destroyed here because the caller still passes this emitter to
    // UpdateParticles.
    if (emitter.readyToDelete && playing && emitter.destroyOnBurst && emitter.liveSlots.empty())
        mWorld->QueueDestroy(entity);
}

// ---------------------------------------------------------------------------------------------
// Ageing

void ParticleUpdateSystem::UpdateParticle(ParticleEmitterComponent& e, const TransformComponent& transform,
                                          uint16_t slot, float deltaTime) {
    Color& color = e.colors[slot];
    const Color& rate = e.colorDeltas[slot];
    color.red += rate.red * deltaTime;
    color.green += rate.green * deltaTime;
    color.blue += rate.blue * deltaTime;
    color.alpha += rate.alpha * deltaTime;
    // Speed changes before the position below uses it, so a step moves at the speed it ends with.
    e.speeds[slot] += e.speedDeltas[slot] * deltaTime;
    e.scales[slot] += e.scaleDeltas[slot] * deltaTime;
    e.rotations[slot] += e.angularVelocities[slot] * deltaTime;

    if (!e.localSimulationSpace) {
        // The direction is not normalized again, so a force changes how fast the particle travels
        // as well as where it heads.
        e.directions[slot] += e.forces[slot] * deltaTime;
        e.positions[slot] += e.directions[slot] * e.speeds[slot] * deltaTime;
    } else {
        Vec3 translation, scale;
        Math::Mat3 rotation;
        Math::DecomposeTransform(transform.worldMatrix, translation, rotation, scale);
        // In local space the force turns with the emitter. The offset is only added to the
        // emitter's translation, so existing particles follow its movement but are not swung round
        // or scaled with it.
        const Vec3 force = glm::quat_cast(rotation) * e.forces[slot];
        e.directions[slot] += force * deltaTime;
        e.localPositions[slot] += e.directions[slot] * e.speeds[slot] * deltaTime;
        e.positions[slot] = translation + e.localPositions[slot];
    }

    // Sprite sheet: a step longer than a frame moves on by as many frames, row by row, and the
    // row wraps back to the top of the sheet. A particle without life has no frames to step.
    e.frameTimers[slot] -= deltaTime;
    const float duration = e.frameDurations[slot];
    if (e.frameTimers[slot] <= 0.0f && duration > 0.0f) {
        e.frameTimers[slot] = duration;
        const int columns = Cells(e.xFrames);
        const int rows = Cells(e.yFrames);
        const double cells = static_cast<double>(columns) * rows;
        // Whole turns of the sheet change nothing, so the count is taken modulo its size.
        const double steps = std::fmod(std::ceil(static_cast<double>(deltaTime) / duration), cells);
        const int64_t cell = static_cast<int64_t>(e.frames[slot].y) % rows * columns +
                             static_cast<int64_t>(e.frames[slot].x) % columns + static_cast<int64_t>(steps);
        const int64_t wrapped = cell % static_cast<int64_t>(cells);
        // On a 4 by 4 sheet, column 3 of row 0 plus 3 steps is cell 6, which becomes column 2 of
        // row 1.
        e.frames[slot] = Math::Vec2(static_cast<float>(wrapped % columns), static_cast<float>(wrapped / columns));
    }

    e.lifetimes[slot] -= deltaTime;
}

void ParticleUpdateSystem::UpdateParticles(ParticleEmitterComponent& emitter, const TransformComponent& transform,
                                           float deltaTime) {
    // Dead slots are gathered first because removing one reorders liveSlots, which the loop is
    // still walking.
    std::vector<uint16_t> dead;
    for (const uint16_t slot : emitter.liveSlots) {
        UpdateParticle(emitter, transform, slot, deltaTime);
        if (emitter.lifetimes[slot] <= 0.0f)
            dead.push_back(slot);
    }
    for (const uint16_t slot : dead) {
        emitter.freeSlots.push_back(slot);
        const uint16_t position = emitter.slotToLive[slot];
        const uint16_t last = emitter.liveSlots.back();
        // The last live slot fills the gap, so removal shifts nothing: [7, 3, 9] without 7 becomes
        // [9, 3], and slotToLive[9] becomes 0. If the dead slot is itself the last, these writes
        // change nothing, and the erase must still come after them to drop its entry.
        emitter.liveSlots[position] = last;
        emitter.slotToLive[last] = position;
        emitter.liveSlots.pop_back();
        emitter.slotToLive.erase(slot);
    }
}

// ---------------------------------------------------------------------------------------------
// Prewarm

void ParticleUpdateSystem::PrewarmAll() {
    for (const Entity entity : mEntities) {
        if (!mWorld->Entities().IsActive(entity))
            continue;
        auto [emitter, hasEmitter] = mWorld->TryGetComponent<ParticleEmitterComponent>(entity);
        auto [transform, hasTransform] = mWorld->TryGetComponent<TransformComponent>(entity);
        if (!hasEmitter || !hasTransform || !emitter->prewarm)
            continue;
        // As many particles as one lifetime at the spawn rate holds, bounded before the
        // conversion: a spawn rate of 0 (or a lifetime from a file) may give an infinity or NaN.
        const float perLifetime = emitter->lifetimeMax / emitter->spawnRate;
        // A lifetime of 2 at a spawn rate of 0.25 gives 8 particles. NaN fails the comparison and
        // gives 0, while infinity is cut to the pool size before the cast.
        const int byRate = perLifetime >= 1.0f ? static_cast<int>(std::min(perLifetime, float(PoolSize))) : 0;
        const int n = std::min({static_cast<int>(emitter->count), byRate, static_cast<int>(emitter->freeSlots.size())});
        if (n <= 0)
            continue;
        for (int i = 0; i < n; ++i) {
            const std::size_t before = emitter->liveSlots.size();
            if (!SpawnOne(*emitter, *transform) || emitter->liveSlots.size() == before)
                break;
            // AllocateSlot appends, so the particle just spawned is at the back.
            const uint16_t slot = emitter->liveSlots.back();
            const float life = emitter->lifetimes[slot];
            // Spreads the ages evenly from newborn to the end of life: with 5 particles that live
            // 2 seconds they are 0, 0.5, 1, 1.5 and 2. The last has no life left and goes at the
            // next update. A single particle stays at age 0, which also avoids dividing by n - 1 =
            // 0.
            const float age = n == 1 || life <= 0.0f ? 0.0f : static_cast<float>(i) * life / static_cast<float>(n - 1);
            // The whole age is applied as one long step, which is why the frame stepping in
            // UpdateParticle must cope with steps longer than a frame.
            UpdateParticle(*emitter, *transform, slot, age);
        }
    }
}

}  // namespace BK::System

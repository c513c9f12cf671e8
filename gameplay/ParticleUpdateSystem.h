// The particle simulation: spawns particles into every emitter's 500-slot pool, continuously or
// in bursts, at the emitter, on a circle about its axis ("CYLINDER") or on a sphere ("SPHERE"),
// and ages the live ones (colour, scale, speed, rotation, motion in world or emitter space,
// sprite-sheet frame, life) until they die. While the scene plays every active emitter runs;
// otherwise only the one previewed from the inspector. Play empties and prewarms the pools,
// pause and stop empty them, unpause resumes. Scene list, signature {ObjectComponent,
// TransformComponent, ParticleEmitterComponent}; the step is the caller's clock.
// Depends on ecs/System.h, ecs/World.h, the scene events and the particle emitter component.
#pragma once

#include <cstdint>

#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "ecs/Entity.h"
#include "ecs/System.h"

namespace BK::Component {
struct ParticleEmitterComponent;
struct TransformComponent;
}  // namespace BK::Component

namespace BK::System {

class ParticleUpdateSystem : public BKCS::System {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Scene;

    ~ParticleUpdateSystem() override;

    // Subscribes to play, pause, unpause and stop.
    void Init() override;
    // Spawns and ages the particles of every running emitter by deltaTime seconds.
    void Update(float deltaTime) override;
    void Exit() override;

    // Returns every live slot to the free queue and makes the emitter ready to emit (and burst)
    // again; its spawn timer and remaining bursts stay.
    void ResetEmitter(Entity entity);
    // Resets every other emitter and runs only this one (NoEntity: none) while not playing.
    void SetPreviewEmitter(Entity entity);

    void ResetAll();
    // Fills each active emitter marked "Prewarm" with particles spread evenly over their lives.
    void PrewarmAll();

    // One step of spawning, then one of ageing, for one emitter.
    void Spawn(Component::ParticleEmitterComponent& emitter, const Component::TransformComponent& transform,
               Entity entity, float deltaTime);
    void UpdateParticles(Component::ParticleEmitterComponent& emitter, const Component::TransformComponent& transform,
                         float deltaTime);
    void UpdateParticle(Component::ParticleEmitterComponent& emitter, const Component::TransformComponent& transform,
                        uint16_t slot, float deltaTime);
    // The front of the free queue, made live. Only called while a slot is free.
    static uint16_t AllocateSlot(Component::ParticleEmitterComponent& emitter);

    bool playing = false;
    Entity previewEntity = NoEntity;

private:
    // Takes a slot and spawns it in the emitter's shape; false (and no slot taken) for an
    // unknown shape or a full pool.
    bool SpawnOne(Component::ParticleEmitterComponent& emitter, const Component::TransformComponent& transform);
    void Run(Entity entity, float deltaTime);
};

// The three spawn shapes and the part they share: slot, emitter position and emitter axis (the
// world matrix's third column, not normalised).
void SpawnFromPoint(Component::ParticleEmitterComponent& emitter, uint16_t slot, const Math::Vec3& position,
                    const Math::Vec3& axis);
void SpawnFromCylinder(Component::ParticleEmitterComponent& emitter, uint16_t slot, const Math::Vec3& position,
                       const Math::Vec3& axis);
void SpawnFromSphere(Component::ParticleEmitterComponent& emitter, uint16_t slot, const Math::Vec3& position,
                     const Math::Vec3& axis);

}  // namespace BK::System

BK_TYPE_NAME(BK::System::ParticleUpdateSystem)

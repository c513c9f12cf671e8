// Physics component: copies without the actor, moves with it, release destroys it.
#include "components/PhysicsComponent.h"

#include <utility>

namespace BK::Component {

PhysicsComponent::PhysicsComponent(const PhysicsComponent& other)
    : Serialization::SerializarInterface(other), BKCS::BaseComponent() {
    CopySettings(other);
}

PhysicsComponent& PhysicsComponent::operator=(const PhysicsComponent& other) {
    if (this == &other)
        return *this;
    // The target's own body would otherwise stay in the physics scene with nothing holding it.
    Release();
    material = nullptr;
    actorEntity = BKCS::NoEntity;
    CopySettings(other);
    return *this;
}

PhysicsComponent::PhysicsComponent(PhysicsComponent&& other) noexcept
    : Serialization::SerializarInterface(other),
      BKCS::BaseComponent(other),
      colType(other.colType),
      triggerState(other.triggerState),
      mass(other.mass),
      linearDamping(other.linearDamping),
      angularDamping(other.angularDamping),
      staticFriction(other.staticFriction),
      dynamicFriction(other.dynamicFriction),
      restitution(other.restitution),
      m_boxes(std::move(other.m_boxes)),
      m_spheres(std::move(other.m_spheres)),
      m_meshes(std::move(other.m_meshes)),
      actor(std::exchange(other.actor, nullptr)),
      material(std::exchange(other.material, nullptr)),
      actorEntity(other.actorEntity),
      lockAxisX(other.lockAxisX),
      lockAxisY(other.lockAxisY),
      lockAxisZ(other.lockAxisZ),
      lockLinearX(other.lockLinearX),
      lockLinearY(other.lockLinearY),
      lockLinearZ(other.lockLinearZ),
      dirty(other.dirty) {}

PhysicsComponent& PhysicsComponent::operator=(PhysicsComponent&& other) noexcept {
    if (this == &other)
        return *this;
    Release();
    owner = other.owner;
    colType = other.colType;
    triggerState = other.triggerState;
    mass = other.mass;
    linearDamping = other.linearDamping;
    angularDamping = other.angularDamping;
    staticFriction = other.staticFriction;
    dynamicFriction = other.dynamicFriction;
    restitution = other.restitution;
    m_boxes = std::move(other.m_boxes);
    m_spheres = std::move(other.m_spheres);
    m_meshes = std::move(other.m_meshes);
    actor = std::exchange(other.actor, nullptr);
    material = std::exchange(other.material, nullptr);
    actorEntity = other.actorEntity;
    lockAxisX = other.lockAxisX;
    lockAxisY = other.lockAxisY;
    lockAxisZ = other.lockAxisZ;
    lockLinearX = other.lockLinearX;
    lockLinearY = other.lockLinearY;
    lockLinearZ = other.lockLinearZ;
    dirty = other.dirty;
    return *this;
}

void PhysicsComponent::CopySettings(const PhysicsComponent& other) {
    colType = other.colType;
    triggerState = other.triggerState;
    mass = other.mass;
    linearDamping = other.linearDamping;
    angularDamping = other.angularDamping;
    staticFriction = other.staticFriction;
    dynamicFriction = other.dynamicFriction;
    restitution = other.restitution;
    m_boxes = other.m_boxes;
    m_spheres = other.m_spheres;
    m_meshes = other.m_meshes;
    lockAxisX = other.lockAxisX;
    lockAxisY = other.lockAxisY;
    lockAxisZ = other.lockAxisZ;
    lockLinearX = other.lockLinearX;
    lockLinearY = other.lockLinearY;
    lockLinearZ = other.lockLinearZ;
    dirty = true;
}

void PhysicsComponent::Release() {
    if (actor) {
        Physics::ReleaseActor(actor);
        actor = nullptr;
    }
}

void PhysicsComponent::Serialize() {
    // Written by the component persistence.
}

void PhysicsComponent::Deserialize(const rapidjson::Value& value) {
    // Written by the component persistence.
}

}  // namespace BK::Component

// Component 9: a rigid body's settings and shapes, and the actor and material the physics
// system builds from them. The actor is the component's own: a copy never shares it (a copy
// has no actor and is dirty, so the physics system builds its own body), Release destroys it,
// and the array's swap moves it with the component. The destructor leaves it alone.
// Depends on the physics value types and handles, ecs/BaseComponent.h,
// serialization/SerializarInterface.h and reflection/Reflection.h.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "components/hooks/PhysicsActor.h"
#include "core/TypeName.h"
#include "ecs/BaseComponent.h"
#include "platform/PhysicsTypes.h"
#include "reflection/Reflection.h"
#include "serialization/SerializarInterface.h"

namespace BK::Component {

struct BoxCollider {
    physx::PxBoxGeometry geometry;
    physx::PxTransform offset{physx::PxIdentity};  // shape pose relative to the body
};

struct SphereCollider {
    physx::PxSphereGeometry geometry;
    physx::PxTransform offset{physx::PxIdentity};
};

struct MeshCollider {
    std::string path;  // the model whose mesh is cooked
    physx::PxTransform offset{physx::PxIdentity};
};

struct PhysicsComponent : Serialization::SerializarInterface, BKCS::BaseComponent {
    PhysicsComponent() = default;
    PhysicsComponent(const PhysicsComponent& other);
    PhysicsComponent& operator=(const PhysicsComponent& other);
    PhysicsComponent(PhysicsComponent&& other) noexcept;
    PhysicsComponent& operator=(PhysicsComponent&& other) noexcept;
    ~PhysicsComponent() override = default;

    void Serialize() override;
    void Deserialize(const rapidjson::Value& value) override;
    // Destroys the actor, when there is one; the material is left as it is.
    void Release() override;

    uint32_t colType = 0;  // 0 dynamic, 1 static, 2 kinematic, 3 trigger, 4 none
    uint32_t triggerState = 0;
    float mass = 1.0f;
    float linearDamping = 1.0f;
    float angularDamping = 1.0f;
    float staticFriction = 0.5f;
    float dynamicFriction = 0.5f;
    float restitution = 0.6f;
    std::vector<BoxCollider> m_boxes;
    std::vector<SphereCollider> m_spheres;
    std::vector<MeshCollider> m_meshes;
    Physics::Actor* actor = nullptr;
    Physics::Material* material = nullptr;
    Entity actorEntity = BKCS::NoEntity;  // the actor's user data, set when the actor is made
    // The points of the collision being reported to the entity's scripts; null outside those
    // calls (the script host sets and clears it). Never copied.
    const std::vector<physx::PxContactPairPoint>* contacts = nullptr;
    bool lockAxisX = false;
    bool lockAxisY = false;
    bool lockAxisZ = false;
    bool lockLinearX = false;
    bool lockLinearY = false;
    bool lockLinearZ = false;
    bool dirty = true;  // settings changed: the physics system re-applies them (building the actor)

private:
    // The settings, lock flags and shape lists of another component: copied from an lvalue, moved
    // from an rvalue. Neither the actor nor the dirty flag.
    template <class Source>
    void TakeSettings(Source&& other) {
        colType = other.colType;
        triggerState = other.triggerState;
        mass = other.mass;
        linearDamping = other.linearDamping;
        angularDamping = other.angularDamping;
        staticFriction = other.staticFriction;
        dynamicFriction = other.dynamicFriction;
        restitution = other.restitution;
        m_boxes = std::forward<Source>(other).m_boxes;
        m_spheres = std::forward<Source>(other).m_spheres;
        m_meshes = std::forward<Source>(other).m_meshes;
        lockAxisX = other.lockAxisX;
        lockAxisY = other.lockAxisY;
        lockAxisZ = other.lockAxisZ;
        lockLinearX = other.lockLinearX;
        lockLinearY = other.lockLinearY;
        lockLinearZ = other.lockLinearZ;
    }

    // The scene record's keys in file order, walked by Serialize with the writing archive and by
    // Deserialize with the reading one (components/Archive.h); defined beside them.
    template <class Archive>
    void Persist(Archive& archive);
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::PhysicsComponent)

// The reflected members: vocabulary only, since the component writes and reads itself (mode 2)
// and no file uses these keys.
template <>
struct Reflection::Members<BK::Component::PhysicsComponent> {
    static void Register() {
        using BK::Component::PhysicsComponent;
        BK_MEMBER(PhysicsComponent, colType, "colType", unsigned int);
        BK_MEMBER(PhysicsComponent, triggerState, "triggerState", unsigned int);
        BK_MEMBER(PhysicsComponent, mass, "mass", float);
        BK_MEMBER(PhysicsComponent, linearDamping, "linearDamping", float);
        BK_MEMBER(PhysicsComponent, angularDamping, "angularDamping", float);
        BK_MEMBER(PhysicsComponent, lockAxisX, "lockAxisX", bool);
        BK_MEMBER(PhysicsComponent, lockAxisY, "lockAxisY", bool);
        BK_MEMBER(PhysicsComponent, lockAxisZ, "lockAxisZ", bool);
        BK_MEMBER(PhysicsComponent, lockLinearX, "lockLinearX", bool);
        BK_MEMBER(PhysicsComponent, lockLinearY, "lockLinearY", bool);
        BK_MEMBER(PhysicsComponent, lockLinearZ, "lockLinearZ", bool);
        BK_MEMBER(PhysicsComponent, dirty, "dirty", bool);
        BK_MEMBER(PhysicsComponent, staticFriction, "staticFriction", float);
        BK_MEMBER(PhysicsComponent, dynamicFriction, "dynamicFriction", float);
        BK_MEMBER(PhysicsComponent, restitution, "restitution", float);
    }
};

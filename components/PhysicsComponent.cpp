// Physics component: copies without the actor, moves with it, release destroys it; the scene
// record of the settings and shapes.
#include "components/PhysicsComponent.h"

#include <utility>

#include "components/detail/Persistence.h"

namespace BK::Component {

PhysicsComponent::PhysicsComponent(const PhysicsComponent& other)
    : Serialization::SerializarInterface(other), BKCS::BaseComponent() {
    TakeSettings(other);
    dirty = true;  // the copy gets its own actor at the next physics update
}

PhysicsComponent& PhysicsComponent::operator=(const PhysicsComponent& other) {
    if (this == &other)
        return *this;
    // The target's own body would otherwise stay in the physics scene with nothing holding it.
    Release();
    material = nullptr;
    actorEntity = BKCS::NoEntity;
    TakeSettings(other);
    dirty = true;
    return *this;
}

PhysicsComponent::PhysicsComponent(PhysicsComponent&& other) noexcept
    : Serialization::SerializarInterface(other), BKCS::BaseComponent(other) {
    *this = std::move(other);
}

PhysicsComponent& PhysicsComponent::operator=(PhysicsComponent&& other) noexcept {
    if (this == &other)
        return *this;
    Release();
    owner = other.owner;
    actor = std::exchange(other.actor, nullptr);
    material = std::exchange(other.material, nullptr);
    actorEntity = other.actorEntity;
    dirty = other.dirty;
    TakeSettings(std::move(other));
    return *this;
}

void PhysicsComponent::Release() {
    if (actor) {
        Physics::ReleaseActor(actor);
        actor = nullptr;
    }
}

// [SECTION] Scene record ------------------------------------------------------------------------

namespace {

// One of the shape arrays: per shape, a one-member object holding the value under the
// array's own key.
template <class Shape, class Field>
void WriteShapeArray(const char* key, const std::vector<Shape>& shapes, Field Shape::*field) {
    Serializer& serializer = Serializer::Instance();
    serializer.BeginArray(key);
    for (const Shape& shape : shapes) {
        Serialization::Serialize(key, &(shape.*field));
        serializer.NextArrayElement();
    }
    serializer.EndArray();
}

// Reads one shape kind: the values under `key`, then their offsets under `offsetsKey`. Without
// `key` the kind is skipped, offsets included; surplus offsets are ignored.
template <class Shape, class Field>
void ReadShapes(const rapidjson::Value& object, const char* key, const char* offsetsKey, std::vector<Shape>& shapes,
                Field Shape::*field) {
    const rapidjson::Value* values = Detail::FindArray(object, key);
    if (!values)
        return;
    const std::size_t first = shapes.size();
    for (const rapidjson::Value& element : values->GetArray()) {
        Shape shape;
        Serialization::Deserialize(element, key, &(shape.*field));
        shapes.push_back(std::move(shape));
    }
    const rapidjson::Value* offsets = Detail::FindArray(object, offsetsKey);
    if (!offsets)
        return;
    std::size_t index = first;
    for (const rapidjson::Value& element : offsets->GetArray()) {
        if (index >= shapes.size())
            break;
        Serialization::Deserialize(element, offsetsKey, &shapes[index].offset);
        ++index;
    }
}

}  // namespace

void PhysicsComponent::Serialize() {
    Serialization::Serialize("colType", &colType);
    Serialization::Serialize("triggerState", &triggerState);
    Serialization::Serialize("mass", &mass);
    Serialization::Serialize("linearDamping", &linearDamping);
    Serialization::Serialize("angularDamping", &angularDamping);
    Serialization::Serialize("lockAxisX", &lockAxisX);
    Serialization::Serialize("lockAxisY", &lockAxisY);
    Serialization::Serialize("lockAxisZ", &lockAxisZ);
    Serialization::Serialize("lockLinearX", &lockLinearX);
    Serialization::Serialize("lockLinearY", &lockLinearY);
    Serialization::Serialize("lockLinearZ", &lockLinearZ);
    Serialization::Serialize("dirty", &dirty);
    Serialization::Serialize("Static_Friction", &staticFriction);
    Serialization::Serialize("Dynamic_Friction", &dynamicFriction);
    Serialization::Serialize("Restitution", &restitution);
    WriteShapeArray("m_boxes", m_boxes, &BoxCollider::geometry);
    WriteShapeArray("m_boxes_offsets", m_boxes, &BoxCollider::offset);
    WriteShapeArray("m_spheres", m_spheres, &SphereCollider::geometry);
    WriteShapeArray("m_spheres_offsets", m_spheres, &SphereCollider::offset);
    WriteShapeArray("m_meshes", m_meshes, &MeshCollider::path);
    WriteShapeArray("m_meshes_offsets", m_meshes, &MeshCollider::offset);
}

void PhysicsComponent::Deserialize(const rapidjson::Value& value) {
    // The body kind picks one of five behaviours (and their names in the editor).
    Detail::DeserializeIndex<uint32_t>(value, "colType", &colType, 5);
    Serialization::Deserialize(value, "triggerState", &triggerState);
    Serialization::Deserialize(value, "mass", &mass);
    Serialization::Deserialize(value, "linearDamping", &linearDamping);
    Serialization::Deserialize(value, "angularDamping", &angularDamping);
    Serialization::Deserialize(value, "lockAxisX", &lockAxisX);
    Serialization::Deserialize(value, "lockAxisY", &lockAxisY);
    Serialization::Deserialize(value, "lockAxisZ", &lockAxisZ);
    Serialization::Deserialize(value, "lockLinearX", &lockLinearX);
    Serialization::Deserialize(value, "lockLinearY", &lockLinearY);
    Serialization::Deserialize(value, "lockLinearZ", &lockLinearZ);
    Serialization::Deserialize(value, "dirty", &dirty);
    Serialization::Deserialize(value, "Static_Friction", &staticFriction);
    Serialization::Deserialize(value, "Dynamic_Friction", &dynamicFriction);
    Serialization::Deserialize(value, "Restitution", &restitution);
    if (!Serializer::Instance().IsReading())
        return;  // outside a load the shape lists stay as they are
    ReadShapes(value, "m_boxes", "m_boxes_offsets", m_boxes, &BoxCollider::geometry);
    ReadShapes(value, "m_spheres", "m_spheres_offsets", m_spheres, &SphereCollider::geometry);
    ReadShapes(value, "m_meshes", "m_meshes_offsets", m_meshes, &MeshCollider::path);
    // The geometry type is part of the saved bytes; a box stays a box and a sphere a sphere
    // whatever a damaged file says, so the physics layer never reads one as the other.
    for (BoxCollider& box : m_boxes)
        box.geometry = physx::PxBoxGeometry(box.geometry.halfExtents);
    for (SphereCollider& sphere : m_spheres)
        sphere.geometry = physx::PxSphereGeometry(sphere.geometry.radius);
}

}  // namespace BK::Component

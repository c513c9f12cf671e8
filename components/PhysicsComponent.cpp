// Physics component: copies without the actor, moves with it, release destroys it; the scene
// record of the settings and shapes.
#include "components/PhysicsComponent.h"

#include <span>
#include <type_traits>
#include <utility>

#include "components/Archive.h"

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
    contacts = std::exchange(other.contacts, nullptr);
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

// One shape kind: per shape a one-member object holding the value under the array's own key,
// then the offsets likewise under `offsetsKey`. Reading appends the shapes, every element one
// (an element without a usable value a default shape), then reads the offsets into the shapes
// it appended, in order; without `key` the kind is skipped, offsets included; surplus offsets
// are ignored.
template <class Archive, class Shape, class Field>
void PersistShapes(Archive& archive, const char* key, const char* offsetsKey, std::vector<Shape>& shapes,
                   Field Shape::*field) {
    const std::size_t first = Archive::Writing ? 0 : shapes.size();
    const bool listed = archive.Array(
        key, shapes,
        [&](auto& element, std::size_t, Shape& shape) {
            element.Value(key, shape.*field);
            // A mesh collider's model: kept in place, so the offsets still pair up.
            if constexpr (!Archive::Writing && std::is_same_v<Field, std::string>) {
                if (!Detail::StaysInGameFolder(key, shape.*field))
                    (shape.*field).clear();
            }
            return true;
        },
        Walk::Every);
    if (!listed)
        return;
    std::span<Shape> listedShapes(shapes.begin() + first, shapes.end());
    archive.Array(
        offsetsKey, listedShapes,
        [&](auto& element, std::size_t, Shape& shape) {
            element.Value(offsetsKey, shape.offset);
            return true;
        },
        Walk::Every);
}

}  // namespace

template <class Archive>
void PhysicsComponent::Persist(Archive& archive) {
    // The body kind picks one of five behaviours (and their names in the editor).
    archive.Index("colType", colType, 5);
    archive.Value("triggerState", triggerState);
    archive.Value("mass", mass);
    archive.Value("linearDamping", linearDamping);
    archive.Value("angularDamping", angularDamping);
    archive.Value("lockAxisX", lockAxisX);
    archive.Value("lockAxisY", lockAxisY);
    archive.Value("lockAxisZ", lockAxisZ);
    archive.Value("lockLinearX", lockLinearX);
    archive.Value("lockLinearY", lockLinearY);
    archive.Value("lockLinearZ", lockLinearZ);
    archive.Value("dirty", dirty);
    archive.Value("Static_Friction", staticFriction);
    archive.Value("Dynamic_Friction", dynamicFriction);
    archive.Value("Restitution", restitution);
    // Outside a load the shape lists stay as they are.
    PersistShapes(archive, "m_boxes", "m_boxes_offsets", m_boxes, &BoxCollider::geometry);
    PersistShapes(archive, "m_spheres", "m_spheres_offsets", m_spheres, &SphereCollider::geometry);
    PersistShapes(archive, "m_meshes", "m_meshes_offsets", m_meshes, &MeshCollider::path);
}

void PhysicsComponent::Serialize() {
    WriteArchive archive;
    Persist(archive);
}

void PhysicsComponent::Deserialize(const rapidjson::Value& value) {
    ReadArchive archive(value);
    Persist(archive);
    if (!Serializer::Instance().IsReading())
        return;
    // The geometry type is part of the saved bytes; a box stays a box and a sphere a sphere
    // whatever a damaged file says, so the physics layer never reads one as the other.
    for (BoxCollider& box : m_boxes)
        box.geometry = physx::PxBoxGeometry(box.geometry.halfExtents);
    for (SphereCollider& sphere : m_spheres)
        sphere.geometry = physx::PxSphereGeometry(sphere.geometry.radius);
}

}  // namespace BK::Component

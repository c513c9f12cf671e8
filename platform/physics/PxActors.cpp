// The physics layer's objects on Bullet: pose arithmetic, the physics factory, materials, meshes,
// shapes, actors, articulations, aggregates and the mass helper. The scene is in PxScene.cpp.
//
// Sections: pose arithmetic, physics, materials and meshes, shapes, actors, bodies, articulations
// and aggregates, Bullet bodies, mass.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Log.h"
#include "platform/physics/PxPhysicsAPI.h"
#include "platform/physics/detail/BulletState.h"

namespace physx {

using detail::BodyState;
using detail::ToBt;
using detail::ToPx;

// [SECTION] Pose arithmetic ----------------------------------------------------------------------

PxQuat operator*(const PxQuat& a, const PxQuat& b) {
    // The Hamilton product, vector part first and w last. a * b turns by b first and then by a.
    // Two quarter turns about z, each (0, 0, 0.7071, 0.7071), give z = 0.5 + 0.5 = 1 and w = 0.5 -
    // 0.5 = 0, a half turn.
    return PxQuat(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                  a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

// Bullet computes q * v * conjugate(q), which is a pure rotation for a unit quaternion; one of
// length 2 would also scale v by 4.
PxVec3 PxRotate(const PxQuat& q, const PxVec3& v) {
    const btVector3 r = quatRotate(ToBt(q), ToBt(v));
    return ToPx(r);
}

// Places b, given in a's frame, in the frame a is given in. With a at (1, 0, 0) turned 90 degrees
// about z and b at (2, 0, 0), moved is (0, 2, 0) and the result sits at (1, 2, 0).
PxTransform PxTransformMultiply(const PxTransform& a, const PxTransform& b) {
    const PxVec3 moved = PxRotate(a.q, b.p);
    return PxTransform(PxVec3(a.p.x + moved.x, a.p.y + moved.y, a.p.z + moved.z), a.q * b.q);
}

// The conjugate stands in for the inverse rotation, so t.q must have unit length. For t at (1, 2,
// 0) turned 90 degrees about z, back is (2, -1, 0) and the inverse sits at (-2, 1, 0); multiplying
// the two gives the identity.
PxTransform PxTransformInverse(const PxTransform& t) {
    const PxQuat inverse(-t.q.x, -t.q.y, -t.q.z, t.q.w);
    const PxVec3 back = PxRotate(inverse, t.p);
    return PxTransform(PxVec3(-back.x, -back.y, -back.z), inverse);
}

namespace detail {

btQuaternion ToBt(const PxQuat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
btTransform ToBt(const PxTransform& t) {
    return btTransform(ToBt(t.q), ToBt(t.p));
}
// Bullet stores the rotation as a matrix, so the quaternion is extracted again here and may differ
// in sign or last bits from the one given to ToBt. BodyState::Pose therefore keeps the converted
// pose, so that callers can compare it bit for bit.
PxTransform ToPx(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return PxTransform(ToPx(t.getOrigin()), PxQuat(q.x(), q.y(), q.z(), q.w()));
}

}  // namespace detail

namespace {

bool Finite(const PxVec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Tests for finite numbers and nothing else; the length of the quaternion stays the caller's
// concern. Setters refuse a pose that fails, while the create functions use the identity in its
// place.
bool UsablePose(const PxTransform& t) {
    return Finite(t.p) && std::isfinite(t.q.x) && std::isfinite(t.q.y) && std::isfinite(t.q.z) && std::isfinite(t.q.w);
}

// A size is usable when it is a positive finite number.
bool UsableSize(float value) {
    // The comparison alone would let infinity through; NaN fails both tests.
    return std::isfinite(value) && value > 0.0f;
}

// Returns the reason a geometry can't be used, or nullptr when it can. createShape and setGeometry
// put the text in their log line, and both rely on it having ruled out other types and null meshes
// before they cast.
const char* GeometryProblem(const PxGeometry& geometry) {
    switch (geometry.getType()) {
        case PxGeometryType::eBOX: {
            const PxVec3& h = static_cast<const PxBoxGeometry&>(geometry).halfExtents;
            return UsableSize(h.x) && UsableSize(h.y) && UsableSize(h.z) ? nullptr
                                                                         : "a box needs positive finite half extents";
        }
        case PxGeometryType::eSPHERE:
            return UsableSize(static_cast<const PxSphereGeometry&>(geometry).radius)
                       ? nullptr
                       : "a sphere needs a positive finite radius";
        case PxGeometryType::eTRIANGLEMESH: {
            const auto& mesh = static_cast<const PxTriangleMeshGeometry&>(geometry);
            if (!mesh.triangleMesh)
                return "a triangle mesh geometry needs a mesh";
            // Zero, negative and so mirroring scales are refused on each axis.
            const PxVec3& s = mesh.scale.scale;
            return UsableSize(s.x) && UsableSize(s.y) && UsableSize(s.z) ? nullptr : "a mesh scale must be positive";
        }
        default:
            return "only box, sphere and triangle-mesh shapes are supported";
    }
}

// Frictions of 0.2 and 0.8 combine to 0.5, where a product would give 0.16. The values are per
// body: BodyState::Rebuild sets them from the material of one of its shapes.
btScalar AverageFriction(const btCollisionObject* body0, const btCollisionObject* body1) {
    return (body0->getFriction() + body1->getFriction()) * btScalar(0.5);
}

btScalar AverageRestitution(const btCollisionObject* body0, const btCollisionObject* body1) {
    return (body0->getRestitution() + body1->getRestitution()) * btScalar(0.5);
}

}  // namespace

// [SECTION] Physics --------------------------------------------------------------------------------

PxPhysics* PxCreatePhysics(const PxTolerancesScale& scale) {
    // PhysX combines the materials of a pair by their average by default; Bullet multiplies.
    gCalculateCombinedFrictionCallback = AverageFriction;
    // Both callbacks are Bullet globals, so they hold for each Bullet world in the process and not
    // just for scenes of the object returned here.
    gCalculateCombinedRestitutionCallback = AverageRestitution;
    return new PxPhysics(scale);
}

PxScene* PxPhysics::createScene(const PxSceneDesc& desc) {
    return new PxScene(desc);
}

PxMaterial* PxPhysics::createMaterial(PxReal staticFriction, PxReal dynamicFriction, PxReal restitution) {
    struct Material : PxMaterial {};
    PxMaterial* material = new Material;
    material->staticFriction = staticFriction;
    material->dynamicFriction = dynamicFriction;
    material->restitution = restitution;
    return material;
}

// Checks the geometry before allocating, then copies it into the shape by type. On a bad geometry
// it logs and returns nullptr, so callers must test the result. The new shape belongs to no actor
// until attachShape.
PxShape* PxPhysics::createShape(const PxGeometry& geometry, const PxMaterial& material, bool isExclusive,
                                PxShapeFlags flags) {
    if (const char* problem = GeometryProblem(geometry)) {
        Platform::Log(Platform::LogLevel::Error, "Physics: shape not created: %s.\n", problem);
        return nullptr;
    }
    auto* shape = new PxShape;
    shape->type = geometry.getType();
    switch (shape->type) {
        case PxGeometryType::eBOX:
            shape->box = static_cast<const PxBoxGeometry&>(geometry);
            break;
        case PxGeometryType::eSPHERE:
            shape->sphere = static_cast<const PxSphereGeometry&>(geometry);
            break;
        // GeometryProblem let through three types, so what is left is a triangle mesh with a
        // non-null mesh pointer.
        default:
            shape->mesh = static_cast<const PxTriangleMeshGeometry&>(geometry);
            // The shape holds its own reference, given back in ~PxShape, so the caller may release
            // the mesh while shapes still use it.
            shape->mesh.triangleMesh->acquire();
            break;
    }
    shape->flags = flags;
    // A plain pointer with no reference behind it, while PxMaterial::release deletes at once. The
    // material has to outlive the shapes that name it, since a later Rebuild reads it again.
    shape->material = const_cast<PxMaterial*>(&material);
    return shape;
}

PxRigidDynamic* PxPhysics::createRigidDynamic(const PxTransform& pose) {
    struct Dynamic : PxRigidDynamic {};
    auto* actor = new Dynamic;
    // The pose must be in place before the BodyState is made, because its constructor copies
    // actor.pose into the Bullet body. An unusable pose becomes the identity instead of failing
    // the call.
    actor->pose = UsablePose(pose) ? pose : PxTransform(PxIdentity);
    actor->body = new BodyState(*actor);
    return actor;
}

PxRigidStatic* PxPhysics::createRigidStatic(const PxTransform& pose) {
    struct Static : PxRigidStatic {};
    auto* actor = new Static;
    actor->pose = UsablePose(pose) ? pose : PxTransform(PxIdentity);
    // As for a dynamic actor, the body is built from the pose just stored. UpdateMotionFlags,
    // called from the constructor, gives it Bullet's static flag and zero mass.
    actor->body = new BodyState(*actor);
    return actor;
}

PxArticulation* PxPhysics::createArticulation() {
    return new PxArticulation;
}

PxAggregate* PxPhysics::createAggregate(PxU32 maxActors, bool enableSelfCollision) {
    auto* aggregate = new PxAggregate;
    // The limit counts single links, not articulations; addActor and addArticulation enforce it.
    aggregate->maxActors = maxActors;
    aggregate->selfCollision = enableSelfCollision;
    return aggregate;
}

// Copies points and triangles into tightly packed arrays owned by the mesh, checking as it goes,
// so the caller's buffers can go away afterwards. A failure logs the first problem found, drops
// the partly filled mesh and returns nullptr.
PxTriangleMesh* PxPhysics::createTriangleMesh(const PxTriangleMeshDesc& desc) {
    // A stride of 0 means tightly packed: three floats or three 32-bit indices, 12 bytes either
    // way. A smaller stride is refused below because neighbouring entries would overlap.
    const PxU32 pointStride = desc.points.stride ? desc.points.stride : 12;
    const PxU32 triangleStride = desc.triangles.stride ? desc.triangles.stride : 12;
    if (!desc.points.data || !desc.triangles.data || desc.points.count == 0 || desc.triangles.count == 0 ||
        pointStride < 12 || triangleStride < 12) {
        Platform::Log(Platform::LogLevel::Error,
                      "Physics: triangle mesh not created: it has no points or no triangles.\n");
        return nullptr;
    }
    auto* mesh = new PxTriangleMesh;
    const auto* points = static_cast<const unsigned char*>(desc.points.data);
    for (PxU32 i = 0; i < desc.points.count; ++i) {
        // The offset is computed in size_t because a 32-bit product can wrap: with a stride of 32,
        // point 134217728 already lies 4294967296 bytes in.
        const auto* p = reinterpret_cast<const float*>(points + static_cast<size_t>(i) * pointStride);
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
            Platform::Log(Platform::LogLevel::Error, "Physics: triangle mesh not created: point %u is not finite.\n",
                          i);
            mesh->release();
            return nullptr;
        }
        // Each point is kept, used or not, so the triangle indices stay valid without renumbering.
        mesh->vertices.insert(mesh->vertices.end(), {p[0], p[1], p[2]});
    }
    const auto* triangles = static_cast<const unsigned char*>(desc.triangles.data);
    for (PxU32 t = 0; t < desc.triangles.count; ++t) {
        const auto* index = reinterpret_cast<const uint32_t*>(triangles + static_cast<size_t>(t) * triangleStride);
        // The indices are unsigned, so one upper bound per corner is enough. It has to come before
        // the vertex lookups below.
        if (index[0] >= desc.points.count || index[1] >= desc.points.count || index[2] >= desc.points.count) {
            Platform::Log(Platform::LogLevel::Error,
                          "Physics: triangle mesh not created: triangle %u names a point that does not exist.\n", t);
            mesh->release();
            return nullptr;
        }
        const btVector3 a(mesh->vertices[index[0] * 3], mesh->vertices[index[0] * 3 + 1],
                          mesh->vertices[index[0] * 3 + 2]);
        const btVector3 b(mesh->vertices[index[1] * 3], mesh->vertices[index[1] * 3 + 1],
                          mesh->vertices[index[1] * 3 + 2]);
        const btVector3 c(mesh->vertices[index[2] * 3], mesh->vertices[index[2] * 3 + 1],
                          mesh->vertices[index[2] * 3 + 2]);
        // The cross product's length is twice the area, and the test is on its square. A right
        // triangle with legs of 0.01 gives 1e-4 squared = 1e-8 and stays; legs of 0.0005 give
        // 2.5e-7 squared = 6.25e-14 and it is dropped. Triangles after a dropped one get lower
        // numbers than in the input.
        if ((b - a).cross(c - a).length2() <= btScalar(1e-12))
            continue;  // degenerate: no area
        mesh->indices.insert(mesh->indices.end(),
                             {static_cast<int>(index[0]), static_cast<int>(index[1]), static_cast<int>(index[2])});
    }
    if (mesh->indices.empty()) {
        Platform::Log(Platform::LogLevel::Error, "Physics: triangle mesh not created: every triangle is degenerate.\n");
        mesh->release();
        return nullptr;
    }
    // Bullet's array keeps pointers into indices and vertices and copies nothing, so neither
    // vector may grow or be reassigned from here on. That is why it is made last, once both are
    // complete.
    mesh->bulletMesh = new btTriangleIndexVertexArray(static_cast<int>(mesh->indices.size() / 3), mesh->indices.data(),
                                                      3 * sizeof(int), static_cast<int>(mesh->vertices.size() / 3),
                                                      mesh->vertices.data(), 3 * sizeof(float));
    return mesh;
}

// [SECTION] Materials and meshes ------------------------------------------------------------------

void PxMaterial::release() {
    delete this;
}

// The creator's reference and those of the shapes count alike; whichever is given back last
// deletes the mesh.
void PxTriangleMesh::release() {
    if (--references == 0)
        delete this;
}

// A destructor's body runs before the members are destroyed, so Bullet's view goes before the
// vertex and index vectors it points into.
PxTriangleMesh::~PxTriangleMesh() {
    delete static_cast<btTriangleIndexVertexArray*>(bulletMesh);
}

// [SECTION] Shapes --------------------------------------------------------------------------------

PxShape::~PxShape() {
    // Gives back the reference taken in createShape or, after a change of mesh, in setGeometry.
    if (type == PxGeometryType::eTRIANGLEMESH && mesh.triangleMesh)
        mesh.triangleMesh->release();
}

// attachShape adds a reference for the actor, so an application may release its own right after
// attaching and the shape lives on until it is detached or the actor dies.
void PxShape::release() {
    if (--references == 0)
        delete this;
}

// The three typed getters return false and leave out untouched when the shape is of another type.
// MakeLeaf and setMassAndUpdateInertia try them in turn to find out what a shape is.
bool PxShape::getBoxGeometry(PxBoxGeometry& out) const {
    if (type != PxGeometryType::eBOX)
        return false;
    out = box;
    return true;
}

bool PxShape::getSphereGeometry(PxSphereGeometry& out) const {
    if (type != PxGeometryType::eSPHERE)
        return false;
    out = sphere;
    return true;
}

// The copy carries the mesh pointer without a reference, so it is good for as long as the shape,
// or someone else, holds the mesh.
bool PxShape::getTriangleMeshGeometry(PxTriangleMeshGeometry& out) const {
    if (type != PxGeometryType::eTRIANGLEMESH)
        return false;
    out = mesh;
    return true;
}

// Replaces the size, radius or mesh while the type stays fixed. A wrong type or unusable geometry
// is logged and leaves the shape as it was; a real change ends in Changed, which rebuilds the body
// with new Bullet shapes.
void PxShape::setGeometry(const PxGeometry& geometry) {
    if (geometry.getType() != type) {
        Platform::Log(Platform::LogLevel::Error, "Physics: a shape keeps its geometry type.\n");
        return;
    }
    if (const char* problem = GeometryProblem(geometry)) {
        Platform::Log(Platform::LogLevel::Error, "Physics: shape geometry not changed: %s.\n", problem);
        return;
    }
    if (type == PxGeometryType::eBOX) {
        const PxVec3& h = static_cast<const PxBoxGeometry&>(geometry).halfExtents;
        if (h.x == box.halfExtents.x && h.y == box.halfExtents.y && h.z == box.halfExtents.z)
            return;  // the physics system resizes every step; an equal size must not rebuild
        box = static_cast<const PxBoxGeometry&>(geometry);
    } else if (type == PxGeometryType::eSPHERE) {
        if (static_cast<const PxSphereGeometry&>(geometry).radius == sphere.radius)
            return;
        sphere = static_cast<const PxSphereGeometry&>(geometry);
    } else {
        const auto& next = static_cast<const PxTriangleMeshGeometry&>(geometry);
        // Acquire comes before release because both may be the same mesh: if the shape held its
        // last reference, releasing first would delete the mesh about to be stored. There is no
        // equality shortcut here, so setting the same mesh again still rebuilds.
        next.triangleMesh->acquire();
        mesh.triangleMesh->release();
        mesh = next;
    }
    Changed();
}

void PxShape::setLocalPose(const PxTransform& pose) {
    // The pose it has passed this check already (the physics system sets it every step).
    if (std::memcmp(&pose, &localPose, sizeof pose) == 0)
        return;
    if (!UsablePose(pose)) {
        Platform::Log(Platform::LogLevel::Error, "Physics: a shape's local pose must be finite.\n");
        return;
    }
    localPose = pose;
    // The local pose is baked into the Bullet shape's place in the body, so a new one needs a
    // rebuild.
    Changed();
}

// Goes through setFlags, so setting a flag that is already set costs no rebuild.
void PxShape::setFlag(PxShapeFlag::Enum flag, bool value) {
    setFlags(value ? (flags | flag) : (flags & ~static_cast<PxShapeFlags>(flag)));
}

// The flags decide whether Rebuild puts the shape in the solid, in the trigger or in neither,
// hence the rebuild on a change.
void PxShape::setFlags(PxShapeFlags value) {
    if (value == flags)
        return;
    flags = value;
    Changed();
}

// A shape without an actor has nothing to update; attachShape rebuilds from whatever the shape
// holds by then.
void PxShape::Changed() {
    if (actor)
        actor->ShapesChanged();
}

// [SECTION] Actors --------------------------------------------------------------------------------

PxRigidActor::~PxRigidActor() {
    // The scene is told first, while body and shapes still exist. Links take another path than
    // removeActor, as they belong to the scene through their articulation.
    if (scene) {
        if (getType() == PxActorType::eARTICULATION_LINK)
            scene->state->Forget(*this);
        else
            scene->removeActor(*this);
    }
    for (PxShape* shape : shapes) {
        if (scene)
            scene->state->ForgetShape(shape);
        // The application may still hold the shape. Clearing actor lets it be attached elsewhere
        // and keeps a later setter from calling into this destroyed actor.
        shape->actor = nullptr;
        shape->release();
    }
    shapes.clear();
    // ~BodyState takes the body out of the Bullet world if it is still there, and needs the
    // owner's scene pointer for that.
    delete body;
    if (aggregate)
        aggregate->MemberReleased(this);
}

PxScene* PxRigidActor::getScene() const {
    return scene;
}

// Finds the actor whose BodyState moves this one: the actor itself, or the root for a child link,
// since an articulation is simulated as one rigid body. Returns nullptr for a link that has lost
// its root. Mass, velocity, force and shape changes go through here, so a call on a child link
// acts on the root's body.
PxRigidActor* PxRigidActor::BodyOwner() {
    if (body)
        return this;
    if (getType() == PxActorType::eARTICULATION_LINK) {
        PxArticulation* articulation = static_cast<PxArticulationLink*>(this)->articulation;
        PxArticulationLink* root = articulation ? articulation->getRoot() : nullptr;
        if (root && root->body)
            return root;
    }
    return nullptr;
}

// The pose of this part in the frame of the body that carries it. It climbs from the link to the
// root, which has no joint, putting each parent pose on the left. A link at (0, 1, 0) on a link at
// (0, 2, 0) on the root, with no rotations, gives (0, 3, 0). A root or an actor that is no link
// gets the identity.
PxTransform PxRigidActor::PartPose() const {
    PxTransform result(PxIdentity);
    if (getType() != PxActorType::eARTICULATION_LINK)
        return result;
    for (auto* link = static_cast<const PxArticulationLink*>(this); link && link->joint; link = link->joint->parent)
        result = PxTransformMultiply(link->joint->parentPose, result);
    return result;
}

// An actor with a body asks Bullet; a child link is placed from its root's pose; a link without a
// root falls back on the pose that LinkReleased saved for it.
PxTransform PxRigidActor::getGlobalPose() const {
    if (body)
        return body->Pose();
    auto* self = const_cast<PxRigidActor*>(this);
    if (PxRigidActor* owner = self->BodyOwner())
        return PxTransformMultiply(owner->getGlobalPose(), PartPose());
    return pose;
}

// Teleports the actor. A non-finite pose is logged and ignored. A child link under a root is
// refused, since its place follows from the joints, and that message is logged once per run.
void PxRigidActor::setGlobalPose(const PxTransform& next, bool autowake) {
    if (!UsablePose(next)) {
        Platform::Log(Platform::LogLevel::Error, "Physics: an actor's pose must be finite.\n");
        return;
    }
    if (!body) {
        if (getType() == PxActorType::eARTICULATION_LINK && BodyOwner()) {
            static bool told = false;
            if (!told)
                Platform::Log(Platform::LogLevel::Error,
                              "Physics: a child link follows its root; place the root or set the joint's pose.\n");
            told = true;
            return;
        }
        pose = next;
        return;
    }
    // The physics system pushes every pose every step; the pose it read back changes nothing, and
    // must not wake a resting body.
    const PxTransform current = body->Pose();
    if (std::memcmp(&current, &next, sizeof next) == 0)
        return;
    const btTransform transform = ToBt(next);
    body->solid->setWorldTransform(transform);
    // Bullet derives a kinematic body's velocity from the gap between this transform and the world
    // transform. Moving both keeps a teleport from turning into a velocity.
    body->solid->setInterpolationWorldTransform(transform);
    // Without this, Pose could take its shortcut for the same step or for a sleeping body and
    // return the place before the move.
    body->poseKnown = false;
    if (body->trigger)
        body->trigger->setWorldTransform(transform);
    if (autowake && !body->IsStatic())
        body->solid->activate(true);
    // Refreshes the broadphase box now, so queries made before the next step find the body at its
    // new place.
    if (scene && body->inWorld)
        scene->state->world.updateSingleAabb(body->solid.get());
}

// Takes a reference to the shape and rebuilds the body with it. Fails if the shape has an actor
// already, this one included.
bool PxRigidActor::attachShape(PxShape& shape) {
    if (shape.actor) {
        Platform::Log(Platform::LogLevel::Error, "Physics: a shape belongs to one actor only.\n");
        return false;
    }
    shape.actor = this;
    ++shape.references;
    shapes.push_back(&shape);
    // After push_back, because Rebuild collects what is in shapes at that moment.
    ShapesChanged();
    return true;
}

// Undoes attachShape; a shape that is not on this actor is left alone.
void PxRigidActor::detachShape(PxShape& shape) {
    const auto found = std::find(shapes.begin(), shapes.end(), &shape);
    if (found == shapes.end())
        return;
    shapes.erase(found);
    if (scene)
        scene->state->ForgetShape(&shape);
    shape.actor = nullptr;
    ShapesChanged();
    // Last, because it may delete the shape, and until ShapesChanged has rebuilt the body its part
    // lists still point to it.
    shape.release();
}

// Copies a window of the list and returns how many were written. With 5 shapes and a buffer of 4,
// start 0 gives 4, start 4 gives 1 and start 5 gives 0.
PxU32 PxRigidActor::getShapes(PxShape** buffer, PxU32 bufferSize, PxU32 startIndex) const {
    PxU32 written = 0;
    for (PxU32 i = startIndex; i < shapes.size() && written < bufferSize; ++i)
        buffer[written++] = shapes[i];
    return written;
}

void PxRigidActor::setActorFlag(PxActorFlag::Enum flag, bool value) {
    const PxActorFlags before = actorFlags;
    // Stored before acting on it, because AddToWorld refuses a body while its disable flag is set.
    actorFlags = value ? (actorFlags | flag) : (actorFlags & ~static_cast<PxActorFlags>(flag));
    // One flag has an immediate effect, and just when it really changes on an actor with a body in
    // a scene. In the other cases the bit is merely kept, and AddToWorld reads it later.
    if (flag != PxActorFlag::eDISABLE_SIMULATION || before == actorFlags || !body || !scene)
        return;
    if (value) {
        scene->state->Forget(*this);
        body->RemoveFromWorld();
    } else {
        body->AddToWorld();
    }
}

// A change on a child link rebuilds the root's whole body, as the shapes of all links sit in it.
void PxRigidActor::ShapesChanged() {
    if (PxRigidActor* owner = BodyOwner())
        owner->body->Rebuild();
}

// [SECTION] Bodies --------------------------------------------------------------------------------

void PxRigidBody::setMass(PxReal value) {
    if (!UsableSize(value)) {
        Platform::Log(Platform::LogLevel::Error, "Physics: a body's mass must be a positive number.\n");
        return;
    }
    // Stored per part. UpdateMass adds up the parts, so on a link this changes its share of the
    // total.
    mass = value;
    if (PxRigidActor* owner = BodyOwner())
        owner->body->UpdateMass();
}

void PxRigidBody::setMassSpaceInertiaTensor(const PxVec3& value) {
    // Zero is allowed: Bullet gives an axis with zero inertia an inverse of zero, so torque
    // doesn't turn the body about it.
    if (!Finite(value) || value.x < 0.0f || value.y < 0.0f || value.z < 0.0f) {
        Platform::Log(Platform::LogLevel::Error, "Physics: a body's inertia must be finite and not negative.\n");
        return;
    }
    inertia = value;
    if (PxRigidActor* owner = BodyOwner())
        owner->body->UpdateMass();
}

void PxRigidBody::setLinearDamping(PxReal value) {
    // NaN and infinity become 0 and negative values are raised to 0, which keeps the conversion in
    // ApplyDamping within 0 and 1.
    linearDamping = std::isfinite(value) ? std::max(value, 0.0f) : 0.0f;
    // Bullet's damping value depends on the step length, so the scene's last step is used, or 1/60
    // s while there is no scene. AddToWorld converts again once the body enters one.
    if (PxRigidActor* owner = BodyOwner())
        owner->body->ApplyDamping(owner->scene ? owner->scene->state->lastDt : 1.0f / 60.0f);
}

void PxRigidBody::setAngularDamping(PxReal value) {
    angularDamping = std::isfinite(value) ? std::max(value, 0.0f) : 0.0f;
    if (PxRigidActor* owner = BodyOwner())
        owner->body->ApplyDamping(owner->scene ? owner->scene->state->lastDt : 1.0f / 60.0f);
}

// Read from the shared body, so links under the same root report the same velocity.
PxVec3 PxRigidBody::getLinearVelocity() const {
    auto* owner = const_cast<PxRigidBody*>(this)->BodyOwner();
    return owner ? ToPx(owner->body->solid->getLinearVelocity()) : PxVec3();
}

PxVec3 PxRigidBody::getAngularVelocity() const {
    auto* owner = const_cast<PxRigidBody*>(this)->BodyOwner();
    return owner ? ToPx(owner->body->solid->getAngularVelocity()) : PxVec3();
}

// Silently ignored for static and kinematic bodies, for a link without a root and for non-finite
// input. On a child link it sets the velocity of the whole articulation.
void PxRigidBody::setLinearVelocity(const PxVec3& velocity, bool autowake) {
    PxRigidActor* owner = BodyOwner();
    if (!owner || !Finite(velocity) || !owner->body->IsDynamic())
        return;
    owner->body->solid->setLinearVelocity(ToBt(velocity));
    if (autowake)
        owner->body->solid->activate(true);
}

void PxRigidBody::setAngularVelocity(const PxVec3& velocity, bool autowake) {
    PxRigidActor* owner = BodyOwner();
    if (!owner || !Finite(velocity) || !owner->body->IsDynamic())
        return;
    owner->body->solid->setAngularVelocity(ToBt(velocity));
    if (autowake)
        owner->body->solid->activate(true);
}

// Acts through the centre of the shared body. Force and acceleration add to Bullet's accumulator
// and work over the step; impulse and velocity change alter the velocity at once.
void PxRigidBody::addForce(const PxVec3& force, PxForceMode::Enum mode, bool autowake) {
    PxRigidActor* owner = BodyOwner();
    if (!owner || !Finite(force) || !owner->body->IsDynamic())
        return;
    btRigidBody& rigid = *owner->body->solid;
    const btVector3 f = ToBt(force);
    // Bullet stores the inverse mass. For a mass of 2 it is 0.5, so bodyMass is 2 and an
    // acceleration of 10 becomes a force of 20, which Bullet divides by 2 again.
    const btScalar bodyMass = rigid.getInvMass() > 0 ? 1 / rigid.getInvMass() : 0;
    switch (mode) {
        case PxForceMode::eFORCE:
            rigid.applyCentralForce(f);
            break;
        case PxForceMode::eACCELERATION:
            rigid.applyCentralForce(f * bodyMass);
            break;
        case PxForceMode::eIMPULSE:
            rigid.applyCentralImpulse(f);
            break;
        case PxForceMode::eVELOCITY_CHANGE:
            // setLinearVelocity doesn't apply the axis locks as Bullet's force and impulse calls
            // do, so the factor is multiplied in here.
            rigid.setLinearVelocity(rigid.getLinearVelocity() + f * rigid.getLinearFactor());
            break;
    }
    if (autowake)
        rigid.activate(true);
}

// The rotational twin of addForce. Inertia differs by axis, so the modes that ignore mass need the
// inertia tensor in world space instead of a single number.
void PxRigidBody::addTorque(const PxVec3& torque, PxForceMode::Enum mode, bool autowake) {
    PxRigidActor* owner = BodyOwner();
    if (!owner || !Finite(torque) || !owner->body->IsDynamic())
        return;
    btRigidBody& rigid = *owner->body->solid;
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case PxForceMode::eFORCE:
            rigid.applyTorque(t);
            break;
        case PxForceMode::eIMPULSE:
            rigid.applyTorqueImpulse(t);
            break;
        case PxForceMode::eACCELERATION:
        case PxForceMode::eVELOCITY_CHANGE: {
            // The torque that gives this angular acceleration (or, as an impulse, this change).
            const btVector3 scaled = rigid.getInvInertiaTensorWorld().inverse() * t;
            // The acceleration goes into the torque accumulator, where Bullet multiplies by the
            // inverse inertia again. The velocity change is written directly, with the locks
            // applied by hand.
            if (mode == PxForceMode::eACCELERATION)
                rigid.applyTorque(scaled);
            else
                rigid.setAngularVelocity(rigid.getAngularVelocity() + t * rigid.getAngularFactor());
            break;
        }
    }
    if (autowake)
        rigid.activate(true);
}

void PxRigidBody::clearForce() {
    if (PxRigidActor* owner = BodyOwner()) {
        // clearForces wipes force and torque together, so the torque is copied first and put back.
        // The angular factor is applied to it a second time, which changes nothing as the factors
        // are 0 or 1.
        const btVector3 torque = owner->body->solid->getTotalTorque();
        owner->body->solid->clearForces();
        owner->body->solid->applyTorque(torque);
    }
}

void PxRigidBody::clearTorque() {
    if (PxRigidActor* owner = BodyOwner()) {
        // The mirror of clearForce: here the force is the part that survives.
        const btVector3 force = owner->body->solid->getTotalForce();
        owner->body->solid->clearForces();
        owner->body->solid->applyCentralForce(force);
    }
}

void PxRigidBody::setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value) {
    const PxRigidBodyFlags before = bodyFlags;
    bodyFlags = value ? (bodyFlags | flag) : (bodyFlags & ~static_cast<PxRigidBodyFlags>(flag));
    // Skipped when nothing changed, because UpdateMotionFlags zeroes the velocities and takes the
    // body out of the world and back. A child link has no body and just keeps the bit.
    if (before != bodyFlags && body)
        body->UpdateMotionFlags();
}

void PxRigidDynamic::setRigidDynamicLockFlag(PxRigidDynamicLockFlag::Enum flag, bool value) {
    setRigidDynamicLockFlags(value ? (lockFlags | flag) : (lockFlags & ~static_cast<PxRigidDynamicLockFlags>(flag)));
}

void PxRigidDynamic::setRigidDynamicLockFlags(PxRigidDynamicLockFlags flags) {
    lockFlags = flags;
    if (!body)
        return;
    // A locked axis gets factor 0 and a free one 1, along world axes. Locking linear Y alone gives
    // a linear factor of (1, 0, 1).
    auto free = [flags](PxU32 bit) { return (flags & bit) ? btScalar(0) : btScalar(1); };
    body->solid->setLinearFactor(btVector3(free(PxRigidDynamicLockFlag::eLOCK_LINEAR_X),
                                           free(PxRigidDynamicLockFlag::eLOCK_LINEAR_Y),
                                           free(PxRigidDynamicLockFlag::eLOCK_LINEAR_Z)));
    body->solid->setAngularFactor(btVector3(free(PxRigidDynamicLockFlag::eLOCK_ANGULAR_X),
                                            free(PxRigidDynamicLockFlag::eLOCK_ANGULAR_Y),
                                            free(PxRigidDynamicLockFlag::eLOCK_ANGULAR_Z)));
}

// Records the target and moves nothing by itself. It is refused with a log line unless the body is
// kinematic; a non-finite target is dropped and an earlier one stays.
void PxRigidDynamic::setKinematicTarget(const PxTransform& target) {
    if (!(bodyFlags & PxRigidBodyFlag::eKINEMATIC)) {
        Platform::Log(Platform::LogLevel::Error, "Physics: only a kinematic body takes a kinematic target.\n");
        return;
    }
    if (!UsablePose(target))
        return;
    kinematicTarget = target;
    hasKinematicTarget = true;
}

// Returns false and leaves target untouched when none has been set.
bool PxRigidDynamic::getKinematicTarget(PxTransform& target) const {
    if (!hasKinematicTarget)
        return false;
    target = kinematicTarget;
    return true;
}

void PxRigidDynamic::wakeUp() {
    if (body)
        body->solid->activate(true);
}

// A kinematic body doesn't report sleep, since UpdateMotionFlags turns deactivation off for it.
bool PxRigidDynamic::isSleeping() const {
    return body && !body->solid->isActive();
}

// [SECTION] Articulations and aggregates ---------------------------------------------------------

void PxArticulationJointBase::setParentPose(const PxTransform& next) {
    // An unchanged pose must not cost a rebuild, so it is compared bit for bit.
    if (!UsablePose(next) || std::memcmp(&next, &parentPose, sizeof next) == 0)
        return;
    parentPose = next;
    // The rebuild goes to the root's body and places this link and those below it anew, as
    // PartPose passes through this joint.
    child->ShapesChanged();
}

// The first link has no parent and becomes the root with the one Bullet body; later links get a
// joint and live inside that body.
PxArticulationLink* PxArticulation::createLink(PxArticulationLink* parent, const PxTransform& linkPose) {
    struct Link : PxArticulationLink {};
    // No parent is valid exactly when the list is empty. With one link present, a null parent
    // compares true with false and is refused. A parent from another articulation is refused too.
    if ((parent == nullptr) != links.empty() || (parent && &parent->getArticulation() != this)) {
        Platform::Log(Platform::LogLevel::Error,
                      "Physics: an articulation has one root link and links under its own links.\n");
        return nullptr;
    }
    auto* link = new Link;
    // Set before the root's BodyState is made, because its constructor reaches Parts, which reads
    // the articulation's links.
    link->articulation = this;
    link->aggregate = aggregate;
    link->scene = scene;
    // A world pose for the root, but a pose relative to the parent link for the others.
    const PxTransform usable = UsablePose(linkPose) ? linkPose : PxTransform(PxIdentity);
    if (!parent) {
        link->pose = usable;
        link->body = new BodyState(*link);
    } else {
        link->joint = new PxArticulationJointBase;
        link->joint->parent = parent;
        link->joint->child = link;
        link->joint->parentPose = usable;
        link->ShapesChanged();
    }
    // The root goes in first and stays at the front; LinkReleased recognises it by that position.
    links.push_back(link);
    return link;
}

// Runs before ~PxRigidActor, so the body, pose and scene are still there for LinkReleased to use.
PxArticulationLink::~PxArticulationLink() {
    // The shapes go with the body first, so the root's rebuild below no longer sees them.
    if (articulation)
        articulation->LinkReleased(this);
    // After LinkReleased, which reads this joint to hang the children under its parent.
    delete joint;
}

// Takes a dying link out of the articulation. Losing the root breaks it up, and the remaining
// links become plain data holders; losing another link closes the gap and rebuilds the root's
// body. When no links remain, the articulation deletes itself.
void PxArticulation::LinkReleased(PxArticulationLink* link) {
    const bool root = !links.empty() && links.front() == link;
    if (root) {
        // Without the root the body is gone: the other links keep their last pose and only data.
        for (PxArticulationLink* other : links)
            other->pose = other->getGlobalPose();
    }
    // Done after the poses were saved, since getGlobalPose finds the body through the root in this
    // list.
    std::erase(links, link);
    if (root) {
        for (PxArticulationLink* other : links) {
            delete other->joint;
            other->joint = nullptr;
        }
    } else {
        // The released link's children move up under its parent, keeping their place.
        for (PxArticulationLink* other : links) {
            if (other->joint && other->joint->parent == link) {
                // With the released link at (0, 1, 0) on its parent and the child at (0, 2, 0) on
                // the link, the child ends up at (0, 3, 0) on that parent, the same place in the
                // body.
                other->joint->parentPose = PxTransformMultiply(link->joint->parentPose, other->joint->parentPose);
                other->joint->parent = link->joint->parent;
            }
        }
    }
    if (root) {
        // Without an articulation BodyOwner returns nullptr for these links, so getGlobalPose
        // gives the pose saved above and the setters store values without touching a body.
        for (PxArticulationLink* other : links)
            other->articulation = nullptr;
        for (PxArticulationLink* other : links) {
            if (other->scene)
                other->scene->state->Forget(*other);
            other->scene = nullptr;
        }
        // The scene's list must not keep a pointer to the articulation, which is deleted below.
        if (scene)
            std::erase(scene->state->articulations, this);
        links.clear();
    } else {
        link->articulation = nullptr;
        // The shapes are taken off the link here, so ~PxRigidActor finds an empty list and doesn't
        // release them a second time.
        std::vector<PxShape*> shapes = std::move(link->shapes);
        link->shapes.clear();
        for (PxShape* shape : shapes) {
            if (scene)
                scene->state->ForgetShape(shape);
            shape->actor = nullptr;
            shape->release();
        }
        if (scene)
            scene->state->Forget(*link);
        // The link has left the list by now, so the rebuild leaves it out of both shape and mass.
        if (PxArticulationLink* rootLink = getRoot(); rootLink && rootLink->body)
            rootLink->body->Rebuild();
        // Tells ~PxRigidActor that the scene has already been dealt with.
        link->scene = nullptr;
    }
    // Nothing may touch the articulation after this; ~PxArticulationLink goes on with its own
    // joint only.
    if (links.empty())
        delete this;
}

// Fails when the actor is in an aggregate already or the limit is reached. The list holds plain
// pointers; ~PxRigidActor reports back through MemberReleased.
bool PxAggregate::addActor(PxRigidActor& actor) {
    if (actor.aggregate || members.size() >= maxActors)
        return false;
    actor.aggregate = this;
    members.push_back(&actor);
    return true;
}

bool PxAggregate::addArticulation(PxArticulation& articulation) {
    // All links or none: with a limit of 10 and 8 members, an articulation of 3 links makes 11 and
    // is refused whole.
    if (articulation.aggregate || members.size() + articulation.links.size() > maxActors)
        return false;
    articulation.aggregate = this;
    for (PxArticulationLink* link : articulation.links) {
        link->aggregate = this;
        members.push_back(link);
    }
    return true;
}

// The last member to go deletes the aggregate, so the caller must not use it afterwards.
void PxAggregate::MemberReleased(PxRigidActor* actor) {
    std::erase(members, actor);
    if (members.empty())
        delete this;
}

// [SECTION] Bullet bodies -------------------------------------------------------------------------

namespace detail {

// One count for all bodies. Pose compares it with poseStep to see whether its cached pose was
// checked in this step or the one before.
uint64_t stepsTaken = 0;

BodyState::BodyState(PxRigidActor& actor) : owner(actor) {
    // Mass 0 and no motion state, so the pose lives in the Bullet body's own transform. The empty
    // shape stands in until Rebuild finds real ones, as the body needs a shape at all times.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &empty);
    solid = std::make_unique<btRigidBody>(info);
    solid->setWorldTransform(ToBt(actor.pose));
    solid->setInterpolationWorldTransform(ToBt(actor.pose));
    // The way back from a Bullet object to this state. The user index beside it tells the solid
    // from the trigger, which carries the same pointer.
    solid->setUserPointer(this);
    solid->setUserIndex(SolidObject);
    solidShape = &empty;
    UpdateMotionFlags();
}

// Has to happen before the members go, because the Bullet world holds raw pointers to solid and
// trigger.
BodyState::~BodyState() {
    RemoveFromWorld();
}

// The static test comes first because a static actor is no PxRigidBody and the cast below would be
// invalid.
bool BodyState::IsKinematic() const {
    if (IsStatic())
        return false;
    return (static_cast<const PxRigidBody&>(owner).bodyFlags & PxRigidBodyFlag::eKINEMATIC) != 0;
}

// The actors whose shapes and mass make up this body: all links of an articulation, or just the
// owner.
std::vector<PxRigidActor*> BodyState::Parts() const {
    std::vector<PxRigidActor*> parts;
    if (owner.getType() == PxActorType::eARTICULATION_LINK) {
        for (PxArticulationLink* link : static_cast<PxArticulationLink&>(owner).articulation->links)
            parts.push_back(link);
    } else {
        parts.push_back(&owner);
    }
    return parts;
}

// Turns Bullet's child index into the shape it came from; Rebuild fills solidParts in the order of
// the compound's children. A lone shape has no compound and its index may be -1, so an index out
// of range means the first shape.
PxShape* BodyState::SolidShape(int childIndex) const {
    if (solidParts.empty())
        return nullptr;
    return childIndex >= 0 && childIndex < static_cast<int>(solidParts.size()) ? solidParts[childIndex]
                                                                               : solidParts.front();
}

// Returns the actor's pose and avoids the matrix-to-quaternion conversion where it can: first if
// it was checked in this step, then if the body slept through the last one, then if the transform
// still has the same bits.
PxTransform BodyState::Pose() const {
    if (poseKnown && poseStep == stepsTaken)
        return pose;
    // A body asleep after a step was asleep all through it (Bullet puts islands to sleep before
    // it integrates) and did not move; so with the pose checked after the step before, its
    // transform (a line away from the flags) goes unread. Only the layer moves a sleeping body,
    // and that forgets the pose.
    const bool checkedLastStep = poseStep + 1 == stepsTaken;
    // checkedLastStep had to be computed first, since it needs the old value.
    poseStep = stepsTaken;
    if (poseKnown && checkedLastStep && !solid->isActive() && !solid->isKinematicObject())
        return pose;
    // Compared bit for bit: the conversion gives the same bits for the same bits.
    const btTransform& current = solid->getWorldTransform();
    // Three scalars and not the whole btVector3, whose fourth one is padding here.
    auto same = [](const btVector3& a, const btVector3& b) { return std::memcmp(&a, &b, 3 * sizeof(btScalar)) == 0; };
    if (!poseKnown || !same(current.getOrigin(), poseSource.getOrigin()) ||
        !same(current.getBasis()[0], poseSource.getBasis()[0]) ||
        !same(current.getBasis()[1], poseSource.getBasis()[1]) ||
        !same(current.getBasis()[2], poseSource.getBasis()[2])) {
        poseSource = current;
        pose = ToPx(current);
        poseKnown = true;
    }
    return pose;
}

// SolidShape's counterpart for the trigger object, with the same fallback to the first shape.
PxShape* BodyState::TriggerShape(int childIndex) const {
    if (triggerParts.empty())
        return nullptr;
    return childIndex >= 0 && childIndex < static_cast<int>(triggerParts.size()) ? triggerParts[childIndex]
                                                                                 : triggerParts.front();
}

// Makes the Bullet shape for one PxShape, without its local pose. Rebuild leaves out a shape for
// which this returns nullptr.
std::unique_ptr<btCollisionShape> BodyState::MakeLeaf(const PxShape& shape) {
    PxBoxGeometry box;
    PxSphereGeometry sphere;
    PxTriangleMeshGeometry mesh;
    if (shape.getBoxGeometry(box)) {
        // The margin set below is at most half the smallest half extent: a plate of 0.5 x 0.02 x
        // 0.5 gets 0.01, while a cube with half extents of 0.5 gets 0.04.
        auto leaf = std::make_unique<btBoxShape>(ToBt(box.halfExtents));
        // Bullet keeps the margin inside the extents; a smaller one keeps the corners sharp.
        leaf->setMargin(std::min<btScalar>(
            btScalar(0.04), std::min({box.halfExtents.x, box.halfExtents.y, box.halfExtents.z}) * btScalar(0.5)));
        return leaf;
    }
    if (shape.getSphereGeometry(sphere))
        return std::make_unique<btSphereShape>(sphere.radius);
    if (shape.getTriangleMeshGeometry(mesh) && mesh.triangleMesh) {
        // The Bullet shape reads the mesh's arrays in place and builds its own search tree over
        // them, so the cost of a rebuild grows with the triangle count.
        auto* array = static_cast<btTriangleIndexVertexArray*>(mesh.triangleMesh->bulletMesh);
        const PxVec3& s = mesh.scale.scale;
        if (s.x == 1.0f && s.y == 1.0f && s.z == 1.0f)
            return std::make_unique<btBvhTriangleMeshShape>(array, true);
        return nullptr;
    }
    return nullptr;
}

// Builds the body's Bullet shapes afresh from the shapes of its parts. Solid and trigger shapes
// are sorted into two objects, then material and mass are set and the body goes back into the
// world if it was there.
void BodyState::Rebuild() {
    const bool wasInWorld = inWorld;
    PxScene* scene = owner.scene;
    if (scene)
        ++scene->state->bodyChanges;
    // Out of the world before the old shapes are freed, as Bullet's pairs and contacts still refer
    // to them.
    if (wasInWorld)
        RemoveFromWorld();
    // Until setCollisionShape below, the solid still points at a shape freed here, so nothing in
    // between may use it.
    ownedShapes.clear();
    solidParts.clear();
    triggerParts.clear();
    std::vector<std::pair<btTransform, btCollisionShape*>> solids, triggers;
    for (PxRigidActor* part : Parts()) {
        const PxTransform partPose = part->PartPose();
        for (PxShape* shape : part->shapes) {
            const bool simulated = shape->flags & PxShapeFlag::eSIMULATION_SHAPE;
            const bool triggering = shape->flags & PxShapeFlag::eTRIGGER_SHAPE;
            // A shape with neither flag stays attached but takes no part in collisions. One with
            // both flags counts as a trigger.
            if (!simulated && !triggering)
                continue;
            std::unique_ptr<btCollisionShape> leaf = MakeLeaf(*shape);
            if (!leaf)
                continue;
            // From shape to part to body: the result is the shape's place in the frame of the
            // body's owner.
            const btTransform local = ToBt(PxTransformMultiply(partPose, shape->localPose));
            (triggering ? triggers : solids).emplace_back(local, leaf.get());
            (triggering ? triggerParts : solidParts).push_back(shape);
            // Moving the unique_ptr doesn't move the shape, so the raw pointer stored in the list
            // stays valid.
            ownedShapes.push_back(std::move(leaf));
        }
    }
    // Turns a list into one Bullet shape: the empty shape, the lone leaf itself, or a compound.
    // Children are added in list order, which SolidShape and TriggerShape depend on.
    auto combine = [this](std::vector<std::pair<btTransform, btCollisionShape*>>& list) -> btCollisionShape* {
        if (list.empty())
            return &empty;
        // One shape at the body's origin needs no compound around it.
        if (list.size() == 1 && list[0].first == btTransform::getIdentity())
            return list[0].second;
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(list.size()));
        for (auto& [transform, leaf] : list)
            compound->addChildShape(transform, leaf);
        btCollisionShape* result = compound.get();
        // A Bullet compound doesn't own its children, so ownedShapes keeps both the leaves and the
        // compound alive.
        ownedShapes.push_back(std::move(compound));
        return result;
    };
    solidShape = combine(solids);
    solid->setCollisionShape(solidShape);
    // Bullet has one friction and restitution per object, so the first solid shape speaks for the
    // whole body, or the first trigger shape if there is no solid one.
    const PxMaterial* material = solidParts.empty() ? nullptr : solidParts.front()->material;
    if (!material && !triggerParts.empty())
        material = triggerParts.front()->material;
    if (material) {
        // Bullet takes a single friction number here, and the dynamic one is used.
        solid->setFriction(material->getDynamicFriction());
        solid->setRestitution(material->getRestitution());
    }
    // Triggers need an object of their own because Bullet switches contact response off per
    // object, not per child shape.
    if (triggers.empty()) {
        trigger.reset();
        triggerShape = nullptr;
    } else {
        triggerShape = combine(triggers);
        if (!trigger) {
            trigger = std::make_unique<btCollisionObject>();
            trigger->setUserPointer(this);
            trigger->setUserIndex(TriggerObject);
        }
        trigger->setCollisionShape(triggerShape);
        trigger->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                   (IsDynamic() ? 0 : btCollisionObject::CF_STATIC_OBJECT));
        // Bullet doesn't move a plain collision object along with the body, so its transform is
        // copied from the solid.
        trigger->setWorldTransform(solid->getWorldTransform());
    }
    // Before AddToWorld, because setGravity there multiplies by the mass of that moment.
    UpdateMass();
    if (wasInWorld && scene)
        AddToWorld();
}

// Sums mass and inertia over the parts, about the owner's origin, and hands them to Bullet. Static
// and kinematic bodies get 0, which Bullet reads as a body that forces can't move.
void BodyState::UpdateMass() {
    if (!IsDynamic()) {
        solid->setMassProps(0, btVector3(0, 0, 0));
        solid->updateInertiaTensor();
        return;
    }
    btScalar total = 0;
    btVector3 inertia(0, 0, 0);
    for (PxRigidActor* part : Parts()) {
        const PxTransform partPose = part->PartPose();
        const btMatrix3x3 rotation(ToBt(partPose.q));
        const btVector3 offset = ToBt(partPose.p);
        const btVector3 own = ToBt(part->inertia);
        // Diagonal of the rotated inertia plus the parallel-axis term. A part of mass 2 at (3, 0,
        // 0) adds 2 * (9 - 9) = 0 about x and 2 * 9 = 18 about y and z. Bullet takes three
        // diagonal values, so products of inertia are left out.
        for (int axis = 0; axis < 3; ++axis) {
            btScalar rotated = 0;
            for (int k = 0; k < 3; ++k)
                rotated += rotation[axis][k] * rotation[axis][k] * own[k];
            inertia[axis] += rotated + part->mass * (offset.length2() - offset[axis] * offset[axis]);
        }
        total += part->mass;
    }
    // A total of 0 would make Bullet treat a dynamic body as static, so it gets unit mass and
    // inertia.
    if (total <= 0) {
        total = 1;
        inertia = btVector3(1, 1, 1);
    }
    solid->setMassProps(total, inertia);
    // Refreshes the world-space inverse inertia, which addTorque reads, from the values just set.
    solid->updateInertiaTensor();
}

// Applies a change between static, kinematic and dynamic. The body leaves the world and returns
// because Bullet sorts it by kind on entry.
void BodyState::UpdateMotionFlags() {
    const bool wasInWorld = inWorld;
    if (owner.scene)
        ++owner.scene->state->bodyChanges;
    if (wasInWorld)
        RemoveFromWorld();
    int flags =
        solid->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (IsStatic())
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    else if (IsKinematic())
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    solid->setCollisionFlags(flags);
    // A kinematic body must not fall asleep. Bullet's setActivationState can't leave
    // DISABLE_DEACTIVATION, so the way back to a dynamic body uses the forced call.
    if (IsKinematic())
        solid->setActivationState(DISABLE_DEACTIVATION);
    else if (solid->getActivationState() == DISABLE_DEACTIVATION)
        solid->forceActivationState(ACTIVE_TAG);
    if (trigger)
        trigger->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                   (IsDynamic() ? 0 : btCollisionObject::CF_STATIC_OBJECT));
    UpdateMass();
    // Speed from the old kind of motion doesn't carry over, for instance when a falling body turns
    // kinematic.
    solid->setLinearVelocity(btVector3(0, 0, 0));
    solid->setAngularVelocity(btVector3(0, 0, 0));
    if (wasInWorld)
        AddToWorld();
}

// Does nothing if the body is in the world already, has no scene or has simulation disabled, so
// callers need not check first.
void BodyState::AddToWorld() {
    PxScene* scene = owner.scene;
    if (inWorld || !scene || (owner.actorFlags & PxActorFlag::eDISABLE_SIMULATION))
        return;
    btDiscreteDynamicsWorld& world = scene->state->world;
    // The broadphase filter reads the objects' attributes here; a change of motion kind or of
    // the shapes takes the body out of the world and back.
    solid->setUserIndex2(static_cast<int>(Attributes(false)));
    if (trigger)
        trigger->setUserIndex2(static_cast<int>(Attributes(true)));
    world.addRigidBody(solid.get());
    // Bullet turns the acceleration into a force with the body's current mass, so the mass has to
    // be set by now.
    solid->setGravity(world.getGravity());
    if (trigger) {
        world.addCollisionObject(trigger.get());
        // RemoveFromWorld takes this back by the same test on trigger, so the trigger may be made
        // or dropped only while the body is out of the world, as Rebuild does.
        ++scene->state->triggersInWorld;
    }
    ApplyDamping(scene->state->lastDt);
    inWorld = true;
}

void BodyState::RemoveFromWorld() {
    PxScene* scene = owner.scene;
    // The scene pointer must still be set when a body in the world is taken out; without it the
    // call does nothing.
    if (!inWorld || !scene)
        return;
    // Bullet frees the body's manifolds now; waiting reports keep their points.
    scene->state->CopyPendingPoints();
    btDiscreteDynamicsWorld& world = scene->state->world;
    world.removeRigidBody(solid.get());
    if (trigger) {
        world.removeCollisionObject(trigger.get());
        --scene->state->triggersInWorld;
    }
    inWorld = false;
    ++scene->state->membership;
}

void BodyState::ApplyDamping(float dt) {
    // A static actor has no damping, and a step of 0 would divide by zero below.
    if (owner.getType() == PxActorType::eRIGID_STATIC || dt <= 0.0f)
        return;
    // The owner's values count for the whole body, which for an articulation means the root's.
    const auto& rigid = static_cast<const PxRigidBody&>(owner);
    // PhysX scales velocity by 1 / (1 + dt c) per step, Bullet by (1 - d)^dt.
    auto convert = [dt](float c) {
        // Solves (1 - d)^dt = 1 / (1 + dt c) for d. With c = 0.5 and dt = 1/60 the step factor is
        // 0.99174; to the 60th power that is 0.608, so d is 0.392.
        return btScalar(1) - std::pow(btScalar(1) / (btScalar(1) + dt * c), btScalar(1) / dt);
    };
    solid->setDamping(convert(rigid.linearDamping), convert(rigid.angularDamping));
}

}  // namespace detail

// [SECTION] Mass ----------------------------------------------------------------------------------

bool PxRigidBodyExt::setMassAndUpdateInertia(PxRigidBody& body, PxReal mass, const PxVec3* massLocalPose,
                                             bool includeNonSimShapes) {
    // A bad mass leaves mass and inertia as they were, and false tells the caller so.
    if (!UsableSize(mass)) {
        Platform::Log(Platform::LogLevel::Error,
                      "Physics: a body's mass must be a positive number; it keeps its mass.\n");
        return false;
    }
    // One box or sphere of the body. Pieces are collected first because each one's share of the
    // mass depends on the total volume.
    struct Piece {
        float volume;
        btVector3 unitInertia;  // per unit mass, about the shape's centre
        PxTransform pose;
    };
    std::vector<Piece> pieces;
    float volume = 0.0f;
    // Boxes and spheres give volume; a triangle mesh adds none and so has no say in the inertia.
    for (PxShape* shape : body.shapes) {
        if (!includeNonSimShapes && !(shape->getFlags() & PxShapeFlag::eSIMULATION_SHAPE))
            continue;
        PxBoxGeometry box;
        PxSphereGeometry sphere;
        if (shape->getBoxGeometry(box)) {
            const PxVec3 h = box.halfExtents;
            // The sides are twice the half extents, hence 8, and the inertia per unit mass is (hy²
            // + hz²) / 3 about x. Half extents (1, 2, 3) give volume 48 and (4.33, 3.33, 1.67).
            const float v = 8.0f * h.x * h.y * h.z;
            pieces.push_back({v, btVector3(h.y * h.y + h.z * h.z, h.x * h.x + h.z * h.z, h.x * h.x + h.y * h.y) / 3.0f,
                              shape->getLocalPose()});
            volume += v;
        } else if (shape->getSphereGeometry(sphere)) {
            const float r = sphere.radius;
            // 4.18879 is 4π/3, and a solid sphere's inertia is 2/5 r² per unit mass. A radius of
            // 0.5 gives volume 0.524 and 0.1 on each axis.
            const float v = 4.18879020f * r * r * r;
            pieces.push_back({v, btVector3(1, 1, 1) * (0.4f * r * r), shape->getLocalPose()});
            volume += v;
        }
    }
    btVector3 inertia(0, 0, 0);
    // With no volume to share the mass out by, the body gets an inertia equal to its mass on each
    // axis, which keeps it able to turn.
    if (volume <= 0.0f) {
        inertia = btVector3(mass, mass, mass);
    } else {
        for (const Piece& piece : pieces) {
            // Uniform density: a mass of 8 over volumes 3 and 1 splits into 6 and 2.
            const float pieceMass = mass * piece.volume / volume;
            const btMatrix3x3 rotation(ToBt(piece.pose.q));
            const btVector3 offset = ToBt(piece.pose.p);
            for (int axis = 0; axis < 3; ++axis) {
                btScalar rotated = 0;
                for (int k = 0; k < 3; ++k)
                    rotated += rotation[axis][k] * rotation[axis][k] * piece.unitInertia[k];
                // Parallel-axis sum about the actor's origin as in UpdateMass, but per unit mass,
                // so pieceMass multiplies both terms.
                inertia[axis] += pieceMass * (rotated + offset.length2() - offset[axis] * offset[axis]);
            }
        }
    }
    // Written straight to the fields, so the Bullet body is updated once with both values and not
    // once per setter.
    body.mass = mass;
    body.inertia = ToPx(inertia);
    // On a link this recomputes the whole articulation, in which the values just stored are one
    // part.
    if (PxRigidActor* owner = body.BodyOwner())
        owner->body->UpdateMass();
    return true;
}

}  // namespace physx

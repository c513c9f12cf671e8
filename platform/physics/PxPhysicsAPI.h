// Our physics layer: the subset of PhysX 4.1's interface the engine's physics code calls, with
// PhysX's names, implemented on Bullet. Nothing above platform/ sees a Bullet header; the Bullet
// objects live behind the forward-declared detail types.
//
// How it maps onto Bullet:
// - A scene is a Bullet dynamics world without gravity; simulate(dt) steps it once by dt and
//   fetchResults delivers the contact and trigger reports of that step afterwards, on the calling
//   thread, so handlers may add and release actors, apply forces or release the scene.
// - An actor owns one Bullet body carrying its simulation shapes and, when it has trigger shapes,
//   a second collision object without contact response that follows it.
// - An articulation is one compound body: the root link owns the body and every child link is a
//   posed part of it (the joint's parent pose, relative to the parent link). Links never move
//   relative to the root.
// - The centre of mass stays at the actor's origin; inertia is summed from the shapes about it.
//   Friction uses the dynamic coefficient; friction and restitution of a pair are the averages
//   of the two materials (PhysX's default combine mode); no bounce below a relative speed of 2.
// - Contacts are tracked per shape pair from Bullet's manifolds, step to step: touch found,
//   persists and lost. Static-static, static-kinematic and kinematic-kinematic pairs and pairs
//   of two triggers are never made. Contact normals point from the second shape to the first.
// - Cooking is folded into PxPhysics::createTriangleMesh, which checks the description.
//
// Sections: flags and small types, materials and meshes, shapes, actors, articulations and
// aggregates, reports and callbacks, scene, physics, geometry queries.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/PhysicsTypes.h"

class btPersistentManifold;

namespace physx {

using PxU8 = uint8_t;
using PxU16 = uint16_t;
using PxU32 = uint32_t;
using PxReal = float;
using PxF32 = float;

namespace detail {
struct SceneState;
struct BodyState;
}  // namespace detail

class PxPhysics;
class PxScene;
class PxRigidActor;
class PxRigidBody;
class PxRigidDynamic;
class PxArticulation;
class PxArticulationLink;
class PxArticulationJointBase;
class PxAggregate;
class PxShape;
class PxRigidBodyExt;

// [SECTION] Flags and small types ----------------------------------------------------------------

struct PxActorFlag {
    enum Enum : PxU32 { eVISUALIZATION = 1, eDISABLE_GRAVITY = 2, eSEND_SLEEP_NOTIFIES = 4, eDISABLE_SIMULATION = 8 };
};
using PxActorFlags = PxU32;

struct PxShapeFlag {
    enum Enum : PxU32 { eSIMULATION_SHAPE = 1, eSCENE_QUERY_SHAPE = 2, eTRIGGER_SHAPE = 4, eVISUALIZATION = 8 };
};
using PxShapeFlags = PxU32;

struct PxRigidBodyFlag {
    enum Enum : PxU32 { eKINEMATIC = 1 };
};
using PxRigidBodyFlags = PxU32;

struct PxRigidDynamicLockFlag {
    enum Enum : PxU32 {
        eLOCK_LINEAR_X = 1,
        eLOCK_LINEAR_Y = 2,
        eLOCK_LINEAR_Z = 4,
        eLOCK_ANGULAR_X = 8,
        eLOCK_ANGULAR_Y = 16,
        eLOCK_ANGULAR_Z = 32,
    };
};
using PxRigidDynamicLockFlags = PxU32;

struct PxForceMode {
    enum Enum { eFORCE, eIMPULSE, eVELOCITY_CHANGE, eACCELERATION };
};

struct PxActorType {
    enum Enum { eRIGID_STATIC, eRIGID_DYNAMIC, eARTICULATION_LINK };
};

struct PxPairFlag {
    enum Enum : PxU32 {
        eSOLVE_CONTACT = 1,
        eMODIFY_CONTACTS = 2,
        eNOTIFY_TOUCH_FOUND = 4,
        eNOTIFY_TOUCH_PERSISTS = 8,
        eNOTIFY_TOUCH_LOST = 16,
        eNOTIFY_CONTACT_POINTS = 512,
        eDETECT_DISCRETE_CONTACT = 1024,
        eCONTACT_DEFAULT = eSOLVE_CONTACT | eDETECT_DISCRETE_CONTACT,
        eTRIGGER_DEFAULT = eNOTIFY_TOUCH_FOUND | eNOTIFY_TOUCH_LOST | eDETECT_DISCRETE_CONTACT,
    };
};
using PxPairFlags = PxU32;

struct PxFilterFlag {
    enum Enum : PxU32 { eDEFAULT = 0, eKILL = 1, eSUPPRESS = 2 };
};
using PxFilterFlags = PxU32;

// An object's filter attributes: its type in the low bits, then the kinematic and trigger bits.
struct PxFilterObjectType {
    enum Enum : PxU32 { eRIGID_STATIC = 0, eRIGID_DYNAMIC = 1, eARTICULATION = 2 };
};
struct PxFilterObjectFlag {
    enum Enum : PxU32 { eKINEMATIC = 16, eTRIGGER = 32 };
};
using PxFilterObjectAttributes = PxU32;
inline bool PxFilterObjectIsTrigger(PxFilterObjectAttributes attributes) {
    return (attributes & PxFilterObjectFlag::eTRIGGER) != 0;
}
inline bool PxFilterObjectIsKinematic(PxFilterObjectAttributes attributes) {
    return (attributes & PxFilterObjectFlag::eKINEMATIC) != 0;
}

struct PxFilterData {
    PxU32 word0 = 0, word1 = 0, word2 = 0, word3 = 0;
};

using PxSimulationFilterShader = PxFilterFlags (*)(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                                   PxFilterObjectAttributes attributes1, PxFilterData filterData1,
                                                   PxPairFlags& pairFlags, const void* constantBlock,
                                                   PxU32 constantBlockSize);

// Contact defaults for every pair, the trigger defaults for a pair with a trigger.
PxFilterFlags PxDefaultSimulationFilterShader(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                              PxFilterObjectAttributes attributes1, PxFilterData filterData1,
                                              PxPairFlags& pairFlags, const void* constantBlock,
                                              PxU32 constantBlockSize);

struct PxTolerancesScale {
    PxReal length = 1.0f;
    PxReal speed = 10.0f;
};

struct PxHitFlag {
    enum Enum : PxU16 { ePOSITION = 1, eNORMAL = 2, eUV = 8, eDEFAULT = ePOSITION | eNORMAL };
};
using PxHitFlags = PxU16;

// Pose arithmetic of the value types.
PxQuat operator*(const PxQuat& a, const PxQuat& b);
PxVec3 PxRotate(const PxQuat& q, const PxVec3& v);
// a then b in a's frame: rotation a.q * b.q, position a.p + a.q rotates b.p.
PxTransform PxTransformMultiply(const PxTransform& a, const PxTransform& b);
PxTransform PxTransformInverse(const PxTransform& t);

// [SECTION] Materials and meshes --------------------------------------------------------------

class PxMaterial {
public:
    void release();
    void setStaticFriction(PxReal value) { staticFriction = value; }
    void setDynamicFriction(PxReal value) { dynamicFriction = value; }
    void setRestitution(PxReal value) { restitution = value; }
    PxReal getStaticFriction() const { return staticFriction; }
    PxReal getDynamicFriction() const { return dynamicFriction; }
    PxReal getRestitution() const { return restitution; }

protected:
    // The layer's own classes reach these; nothing outside the layer does.
    friend class PxPhysics;
    friend class PxScene;
    friend class PxRigidActor;
    friend class PxRigidBody;
    friend class PxRigidDynamic;
    friend class PxArticulation;
    friend class PxArticulationLink;
    friend class PxArticulationJointBase;
    friend class PxAggregate;
    friend class PxShape;
    friend class PxRigidBodyExt;
    friend struct detail::SceneState;
    friend struct detail::BodyState;
    PxMaterial() = default;
    virtual ~PxMaterial() = default;

    PxReal staticFriction = 0.5f;
    PxReal dynamicFriction = 0.5f;
    PxReal restitution = 0.0f;
};

template <class T>
struct PxTypedStridedData {
    PxU32 stride = 0;
    const T* data = nullptr;
};

struct PxBoundedData {
    PxU32 count = 0;
    PxU32 stride = 0;
    const void* data = nullptr;
};

struct PxTriangleMeshDesc {
    PxBoundedData points;     // three floats per point
    PxBoundedData triangles;  // three 32-bit indices per triangle
    PxU32 flags = 0;
};

class PxTriangleMesh {
public:
    // Drops one reference; the shapes that use the mesh hold their own.
    void release();
    PxU32 getNbVertices() const { return static_cast<PxU32>(vertices.size() / 3); }
    PxU32 getNbTriangles() const { return static_cast<PxU32>(indices.size() / 3); }

private:
    // The layer's own classes reach these; nothing outside the layer does.
    friend class PxPhysics;
    friend class PxScene;
    friend class PxRigidActor;
    friend class PxRigidBody;
    friend class PxRigidDynamic;
    friend class PxArticulation;
    friend class PxArticulationLink;
    friend class PxArticulationJointBase;
    friend class PxAggregate;
    friend class PxShape;
    friend class PxRigidBodyExt;
    friend struct detail::SceneState;
    friend struct detail::BodyState;
    PxTriangleMesh() = default;
    ~PxTriangleMesh();
    void acquire() { ++references; }

    std::vector<float> vertices;
    std::vector<int> indices;
    void* bulletMesh = nullptr;  // btTriangleIndexVertexArray over the arrays above
    int references = 1;
};

struct PxMeshScale {
    PxVec3 scale{1.0f, 1.0f, 1.0f};
    PxQuat rotation{PxIdentity};
};

class PxTriangleMeshGeometry : public PxGeometry {
public:
    PxTriangleMeshGeometry() : PxGeometry(PxGeometryType::eTRIANGLEMESH) {}
    explicit PxTriangleMeshGeometry(PxTriangleMesh* mesh, const PxMeshScale& scaling = PxMeshScale(), PxU32 flags = 0)
        : PxGeometry(PxGeometryType::eTRIANGLEMESH), scale(scaling), meshFlags(flags), triangleMesh(mesh) {}

    PxMeshScale scale;
    PxU32 meshFlags = 0;
    PxTriangleMesh* triangleMesh = nullptr;
};

// [SECTION] Shapes --------------------------------------------------------------------------------

class PxRigidActor;

// One collider: geometry, local pose, flags and material. Exclusive to the actor it is attached
// to; reference counted (created with one, the actor holds another).
class PxShape {
public:
    void release();
    PxGeometryType::Enum getGeometryType() const { return type; }
    bool getBoxGeometry(PxBoxGeometry& out) const;
    bool getSphereGeometry(PxSphereGeometry& out) const;
    bool getTriangleMeshGeometry(PxTriangleMeshGeometry& out) const;
    // A geometry of the shape's own type with a usable size; anything else is refused with a message.
    void setGeometry(const PxGeometry& geometry);
    PxTransform getLocalPose() const { return localPose; }
    void setLocalPose(const PxTransform& pose);
    PxShapeFlags getFlags() const { return flags; }
    void setFlag(PxShapeFlag::Enum flag, bool value);
    void setFlags(PxShapeFlags value);
    PxMaterial* getMaterial() const { return material; }
    PxRigidActor* getActor() const { return actor; }

private:
    // The layer's own classes reach these; nothing outside the layer does.
    friend class PxPhysics;
    friend class PxScene;
    friend class PxRigidActor;
    friend class PxRigidBody;
    friend class PxRigidDynamic;
    friend class PxArticulation;
    friend class PxArticulationLink;
    friend class PxArticulationJointBase;
    friend class PxAggregate;
    friend class PxRigidBodyExt;
    friend struct detail::SceneState;
    friend struct detail::BodyState;
    PxShape() = default;
    ~PxShape();
    void Changed();

    // What the physics system reads every step first, side by side.
    PxGeometryType::Enum type = PxGeometryType::eINVALID;
    PxBoxGeometry box;
    PxSphereGeometry sphere;
    PxTransform localPose{PxIdentity};
    PxTriangleMeshGeometry mesh;
    PxShapeFlags flags = 0;
    PxMaterial* material = nullptr;
    PxRigidActor* actor = nullptr;
    int references = 1;
};

// [SECTION] Actors --------------------------------------------------------------------------------

class PxScene;
class PxAggregate;
class PxArticulation;

// Base of every actor; also the handle a physics component holds. Destroying an actor removes
// it from its scene and drops its shapes; release() does that.
class PxRigidActor {
public:
    virtual ~PxRigidActor();
    void release() { delete this; }

    PxActorType::Enum getType() const { return kind; }
    PxScene* getScene() const;
    PxTransform getGlobalPose() const;
    // Teleports the actor (a child link cannot be placed: its pose follows its root).
    void setGlobalPose(const PxTransform& pose, bool autowake = true);

    bool attachShape(PxShape& shape);
    void detachShape(PxShape& shape);
    PxU32 getNbShapes() const { return static_cast<PxU32>(shapes.size()); }
    PxU32 getShapes(PxShape** buffer, PxU32 bufferSize, PxU32 startIndex = 0) const;

    PxActorFlags getActorFlags() const { return actorFlags; }
    void setActorFlag(PxActorFlag::Enum flag, bool value);
    PxAggregate* getAggregate() const { return aggregate; }

    void* userData = nullptr;

protected:
    // The layer's own classes reach these; nothing outside the layer does.
    friend class PxPhysics;
    friend class PxScene;
    friend class PxRigidBody;
    friend class PxRigidDynamic;
    friend class PxArticulation;
    friend class PxArticulationLink;
    friend class PxArticulationJointBase;
    friend class PxAggregate;
    friend class PxShape;
    friend class PxRigidBodyExt;
    friend struct detail::SceneState;
    friend struct detail::BodyState;
    PxRigidActor() = default;

    // The actor whose Bullet body carries this actor's shapes: itself, or a child link's root.
    PxRigidActor* BodyOwner();
    // This actor's pose relative to its body owner.
    PxTransform PartPose() const;
    void ShapesChanged();

    PxActorType::Enum kind = PxActorType::eRIGID_STATIC;
    std::vector<PxShape*> shapes;
    PxActorFlags actorFlags = PxActorFlag::eVISUALIZATION;
    PxAggregate* aggregate = nullptr;
    PxScene* scene = nullptr;
    detail::BodyState* body = nullptr;  // null for a child link and for a stand-in without a back end
    PxTransform pose{PxIdentity};       // the pose while there is no body
    // Mass properties of this actor's own shapes, about its own origin.
    PxReal mass = 1.0f;
    PxVec3 inertia{1.0f, 1.0f, 1.0f};
};

class PxRigidBody : public PxRigidActor {
public:
    PxReal getMass() const { return mass; }
    PxVec3 getMassSpaceInertiaTensor() const { return inertia; }
    void setMass(PxReal value);
    void setMassSpaceInertiaTensor(const PxVec3& value);
    void setLinearDamping(PxReal value);
    void setAngularDamping(PxReal value);
    PxReal getLinearDamping() const { return linearDamping; }
    PxReal getAngularDamping() const { return angularDamping; }
    PxVec3 getLinearVelocity() const;
    PxVec3 getAngularVelocity() const;
    void setLinearVelocity(const PxVec3& velocity, bool autowake = true);
    void setAngularVelocity(const PxVec3& velocity, bool autowake = true);
    void addForce(const PxVec3& force, PxForceMode::Enum mode = PxForceMode::eFORCE, bool autowake = true);
    void addTorque(const PxVec3& torque, PxForceMode::Enum mode = PxForceMode::eFORCE, bool autowake = true);
    void clearForce();
    void clearTorque();
    PxRigidBodyFlags getRigidBodyFlags() const { return bodyFlags; }
    void setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value);

protected:
    // The layer's own classes reach these; nothing outside the layer does.
    friend class PxPhysics;
    friend class PxScene;
    friend class PxRigidActor;
    friend class PxRigidDynamic;
    friend class PxArticulation;
    friend class PxArticulationLink;
    friend class PxArticulationJointBase;
    friend class PxAggregate;
    friend class PxShape;
    friend class PxRigidBodyExt;
    friend struct detail::SceneState;
    friend struct detail::BodyState;
    PxRigidBody() = default;
    PxReal linearDamping = 0.0f;
    PxReal angularDamping = 0.05f;
    PxRigidBodyFlags bodyFlags = 0;
};

class PxRigidDynamic : public PxRigidBody {
public:
    PxRigidDynamicLockFlags getRigidDynamicLockFlags() const { return lockFlags; }
    void setRigidDynamicLockFlag(PxRigidDynamicLockFlag::Enum flag, bool value);
    void setRigidDynamicLockFlags(PxRigidDynamicLockFlags flags);
    // A kinematic body moves to the target in the next step; setGlobalPose leaves a pending target.
    void setKinematicTarget(const PxTransform& target);
    bool getKinematicTarget(PxTransform& target) const;
    void wakeUp();
    bool isSleeping() const;

protected:
    // The layer's own classes reach these; nothing outside the layer does.
    friend class PxPhysics;
    friend class PxScene;
    friend class PxRigidActor;
    friend class PxRigidBody;
    friend class PxArticulation;
    friend class PxArticulationLink;
    friend class PxArticulationJointBase;
    friend class PxAggregate;
    friend class PxShape;
    friend class PxRigidBodyExt;
    friend struct detail::SceneState;
    friend struct detail::BodyState;
    PxRigidDynamic() { kind = PxActorType::eRIGID_DYNAMIC; }
    PxRigidDynamicLockFlags lockFlags = 0;
    PxTransform kinematicTarget{PxIdentity};
    bool hasKinematicTarget = false;
};

class PxRigidStatic : public PxRigidActor {
public:
protected:
    // The layer's own classes reach these; nothing outside the layer does.
    friend class PxPhysics;
    friend class PxScene;
    friend class PxRigidActor;
    friend class PxRigidBody;
    friend class PxRigidDynamic;
    friend class PxArticulation;
    friend class PxArticulationLink;
    friend class PxArticulationJointBase;
    friend class PxAggregate;
    friend class PxShape;
    friend class PxRigidBodyExt;
    friend struct detail::SceneState;
    friend struct detail::BodyState;
    PxRigidStatic() { kind = PxActorType::eRIGID_STATIC; }
};

// [SECTION] Articulations and aggregates ---------------------------------------------------------

class PxArticulationLink;

// The joint that places a link in its parent link's frame: the parent pose is the child's pose
// there (the child pose stays the identity).
class PxArticulationJointBase {
public:
    PxArticulationLink& getParentArticulationLink() const { return *parent; }
    PxArticulationLink& getChildArticulationLink() const { return *child; }
    PxTransform getParentPose() const { return parentPose; }
    void setParentPose(const PxTransform& pose);
    PxTransform getChildPose() const { return PxTransform(PxIdentity); }

private:
    // The layer's own classes reach these; nothing outside the layer does.
    friend class PxPhysics;
    friend class PxScene;
    friend class PxRigidActor;
    friend class PxRigidBody;
    friend class PxRigidDynamic;
    friend class PxArticulation;
    friend class PxArticulationLink;
    friend class PxAggregate;
    friend class PxShape;
    friend class PxRigidBodyExt;
    friend struct detail::SceneState;
    friend struct detail::BodyState;
    PxArticulationLink* parent = nullptr;
    PxArticulationLink* child = nullptr;
    PxTransform parentPose{PxIdentity};
};

class PxArticulationLink : public PxRigidBody {
public:
    ~PxArticulationLink() override;
    // Null for the root link.
    PxArticulationJointBase* getInboundJoint() const { return joint; }
    PxArticulation& getArticulation() const { return *articulation; }

protected:
    // The layer's own classes reach these; nothing outside the layer does.
    friend class PxPhysics;
    friend class PxScene;
    friend class PxRigidActor;
    friend class PxRigidBody;
    friend class PxRigidDynamic;
    friend class PxArticulation;
    friend class PxArticulationJointBase;
    friend class PxAggregate;
    friend class PxShape;
    friend class PxRigidBodyExt;
    friend struct detail::SceneState;
    friend struct detail::BodyState;
    PxArticulationLink() { kind = PxActorType::eARTICULATION_LINK; }
    PxArticulation* articulation = nullptr;
    PxArticulationJointBase* joint = nullptr;
};

// Links that move as one body. Lives as long as one of its links.
class PxArticulation {
public:
    // The first link (no parent) is the root and places the whole body; a later link is placed
    // at `pose` in its parent's frame. A second root or a foreign parent is refused (null).
    PxArticulationLink* createLink(PxArticulationLink* parent, const PxTransform& pose);
    PxU32 getNbLinks() const { return static_cast<PxU32>(links.size()); }
    PxArticulationLink* getRoot() const { return links.empty() ? nullptr : links.front(); }
    PxScene* getScene() const { return scene; }
    PxAggregate* getAggregate() const { return aggregate; }

private:
    // The layer's own classes reach these; nothing outside the layer does.
    friend class PxPhysics;
    friend class PxScene;
    friend class PxRigidActor;
    friend class PxRigidBody;
    friend class PxRigidDynamic;
    friend class PxArticulationLink;
    friend class PxArticulationJointBase;
    friend class PxAggregate;
    friend class PxShape;
    friend class PxRigidBodyExt;
    friend struct detail::SceneState;
    friend struct detail::BodyState;
    PxArticulation() = default;
    void LinkReleased(PxArticulationLink* link);

    std::vector<PxArticulationLink*> links;
    PxScene* scene = nullptr;
    PxAggregate* aggregate = nullptr;
};

// A group of actors (or one articulation) with a shared broad-phase entry in PhysX; here only
// membership. Lives as long as one of its members.
class PxAggregate {
public:
    bool addActor(PxRigidActor& actor);
    bool addArticulation(PxArticulation& articulation);
    PxU32 getNbActors() const { return static_cast<PxU32>(members.size()); }
    PxU32 getMaxNbActors() const { return maxActors; }
    bool getSelfCollision() const { return selfCollision; }

private:
    // The layer's own classes reach these; nothing outside the layer does.
    friend class PxPhysics;
    friend class PxScene;
    friend class PxRigidActor;
    friend class PxRigidBody;
    friend class PxRigidDynamic;
    friend class PxArticulation;
    friend class PxArticulationLink;
    friend class PxArticulationJointBase;
    friend class PxShape;
    friend class PxRigidBodyExt;
    friend struct detail::SceneState;
    friend struct detail::BodyState;
    PxAggregate() = default;
    void MemberReleased(PxRigidActor* actor);

    std::vector<PxRigidActor*> members;
    PxU32 maxActors = 0;
    bool selfCollision = false;
};

// [SECTION] Reports and callbacks ------------------------------------------------------------

struct PxContactPairHeader {
    PxRigidActor* actors[2] = {nullptr, nullptr};
    PxU16 flags = 0;
};

struct PxContactPair {
    PxShape* shapes[2] = {nullptr, nullptr};
    PxU8 contactCount = 0;
    PxPairFlags events = 0;  // the touch bits of this report
    PxU16 flags = 0;
    // Copies up to bufferSize of the pair's points; returns how many.
    PxU32 extractContacts(PxContactPairPoint* buffer, PxU32 bufferSize) const;

    const PxContactPairPoint* points = nullptr;
    // The layer's reports read their points from the step's manifolds (these, in order) when a
    // callback extracts them, as PhysX decodes its contact stream; until then `points` is null.
    const btPersistentManifold* const* manifolds = nullptr;
    PxU32 manifoldCount = 0;
};

struct PxTriggerPair {
    PxShape* triggerShape = nullptr;
    PxRigidActor* triggerActor = nullptr;
    PxShape* otherShape = nullptr;
    PxRigidActor* otherActor = nullptr;
    PxPairFlag::Enum status = PxPairFlag::eNOTIFY_TOUCH_FOUND;
    PxU8 flags = 0;
};

class PxSimulationEventCallback {
public:
    // One call per actor pair with its shape pairs.
    virtual void onContact(const PxContactPairHeader& header, const PxContactPair* pairs, PxU32 count) = 0;
    virtual void onTrigger(PxTriggerPair* pairs, PxU32 count) = 0;
    // The layer's own: asked as each step begins. False, and the step builds no contact reports
    // (no onContact after it); touches are still followed, so found, persists and lost stay
    // right for the steps whose reports are wanted.
    virtual bool wantsContactReports() const { return true; }
    virtual ~PxSimulationEventCallback() = default;
};

// [SECTION] Scene ------------------------------------------------------------------------------

// Stands in for PhysX's worker threads: the Bullet world steps on the calling thread.
class PxDefaultCpuDispatcher {
public:
    void release() { delete this; }
    PxU32 getWorkerCount() const { return workers; }

private:
    // The layer's own classes reach these; nothing outside the layer does.
    friend class PxPhysics;
    friend class PxScene;
    friend class PxRigidActor;
    friend class PxRigidBody;
    friend class PxRigidDynamic;
    friend class PxArticulation;
    friend class PxArticulationLink;
    friend class PxArticulationJointBase;
    friend class PxAggregate;
    friend class PxShape;
    friend class PxRigidBodyExt;
    friend struct detail::SceneState;
    friend struct detail::BodyState;
    friend PxDefaultCpuDispatcher* PxDefaultCpuDispatcherCreate(PxU32 numThreads);
    PxU32 workers = 0;
};
PxDefaultCpuDispatcher* PxDefaultCpuDispatcherCreate(PxU32 numThreads);

struct PxSceneDesc {
    explicit PxSceneDesc(const PxTolerancesScale& scale) : tolerances(scale) {}
    PxTolerancesScale tolerances;
    PxVec3 gravity;
    PxSimulationEventCallback* simulationEventCallback = nullptr;
    PxSimulationFilterShader filterShader = PxDefaultSimulationFilterShader;
    PxDefaultCpuDispatcher* cpuDispatcher = nullptr;
};

class PxScene {
public:
    // Safe inside a report handler: the remaining reports are dropped and the scene goes once
    // delivery ends. Actors still in the scene are removed (they stay valid).
    void release();
    bool addActor(PxRigidActor& actor);
    void removeActor(PxRigidActor& actor);
    bool addArticulation(PxArticulation& articulation);
    void removeArticulation(PxArticulation& articulation);
    PxU32 getNbActors() const;
    void setGravity(const PxVec3& gravity);
    PxVec3 getGravity() const;
    void setSimulationEventCallback(PxSimulationEventCallback* callback);
    PxSimulationEventCallback* getSimulationEventCallback() const;
    // One step of dt.
    void simulate(PxReal dt, void* completionTask = nullptr, void* scratchMemBlock = nullptr,
                  PxU32 scratchMemBlockSize = 0, bool controlSimulation = true);
    // Delivers the reports of the last step; always complete (the step ran in simulate).
    bool fetchResults(bool block = false);

private:
    // The layer's own classes reach these; nothing outside the layer does.
    friend class PxPhysics;
    friend class PxRigidActor;
    friend class PxRigidBody;
    friend class PxRigidDynamic;
    friend class PxArticulation;
    friend class PxArticulationLink;
    friend class PxArticulationJointBase;
    friend class PxAggregate;
    friend class PxShape;
    friend class PxRigidBodyExt;
    friend struct detail::SceneState;
    friend struct detail::BodyState;
    explicit PxScene(const PxSceneDesc& desc);
    ~PxScene();

    detail::SceneState* state = nullptr;
};

// [SECTION] Physics --------------------------------------------------------------------------

class PxPhysics {
public:
    void release() { delete this; }
    const PxTolerancesScale& getTolerancesScale() const { return tolerances; }
    PxScene* createScene(const PxSceneDesc& desc);
    PxMaterial* createMaterial(PxReal staticFriction, PxReal dynamicFriction, PxReal restitution);
    // Null, with a message, for a geometry without a usable size (zero, negative, NaN, a mesh
    // without triangles) or without a material.
    PxShape* createShape(const PxGeometry& geometry, const PxMaterial& material, bool isExclusive = true,
                         PxShapeFlags flags = PxShapeFlag::eVISUALIZATION | PxShapeFlag::eSCENE_QUERY_SHAPE |
                                              PxShapeFlag::eSIMULATION_SHAPE);
    PxRigidDynamic* createRigidDynamic(const PxTransform& pose);
    PxRigidStatic* createRigidStatic(const PxTransform& pose);
    PxArticulation* createArticulation();
    PxAggregate* createAggregate(PxU32 maxActors, bool enableSelfCollision);
    // Null, with a message, for an empty description, non-finite points, indices out of range or
    // only degenerate triangles (degenerate ones are dropped).
    PxTriangleMesh* createTriangleMesh(const PxTriangleMeshDesc& desc);

private:
    // The layer's own classes reach these; nothing outside the layer does.
    friend class PxScene;
    friend class PxRigidActor;
    friend class PxRigidBody;
    friend class PxRigidDynamic;
    friend class PxArticulation;
    friend class PxArticulationLink;
    friend class PxArticulationJointBase;
    friend class PxAggregate;
    friend class PxShape;
    friend class PxRigidBodyExt;
    friend struct detail::SceneState;
    friend struct detail::BodyState;
    friend PxPhysics* PxCreatePhysics(const PxTolerancesScale& scale);
    explicit PxPhysics(const PxTolerancesScale& scale) : tolerances(scale) {}
    PxTolerancesScale tolerances;
};

PxPhysics* PxCreatePhysics(const PxTolerancesScale& scale = PxTolerancesScale());

class PxRigidBodyExt {
public:
    // Mass from the shapes' volumes at uniform density; inertia about the actor's origin.
    // Trigger shapes (and other non-simulation shapes) are left out unless asked for. A mass that
    // is not a positive number is refused with a message.
    static bool setMassAndUpdateInertia(PxRigidBody& body, PxReal mass, const PxVec3* massLocalPose = nullptr,
                                        bool includeNonSimShapes = false);
};

// [SECTION] Geometry queries -----------------------------------------------------------------

struct PxQueryHit {
    PxRigidActor* actor = nullptr;
    PxShape* shape = nullptr;
    PxU32 faceIndex = 0xFFFFFFFFu;
};

struct PxLocationHit : PxQueryHit {
    PxHitFlags flags = 0;
    PxVec3 position;
    PxVec3 normal;
    PxF32 distance = 3.4028235e38f;
};

struct PxRaycastHit : PxLocationHit {
    PxReal u = 0.0f;
    PxReal v = 0.0f;
};

struct PxSweepHit : PxLocationHit {
    PxU32 padTo16Bytes = 0;
};

// Queries against one box or sphere (other geometry never hits). A start inside the shape is a
// hit at distance 0 with the normal against the direction.
class PxGeometryQuery {
public:
    static PxU32 raycast(const PxVec3& origin, const PxVec3& unitDir, const PxGeometry& geometry,
                         const PxTransform& pose, PxReal maxDist, PxHitFlags hitFlags, PxU32 maxHits,
                         PxRaycastHit* rayHits);
    static bool sweep(const PxVec3& unitDir, PxReal maxDist, const PxGeometry& geometry0, const PxTransform& pose0,
                      const PxGeometry& geometry1, const PxTransform& pose1, PxSweepHit& sweepHit,
                      PxHitFlags hitFlags = PxHitFlag::eDEFAULT, PxReal inflation = 0.0f);
};

}  // namespace physx

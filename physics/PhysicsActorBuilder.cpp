// Physics actor construction: a lone entity becomes one rigid actor (dynamic, static, kinematic
// or trigger) with its box, sphere and triangle-mesh colliders; a tree of entities with physics
// becomes one articulation (one compound body) whose links are the entities the build reaches.
// Bad content (sizes that are not positive numbers, meshes that cannot be built, unknown body
// kinds) is reported and leaves the entity without an actor.
#include <cmath>

#include "assets/AssetManager.h"
#include "assets/Mesh.h"
#include "components/PhysicsComponent.h"
#include "components/TransformComponent.h"
#include "ecs/World.h"
#include "physics/PhysicsSystem.h"
#include "platform/Log.h"

namespace BK::System {

using Component::PhysicsComponent;
using namespace physx;

namespace {

// Stores the id as the pointer value itself: entity 7 becomes the address 7. It points to no
// object, so it may be cast back to an id but never dereferenced. Links of entities without
// physics carry null instead.
void* UserData(Entity entity) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(entity));
}

bool HasColliders(const PhysicsComponent& component) {
    return !component.m_boxes.empty() || !component.m_spheres.empty() || !component.m_meshes.empty();
}

void Damp(PxRigidBody& body, const PhysicsComponent& component) {
    body.setLinearDamping(component.linearDamping);
    body.setAngularDamping(component.angularDamping);
}

// The %llu in the log messages needs exactly this type, whatever the width of Entity.
unsigned long long Id(Entity entity) {
    return static_cast<unsigned long long>(entity);
}

}  // namespace

// Must run before MakeShapes, which dereferences the material. An existing material is updated in
// place, so a rebuild picks up edited friction and restitution without creating a second one.
void PhysicsSystem::PrepareMaterial(PhysicsComponent& component) {
    if (component.material) {
        component.material->setStaticFriction(component.staticFriction);
        component.material->setDynamicFriction(component.dynamicFriction);
        component.material->setRestitution(component.restitution);
    } else {
        component.material =
            physics->createMaterial(component.staticFriction, component.dynamicFriction, component.restitution);
    }
}

// Builds one triangle-mesh shape, or returns null with a message when the model or its triangle
// mesh is missing. The caller owns the reference of the returned shape. createShape itself may
// also give null, which MakeShapes treats as a failure.
PxShape* PhysicsSystem::MakeMeshShape(const std::string& path, const Math::Vec3& worldScale, bool trigger,
                                      const PxMaterial& material) {
    Manager::AssetManager* assets = Manager::AssetManager::Current();
    Asset::Mesh* mesh = assets ? assets->GetModel(path) : nullptr;
    if (!mesh) {
        Platform::Log(Platform::LogLevel::Error, "Physics: no mesh \"%s\" to build a mesh collider from.\n",
                      path.c_str());
        return nullptr;
    }
    // The world scale is multiplied into the points because the geometry below is created without
    // a scale. A vertex at (1, 2, 3) under scale (2, 1, 1) is stored as (2, 2, 3).
    std::vector<float> points;
    points.reserve(mesh->vertices.size() * 3);
    for (const Asset::Vertex& vertex : mesh->vertices) {
        points.push_back(vertex.position.x * worldScale.x);
        points.push_back(vertex.position.y * worldScale.y);
        points.push_back(vertex.position.z * worldScale.z);
    }
    PxTriangleMeshDesc desc;
    // The stride of 12 bytes is three 4-byte values: x, y, z for a point, three indices for a
    // triangle. A cube of 8 vertices and 36 indices gives 8 points and 12 triangles.
    desc.points = {static_cast<PxU32>(mesh->vertices.size()), 12, points.data()};
    desc.triangles = {static_cast<PxU32>(mesh->indices.size() / 3), 12, mesh->indices.data()};
    PxTriangleMesh* triangles = physics->createTriangleMesh(desc);
    // Comes after createTriangleMesh because desc points straight into the mesh's index array, and
    // before the null check so that a failed build unloads the mesh too.
    mesh->Unload();
    if (!triangles) {
        Platform::Log(Platform::LogLevel::Error, "Physics: the mesh \"%s\" gives no collider.\n", path.c_str());
        return nullptr;
    }
    PxShape* shape = physics->createShape(PxTriangleMeshGeometry(triangles), material);
    triangles->release();  // the shape keeps it
    if (shape && trigger) {
        // PhysX does not let a shape be a simulation shape and a trigger at once, so the
        // simulation flag has to be cleared before the trigger flag is set.
        shape->setFlag(PxShapeFlag::eSIMULATION_SHAPE, false);
        shape->setFlag(PxShapeFlag::eTRIGGER_SHAPE, true);
    }
    return shape;
}

// All or nothing: on success shapes holds one owned reference per shape, to be handed to
// AttachAll; on failure the shapes made so far are released, the list is emptied and hasMesh is
// false. Boxes and spheres use the scale passed in, while meshes use the entity's world scale.
// With withMeshes false, mesh colliders are skipped without counting as a failure.
bool PhysicsSystem::MakeShapes(PhysicsComponent& component, Entity entity, const Math::Vec3& scale, bool trigger,
                               bool withMeshes, std::vector<PxShape*>& shapes, bool& hasMesh) {
    hasMesh = false;
    const PxMaterial& material = *component.material;
    auto add = [&](const PxGeometry& geometry, const PxTransform& offset) {
        PxShape* shape = physics->createShape(geometry, material);
        if (!shape)
            return false;
        shape->setLocalPose(offset);
        if (trigger) {
            shape->setFlag(PxShapeFlag::eSIMULATION_SHAPE, false);
            shape->setFlag(PxShapeFlag::eTRIGGER_SHAPE, true);
        }
        shapes.push_back(shape);
        return true;
    };
    bool made = true;
    for (const Component::BoxCollider& box : component.m_boxes) {
        const PxVec3& h = box.geometry.halfExtents;
        // Once one collider has failed, the short circuit keeps further ones from being created.
        // Half extents (0.5, 0.5, 0.5) under scale (2, 1, 4) become (1, 0.5, 2); the offset is
        // used unscaled.
        made = made && add(PxBoxGeometry(h.x * scale.x, h.y * scale.y, h.z * scale.z), box.offset);
    }
    // A sphere has a single radius, so only the x scale counts: radius 0.5 under scale (2, 3, 4)
    // becomes 1.
    for (const Component::SphereCollider& sphere : component.m_spheres)
        made = made && add(PxSphereGeometry(sphere.geometry.radius * scale.x), sphere.offset);
    if (withMeshes && made) {
        const Math::Vec3 worldScale = WorldScale(entity);
        for (const Component::MeshCollider& collider : component.m_meshes) {
            PxShape* shape = MakeMeshShape(collider.path, worldScale, trigger, material);
            if (!shape) {
                made = false;
                break;
            }
            shapes.push_back(shape);
            hasMesh = true;
        }
    }
    if (made)
        return true;
    Platform::Log(Platform::LogLevel::Error,
                  "Physics: entity %llu has a collider that cannot be built (sizes must be positive numbers, meshes "
                  "need triangles); it gets no collision shapes.\n",
                  Id(entity));
    for (PxShape* shape : shapes)
        shape->release();
    shapes.clear();
    hasMesh = false;
    return false;
}

// attachShape takes a reference of its own, so the creation reference is dropped here and the
// shape then lives as long as the actor holds it. The list is cleared because its pointers are no
// longer owned.
void PhysicsSystem::AttachAll(PxRigidActor& actor, std::vector<PxShape*>& shapes) {
    for (PxShape* shape : shapes) {
        actor.attachShape(*shape);
        shape->release();
    }
    shapes.clear();
}

// Called for an entity without a parent and without physics below it. It does not add the actor to
// the scene: the caller does, after checking component.actor, which stays null on the early
// returns.
void PhysicsSystem::CreateSingleActor(PhysicsComponent& component, Entity entity) {
    const PxTransform pose = LocalPose(entity);
    PxRigidActor* actor = nullptr;
    // Without colliders the body kind is not looked at: the entity gets a dynamic body with its
    // mass and damping but no shapes.
    if (!HasColliders(component)) {
        PxRigidDynamic* body = physics->createRigidDynamic(pose);
        body->setActorFlag(PxActorFlag::eVISUALIZATION, false);
        PxRigidBodyExt::setMassAndUpdateInertia(*body, component.mass, nullptr, false);
        Damp(*body, component);
        actor = body;
    } else {
        const uint32_t colType = component.colType;
        // Kinds 0 to 3 are built: 0 dynamic, 1 static, 2 kinematic, 3 a static body with trigger
        // shapes. Kind 4 gets no actor and no message; larger values are reported.
        if (colType > 3) {
            if (colType != 4)
                Platform::Log(Platform::LogLevel::Error,
                              "Physics: entity %llu has the unknown body kind %u; it gets no actor.\n", Id(entity),
                              colType);
            return;
        }
        PrepareMaterial(component);
        // The entity has no parent here, so its own scale is also its world scale.
        const Math::Vec3 scale = mWorld->GetComponent<Component::TransformComponent>(entity).scale;
        std::vector<PxShape*> shapes;
        bool hasMesh = false;
        if (!MakeShapes(component, entity, scale, colType == 3, true, shapes, hasMesh))
            return;
        if (colType == 0 || colType == 2) {
            PxRigidDynamic* body = physics->createRigidDynamic(pose);
            body->setActorFlag(PxActorFlag::eVISUALIZATION, false);
            body->setRigidDynamicLockFlag(PxRigidDynamicLockFlag::eLOCK_ANGULAR_X, component.lockAxisX);
            body->setRigidDynamicLockFlag(PxRigidDynamicLockFlag::eLOCK_ANGULAR_Y, component.lockAxisY);
            body->setRigidDynamicLockFlag(PxRigidDynamicLockFlag::eLOCK_ANGULAR_Z, component.lockAxisZ);
            body->setRigidDynamicLockFlag(PxRigidDynamicLockFlag::eLOCK_LINEAR_X, component.lockLinearX);
            body->setRigidDynamicLockFlag(PxRigidDynamicLockFlag::eLOCK_LINEAR_Y, component.lockLinearY);
            body->setRigidDynamicLockFlag(PxRigidDynamicLockFlag::eLOCK_LINEAR_Z, component.lockLinearZ);
            // A triangle mesh cannot move freely: its body becomes kinematic.
            if (colType == 2 || hasMesh) {
                // Set before the shapes are attached, because PhysX rejects a triangle mesh as a
                // simulation shape on a dynamic body that is not kinematic. The kind is written
                // back, so a component of kind 0 with a mesh reads 2 from now on and skips the
                // mass step below.
                body->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
                component.colType = 2;
            }
            AttachAll(*body, shapes);
            // Runs after AttachAll because the inertia is computed from the attached shapes.
            // Kinematic bodies are left out: they are not moved by forces, and PhysX cannot derive
            // inertia from triangle meshes.
            if (component.colType != 2)
                PxRigidBodyExt::setMassAndUpdateInertia(*body, component.mass, nullptr, false);
            Damp(*body, component);
            actor = body;
        } else {
            PxRigidStatic* body = physics->createRigidStatic(pose);
            AttachAll(*body, shapes);
            actor = body;
        }
    }
    // Reached only when an actor was made. The links run both ways: the component finds its actor,
    // and the actor's userData gives the entity back.
    component.actorEntity = entity;
    actor->userData = UserData(entity);
    component.actor = actor;
}

bool PhysicsSystem::HasPhysicsInSubtree(Entity entity) {
    if (mWorld->HasComponent<PhysicsComponent>(entity))
        return true;
    for (Entity child : mWorld->Entities().GetChildren(entity)) {
        if (HasPhysicsInSubtree(child))
            return true;
    }
    return false;
}

// Adds a link for the child below parentLink, then recurses into those of its children that have
// physics. The child itself may lack physics: it then gets a bare link with null userData, which
// keeps the chain connected for the entities below it.
void PhysicsSystem::AddChildColliders(PxArticulation* articulation, PxArticulationLink* parentLink, Entity child) {
    PxArticulationLink* link = articulation->createLink(parentLink, LocalPose(child));
    if (!link)
        return;
    link->setActorFlag(PxActorFlag::eVISUALIZATION, false);
    if (!mWorld->HasComponent<PhysicsComponent>(child)) {
        link->userData = nullptr;
    } else {
        PhysicsComponent& component = mWorld->GetComponent<PhysicsComponent>(child);
        component.Release();  // a stale actor would otherwise stay in the scene unowned
        component.actor = link;
        component.actorEntity = child;
        link->userData = UserData(child);
        component.dirty = false;
        if (HasColliders(component)) {
            PrepareMaterial(component);
            const bool trigger = component.colType == 3;
            std::vector<PxShape*> shapes;
            bool hasMesh = false;
            // Trigger links are built without their mesh colliders, hence !trigger. If a collider
            // fails, the link stays in the articulation without shapes, so the entities below it
            // can still be joined.
            if (MakeShapes(component, child, WorldScale(child), trigger, !trigger, shapes, hasMesh)) {
                if (hasMesh) {
                    // As for a lone body, the kinematic flag has to be set before the mesh shapes
                    // are attached.
                    link->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
                    component.colType = 2;
                }
                AttachAll(*link, shapes);
            }
            if (component.colType != 2)
                PxRigidBodyExt::setMassAndUpdateInertia(*link, component.mass, nullptr, false);
        }
        Damp(*link, component);
    }
    const auto& grandchildren = mWorld->Entities().GetChildren(child);
    bool physicsBelow = false;
    for (Entity grandchild : grandchildren)
        physicsBelow = physicsBelow || HasPhysicsInSubtree(grandchild);
    if (!physicsBelow)
        return;
    // Here a grandchild without physics is skipped together with everything below it. In a tree A
    // > B > C > D > E where only B and D lack physics, A, B and C get links, the recursion stops
    // at D, and E is left for MarkUnreached.
    for (Entity grandchild : std::vector<Entity>(grandchildren)) {
        if (mWorld->HasComponent<PhysicsComponent>(grandchild))
            AddChildColliders(articulation, link, grandchild);
    }
}

// Call this after the last createLink: PhysX does not accept new links once the articulation is in
// a scene.
void PhysicsSystem::FinishArticulation(PxArticulation* articulation) {
    PxAggregate* aggregate = physics->createAggregate(64, false);
    aggregate->addArticulation(*articulation);
    scene->addArticulation(*articulation);
}

// Must run after the links are made, since a null actor is how it recognises an entity the build
// passed over. It walks the whole subtree; the unreached set limits the warning to one per entity,
// and together with the cleared dirty flag makes CreateActor return early for it.
void PhysicsSystem::MarkUnreached(Entity root) {
    for (Entity child : mWorld->Entities().GetChildren(root)) {
        if (mWorld->HasComponent<PhysicsComponent>(child)) {
            PhysicsComponent& component = mWorld->GetComponent<PhysicsComponent>(child);
            if (!component.actor && !unreached.contains(child)) {
                Platform::Log(Platform::LogLevel::Warning,
                              "Physics: entity %llu sits below an entity without physics inside a physics tree; it "
                              "gets no actor until play stops.\n",
                              Id(child));
                component.dirty = false;
                unreached.insert(child);
            }
        }
        MarkUnreached(child);
    }
}

// Takes one of three ways: a root with no physics below becomes a single actor, a root with
// physics below becomes an articulation, and an entity with a parent has its whole tree built from
// the topmost ancestor. One call can therefore give actors to many entities; later calls for those
// return at the check below.
void PhysicsSystem::CreateActor(Entity entity) {
    if (!physics || !scene || !mWorld->HasComponent<PhysicsComponent>(entity))
        return;
    PhysicsComponent& component = mWorld->GetComponent<PhysicsComponent>(entity);
    // Once built in this play run (also as nothing, for an unreached descendant), never again.
    if (component.actor || (!component.dirty && unreached.contains(entity)))
        return;
    SyncedOf(entity) = Synced();  // a new actor agrees with nothing yet
    const BKCS::EntityManager& entities = mWorld->Entities();
    const Entity parent = entities.GetParent(entity);

    if (parent == BKCS::NoEntity) {
        bool physicsBelow = false;
        for (Entity child : entities.GetChildren(entity))
            physicsBelow = physicsBelow || HasPhysicsInSubtree(child);
        if (!physicsBelow) {
            CreateSingleActor(component, entity);
            // A refused kind or a failed collider leaves the actor null, so there is nothing to
            // add.
            if (component.actor)
                scene->addActor(*component.actor);
            component.dirty = false;
            return;
        }
        PxArticulation* articulation = physics->createArticulation();
        PxArticulationLink* root = articulation->createLink(nullptr, LocalPose(entity));
        component.actor = root;
        component.actorEntity = entity;
        root->userData = UserData(entity);
        if (HasColliders(component)) {
            PrepareMaterial(component);
            const bool trigger = component.colType == 3;
            const Math::Vec3 scale = mWorld->GetComponent<Component::TransformComponent>(entity).scale;
            std::vector<PxShape*> shapes;
            bool hasMesh = false;
            if (MakeShapes(component, entity, scale, trigger, !trigger, shapes, hasMesh)) {
                if (hasMesh) {
                    root->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
                    component.colType = 2;
                }
                AttachAll(*root, shapes);
            }
            if (component.colType != 2)
                PxRigidBodyExt::setMassAndUpdateInertia(*root, component.mass, nullptr, false);
        }
        Damp(*root, component);
        // Every direct child gets a link, with or without physics; the stricter test applies one
        // level further down, in AddChildColliders.
        for (Entity child : std::vector<Entity>(entities.GetChildren(entity)))
            AddChildColliders(articulation, root, child);
        FinishArticulation(articulation);
        component.dirty = false;
        MarkUnreached(entity);
        return;
    }

    // Climbs to the root, because an articulation has to be built from its root link down. In a
    // chain A > B > C, a call for C climbs to A and builds links for A, B and C if they all have
    // physics.
    Entity top = entity;
    while (entities.GetParent(top) != BKCS::NoEntity)
        top = entities.GetParent(top);
    PxArticulation* articulation = physics->createArticulation();
    PxArticulationLink* root = articulation->createLink(nullptr, LocalPose(top));
    if (!mWorld->HasComponent<PhysicsComponent>(top)) {
        // The top has no physics of its own, but the articulation needs one root link for the
        // children to hang from. Null userData marks that no entity with physics stands behind it.
        root->setActorFlag(PxActorFlag::eVISUALIZATION, false);
        root->userData = nullptr;
        for (Entity child : std::vector<Entity>(entities.GetChildren(top)))
            AddChildColliders(articulation, root, child);
        FinishArticulation(articulation);
    } else {
        PhysicsComponent& rootComponent = mWorld->GetComponent<PhysicsComponent>(top);
        rootComponent.Release();
        rootComponent.actor = root;
        rootComponent.actorEntity = top;
        root->userData = UserData(top);
        if (!rootComponent.m_boxes.empty() || !rootComponent.m_spheres.empty()) {
            PrepareMaterial(rootComponent);
            const Math::Vec3 scale = mWorld->GetComponent<Component::TransformComponent>(top).scale;
            std::vector<PxShape*> shapes;
            bool hasMesh = false;
            if (MakeShapes(rootComponent, top, scale, rootComponent.colType == 3, false, shapes, hasMesh))
                AttachAll(*root, shapes);
        }
        PxRigidBodyExt::setMassAndUpdateInertia(*root, rootComponent.mass, nullptr, false);
        Damp(*root, rootComponent);
        for (Entity child : std::vector<Entity>(entities.GetChildren(top)))
            AddChildColliders(articulation, root, child);
        FinishArticulation(articulation);
        rootComponent.dirty = false;
    }
    // If the entity that started this build was itself not reached, this is what stops the next
    // call from building the whole tree again.
    MarkUnreached(top);
}

}  // namespace BK::System

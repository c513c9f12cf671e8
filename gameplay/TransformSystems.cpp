// Local and world matrices of the transforms.
#include "gameplay/TransformSystems.h"

#include <vector>

#include "components/TransformComponent.h"
#include "components/UITransformComponent.h"
#include "ecs/World.h"

namespace BK::System {
namespace {

template <class Visit>
void VisitSubtree(const BKCS::EntityManager& entities, Entity entity, const Visit& visit, BKCS::EntitySet& visited) {
    // A cycle in the parent data would otherwise recurse without end.
    if (!visited.insert(entity))
        return;
    visit(entity);
    if (!entities.HasChildren(entity))
        return;
    const std::vector<Entity> children = entities.GetChildren(entity);
    for (Entity child : children)
        VisitSubtree(entities, child, visit, visited);
}

// The entity, then depth first each of its descendants (over copies of the children lists),
// each once.
template <class Visit>
void VisitSubtree(const BKCS::EntityManager& entities, Entity entity, const Visit& visit) {
    // A leaf needs no record of visited ids (the common case: scripts move one entity per call,
    // the physics system asks for every body, every step).
    if (!entities.HasChildren(entity)) {
        visit(entity);
        return;
    }
    BKCS::EntitySet visited;
    VisitSubtree(entities, entity, visit, visited);
}

// translation x rotation x scale, written out: the rotation's columns scaled, the position as
// the last column (scripts refresh one entity per call, so this runs often).
void WriteModelMatrix(Component::TransformComponent& transform) {
    const Math::Mat3 rotation = glm::mat3_cast(transform.rotation);
    Math::Mat4& m = transform.modelMatrix;
    m[0] = Math::Vec4(rotation[0] * transform.scale.x, 0.0f);
    m[1] = Math::Vec4(rotation[1] * transform.scale.y, 0.0f);
    m[2] = Math::Vec4(rotation[2] * transform.scale.z, 0.0f);
    m[3] = Math::Vec4(transform.position, 1.0f);
}

}  // namespace

// [SECTION] Local matrices

void TransformSystem::Update(float) {
    const auto ui = mWorld->Lookup<Component::UITransformComponent>();
    mWorld->View<Component::TransformComponent>(mEntities).Each(
        [ui](Entity entity, Component::TransformComponent& transform) {
            if (!ui.Has(entity))
                WriteModelMatrix(transform);
        });
}

void TransformSystem::UpdateModelMatrix(Entity entity) {
    if (mWorld->HasComponent<Component::UITransformComponent>(entity))
        return;
    auto [transform, found] = mWorld->TryGetComponent<Component::TransformComponent>(entity);
    if (found)
        WriteModelMatrix(*transform);
}

void TransformSystem::UpdateModelMatrix(Entity entity, Component::TransformComponent& transform) {
    if (!mWorld->HasComponent<Component::UITransformComponent>(entity))
        WriteModelMatrix(transform);
}

void TransformSystem::UpdateModelMatrixRecursive(Entity entity) {
    VisitSubtree(mWorld->Entities(), entity, [this](Entity e) { UpdateModelMatrix(e); });
}

// [SECTION] World matrices

void ParentChildTransformSystem::Update(float) {
    using Component::TransformComponent;
    done_.assign(MaxEntities, nullptr);
    const BKCS::EntityManager& entities = mWorld->Entities();
    const auto ui = mWorld->Lookup<Component::UITransformComponent>();
    const auto transforms = mWorld->Lookup<TransformComponent>();
    mWorld->View<TransformComponent>(mEntities).Each([&](Entity entity, TransformComponent& transform) {
        if (ui.Has(entity))
            return;
        Math::Mat4& world = transform.worldMatrix;
        world = transform.modelMatrix;
        const Entity parent = entities.GetParent(entity);
        if (parent != NoEntity) {
            Math::Mat4* doneParent = parent < done_.size() ? done_[parent] : nullptr;
            if (doneParent) {
                world = *doneParent * world;
            } else {
                // The parent comes later (or is a UI entity): walk up the local matrices. The walk
                // stops at the entity itself and after as many steps as there are ids, so a cycle
                // in the parent data that does not pass through the entity ends too; an ancestor
                // without a transform counts as the identity.
                Entity ancestor = parent;
                for (std::size_t steps = 0; ancestor != NoEntity && ancestor != entity && steps < MaxEntities;
                     ++steps) {
                    if (const TransformComponent* above = transforms.Find(ancestor))
                        world = above->modelMatrix * world;
                    ancestor = entities.GetParent(ancestor);
                }
            }
        }
        if (entity < done_.size())
            done_[entity] = &world;
    });
}

void ParentChildTransformSystem::UpdateWorldMatrix(Entity entity) {
    VisitSubtree(mWorld->Entities(), entity, [this](Entity e) { ComposeWorldMatrix(e); });
}

void ParentChildTransformSystem::UpdateWorldMatrix(Entity entity, Component::TransformComponent& transform) {
    // A leaf is the whole subtree (VisitSubtree's shortcut, without the second lookup).
    if (mWorld->Entities().HasChildren(entity))
        UpdateWorldMatrix(entity);
    else
        ComposeWorldMatrix(entity, transform);
}

void ParentChildTransformSystem::ComposeWorldMatrix(Entity entity) {
    auto [transform, found] = mWorld->TryGetComponent<Component::TransformComponent>(entity);
    if (found)
        ComposeWorldMatrix(entity, *transform);
}

void ParentChildTransformSystem::ComposeWorldMatrix(Entity entity, Component::TransformComponent& transform) {
    using Component::TransformComponent;
    const Entity parent = mWorld->Entities().GetParent(entity);
    if (parent != NoEntity) {
        auto [parentTransform, parentFound] = mWorld->TryGetComponent<TransformComponent>(parent);
        if (parentFound) {
            transform.worldMatrix = parentTransform->worldMatrix * transform.modelMatrix;
            return;
        }
    }
    transform.worldMatrix = transform.modelMatrix;  // a root's, as in Update
}

}  // namespace BK::System

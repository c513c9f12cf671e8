// World matrices of the transforms.
#include "gameplay/ParentChildTransformSystem.h"

#include <vector>

#include "components/TransformComponent.h"
#include "components/UITransformComponent.h"
#include "ecs/World.h"

namespace BK::System {

void ParentChildTransformSystem::Update(float) {
    using Component::TransformComponent;
    done_.clear();
    const BKCS::EntityManager& entities = mWorld->Entities();
    for (Entity entity : mEntities) {
        if (mWorld->HasComponent<Component::UITransformComponent>(entity))
            continue;
        auto [transform, found] = mWorld->TryGetComponent<TransformComponent>(entity);
        if (!found)
            continue;
        Math::Mat4& world = transform->worldMatrix;
        world = transform->modelMatrix;
        const Entity parent = entities.GetParent(entity);
        if (parent != NoEntity) {
            auto doneParent = done_.find(parent);
            if (doneParent != done_.end()) {
                world = *doneParent->second * world;
            } else {
                // The parent comes later (or is a UI entity): walk up the local matrices. The walk
                // stops at the entity itself and after as many steps as there are ids, so a cycle
                // in the parent data that does not pass through the entity ends too; an ancestor
                // without a transform counts as the identity.
                Entity ancestor = parent;
                for (std::size_t steps = 0; ancestor != NoEntity && ancestor != entity && steps < MaxEntities;
                     ++steps) {
                    auto [above, hasTransform] = mWorld->TryGetComponent<TransformComponent>(ancestor);
                    if (hasTransform)
                        world = above->modelMatrix * world;
                    ancestor = entities.GetParent(ancestor);
                }
            }
        }
        done_[entity] = &world;
    }
}

void ParentChildTransformSystem::UpdateWorldMatrix(Entity entity) {
    // A leaf (the common case of a script moving an entity) needs no record of visited ids.
    if (!mWorld->Entities().HasChildren(entity)) {
        ComposeWorldMatrix(entity);
        return;
    }
    BKCS::EntitySet visited;
    UpdateWorldMatrix(entity, visited);
}

void ParentChildTransformSystem::UpdateWorldMatrix(Entity entity, BKCS::EntitySet& visited) {
    // A cycle in the parent data would otherwise recurse without end.
    if (!visited.insert(entity))
        return;
    ComposeWorldMatrix(entity);
    const BKCS::EntityManager& entities = mWorld->Entities();
    if (!entities.HasChildren(entity))
        return;
    const std::vector<Entity> children = entities.GetChildren(entity);
    for (Entity child : children)
        UpdateWorldMatrix(child, visited);
}

void ParentChildTransformSystem::ComposeWorldMatrix(Entity entity) {
    using Component::TransformComponent;
    auto [transform, found] = mWorld->TryGetComponent<TransformComponent>(entity);
    if (!found)
        return;
    const Entity parent = mWorld->Entities().GetParent(entity);
    if (parent != NoEntity) {
        auto [parentTransform, parentFound] = mWorld->TryGetComponent<TransformComponent>(parent);
        if (parentFound) {
            transform->worldMatrix = parentTransform->worldMatrix * transform->modelMatrix;
            return;
        }
    }
    transform->worldMatrix = transform->modelMatrix;  // a root's, as in Update
}

}  // namespace BK::System

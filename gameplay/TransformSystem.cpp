// Local matrices of the transforms.
#include "gameplay/TransformSystem.h"

#include <vector>

#include "components/TransformComponent.h"
#include "components/UITransformComponent.h"
#include "ecs/World.h"

namespace BK::System {

void TransformSystem::Update(float) {
    for (Entity entity : mEntities)
        UpdateModelMatrix(entity);
}

void TransformSystem::UpdateModelMatrix(Entity entity) {
    if (mWorld->HasComponent<Component::UITransformComponent>(entity))
        return;
    auto [transform, found] = mWorld->TryGetComponent<Component::TransformComponent>(entity);
    if (!found)
        return;
    Math::Mat4 translation(1.0f);
    translation[3] = Math::Vec4(transform->position, 1.0f);
    Math::Mat4 scale(1.0f);
    scale[0][0] = transform->scale.x;
    scale[1][1] = transform->scale.y;
    scale[2][2] = transform->scale.z;
    transform->modelMatrix = translation * glm::mat4_cast(transform->rotation) * scale;
}

void TransformSystem::UpdateModelMatrixRecursive(Entity entity) {
    // A leaf needs no cycle guard (the physics system asks for every body, every step).
    if (!mWorld->Entities().HasChildren(entity)) {
        UpdateModelMatrix(entity);
        return;
    }
    BKCS::EntitySet visited;
    UpdateModelMatrixRecursive(entity, visited);
}

void TransformSystem::UpdateModelMatrixRecursive(Entity entity, BKCS::EntitySet& visited) {
    // A cycle in the parent data would otherwise recurse without end.
    if (!visited.insert(entity))
        return;
    UpdateModelMatrix(entity);
    const BKCS::EntityManager& entities = mWorld->Entities();
    if (!entities.HasChildren(entity))
        return;
    const std::vector<Entity> children = entities.GetChildren(entity);
    for (Entity child : children)
        UpdateModelMatrixRecursive(child, visited);
}

}  // namespace BK::System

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
    // translation x rotation x scale, written out: the rotation's columns scaled, the position
    // as the last column (scripts refresh one entity per call, so this runs often).
    const Math::Mat3 rotation = glm::mat3_cast(transform->rotation);
    Math::Mat4& m = transform->modelMatrix;
    m[0] = Math::Vec4(rotation[0] * transform->scale.x, 0.0f);
    m[1] = Math::Vec4(rotation[1] * transform->scale.y, 0.0f);
    m[2] = Math::Vec4(rotation[2] * transform->scale.z, 0.0f);
    m[3] = Math::Vec4(transform->position, 1.0f);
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

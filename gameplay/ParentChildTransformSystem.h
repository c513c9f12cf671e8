// Composes the local matrices along the parent chain into each transform's world matrix
// (TransformComponent::worldMatrix = parent's worldMatrix x modelMatrix; a root's is its
// modelMatrix). Runs after the TransformSystem in the scene list, signature {TransformComponent}.
// Depends on ecs/System.h, ecs/World.h and the transform and UI transform components.
#pragma once

#include <unordered_map>

#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "ecs/Entity.h"
#include "ecs/System.h"

namespace BK::System {

class ParentChildTransformSystem : public BKCS::System {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Scene;

    void Init() override {}
    // Recomputes every member's world matrix, active or not; the step is not used. UI entities
    // are skipped.
    void Update(float deltaTime) override;
    // World matrices, children's included, are current before the first frame of a new scene.
    void SceneLoaded() override { Update(0.0f); }
    void Exit() override {}

    // The entity's world matrix from its parent's (identity without one), then depth first
    // those of its descendants (over copies of the children lists). UI entities are not skipped.
    void UpdateWorldMatrix(Entity entity);

private:
    void UpdateWorldMatrix(Entity entity, BKCS::EntitySet& visited);
    // The entity's world matrix alone, from its parent's.
    void ComposeWorldMatrix(Entity entity);

    // The entities done so far in this update, with the address of their world matrix.
    std::unordered_map<Entity, Math::Mat4*> done_;
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::ParentChildTransformSystem)

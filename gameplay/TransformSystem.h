// Builds every transform's local matrix (TransformComponent::modelMatrix) from its position,
// rotation and scale: translation x rotation x scale. Entities with a UITransformComponent are
// left to the UI transform system. Scene list, signature {TransformComponent}.
// Depends on ecs/System.h, ecs/World.h and the transform and UI transform components.
#pragma once

#include "core/TypeName.h"
#include "ecs/Entity.h"
#include "ecs/System.h"

namespace BK::System {

class TransformSystem : public BKCS::System {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Scene;

    void Init() override {}
    // UpdateModelMatrix for every member, active or not; the step is not used.
    void Update(float deltaTime) override;
    // Local matrices are current before the first frame of a new scene.
    void SceneLoaded() override { Update(0.0f); }
    void Exit() override {}

    // Recomputes the entity's local matrix; nothing for a UI entity or one without a transform.
    void UpdateModelMatrix(Entity entity);
    // The entity, then depth first each of its descendants (over copies of the children lists).
    void UpdateModelMatrixRecursive(Entity entity);

private:
    void UpdateModelMatrixRecursive(Entity entity, BKCS::EntitySet& visited);
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::TransformSystem)

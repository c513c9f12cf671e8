// The two transform systems of the scene list, in the order they run, signature
// {TransformComponent} each; entities with a UITransformComponent are left to the UI transform
// system.
// - TransformSystem builds every transform's local matrix (TransformComponent::modelMatrix) from
//   its position, rotation and scale: translation x rotation x scale.
// - ParentChildTransformSystem composes the local matrices along the parent chain into each
//   world matrix (TransformComponent::worldMatrix = parent's worldMatrix x modelMatrix; a root's
//   is its modelMatrix).
// Depends on ecs/System.h, ecs/World.h and the transform and UI transform components.
#pragma once

#include <vector>

#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "ecs/Entity.h"
#include "ecs/System.h"

namespace BK::Component {
struct TransformComponent;
}

namespace BK::System {

// What the two share: the scene list, nothing to set up or end, and a whole update as soon as a
// scene has loaded, so that its matrices are current before its first frame.
class TransformPass : public BKCS::System {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Scene;

    void Init() override {}
    void SceneLoaded() override { Update(0.0f); }
    void Exit() override {}
};

class TransformSystem : public TransformPass {
public:
    // UpdateModelMatrix for every member, active or not; the step is not used.
    void Update(float deltaTime) override;

    // Recomputes the entity's local matrix; nothing for a UI entity or one without a transform.
    void UpdateModelMatrix(Entity entity);
    // The same with the entity's transform already found (the script calls have it at hand).
    void UpdateModelMatrix(Entity entity, Component::TransformComponent& transform);
    // The entity, then depth first each of its descendants (over copies of the children lists).
    void UpdateModelMatrixRecursive(Entity entity);
};

class ParentChildTransformSystem : public TransformPass {
public:
    // Recomputes every member's world matrix, children's included, active or not; the step is
    // not used. UI entities are skipped.
    void Update(float deltaTime) override;

    // The entity's world matrix from its parent's (identity without one), then depth first
    // those of its descendants (over copies of the children lists). UI entities are not skipped.
    void UpdateWorldMatrix(Entity entity);
    // The same with the entity's transform already found.
    void UpdateWorldMatrix(Entity entity, Component::TransformComponent& transform);

private:
    // The entity's world matrix alone, from its parent's.
    void ComposeWorldMatrix(Entity entity);
    void ComposeWorldMatrix(Entity entity, Component::TransformComponent& transform);

    // By id: the address of the world matrix of each entity done so far in this update, null
    // for the others (a table rather than a map: an update visits every member).
    std::vector<Math::Mat4*> done_;
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::TransformSystem)
BK_TYPE_NAME(BK::System::ParentChildTransformSystem)

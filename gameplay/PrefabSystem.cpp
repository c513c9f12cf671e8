// Prefab propagation.
#include "gameplay/PrefabSystem.h"

#include <optional>

#include "components/PrefabComponent.h"
#include "components/TransformComponent.h"
#include "components/UITransformComponent.h"
#include "ecs/World.h"
#include "platform/Log.h"

namespace BK::System {

using Component::PrefabComponent;
using Component::TransformComponent;
using Component::UITransformComponent;

void PrefabSystem::Update(float) {
    if (!updateRequested)
        return;
    // Copies made below join the member set; only the instances that existed before are replaced.
    const std::vector<Entity> members(mEntities.begin(), mEntities.end());
    for (Entity source : pending)
        Propagate(source, members);
    pending.clear();
    updateRequested = false;
}

void PrefabSystem::Propagate(Entity source, const std::vector<Entity>& members) {
    // A source handed over and destroyed before this step has nothing left to copy.
    if (!mWorld->IsAlive(source) || !mWorld->HasComponent<PrefabComponent>(source))
        return;
    const uint32_t prefabIndex = mWorld->GetComponent<PrefabComponent>(source).prefabIndex;
    for (Entity instance : members) {
        if (instance == source || !mWorld->IsAlive(instance))
            continue;
        // An instance already replaced in this step (by an earlier source) is not replaced again:
        // that would leave two copies in its place.
        if (mWorld->DestructionQueue().contains(instance))
            continue;
        auto [prefab, isPrefab] = mWorld->TryGetComponent<PrefabComponent>(instance);
        if (!isPrefab || prefab->prefabIndex != prefabIndex)
            continue;

        const Entity parent = mWorld->Entities().GetParent(instance);
        std::optional<TransformComponent> transform;
        if (auto [t, found] = mWorld->TryGetComponent<TransformComponent>(instance); found)
            transform = *t;
        std::optional<UITransformComponent> uiTransform;
        if (auto [t, found] = mWorld->TryGetComponent<UITransformComponent>(instance); found)
            uiTransform = *t;

        const Entity copy = mWorld->DuplicateEntity(source);
        if (copy == NoEntity) {
            Platform::Log(Platform::LogLevel::Error,
                          "PrefabSystem: no entity left for a copy of prefab %u; instance %llu is kept.\n", prefabIndex,
                          instance);
            return;
        }
        mWorld->QueueDestroy(instance);
        if (mWorld->Entities().HasChildren(source))
            mWorld->DuplicateChildren(source, copy);
        if (transform)
            if (auto [t, found] = mWorld->TryGetComponent<TransformComponent>(copy); found)
                *t = *transform;
        if (uiTransform)
            if (auto [t, found] = mWorld->TryGetComponent<UITransformComponent>(copy); found)
                *t = *uiTransform;
        if (parent != NoEntity)
            mWorld->SetParent(parent, copy);
    }
}

}  // namespace BK::System

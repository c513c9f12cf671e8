// Keeps the instances of a prefab in step: at the next scene step after a source has been handed
// over (the inspector's "Update all instance"), every other instance of the same prefab is
// replaced by a copy of the source and its children, keeping the replaced instance's transform,
// UI transform and parent. Scene list (first), signature {PrefabComponent}.
// Depends on ecs/System.h, ecs/World.h and the prefab and transform components.
#pragma once

#include <vector>

#include "core/TypeName.h"
#include "ecs/Entity.h"
#include "ecs/System.h"

namespace BK::System {

class PrefabSystem : public BKCS::System {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Scene;

    void Init() override {}
    // Propagates every pending source, in the order they were handed over; the step is not used.
    void Update(float deltaTime) override;
    void Exit() override {}

    // Hands a source over: the next Update replaces the other instances of its prefab.
    void RequestUpdate(Entity source) {
        pending.push_back(source);
        updateRequested = true;
    }

    std::vector<Entity> pending;
    bool updateRequested = false;

private:
    void Propagate(Entity source, const std::vector<Entity>& members);
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::PrefabSystem)

// Fixed-step scripts: one "FixedUpdate" per enabled script and fixed step, through the host's
// InvokeScript so that an exception is reported like in every other lifecycle call.
#include "scripting/MonoFixedSystem.h"

#include <vector>

#include "components/MonoComponent.h"
#include "ecs/World.h"
#include "scripting/MonoSystem.h"

namespace BK::System {

void MonoFixedSystem::Update(float) {
    const auto host = mWorld->GetSystem<MonoSystem>();
    if (!host || !host->playing || host->paused || !host->image)
        return;
    const std::vector<BKCS::Entity> members(mEntities.begin(), mEntities.end());
    for (BKCS::Entity entity : members) {
        if (!mWorld->IsAlive(entity) || !mWorld->Entities().IsActive(entity))
            continue;
        auto [component, found] = mWorld->TryGetComponent<Component::MonoComponent>(entity);
        if (!found)
            continue;
        for (auto& [className, instance] : component->scripts) {
            if (!MonoSystem::ScriptEnabled(*component, className))
                continue;
            if (!instance.object) {
                host->ReportEmptyScript(entity, className);
                continue;
            }
            host->InvokeScript(static_cast<MonoObject*>(instance.object), MonoSystem::ScriptMethod::FixedUpdate);
        }
    }
}

}  // namespace BK::System

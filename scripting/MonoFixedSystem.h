// Fixed-step script calls: "FixedUpdate" of every enabled script of every active entity, once per
// fixed step while the scene plays and is not paused. Runs in the gameplay list; reads the play
// state and the scripts of the script host. Depends on scripting/MonoSystem.h.
#pragma once

#include "core/TypeName.h"
#include "ecs/System.h"

namespace BK::System {

class MonoFixedSystem : public BKCS::System {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Gameplay;

    void Init() override {}
    void Update(float deltaTime) override;
    void Exit() override {}
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::MonoFixedSystem)

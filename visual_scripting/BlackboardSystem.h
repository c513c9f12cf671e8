// The system that ties boards to the scene's life: it switches the event nodes' bindings on while
// the scene plays (off when it pauses or stops in the editor), publishes BlackboardStartEvent at
// play and BlackboardUpdateEvent on each update while the boards run, stamps every entity's board
// instances with their owner and "EntityID", makes instances on request and resets the boards.
// Members: entities with an ObjectComponent and a BlackboardComponent. Gameplay list.
// Depends on the board manager and the board component.
#pragma once

#include "core/TypeName.h"
#include "ecs/System.h"

namespace BK::System {

class BlackboardSystem : public BKCS::System {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Gameplay;

    void Init() override;
    void Update(float deltaTime) override;
    void Exit() override;

    void ResumeBoards();
    void PauseBoards();

    bool running = false;
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::BlackboardSystem)

// Visual-scripting events: the board entries the board system publishes, and two requests that
// nothing publishes. Depends on core/Event.h and ecs/Entity.h.
#pragma once

#include <cstdint>

#include "core/Event.h"
#include "ecs/Entity.h"

struct BlackboardStartEvent : Event {
    BK_EVENT_NAME(BlackboardStartEvent)
};

// The time step the board system was updated with.
struct BlackboardUpdateEvent : Event {
    BK_EVENT_NAME(BlackboardUpdateEvent)
    float deltaTime = 0.0f;
};

// The time step the physics system was updated with.
struct BlackboardFixedUpdateEvent : Event {
    BK_EVENT_NAME(BlackboardFixedUpdateEvent)
    float fixedTime = 0.0f;
};

// Declared and subscribed to; never published.
struct AddBlackboardToComponentEvent : Event {
    BK_EVENT_NAME(AddBlackboardToComponentEvent)
    Entity entity = 0;
    uint16_t boardId = 0;
};
struct ResetBBData : Event {
    BK_EVENT_NAME(ResetBBData)
};

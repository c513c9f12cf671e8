// Physics events: contact reports (with their contact points, platform/PhysicsTypes.h), trigger reports, and one
// request nothing publishes. Depends on core/Event.h, ecs/Entity.h and platform/PhysicsTypes.h.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Event.h"
#include "ecs/Entity.h"
#include "platform/PhysicsTypes.h"

// entity1, entity2: the entities of the pair's first and second actor; contacts: the points of
// every pair of the report, pair after pair.
#define BK_COLLISION_EVENT(Name)                         \
    struct Name : Event {                                \
        BK_EVENT_NAME(Name)                              \
        Entity entity1 = 0;                              \
        Entity entity2 = 0;                              \
        std::vector<physx::PxContactPairPoint> contacts; \
    };

BK_COLLISION_EVENT(OnCollisionEnter)
BK_COLLISION_EVENT(OnCollisionPersist)
BK_COLLISION_EVENT(OnCollisionExit)

#undef BK_COLLISION_EVENT

// _entity1: the trigger's entity; _entity2: the other entity. Within is never published.
#define BK_TRIGGER_EVENT(Name) \
    struct Name : Event {      \
        BK_EVENT_NAME(Name)    \
        Entity _entity1 = 0;   \
        Entity _entity2 = 0;   \
    };

BK_TRIGGER_EVENT(OnEnter)
BK_TRIGGER_EVENT(OnExit)
BK_TRIGGER_EVENT(Within)

#undef BK_TRIGGER_EVENT

// Subscribed to by the physics system; nothing publishes it.
struct PhysCompInit : Event {
    BK_EVENT_NAME(PhysCompInit)
};

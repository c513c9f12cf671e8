// Second base of the components that own outside resources (physics actor, audio channels,
// script objects, video decoder): the owner entity and the insert and release hooks.
#pragma once

#include "ecs/Entity.h"

namespace BKCS {

class BaseComponent {
public:
    virtual ~BaseComponent() = default;
    // Runs right after the component array placed the component in a slot for `owner`.
    virtual void OnInsert() {}
    // Frees the outside resources; must be harmless on a component that owns nothing.
    virtual void Release() {}

    Entity owner = NoEntity;
};

}  // namespace BKCS

// The handles a physics component holds for the body and the material the physics system
// made for it. The physics back end derives its own actor and material from these; releasing
// an actor destroys it through the virtual destructor. No dependencies.
#pragma once

namespace BK::Physics {

class Actor {
public:
    virtual ~Actor() = default;
};

class Material {
public:
    virtual ~Material() = default;
};

// Destroys the actor (removing its body from the physics scene); null does nothing.
void ReleaseActor(Actor* actor);

}  // namespace BK::Physics

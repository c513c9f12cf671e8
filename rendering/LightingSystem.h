// Hands the scene's lights to the physically based program every frame and lists the active
// directional lights, whose first (lowest id) casts the scene renderer's shadow. Each active
// light, in ascending entity id, fills "uLights[i]" (colour, type and intensity; direction and/or
// position by its type; the spot cones as cosines) and "uLightsInUse" is the count. Frame list,
// signature {TransformComponent, LightComponent}, the first system of that list.
// Depends on ecs/System.h, ecs/World.h, the asset manager and the light and transform components.
#pragma once

#include <vector>

#include "core/TypeName.h"
#include "ecs/Entity.h"
#include "ecs/System.h"

namespace BK::System {

class LightingSystem : public BKCS::System {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Frame;
    static constexpr const char* PbrVertexPath = "Resources\\Shaders\\pbr.vert";
    static constexpr const char* PbrFragmentPath = "Resources\\Shaders\\pbr.frag";

    void Init() override {}
    // Writes the light uniforms; the step is not used.
    void Update(float deltaTime) override;
    void Exit() override {}

    // The active directional lights of the current frame, in ascending entity id.
    std::vector<Entity> directionalLights;
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::LightingSystem)

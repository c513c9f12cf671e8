// Lighting system: the light uniforms of the physically based program.
#include "rendering/LightingSystem.h"

#include <cmath>
#include <string>

#include "assets/AssetManager.h"
#include "components/LightComponent.h"
#include "components/TransformComponent.h"
#include "ecs/World.h"
#include "rendering/Uniforms.h"

namespace BK::System {

using namespace Rendering;

// Fills the uniforms and directionalLights in one walk over the entities. Inactive lights are
// skipped without using up an index, so the array has no gaps: of three lights with the middle one
// inactive, the others take uLights[0] and uLights[1] and the count is 2.
void LightingSystem::Update(float) {
    Asset::ShaderProgram* pbr = nullptr;
    if (Manager::AssetManager* assets = Manager::AssetManager::Current()) {
        assets->LoadShaderProgram(PbrVertexPath, PbrFragmentPath, "");
        pbr = assets->GetShaderProgram(std::string(PbrVertexPath) + PbrFragmentPath);
    }

    directionalLights.clear();
    int index = 0;
    // One string serves every name, so a pointer returned by field is valid only until the next
    // call to field.
    std::string name;
    // Sets uLights[index].<field>; the name is built in place to keep the per-light cost small.
    auto field = [&](const char* member) -> const char* {
        name = "uLights[";
        name += std::to_string(index);
        name += "].";
        name += member;
        return name.c_str();
    };

    const BKCS::EntityManager& entities = mWorld->Entities();
    mWorld->View<Component::LightComponent, Component::TransformComponent>(mEntities).Each(
        [&](Entity entity, const Component::LightComponent& light, const Component::TransformComponent& transform) {
            if (!entities.IsActive(entity))
                return;
            const Math::Mat4& world = transform.worldMatrix;

            UseProgram(pbr);
            SetColor(pbr, field("color"), light.color);
            SetInt(pbr, field("lightType"), light.lightType);
            SetFloat(pbr, field("intensity"), light.intensity);
            // Column 2 is the entity's z axis in world space, normalised because the matrix's
            // scale changes its length; column 3 is its translation.
            const Math::Vec3 direction = glm::normalize(Math::Vec3(world[2]));
            const Math::Vec3 position(world[3]);
            switch (light.lightType) {
                case 0:
                    directionalLights.push_back(entity);
                    SetVec3(pbr, field("direction"), direction);
                    break;
                case 1:
                    SetVec3(pbr, field("position"), position);
                    break;
                case 2:
                    SetVec3(pbr, field("direction"), direction);
                    // Degrees become radians, then a cosine: 60 gives 0.5. Cosines fall as angles
                    // grow, so a wider cone has the smaller value.
                    SetFloat(pbr, field("spotCutoff"), std::cos(light.spotCutOff * 0.017453292f));
                    SetFloat(pbr, field("spotOuterCutoff"), std::cos(light.spotOuterCutOff * 0.017453292f));
                    SetVec3(pbr, field("position"), position);
                    break;
                default:
                    break;
            }
            ++index;
        });
    // With no active light the loop never selected the program, so it is selected here before the
    // count of 0 is written. Entries past the count keep values from earlier frames.
    UseProgram(pbr);
    SetInt(pbr, "uLightsInUse", index);
}

}  // namespace BK::System

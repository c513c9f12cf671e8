// The 23 component types in the order of their type ids, and their registration with a world.
// Depends on every component header and ecs/World.h.
#pragma once

// clang-format off
#include "components/ObjectComponent.h"            // 0
#include "components/TransformComponent.h"         // 1
#include "components/CameraComponent.h"            // 2
#include "components/RendererComponent.h"          // 3
#include "components/BlackboardComponent.h"        // 4
#include "components/LightComponent.h"             // 5
#include "components/CameraControllerComponent.h"  // 6
#include "components/AudioEmitterComponent.h"      // 7
#include "components/AudioListenerComponent.h"     // 8
#include "components/PhysicsComponent.h"           // 9
#include "components/ParticleEmitterComponent.h"   // 10
#include "components/UITransformComponent.h"       // 11
#include "components/UIImageComponent.h"           // 12
#include "components/UIButtonComponent.h"          // 13
#include "components/UITextComponent.h"            // 14
#include "components/MonoComponent.h"              // 15
#include "components/PrefabComponent.h"            // 16
#include "components/VideoRendererComponent.h"     // 17
#include "components/SpriteComponent.h"            // 18
#include "components/TrailRendererComponent.h"     // 19
#include "components/UISliderComponent.h"          // 20
#include "components/UISliderThumbComponent.h"     // 21
#include "components/UICheckboxComponent.h"        // 22
// clang-format on

namespace BKCS {
class World;
}

namespace BK::Component {

// Registers the 23 types with the world in id order, 0 to 22. The AssetManager must exist
// first where the components should hold their default assets.
void RegisterAllComponents(BKCS::World& world);

}  // namespace BK::Component

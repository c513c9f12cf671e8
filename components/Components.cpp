// Registration of the 23 component types in id order.
#include "components/Components.h"

#include "ecs/World.h"

namespace BK::Component {

void RegisterAllComponents(BKCS::World& world) {
    world.RegisterComponent<ObjectComponent>();
    world.RegisterComponent<TransformComponent>();
    world.RegisterComponent<CameraComponent>();
    world.RegisterComponent<RendererComponent>();
    world.RegisterComponent<BlackboardComponent>();
    world.RegisterComponent<LightComponent>();
    world.RegisterComponent<CameraControllerComponent>();
    world.RegisterComponent<AudioEmitterComponent>();
    world.RegisterComponent<AudioListenerComponent>();
    world.RegisterComponent<PhysicsComponent>();
    world.RegisterComponent<ParticleEmitterComponent>();
    world.RegisterComponent<UITransformComponent>();
    world.RegisterComponent<UIImageComponent>();
    world.RegisterComponent<UIButtonComponent>();
    world.RegisterComponent<UITextComponent>();
    world.RegisterComponent<MonoComponent>();
    world.RegisterComponent<PrefabComponent>();
    world.RegisterComponent<VideoRendererComponent>();
    world.RegisterComponent<SpriteComponent>();
    world.RegisterComponent<TrailRendererComponent>();
    world.RegisterComponent<UISliderComponent>();
    world.RegisterComponent<UISliderThumbComponent>();
    world.RegisterComponent<UICheckboxComponent>();
}

}  // namespace BK::Component

// The component table (components/ComponentRows.h) with the types it names complete: include this
// to expand the table over the components themselves. Adding a component is its row there and
// its include here. Depends on every component header.
#pragma once

#include "components/ComponentRows.h"

// clang-format off
#include "components/ObjectComponent.h"
#include "components/TransformComponent.h"
#include "components/CameraComponent.h"
#include "components/RendererComponent.h"
#include "components/BlackboardComponent.h"
#include "components/LightComponent.h"
#include "components/CameraControllerComponent.h"
#include "components/AudioEmitterComponent.h"
#include "components/AudioListenerComponent.h"
#include "components/PhysicsComponent.h"
#include "components/ParticleEmitterComponent.h"
#include "components/UITransformComponent.h"
#include "components/UIImageComponent.h"
#include "components/UIButtonComponent.h"
#include "components/UITextComponent.h"
#include "components/MonoComponent.h"
#include "components/PrefabComponent.h"
#include "components/VideoRendererComponent.h"
#include "components/SpriteComponent.h"
#include "components/TrailRendererComponent.h"
#include "components/UISliderComponent.h"
#include "components/UISliderThumbComponent.h"
#include "components/UICheckboxComponent.h"
// clang-format on

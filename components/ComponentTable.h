// The component table: one row per component type in the order of the type ids, 0 to 22, with
// the name it is reflected under (what the component arrays' keys in scene and prefab files
// derive from) and how it persists: MemberWise through its member table (at the end of its
// header), Own through its own SerializarInterface. The world registration, the reflection
// registration and the component count are generated from it. Adding a component is one row,
// its include and its own files. Depends on every component header.
#pragma once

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

// ROW(type in BK::Component, reflected name, persistence), in type-id order.
#define BK_COMPONENT_TABLE(ROW)                                                      \
    ROW(ObjectComponent,           "ObjectComponent",           MemberWise) /* 0 */  \
    ROW(TransformComponent,        "TransformComponent",        MemberWise) /* 1 */  \
    ROW(CameraComponent,           "CameraComponent",           MemberWise) /* 2 */  \
    ROW(RendererComponent,         "RendererComponent",         Own)        /* 3 */  \
    ROW(BlackboardComponent,       "BlackboardComponent",       Own)        /* 4 */  \
    ROW(LightComponent,            "LightComponent",            MemberWise) /* 5 */  \
    ROW(CameraControllerComponent, "CameraControllerComponent", MemberWise) /* 6 */  \
    ROW(AudioEmitterComponent,     "AudioEmitterComponent",     Own)        /* 7 */  \
    ROW(AudioListenerComponent,    "AudioListenerComponent",    Own)        /* 8 */  \
    ROW(PhysicsComponent,          "PhysicsComponent",          Own)        /* 9 */  \
    ROW(ParticleEmitterComponent,  "ParticleEmitterComponent",  Own)        /* 10 */ \
    ROW(UITransformComponent,      "UITransformComponent",      MemberWise) /* 11 */ \
    ROW(UIImageComponent,          "UIImageComponent",          Own)        /* 12 */ \
    ROW(UIButtonComponent,         "UIButtonComponent",         Own)        /* 13 */ \
    ROW(UITextComponent,           "UITextComponent",           MemberWise) /* 14 */ \
    ROW(MonoComponent,             "MonoComponent",             Own)        /* 15 */ \
    ROW(PrefabComponent,           "PrefabComponent",           MemberWise) /* 16 */ \
    ROW(VideoRendererComponent,    "VideoRendererComponent",    Own)        /* 17 */ \
    ROW(SpriteComponent,           "SpriteComponent",           Own)        /* 18 */ \
    ROW(TrailRendererComponent,    "TrailRendererComponent",    Own)        /* 19 */ \
    ROW(UISliderComponent,         "UISliderComponent",         MemberWise) /* 20 */ \
    ROW(UISliderThumbComponent,    "UISliderThumbComponent",    MemberWise) /* 21 */ \
    ROW(UICheckboxComponent,       "UICheckboxComponent",       Own)        /* 22 */
// clang-format on

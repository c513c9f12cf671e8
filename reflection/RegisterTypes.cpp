// Start-up registration of the 51 non-event types: 15 leaf types (mode 0), 12 vector, matrix,
// quaternion and physics value types (mode 3), BK::Color and ten components member by member
// (mode 1) and 13 components through their own SerializarInterface (mode 2); then the
// component arrays' write and read hooks. The member tables below are part of the scene and
// prefab file formats: the keys are the normalised member names. Depends on reflection/,
// components/ and ecs/ComponentIO.h.
//
// Sections: member tables, component hooks, RegisterTypes.
#include <cstddef>
#include <type_traits>

#include "components/Components.h"
#include "ecs/ComponentIO.h"
#include "reflection/Reflection.h"

// Components with a SerializarInterface base are not standard-layout; their fields still lie
// at fixed offsets (no virtual bases), which is all offsetof is used for here.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// Registers Owner::field under `name`; `Type` is the member type the file format expects.
#define BK_MEMBER(Owner, field, name, Type)                                                            \
    do {                                                                                               \
        static_assert(std::is_same_v<decltype(Owner::field), Type>, #Owner "::" #field);               \
        ::Reflection::RegisterMember<Owner, Type>(name, static_cast<int32_t>(offsetof(Owner, field))); \
    } while (0)

namespace BKC = BK::Component;
using BK::Color;
using BK::Math::Quat;
using BK::Math::Vec3;
using Entity64 = unsigned long long;

// [SECTION] Member tables ---------------------------------------------------------------

template <>
struct Reflection::Members<Color> {
    static void Register() {
        BK_MEMBER(Color, red, "red", float);
        BK_MEMBER(Color, green, "green", float);
        BK_MEMBER(Color, blue, "blue", float);
        BK_MEMBER(Color, alpha, "alpha", float);
    }
};

// Member-wise components.

template <>
struct Reflection::Members<BKC::ObjectComponent> {
    static void Register() { BK_MEMBER(BKC::ObjectComponent, name, "name", std::string); }
};

template <>
struct Reflection::Members<BKC::TransformComponent> {
    static void Register() {
        BK_MEMBER(BKC::TransformComponent, position, "position", Vec3);
        BK_MEMBER(BKC::TransformComponent, rotation, "rotation", Quat);
        BK_MEMBER(BKC::TransformComponent, scale, "scale", Vec3);
    }
};

template <>
struct Reflection::Members<BKC::CameraComponent> {
    static void Register() {
        BK_MEMBER(BKC::CameraComponent, nearPlane, "nearPlane", float);
        BK_MEMBER(BKC::CameraComponent, farPlane, "farPlane", float);
        BK_MEMBER(BKC::CameraComponent, fov, "fov", float);
        BK_MEMBER(BKC::CameraComponent, infinite, "infinite", bool);
    }
};

template <>
struct Reflection::Members<BKC::CameraControllerComponent> {
    static void Register() {
        BK_MEMBER(BKC::CameraControllerComponent, panningSpeed, "panningSpeed", float);
        BK_MEMBER(BKC::CameraControllerComponent, rotationalSpeed, "rotationalSpeed", float);
        BK_MEMBER(BKC::CameraControllerComponent, zoomSpeed, "zoomSpeed", float);
        BK_MEMBER(BKC::CameraControllerComponent, mouseMoveSensitivity, "mouseMoveSensitivity", float);
    }
};

template <>
struct Reflection::Members<BKC::LightComponent> {
    static void Register() {
        BK_MEMBER(BKC::LightComponent, color, "color", Color);
        BK_MEMBER(BKC::LightComponent, lightType, "lightType", int);
        BK_MEMBER(BKC::LightComponent, intensity, "intensity", float);
        BK_MEMBER(BKC::LightComponent, spotCutOff, "spotCutOff", float);
        BK_MEMBER(BKC::LightComponent, spotOuterCutOff, "spotOuterCutOff", float);
    }
};

template <>
struct Reflection::Members<BKC::UITransformComponent> {
    static void Register() {
        BK_MEMBER(BKC::UITransformComponent, position, "position", Vec3);
        BK_MEMBER(BKC::UITransformComponent, scale, "scale", Vec3);
        BK_MEMBER(BKC::UITransformComponent, rotation, "rotation", float);
        BK_MEMBER(BKC::UITransformComponent, layer, "layer", int);
        BK_MEMBER(BKC::UITransformComponent, h_anchor, "h_anchor", unsigned int);
        BK_MEMBER(BKC::UITransformComponent, v_anchor, "v_anchor", unsigned int);
    }
};

template <>
struct Reflection::Members<BKC::UITextComponent> {
    static void Register() {
        BK_MEMBER(BKC::UITextComponent, text, "text", std::string);
        BK_MEMBER(BKC::UITextComponent, text_color, "text_color", Color);
        BK_MEMBER(BKC::UITextComponent, outline_color, "outline_color", Color);
        BK_MEMBER(BKC::UITextComponent, outline_width, "outline_width", unsigned int);
        BK_MEMBER(BKC::UITextComponent, font_path, "font_path", std::string);
    }
};

template <>
struct Reflection::Members<BKC::PrefabComponent> {
    static void Register() {
        BK_MEMBER(BKC::PrefabComponent, prefabPath, "prefabPath", std::string);
        BK_MEMBER(BKC::PrefabComponent, prefabIndex, "prefabIndex", unsigned int);
    }
};

template <>
struct Reflection::Members<BKC::UISliderComponent> {
    static void Register() {
        BK_MEMBER(BKC::UISliderComponent, thumb, "thumb", Entity64);
        BK_MEMBER(BKC::UISliderComponent, thumb_offset, "thumb_offset", Vec3);
        BK_MEMBER(BKC::UISliderComponent, edge_offset, "edge_offset", float);
        BK_MEMBER(BKC::UISliderComponent, percentage, "percentage", float);
    }
};

template <>
struct Reflection::Members<BKC::UISliderThumbComponent> {
    static void Register() { BK_MEMBER(BKC::UISliderThumbComponent, slider, "slider", Entity64); }
};

// Self-persisting components: these members are vocabulary only; no file uses their keys.

template <>
struct Reflection::Members<BKC::RendererComponent> {
    static void Register() {
        BK_MEMBER(BKC::RendererComponent, color, "color", Color);
        BK_MEMBER(BKC::RendererComponent, meshPath, "meshPath", std::string);
        BK_MEMBER(BKC::RendererComponent, albedoMapPath, "albedoMapPath", std::string);
        BK_MEMBER(BKC::RendererComponent, normalMapPath, "normalMapPath", std::string);
        BK_MEMBER(BKC::RendererComponent, mraMapPath, "mraMapPath", std::string);
        BK_MEMBER(BKC::RendererComponent, emissiveMapPath, "emissiveMapPath", std::string);
    }
};

template <>
struct Reflection::Members<BKC::ParticleEmitterComponent> {
    static void Register() {
        BK_MEMBER(BKC::ParticleEmitterComponent, spawnRate, "spawnRate", float);
        BK_MEMBER(BKC::ParticleEmitterComponent, count, "count", unsigned short);
    }
};

template <>
struct Reflection::Members<BKC::PhysicsComponent> {
    static void Register() {
        BK_MEMBER(BKC::PhysicsComponent, colType, "colType", unsigned int);
        BK_MEMBER(BKC::PhysicsComponent, triggerState, "triggerState", unsigned int);
        BK_MEMBER(BKC::PhysicsComponent, mass, "mass", float);
        BK_MEMBER(BKC::PhysicsComponent, linearDamping, "linearDamping", float);
        BK_MEMBER(BKC::PhysicsComponent, angularDamping, "angularDamping", float);
        BK_MEMBER(BKC::PhysicsComponent, lockAxisX, "lockAxisX", bool);
        BK_MEMBER(BKC::PhysicsComponent, lockAxisY, "lockAxisY", bool);
        BK_MEMBER(BKC::PhysicsComponent, lockAxisZ, "lockAxisZ", bool);
        BK_MEMBER(BKC::PhysicsComponent, lockLinearX, "lockLinearX", bool);
        BK_MEMBER(BKC::PhysicsComponent, lockLinearY, "lockLinearY", bool);
        BK_MEMBER(BKC::PhysicsComponent, lockLinearZ, "lockLinearZ", bool);
        BK_MEMBER(BKC::PhysicsComponent, dirty, "dirty", bool);
        BK_MEMBER(BKC::PhysicsComponent, staticFriction, "staticFriction", float);
        BK_MEMBER(BKC::PhysicsComponent, dynamicFriction, "dynamicFriction", float);
        BK_MEMBER(BKC::PhysicsComponent, restitution, "restitution", float);
    }
};

template <>
struct Reflection::Members<BKC::AudioEmitterComponent> {
    static void Register() {
        BK_MEMBER(BKC::AudioEmitterComponent, muted, "muted", bool);
        BK_MEMBER(BKC::AudioEmitterComponent, playOnAwake, "playOnAwake", bool);
        BK_MEMBER(BKC::AudioEmitterComponent, volume, "volume", float);
        BK_MEMBER(BKC::AudioEmitterComponent, minDistance, "minDistance", float);
        BK_MEMBER(BKC::AudioEmitterComponent, maxDistance, "maxDistance", float);
    }
};

template <>
struct Reflection::Members<BKC::AudioListenerComponent> {
    static void Register() {
        BK_MEMBER(BKC::AudioListenerComponent, isActiveListener, "isActiveListener", bool);
        BK_MEMBER(BKC::AudioListenerComponent, maxAudibleRadius, "maxAudibleRadius", float);
        BK_MEMBER(BKC::AudioListenerComponent, minAudibleRadius, "minAudibleRadius", float);
    }
};

template <>
struct Reflection::Members<BKC::BlackboardComponent> {
    static void Register() {
        BK_MEMBER(BKC::BlackboardComponent, init, "init", bool);
        BK_MEMBER(BKC::BlackboardComponent, ownerID, "ownerID", Entity64);
    }
};

template <>
struct Reflection::Members<BKC::UIImageComponent> {
    static void Register() {
        BK_MEMBER(BKC::UIImageComponent, imagePath, "imagePath", std::string);
        BK_MEMBER(BKC::UIImageComponent, tintColor, "tintColor", Color);
    }
};

template <>
struct Reflection::Members<BKC::UIButtonComponent> {
    static void Register() {
        BK_MEMBER(BKC::UIButtonComponent, idleSpritePath, "idleSpritePath", std::string);
        BK_MEMBER(BKC::UIButtonComponent, hoverSpritePath, "hoverSpritePath", std::string);
        BK_MEMBER(BKC::UIButtonComponent, clickedSpritePath, "clickedSpritePath", std::string);
    }
};

template <>
struct Reflection::Members<BKC::UICheckboxComponent> {
    static void Register() {
        BK_MEMBER(BKC::UICheckboxComponent, uncheckedSpritePath, "uncheckedSpritePath", std::string);
        BK_MEMBER(BKC::UICheckboxComponent, uncheckedHoverSpritePath, "uncheckedHoverSpritePath", std::string);
        BK_MEMBER(BKC::UICheckboxComponent, checkedSpritePath, "checkedSpritePath", std::string);
        BK_MEMBER(BKC::UICheckboxComponent, checkedHoverSpritePath, "checkedHoverSpritePath", std::string);
    }
};

template <>
struct Reflection::Members<BKC::VideoRendererComponent> {
    static void Register() { BK_MEMBER(BKC::VideoRendererComponent, _filepath, "_filepath", std::string); }
};

// MonoComponent, SpriteComponent and TrailRendererComponent register no members.

#undef BK_MEMBER

namespace Reflection {

namespace {

// [SECTION] Component hooks -------------------------------------------------------------

void WriteComponent(const std::string& normalisedName, const void* component) {
    if (Base_Class* descriptor = Registry::Instance().GetClass(normalisedName))
        descriptor->Serialize(normalisedName, component);
}

void ReadComponent(const std::string& normalisedName, void* component) {
    if (Base_Class* descriptor = Registry::Instance().GetClass(normalisedName))
        descriptor->Deserialize(Serializer::Instance().CurrentValue(), component);
}

// [SECTION] RegisterTypes ---------------------------------------------------------------

template <class... T>
void CreateLeaves() {
    ((CreateClass<T>(BK::TypeName<T>())->mode = Mode::Leaf), ...);
}

template <class... T>
void SetModes(int32_t mode) {
    (SetMode<T>(mode), ...);
}

}  // namespace

void RegisterTypes() {
    CreateLeaves<bool, char, short, int, Long, long long, unsigned char, unsigned short, unsigned int, UnsignedLong,
                 unsigned long long, float, double, LongDouble, std::string>();

    // The value types are created in mode 0 and switched to raw bytes once all twelve exist.
#define BK_VALUE_TYPES                                                                                              \
    BK::Math::Vec2, BK::Math::Vec3, BK::Math::Vec4, BK::Math::Mat2, BK::Math::Mat3, BK::Math::Mat4, BK::Math::Quat, \
        physx::PxVec3, physx::PxQuat, physx::PxBoxGeometry, physx::PxSphereGeometry, physx::PxTransform
    CreateLeaves<BK_VALUE_TYPES>();
    SetModes<BK_VALUE_TYPES>(Mode::RawBytes);
#undef BK_VALUE_TYPES

    Register<Color>("BK::Color");
    Register<BKC::AudioEmitterComponent>("AudioEmitterComponent");
    Register<BKC::AudioListenerComponent>("AudioListenerComponent");
    Register<BKC::ObjectComponent>("ObjectComponent");
    Register<BKC::TransformComponent>("TransformComponent");
    Register<BKC::CameraComponent>("CameraComponent");
    Register<BKC::CameraControllerComponent>("CameraControllerComponent");
    Register<BKC::PhysicsComponent>("PhysicsComponent");
    Register<BKC::RendererComponent>("RendererComponent");
    Register<BKC::LightComponent>("LightComponent");
    Register<BKC::BlackboardComponent>("BlackboardComponent");
    Register<BKC::ParticleEmitterComponent>("ParticleEmitterComponent");
    Register<BKC::UITransformComponent>("UITransformComponent");
    Register<BKC::UIImageComponent>("UIImageComponent");
    Register<BKC::UIButtonComponent>("UIButtonComponent");
    Register<BKC::UITextComponent>("UITextComponent");
    Register<BKC::UICheckboxComponent>("UICheckboxComponent");
    Register<BKC::UISliderComponent>("UISliderComponent");
    Register<BKC::UISliderThumbComponent>("UISliderThumbComponent");
    Register<BKC::MonoComponent>("MonoComponent");
    Register<BKC::PrefabComponent>("PrefabComponent");
    Register<BKC::VideoRendererComponent>("VideoRendererComponent");
    Register<BKC::SpriteComponent>("SpriteComponent");
    Register<BKC::TrailRendererComponent>("TrailRendererComponent");

    // Found by their full names ("BK::Component::RendererComponent" ...).
    SetModes<BKC::RendererComponent, BKC::ParticleEmitterComponent, BKC::PhysicsComponent, BKC::AudioEmitterComponent,
             BKC::AudioListenerComponent, BKC::BlackboardComponent, BKC::UIImageComponent, BKC::UIButtonComponent,
             BKC::UICheckboxComponent, BKC::MonoComponent, BKC::VideoRendererComponent, BKC::SpriteComponent,
             BKC::TrailRendererComponent>(Mode::Own);

    BKCS::ComponentIO& io = BKCS::GetComponentIO();
    io.serialize = &WriteComponent;
    io.deserialize = &ReadComponent;
}

}  // namespace Reflection

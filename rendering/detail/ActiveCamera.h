// The active camera's matrices as the world-space renderers read them, or nothing when the
// camera system, the camera entity or its transform or camera component is missing: those
// renderers then draw nothing rather than read a camera that is not there.
// Depends on ecs/World.h, rendering/CameraSystem.h and the camera and transform components.
#pragma once

#include "components/CameraComponent.h"
#include "components/TransformComponent.h"
#include "core/MathTypes.h"
#include "ecs/World.h"
#include "rendering/CameraSystem.h"

namespace BK::Rendering::Detail {

struct CameraView {
    Math::Mat4 view{1.0f};
    Math::Mat4 projection{1.0f};
    Math::Vec3 position{0.0f};  // the world matrix's translation
};

inline bool ActiveCameraView(BKCS::World& world, CameraView& out) {
    const auto cameras = world.GetSystem<System::CameraSystem>();
    if (!cameras)
        return false;
    const Entity camera = cameras->activeCamera;
    if (!world.IsAlive(camera))
        return false;
    const auto [transform, hasTransform] = world.TryGetComponent<Component::TransformComponent>(camera);
    const auto [component, hasCamera] = world.TryGetComponent<Component::CameraComponent>(camera);
    if (!hasTransform || !hasCamera)
        return false;
    out.view = component->view;
    out.projection = component->projection;
    out.position = Math::Vec3(transform->worldMatrix[3]);
    return true;
}

}  // namespace BK::Rendering::Detail

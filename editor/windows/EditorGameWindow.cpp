// The editor game view.
#include "editor/windows/EditorGameWindow.h"

#include <imgui.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "assets/Mesh.h"
#include "components/CameraComponent.h"
#include "components/RendererComponent.h"
#include "components/TransformComponent.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "editor/core/Editor.h"
#include "editor/core/Gizmo.h"
#include "editor/core/ItemRegistry.h"
#include "engine/GameWindow.h"
#include "events/EditorEvents.h"
#include "events/MouseEvents.h"
#include "input/InputManager.h"
#include "rendering/CameraSystem.h"
#include "rendering/FBOManager.h"

namespace BK::Editor {

namespace {
constexpr float SixteenByNine = 1.7777778f;
}

void FitPicture(float width, float height, float& pictureWidth, float& pictureHeight) {
    if (height > 0.0f && width / height > SixteenByNine) {
        pictureWidth = height * SixteenByNine;
        pictureHeight = height;
    } else {
        pictureWidth = width;
        pictureHeight = width / SixteenByNine;
    }
}

Entity PickEntity(BKCS::World& world, const Math::Vec3& origin, const Math::Vec3& direction) {
    using namespace Component;
    Entity best = NoEntity;
    float bestDistance = std::numeric_limits<float>::max();
    for (const Entity entity : world.LiveEntities()) {
        if (world.HasComponent<CameraComponent>(entity) || !world.HasComponent<RendererComponent>(entity) ||
            !world.HasComponent<TransformComponent>(entity))
            continue;
        const auto& transform = world.GetComponent<TransformComponent>(entity);
        const auto& renderer = world.GetComponent<RendererComponent>(entity);
        if (!renderer.mesh)
            continue;
        const Math::Vec3 centre(transform.worldMatrix[3]);
        const float largestScale = std::max({transform.scale.x, transform.scale.y, transform.scale.z});
        const float radius = glm::length(renderer.mesh->halfExtents) * largestScale;
        const Math::Vec3 offset = origin - centre;
        const float a = glm::dot(direction, direction);
        const float b = 2.0f * glm::dot(direction, offset);
        const float k = glm::dot(offset, offset) - radius * radius;
        const float discriminant = b * b - 4.0f * a * k;
        if (discriminant < 0.0f || std::fabs(a) < 0.00001f)
            continue;
        const float root = std::sqrt(discriminant);
        const float far = (root - b) / (2.0f * a);
        const float near = (-b - root) / (2.0f * a);
        if (far < 0.0f)
            continue;                                       // the sphere lies behind the camera
        const float distance = near >= 0.0f ? near : 0.0f;  // 0: the camera is inside the sphere
        if (distance < bestDistance) {
            bestDistance = distance;
            best = entity;
        }
    }
    return best;
}

GameWindow::GameWindow(bool open, Editor& editor) : ImGuiWindows(open), editor_(editor) {
    EventBus::Subscribe<LMousePressedEvent>(this, [this](const LMousePressedEvent* e) { return OnMousePressed(e); });
}

GameWindow::~GameWindow() {
    EventBus::Unsubscribe(this);
}

void GameWindow::Hide() {
    if (!cursorWithin_)
        return;
    cursorWithin_ = false;
    CursorWithinWindow within;
    within.within = false;
    EventBus::Publish(within);
}

void GameWindow::Update(std::shared_ptr<BKCS::World>& world) {
    world_ = world;
    ImGui::Begin("Editor Game Window");
    ImGui::BeginChild("Render", ImVec2(0.0f, 0.0f), false, 0);
    ItemRegistry::Record("Render");
    const ImVec2 region = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    float pictureWidth = 0.0f, pictureHeight = 0.0f;
    FitPicture(size.x, size.y, pictureWidth, pictureHeight);
    const ImVec2 inset((size.x - pictureWidth) * 0.5f, (size.y - pictureHeight) * 0.5f);
    const ImVec2 picture(region.x + inset.x, region.y + inset.y);

    // A picture without area has nothing to map the cursor to or to size the framebuffers by.
    if (pictureWidth >= 1.0f && pictureHeight >= 1.0f) {
        Gizmo::SetRect(picture.x, picture.y, pictureWidth, pictureHeight);
        EditorGameWindowPosition position;
        position.x = picture.x;
        position.y = picture.y;
        EventBus::Publish(position);

        const ImVec2 mouse = ImGui::GetIO().MousePos;
        cursorWithin_ = mouse.x > picture.x && mouse.x < picture.x + pictureWidth && mouse.y > picture.y &&
                        mouse.y < picture.y + pictureHeight;
        CursorWithinWindow within;
        within.within = cursorWithin_;
        EventBus::Publish(within);

        EditorGameWindowResize resize;
        resize.width = static_cast<int32_t>(pictureWidth);
        resize.height = static_cast<int32_t>(pictureHeight);
        EventBus::Publish(resize);
    } else {
        cursorWithin_ = false;
    }

    ImGui::SetCursorPos(inset);
    const auto& framebuffers = Engine::GameWindow::Instance()->fboManager;
    if (framebuffers && framebuffers->GetFramebuffer(1)) {
        const uintptr_t texture = framebuffers->GetFramebuffer(1)->GetTextureID(0);
        ImGui::Image(reinterpret_cast<ImTextureID>(texture), ImVec2(pictureWidth, pictureHeight), ImVec2(0.0f, 1.0f),
                     ImVec2(1.0f, 0.0f));
    } else {
        ImGui::Dummy(ImVec2(pictureWidth, pictureHeight));
    }
    ItemRegistry::Record("Picture");
    ImGui::EndChild();
    ImGui::End();
}

bool GameWindow::OnMousePressed(const LMousePressedEvent*) {
    // A click on a gizmo handle moves the selection, it does not pick another entity.
    if (!cursorWithin_ || !world_ || Gizmo::IsOver())
        return false;
    auto cameras = world_->GetSystem<System::CameraSystem>();
    const auto& input = Engine::GameWindow::Instance()->inputManager;
    if (!cameras || !input || !world_->IsAlive(cameras->activeCamera) ||
        !world_->HasComponent<Component::TransformComponent>(cameras->activeCamera))
        return false;
    const auto& camera = world_->GetComponent<Component::TransformComponent>(cameras->activeCamera);
    const Math::Vec3 origin(camera.worldMatrix[3]);
    const Math::Vec3 direction = input->GetMouseInWorld() - origin;
    editor_.selectedEntity = PickEntity(*world_, origin, direction);
    return false;
}

}  // namespace BK::Editor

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
#include "rendering/CameraSystem.h"
#include "rendering/FBOManager.h"

namespace BK::Editor {

namespace {
constexpr float SixteenByNine = 1.7777778f;

// From the eye towards the far plane through a point in normalised device coordinates. The far
// point stays homogeneous (scaled by w, not divided by it), so that the far plane of an infinite
// projection, at w = 0, still gives its direction; a negative w turns it round.
Math::Vec3 RayThrough(const Math::Mat4& projection, const Math::Mat4& view, const Math::Vec3& eye, float x, float y) {
    const Math::Vec4 far = glm::inverse(projection * view) * Math::Vec4(x, y, 1.0f, 1.0f);
    const Math::Vec3 direction = Math::Vec3(far) - eye * far.w;
    return far.w < 0.0f ? -direction : direction;
}
}  // namespace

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
    float bestEntry = std::numeric_limits<float>::max();
    // A sphere holding the camera (the ground under it, a room around it) would cover every
    // other one: it is taken only when the ray enters none, the one it leaves first.
    Entity holder = NoEntity;
    float holderExit = std::numeric_limits<float>::max();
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
        const float exit = (root - b) / (2.0f * a);
        const float entry = (-b - root) / (2.0f * a);
        if (exit < 0.0f)
            continue;  // the sphere lies behind the camera
        if (entry >= 0.0f) {
            if (entry < bestEntry) {
                bestEntry = entry;
                best = entity;
            }
        } else if (exit < holderExit) {
            holderExit = exit;
            holder = entity;
        }
    }
    return best != NoEntity ? best : holder;
}

GameWindow::GameWindow(bool open, Editor& editor) : ImGuiWindows(open), editor_(editor) {}

GameWindow::~GameWindow() = default;

void GameWindow::Hide() {
    if (!cursorWithin_)
        return;
    cursorWithin_ = false;
    CursorWithinWindow within;
    within.within = false;
    EventBus::Publish(within);
}

void GameWindow::Update(std::shared_ptr<BKCS::World>& world) {
    ImGui::Begin(Windows::GameWindow.title);
    ImGui::BeginChild("Render", ImVec2(0.0f, 0.0f), false, 0);
    ItemRegistry::Record("Render");
    const ImVec2 region = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    float pictureWidth = 0.0f, pictureHeight = 0.0f;
    FitPicture(size.x, size.y, pictureWidth, pictureHeight);
    const ImVec2 inset((size.x - pictureWidth) * 0.5f, (size.y - pictureHeight) * 0.5f);
    const ImVec2 picture(region.x + inset.x, region.y + inset.y);
    const ImVec2 mouse = ImGui::GetIO().MousePos;

    // A picture without area has nothing to map the cursor to or to size the framebuffers by.
    if (pictureWidth >= 1.0f && pictureHeight >= 1.0f) {
        Gizmo::SetRect(picture.x, picture.y, pictureWidth, pictureHeight);
        EditorGameWindowPosition position;
        position.x = picture.x;
        position.y = picture.y;
        EventBus::Publish(position);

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
    // The click as the GUI saw it, in this frame: a window in front of the view (a popup whose
    // "Okay" the click closes) holds the hover, which the input manager's poll, a fixed step
    // behind, cannot know. A text field being left by this click does not block it.
    if (cursorWithin_ && world && ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
        ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem))
        Pick(*world, (mouse.x - picture.x) / pictureWidth * 2.0f - 1.0f,
             1.0f - (mouse.y - picture.y) / pictureHeight * 2.0f);
    ImGui::EndChild();
    ImGui::End();
}

void GameWindow::Pick(BKCS::World& world, float x, float y) {
    // A click on a gizmo handle moves the selection, it does not pick another entity.
    if (Gizmo::IsOver())
        return;
    auto cameras = world.GetSystem<System::CameraSystem>();
    if (!cameras || !world.IsAlive(cameras->activeCamera) ||
        !world.HasComponent<Component::TransformComponent>(cameras->activeCamera) ||
        !world.HasComponent<Component::CameraComponent>(cameras->activeCamera))
        return;
    const auto& transform = world.GetComponent<Component::TransformComponent>(cameras->activeCamera);
    const auto& camera = world.GetComponent<Component::CameraComponent>(cameras->activeCamera);
    const Math::Vec3 origin(transform.worldMatrix[3]);
    editor_.selectedEntity = PickEntity(world, origin, RayThrough(camera.projection, camera.view, origin, x, y));
}

}  // namespace BK::Editor

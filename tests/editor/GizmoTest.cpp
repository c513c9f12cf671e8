// The transform gizmo on the null GUI back end: drags of the translate arrow and plane, a rotation
// ring and a scale handle change the matrix by what the cursor's ray gives; through the inspector
// a child under a rotated and scaled parent follows the cursor in world space, its stored values
// local, with one undo snapshot after the release.
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <optional>
#include <vector>

#include "EditorGuiFixture.h"
#include "FramebufferBackend.h"
#include "GLTestWindow.h"
#include "components/CameraComponent.h"
#include "components/Components.h"
#include "components/ObjectComponent.h"
#include "components/TransformComponent.h"
#include "editor/core/Gizmo.h"
#include "editor/windows/Inspector.h"
#include "gameplay/TransformSystems.h"
#include "rendering/CameraSystem.h"

namespace {

namespace Gizmo = BK::Editor::Gizmo;
namespace Math = BK::Math;
using BK::Component::TransformComponent;

// A camera at (0, 0, 10) looking down -z, 60 degrees high, over a 1280 x 720 view at (0, 0).
struct View {
    float x = 0.0f, y = 0.0f, width = 1280.0f, height = 720.0f;
    Math::Mat4 view = glm::lookAt(Math::Vec3(0, 0, 10), Math::Vec3(0), Math::Vec3(0, 1, 0));
    Math::Mat4 projection = glm::perspective(glm::radians(60.0f), 1280.0f / 720.0f, 0.1f, 100.0f);

    ImVec2 Exact(const Math::Vec3& point) const {
        const Math::Vec4 clip = projection * view * Math::Vec4(point, 1.0f);
        return ImVec2(x + (clip.x / clip.w * 0.5f + 0.5f) * width, y + (0.5f - clip.y / clip.w * 0.5f) * height);
    }
    // Dear ImGui keeps the cursor on whole pixels.
    ImVec2 Screen(const Math::Vec3& point) const {
        const ImVec2 exact = Exact(point);
        return ImVec2(std::floor(exact.x), std::floor(exact.y));
    }
    // World units per pixel in the plane z = depth.
    float UnitsPerPixel(float depth) const { return 2.0f * (10.0f - depth) * std::tan(glm::radians(30.0f)) / height; }
    // The arrows' world length at a point of the plane z = 0.
    float Length() const { return Gizmo::SizeShare * 2.0f * 10.0f / projection[1][1]; }
};

void ExpectNear(const Math::Mat4& actual, const Math::Mat4& expected, float tolerance, const char* what) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << what << " [" << c << "][" << r << "]";
}

class GizmoDrag : public EditorTest::EditorGui {
protected:
    // One GUI frame with only the gizmo in it, in a window that covers the view.
    void GizmoFrame(Math::Mat4& matrix, int operation, int mode) {
        ImGui::NewFrame();
        Gizmo::BeginFrame();
        ImGui::SetNextWindowPos(ImVec2(camera.x, camera.y));
        ImGui::SetNextWindowSize(ImVec2(camera.width, camera.height));
        ImGui::Begin("View", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
        Gizmo::SetRect(camera.x, camera.y, camera.width, camera.height);
        ImGui::End();
        Gizmo::Manipulate(camera.view, camera.projection, operation, mode, matrix);
        ImGui::EndFrame();
    }
    // Press at from, move to each point, release at the last.
    Math::Mat4 Drag(Math::Mat4 matrix, int operation, int mode, ImVec2 from, const std::vector<ImVec2>& path) {
        IO().MousePos = from;
        GizmoFrame(matrix, operation, mode);  // the view's window is under the cursor from the next frame
        GizmoFrame(matrix, operation, mode);
        hoveredAtStart = Gizmo::IsOver();
        IO().MouseDown[0] = true;
        GizmoFrame(matrix, operation, mode);
        usedWhileHeld = Gizmo::IsUsing();
        for (const ImVec2& point : path) {
            IO().MousePos = point;
            GizmoFrame(matrix, operation, mode);
        }
        IO().MouseDown[0] = false;
        GizmoFrame(matrix, operation, mode);
        EXPECT_FALSE(Gizmo::IsUsing()) << "the release ends the drag";
        return matrix;
    }

    View camera;
    bool hoveredAtStart = false;
    bool usedWhileHeld = false;
};

TEST_F(GizmoDrag, TheTranslateArrowAndPlaneMoveAlongTheRayUnderTheCursor) {
    const float length = camera.Length();
    const ImVec2 grab = camera.Screen(Math::Vec3(length * 0.7f, 0, 0));
    Math::Mat4 moved = Drag(Math::Mat4(1.0f), Gizmo::Translate, Gizmo::World, grab,
                            {ImVec2(grab.x + 50, grab.y + 30), ImVec2(grab.x + 100, grab.y)});
    EXPECT_TRUE(hoveredAtStart && usedWhileHeld);
    Math::Mat4 expected(1.0f);
    expected[3].x = 100.0f * camera.UnitsPerPixel(0.0f);
    ExpectNear(moved, expected, 1e-3f, "along x");

    // The XY square follows both directions.
    const ImVec2 square = camera.Screen(Math::Vec3(length * 0.35f, length * 0.35f, 0));
    moved = Drag(Math::Mat4(1.0f), Gizmo::Translate, Gizmo::World, square, {ImVec2(square.x + 40, square.y + 60)});
    expected[3] = Math::Vec4(40.0f * camera.UnitsPerPixel(0.0f), -60.0f * camera.UnitsPerPixel(0.0f), 0.0f, 1.0f);
    ExpectNear(moved, expected, 1e-3f, "in the plane");

    // A press away from every handle grabs nothing.
    moved = Drag(Math::Mat4(1.0f), Gizmo::Translate, Gizmo::World, ImVec2(20, 20), {ImVec2(200, 200)});
    EXPECT_FALSE(hoveredAtStart || usedWhileHeld);
    ExpectNear(moved, Math::Mat4(1.0f), 0.0f, "untouched");
}

TEST_F(GizmoDrag, ARingTurnsAboutItsAxisAndScaleHandlesStretchTheOwnAxes) {
    const float length = camera.Length();
    const float quarter = 0.7853982f;
    auto ring = [&](float angle) { return camera.Screen(Math::Vec3(std::cos(angle), std::sin(angle), 0) * length); };
    Math::Mat4 turned =
        Drag(Math::Mat4(1.0f), Gizmo::Rotate, Gizmo::World, ring(quarter), {ring(2 * quarter), ring(3 * quarter)});
    EXPECT_TRUE(usedWhileHeld);
    // The turn between the two cursor points as seen from the centre (screen y points down).
    const ImVec2 centre = camera.Exact(Math::Vec3(0));
    const ImVec2 from = ring(quarter), to = ring(3 * quarter);
    const float angle =
        std::atan2(-(to.y - centre.y), to.x - centre.x) - std::atan2(-(from.y - centre.y), from.x - centre.x);
    ExpectNear(turned, glm::rotate(Math::Mat4(1.0f), angle, Math::Vec3(0, 0, 1)), 1e-4f, "a quarter turn");

    // In local mode the rings and scale handles follow a turned entity's axes.
    const Math::Mat4 start = glm::rotate(Math::Mat4(1.0f), quarter, Math::Vec3(0, 0, 1));
    const Math::Vec3 ownX = Math::Vec3(start[0]);
    const ImVec2 handle = camera.Screen(ownX * length * 0.5f);
    const ImVec2 twice = camera.Screen(ownX * length);
    const Math::Mat4 stretched = Drag(start, Gizmo::Scale, Gizmo::Local, handle, {twice});
    // The ratio of the two cursor points' distances along the handle (about 2).
    const ImVec2 axisEnd = camera.Exact(ownX);
    const float dx = axisEnd.x - centre.x, dy = axisEnd.y - centre.y;
    const float factor = ((twice.x - centre.x) * dx + (twice.y - centre.y) * dy) /
                         ((handle.x - centre.x) * dx + (handle.y - centre.y) * dy);
    EXPECT_NEAR(factor, 2.0f, 0.05f);
    ExpectNear(stretched, start * glm::scale(Math::Mat4(1.0f), Math::Vec3(factor, 1, 1)), 1e-4f, "x doubled");
}

class GizmoInInspector : public EditorTest::EditorGui {
protected:
    void BeforeInit() override {
        world = std::make_shared<BKCS::World>();
        BK::Component::RegisterAllComponents(*world);
        world->AddSystem<BK::System::TransformSystem, TransformComponent>();
        world->AddSystem<BK::System::ParentChildTransformSystem, TransformComponent>();
        cameras = world->RegisterSystem<BK::System::CameraSystem>();
    }
    void SetUp() override {
        EditorGui::SetUp();
        editor->FindWindow("Profiler")->open = false;
        BK::Editor::GizmoOperation() = Gizmo::Translate;
        BK::Editor::GizmoMode() = Gizmo::World;
    }
    std::shared_ptr<BK::System::CameraSystem> cameras;
    // Drags the translation arrow of a child under a turned and scaled parent, seen through an
    // editor camera or (a scene without one) through the active camera.
    void DragAChildUnderATurnedScaledParent(bool throughEditorCamera) {
        Frame();
        std::optional<BK::Editor::DrawnItem> picture;
        for (const auto& item : BK::Editor::ItemRegistry::Items())
            if (item.label == "Picture")
                picture = item;
        ASSERT_TRUE(picture.has_value());
        View camera;
        camera.x = picture->min.x;
        camera.y = picture->min.y;
        camera.width = picture->max.x - picture->min.x;
        camera.height = picture->max.y - picture->min.y;
        camera.projection = glm::perspective(glm::radians(60.0f), camera.width / camera.height, 0.1f, 100.0f);
        const Entity eye = world->CreateEntity();
        BK::Component::CameraComponent lens;
        lens.view = camera.view;
        lens.projection = camera.projection;
        world->AddComponent(eye, lens);
        (throughEditorCamera ? cameras->editorCamera : cameras->activeCamera) = eye;

        const Entity parent = world->CreateEntity();
        TransformComponent parentTransform;
        parentTransform.position = Math::Vec3(1, 0, 0);
        parentTransform.rotation = glm::angleAxis(0.9f, glm::normalize(Math::Vec3(1, 1, 0)));
        parentTransform.scale = Math::Vec3(2, 0.5f, 1.5f);
        world->AddComponent(parent, parentTransform);
        const Entity child = world->CreateEntity();
        world->AddComponent(child, BK::Component::ObjectComponent{"Child"});
        TransformComponent childTransform;
        childTransform.position = Math::Vec3(0.3f, -0.2f, 0.1f);
        world->AddComponent(child, childTransform);
        world->SetParent(parent, child);
        editor->selectedEntity = child;
        Frame(2);  // the panel refreshes the matrices
        const Math::Mat4 before = world->GetComponent<TransformComponent>(child).worldMatrix;
        const Math::Vec3 origin(before[3]);
        const float length = Gizmo::SizeShare * 2.0f * (10.0f - origin.z) / camera.projection[1][1];
        const ImVec2 grab = camera.Screen(origin + Math::Vec3(length * 0.6f, 0, 0));
        const int commits = snapshots;

        IO().MousePos = grab;
        Frame();
        EXPECT_TRUE(Gizmo::IsOver()) << "the arrow is under the cursor";
        IO().MouseDown[0] = true;
        Frame();
        for (int i = 1; i <= 4; ++i) {
            IO().MousePos = ImVec2(grab.x + 20.0f * i, grab.y);
            Frame();
        }
        EXPECT_EQ(snapshots, commits) << "nothing committed during the drag";
        IO().MouseDown[0] = false;
        Frame(2);
        EXPECT_EQ(snapshots, commits + 1) << "one snapshot after the release";

        Math::Mat4 expected = before;
        expected[3].x += 80.0f * camera.UnitsPerPixel(origin.z);
        const auto& moved = world->GetComponent<TransformComponent>(child);
        ExpectNear(moved.worldMatrix, expected, 2e-3f, "the child's world matrix");
        const Math::Vec3 local(glm::inverse(world->GetComponent<TransformComponent>(parent).worldMatrix) * expected[3]);
        EXPECT_NEAR(glm::distance(moved.position, local), 0.0f, 2e-3f) << "the stored position is local";
    }
};

TEST_F(GizmoInInspector, AChildUnderATurnedScaledParentFollowsTheCursorAndCommitsOnce) {
    DragAChildUnderATurnedScaledParent(true);
}

TEST_F(GizmoInInspector, WithoutAnEditorCameraTheActiveCameraCarriesTheGizmo) {
    DragAChildUnderATurnedScaledParent(false);
}

// The gizmo drawn for real, through the OpenGL 3 renderer into a framebuffer.
class GizmoDrawn : public GizmoInInspector {
protected:
    void BeforeInit() override {
        ASSERT_TRUE(TestSupport::HaveGLContext()) << "no GL context";
        GizmoInInspector::BeforeInit();
    }
    std::unique_ptr<BK::Editor::GuiBackend> MakeBackend() override {
        auto made = std::make_unique<EditorTest::FramebufferBackend>();
        backend = made.get();
        return made;
    }

    // An editor camera over the game view's picture and a selected entity to carry the gizmo.
    void Stage() {
        Frame();
        std::optional<BK::Editor::DrawnItem> item;
        for (const auto& drawn : BK::Editor::ItemRegistry::Items())
            if (drawn.label == "Picture")
                item = drawn;
        ASSERT_TRUE(item.has_value());
        picture = *item;
        view.x = picture.min.x;
        view.y = picture.min.y;
        view.width = picture.max.x - picture.min.x;
        view.height = picture.max.y - picture.min.y;
        view.projection = glm::perspective(glm::radians(60.0f), view.width / view.height, 0.1f, 100.0f);
        const Entity eye = world->CreateEntity();
        BK::Component::CameraComponent lens;
        lens.view = view.view;
        lens.projection = view.projection;
        world->AddComponent(eye, lens);
        cameras->editorCamera = eye;
        selected = world->CreateEntity();
        world->AddComponent(selected, TransformComponent{});
        editor->selectedEntity = selected;
        IO().MousePos = ImVec2(5.0f, 715.0f);  // away from the handles, which light up under it
    }
    // Puts the entity where the point of the display shows the plane z = 0.
    void PlaceAt(ImVec2 screen) {
        const float x = ((screen.x - view.x) / view.width * 2.0f - 1.0f) * std::tan(glm::radians(30.0f)) * 10.0f *
                        view.width / view.height;
        const float y = (1.0f - (screen.y - view.y) / view.height * 2.0f) * std::tan(glm::radians(30.0f)) * 10.0f;
        world->GetComponent<TransformComponent>(selected).position = Math::Vec3(x, y, 0.0f);
        Frame(3);
    }
    // Pixels of the red and green handles in a rectangle of the display.
    int HandlePixels(ImVec2 min, ImVec2 max) const {
        int width = 0, height = 0, count = 0;
        const std::vector<uint8_t> rgba = backend->Block(min, max, width, height);
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
            const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
            count += (r > 150 && g < 100 && b < 100) || (g > 150 && r < 120 && b < 120);
        }
        return count;
    }

    EditorTest::FramebufferBackend* backend = nullptr;
    BK::Editor::DrawnItem picture;
    View view;
    Entity selected = NoEntity;
};

TEST_F(GizmoDrawn, ItStaysInsideThePictureAndUnderAPopUpOverTheView) {
    ASSERT_TRUE(backend->complete);
    Stage();
    const ImVec2 centre(640.0f, 360.0f);  // where the popup shows
    ASSERT_TRUE(ImRect(picture.min, picture.max).Contains(centre));
    PlaceAt(centre);
    const ImVec2 near(centre.x - 60.0f, centre.y - 60.0f), far(centre.x + 60.0f, centre.y + 60.0f);
    EXPECT_GT(HandlePixels(near, far), 100) << "the handles show in the view";

    editor->PushPopUpNotification("Over the gizmo");
    Frame(3);
    const ImGuiWindow* popUp = ImGui::FindWindowByName("PopUpWindow");
    ASSERT_TRUE(popUp && popUp->Active);
    ASSERT_TRUE(popUp->Rect().Contains(ImRect(centre.x - 45.0f, centre.y - 45.0f, centre.x + 45.0f, centre.y + 45.0f)));
    EXPECT_EQ(HandlePixels(popUp->Rect().Min, popUp->Rect().Max), 0) << "the popup covers the handles";
    // Under the popup a handle does not take the cursor either.
    const float length = view.height * Gizmo::SizeShare;
    IO().MousePos = ImVec2(centre.x + length * 0.7f, centre.y);
    Frame(2);
    EXPECT_FALSE(Gizmo::IsOver());
    editor->popUps->clear();
    IO().MousePos = ImVec2(5.0f, 715.0f);
    Frame(2);
    EXPECT_GT(HandlePixels(near, far), 100);

    // Near the picture's right edge the x arrow is cut off there.
    const ImVec2 edge(picture.max.x - 12.0f, (picture.min.y + picture.max.y) * 0.5f);
    PlaceAt(edge);
    EXPECT_GT(HandlePixels(ImVec2(edge.x - 4.0f, edge.y - 6.0f), ImVec2(picture.max.x, edge.y + 6.0f)), 10);
    EXPECT_EQ(HandlePixels(ImVec2(picture.max.x, edge.y - 6.0f), ImVec2(picture.max.x + 40.0f, edge.y + 6.0f)), 0)
        << "nothing beyond the picture";
}

}  // namespace

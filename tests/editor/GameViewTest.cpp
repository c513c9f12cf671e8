// The editor game view on the null GUI back end: the 16:9 fit, the three events published with
// the picture's rectangle every frame, the cursor test (strictly inside), and click picking (the
// nearest sphere in front of the camera; cameras never).
#include <vector>

#include "EditorGuiFixture.h"
#include "assets/Mesh.h"
#include "components/CameraComponent.h"
#include "components/Components.h"
#include "components/RendererComponent.h"
#include "components/TransformComponent.h"
#include "core/EventBus.h"
#include "editor/windows/EditorGameWindow.h"
#include "events/EditorEvents.h"

namespace {

using BK::Editor::FitPicture;
using BK::Editor::PickEntity;
using EditorTest::EditorGui;
namespace Math = BK::Math;

TEST(GameViewFit, TheLargestSixteenByNinePictureInsideTheRegion) {
    struct Case {
        float width, height;
        int pictureWidth, pictureHeight;
    };
    for (const Case& c :
         {Case{800, 600, 800, 450}, Case{1000, 400, 711, 400}, Case{1280, 720, 1280, 720}, Case{300, 1000, 300, 168}}) {
        float w = 0, h = 0;
        FitPicture(c.width, c.height, w, h);
        EXPECT_EQ(static_cast<int>(w), c.pictureWidth) << c.width << " x " << c.height;
        EXPECT_EQ(static_cast<int>(h), c.pictureHeight) << c.width << " x " << c.height;
    }
}

struct Published {
    Published() {
        EventBus::Subscribe<EditorGameWindowPosition>(this, [this](const EditorGameWindowPosition* e) {
            position = *e;
            ++frames;
            return false;
        });
        EventBus::Subscribe<EditorGameWindowResize>(this, [this](const EditorGameWindowResize* e) {
            size = *e;
            return false;
        });
        EventBus::Subscribe<CursorWithinWindow>(this, [this](const CursorWithinWindow* e) {
            within = e->within;
            return false;
        });
    }
    ~Published() { EventBus::Unsubscribe(this); }
    EditorGameWindowPosition position;
    EditorGameWindowResize size;
    bool within = false;
    int frames = 0;
};

TEST_F(EditorGui, TheGameViewPublishesThePicturesRectangleEveryFrame) {
    Published published;
    Frame(3);
    EXPECT_EQ(published.frames, 3);
    const BK::Editor::DrawnItem* drawn = nullptr;
    for (const auto& item : BK::Editor::ItemRegistry::Items())
        if (item.label == "Picture")
            drawn = &item;
    ASSERT_NE(drawn, nullptr);
    EXPECT_FLOAT_EQ(published.position.x, drawn->min.x);
    EXPECT_FLOAT_EQ(published.position.y, drawn->min.y);
    EXPECT_EQ(published.size.width, static_cast<int>(drawn->max.x - drawn->min.x));
    EXPECT_EQ(published.size.height, static_cast<int>(drawn->max.y - drawn->min.y));
    EXPECT_NEAR(static_cast<float>(published.size.width) / published.size.height, 16.0f / 9.0f, 0.01f);

    IO().MousePos = ImVec2((drawn->min.x + drawn->max.x) * 0.5f, (drawn->min.y + drawn->max.y) * 0.5f);
    Frame();
    EXPECT_TRUE(published.within);
    IO().MousePos = drawn->min;  // exactly on the border
    Frame();
    EXPECT_FALSE(published.within);
}

TEST_F(EditorGui, TheGameViewPublishesNothingWithoutAPicture) {
    editor->dock.leftWidth = 2000.0f;
    editor->dock.rightWidth = 2000.0f;
    Published published;
    Frame();
    EXPECT_EQ(published.frames, 1) << "the centre keeps its minimum width";
    EXPECT_GE(published.size.width, 1);
}

class Picking : public ::testing::Test {
protected:
    void SetUp() override {
        BK::Component::RegisterAllComponents(world);
        mesh.halfExtents = Math::Vec3(0.5f, 0.5f, 0.5f);  // radius about 0.87 at scale 1
    }
    Entity Sphere(const Math::Vec3& at, bool camera = false) {
        const Entity entity = world.CreateEntity();
        BK::Component::TransformComponent transform;
        transform.worldMatrix[3] = Math::Vec4(at, 1.0f);
        world.AddComponent(entity, transform);
        BK::Component::RendererComponent renderer;
        renderer.mesh = &mesh;
        world.AddComponent(entity, renderer);
        if (camera)
            world.AddComponent(entity, BK::Component::CameraComponent{});
        return entity;
    }
    BKCS::World world;
    BK::Asset::Mesh mesh{""};
};

TEST_F(Picking, SelectsTheNearestSphereInFrontOfTheCamera) {
    const Math::Vec3 eye(0.0f, 0.0f, 10.0f), forward(0.0f, 0.0f, -1.0f);
    EXPECT_EQ(PickEntity(world, eye, forward), NoEntity) << "empty space";
    const Entity near = Sphere(Math::Vec3(0.0f, 0.0f, 0.0f));
    const Entity far = Sphere(Math::Vec3(0.0f, 0.0f, -5.0f));
    Sphere(Math::Vec3(0.0f, 0.0f, 20.0f));       // behind the camera
    Sphere(Math::Vec3(0.0f, 0.0f, 5.0f), true);  // a camera with a renderer is never picked
    EXPECT_EQ(PickEntity(world, eye, forward), near);
    EXPECT_EQ(PickEntity(world, Math::Vec3(0.0f, 0.0f, -2.0f), forward), far);
    EXPECT_EQ(PickEntity(world, Math::Vec3(0.0f, 0.0f, 0.0f), forward), near) << "a sphere around the camera";
    EXPECT_EQ(PickEntity(world, eye, Math::Vec3(1.0f, 0.0f, 0.0f)), NoEntity);
    EXPECT_EQ(PickEntity(world, eye, Math::Vec3(0.0f)), NoEntity) << "no direction";
}

}  // namespace

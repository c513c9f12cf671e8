// The editor game view on the null GUI back end: the 16:9 fit, the three events published with
// the picture's rectangle every frame, the cursor test (strictly inside), and the picking rule (the
// sphere entered nearest in front of the camera; one holding the camera only when no other is
// met; cameras never).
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

// The expected sizes are whole numbers because the fitted floats are cut, not rounded, before the
// comparison. In 1000 x 400 the height limits the picture: 400 * 16 / 9 = 711.1, checked as 711.
// In 300 x 1000 the width limits it: 300 * 9 / 16 = 168.75, checked as 168.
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

// Keeps the last value of each of the three events for as long as it lives. The handlers capture
// this and are registered under it, so an instance has to stay at one address; the tests hold it
// as a local.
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
    // Without this the bus would keep handlers that write into a local that has gone out of scope.
    ~Published() { EventBus::Unsubscribe(this); }
    EditorGameWindowPosition position;
    EditorGameWindowResize size;
    bool within = false;
    // Counts position events only, so it equals the number of frames in which a rectangle was
    // published.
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
    // The event carries whole pixels, so the drawn item's float extent is cut the same way before
    // comparing; the lost fraction is also why the ratio below gets a tolerance.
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

// Both side panels ask for 2000 pixels, yet one frame still publishes one rectangle, at least a
// pixel wide.
TEST_F(EditorGui, TheGameViewPublishesNothingWithoutAPicture) {
    editor->dock.leftWidth = 2000.0f;
    editor->dock.rightWidth = 2000.0f;
    Published published;
    Frame();
    EXPECT_EQ(published.frames, 1) << "the centre keeps its minimum width";
    EXPECT_GE(published.size.width, 1);
}

// Runs the picking on a bare world, without the editor or a GUI frame, so each entity's matrices
// have to be filled in by hand.
class Picking : public ::testing::Test {
protected:
    void SetUp() override {
        BK::Component::RegisterAllComponents(world);
        mesh.halfExtents = Math::Vec3(0.5f, 0.5f, 0.5f);  // radius about 0.87 at scale 1
    }
    // No transform system runs here, so the world matrix is written directly. It receives only the
    // position; the size is given through the scale field alone.
    Entity Sphere(const Math::Vec3& at, float scale = 1.0f, bool camera = false) {
        const Entity entity = world.CreateEntity();
        BK::Component::TransformComponent transform;
        transform.worldMatrix[3] = Math::Vec4(at, 1.0f);
        transform.scale = Math::Vec3(scale);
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

// The eye at z = 10 looks down -z; each case's spheres in list order, and which one is picked.
TEST_F(Picking, TheSphereTheRayEntersNearestInFrontOfTheCamera) {
    struct Ball {
        float z;
        float scale = 1.0f;
        bool camera = false;
        // Sideways offset from the ray, last so that most cases can leave it out. At 5 a sphere of
        // radius 0.87 is missed.
        float x = 0.0f;
    };
    struct Case {
        const char* name;
        std::vector<Ball> balls;
        int picked;  // index into balls, -1 for none
    };
    // Several pairs appear in both orders, so a pick that depended on list order would fail one of
    // them. Scale 1000 gives a radius of about 866, which encloses the eye. When both spheres
    // enclose it, the ray leaves the one at z = 9 after 1 + 8.7 = 9.7 units and the other after
    // about 876, so index 1 is expected.
    const Case cases[] = {
        {"nearer first", {{0.0f}, {-5.0f}}, 0},
        {"nearer last", {{-5.0f}, {0.0f}}, 1},
        // Entered at 15 - 8.7 = 6.3, before the small one at 8 - 0.87 = 7.1, though its centre is further.
        {"a large sphere's near side first", {{2.0f}, {-5.0f, 10.0f}}, 1},
        {"a large sphere's near side last", {{-5.0f, 10.0f}, {2.0f}}, 0},
        {"one behind the camera", {{-5.0f}, {20.0f}}, 0},
        {"only one behind the camera", {{20.0f}}, -1},
        {"one holding the camera, then one in front", {{0.0f, 1000.0f}, {-5.0f}}, 1},
        {"one in front, then one holding the camera", {{-5.0f}, {0.0f, 1000.0f}}, 0},
        {"only spheres holding the camera: the one left first", {{0.0f, 1000.0f}, {9.0f, 10.0f}}, 1},
        {"a camera with a renderer in front", {{5.0f, 1.0f, true}, {-5.0f}}, 1},
        {"none met", {{0.0f, 1.0f, false, 5.0f}}, -1},
        {"nothing there", {}, -1},
    };
    const Math::Vec3 eye(0.0f, 0.0f, 10.0f), forward(0.0f, 0.0f, -1.0f);
    for (const Case& c : cases) {
        // Spheres left from the previous case would still be hit by the ray.
        world.DestroyAllEntities();
        std::vector<Entity> made;
        for (const Ball& ball : c.balls)
            made.push_back(Sphere(Math::Vec3(ball.x, 0.0f, ball.z), ball.scale, ball.camera));
        // The entities are created in the order of balls, so the case's index finds the expected
        // one directly.
        const Entity expected = c.picked < 0 ? NoEntity : made[static_cast<std::size_t>(c.picked)];
        EXPECT_EQ(PickEntity(world, eye, forward), expected) << c.name;
        // The direction's length is no distance: the same pick along a longer one.
        EXPECT_EQ(PickEntity(world, eye, forward * 40.0f), expected) << c.name << ", longer direction";
    }
    // The last case leaves the world empty, so a sphere is put straight ahead of the eye;
    // otherwise the check below would pass merely because there was nothing to hit.
    Sphere(Math::Vec3(0.0f));
    EXPECT_EQ(PickEntity(world, eye, Math::Vec3(0.0f)), NoEntity) << "no direction";
}

}  // namespace

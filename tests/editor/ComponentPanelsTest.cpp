// The camera, camera-controller, renderer and light panels on the null GUI back end: a table of
// fields, each dragged once (one undo snapshot) and, for the member-wise components, read back
// equal after a save and a load; the controller's and the emissive intensity's clamps; the light's
// direction arrow and the renderer's outline for the debug overlay.
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "PanelFixture.h"
#include "components/CameraComponent.h"
#include "components/CameraControllerComponent.h"
#include "components/LightComponent.h"
#include "components/RendererComponent.h"
#include "components/TransformComponent.h"
#include "rendering/DebugRendererSystem.h"

namespace {

using namespace BK::Component;
using EditorTest::Adds;
using EditorTest::Reads;

// Gives the tests access to the debug renderer: the panels' effect on the overlay is checked
// through its highlightEntity and its queued lines, not through anything drawn.
class Panels : public EditorTest::PanelGui {
protected:
    // The base class's own preparation runs first; an override that skipped it would drop the
    // set-up the fixture relies on.
    void BeforeInit() override {
        PanelGui::BeforeInit();
        debug = world->RegisterSystem<BK::System::DebugRendererSystem>();
    }
    std::shared_ptr<BK::System::DebugRendererSystem> debug;
};

using EditorTest::FieldCase;

TEST_F(Panels, EachFieldEditsItsComponentOnceAndSurvivesASaveAndLoad) {
    // Each row pairs a field's label with a way to add its component and a way to read one number
    // back. The colour rows read red negated, so a drag that lowers red from 1 to 0.8 shows up as
    // a rise from -1 to -0.8.
    const std::vector<FieldCase> cases = {
        {"FOV", Adds<CameraComponent>(), Reads<CameraComponent>([](auto& c) { return c.fov; })},
        {"Near Plane", Adds<CameraComponent>(), Reads<CameraComponent>([](auto& c) { return c.nearPlane; })},
        {"Far Plane", Adds<CameraComponent>(), Reads<CameraComponent>([](auto& c) { return c.farPlane; })},
        {"PanningSpeed", Adds<CameraControllerComponent>(),
         Reads<CameraControllerComponent>([](auto& c) { return c.panningSpeed; })},
        {"mouseMoveSensitivity", Adds<CameraControllerComponent>(),
         Reads<CameraControllerComponent>([](auto& c) { return c.mouseMoveSensitivity; })},
        {"Color", Adds<RendererComponent>(), Reads<RendererComponent>([](auto& c) { return -c.color.red; }), nullptr,
         false},
        {"EmissiveIntensity", Adds<RendererComponent>(),
         Reads<RendererComponent>([](auto& c) { return c.emissiveIntensity; }), nullptr, false},
        {"Light Color", Adds<LightComponent>(), Reads<LightComponent>([](auto& c) { return -c.color.red; })},
        {"Spotlight Cutoff", Adds<LightComponent>(), Reads<LightComponent>([](auto& c) { return c.spotCutOff; })},
        {"Spotlight Outer \nCutoff", Adds<LightComponent>(),
         Reads<LightComponent>([](auto& c) { return c.spotOuterCutOff; })},
        {"Light Intensity", Adds<LightComponent>(), Reads<LightComponent>([](auto& c) { return c.intensity; })},
    };
    ExpectEachFieldEditsOnceAndPersists(cases);
}

TEST_F(Panels, ControllerSpeedsStayWithinTenAndTheEmissiveIntensityWithinAHundred) {
    // Both components sit on one selected entity, so a single inspector shows both panels and the
    // deletions at the end can be told apart by their order.
    const Entity entity = Select([&](Entity e) {
        world->AddComponent(e, CameraControllerComponent{});
        world->AddComponent(e, RendererComponent{});
    });
    // A reference into the stored component: the loop sets the start value and reads the dragged
    // result through it. It must not be used once the controller is deleted further down.
    auto& speed = world->GetComponent<CameraControllerComponent>(entity).rotationalSpeed;
    // Each start lies half a unit inside a bound and the drag goes far past it, so the speed has
    // to stop exactly on the bound: 9.5 dragged right ends at 10, 0.5 dragged left at 0.
    for (auto [start, dx, end] : {std::tuple{9.5f, 100.0f, 10.0f}, {0.5f, -100.0f, 0.0f}}) {
        speed = start;
        Frame(30);  // no double click: that would start typing into the field
        Drag("RotationalSpeed", dx);
        EXPECT_FLOAT_EQ(speed, end);
    }

    // The intensity is written straight into the component with no drag, so drawing the panel for
    // one frame must itself correct the stored value: 250 becomes 100, -1 becomes 0, and 42,
    // already in range, stays.
    for (auto [stored, shown] : {std::pair{250.0f, 100.0f}, {-1.0f, 0.0f}, {42.0f, 42.0f}}) {
        world->GetComponent<RendererComponent>(entity).emissiveIntensity = stored;
        Frame();
        EXPECT_FLOAT_EQ(world->GetComponent<RendererComponent>(entity).emissiveIntensity, shown);
    }
    EXPECT_EQ(debug->highlightEntity, entity) << "the selected renderer is outlined";
    // Both panels use the same button label, so the click goes to the first match. With the
    // controller gone, the same click further down reaches the renderer's button.
    Click("Inspector", "Delete Component");  // the controller's row comes first
    EXPECT_FALSE(world->HasComponent<CameraControllerComponent>(entity));
    // Keeps the two clicks from counting as a double click.
    Frame(30);
    Click("Inspector", "Delete Component");
    EXPECT_FALSE(world->HasComponent<RendererComponent>(entity));
    EXPECT_EQ(debug->highlightEntity, NoEntity) << "a deleted renderer is no longer outlined";
}

TEST_F(Panels, DirectionalAndSpotLightsWithATransformQueueAnArrowPointLightsNone) {
    struct Case {
        int type;
        bool placed;
        bool arrow;
    };
    // Type 1 is the point light, which gets no arrow even when placed. The last case repeats type
    // 2 without a transform, showing that the arrow needs a position as well as a direction.
    for (const Case c : {Case{0, true, true}, Case{2, true, true}, Case{1, true, false}, Case{2, false, false}}) {
        // Removes the previous case's light, whose arrow would otherwise be counted in this one.
        world->DestroyAllEntities();
        Select([&](Entity e) {
            LightComponent light;
            light.lightType = c.type;
            world->AddComponent(e, light);
            if (c.placed) {
                TransformComponent transform;
                // Element 3 of the matrix is the translation, so the arrow must start at (1, 2,
                // 3). The rest keeps its default, and the arrow's end differs in z alone: 3 + 3 =
                // 6.
                transform.worldMatrix[3] = BK::Math::Vec4(1, 2, 3, 1);
                world->AddComponent(e, transform);
            }
        });
        // Drops lines queued while the entity was being selected, so those found below come from
        // the one frame that follows.
        debug->lines.clear();
        Frame();
        EXPECT_EQ(!debug->lines.empty(), c.arrow) << "type " << c.type << (c.placed ? " placed" : "");
        if (c.arrow) {
            EXPECT_EQ(debug->lines.front().from, BK::Math::Vec3(1, 2, 3));
            EXPECT_EQ(debug->lines.front().to, BK::Math::Vec3(1, 2, 6)) << "three units along z";
        }
    }
}

}  // namespace

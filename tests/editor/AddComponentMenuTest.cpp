// The inspector's Add Components menus on the null GUI back end: every row of both menus adds its
// component once (one undo snapshot per click, the popup on a second click); UI entities get the
// UI menu; the UI slider comes with a linked child thumb and is never added twice.
#include <functional>
#include <string>
#include <vector>

#include "PanelFixture.h"
#include "editor/windows/Inspector.h"

namespace {

using namespace BK::Component;

// Runs the inspector in simulated frames and checks what each row of the scene menu and the UI
// menu adds. A test selects an entity, writes the row's index into the menu's selection and calls
// AddChosen, then compares the world, the snapshot counter and the returned popup messages. The
// entity decides which menu is in force: one with a UITransformComponent gets the UI menu. Both
// selections live outside the fixture and keep their values between tests, so SetUp puts them back
// to 0.
class AddMenus : public EditorTest::PanelGui {
protected:
    void SetUp() override {
        EditorGui::SetUp();
        GiveInspectorTheHeight();
        BK::Editor::AddComponentSelection() = 0;
        BK::Editor::AddUIComponentSelection() = 0;
        Frame();
    }
    Entity Select(bool ui) {
        // The qualified name is needed because this method hides the base's Select. The callback
        // adds the UI transform that switches the inspector to the UI menu.
        return PanelGui::Select([&](Entity entity) {
            if (ui)
                world->AddComponent(entity, UITransformComponent{});
        });
    }
    // Clicks "Add Component" and reports the popups it queued (the queue is then emptied).
    std::vector<std::string> AddChosen() {
        // Drops earlier popups so that the returned messages come from this click alone.
        editor->popUps->clear();
        Frame(30);  // apart from the last click: no double click
        Click("Inspector", "Add Component");
        std::vector<std::string> messages;
        // The texts are copied out because the popups are cleared right after.
        for (const auto& popUp : *editor->popUps)
            messages.push_back(popUp->GetMessage());
        editor->popUps->clear();
        Frame();
        return messages;
    }
};

// A row's position in the vector is the menu index it stands for, so the order has to match the
// menu. The text serves only to label failures.
struct Row {
    const char* text;
    std::function<bool(BKCS::World&, Entity)> has;
};

template <class T>
std::function<bool(BKCS::World&, Entity)> Has() {
    // Wrapping the typed check in a std::function lets rows for different component types share
    // one vector.
    return [](BKCS::World& world, Entity entity) { return world.HasComponent<T>(entity); };
}

TEST_F(AddMenus, EverySceneRowAddsItsComponentOnceThenQueuesThePopup) {
    const std::vector<Row> rows = {
        {"CameraController", Has<CameraControllerComponent>()},
        {"Light", Has<LightComponent>()},
        {"Renderer", Has<RendererComponent>()},
        {"Sprite", Has<SpriteComponent>()},
        {"AudioEmitter", Has<AudioEmitterComponent>()},
        {"AudioListener", Has<AudioListenerComponent>()},
        {"Physics", Has<PhysicsComponent>()},
        {"ParticleEmitter", Has<ParticleEmitterComponent>()},
        {"TrailRenderer", Has<TrailRendererComponent>()},
        {"MonoScript", Has<MonoComponent>()},
        {"VideoRenderer", Has<VideoRendererComponent>()},
    };
    const Entity entity = Select(false);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].text);
        BK::Editor::AddComponentSelection() = static_cast<int32_t>(i);
        ASSERT_FALSE(rows[i].has(*world, entity));
        // With n snapshots before the first click, the count is n + 1 after it and n + 2 after the
        // refused second one.
        const int before = snapshots;
        EXPECT_TRUE(AddChosen().empty());
        EXPECT_TRUE(rows[i].has(*world, entity));
        EXPECT_EQ(snapshots, before + 1);
        EXPECT_EQ(AddChosen(), std::vector<std::string>{"Component already added to entity"});
        EXPECT_EQ(snapshots, before + 2) << "every click is one snapshot";
        // Earlier rows are untouched by later ones.
        for (std::size_t j = 0; j <= i; ++j)
            EXPECT_TRUE(rows[j].has(*world, entity)) << rows[j].text;
    }
    EXPECT_EQ(world->GetComponent<MonoComponent>(entity).scripts.size(), 0u);
    EXPECT_FALSE(world->HasComponent<UITransformComponent>(entity)) << "the scene menu offers no UI transform";
}

TEST_F(AddMenus, ASecondLightClickLeavesTheEditedLightAlone) {
    const Entity entity = Select(false);
    // Index 1 is the Light row of the scene menu.
    BK::Editor::AddComponentSelection() = 1;
    AddChosen();
    LightComponent& light = world->GetComponent<LightComponent>(entity);
    EXPECT_EQ(light.lightType, 1) << "a point light";
    EXPECT_FLOAT_EQ(light.intensity, 1.0f);
    EXPECT_FLOAT_EQ(light.color.red, 1.0f);
    EXPECT_FLOAT_EQ(light.color.blue, 1.0f);
    // Moves the value away from the default 1, so a second add that replaced the component would
    // be noticed.
    light.intensity = 4.0f;
    AddChosen();
    EXPECT_FLOAT_EQ(world->GetComponent<LightComponent>(entity).intensity, 4.0f);
}

TEST_F(AddMenus, EveryUIRowAddsItsComponentAndTheUITransformRowAlwaysQueuesThePopup) {
    const std::vector<Row> rows = {
        {"Blackboard", Has<BlackboardComponent>()}, {"UITransform", Has<UITransformComponent>()},
        {"UIImage", Has<UIImageComponent>()},       {"UIButton", Has<UIButtonComponent>()},
        {"UIText", Has<UITextComponent>()},         {"UICheckbox", Has<UICheckboxComponent>()},
        {"UISlider", Has<UISliderComponent>()},     {"MonoScript", Has<MonoComponent>()},
    };
    const Entity entity = Select(true);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].text);
        BK::Editor::AddUIComponentSelection() = static_cast<int32_t>(i);
        // Read before the click, since the click itself adds the component. UITransform is already
        // there from Select(true), so its row expects one popup even on the first click.
        const bool present = rows[i].has(*world, entity);
        const std::vector<std::string> popUps = AddChosen();
        EXPECT_TRUE(rows[i].has(*world, entity));
        EXPECT_EQ(popUps.size(), present ? 1u : 0u);
    }
    EXPECT_EQ(BK::Editor::AddComponentSelection(), 0) << "the two selections are independent";
}

TEST_F(AddMenus, AUISliderComesWithOneLinkedChildThumb) {
    const Entity slider = Select(true);
    // Index 6 is the UISlider row of the UI menu.
    BK::Editor::AddUIComponentSelection() = 6;
    const std::size_t alive = world->LiveEntities().size();
    AddChosen();
    ASSERT_TRUE(world->HasComponent<UISliderComponent>(slider));
    ASSERT_EQ(world->LiveEntities().size(), alive + 1);
    const Entity thumb = world->GetComponent<UISliderComponent>(slider).thumb;
    ASSERT_TRUE(world->IsAlive(thumb));
    // The link runs both ways: the slider stores the thumb's id and the thumb stores the slider's.
    EXPECT_EQ(world->GetComponent<UISliderThumbComponent>(thumb).slider, slider);
    EXPECT_EQ(world->GetComponent<ObjectComponent>(thumb).name, "New UI Object");
    EXPECT_TRUE(world->HasComponent<UITransformComponent>(thumb));
    EXPECT_TRUE(world->HasComponent<UIImageComponent>(thumb));
    EXPECT_EQ(world->Entities().GetParent(thumb), slider);
    EXPECT_EQ(editor->selectedEntity, slider) << "the selection stays on the slider";

    // This row differs from the others: a repeated click is ignored silently instead of queuing
    // the popup.
    EXPECT_TRUE(AddChosen().empty()) << "a second slider: no popup";
    EXPECT_EQ(world->LiveEntities().size(), alive + 1) << "and no second thumb";
    EXPECT_EQ(world->GetComponent<UISliderComponent>(slider).thumb, thumb);
}

TEST_F(AddMenus, AnEntityGetsTheUIMenuFromTheFrameAfterItGainsAUITransform) {
    // Both selections are set in advance, so the component that appears tells which menu handled
    // the click.
    BK::Editor::AddComponentSelection() = 1;    // Light
    BK::Editor::AddUIComponentSelection() = 7;  // MonoScript
    const Entity entity = Select(false);
    AddChosen();
    EXPECT_TRUE(world->HasComponent<LightComponent>(entity));
    EXPECT_FALSE(world->HasComponent<MonoComponent>(entity));

    world->AddComponent(entity, UITransformComponent{});
    // AddChosen draws 30 frames before it clicks, which gives the inspector time to switch to the
    // UI menu.
    AddChosen();
    EXPECT_TRUE(world->HasComponent<MonoComponent>(entity));

    // Without a UI transform the scene menu is back, and its index 1 still adds a Light.
    const Entity next = Select(false);
    EXPECT_EQ(BK::Editor::AddComponentSelection(), 1) << "the selection outlives a change of selection";
    AddChosen();
    EXPECT_TRUE(world->HasComponent<LightComponent>(next));
}

}  // namespace

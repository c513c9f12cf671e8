// The inspector on the null GUI back end: the tag file read, registered and written back (and left
// alone when it cannot be read); the tag and object panels; the transform panel's fields editing
// the component with one undo snapshot per finished edit, the edit surviving a save and a load;
// the enable checkbox; the panels of an entity with every component, in the inspector's order;
// the gizmo keys.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "PanelFixture.h"
#include "components/ComponentTable.h"
#include "components/Components.h"
#include "core/EventBus.h"
#include "editor/windows/Inspector.h"
#include "events/KeyEvents.h"
#include "events/SceneEvents.h"
#include "gameplay/TransformSystems.h"

namespace {

using BK::Component::ObjectComponent;
using BK::Component::TransformComponent;
using BK::Component::UITransformComponent;
using BK::Editor::Inspector;
namespace Math = BK::Math;

using EditorTest::ReadFile;

// Fixture for the tests below: one selected entity with a name and a transform, and a tag file in
// place before the editor starts. Tests act through clicks, typed text and published events, then
// read the panel, the world or the items recorded as drawn.
class InspectorGui : public EditorTest::PanelGui {
protected:
    // Runs before the inspector reads its tags, so the file must be written here and not in SetUp.
    // The two transform systems are what keep the matrices in step with an edited position.
    void BeforeInit() override {
        PanelGui::BeforeInit();
        world->AddSystem<BK::System::TransformSystem, TransformComponent>();
        world->AddSystem<BK::System::ParentChildTransformSystem, TransformComponent>();
        // The content comes from a member, so a derived fixture can change it before calling this
        // function.
        EditorTest::WriteFile("Resources/Tags/tags.meta", tagFile);
    }
    void SetUp() override {
        EditorGui::SetUp();
        editor->FindWindow("Profiler")->open = false;  // the inspector gets the whole right region
        entity = world->CreateEntity();
        world->AddComponent(entity, ObjectComponent{"Crate"});
        world->AddComponent(entity, TransformComponent{});
        editor->selectedEntity = entity;
        // The panels must have been drawn with the new selection before a test can look up or
        // click their items.
        Frame(2);
    }
    // The cast is to a reference, so a window of another type throws std::bad_cast instead of
    // yielding a null pointer.
    Inspector& Panel() { return dynamic_cast<Inspector&>(*editor->FindWindow("Inspector")); }
    // Gives a reference to the live component; a test that compares before and after has to copy
    // it first.
    TransformComponent& Transform() { return world->GetComponent<TransformComponent>(entity); }
    // Returns null when the inspector drew no item of that label, which lets tests check for
    // absence as well as presence.
    const BK::Editor::DrawnItem* Find(const std::string& label) {
        return BK::Editor::ItemRegistry::Find("Inspector", label);
    }
    // The centre of the first of a three-float field's parts (the last item of the label: the
    // gizmo's Scale button comes first).
    ImVec2 FirstPart(const std::string& label) {
        // Each match overwrites the one before, so the loop ends with the last item drawn under
        // the label.
        BK::Editor::DrawnItem item;
        for (const auto& drawn : BK::Editor::ItemRegistry::Items())
            if (drawn.window == "Inspector" && drawn.label == label)
                item = drawn;
        // A sixth of the width is the middle of the first third. For an item from x = 100 to 400
        // this gives 150, the centre of the part from 100 to 200.
        return ImVec2(item.min.x + (item.max.x - item.min.x) / 6.0f, (item.min.y + item.max.y) * 0.5f);
    }
    // Enter is part of the edit: without it the New Tag field does not hand its text to the panel.
    void TypeAndEnter(const std::string& label, const std::string& text) {
        Click("Inspector", label);
        TypeText(text);
        PressKey(ImGuiKey_Enter);
    }
    // Hides the base function of the same name and supplies the scene path, so tests here call it
    // without arguments.
    void SaveAndLoad() { PanelGui::SaveAndLoad(folder / "Edited.scene"); }

    // Two distinct tags take the registry indices 0 and 1, which is why the first tag a test adds
    // is expected at 2.
    std::string tagFile = "Enemy\nPlayer";
    Entity entity = NoEntity;
};

// Covers line feeds, carriage returns, spaces, tabs, vertical tabs and form feeds, also leading
// and trailing ones; none of them may produce an empty tag. Input made of blanks alone gives an
// empty list.
TEST(InspectorTags, TagFilesSplitAtAnyRunOfBlanks) {
    const std::vector<std::string> expected = {"Enemy", "Player"};
    for (const char* text : {"Enemy\nPlayer", "Enemy\r\nPlayer\r\n", "  Enemy    Player\n\n", "\tEnemy\v\fPlayer"})
        EXPECT_EQ(Inspector::ParseTags(text), expected) << text;
    EXPECT_TRUE(Inspector::ParseTags("").empty());
    EXPECT_TRUE(Inspector::ParseTags(" \n\r\n").empty());
}

class InspectorDuplicateTags : public InspectorGui {
protected:
    void BeforeInit() override {
        // Must be set before the base call, which writes the member to disk.
        tagFile = "Enemy\r\nEnemy\r\nPlayer\r\n";
        InspectorGui::BeforeInit();
    }
};

// The panel's list and the world's registry differ on purpose: the list holds three entries, while
// the repeated Enemy takes a single index, so Player is 1 and not 2.
TEST_F(InspectorDuplicateTags, AreKeptInTheListRegisteredOnceAndWrittenBackOnePerLine) {
    EXPECT_EQ(Panel().tags, (std::vector<std::string>{"Enemy", "Enemy", "Player"}));
    EXPECT_EQ(world->Tags().Find("Enemy"), 0);
    EXPECT_EQ(world->Tags().Find("Player"), 1);
    // The file is read only after the stop, when the list has been written back. The carriage
    // returns and the final line break of the input are gone by then.
    Stop();
    EXPECT_EQ(ReadFile("Resources/Tags/tags.meta"), "Enemy\nEnemy\nPlayer");
}

// A pipe or a device in place of the tag file: the editor starts without waiting on it or reading
// it for ever, and leaves it as it was.
class InspectorUnreadableTags : public InspectorGui, public testing::WithParamInterface<const char*> {
protected:
    void BeforeInit() override {
        InspectorGui::BeforeInit();
        // The base has just written a regular file at this path, and both mkfifo and
        // create_symlink fail if the path exists.
        std::filesystem::remove("Resources/Tags/tags.meta");
        // The parameter is a C string; wrapping it in std::string compares the characters and not
        // the pointers.
        if (std::string(GetParam()) == "fifo")
            ASSERT_EQ(mkfifo("Resources/Tags/tags.meta", 0600), 0);
        else
            std::filesystem::create_symlink(GetParam(), "Resources/Tags/tags.meta");
        // Capturing starts here, before the editor starts, so that the message printed while the
        // tags are loaded is caught. The test body ends the capture.
        testing::internal::CaptureStdout();
    }
};

TEST_P(InspectorUnreadableTags, GiveNoTagsAMessageAndAreNotReplaced) {
    // Ends the capture begun in BeforeInit, so it comes before anything else in the test.
    const std::string output = testing::internal::GetCapturedStdout();
    // A link to a device leads out of the game folder and is refused as such.
    const char* const reason =
        std::string(GetParam()) == "fifo" ? "not a regular file" : "it leads outside the game folder";
    EXPECT_NE(output.find(std::string("Resources\\Tags\\tags.meta cannot be read: ") + reason + "; no tags are loaded"),
              std::string::npos)
        << output;
    EXPECT_TRUE(Panel().tags.empty());
    // Stopping is the moment a tag list would be written back, so the file type is checked after
    // it.
    Stop();
    // symlink_status looks at the link itself. Plain status would follow it and report the
    // device's type, hiding whether the link had been replaced.
    const auto status = std::filesystem::symlink_status("Resources/Tags/tags.meta");
    EXPECT_EQ(status.type(), std::string(GetParam()) == "fifo" ? std::filesystem::file_type::fifo
                                                               : std::filesystem::file_type::symlink);
}

INSTANTIATE_TEST_SUITE_P(PipeAndDevice, InspectorUnreadableTags, testing::Values("fifo", "/dev/zero"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the device path cannot serve as one.
                             return std::string(info.param) == "fifo" ? "Fifo" : "DevZero";
                         });

// Follows a tag through its three stages: Enter commits the text to newTagName, Add New Tag puts
// it in the list and the registry, and Set Tag assigns it to the entity. Each stage is also tried
// before the one it depends on.
TEST_F(InspectorGui, NewTagsNeedEnterThenAddThenSetTag) {
    EXPECT_NE(Find("Untagged"), nullptr);
    // Item positions are absolute, so the window's left edge is subtracted to measure columns.
    const float left = ImGui::FindWindowByName("Inspector")->Pos.x;
    // "Current Tag: " is wider than its column: the tag follows it, and the button the tag.
    EXPECT_GE(Item("Inspector", "Untagged").min.x - left,
              ImGui::GetStyle().WindowPadding.x + ImGui::CalcTextSize("Current Tag: ").x);
    EXPECT_FLOAT_EQ(Item("Inspector", "Set Tag").min.x,
                    Item("Inspector", "Untagged").max.x + ImGui::GetStyle().ItemSpacing.x);
    TypeAndEnter("New Tag", "Boss");
    EXPECT_EQ(Panel().newTagName, "Boss");
    Click("Inspector", "Set Tag");
    EXPECT_NE(Find("Untagged"), nullptr) << "not a tag yet";
    Click("Inspector", "Add New Tag");
    // The second click adds another list entry but no second registration: the list grows to four
    // while Boss keeps index 2.
    Click("Inspector", "Add New Tag");
    EXPECT_EQ(Panel().tags, (std::vector<std::string>{"Enemy", "Player", "Boss", "Boss"}));
    EXPECT_EQ(world->Tags().Find("Boss"), 2) << "registered once";
    Click("Inspector", "Set Tag");
    // The tag's label changes with the entity's tag, so a further frame is drawn before looking
    // for the new one.
    Frame();
    EXPECT_EQ(world->GetTagName(entity), "Boss");
    ASSERT_NE(Find("Tag Boss"), nullptr);
    EXPECT_FLOAT_EQ(Item("Inspector", "Set Tag").min.x - left, 225.0f)
        << "after a tag name the button stands one column further right";

    // Typed without Enter: Add takes the committed name.
    Click("Inspector", "New Tag");
    // The field now reads BossX, but newTagName still holds Boss because Enter was not pressed.
    // The click on Add therefore appends Boss again, and BossX must stay unknown to the registry.
    IO().AddInputCharacter('X');
    Frame();
    Click("Inspector", "Add New Tag");
    EXPECT_EQ(Panel().tags.back(), "Boss");
    EXPECT_EQ(world->Tags().Find("BossX"), BKCS::TagRegistry::Untagged);
}

TEST_F(InspectorGui, TagsBeyondTheLimitAreRefusedWithANotification) {
    // Counts on from the tags already registered, so the registry is exactly full when the loop
    // ends. The assertion also proves that every tag up to the limit is accepted.
    for (std::size_t i = world->Tags().Names().size(); i < Inspector::MaxTags; ++i)
        ASSERT_TRUE(world->AddTag("Tag" + std::to_string(i)));
    TypeAndEnter("New Tag", "OneTooMany");
    const std::size_t before = Panel().tags.size();
    // Empties the list of popups so that the count of one below can only come from the refused
    // tag.
    editor->popUps->clear();
    Click("Inspector", "Add New Tag");
    EXPECT_EQ(Panel().tags.size(), before);
    EXPECT_EQ(world->Tags().Find("OneTooMany"), BKCS::TagRegistry::Untagged);
    EXPECT_EQ(editor->popUps->size(), 1u);
}

TEST_F(InspectorGui, TheObjectPanelRenamesDeactivatesAndDeletes) {
    const Entity child = world->CreateEntity();
    // The parent is the first argument: the child must later follow its parent into the inactive
    // state and into the destruction queue.
    world->SetParent(entity, child);
    TypeAndEnter("Name", "Box");  // the cursor starts at the end of the name
    EXPECT_EQ(world->GetComponent<ObjectComponent>(entity).name, "CrateBox");
    Click("Inspector", "Entity Active");
    EXPECT_FALSE(world->Entities().IsActive(entity));
    EXPECT_FALSE(world->Entities().IsActive(child)) << "descendants follow";

    // Taken after the rename and the deactivation, so the comparison below counts the deletion
    // alone.
    const int before = snapshots;
    Click("Inspector", "Delete Entity");
    EXPECT_EQ(editor->selectedEntity, NoEntity);
    EXPECT_EQ(snapshots, before + 1);
    // Deletion is checked in the queue, where the entity waits for its destruction along with its
    // child.
    EXPECT_TRUE(world->DestructionQueue().contains(entity));
    EXPECT_TRUE(world->DestructionQueue().contains(child));
    EXPECT_EQ(Find("TransformComponent"), nullptr) << "no component panel without a selection";
}

// A name typed into the field is applied however the field is left, as one undo step and to the
// entity it was typed for; Escape keeps the old name.
TEST_F(InspectorGui, ATypedNameIsAppliedWhenTheFieldIsLeft) {
    const Entity other = world->CreateEntity();
    world->AddComponent(other, ObjectComponent{"Barrel"});
    world->AddComponent(other, TransformComponent{});
    // Finds a row by the prefix of its window's name, since the rows lie in a child window of the
    // hierarchy. Matching at position 0 also keeps out UIHierarchy, whose name merely contains the
    // word.
    auto hierarchyRow = [](const std::string& name) {
        for (const auto& item : BK::Editor::ItemRegistry::Items())
            if (item.window.rfind("Hierarchy/", 0) == 0 && item.label == name)
                return Centre(item);
        ADD_FAILURE() << "no row " << name;
        return ImVec2();
    };
    struct Case {
        const char* how;
        std::function<void()> leave;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"Enter", [&] { PressKey(ImGuiKey_Enter); }, "CrateBox"},
        {"a click on a text of the inspector", [&] { Click("Inspector", "Untagged"); }, "CrateBox"},
        {"a click into a field drawn before it", [&] { Click("Inspector", "New Tag"); }, "CrateBox"},
        {"a click on another entity in the hierarchy", [&] { ClickAt(hierarchyRow("Barrel")); }, "CrateBox"},
        {"another entity picked in the game view",
         [&] {
             // Changes the selection without a click, so the field loses its entity while it is
             // still being edited. The typed text must still reach the old entity.
             editor->selectedEntity = other;
             Frame(2);
         },
         "CrateBox"},
        {"Escape", [&] { PressKey(ImGuiKey_Escape); }, "Crate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Restores the name and the selection that the previous case changed; otherwise typing
        // would append to CrateBox.
        world->GetComponent<ObjectComponent>(entity).name = "Crate";
        editor->selectedEntity = entity;
        Frame(30);  // the next click is no double click
        Click("Inspector", "Name");
        TypeText("Box");
        EXPECT_EQ(world->GetComponent<ObjectComponent>(entity).name, "Crate") << "not while typing";
        // Counted after the typing, so only leaving the field can account for the new snapshot.
        const int before = snapshots;
        c.leave();
        Frame();
        EXPECT_EQ(world->GetComponent<ObjectComponent>(entity).name, c.expected);
        // Guards against the text landing on the newly selected entity, which two of the cases
        // switch to.
        EXPECT_EQ(world->GetComponent<ObjectComponent>(other).name, "Barrel");
        if (std::string(c.expected) != "Crate") {
            EXPECT_EQ(snapshots, before + 1) << "one undo step";
        }
        // Some cases end with a field still active, such as the click into New Tag. Focus and key
        // capture are cleared so the next case starts without them.
        ImGui::ClearActiveID();
        editor->keyCapture = false;
    }
}

TEST_F(InspectorGui, TransformFieldsEditTheComponentOnceEachAndSurviveASaveAndLoad) {
    struct Case {
        const char* field;
        int axis;  // 0 position, 1 rotation, 2 scale
    };
    for (const Case c : {Case{"Position", 0}, Case{"Rotation", 1}, Case{"Scale", 2}}) {
        // A copy, because Transform() returns a reference that would change along with the drag.
        const TransformComponent before = Transform();
        const int commits = snapshots;
        DragBy(FirstPart(c.field), 40.0f);
        EXPECT_EQ(snapshots, commits + 1) << c.field << ": one snapshot per released drag";
        const TransformComponent& after = Transform();
        switch (c.axis) {
            case 0:
                EXPECT_GT(after.position.x, before.position.x) << c.field;
                EXPECT_EQ(after.position.y, before.position.y);
                break;
            case 1: {
                // Turning the y axis by a positive angle about x gives (0, cos, sin): 30 degrees
                // gives about (0, 0.87, 0.5). So x stays zero and z becomes positive, whatever the
                // exact angle dragged.
                const Math::Vec3 turned = after.rotation * Math::Vec3(0, 1, 0);
                EXPECT_NEAR(turned.x, 0.0f, 1e-5f) << "a pitch turns about x only";
                EXPECT_GT(turned.z, 0.0f);
                break;
            }
            default:
                EXPECT_GT(after.scale.x, before.scale.x) << c.field;
                EXPECT_EQ(after.scale.z, before.scale.z);
        }
        // The matrices follow in the same frame.
        EXPECT_EQ(after.worldMatrix[3], Math::Vec4(after.position, 1.0f));
    }
    // An untouched rotation field leaves the quaternion exactly as it is.
    const Math::Quat rotation = Transform().rotation;
    // The comparison after these frames is exact: a panel that wrote the displayed angles back
    // each frame could let the quaternion drift by rounding.
    Frame(10);
    EXPECT_EQ(Transform().rotation, rotation);

    // Copied before the load, which replaces the live values.
    const TransformComponent edited = Transform();
    SaveAndLoad();
    ASSERT_TRUE(world->IsAlive(entity));
    EXPECT_EQ(Transform().position, edited.position);
    EXPECT_EQ(Transform().scale, edited.scale);
    // For unit quaternions the dot product is the cosine of half the angle between them, so a
    // value near 1 means the same rotation within rounding.
    EXPECT_NEAR(glm::dot(Transform().rotation, edited.rotation), 1.0f, 1e-6f);
}

// Two labels matter here: Transform is the checkbox and TransformComponent the header. Unchecking
// leaves the header, so the component can be enabled again, and removes only the fields.
TEST_F(InspectorGui, UncheckingTheTransformHidesItsBodyAndUIEntitiesHaveNoTransformPanel) {
    Click("Inspector", "Transform");
    EXPECT_FALSE(world->IsComponentActive<TransformComponent>(entity));
    EXPECT_NE(Find("TransformComponent"), nullptr);
    EXPECT_EQ(Find("Position"), nullptr);
    Click("Inspector", "Transform");
    Frame();
    EXPECT_NE(Find("Position"), nullptr);

    // The entity still has its TransformComponent; the presence of the UI transform alone is
    // enough to hide that panel.
    world->AddComponent(entity, UITransformComponent{});
    Frame();
    EXPECT_EQ(Find("TransformComponent"), nullptr);
}

// Each panel's first item (its header, the video panel's enable row) in the order the inspector
// has always drawn them: the table's panel places, every panel found under its own title.
TEST_F(InspectorGui, AnEntityWithEveryComponentShowsEachPanelOnceInTheInspectorsOrder) {
    const std::vector<std::string> before = {"PrefabLinkage", "ObjectComponent"};
    const std::vector<std::string> after = {
        "CameraComponent",          "CameraControllerComponent", "RendererComponent",        "SpriteComponent",
        "LightComponent",           "AudioEmitterComponent",     "Audio Listener Component", "PhysicsComponent",
        "ParticleEmitterComponent", "TrailRendererComponent"};
    const std::vector<std::string> ui = {"UITransformComponent", "UIButtonComponent",      "UICheckboxComponent",
                                         "UISliderComponent",    "UISliderThumbComponent", "UITextComponent",
                                         "UIImageComponent"};
    const std::vector<std::string> last = {"MonoScript", "VideoRenderer"};
    for (const bool uiEntity : {true, false}) {
        SCOPED_TRACE(uiEntity ? "a UI entity" : "a scene entity");
        // Instantiates the lambda for each component type in the table, so a type added to the
        // table is put on the entity without a change to this loop.
        BK::Component::ForEachComponent([&]<class T>() {
            // Only the UI transform is left out for the scene entity, because it would suppress
            // the TransformComponent panel expected there.
            if (!std::is_same_v<T, UITransformComponent> || uiEntity)
                world->AddComponent(entity, T{});
        });
        Frame(2);
        std::vector<std::string> expected = before;
        if (!uiEntity)
            expected.push_back("TransformComponent");  // UI entities have the UI transform's panel
        expected.insert(expected.end(), after.begin(), after.end());
        // Skips the first entry, UITransformComponent, for the scene entity. The other UI panels
        // are expected in both rounds.
        expected.insert(expected.end(), ui.begin() + (uiEntity ? 0 : 1), ui.end());
        expected.insert(expected.end(), last.begin(), last.end());
        std::vector<std::string> shown;
        // An item counts only if it is the next one expected; other items are passed over. If
        // ObjectComponent were drawn before PrefabLinkage, the walk would stop at {PrefabLinkage}
        // and the comparison would fail. The size check comes before the indexing, which would
        // otherwise run past the end once all are found.
        for (const BK::Editor::DrawnItem& item : BK::Editor::ItemRegistry::Items())
            if (item.window == "Inspector" && shown.size() < expected.size() && item.label == expected[shown.size()])
                shown.push_back(item.label);
        EXPECT_EQ(shown, expected);

        // The second round needs a fresh entity, since this one carries the UI transform.
        world->DestroyEntity(entity);
        entity = world->CreateEntity();
        world->AddComponent(entity, ObjectComponent{"Crate"});
        editor->selectedEntity = entity;
    }
}

TEST_F(InspectorGui, WERChooseTheOperationAndAltHoldsTheGizmoOff) {
    EXPECT_EQ(BK::Editor::GizmoMode(), 1) << "world mode at start";
    // The lambdas capture nothing, so they convert to plain function pointers. The order R, E, W
    // expects 2, 1, 0, so each key has to change the value left by the one before.
    for (auto [publish, operation] : std::vector<std::pair<void (*)(), int>>{{[] {
                                                                                  RTriggered key;
                                                                                  EventBus::Publish(key);
                                                                              },
                                                                              2},
                                                                             {[] {
                                                                                  ETriggered key;
                                                                                  EventBus::Publish(key);
                                                                              },
                                                                              1},
                                                                             {[] {
                                                                                  WTriggered key;
                                                                                  EventBus::Publish(key);
                                                                              },
                                                                              0}}) {
        publish();
        EXPECT_EQ(BK::Editor::GizmoOperation(), operation);
    }
    // Both starting states are tried: releasing Alt must restore the earlier state, not simply
    // switch the gizmo on. With false at the start it stays false throughout.
    for (bool before : {true, false}) {
        Panel().gizmoEnabled = before;
        MENUTriggered down;
        EventBus::Publish(down);
        EXPECT_FALSE(Panel().gizmoEnabled);
        MENUReleased up;
        EventBus::Publish(up);
        EXPECT_EQ(Panel().gizmoEnabled, before);
    }
    // Stopping the scene must make the panel forget the entity it showed last.
    SceneStopEvent stop;
    EventBus::Publish(stop);
    EXPECT_EQ(Panel().previousEntity, NoEntity);
}

}  // namespace

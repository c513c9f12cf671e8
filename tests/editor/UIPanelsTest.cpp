// The UI component panels on the null GUI back end: a table of fields, each dragged once (one undo
// snapshot) and read back equal after a save and a load; the clamps of typed and dragged values;
// the rotation shown in degrees; the anchor combos; where the drop fields sit and what a file
// dropped on them does; the checkbox's image; the slider-thumb replacement.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "GLTestWindow.h"
#include "PanelFixture.h"
#include "assets/AssetManager.h"
#include "components/Components.h"
#include "gameplay/UICheckboxSystem.h"
#include "managers/FileManager.h"
#include "rendering/UITextRenderSystem.h"

namespace {

using namespace BK::Component;
using BK::Editor::DrawnItem;
using EditorTest::Adds;
using EditorTest::Reads;

// Fixture for the inspector's UI component panels. A test selects an entity carrying the
// components it needs, finds a drawn item by its label, drives the mouse and keys at that item,
// and then reads the component back from the world. The asset manager lives in the fixture, so
// sprites can be compared by pointer within one test.
class UIPanels : public EditorTest::PanelGui {
protected:
    // The manager goes in before the base prepares anything, so sprite requests made from there on
    // reach this instance.
    void BeforeInit() override {
        // No GL: sprites keep the path they were asked for, with nothing loaded.
        BK::Manager::AssetManager::Install(&assets);
        PanelGui::BeforeInit();
    }
    // The order matters: the editor is torn down while the manager is still installed, and only
    // then is the global pointer cleared, before the member it points to is destroyed with the
    // fixture.
    void TearDown() override {
        EditorGui::TearDown();
        BK::Manager::AssetManager::Install(nullptr);
    }
    using PanelGui::FieldPoint;
    // Declaring this overload would hide the base's version, which takes a drawn item; the using
    // declaration above keeps both callable.
    ImVec2 FieldPoint(const std::string& label) { return FieldPoint(Item("Inspector", label)); }
    // A click on the field (with Ctrl a drag turns into a text field) selects its text; the
    // typed text replaces it and Enter commits it.
    void Type(const std::string& label, const std::string& text, bool ctrl) {
        ClickField(label, ctrl);
        TypeText(text);
        PressKey(ImGuiKey_Enter);
        Frame(30);  // the next click is no double click
    }
    // Drags the named file of the file source onto a point of the inspector and releases it.
    void DropFile(const std::string& name, ImVec2 target) {
        ClickAt(ImVec2(-100.0f, -100.0f));  // nothing hovered, nothing active
        PanelGui::DropFile(name, target);
    }
    // The file source is made on first use, so tests that drop nothing run without one. Later
    // calls return the same source, and files keep the order they were added in, which the sprite
    // drop test relies on when it picks them by index.
    EditorTest::FileSource& Files() {
        if (!files)
            files = &AddFileSource(ImVec2(10.0f, 400.0f), ImVec2(250.0f, 250.0f));
        return *files;
    }
    // A file under the test folder, listed in the file source.
    void AddFile(const std::string& relative, const std::string& content = "not an image") {
        // The file must exist on disk before it is listed, and the frame afterwards draws its row
        // so that a drag can find it.
        EditorTest::WriteFile(folder / relative, content);
        Files().Add(folder / relative);
        Frame();
    }
    // The item drawn right after the labelled one.
    const DrawnItem* After(const std::string& label) {
        // Finds widgets that have no label of their own to search for, by way of the text drawn
        // before them. The bound i + 1 keeps the next item in range and copes with an empty list;
        // a label that is the very last item counts as not found. The pointer refers to the
        // registry's entry, so use it before drawing another frame.
        const auto& items = BK::Editor::ItemRegistry::Items();
        for (std::size_t i = 0; i + 1 < items.size(); ++i)
            if (items[i].window == "Inspector" && items[i].label == label)
                return &items[i + 1];
        ADD_FAILURE() << "no item " << label;
        return nullptr;
    }
    // Windows may sit anywhere on the screen, so layout checks subtract this to get a column
    // offset within the inspector.
    float InspectorLeft() const { return ImGui::FindWindowByName("Inspector")->Pos.x; }
    void SaveAndLoad() { PanelGui::SaveAndLoad(folder / "UIPanels.scene"); }

    BK::Manager::AssetManager assets;
    EditorTest::FileSource* files = nullptr;
};

// Wraps the typed call in one common function type, so a table can hold the switch of each
// component type side by side.
template <class T>
std::function<void(Entity, BKCS::World&, bool)> Activates() {
    return [](Entity entity, BKCS::World& world, bool active) { world.SetComponentActive<T>(entity, active); };
}

using EditorTest::FieldCase;

TEST_F(UIPanels, EachFieldEditsItsComponentOnceAndSurvivesASaveAndLoad) {
    // A 4 by 2 sheet has frames 0 to 7. With the end at 5, the start can rise to 5 and the end to
    // 7; on a 1 by 1 sheet frame 0 is the only one and a drag could change neither.
    const auto sheet = [](UIImageComponent& image) {
        image.xFrames = 4;
        image.yFrames = 2;
        image.endFrame = 5;
    };
    // Each row gives the label to drag, how to add the component, and how to read the value. Two
    // tints are read negated, so a fall in red shows as a rise: red going from 1 to 0.9 reads as
    // -1 to -0.9.
    const std::vector<FieldCase> cases = {
        {"UIPosition", Adds<UITransformComponent>(), Reads<UITransformComponent>([](auto& c) { return c.position.x; })},
        {"UIScale", Adds<UITransformComponent>(), Reads<UITransformComponent>([](auto& c) { return c.scale.x; })},
        {"UIRotation", Adds<UITransformComponent>(), Reads<UITransformComponent>([](auto& c) { return c.rotation; })},
        {"UILayer", Adds<UITransformComponent>(), Reads<UITransformComponent>([](auto& c) { return c.layer; })},
        {"Thumb Offset", Adds<UISliderComponent>(), Reads<UISliderComponent>([](auto& c) { return c.thumb_offset.x; })},
        {"Edge Offset", Adds<UISliderComponent>(), Reads<UISliderComponent>([](auto& c) { return c.edge_offset; })},
        {"Percentage", Adds<UISliderComponent>(), Reads<UISliderComponent>([](auto& c) { return c.percentage; })},
        {"Text Tint", Adds<UITextComponent>(), Reads<UITextComponent>([](auto& c) { return -c.text_color.red; })},
        {"Outline Tint", Adds<UITextComponent>(), Reads<UITextComponent>([](auto& c) { return c.outline_color.red; })},
        {"Tint", Adds<UIImageComponent>(), Reads<UIImageComponent>([](auto& c) { return -c.tintColor.red; })},
        {"X Frames", Adds<UIImageComponent>(), Reads<UIImageComponent>([](auto& c) { return c.xFrames; })},
        {"Y Frames", Adds<UIImageComponent>(), Reads<UIImageComponent>([](auto& c) { return c.yFrames; })},
        {"Start Frame", Adds<UIImageComponent>(sheet), Reads<UIImageComponent>([](auto& c) { return c.startFrame; })},
        {"End Frame", Adds<UIImageComponent>(sheet), Reads<UIImageComponent>([](auto& c) { return c.endFrame; })},
        {"Seconds Per Frame", Adds<UIImageComponent>(),
         Reads<UIImageComponent>([](auto& c) { return c.secondsPerFrame; })},
    };
    ExpectEachFieldEditsOnceAndPersists(cases, 1e-6f);
}

TEST_F(UIPanels, TypedAndDraggedValuesAreClampedAsEachFieldAllows) {
    // One edit and the value it must leave behind. A row is either typed or dragged: with typed
    // set, dx is ignored.
    struct Case {
        const char* label;
        std::function<void(Entity, BKCS::World&)> add;
        const char* typed;  // null: dragged by dx
        float dx;
        std::function<float(Entity, BKCS::World&)> read;
        float stored;
    };
    // The values are captured by copy because the returned function runs later, after this call's
    // parameters are gone.
    const auto frames = [](int x, int y, int start, int end) {
        return Adds<UIImageComponent>([=](UIImageComponent& image) {
            image.xFrames = x;
            image.yFrames = y;
            image.startFrame = start;
            image.endFrame = end;
        });
    };
    const auto start = Reads<UIImageComponent>([](auto& c) { return c.startFrame; });
    const auto end = Reads<UIImageComponent>([](auto& c) { return c.endFrame; });
    const auto width = Reads<UITextComponent>([](auto& c) { return c.outline_width; });
    const auto percentage = Reads<UISliderComponent>([](auto& c) { return c.percentage; });
    const auto slider = [](float value) {
        return Adds<UISliderComponent>([=](UISliderComponent& s) { s.percentage = value; });
    };
    // The frame limits depend on each other. On a 4 by 2 sheet a typed end of 12 stops at 4 * 2 -
    // 1 = 7, and an end of 1 stops at the start, 3; a start of 9 stops at the end, 5. Frame counts
    // never go below 1, since a sheet needs at least one frame. The outline width stays within 0
    // to 30, the percentage within 0 to 1, and the layer stops at 0.
    const std::vector<Case> cases = {
        {"Outline Width", Adds<UITextComponent>(), "-5", 0, width, 0},
        {"Outline Width", Adds<UITextComponent>(), "45", 0, width, 30},
        {"Outline Width", Adds<UITextComponent>(), "17", 0, width, 17},
        {"End Frame", frames(4, 2, 0, 0), "12", 0, end, 7},
        {"End Frame", frames(4, 2, 3, 5), "1", 0, end, 3},
        {"Start Frame", frames(4, 2, 2, 5), "-2", 0, start, 0},
        {"Start Frame", frames(4, 2, 0, 5), "9", 0, start, 5},
        {"X Frames", frames(1, 1, 0, 0), "0", 0, Reads<UIImageComponent>([](auto& c) { return c.xFrames; }), 1},
        {"Y Frames", frames(1, 3, 0, 0), "-4", 0, Reads<UIImageComponent>([](auto& c) { return c.yFrames; }), 1},
        {"UILayer", Adds<UITransformComponent>([](auto& t) { t.layer = 2; }), nullptr, -100,
         Reads<UITransformComponent>([](auto& c) { return c.layer; }), 0},
        {"Percentage", slider(0.98f), nullptr, 100, percentage, 1},
        {"Percentage", slider(0.02f), nullptr, -100, percentage, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + (c.typed ? c.typed : "dragged"));
        // Leaves one entity per row, so nothing from the row before can be selected or edited.
        world->DestroyAllEntities();
        const Entity entity = Select([&](Entity e) { c.add(e, *world); });
        const int commits = snapshots;
        // Outline Width is a plain text input that an ordinary click opens; the other typed fields
        // are drags, which need Ctrl to accept text.
        if (c.typed)
            Type(c.label, c.typed, std::string(c.label) != "Outline Width");
        else
            Drag(c.label, c.dx);
        EXPECT_FLOAT_EQ(c.read(entity, *world), c.stored);
        // The clamp belongs to the same edit and adds no second undo step. This holds even when
        // the clamp restores the old value, as with X Frames, where 0 is typed over 1 and 1 is
        // stored.
        EXPECT_EQ(snapshots, commits + 1);
        Frame(30);
    }
}

TEST_F(UIPanels, RotationIsShownInDegreesAndAnUntouchedOneKeepsItsValue) {
    const Entity entity = Select([&](Entity e) {
        UITransformComponent transform;
        // A quarter turn in radians, which the field must show as 90 degrees with three decimals.
        transform.rotation = 1.5707964f;
        world->AddComponent(e, transform);
    });
    // Opened for typing, the field shows the value it draws.
    IO().MousePos = FieldPoint("UIRotation");
    // Ctrl is held through the press so that the drag field opens as text. Press and release each
    // get a frame of their own, because the GUI compares the button's state from one frame to the
    // next.
    IO().KeyCtrl = true;
    Frame();
    IO().MouseDown[0] = true;
    Frame();
    IO().MouseDown[0] = false;
    IO().KeyCtrl = false;
    Frame();
    // Reads the GUI's own edit buffer for the active field, which was filled from the displayed
    // value. Escape then leaves the field without committing it.
    EXPECT_STREQ(GImGui->InputTextState.TextA.Data, "90.000");
    PressKey(ImGuiKey_Escape);
    Frame(30);

    // Drawing converts radians to degrees, so writing the result back every frame could make the
    // value drift. The smallest case would also expose rounding to the shown text: 0.0001 radians
    // is about 0.00573 degrees, shown as 0.006, which converts back to about 0.000105 and misses
    // the tolerance.
    for (float stored : {0.3f, -2.5f, 1e-4f}) {
        world->GetComponent<UITransformComponent>(entity).rotation = stored;
        Frame(120);
        EXPECT_NEAR(world->GetComponent<UITransformComponent>(entity).rotation, stored, 1e-6f) << stored;
    }
}

TEST_F(UIPanels, AnchorCombosStoreTheChosenPosition) {
    const Entity entity = Select([&](Entity e) { world->AddComponent(e, UITransformComponent{}); });
    struct Case {
        const char* title;
        int choice;
        // A pointer to the member lets one loop check both anchors, each against its own field.
        uint32_t UITransformComponent::*field;
    };
    for (const Case c : {Case{"Horizontal Anchor", 2, &UITransformComponent::h_anchor},
                         Case{"Vertical Anchor", 0, &UITransformComponent::v_anchor}}) {
        SCOPED_TRACE(c.title);
        // The title is an item of its own and the combo is the item drawn after it, so the combo
        // is found by position in the list.
        const DrawnItem* combo = After(c.title);
        ASSERT_NE(combo, nullptr);
        EXPECT_FLOAT_EQ(combo->min.x - InspectorLeft(), 150.0f);
        ClickAt(Centre(*combo));
        Frame(2);  // a popup takes its size in the frame after it opens
        // ImGui gives this name to a combo popup at the first nesting level, whichever combo
        // opened it. The Active check makes sure the window is open now and not left over from the
        // combo before.
        const ImGuiWindow* popup = ImGui::FindWindowByName("##Combo_00");
        ASSERT_TRUE(popup && popup->Active);
        // The popup's rows are one text line plus the vertical item spacing apart. With a 13 pixel
        // font and a spacing of 4, choice 2 is aimed at 2 * 17 + 6.5 = 40.5 pixels below the first
        // row's top, the middle of its text.
        const float row = ImGui::GetFontSize() + ImGui::GetStyle().ItemSpacing.y;
        ClickAt(ImVec2(popup->Pos.x + popup->Size.x * 0.5f,
                       popup->DC.CursorStartPos.y + row * static_cast<float>(c.choice) + ImGui::GetFontSize() * 0.5f));
        EXPECT_EQ(world->GetComponent<UITransformComponent>(entity).*c.field, static_cast<uint32_t>(c.choice));
        Frame(30);
    }
    SaveAndLoad();
    // The entity handle from before the save is used again, so the load must bring the entity back
    // under the same id as well as restore its anchors.
    EXPECT_EQ(world->GetComponent<UITransformComponent>(entity).h_anchor, 2u);
    EXPECT_EQ(world->GetComponent<UITransformComponent>(entity).v_anchor, 0u);
}

TEST_F(UIPanels, EachPanelHasItsHeaderAndEnableLabelAndHidesItsBodyWhenDisabled) {
    struct Case {
        const char* header;
        const char* enable;
        const char* body;
        std::function<void(Entity, BKCS::World&)> add;
        std::function<void(Entity, BKCS::World&, bool)> activate;
        bool deletable;
    };
    // The transform is the one component here without a delete button. The slider thumb has no
    // field to look for, so its delete button stands in as the body.
    const std::vector<Case> cases = {
        {"UITransformComponent", "UITransform", "UIPosition", Adds<UITransformComponent>(),
         Activates<UITransformComponent>(), false},
        {"UIButtonComponent", "UIButton", "Idle Sprite", Adds<UIButtonComponent>(), Activates<UIButtonComponent>(),
         true},
        {"UICheckboxComponent", "UICheckbox", "Checked", Adds<UICheckboxComponent>(), Activates<UICheckboxComponent>(),
         true},
        {"UISliderComponent", "UISlider", "Percentage", Adds<UISliderComponent>(), Activates<UISliderComponent>(),
         true},
        {"UISliderThumbComponent", "UISliderThumb", "Delete Component", Adds<UISliderThumbComponent>(),
         Activates<UISliderThumbComponent>(), true},
        {"UITextComponent", "UIText", "Text Tint", Adds<UITextComponent>(), Activates<UITextComponent>(), true},
        {"UIImageComponent", "UIImage", "Tint", Adds<UIImageComponent>(), Activates<UIImageComponent>(), true},
    };
    const auto drawn = [](const char* label) { return BK::Editor::ItemRegistry::Find("Inspector", label) != nullptr; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        world->DestroyAllEntities();
        const Entity entity = Select([](Entity) {});
        // With nothing added yet the header must be absent, which shows that the later match comes
        // from this component.
        EXPECT_FALSE(drawn(c.header));
        c.add(entity, *world);
        Frame();
        EXPECT_TRUE(drawn(c.header));
        EXPECT_TRUE(drawn(c.enable));
        EXPECT_TRUE(drawn(c.body));
        EXPECT_EQ(drawn("Delete Component"), c.deletable);
        // The registry describes the last drawn frame, so the change shows only after another one.
        // Header and enable label must remain, or a disabled component could not be enabled again
        // from its panel.
        c.activate(entity, *world, false);
        Frame();
        EXPECT_TRUE(drawn(c.header));
        EXPECT_TRUE(drawn(c.enable));
        EXPECT_FALSE(drawn(c.body));
        EXPECT_FALSE(drawn("Delete Component"));
    }
}

TEST_F(UIPanels, TextEditsAreStoredAndALongerTextIsCutByTheFirstEdit) {
    const Entity entity = Select([&](Entity e) { world->AddComponent(e, UITextComponent{}); });
    // Asks the world on each call, so no reference is kept across the save and load, which may
    // move or rebuild the component.
    auto text = [&]() -> UITextComponent& { return world->GetComponent<UITextComponent>(entity); };
    const int commits = snapshots;
    Type("Text", "Score", false);
    EXPECT_EQ(text().text, "Score");
    EXPECT_EQ(snapshots, commits + 1);
    SaveAndLoad();
    EXPECT_EQ(text().text, "Score");

    // As a script may set it: the field holds the first 127 characters, and editing it (one
    // character deleted) stores what the field holds.
    text().text = std::string(127, 'a') + std::string(73, 'b');
    // The text is now 127 + 73 = 200 characters, longer than the field can hold. The frames draw
    // it without any input, which must not write the shortened copy back.
    Frame(2);
    EXPECT_EQ(text().text.size(), 200u) << "drawing alone changes nothing";
    // Typing nothing and pressing Enter opens and commits the field with its content untouched.
    Type("Text", "", false);
    EXPECT_EQ(text().text.size(), 200u) << "a field left unchanged keeps the text";
    // A single plain click places the caret without going through the typing helper, so Backspace
    // removes one character and not the whole text. The field holds 127 equal letters, so the
    // result is 126 of them wherever the caret lands among them, and the 73 letters beyond the
    // field are gone.
    IO().MousePos = FieldPoint("Text");
    Frame();
    IO().MouseDown[0] = true;
    Frame();
    IO().MouseDown[0] = false;
    Frame();
    PressKey(ImGuiKey_Backspace);
    PressKey(ImGuiKey_Enter);
    EXPECT_EQ(text().text, std::string(126, 'a'));
}

TEST_F(UIPanels, DropFieldsSitWhereTheirRowsPlaceThem) {
    Select([&](Entity e) {
        world->AddComponent(e, UIButtonComponent{});
        world->AddComponent(e, UICheckboxComponent{});
    });
    // A selectable's rectangle reaches half the item spacing left of where it is placed.
    const float reach = std::floor(ImGui::GetStyle().ItemSpacing.x * 0.5f);
    for (auto [label, x] : {std::pair{"Idle Sprite", 150.0f},
                            {"Clicked Sprite", 150.0f},
                            {"Unchecked Sprite", 175.0f},
                            {"Checked Hover Sprite", 175.0f}}) {
        EXPECT_FLOAT_EQ(Item("Inspector", label).min.x + reach - InspectorLeft(), x) << label;
    }
    world->DestroyAllEntities();
    Select([&](Entity e) {
        world->AddComponent(e, UIImageComponent{});
        world->AddComponent(e, UITextComponent{});
    });
    for (const char* label : {"Image", "Font"})
        EXPECT_FLOAT_EQ(Item("Inspector", label).min.x + reach - InspectorLeft(), 75.0f) << label;
}

TEST_F(UIPanels, AFileDroppedOnASpriteRowReplacesThatSpriteAndIsSaved) {
    AddFile("Resources/Textures/Pressed.png");
    AddFile("Resources/Notes/readme.txt", "plain text");
    struct Case {
        const char* row;
        const char* file;
        std::function<void(Entity, BKCS::World&)> add;
        std::function<BK::Asset::Sprite*(Entity, BKCS::World&)> slot;
    };
    const std::vector<Case> cases = {
        {"Idle Sprite", "Pressed.png", Adds<UIButtonComponent>(),
         [](Entity e, BKCS::World& w) { return w.GetComponent<UIButtonComponent>(e).idleSprite; }},
        {"Clicked Sprite", "Pressed.png", Adds<UIButtonComponent>(),
         [](Entity e, BKCS::World& w) { return w.GetComponent<UIButtonComponent>(e).clickedSprite; }},
        {"Unchecked Hover Sprite", "Pressed.png", Adds<UICheckboxComponent>(),
         [](Entity e, BKCS::World& w) { return w.GetComponent<UICheckboxComponent>(e).uncheckedHoverSprite; }},
        {"Checked Sprite", "readme.txt", Adds<UICheckboxComponent>(),
         [](Entity e, BKCS::World& w) { return w.GetComponent<UICheckboxComponent>(e).checkedSprite; }},
        {"Image", "Pressed.png", Adds<UIImageComponent>(),
         [](Entity e, BKCS::World& w) { return w.GetComponent<UIImageComponent>(e).sprite; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        world->DestroyAllEntities();
        const Entity entity = Select([&](Entity e) { c.add(e, *world); });
        // Index 0 is the image and 1 the text file, in the order they were added above. The
        // expected path is taken from the source's own entry, so its separators match what the
        // drop hands over.
        const std::string relative = Files().files[std::string(c.file) == "Pressed.png" ? 0 : 1]->relativePath;
        DropFile(c.file, Centre(Item("Inspector", c.row)));
        ASSERT_NE(c.slot(entity, *world), nullptr);
        // Any file is handed to the asset manager as it is, by its path relative to the folder.
        EXPECT_EQ(c.slot(entity, *world), assets.GetSprite(relative));
        EXPECT_EQ(c.slot(entity, *world)->path, relative);
        SaveAndLoad();
        // After a load only the path is compared, as the component has been rebuilt from the file.
        // The null check is fatal because the next line dereferences the sprite.
        ASSERT_NE(c.slot(entity, *world), nullptr);
        EXPECT_EQ(c.slot(entity, *world)->path, relative);
    }
}

TEST_F(UIPanels, AFontDroppedOnTheFontRowReachesTheTextRenderer) {
    if (!TestSupport::HaveGLContext("UI panels test"))
        GTEST_SKIP() << "no GL context";
    // The renderer is registered before the drop, so that it exists when the panel passes the font
    // on.
    world->RegisterSystem<BK::System::UITextRenderSystem>();
    // The function is called on the spot and copies a system font byte for byte, giving the
    // renderer a real font to load. If that font is not installed the stream yields an empty
    // string.
    AddFile("Resources/Fonts/Title.ttf", [] {
        std::ifstream font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(font), {});
    }());
    const Entity entity = Select([&](Entity e) { world->AddComponent(e, UITextComponent{}); });
    DropFile("Title.ttf", Centre(Item("Inspector", "Font")));
    const auto& text = world->GetComponent<UITextComponent>(entity);
    // The stored path is relative and uses backslashes. The key must be the renderer's id for
    // exactly this string, since it links the component to the loaded font.
    EXPECT_EQ(text.font_path, "Resources\\Fonts\\Title.ttf");
    EXPECT_EQ(text.fontKey, BK::System::UITextRenderSystem::FontId(text.font_path));
}

TEST_F(UIPanels, TogglingCheckedWhileStoppedShowsTheOtherSpriteAtTheNextStep) {
    // The system is stepped by hand, one sixtieth of a second at a time, so the test decides when
    // a changed flag reaches the image. The click changes only the checkbox's flag; the next
    // Update puts the matching sprite into the image component.
    auto boxes = world->AddSystem<BK::System::UICheckboxSystem, ObjectComponent, UITransformComponent, UIImageComponent,
                                  UICheckboxComponent>();
    UICheckboxComponent box;
    box.uncheckedSprite = assets.GetSprite("Resources\\Textures\\Off.png");
    box.checkedSprite = assets.GetSprite("Resources\\Textures\\On.png");
    const Entity entity = Select([&](Entity e) {
        world->AddComponent(e, UITransformComponent{});
        world->AddComponent(e, UIImageComponent{});
        world->AddComponent(e, box);
    });
    boxes->Update(1.0f / 60.0f);
    EXPECT_EQ(world->GetComponent<UIImageComponent>(entity).sprite, box.uncheckedSprite);
    Click("Inspector", "Checked");
    EXPECT_TRUE(world->GetComponent<UICheckboxComponent>(entity).checked);
    boxes->Update(1.0f / 60.0f);
    EXPECT_EQ(world->GetComponent<UIImageComponent>(entity).sprite, box.checkedSprite);
    Frame(30);
    Click("Inspector", "Checked");
    boxes->Update(1.0f / 60.0f);
    EXPECT_EQ(world->GetComponent<UIImageComponent>(entity).sprite, box.uncheckedSprite);
}

TEST_F(UIPanels, DeletingASliderThumbGivesTheSliderANewOne) {
    // Slider and thumb name each other, so the slider entity is made first and its component is
    // added only inside the callback, once the thumb's id is known.
    const Entity slider = world->CreateEntity();
    world->AddComponent(slider, ObjectComponent{"Volume"});
    world->AddComponent(slider, UITransformComponent{});
    UITransformComponent placed;
    // A position away from the origin tells the old thumb, which must keep it, from the
    // replacement, which starts at zero.
    placed.position = BK::Math::Vec3(40.0f, 12.0f, 0.0f);
    const Entity thumb = Select([&](Entity e) {
        world->AddComponent(e, placed);
        world->AddComponent(e, UIImageComponent{});
        world->AddComponent(e, UISliderThumbComponent{slider, false});
        world->AddComponent(slider, UISliderComponent{e});
        world->SetParent(slider, e);
    });
    // Counted after the setup and before the click, so the difference is what the deletion alone
    // creates.
    const std::size_t alive = world->LiveEntities().size();
    const int commits = snapshots;
    Click("Inspector", "Delete Component");  // the thumb's row comes before the image's
    EXPECT_EQ(snapshots, commits + 1);

    EXPECT_FALSE(world->HasComponent<UISliderThumbComponent>(thumb));
    EXPECT_EQ(world->GetComponent<UITransformComponent>(thumb).position, placed.position);
    EXPECT_TRUE(world->HasComponent<UIImageComponent>(thumb));
    // The old thumb loses only its thumb component and stays alive as an ordinary image, so the
    // replacement makes one entity more, not the same number.
    ASSERT_EQ(world->LiveEntities().size(), alive + 1);

    const Entity replacement = world->GetComponent<UISliderComponent>(slider).thumb;
    // These checks are fatal because everything below reads components through the replacement's
    // id.
    ASSERT_NE(replacement, thumb);
    ASSERT_TRUE(world->IsAlive(replacement));
    // The link must hold in three places: the slider names the new thumb, the thumb names the
    // slider, and the hierarchy has the slider as its parent.
    EXPECT_EQ(world->Entities().parents[replacement], slider);
    EXPECT_EQ(world->GetComponent<ObjectComponent>(replacement).name, "New UI Object");
    const auto& link = world->GetComponent<UISliderThumbComponent>(replacement);
    EXPECT_EQ(link.slider, slider);
    EXPECT_FALSE(link.dragging);
    const auto& transform = world->GetComponent<UITransformComponent>(replacement);
    EXPECT_EQ(transform.position, BK::Math::Vec3(0.0f));
    EXPECT_EQ(transform.scale, BK::Math::Vec3(1.0f));
    EXPECT_EQ(transform.h_anchor, 1u);
    EXPECT_EQ(transform.v_anchor, 1u);
    // The matrix is expected to be all zeros, not one worked out from the position and scale
    // above.
    EXPECT_EQ(transform.modelMatrix, BK::Math::Mat4(0.0f));
    const auto& image = world->GetComponent<UIImageComponent>(replacement);
    EXPECT_EQ(image.sprite, assets.GetSprite("Resources\\Textures\\default.bkt"));
    EXPECT_EQ(image.xFrames, 1);
    EXPECT_TRUE(image.imagePath.empty());
}

TEST_F(UIPanels, AThumbWithoutASliderOnlyLosesItsComponent) {
    const Entity plain = world->CreateEntity();
    // Two links that lead to no slider: no entity at all, and a living entity that lacks the
    // slider component. The second shows that being alive is not enough for a replacement to be
    // made.
    for (const Entity named : {NoEntity, plain}) {
        SCOPED_TRACE(named == NoEntity ? "no slider" : "an entity without a slider");
        const Entity thumb = Select([&](Entity e) { world->AddComponent(e, UISliderThumbComponent{named, false}); });
        const std::size_t alive = world->LiveEntities().size();
        Click("Inspector", "Delete Component");
        EXPECT_FALSE(world->HasComponent<UISliderThumbComponent>(thumb));
        // The count stays the same here, where a thumb with a real slider would raise it by one.
        EXPECT_EQ(world->LiveEntities().size(), alive);
        // Lets time pass so that the next round's click on the same button is not taken as a
        // double click.
        Frame(30);
    }
}

}  // namespace

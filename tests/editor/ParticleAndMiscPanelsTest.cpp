// The particle emitter, prefab, sprite, trail and video panels on the null GUI back end: a table
// of fields, each dragged once (one undo snapshot) and read back equal after a save and a load;
// the count, frame and width limits; the burst rows; uniform scaling; the direction arrow and the
// preview emitter; files dropped from a drag source onto the texture, sprite and video fields;
// the prefab update request and unlinking. The video case opens a real clip (Xvfb, Mesa).
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "GLTestWindow.h"
#include "PanelFixture.h"
#include "assets/AssetManager.h"
#include "components/Components.h"
#include "components/ObjectComponent.h"
#include "components/ParticleEmitterComponent.h"
#include "components/PrefabComponent.h"
#include "components/SpriteComponent.h"
#include "components/TrailRendererComponent.h"
#include "components/TransformComponent.h"
#include "components/VideoRendererComponent.h"
#include "editor/windows/Inspector.h"
#include "gameplay/ParticleUpdateSystem.h"
#include "gameplay/PrefabSystem.h"
#include "managers/FileManager.h"
#include "rendering/DebugRendererSystem.h"
#include "video/VideoResourceManager.h"

namespace {

using namespace BK::Component;
using EditorTest::Adds;
using EditorTest::Reads;
namespace fs = std::filesystem;

// Fixture for the panels drawn in the inspector. The three systems are kept as shared pointers so
// that a test can read their state directly (the debug lines, the previewed entity, the pending
// prefab updates) instead of judging by what is drawn. The helpers build on Row, which scrolls
// first, since a row outside the visible part cannot be hit by the mouse.
class MiscPanels : public EditorTest::PanelGui {
protected:
    // The base call comes first: the lines after it already use the world.
    void BeforeInit() override {
        PanelGui::BeforeInit();
        debug = world->RegisterSystem<BK::System::DebugRendererSystem>();
        particles = world->AddSystem<BK::System::ParticleUpdateSystem, ObjectComponent, TransformComponent,
                                     ParticleEmitterComponent>();
        prefabs = world->AddSystem<BK::System::PrefabSystem, PrefabComponent>();
    }
    // Calls EditorGui::SetUp directly, then makes the two layout changes itself. The file source
    // needs the running editor, so it is added last; the fixture only points to it.
    void SetUp() override {
        EditorGui::SetUp();
        GiveInspectorTheHeight();
        files = &AddFileSource(ImVec2(200.0f, 200.0f), ImVec2(200.0f, 100.0f));
    }
    // Looks the label up among the items already registered and draws nothing itself. After
    // changing a component by hand, run Frame first, or the answer describes the panel as it was
    // before.
    bool Shown(const std::string& label) { return BK::Editor::ItemRegistry::Find("Inspector", label) != nullptr; }
    // An item of the inspector, scrolled into view first; `last` takes the last of that label
    // (the sprite's enable checkbox and its slot row share "Sprite").
    BK::Editor::DrawnItem Row(const std::string& label, bool last = false) {
        Frame();  // a scroll clamped after the content shrank moves the rows once more
        return Reveal("Inspector", label, last);
    }
    // Row scrolls before Centre takes the position, so the click lands where the row is now and
    // not where it was before the scroll.
    void ClickRow(const std::string& label, bool last = false) { ClickAt(Centre(Row(label, last))); }
    // An override, so code in the base class that drags through this virtual also gets the scroll
    // into view and the pause afterwards.
    void Drag(const std::string& label, float dx) override {
        Row(label);
        PanelGui::Drag(label, dx);
        Frame(30);  // no double click with the next press
    }
    // Ctrl+click turns a drag field into a text field (its text selected); the typed value is
    // applied with Enter.
    void Type(const std::string& label, const std::string& text) {
        const ImVec2 at = Centre(Row(label));
        IO().KeyCtrl = true;
        ClickAt(at);
        // Ctrl is released before the text goes in, because ImGui text fields ignore typed
        // characters while Ctrl is held.
        IO().KeyCtrl = false;
        TypeText(text);
        PressKey(ImGuiKey_Enter);
        Frame(30);
    }
    // The offered file, dragged from the file source onto a field of the inspector.
    void DropOnto(const std::string& label, bool last = false) {
        // Takes the front of the offered files, so Offer has to run first: front() on an empty
        // list is undefined. The video case offers two files in turn and relies on the later one
        // being at the front.
        DropFile(files->files.front()->name, Centre(Row(label, last)));
    }
    fs::path WriteFile(const std::string& relative, const std::string& content) {
        const fs::path path = folder / relative;
        // The qualification is needed: inside the class the plain name finds this member, which
        // hides the free function.
        EditorTest::WriteFile(path, content);
        return path;
    }
    void Offer(const fs::path& path) { files->Offer(path); }
    // Folds or unfolds a section; the pause keeps two clicks from making a double click.
    void Open(const char* section) {
        ClickRow(section);
        Frame(30);
    }
    // Hook through which the base class opens a section, so that a folded row of a field table
    // gets the same scroll and pause as a row opened by a test.
    void OpenSection(const char* section) override { Open(section); }

    std::shared_ptr<BK::System::DebugRendererSystem> debug;
    std::shared_ptr<BK::System::ParticleUpdateSystem> particles;
    std::shared_ptr<BK::System::PrefabSystem> prefabs;
    // Not owned; set in SetUp and null until then.
    EditorTest::FileSource* files = nullptr;
};

using EditorTest::FieldCase;

TEST_F(MiscPanels, EachFieldEditsItsComponentOnceAndSurvivesASaveAndLoad) {
    using P = ParticleEmitterComponent;
    using S = SpriteComponent;
    using T = TrailRendererComponent;
    // A row holds the label, how to add the component, how to read the field and, for a row inside
    // a folded section, the section to open first. The reader is written so that its value rises
    // with the edit: red going from 1 down to 0.8, for example, reads as -1 and then -0.8.
    const std::vector<FieldCase> cases = {
        {"X Frames", Adds<P>(), Reads<P>([](auto& c) { return c.xFrames; })},
        {"Y Frames", Adds<P>(), Reads<P>([](auto& c) { return c.yFrames; })},
        {"Spawn Rate", Adds<P>(), Reads<P>([](auto& c) { return c.spawnRate; }), "Basic"},
        {"Count", Adds<P>(), Reads<P>([](auto& c) { return c.count; }), "Basic"},
        // Colours start white: those rows read the negated value and are dragged left.
        {"Start Color Min", Adds<P>(), Reads<P>([](auto& c) { return -c.startColorMin.red; }), "Color"},
        {"End Color Max", Adds<P>(), Reads<P>([](auto& c) { return -c.endColorMax.red; }), "Color"},
        {"Start Rotation Max", Adds<P>(), Reads<P>([](auto& c) { return c.rotationMax; }), "Rotation"},
        {"Angular Velocity Min", Adds<P>(), Reads<P>([](auto& c) { return c.angularVelocityMin; }), "Rotation"},
        {"End Scale Max", Adds<P>(), Reads<P>([](auto& c) { return c.endScaleMax.x; }), "Scale"},
        {"Start Speed Min", Adds<P>(), Reads<P>([](auto& c) { return c.startSpeedMin; }), "Speed"},
        {"Force Over Time Max", Adds<P>(), Reads<P>([](auto& c) { return c.forceOverTimeMax.x; }), "Force Over Time"},
        {"Life Time Max", Adds<P>(), Reads<P>([](auto& c) { return c.lifetimeMax; }), "Life Time"},
        {"End Radius Min", Adds<P>(), Reads<P>([](auto& c) { return c.endRadiusMin; }), "Emission Radius"},
        {"Layer", Adds<S>(), Reads<S>([](auto& c) { return c.layer; })},
        {"Local Offset", Adds<S>(), Reads<S>([](auto& c) { return c.localOffset.x; })},
        {"Local Scale", Adds<S>(), Reads<S>([](auto& c) { return c.localScale.x; })},
        {"Sprite Tint", Adds<S>(), Reads<S>([](auto& c) { return -c.color.red; })},
        {"End Frame", Adds<S>(), Reads<S>([](auto& c) { return c.endFrame; })},
        {"Seconds Per Frame", Adds<S>(), Reads<S>([](auto& c) { return c.secondsPerFrame; })},
        {"Max Length", Adds<T>(), Reads<T>([](auto& c) { return c.maxLength; })},
        {"Min Segment Distance", Adds<T>(), Reads<T>([](auto& c) { return c.minDistance; })},
        // Both widths start at 1: the smaller one can only go down, the larger one up.
        {"Min Width", Adds<T>(), Reads<T>([](auto& c) { return -c.minWidth; })},
        {"Max Width", Adds<T>(), Reads<T>([](auto& c) { return c.maxWidth; })},
        {"Max Color", Adds<T>(), Reads<T>([](auto& c) { return -c.maxColor.red; })},
    };
    ExpectEachFieldEditsOnceAndPersists(cases);
}

// Each switch is clicked once and compared with its own earlier value, so the table needs no
// defaults and works for switches that start on as well as for those that start off.
TEST_F(MiscPanels, SwitchesFlipTheirFieldsAndSurviveASaveAndLoad) {
    struct Case {
        const char* label;
        std::function<void(Entity, BKCS::World&)> add;
        std::function<bool(Entity, BKCS::World&)> read;
    };
    // Turns a getter for one field into a reader for an entity and a world. The component is
    // looked up on every call, so the read after SaveAndLoad sees the loaded data and does not go
    // through a reference taken before the load.
    auto particle = [](auto field) {
        return [field](Entity e, BKCS::World& w) { return field(w.GetComponent<ParticleEmitterComponent>(e)); };
    };
    auto sprite = [](auto field) {
        return [field](Entity e, BKCS::World& w) { return field(w.GetComponent<SpriteComponent>(e)); };
    };
    auto video = [](auto field) {
        return [field](Entity e, BKCS::World& w) { return field(w.GetComponent<VideoRendererComponent>(e)); };
    };
    const std::vector<Case> cases = {
        {"Additive Blend", Adds<ParticleEmitterComponent>(), particle([](auto& c) { return c.additiveBlend; })},
        {"Local \nSimulation Space", Adds<ParticleEmitterComponent>(),
         particle([](auto& c) { return c.localSimulationSpace; })},
        {"Prewarm", Adds<ParticleEmitterComponent>(), particle([](auto& c) { return c.prewarm; })},
        {"Fixed Size", Adds<SpriteComponent>(), sprite([](auto& c) { return c.fixedSize; })},
        {"Additive Blend", Adds<SpriteComponent>(), sprite([](auto& c) { return c.additiveBlend; })},
        {"Play", Adds<VideoRendererComponent>(), video([](auto& c) { return c.play; })},
        {"Loop", Adds<VideoRendererComponent>(), video([](auto& c) { return c.loop; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears out the entity of the case before, so it is neither saved nor loaded along with
        // this one.
        world->DestroyAllEntities();
        const Entity entity = Select([&](Entity e) { c.add(e, *world); });
        const bool before = c.read(entity, *world);
        ClickRow(c.label);
        EXPECT_NE(c.read(entity, *world), before);
        SaveAndLoad();
        // The second check is the one for the save: a field missing from the scene file would come
        // back at its default, which is the value read before the click.
        EXPECT_NE(c.read(entity, *world), before);
    }
}

TEST_F(MiscPanels, CountsFramesCyclesAndWidthsKeepTheirLimits) {
    const Entity entity = Select([&](Entity e) { world->AddComponent(e, ParticleEmitterComponent{}); });
    // This reference is used through all the typing below, which adds and removes no component. It
    // must not be used after the RemoveComponent further down.
    auto& emitter = world->GetComponent<ParticleEmitterComponent>(entity);
    Open("Basic");
    // Only the first element names std::pair; that fixes the element type for the others. The
    // entries run in order on one emitter: 600 is cut to 500, -1 also reads 500 and not 0, a typed
    // 0 is kept, and 321 lies within the limits and is stored as typed.
    for (auto [typed, stored] : {std::pair{"600", 500}, {"-1", 500}, {"0", 0}, {"321", 321}}) {
        Type("Count", typed);
        EXPECT_EQ(emitter.count, stored) << typed;
    }
    // The lower limit is 1, so both 0 and -3 end as 1, while 4 passes unchanged and shows that the
    // rows still accept input after a corrected value.
    for (auto [typed, stored] : {std::pair{"0", 1}, {"-3", 1}, {"4", 4}}) {
        Type("X Frames", typed);
        EXPECT_EQ(emitter.xFrames, stored) << typed;
        Type("Y Frames", typed);
        EXPECT_EQ(emitter.yFrames, stored) << typed;
    }
    // The cycles row exists only in burst mode, so the mode is switched on before typing into it.
    ClickRow("BurstMode");
    // 70000 is 65536 + 4464, so 4464 is what remains in 16 bits. Unlike Count, this row does not
    // cut the value to a limit.
    Type("Burst Cycles", "70000");
    EXPECT_EQ(emitter.burstCycles, 4464) << "the low 16 bits, no upper limit";

    // The component is swapped on the same entity, which stays selected, and the frame after it
    // draws the new panel before a row is looked up.
    world->RemoveComponent<ParticleEmitterComponent>(entity);
    world->AddComponent(entity, TrailRendererComponent{});
    Frame();
    auto& trail = world->GetComponent<TrailRendererComponent>(entity);
    // Two different widths make the limits visible: the minimum typed as 3 stops at the maximum,
    // 2, and the maximum typed as 0.5 stops at the minimum, 1.
    trail.minWidth = 1.0f;
    trail.maxWidth = 2.0f;
    Type("Min Width", "3");
    EXPECT_FLOAT_EQ(trail.minWidth, 2.0f);
    // Puts the minimum back. Left at 2 by the check above, it would hold the maximum at 2 instead
    // of 1.
    trail.minWidth = 1.0f;
    Type("Max Width", "0.5");
    EXPECT_FLOAT_EQ(trail.maxWidth, 1.0f);

    // The sprite's frame rows have no limits.
    world->RemoveComponent<TrailRendererComponent>(entity);
    world->AddComponent(entity, SpriteComponent{});
    Frame();
    auto& sprite = world->GetComponent<SpriteComponent>(entity);
    // A sheet of 2 by 2 has four frames, yet an end frame of 100 is kept as typed, and so is a
    // negative column count.
    sprite.xFrames = sprite.yFrames = 2;
    Type("End Frame", "100");
    Type("X Frames", "-2");
    EXPECT_EQ(sprite.endFrame, 100);
    EXPECT_EQ(sprite.xFrames, -2);
}

TEST_F(MiscPanels, BurstModeRelabelsTheRateAndShowsTheBurstRows) {
    const Entity entity = Select([&](Entity e) { world->AddComponent(e, ParticleEmitterComponent{}); });
    auto& emitter = world->GetComponent<ParticleEmitterComponent>(entity);
    EXPECT_FALSE(Shown("Count")) << "sections start folded";
    Open("Basic");
    EXPECT_TRUE(Shown("Spawn Rate"));
    for (const char* row : {"Intervals", "Burst Cycles", "Burst", "DestroyOnBurst"})
        EXPECT_FALSE(Shown(row)) << row;
    ClickRow("BurstMode");
    ASSERT_TRUE(emitter.burstMode);
    // One more frame, so that the lookups below see the rows drawn with the mode already switched.
    Frame();
    EXPECT_FALSE(Shown("Spawn Rate"));
    for (const char* row : {"Intervals", "Burst Cycles", "Burst", "DestroyOnBurst"})
        EXPECT_TRUE(Shown(row)) << row;
    // Remembered because the row called "Intervals" writes spawnRate, the field that "Spawn Rate"
    // edits outside burst mode.
    const float rate = emitter.spawnRate;
    Drag("Intervals", 30.0f);
    EXPECT_GT(emitter.spawnRate, rate) << "the same field under the other label";

    // Cleared by hand, so that a true afterwards can only come from the button.
    emitter.readyToBurst = false;
    ClickRow("Burst");
    EXPECT_TRUE(emitter.readyToBurst);
    // Stop comes before Play, so the true that Play is checked for is not left over from the
    // start.
    ClickRow("Stop");
    EXPECT_FALSE(emitter.playing);
    ClickRow("Play");
    EXPECT_TRUE(emitter.playing);
}

TEST_F(MiscPanels, UniformScalingEditsOnlyTheFirstComponent) {
    const Entity entity = Select([&](Entity e) { world->AddComponent(e, ParticleEmitterComponent{}); });
    auto& emitter = world->GetComponent<ParticleEmitterComponent>(entity);
    // Three different components: a write of the first into the second or third would show as a
    // changed 2 or 3.
    emitter.startScaleMin = BK::Math::Vec3(1.0f, 2.0f, 3.0f);
    Open("Scale");
    ASSERT_TRUE(emitter.uniformScaling);
    // With uniform scaling on, the row is a single field that writes x alone. The stored y and z
    // keep 2 and 3; they are not made equal to x.
    Drag("Start Scale Min", 40.0f);
    EXPECT_GT(emitter.startScaleMin.x, 1.0f);
    EXPECT_EQ(emitter.startScaleMin.y, 2.0f);
    EXPECT_EQ(emitter.startScaleMin.z, 3.0f);
    ClickRow("Uniform Scaling");
    EXPECT_FALSE(emitter.uniformScaling);
    // Compared with its own x, since the exact result of the drag does not matter here; what
    // counts is that clicking the switch leaves y and z as they were.
    EXPECT_EQ(emitter.startScaleMin, BK::Math::Vec3(emitter.startScaleMin.x, 2.0f, 3.0f));
    // Now the row is three fields; its first part edits the first component.
    const float x = emitter.startScaleMin.x;
    Drag("Start Scale Min", 40.0f);
    EXPECT_GT(emitter.startScaleMin.x, x);
    EXPECT_EQ(emitter.startScaleMin.y, 2.0f);
}

TEST_F(MiscPanels, TheArrowAndThePreviewFollowTheEmitterAndItsState) {
    // Another emitter with live particles, which every preview of this one resets.
    const Entity other = world->CreateEntity();
    world->AddComponent(other, ObjectComponent{"Other"});
    world->AddComponent(other, TransformComponent{});
    world->AddComponent(other, ParticleEmitterComponent{});
    // Gives the other emitter one live slot. Without it, its list would be empty from the start
    // and the check for a reset would prove nothing.
    BK::System::ParticleUpdateSystem::AllocateSlot(world->GetComponent<ParticleEmitterComponent>(other));

    // One state of the emitter's entity: whether it has a transform, whether the emitter component
    // is active, and the arrow expected from its matrix.
    struct Case {
        bool placed;
        bool active;
        BK::Math::Vec4 axis;  // third column of the world matrix
        BK::Math::Vec3 to;    // arrow end
    };
    // The arrow starts at (1, 2, 3). The axis (0, 0, 2) is normalised to (0, 0, 1) and made three
    // long, which ends at (1, 2, 6); (0, 4, 0) ends at (1, 5, 3) in the same way. A zero axis must
    // not be divided by its length. The last row has no transform, so its axis and end are not
    // read.
    const std::vector<Case> cases = {
        {true, true, {0, 0, 2, 0}, {1, 2, 6}},  // normalised, three units long
        {true, false, {0, 4, 0, 0}, {1, 5, 3}},
        {true, true, {0, 0, 0, 0}, {1, 2, 3}},  // no direction: an arrow of no length
        {false, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "placed " << c.placed << " active " << c.active);
        // Forgets the preview of the case before, so the check below sees what this case did.
        particles->previewEntity = NoEntity;
        const Entity entity = Select([&](Entity e) {
            if (c.placed) {
                TransformComponent transform;
                transform.worldMatrix[2] = c.axis;
                // The fourth column is the translation, which is where the arrow begins. The
                // matrix is written directly, so position, rotation and scale play no part.
                transform.worldMatrix[3] = BK::Math::Vec4(1, 2, 3, 1);
                world->AddComponent(e, transform);
            }
            world->AddComponent(e, ParticleEmitterComponent{});
            world->SetComponentActive<ParticleEmitterComponent>(e, c.active);
        });
        // Selecting may already have drawn arrows; the list is emptied so that it holds only those
        // of the next frame.
        debug->lines.clear();
        Frame();
        EXPECT_TRUE(Shown("ParticleEmitterComponent"));
        EXPECT_TRUE(Shown("ParticleEmitter"));
        // An assertion that ends the test, because front() below must not be called on an empty
        // list.
        ASSERT_EQ(!debug->lines.empty(), c.placed);
        if (c.placed) {
            EXPECT_EQ(debug->lines.front().from, BK::Math::Vec3(1, 2, 3));
            EXPECT_EQ(debug->lines.front().to, c.to);
        }
        // An inactive emitter keeps its header and its arrow but loses the playback buttons and is
        // not previewed.
        EXPECT_EQ(Shown("Play"), c.active);
        EXPECT_EQ(particles->previewEntity, c.active ? entity : NoEntity);
        if (c.active) {
            EXPECT_TRUE(world->GetComponent<ParticleEmitterComponent>(other).liveSlots.empty());
        }
        world->DestroyEntity(entity);
    }

    // Without an emitter: no panel, no arrow.
    Select([&](Entity e) { world->AddComponent(e, TransformComponent{}); });
    debug->lines.clear();
    Frame();
    EXPECT_FALSE(Shown("ParticleEmitterComponent"));
    EXPECT_TRUE(debug->lines.empty());

    // "Delete" leaves no emitter in preview.
    const Entity doomed = Select([&](Entity e) {
        world->AddComponent(e, TransformComponent{});
        world->AddComponent(e, ParticleEmitterComponent{});
    });
    // Makes sure the entity is in preview before the deletion; otherwise NoEntity at the end could
    // simply mean that the preview never began.
    ASSERT_EQ(particles->previewEntity, doomed);
    ClickRow("Delete Component");
    EXPECT_FALSE(world->HasComponent<ParticleEmitterComponent>(doomed));
    EXPECT_EQ(particles->previewEntity, NoEntity);
}

TEST_F(MiscPanels, DroppedFilesBecomeTheTextureAndTheSpriteAndAreSaved) {
    BK::Manager::AssetManager assets;
    BK::Manager::AssetManager::Install(&assets);
    // The content cannot be decoded, which is fine here: only the path is checked, and the texture
    // object exists all the same.
    Offer(WriteFile("Resources/Textures/spark.png", "not really an image"));
    const Entity entity = Select([&](Entity e) {
        world->AddComponent(e, TransformComponent{});
        world->AddComponent(e, ParticleEmitterComponent{});
        world->AddComponent(e, SpriteComponent{});
    });
    DropOnto("Texture");
    DropOnto("Sprite", true);
    // The stored form is relative to the game folder and uses backslashes, also where the file
    // system uses slashes.
    const std::string dropped = "Resources\\Textures\\spark.png";
    ASSERT_NE(world->GetComponent<ParticleEmitterComponent>(entity).texture, nullptr);
    EXPECT_EQ(world->GetComponent<ParticleEmitterComponent>(entity).texture->path, dropped);
    ASSERT_NE(world->GetComponent<SpriteComponent>(entity).sprite, nullptr);
    EXPECT_EQ(world->GetComponent<SpriteComponent>(entity).sprite->path, dropped);
    SaveAndLoad();
    EXPECT_EQ(world->GetComponent<ParticleEmitterComponent>(entity).texturePath, dropped);
    EXPECT_EQ(world->GetComponent<ParticleEmitterComponent>(entity).texture->path, dropped);
    EXPECT_EQ(world->GetComponent<SpriteComponent>(entity).sprite->path, dropped);
    // The entities go first, while the manager their textures came from is still installed. Then
    // the global pointer is cleared, since it refers to a local object that ends with this
    // function.
    world->DestroyAllEntities();
    BK::Manager::AssetManager::Install(nullptr);
}

TEST_F(MiscPanels, TheVideoFieldOpensDroppedAndTypedPathsOnce) {
    if (!TestSupport::HaveGLContext())
        GTEST_SKIP() << "needs an X display";
    BK::Manager::VideoResourceManager videos;
    BK::Manager::VideoResourceManager::Install(&videos);
    // The clip is copied below the test's folder, so the dropped path can be stored relative to
    // it, as Resources\Videos\red.mp4.
    const fs::path clip = folder / "Resources" / "Videos" / "red.mp4";
    fs::create_directories(clip.parent_path());
    fs::copy_file(fs::path(BRASK_SOURCE_DIR) / "tests/components/data/red32x24.mp4", clip);
    const Entity entity = Select([&](Entity e) { world->AddComponent(e, VideoRendererComponent{}); });
    // Looks the component up each time, so no reference is held across the frames and drops below.
    auto video = [&]() -> VideoRendererComponent& { return world->GetComponent<VideoRendererComponent>(entity); };
    EXPECT_FALSE(Shown("VideoRendererComponent")) << "the video panel has no header";
    EXPECT_TRUE(Shown("VideoRenderer"));
    EXPECT_TRUE(Shown("Validate: 0"));

    // Not a video by name: ignored.
    Offer(WriteFile("notes.txt", "text"));
    DropOnto("Video");
    EXPECT_TRUE(video()._filepath.empty());

    Offer(clip);
    DropOnto("Video");
    EXPECT_EQ(video()._filepath, "Resources\\Videos\\red.mp4");
    EXPECT_TRUE(video().opened);
    EXPECT_TRUE(Shown("Validate: 1")) << "in the frame of the drop";
    // The pointer is kept to tell reuse from reopening: after the second drop the component must
    // still show this same texture object.
    const BK::Asset::Texture* frame = video().frameTexture;
    ASSERT_NE(frame, nullptr);
    DropOnto("Video");
    EXPECT_EQ(video().frameTexture, frame) << "the same file is not reopened";
    EXPECT_EQ(std::string(BK::Editor::VideoPathText().data()), "Resources\\Videos\\red.mp4");

    // A typed path is taken when the field is left.
    ClickRow("Video");
    // Ctrl+A selects the path already in the field, so the typed characters replace it instead of
    // being added to it.
    IO().KeyCtrl = true;
    PressKey(ImGuiKey_A);
    IO().KeyCtrl = false;
    // The characters are queued directly and no Enter follows, so the field is still being edited
    // after the next frame and the old clip stays open.
    for (char c : std::string("Resources\\Videos\\missing.mp4"))
        IO().AddInputCharacter(static_cast<unsigned>(c));
    Frame();
    EXPECT_TRUE(video().opened) << "not before the field is left";
    // A click on another item takes the focus away, which applies the text. The label still ends
    // in 1 because the old clip is open until then.
    ClickRow("Validate: 1");
    // The path is stored even though no such file exists. The failed open shows in the cleared
    // flag and the missing frame texture, so the old picture does not stay under the new path.
    EXPECT_EQ(video()._filepath, "Resources\\Videos\\missing.mp4");
    EXPECT_FALSE(video().opened);
    EXPECT_EQ(video().frameTexture, nullptr);
    EXPECT_TRUE(Shown("Validate: 0"));
    // As with the textures, the entities are destroyed before the manager is taken away.
    world->DestroyAllEntities();
    BK::Manager::VideoResourceManager::Install(nullptr);
}

TEST_F(MiscPanels, UpdateHandsTheEntityToThePrefabSystemAndUnlinkKeepsTheRest) {
    // Builds an instance linked to the same prefab as the others, so that only the presence of the
    // link decides what an update does to it.
    auto instance = [&](const char* name, float x) {
        const Entity e = world->CreateEntity();
        world->AddComponent(e, ObjectComponent{name});
        TransformComponent transform;
        transform.position = BK::Math::Vec3(x, 0, 0);
        world->AddComponent(e, transform);
        world->AddComponent(e, PrefabComponent{"Resources\\Prefabs\\crate.prefab", 7});
        return e;
    };
    const Entity unlinked = instance("Unlinked", 1.0f);
    const Entity replaced = instance("Replaced", 2.0f);
    // These entities already exist, so the selection is set by hand and two frames draw the panel.
    editor->selectedEntity = unlinked;
    Frame(2);
    EXPECT_TRUE(Shown("PrefabLinkage"));
    EXPECT_TRUE(Shown("Prefab"));
    ClickRow("Unlink as instance");
    EXPECT_FALSE(world->HasComponent<PrefabComponent>(unlinked));
    EXPECT_TRUE(world->HasComponent<TransformComponent>(unlinked));
    EXPECT_EQ(world->GetComponent<ObjectComponent>(unlinked).name, "Unlinked");

    const Entity source = Select([&](Entity e) {
        world->GetComponent<ObjectComponent>(e).name = "Source";
        world->AddComponent(e, TransformComponent{});
        world->AddComponent(e, PrefabComponent{"Resources\\Prefabs\\crate.prefab", 7});
    });
    ClickRow("Update all instance");
    // Only the selected entity is handed over; finding the other instances is left to the system's
    // update.
    ASSERT_EQ(prefabs->pending, std::vector<Entity>{source});
    EXPECT_TRUE(prefabs->updateRequested);
    EXPECT_TRUE(world->IsAlive(replaced)) << "nothing changes in the frame of the click";
    // The work runs in two steps, done by hand here: the update deals with the linked instances,
    // and emptying the destruction queue removes the old ones. The unlinked entity has no link to
    // match and keeps its name.
    prefabs->Update(0.0f);
    world->DestroyQueuedEntities();
    EXPECT_FALSE(world->IsAlive(replaced));
    EXPECT_TRUE(world->IsAlive(unlinked));
    EXPECT_EQ(world->GetComponent<ObjectComponent>(unlinked).name, "Unlinked");
}

}  // namespace

// The audio emitter, audio listener and physics panels on the null GUI back end, with the audio
// system on its loopback mix: a table of fields, each edited once (one undo snapshot) and read
// back equal after a save and a load; the volume's clamp; clips loaded once per path and their
// shared settings; DSP profiles and effects; selections that never outlive what they name; the
// global listener; the body's kind, added colliders sized from the renderer, deleted rows,
// rotations typed in degrees and files dropped on the mesh row and the emitter's file field.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "AudioFixtures.h"
#include "GLTestWindow.h"
#include "PanelFixture.h"
#include "assets/Mesh.h"
#include "audio/AudioSystem.h"
#include "components/Components.h"
#include "editor/windows/Inspector.h"
#include "events/SceneEvents.h"
#include "managers/FileManager.h"
#include "serialization/Serializer.h"

namespace {

using namespace BK::Component;
using BK::Editor::EmitterSelection;
using BK::Editor::FileNameText;
using BK::System::AudioSystem;
using EditorTest::Adds;
using EditorTest::Reads;

// Fixture for the Inspector's audio and physics panels. A test builds an entity with Select, works
// the drawn widgets through the helpers below, then reads the component, the audio system or the
// panel's own EmitterSelection to see what arrived.
class AudioPhysicsPanels : public EditorTest::PanelGui {
protected:
    // The base class runs first because the code after it already uses world. RegisterSystem has
    // to come before SetSystemSignature, and initFlags is set before InitSystems so that the audio
    // system starts with the loopback flag.
    void BeforeInit() override {
        PanelGui::BeforeInit();
        Signature signature;
        signature.set(world->GetComponentType<ObjectComponent>());
        signature.set(world->GetComponentType<TransformComponent>());
        signature.set(world->GetComponentType<AudioEmitterComponent>());
        audio = world->RegisterSystem<AudioSystem>();
        world->SetSystemSignature<AudioSystem>(signature);
        audio->initFlags = FMOD_INIT_LOOPBACK;
        world->InitSystems();
        // The serializer is one shared instance and is handed a raw pointer here, so TearDown has
        // to take the same name out again before the system goes away.
        Serializer::Instance().RegisterObject("AudioProfiles", audio.get());
    }
    // Play mode is stopped first, then the name is unregistered and the entities destroyed while
    // the systems still run, and after that the systems exit. EmitterSelection is shared state
    // reached through a function, so it is reset here; otherwise the next test would start with
    // this test's selections.
    void TearDown() override {
        Stop();
        Serializer::Instance().UnregisterObject("AudioProfiles");
        world->DestroyAllEntities();
        world->ExitSystems();
        EmitterSelection() = {};
        EditorGui::TearDown();
    }

    // Counts matches with nth: the decrement stands last in the condition, so it runs just for
    // items whose window and label both fit. With nth = 1 the first match lowers it to 0 and the
    // second is returned. A null result means the label was not drawn, which tests use to prove
    // that a section is hidden. The pointer refers to the registry's own item, so use it before
    // running more frames.
    const BK::Editor::DrawnItem* Find(const std::string& label, int nth = 0) {
        for (const auto& item : BK::Editor::ItemRegistry::Items()) {
            if (item.window == "Inspector" && item.label == label && nth-- == 0)
                return &item;
        }
        return nullptr;
    }
    // Declaring this one-argument form hides the inherited two-argument one, so the call must name
    // EditorGui explicitly. The same holds for Click below.
    BK::Editor::DrawnItem Reveal(const std::string& label) { return EditorGui::Reveal("Inspector", label); }
    void Click(const std::string& label) { EditorGui::Click("Inspector", label); }
    void Drag(const std::string& label, float dx) override {
        PanelGui::Drag(label, dx);
        Frame(30);  // no double click with the next press
    }
    // The labels of the open combo list.
    std::vector<std::string> ListOf(const std::string& combo) {
        // Near its left end: the row after "Clip Type" stands two columns further right.
        const auto& box = Reveal(combo);
        // Aims 20 pixels in from the left edge at mid height: a box from (100, 40) to (300, 60) is
        // clicked at (120, 50).
        ClickAt(ImVec2(box.min.x + 20.0f, (box.min.y + box.max.y) * 0.5f));
        Frame(2);  // a new popup is hidden for a frame while it takes its size
        std::vector<std::string> labels;
        for (const auto& item : BK::Editor::ItemRegistry::Items()) {
            // rfind with position 0 is a prefix test, so items of a popup window pass whatever
            // follows "##Combo" in its name. The combo's own label is left out of the result.
            if (item.window.rfind("##Combo", 0) == 0 && item.label != combo)
                labels.push_back(item.label);
        }
        // Debugging aid: with the environment variable DUMP_ITEMS set, the drawn items are printed
        // with window, label and rectangle, which shows why a label was not found.
        if (std::getenv("DUMP_ITEMS")) {
            for (const auto& item : BK::Editor::ItemRegistry::Items())
                std::printf("%s | %s | %.0f %.0f %.0f %.0f\n", item.window.c_str(), item.label.c_str(), item.min.x,
                            item.min.y, item.max.x, item.max.y);
        }
        return labels;
    }
    // Opens the combo and clicks the nth item of that label in its list.
    void Choose(const std::string& combo, const std::string& label, int nth = 0) {
        // Called for its side effect: it leaves the popup open, and the returned labels are
        // dropped because the click needs the item's rectangle.
        ListOf(combo);
        for (const auto& item : BK::Editor::ItemRegistry::Items()) {
            if (item.window.rfind("##Combo", 0) == 0 && item.label == label && nth-- == 0) {
                ClickAt(Centre(item));
                Frame(30);
                // Leave the loop at once, since the frames just run may have changed the list
                // being iterated.
                return;
            }
        }
        // This failure is not fatal: the test carries on with the popup still open, so later
        // failures in the same test may just follow from this one.
        ADD_FAILURE() << "no item " << label << " in the list of " << combo;
    }
    // Clicks the field (with Ctrl for a drag field), replaces its text and keeps the field active.
    void Type(const std::string& label, const std::string& text, bool ctrl = false) {
        ClickField(label, ctrl);
        // Ctrl+A selects the old text, so that the typed text replaces it instead of being added
        // to it. Ctrl has to be up again before TypeText, because Dear ImGui drops typed
        // characters while it is held.
        IO().KeyCtrl = true;
        IO().KeysDown[ImGuiKey_A] = true;
        Frame();
        IO().KeysDown[ImGuiKey_A] = false;
        IO().KeyCtrl = false;
        TypeText(text);
    }
    // Kept apart from Type so that a test can look at the value while the field is still active,
    // before Enter ends the edit.
    void Enter() {
        PressKey(ImGuiKey_Enter);
        Frame(30);
    }
    // Writes the path straight into the panel's file name buffer and presses the button, with no
    // typing. snprintf keeps at most 511 characters plus the terminator, so a longer path would be
    // cut off without an error.
    void LoadClip(const std::string& path, const std::string& button = "Load Clip") {
        std::snprintf(FileNameText().data(), 512, "%s", path.c_str());
        Click(button);
    }
    // Compares addresses and never reads through the argument, so it can be asked about a pointer
    // whose profile may already have been freed.
    bool Listed(const BK::Audio::DSPProfile* profile) const {
        for (const auto& listed : audio->profiles)
            if (&listed == profile)
                return true;
        return false;
    }

    std::shared_ptr<AudioSystem> audio;
};

using EditorTest::FieldCase;

// Gives the body one collider of each kind, because the readers in the table below look at index 0
// of the three lists and would run past the end of an empty one.
std::function<void(Entity, BKCS::World&)> AddsBodyWithColliders() {
    return [](Entity entity, BKCS::World& world) {
        PhysicsComponent physics;
        physics.m_boxes.push_back({physx::PxBoxGeometry(1, 1, 1), physx::PxTransform(physx::PxIdentity)});
        physics.m_spheres.push_back({physx::PxSphereGeometry(1), physx::PxTransform(physx::PxIdentity)});
        physics.m_meshes.push_back({"Resources\\Models\\cube.bkm", physx::PxTransform(physx::PxIdentity)});
        world.AddComponent(entity, physics);
    };
}

TEST_F(AudioPhysicsPanels, EachFieldEditsItsComponentOnceAndSurvivesASaveAndLoad) {
    const auto emitter = Adds<AudioEmitterComponent>();
    const auto body = AddsBodyWithColliders();
    // Each row holds a label, a function that sets up the component and a reader for the value.
    // The trailing blanks in labels such as "Mass" are part of the text to match. For vector
    // fields the reader takes the x part alone.
    const std::vector<FieldCase> cases = {
        {"Emitter Volume", emitter, Reads<AudioEmitterComponent>([](auto& c) { return c.volume; })},
        {"Min Distance", emitter, Reads<AudioEmitterComponent>([](auto& c) { return c.minDistance; })},
        {"Max Distance", emitter, Reads<AudioEmitterComponent>([](auto& c) { return c.maxDistance; })},
        {"Mass            ", body, Reads<PhysicsComponent>([](auto& c) { return c.mass; })},
        {"Linear Dampener ", body, Reads<PhysicsComponent>([](auto& c) { return c.linearDamping; })},
        {"Angular Dampener", body, Reads<PhysicsComponent>([](auto& c) { return c.angularDamping; })},
        {"Static Friction ", body, Reads<PhysicsComponent>([](auto& c) { return c.staticFriction; })},
        {"Dynamic Friction", body, Reads<PhysicsComponent>([](auto& c) { return c.dynamicFriction; })},
        {"Restitution     ", body, Reads<PhysicsComponent>([](auto& c) { return c.restitution; })},
        {"Box half Extents", body,
         Reads<PhysicsComponent>([](auto& c) { return c.m_boxes[0].geometry.halfExtents.x; })},
        {"Box Offset", body, Reads<PhysicsComponent>([](auto& c) { return c.m_boxes[0].offset.p.x; })},
        {"Radius", body, Reads<PhysicsComponent>([](auto& c) { return c.m_spheres[0].geometry.radius; })},
        {"Sphere Offset", body, Reads<PhysicsComponent>([](auto& c) { return c.m_spheres[0].offset.p.x; })},
        {"Mesh Offset", body, Reads<PhysicsComponent>([](auto& c) { return c.m_meshes[0].offset.p.x; })},
    };
    ExpectEachFieldEditsOnceAndPersists(cases);
}

TEST_F(AudioPhysicsPanels, TogglesAndTheBodyKindSurviveASaveAndLoad) {
    using Flag = bool PhysicsComponent::*;
    // Pairs labels with pointers to members, so one loop can click the boxes and another can check
    // them after the load. "Axis Lock" belongs to the lockAxis flags and "Position Lock" to the
    // lockLinear flags.
    const std::vector<std::pair<const char*, Flag>> locks = {
        {"X Axis Lock", &PhysicsComponent::lockAxisX},       {"Y Axis Lock", &PhysicsComponent::lockAxisY},
        {"Z Axis Lock", &PhysicsComponent::lockAxisZ},       {"X Position Lock", &PhysicsComponent::lockLinearX},
        {"Y Position Lock", &PhysicsComponent::lockLinearY}, {"Z Position Lock", &PhysicsComponent::lockLinearZ},
    };
    const Entity entity = Select([&](Entity e) {
        world->AddComponent(e, PhysicsComponent{});
        world->AddComponent(e, AudioListenerComponent{});
    });
    for (const auto& [label, flag] : locks) {
        Click(label);
        EXPECT_TRUE(world->GetComponent<PhysicsComponent>(entity).*flag) << label;
    }
    Choose("State", "TRIGGER");
    EXPECT_EQ(world->GetComponent<PhysicsComponent>(entity).colType, 3u);
    Click("Active Listener");
    SaveAndLoad();
    // Fetched anew after the load, not kept from before it, because loading may rebuild the
    // components and leave an older reference dangling.
    const PhysicsComponent& physics = world->GetComponent<PhysicsComponent>(entity);
    for (const auto& [label, flag] : locks)
        EXPECT_TRUE(physics.*flag) << label;
    EXPECT_EQ(physics.colType, 3u);
    EXPECT_TRUE(world->GetComponent<AudioListenerComponent>(entity).isActiveListener);
}

TEST_F(AudioPhysicsPanels, TheVolumeStopsAtZeroAndOneAndAHalfPhysicsValuesGoBelowZero) {
    const Entity entity = Select([&](Entity e) {
        world->AddComponent(e, AudioEmitterComponent{});
        world->AddComponent(e, PhysicsComponent{});
    });
    auto& volume = world->GetComponent<AudioEmitterComponent>(entity).volume;
    // The starts lie 0.05 from a bound, so a drag of 100 pixels overshoots it: 1.45 has to stop at
    // exactly 1.5 and 0.05 at exactly 0.
    for (auto [start, dx, end] : {std::tuple{1.45f, 100.0f, 1.5f}, {0.05f, -100.0f, 0.0f}}) {
        volume = start;
        Drag("Emitter Volume", dx);
        EXPECT_FLOAT_EQ(volume, end);
    }
    auto& mass = world->GetComponent<PhysicsComponent>(entity).mass;
    // Same start and same drag as the volume's lower case, but here the value has to pass through
    // zero.
    mass = 0.05f;
    Drag("Mass            ", -100.0f);
    EXPECT_LT(mass, 0.0f) << "no bound on the physics values";
}

TEST_F(AudioPhysicsPanels, ClipsLoadOncePerPathAndAreListedByFileName) {
    const Entity entity = Select([&](Entity e) { world->AddComponent(e, AudioEmitterComponent{}); });
    const auto& clips = world->GetComponent<AudioEmitterComponent>(entity).clips;
    // Measured from the window's left edge, so the expected 150 pixels do not depend on where the
    // Inspector stands.
    const float left = ImGui::FindWindowByName("Inspector")->Pos.x;
    EXPECT_FLOAT_EQ(Item("Inspector", "Load Stream").min.x - left, 150.0f);

    LoadClip("Sounds\\a\\shot.wav");
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips.begin()->second.clip->loadKind, 0);
    // A freshly loaded clip is in 3D mode. ClipSettingsGoIntoTheSharedClip relies on this when it
    // takes the first click on "3D" to switch it off.
    EXPECT_EQ(clips.begin()->second.clip->mode & FMOD_3D_INVERSEROLLOFF, FMOD_3D_INVERSEROLLOFF);
    // The path alone is the key: asking for it again is refused with a message, also through the
    // other button, and the clip loaded first stays the single entry.
    for (const char* button : {"Load Clip", "Load Stream"}) {
        const std::string output = TestSupport::CaptureOutput([&] { LoadClip("Sounds\\a\\shot.wav", button); });
        EXPECT_NE(output.find("Clip Sounds\\a\\shot.wav already loaded"), std::string::npos) << button;
        EXPECT_EQ(clips.size(), 1u) << button;
    }
    // The same file name in another folder is a different path, so it makes a second entry. Loaded
    // as a stream, it gets loadKind 2 where the plain load above gave 0.
    LoadClip("Sounds\\b\\shot.wav", "Load Stream");
    LoadClip("plain.wav");
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips.at("Sounds\\b\\shot.wav").clip->loadKind, 2);
    // Each entry draws two items, its name and its "X" button. The text before the last backslash
    // is not shown, which is why "shot.wav" appears twice; a path without a backslash is shown
    // whole.
    EXPECT_EQ(ListOf("Clips"), (std::vector<std::string>{"shot.wav", "X", "shot.wav", "X", "plain.wav", "X"}));
}

TEST_F(AudioPhysicsPanels, ClipSettingsGoIntoTheSharedClip) {
    const Entity entity = Select([&](Entity e) { world->AddComponent(e, AudioEmitterComponent{}); });
    LoadClip("Sounds\\shot.wav");
    // Loading a clip does not select it, so its settings stay hidden until it is chosen in the
    // list.
    EXPECT_EQ(Find("Clip Name: "), nullptr);
    Choose("Clips", "shot.wav");
    // The selection keeps the full path although the list shows "shot.wav"; by the shown name, two
    // clips from different folders could not be told apart.
    ASSERT_EQ(EmitterSelection().clip, std::optional<std::string>("Sounds\\shot.wav"));
    // Two targets are checked below: category and mode belong to the clip the entry points to,
    // while the DSP profile is stored in the entry itself.
    EmitterClipEntry& entry = world->GetComponent<AudioEmitterComponent>(entity).clips.begin()->second;
    BK::Asset::AudioClip& clip = *entry.clip;

    // SFX comes last, so that storing 0 is a real change from the 2 set just before it.
    for (auto [label, category] : {std::pair{"Music", 1}, {"Dialouge", 2}, {"SFX", 0}}) {
        Choose("Clip Type", label);
        EXPECT_EQ(clip.category.settingType, category) << label;
    }
    Choose("DSP Profile", "Default Profile");
    EXPECT_EQ(entry.profile, &audio->profiles.front());

    // 3D off gives 2D alone, on again 3D alone.
    for (bool threeD : {false, true}) {
        Click("3D");
        // The two modes are separate bits, so both are tested in each round; a toggle that set one
        // without clearing the other would fail here.
        EXPECT_EQ((clip.mode & FMOD_3D_INVERSEROLLOFF) != 0, threeD);
        EXPECT_EQ((clip.mode & FMOD_2D) != 0, !threeD);
    }
    Click("Looping");
    EXPECT_NE(clip.mode & FMOD_LOOP_NORMAL, 0u);
    Click("Looping");
    EXPECT_EQ(clip.mode & FMOD_LOOP_NORMAL, 0u);
}

TEST_F(AudioPhysicsPanels, PlayAudioPlaysTheClipOnTheEmittersGroup) {
    // Playback needs a file that can really be decoded, so this test writes a tone to disk first.
    // An empty name coming back ends the test.
    TestSupport::AudioFixtureFolder files;
    const std::string tone = files.Tone("tone.wav", 440.0, 1.0);
    ASSERT_FALSE(tone.empty());
    const Entity entity = Select([&](Entity e) { world->AddComponent(e, AudioEmitterComponent{}); });
    LoadClip(tone);
    Choose("Clips", tone);  // no backslash: the whole path
    Click("Play Audio");
    const auto& emitter = world->GetComponent<AudioEmitterComponent>(entity);
    // A fatal check, because the group is dereferenced two lines further on.
    ASSERT_NE(emitter.channelGroup, nullptr);
    // Starts at 0, so a failing FMOD call leaves it there and the expectation below fails.
    int playing = 0;
    emitter.channelGroup->getNumChannels(&playing);
    EXPECT_EQ(playing, 1);
}

TEST_F(AudioPhysicsPanels, ProfilesAreCreatedRenamedAndGivenEffectsEditedLive) {
    Select([&](Entity e) { world->AddComponent(e, AudioEmitterComponent{}); });
    EXPECT_EQ(Find("Profile Name"), nullptr) << "no profile selected";
    Choose("DSP Profiles", "New Profile");
    // Chosen twice on purpose: with the default profile at the front that makes three, and the two
    // new ones start under the same name. Renaming the second must then leave the first alone,
    // which shows that the edit follows the selected profile and not its name.
    Choose("DSP Profiles", "New Profile");
    ASSERT_EQ(audio->profiles.size(), 3u);
    BK::Audio::DSPProfile& first = *std::next(audio->profiles.begin());
    BK::Audio::DSPProfile& second = audio->profiles.back();
    EXPECT_EQ(EmitterSelection().profile, &second);
    EXPECT_EQ(first.NameText(), "NewProfile");

    Type("Profile Name", "Cave");
    EXPECT_EQ(second.NameText(), "Cave") << "renamed as typed";
    Enter();
    EXPECT_EQ(first.NameText(), "NewProfile");

    Choose("##ADDEFFECT", "LOWPASS");
    // Choosing a type just marks it as pending. The effect is created by "Add Effect", which then
    // selects it, takes over its name and sets the pending type back to -1.
    EXPECT_EQ(EmitterSelection().addEffectType, 2);
    Click("Add Effect");
    ASSERT_EQ(second.dsps.size(), 1u);
    FMOD::DSP* lowpass = second.dsps[0].second;
    EXPECT_EQ(EmitterSelection().effect, lowpass);
    EXPECT_STREQ(EmitterSelection().effectName.data(), "FMOD Lowpass");
    EXPECT_EQ(EmitterSelection().addEffectType, -1);

    // Has to be chosen again, since the first add reset the pending type to -1.
    Choose("##ADDEFFECT", "LOWPASS");
    const std::string output = TestSupport::CaptureOutput([&] { Click("Add Effect"); });
    EXPECT_NE(output.find("DSP Already exists in profile"), std::string::npos);
    EXPECT_EQ(EmitterSelection().effect, nullptr) << "a second effect of a type selects nothing";
    EXPECT_EQ(second.dsps.size(), 1u);

    // The refused add cleared the effect selection, so the effect is picked from the list again
    // before its parameter is edited.
    Choose("DSP Effects", "FMOD Lowpass");
    EXPECT_EQ(EmitterSelection().effect, lowpass);
    Type("Cutoff freq", "1234");
    float cutoff = 0.0f;
    // Parameter 0 of FMOD's lowpass is its cutoff. It is read from the live DSP before Enter, so
    // the typed value must already have reached FMOD.
    lowpass->getParameterFloat(0, &cutoff, nullptr, 0);
    EXPECT_FLOAT_EQ(cutoff, 1234.0f) << "written while the field is still being typed into";
    Enter();
}

TEST_F(AudioPhysicsPanels, SelectionsNeverOutliveWhatTheyName) {
    const Entity entity = Select([&](Entity e) { world->AddComponent(e, AudioEmitterComponent{}); });
    LoadClip("a.wav");
    LoadClip("b.wav");
    Choose("Clips", "a.wav");
    ASSERT_NE(Find("Clip Name: "), nullptr);

    // "X" erases the selected clip's entry: its settings go with it, the other entry stays.
    ListOf("Clips");
    const BK::Editor::DrawnItem* erase = nullptr;
    // The loop does not break; the test on erase keeps the first "X", which belongs to a.wav. No
    // frame runs between here and the click, so the pointer still fits what is on screen.
    for (const auto& item : BK::Editor::ItemRegistry::Items())
        if (item.window.rfind("##Combo", 0) == 0 && item.label == "X" && !erase)
            erase = &item;
    ASSERT_NE(erase, nullptr);
    ClickAt(Centre(*erase));
    Frame(30);
    const auto& clips = world->GetComponent<AudioEmitterComponent>(entity).clips;
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_TRUE(clips.contains("b.wav"));
    EXPECT_FALSE(EmitterSelection().clip.has_value());
    EXPECT_EQ(Find("Clip Name: "), nullptr);

    // A profile list rebuilt by a load leaves no selection on a freed profile or effect.
    Choose("DSP Profiles", "New Profile");
    Choose("##ADDEFFECT", "ECHO");
    Click("Add Effect");
    ASSERT_NE(EmitterSelection().effect, nullptr);
    const std::string saved = (folder / "profiles.json").string();
    // The serializer is given the world for this save and load and has it taken away again
    // afterwards, so it keeps no pointer to it past that point.
    Serializer::Instance().SetWorld(world.get());
    ASSERT_TRUE(Serializer::Instance().SaveObject(saved, audio.get()));
    ASSERT_TRUE(Serializer::Instance().LoadObject(saved, audio.get()));
    Serializer::Instance().SetWorld(nullptr);
    // Lets the panel draw with the rebuilt list, so that it can drop or renew its selection.
    Frame(2);
    const auto* profile = EmitterSelection().profile;
    // Both outcomes are accepted: no selection, or one that points into the present list. An
    // effect may stay selected only together with a profile, and must then be that profile's own
    // echo.
    EXPECT_TRUE(!profile || Listed(profile));
    if (EmitterSelection().effect) {
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(profile->Find(FMOD_DSP_TYPE_ECHO), EmitterSelection().effect);
    }

    // The component removed (its entries with it) and another one added, as an undo would.
    Choose("Clips", "b.wav");
    // The new component has no clips, so a selection still naming "b.wav" would refer to an entry
    // that no longer exists. The frame in between draws the entity without an emitter.
    world->RemoveComponent<AudioEmitterComponent>(entity);
    Frame();
    world->AddComponent(entity, AudioEmitterComponent{});
    Frame(2);
    EXPECT_FALSE(EmitterSelection().clip.has_value());
    EXPECT_EQ(Find("Clip Name: "), nullptr);
}

TEST_F(AudioPhysicsPanels, AnotherEntityClearsTheSelectionsAndTheFileName) {
    const Entity first = Select([&](Entity e) { world->AddComponent(e, AudioEmitterComponent{}); });
    LoadClip("a.wav");
    Choose("Clips", "a.wav");
    Choose("DSP Profiles", "Default Profile");
    Choose("##ADDEFFECT", "HIGHPASS");  // among the eight the list shows unscrolled
    Click("Add Effect");
    // Left pending and not added, so the switch happens with a clip, a profile, an effect, a
    // chosen effect type and a typed file name all set.
    Choose("##ADDEFFECT", "ECHO");
    std::snprintf(FileNameText().data(), 512, "%s", "typed.wav");
    ASSERT_NE(EmitterSelection().effect, nullptr);

    // The second entity has no emitter. Coming back to the first one must still find the
    // selections cleared, even though no other emitter was shown in between.
    Select([&](Entity e) { world->AddComponent(e, TransformComponent{}); });
    editor->selectedEntity = first;
    Frame(2);
    EXPECT_FALSE(EmitterSelection().clip.has_value());
    EXPECT_EQ(EmitterSelection().profile, nullptr);
    EXPECT_EQ(EmitterSelection().effect, nullptr);
    EXPECT_STREQ(FileNameText().data(), "");
    EXPECT_EQ(Find("Clip Name: "), nullptr);
    EXPECT_EQ(Find("Profile Name"), nullptr);

    // A stopped scene counts as a new selection, also of the same entity.
    Choose("Clips", "a.wav");
    ASSERT_TRUE(EmitterSelection().clip.has_value());
    // The selected entity does not change here, so the event alone has to clear the clip.
    EventBus::Publish(SceneStopEvent{});
    Frame();
    EXPECT_FALSE(EmitterSelection().clip.has_value());
}

TEST_F(AudioPhysicsPanels, EachListenerSwitchedOnBecomesTheListenerEntityZeroToo) {
    // Needs an empty world, so that the first entity gets the id 0. That is a valid listener, and
    // code that took 0 for "none" would fail below.
    ASSERT_EQ(world->LiveEntities().size(), 0u);
    const Entity a = Select([&](Entity e) { world->AddComponent(e, AudioListenerComponent{}); });
    ASSERT_EQ(a, 0u);
    Click("Active Listener");
    EXPECT_EQ(audio->listener, a);
    const Entity b = Select([&](Entity e) { world->AddComponent(e, AudioListenerComponent{}); });
    Click("Active Listener");
    EXPECT_EQ(audio->listener, b);
    // The flag belongs to each component while the audio system has a single listener: switching b
    // on takes the role over but leaves a's flag set.
    EXPECT_TRUE(world->GetComponent<AudioListenerComponent>(a).isActiveListener);
    EXPECT_TRUE(world->GetComponent<AudioListenerComponent>(b).isActiveListener);
    editor->selectedEntity = a;
    Frame(2);
    Click("Active Listener");
    EXPECT_FALSE(world->GetComponent<AudioListenerComponent>(a).isActiveListener);
    // a was not the current listener, so clearing its flag must leave b in place.
    EXPECT_EQ(audio->listener, b) << "switching off publishes nothing";
}

TEST_F(AudioPhysicsPanels, AStateListClosedWithoutAChoiceKeepsTheKind) {
    const Entity entity = Select([&](Entity e) { world->AddComponent(e, PhysicsComponent{}); });
    auto& kind = world->GetComponent<PhysicsComponent>(entity).colType;
    EXPECT_EQ(ListOf("State"), (std::vector<std::string>{"STATIC", "DYNAMIC", "KINEMATIC", "TRIGGER"}));
    PressKey(ImGuiKey_Escape);
    EXPECT_EQ(kind, 0u);
    // The stored values do not follow the order of the list: STATIC is shown first but stored as
    // 1, DYNAMIC second but stored as 0. DYNAMIC is chosen last because the component starts at 0,
    // where choosing it first would prove nothing.
    for (auto [label, value] : {std::pair{"STATIC", 1u}, {"KINEMATIC", 2u}, {"TRIGGER", 3u}, {"DYNAMIC", 0u}}) {
        Choose("State", label);
        EXPECT_EQ(kind, value) << label;
    }
    // Set to a value other than the default, so that a list which fell back to 0 on closing would
    // be noticed.
    kind = 2;
    ListOf("State");
    ClickAt(ImVec2(5.0f, 700.0f));  // outside the list
    EXPECT_EQ(kind, 2u);
}

TEST_F(AudioPhysicsPanels, AddedCollidersTakeTheRenderersSizeOrTheDefaults) {
    BK::Asset::Mesh rock("Resources\\Models\\rock.fbx");
    // The sphere's radius is the length of the half extents: sqrt(1 + 4 + 4) = 3, the radius
    // expected in the third case.
    rock.halfExtents = BK::Math::Vec3(1.0f, 2.0f, 2.0f);
    struct Case {
        BK::Asset::Mesh* mesh;
        bool renderer;
        physx::PxVec3 halfExtents;
        float radius;
        std::string path;
    };
    // The second case has a renderer whose mesh is null; it must give the same defaults as having
    // no renderer at all.
    for (const Case& c : {Case{nullptr, false, {1, 1, 1}, 1.0f, "Resources\\Models\\cube.bkm"},
                          Case{nullptr, true, {1, 1, 1}, 1.0f, "Resources\\Models\\cube.bkm"},
                          Case{&rock, true, {1, 2, 2}, 3.0f, "Resources\\Models\\rock.fbx"}}) {
        SCOPED_TRACE(c.path + (c.renderer ? " with a renderer" : ""));
        // Each round starts from an empty world, so the lists checked below hold just what its
        // three clicks added.
        world->DestroyAllEntities();
        const Entity entity = Select([&](Entity e) {
            world->AddComponent(e, PhysicsComponent{});
            if (c.renderer) {
                RendererComponent renderer;
                renderer.mesh = c.mesh;
                world->AddComponent(e, renderer);
            }
        });
        // Kinds 0, 1 and 2 add a box, a sphere and a mesh, one of each per round.
        for (int kind : {0, 1, 2}) {
            BK::Editor::ColliderKind() = kind;  // the "Collider" list is Dear ImGui's own
            Click("Add Collider");
        }
        const PhysicsComponent& physics = world->GetComponent<PhysicsComponent>(entity);
        ASSERT_EQ(physics.m_boxes.size(), 1u);
        ASSERT_EQ(physics.m_spheres.size(), 1u);
        ASSERT_EQ(physics.m_meshes.size(), 1u);
        EXPECT_EQ(physics.m_boxes[0].geometry.getType(), physx::PxGeometryType::eBOX);
        EXPECT_FLOAT_EQ(physics.m_boxes[0].geometry.halfExtents.y, c.halfExtents.y);
        EXPECT_FLOAT_EQ(physics.m_boxes[0].geometry.halfExtents.z, c.halfExtents.z);
        EXPECT_FLOAT_EQ(physics.m_spheres[0].geometry.radius, c.radius);
        EXPECT_EQ(physics.m_meshes[0].path, c.path);
        // A default-constructed PxTransform in PhysX is left uninitialised, so a new collider
        // needs an explicit identity: w = 1 and a zero position.
        EXPECT_FLOAT_EQ(physics.m_meshes[0].offset.q.w, 1.0f);
        EXPECT_FLOAT_EQ(physics.m_meshes[0].offset.p.x, 0.0f);
    }
    world->DestroyAllEntities();  // before the mesh goes
}

TEST_F(AudioPhysicsPanels, DeletingAColliderMovesTheLaterOnesUpUnchanged) {
    const Entity entity = Select([&](Entity e) {
        PhysicsComponent physics;
        // Three different sizes tell the boxes apart afterwards, and the offset on the third shows
        // that a box's position moves up together with its geometry.
        for (float size : {1.0f, 2.0f, 3.0f})
            physics.m_boxes.push_back({physx::PxBoxGeometry(size, size, size), physx::PxTransform(physx::PxIdentity)});
        physics.m_boxes[2].offset.p = physx::PxVec3(0, 5, 0);
        world->AddComponent(e, physics);
    });
    // Takes the first row: sizes 1, 2, 3 become 2, 3, and the offset of 5 is then found at index
    // 1.
    Click("Delete Box");
    const auto& boxes = world->GetComponent<PhysicsComponent>(entity).m_boxes;
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_FLOAT_EQ(boxes[0].geometry.halfExtents.x, 2.0f);
    EXPECT_FLOAT_EQ(boxes[1].geometry.halfExtents.x, 3.0f);
    EXPECT_FLOAT_EQ(boxes[1].offset.p.y, 5.0f);
}

TEST_F(AudioPhysicsPanels, DroppedFilesGiveTheMeshRowItsRelativePathAndTheEmitterItsFullPath) {
    EditorTest::WriteFile("Resources/Models/rock.bkm", "mesh");
    const BK::Manager::BaseFileObject& file =
        AddFileSource(ImVec2(20.0f, 400.0f), ImVec2(200.0f, 100.0f)).Offer(folder / "Resources/Models/rock.bkm");
    ASSERT_EQ(file.relativePath, "Resources\\Models\\rock.bkm");

    const Entity entity = Select([&](Entity e) {
        PhysicsComponent physics;
        physics.m_meshes.push_back({"Resources\\Models\\cube.bkm", physx::PxTransform(physx::PxVec3(0, 2, 0))});
        // A quaternion holds the half angle: sin 15 = 0.2588 in x and cos 15 = 0.9659 in w.
        physics.m_meshes[0].offset.q = physx::PxQuat(0.25881905f, 0.0f, 0.0f, 0.96592583f);  // 30 degrees about x
        world->AddComponent(e, physics);
        world->AddComponent(e, AudioEmitterComponent{});
    });
    // The row is labelled with its current path, so it is found under cube.bkm before the drop.
    // The drop must replace the path and leave position and rotation as they were.
    DropFile("rock.bkm", Centre(Reveal("Resources\\Models\\cube.bkm")));
    const MeshCollider& mesh = world->GetComponent<PhysicsComponent>(entity).m_meshes[0];
    EXPECT_EQ(mesh.path, "Resources\\Models\\rock.bkm");
    EXPECT_FLOAT_EQ(mesh.offset.p.y, 2.0f);
    EXPECT_NEAR(mesh.offset.q.x, 0.25881905f, 1e-5f);

    DropFile("rock.bkm", Centre(Reveal("File Drop")));
    // The same file gives two different texts: the mesh row stores the relative path, the
    // emitter's field the full one.
    EXPECT_EQ(std::string(FileNameText().data()), file.path);
    world->DestroyAllEntities();
    editor->windows.pop_back();
}

TEST_F(AudioPhysicsPanels, ARotationTypedInDegreesIsStoredAsItsQuaternion) {
    const Entity entity = Select([&](Entity e) {
        PhysicsComponent physics;
        physics.m_boxes.push_back({physx::PxBoxGeometry(1, 1, 1), physx::PxTransform(physx::PxIdentity)});
        world->AddComponent(e, physics);
    });
    // Rotation is a drag field, which needs Ctrl+click before it takes text. The 90 lands in the
    // first part, the turn about x.
    Type("Box Rotation", "90", true);
    Enter();
    const physx::PxQuat& q = world->GetComponent<PhysicsComponent>(entity).m_boxes[0].offset.q;
    const BK::Math::Quat expected(BK::Math::Vec3(glm::radians(90.0f), 0.0f, 0.0f));
    // q and -q are the same rotation, so the absolute dot product is compared with 1. For 90
    // degrees about x both w and x are 0.7071, and 0.5 + 0.5 = 1. The glm constructor takes w
    // first, while PxQuat stores it last.
    EXPECT_NEAR(std::abs(glm::dot(BK::Math::Quat(q.w, q.x, q.y, q.z), expected)), 1.0f, 1e-5f);
    // q refers to the live component, so after ten more frames it would show any drift from
    // turning angles into a quaternion again and again.
    Frame(10);
    EXPECT_NEAR(std::abs(glm::dot(BK::Math::Quat(q.w, q.x, q.y, q.z), expected)), 1.0f, 1e-5f)
        << "rebuilt from the shown angles, the rotation stays";
}

TEST_F(AudioPhysicsPanels, AnUntouchedRotationKeepsItsStoredQuaternion) {
    // A turn whose angles round-trip only approximately, stored with a negative w.
    const float length = std::sqrt(0.99f);
    const physx::PxQuat stored(-0.8f / length, 0.3f / length, -0.5f / length, -0.1f / length);
    const Entity entity = Select([&](Entity e) {
        PhysicsComponent physics;
        physics.m_boxes.push_back(
            {physx::PxBoxGeometry(1, 1, 1), physx::PxTransform(physx::PxVec3(0.0f, 0.0f, 0.0f), stored)});
        world->AddComponent(e, physics);
    });
    Frame(30);
    const physx::PxQuat& q = world->GetComponent<PhysicsComponent>(entity).m_boxes[0].offset.q;
    // Compared exactly, not within a tolerance: merely drawing the panel must not write the
    // rotation back, and a trip through degrees could change the last digits or flip all four
    // signs.
    EXPECT_EQ(q.x, stored.x);
    EXPECT_EQ(q.y, stored.y);
    EXPECT_EQ(q.z, stored.z);
    EXPECT_EQ(q.w, stored.w);
}

}  // namespace

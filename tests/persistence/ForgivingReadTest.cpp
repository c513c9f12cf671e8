// Reading component records that a hand or a damaged file made: absent keys keep the defaults
// (the audio emitter and listener, read key by key, give false and 0 instead), values of the
// wrong kind change nothing they cannot be read as, raw-byte arrays of any length never write
// past their value, and indexes outside their tables are refused. Each value of the wrong kind
// and each unknown component is named in one warning per load; a sound file gets none.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "ComponentCases.h"
#include "platform/Log.h"

using namespace PersistenceTest;

namespace {

// A template, so that the one test below runs once for each type in SelfPersisting, with a fresh
// fixture every time.
template <class T>
class EmptyRecord : public PersistenceFixture {};

// Has to stand before the TYPED_TEST that uses it. KeyNames makes the runs appear by key and not
// by number.
TYPED_TEST_SUITE(EmptyRecord, SelfPersisting, KeyNames);

// What a component read from {} holds.
template <class T>
T ReadFromEmpty() {
    // The general case: with no keys present, a read component equals a newly constructed one. The
    // two specializations below are the exceptions.
    return T();
}

template <>
AudioEmitterComponent ReadFromEmpty<AudioEmitterComponent>() {
    AudioEmitterComponent c;
    // Only the three numbers are changed, so the comparison also relies on both bools being false
    // by default, the value that an absent key gives.
    c.volume = c.minDistance = c.maxDistance = 0.0f;
    return c;
}

template <>
AudioListenerComponent ReadFromEmpty<AudioListenerComponent>() {
    AudioListenerComponent c;
    // The smaller radius and the active flag are left alone, because the test expects their
    // defaults to be 0 and false already.
    c.maxAudibleRadius = 0.0f;
    return c;
}

}  // namespace

// The base class depends on the type parameter, which is why members need "this->" and their
// template calls need "template"; without them the names would not be looked up there.
TYPED_TEST(EmptyRecord, KeepsTheDefaultsExceptWhereKeysAreReadDirectly) {
    using T = TypeParam;
    ASSERT_TRUE(this->LoadComponent(Case<T>::Key, "{}"));
    ASSERT_TRUE(this->world->template HasComponent<T>(0));
    EXPECT_EQ(Case<T>::Describe(this->world->template GetComponent<T>(0)), Case<T>::Describe(ReadFromEmpty<T>()));
    // An emitter record without a clip list must not ask the audio side to load anything.
    EXPECT_TRUE(Audio().events.empty());
}

namespace {

// One case of the table: the JSON text is the component's record alone, LoadComponent places it
// under the key, and the check then looks at the resulting world.
struct BadRecord {
    const char* name;
    const char* key;
    std::string json;
    std::function<void(BKCS::World&)> check;
};

// GoogleTest finds this by argument lookup and prints the name when a case fails; otherwise it
// would dump the bytes of the struct.
void PrintTo(const BadRecord& record, std::ostream* os) {
    *os << record.name;
}

// LoadComponent puts its record on entity 0, so the checks look there.
template <class T>
T& At0(BKCS::World& world) {
    return world.GetComponent<T>(0);
}

// The text of an untouched component, for cases where nothing in the record may have any effect.
template <class T>
std::string Defaults() {
    return Case<T>::Describe(T());
}

// An array of 40 bytes of 64, far longer than any value it is read into.
std::string Bytes64() {
    std::string list = "[";
    for (int i = 0; i < 40; ++i)
        list += std::string(i ? "," : "") + "64";
    return list + "]";
}

std::vector<BadRecord> BadRecords() {
    // Keys are matched by case: in the colour record "Blue" is not "blue", so blue stays 1, and
    // "red" stays 1 because its value is text. Only green changes, to 0.5.
    return {
        {"renderer values of other kinds keep the defaults", "renderercomponent",
         R"({"Color": [1, 2, 3], "MeshPath": 5, "AlbedoMapPath": null, "EmissiveIntensity": "bright"})",
         [](BKCS::World& w) {
             // Compares the whole text at once: an array for an object, a number and a null for
             // paths, and text for a number must all leave no trace.
             EXPECT_EQ(Case<RendererComponent>::Describe(At0<RendererComponent>(w)), Defaults<RendererComponent>());
         }},
        {"a colour reads only the members it can", "renderercomponent",
         R"({"Color": {"red": "x", "green": 0.5, "Blue": 0.0}})",
         [](BKCS::World& w) { EXPECT_EQ(Text(At0<RendererComponent>(w).color), "(1 0.5 1 1)"); }},
        {"physics: strings, 1 for a bool, a negative kind, an object for a shape list", "physicscomponent",
         R"({"mass": "heavy", "lockAxisX": 1, "dirty": "false", "colType": -1, "m_boxes": {"m_boxes": []},)"
         R"( "m_spheres": [7, {"m_spheres": "round"}], "m_spheres_offsets": "none"})",
         [](BKCS::World& w) {
             const auto& c = At0<PhysicsComponent>(w);
             EXPECT_EQ(c.mass, 1.0f);
             EXPECT_FALSE(c.lockAxisX);
             EXPECT_FALSE(c.dirty);  // read as a bool: only JSON true is true
             // The negative kind is refused and not wrapped to a large unsigned number.
             EXPECT_EQ(c.colType, 0u);
             // The list is wrapped in an object here, so no box is read, even though the object
             // has a member of the right name.
             EXPECT_TRUE(c.m_boxes.empty());
             ASSERT_EQ(c.m_spheres.size(), 2u);  // elements without a usable value give radius 0
             EXPECT_EQ(c.m_spheres[1].geometry.radius, 0.0f);
             // The offset list is text and counts as missing, which leaves the spheres at the
             // identity.
             EXPECT_EQ(Text(c.m_spheres[1].offset), Text(physx::PxTransform(physx::PxIdentity)));
         }},
        {"emitter values of other kinds read as false and 0", "audioemittercomponent",
         R"({"PlayOnAwake": 1, "volume": "loud", "min": 3, "AEmitterComp": [5, {"ClipName": 7, "LoadType": "x",)"
         R"( "ModeTags": 2.5, "SettingType": true}]})",
         [](BKCS::World& w) {
             const auto& c = At0<AudioEmitterComponent>(w);
             EXPECT_FALSE(c.playOnAwake);
             EXPECT_EQ(c.volume, 0.0f);
             // An integer is accepted where a float is wanted, unlike the text given for the
             // volume.
             EXPECT_EQ(c.minDistance, 3.0f);
             EXPECT_EQ(c.maxDistance, 0.0f);
             ASSERT_EQ(Audio().events.size(), 1u);  // the element that is no object is passed over
             const LoadEmitterClip& load = Audio().events[0];
             // The clip is still announced although its name is a number; the name and the absent
             // profile become empty strings.
             EXPECT_EQ(load.clipName, "");
             EXPECT_EQ(load.profileName, "");
             EXPECT_EQ(load.loadType, 0);
             // 2.5 is not cut down to 2: a fraction is not an integer and reads as 0.
             EXPECT_EQ(load.modeTags, 0);
             EXPECT_EQ(load.settingType, 0);
         }},
        {"listener values of other kinds read as false and 0", "audiolistenercomponent",
         R"({"isActiveListener": "yes", "maxAudibleRadius": 12, "minAudibleRadius": [1]})",
         [](BKCS::World& w) {
             // Only the radius 12 has the right kind. "yes" is not true, and an array holding 1 is
             // not 1.
             EXPECT_EQ(Case<AudioListenerComponent>::Describe(At0<AudioListenerComponent>(w)), "0 12 0");
         }},
        {"particle counts keep their low bits; a short vector changes only its first bytes", "particleemittercomponent",
         R"({"Texture": 3, "Count": "many", "Burst Cycles": 70000, "Start Scale Min": [0, 0, 0, 64],)"
         R"( "Start Scale Max": "big", "Shape": 1.5})",
         [](BKCS::World& w) {
             const auto& c = At0<ParticleEmitterComponent>(w);
             EXPECT_EQ(c.texturePath, "Resources\\Textures\\defaultParticle.bkt");
             EXPECT_EQ(c.count, 100);
             // The value is held in 16 bits: 70000 - 65536 = 4464.
             EXPECT_EQ(c.burstCycles, 4464);
             // The four bytes 0, 0, 0, 64 form 0x40000000 in little-endian order, which is 2.0f.
             // They cover x, and y and z keep their default of 1.
             EXPECT_EQ(Text(c.startScaleMin), "(2 1 1)");
             EXPECT_EQ(Text(c.startScaleMax), "(1 1 1)");
             // 1.5 is no integer, so the shape keeps its default.
             EXPECT_EQ(c.shape, 0);
             // Bad values do not stop the setup after reading: the 500 slots are free, none is
             // live and the emitter is playing.
             EXPECT_EQ(c.freeSlots.size(), 500u);
             EXPECT_TRUE(c.liveSlots.empty());
             EXPECT_TRUE(c.playing);
         }},
        {"a long vector fills its value and stops there", "particleemittercomponent",
         R"({"Start Scale Min": )" + Bytes64() + R"(, "End Scale Min": )" + Bytes64() + "}",
         [](BKCS::World& w) {
             const auto& c = At0<ParticleEmitterComponent>(w);
             // Four bytes of 64 make 0x40404040, which is 3.00392151 as a float. Three floats use
             // 12 of the 40 bytes, and the remaining 28 have to be dropped.
             EXPECT_EQ(Text(c.startScaleMin), "(3.00392151 3.00392151 3.00392151)");
             // The maximum is checked as well, because bytes written past the end of one vector
             // would land in whatever is stored next to it.
             EXPECT_EQ(Text(c.startScaleMax), "(1 1 1)");
             EXPECT_EQ(Text(c.endScaleMin), "(3.00392151 3.00392151 3.00392151)");
             EXPECT_EQ(Text(c.endScaleMax), "(1 1 1)");
         }},
        {"video: a path that is no string leaves the component closed", "videorenderercomponent",
         R"({"Filepath": 12, "Play": true, "Loop": "yes"})",
         [](BKCS::World& w) {
             // The text starts with a space because the path is empty. Then come play as 1, loop
             // as 0, since "yes" is no bool, and 0 for not opened.
             EXPECT_EQ(Case<VideoRendererComponent>::Describe(At0<VideoRendererComponent>(w)), " 10 opened 0");
         }},
        {"scripts: a list that is no array, elements without a class name", "monocomponent",
         R"({"Scripts": [{"SN": 5}, {"ScriptVar": []}, "Enemy", {"SN": "Mover", "ScriptVar": {"varName": 1}}],)"
         R"( "ScriptActive": {"Mover": true}})",
         [](BKCS::World& w) {
             const auto& c = At0<MonoComponent>(w);
             // Of the four elements only the last has a class name that is text. The plain string
             // "Enemy" is no object and creates no script.
             ASSERT_EQ(c.scripts.size(), 1u);
             // The variables are given as an object instead of an array, so the script keeps its
             // own starting value of 100.
             EXPECT_EQ(Script(c.scripts.at("Mover")).health, 100);
             EXPECT_TRUE(c.enabled.at("Mover"));  // "ScriptActive" that is no array counts as absent
         }},
        {"boards: a record list that is no array reads nothing, not even the owner", "blackboardcomponent",
         R"({"owner id": 3, "Board Datas": {"Board Path": "Resources/Boards/Patrol"}})",
         [](BKCS::World& w) {
             // The owner 3 is well formed, yet it stays 0: without a usable record list the reader
             // takes nothing from this component.
             EXPECT_EQ(Case<BlackboardComponent>::Describe(At0<BlackboardComponent>(w)), "owner 0");
         }},
        {"boards: an owner that is no entity id is refused", "blackboardcomponent",
         R"({"owner id": 5000, "Board Datas": []})",
         [](BKCS::World& w) { EXPECT_EQ(At0<BlackboardComponent>(w).ownerID, 0u); }},
        {"boards: an owner of another kind is ignored", "blackboardcomponent",
         R"({"owner id": "3", "Board Datas": []})",
         [](BKCS::World& w) { EXPECT_EQ(At0<BlackboardComponent>(w).ownerID, 0u); }},
        {"checkbox: a state outside 0 to 3 is refused", "uicheckboxcomponent", R"({"Checkbox State": 4})",
         [](BKCS::World& w) { EXPECT_EQ(At0<UICheckboxComponent>(w).state, 0u); }},
        {"checkbox: a hovered state is read as it stands", "uicheckboxcomponent", R"({"Checkbox State": 3})",
         [](BKCS::World& w) {
             const auto& c = At0<UICheckboxComponent>(w);
             // Reading does not reduce 3 to 2 as writing does, and it does not derive the checked
             // flag from the state either.
             EXPECT_EQ(c.state, 3u);
             EXPECT_FALSE(c.checked);
             EXPECT_TRUE(c.spriteDirty);
         }},
        {"particle: a shape outside its three kinds is refused", "particleemittercomponent", R"({"Shape": 3})",
         [](BKCS::World& w) { EXPECT_EQ(At0<ParticleEmitterComponent>(w).shape, 0); }},
        {"physics: a body kind outside its five kinds is refused", "physicscomponent", R"({"colType": 5})",
         [](BKCS::World& w) { EXPECT_EQ(At0<PhysicsComponent>(w).colType, 0u); }},
        {"emitter: load and setting kinds outside their tables become 0", "audioemittercomponent",
         R"({"AEmitterComp": [{"ClipName": "a.wav", "LoadType": 3, "SettingType": -1, "ModeTags": 7}]})",
         [](BKCS::World& w) {
             ASSERT_EQ(Audio().events.size(), 1u);
             // 3 is the first load type past the accepted ones and -1 lies below the setting
             // kinds; both become 0. The mode tags have no such limit and pass through as 7.
             EXPECT_EQ(Audio().events[0].loadType, 0);
             EXPECT_EQ(Audio().events[0].settingType, 0);
             EXPECT_EQ(Audio().events[0].modeTags, 7);
             // Values that were replaced by 0 do not cost the emitter its clip.
             EXPECT_EQ(At0<AudioEmitterComponent>(w).clips.size(), 1u);
         }},
        {"frames: a UI image starts on its start frame, a sprite on frame 0", "uiimagecomponent",
         R"({"Start Frame": 3, "End Frame": 5})",
         [](BKCS::World& w) { EXPECT_EQ(At0<UIImageComponent>(w).currentFrame, 3); }},
        {"frames: a sprite starts on frame 0", "spritecomponent", R"({"Start Frame": 3, "End Frame": 5})",
         [](BKCS::World& w) { EXPECT_EQ(At0<SpriteComponent>(w).currentFrame, 0); }},
    };
}

// Joins the persistence fixture with a table parameter, so every record is loaded into a world of
// its own.
class BadRecordRead : public PersistenceFixture, public ::testing::WithParamInterface<BadRecord> {};

}  // namespace

TEST_P(BadRecordRead, ReadsWhatItCanAndNothingElse) {
    const BadRecord& bad = GetParam();
    // Loading has to succeed in spite of the bad values. Were it to fail, the check would look for
    // a component that may not exist.
    ASSERT_TRUE(LoadComponent(bad.key, bad.json)) << bad.name;
    bad.check(*world);
}

// The generator turns the readable sentences into legal test names. GoogleTest rejects duplicates,
// so two records must still differ after the replacement, not merely in punctuation.
INSTANTIATE_TEST_SUITE_P(Records, BadRecordRead, ::testing::ValuesIn(BadRecords()),
                         [](const ::testing::TestParamInfo<BadRecord>& info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts letters, digits and underscores, so anything
                             // else becomes an underscore. The cast matters because isalnum is
                             // undefined for negative char values.
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// [SECTION] Shape lists ------------------------------------------------------------------------

namespace {

// Writes values the way scene files store raw memory, as a list of signed bytes. On a
// little-endian machine 1.0f is 0x3F800000 and gives [0,0,-128,63]. A type of 0 or more puts four
// bytes in front for the geometry's kind; -1 leaves them out, as offsets have none.
std::string Floats(std::initializer_list<float> values, int type = -1) {
    std::string list = "[";
    // Appends to the list built so far. A size above 1 means that something follows the opening
    // bracket, so a comma is due; this works across calls, with or without a type.
    auto add = [&](const unsigned char* bytes, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            list += (list.size() > 1 ? "," : "") + std::to_string(static_cast<signed char>(bytes[i]));
    };
    if (type >= 0)
        add(reinterpret_cast<const unsigned char*>(&type), 4);
    for (float value : values)
        add(reinterpret_cast<const unsigned char*>(&value), 4);
    return list + "]";
}

}  // namespace

TEST_F(PersistenceFixture, ShapeOffsetsPairWithTheShapesInOrderAndSurplusIsIgnored) {
    // 16 bytes: four for the type and twelve for the half extents.
    const std::string box = R"({"m_boxes": )" + Floats({1, 2, 3}, 3) + "}";
    // 28 bytes in the order rotation, then position: the quaternion 0 0 0 1 is the identity and 7
    // 8 9 is the place.
    const std::string offset = R"({"m_boxes_offsets": )" + Floats({0, 0, 0, 1, 7, 8, 9}) + "}";
    const std::string sphereOffset = R"({"m_spheres_offsets": )" + Floats({0, 0, 0, 1, 5, 5, 5}) + "}";
    // Three offsets for two boxes; no sphere list, so its offsets are not read; one offset for
    // two meshes.
    ASSERT_TRUE(LoadComponent("physicscomponent",
                              R"({"m_boxes": [)" + box + "," + box + R"(], "m_boxes_offsets": [)" + offset + "," +
                                  offset + "," + offset + R"(], "m_spheres_offsets": [)" + sphereOffset +
                                  R"(], "m_meshes": [{"m_meshes": "a.bkm"}, {}], "m_meshes_offsets": [)" +
                                  R"({"m_meshes_offsets": )" + Floats({0, 0, 0, 1, 1, 2, 3}) + "}]}"));
    const auto& c = world->GetComponent<PhysicsComponent>(0);
    // The shape list decides the count; the third offset does not create a third box.
    ASSERT_EQ(c.m_boxes.size(), 2u);
    EXPECT_EQ(Text(c.m_boxes[1].offset), "[0 0 0 1 | 7 8 9]");
    // Offsets alone do not make shapes.
    EXPECT_TRUE(c.m_spheres.empty());
    ASSERT_EQ(c.m_meshes.size(), 2u);
    EXPECT_EQ(c.m_meshes[0].path, "a.bkm");
    EXPECT_EQ(Text(c.m_meshes[0].offset), "[0 0 0 1 | 1 2 3]");
    // The empty element still counts as a mesh, with an empty path. Skipping it would shift the
    // pairing of later meshes and offsets.
    EXPECT_EQ(c.m_meshes[1].path, "");
    EXPECT_EQ(Text(c.m_meshes[1].offset), "[0 0 0 1 | 0 0 0]");  // no offset entry: identity
}

TEST_F(PersistenceFixture, ShapeBytesOfAnyLengthStayInsideTheShapeAndKeepItsKind) {
    // A box whose bytes say "sphere" and run on for 20 bytes; a sphere given only its type.
    std::string longBox = Floats({4, 5, 6, 99}, 0);
    ASSERT_TRUE(LoadComponent("physicscomponent", R"({"m_boxes": [{"m_boxes": )" + longBox +
                                                      R"(}], "m_spheres": [{"m_spheres": [0, 0, 0, 0]}]})"));
    const auto& c = world->GetComponent<PhysicsComponent>(0);
    ASSERT_EQ(c.m_boxes.size(), 1u);
    // The bytes carry type 0, the sphere's, but the list a shape is in decides its kind.
    EXPECT_EQ(c.m_boxes[0].geometry.getType(), physx::PxGeometryType::eBOX);
    // After the type, 4, 5 and 6 fill the half extents. The 99 in bytes 17 to 20 lies beyond the
    // shape and is dropped.
    EXPECT_EQ(c.m_boxes[0].geometry.halfExtents.z, 6.0f);
    EXPECT_EQ(Text(c.m_boxes[0].offset), Text(physx::PxTransform(physx::PxIdentity)));
    ASSERT_EQ(c.m_spheres.size(), 1u);
    EXPECT_EQ(c.m_spheres[0].geometry.getType(), physx::PxGeometryType::eSPHERE);
    // The four bytes cover the type and nothing else, so the radius remains 0.
    EXPECT_EQ(c.m_spheres[0].geometry.radius, 0.0f);
}

// [SECTION] What writing changes ------------------------------------------------------------------

TEST_F(PersistenceFixture, AHoveredCheckboxIsWrittenInItsPlainStateAndKeepsIt) {
    // This entity gets the hovered state directly and not through a file, as only the writing side
    // is under test.
    const Entity entity = world->CreateEntity();
    UICheckboxComponent checkbox;
    checkbox.state = 3;
    ASSERT_TRUE(world->AddComponent(entity, checkbox));
    const std::string text = Save("checkbox.scene");
    // The closing brace in the search text also pins the state as the last member of the record,
    // and rules out a longer number starting with 2.
    EXPECT_NE(ComponentJson(text, "uicheckboxcomponent").find(R"("Checkbox State":2})"), std::string::npos);
    // Saving changes the live component too, not just the text: the 3 set above is gone from the
    // world afterwards.
    EXPECT_EQ(world->GetComponent<UICheckboxComponent>(entity).state, 2u);
}

TEST_F(PersistenceFixture, ClipsAreWrittenInNameOrderAndReadInFileOrder) {
    const Entity entity = world->CreateEntity();
    ASSERT_TRUE(world->AddComponent<AudioEmitterComponent>(entity));
    auto& emitter = world->GetComponent<AudioEmitterComponent>(entity);
    // Published against the alphabet, so the order found in the file cannot simply be the order of
    // publishing.
    for (const char* name : {"zap.wav", "alarm.wav"}) {
        LoadEmitterClip load;
        load.emitter = &emitter;
        load.clipName = name;
        Publish(load);
    }
    const std::string record = ComponentJson(Save("clips.scene"), "audioemittercomponent");
    EXPECT_LT(record.find("alarm.wav"), record.find("zap.wav"));
    // Neither load named a profile, and the file says so with "nil" instead of an empty string.
    EXPECT_NE(record.find(R"("ProfileName":"nil")"), std::string::npos);

    // Drops what was recorded for the two clips published above, so the count below covers the
    // load alone.
    Audio().events.clear();
    ASSERT_TRUE(LoadComponent("audioemittercomponent",
                              R"({"AEmitterComp": [{"ClipName": "zap.wav"}, {"ClipName": "alarm.wav"}]})"));
    ASSERT_EQ(Audio().events.size(), 2u);
    // Here "zap.wav" comes first, as in the file: reading does not sort, although writing does.
    EXPECT_EQ(Audio().events[0].clipName, "zap.wav");
    EXPECT_EQ(Audio().events[1].clipName, "alarm.wav");
    // Both loads are addressed to one emitter. The size check after it makes sure that the clips
    // end up in the component held by the world.
    EXPECT_EQ(Audio().events[0].emitter, Audio().events[1].emitter);
    EXPECT_EQ(world->GetComponent<AudioEmitterComponent>(0).clips.size(), 2u);  // moved into the slot with them
}

// [SECTION] What a load says about what it could not read ------------------------------------------

namespace {

// The messages taken from the log that name the file.
std::vector<std::string> MessagesNaming(const std::string& file) {
    // Looks for the name in quotes, as the messages write it, so entries about other matters or
    // other files are passed over. The log is taken in the process, so a second call sees only
    // newer messages.
    std::vector<std::string> found;
    for (const Platform::LogEntry& entry : Platform::TakeLog()) {
        if (entry.text.find('"' + file + '"') != std::string::npos)
            found.push_back(entry.text);
    }
    return found;
}

// Entity 3, named "Box", with the members `members` beside its name.
std::string BoxScene(const std::string& members) {
    // The text in "members" must be a list of JSON members without outer braces. The id 3 differs
    // from the position 1 in the array, so a message that used the position would be caught.
    return R"({"Entities": [{"id": 0}, {"id": 3, "objectcomponent": {"name": "Box"}, )" + members + "}]}";
}

// Pairs a bad record with the exact warning and with proof that its sound neighbours were read.
struct Mismatch {
    const char* name;
    std::string members;                      // of the entity "Box"
    std::string message;                      // after `Scene "<file>": entity "Box" (id 3)`
    std::function<void(BKCS::World&)> check;  // what still loads
};

// Shows the name of a failing case, as for BadRecord.
void PrintTo(const Mismatch& mismatch, std::ostream* os) {
    *os << mismatch.name;
}

// Box has id 3 in the file, and a scene load keeps that id.
template <class T>
T& At3(BKCS::World& world) {
    return world.GetComponent<T>(3);
}

std::vector<Mismatch> Mismatches() {
    return {
        {"a colour written as a string", R"("renderercomponent": {"Color": "red", "EmissiveIntensity": 2.5})",
         R"(, component "renderercomponent", field "Color": expected an object, found a string; the default is kept.)",
         [](BKCS::World& w) {
             // The colour falls back to white as a whole, while the intensity next to it is still
             // read.
             EXPECT_EQ(Text(At3<RendererComponent>(w).color), "(1 1 1 1)");
             EXPECT_EQ(At3<RendererComponent>(w).emissiveIntensity, 2.5f);
         }},
        {"a number written as text", R"("physicscomponent": {"mass": "5", "linearDamping": 0.5})",
         R"(, component "physicscomponent", field "mass": expected a number, found a string; the default is kept.)",
         [](BKCS::World& w) {
             // Text is not converted, even when it spells a number: "5" leaves the mass at 1.
             EXPECT_EQ(At3<PhysicsComponent>(w).mass, 1.0f);
             EXPECT_EQ(At3<PhysicsComponent>(w).linearDamping, 0.5f);
         }},
        {"an unknown component",
         R"("lightcompnent": {"intensity": 2}, "renderercomponent": {"EmissiveIntensity": 2.5})",
         R"(: unknown component "lightcompnent"; it is skipped.)",
         [](BKCS::World& w) {
             // A misspelt name is not matched to the component it resembles, and the components
             // after it still load.
             EXPECT_FALSE(w.HasComponent<LightComponent>(3));
             EXPECT_EQ(At3<RendererComponent>(w).emissiveIntensity, 2.5f);
         }},
        {"a field of a nested object", R"("renderercomponent": {"Color": {"red": 0.5, "green": "x"}})",
         R"(, component "renderercomponent", field "Color.green": expected a number, found a string; the default is kept.)",
         [](BKCS::World& w) { EXPECT_EQ(Text(At3<RendererComponent>(w).color), "(0.5 1 1 1)"); }},
        {"a field of an array element, read key by key",
         R"("audioemittercomponent": {"volume": 0.5, "AEmitterComp": [{"ClipName": 7, "LoadType": 1}]})",
         R"(, component "audioemittercomponent", field "AEmitterComp[0].ClipName": expected a string, found an integer; it reads as "".)",
         [](BKCS::World& w) {
             EXPECT_EQ(At3<AudioEmitterComponent>(w).volume, 0.5f);
             ASSERT_EQ(Audio().events.size(), 1u);
             // The bad name empties that one field; the load type in the same element is kept.
             EXPECT_EQ(Audio().events[0].loadType, 1);
         }},
        {"a number for a bool", R"("physicscomponent": {"lockAxisX": 1, "lockAxisY": true})",
         R"(, component "physicscomponent", field "lockAxisX": expected true or false, found an integer; it reads as false.)",
         [](BKCS::World& w) {
             // A neighbour of the same kind shows that the warning concerns one field and not the
             // group of locks.
             EXPECT_FALSE(At3<PhysicsComponent>(w).lockAxisX);
             EXPECT_TRUE(At3<PhysicsComponent>(w).lockAxisY);
         }},
        {"a byte list holding text", R"("particleemittercomponent": {"Start Scale Min": [0, "x"], "Count": 7})",
         R"(, component "particleemittercomponent", field "Start Scale Min": expected an array of integers, found an array holding a string; the default is kept.)",
         [](BKCS::World& w) {
             // One element that is no integer makes the list unusable as a whole. A list of
             // integers that is merely short is copied as far as it goes.
             EXPECT_EQ(Text(At3<ParticleEmitterComponent>(w).startScaleMin), "(1 1 1)");
             EXPECT_EQ(At3<ParticleEmitterComponent>(w).count, 7);
         }},
        {"a record that is no object", R"("transformcomponent": 5, "renderercomponent": {"EmissiveIntensity": 2.5})",
         R"(, component "transformcomponent": expected an object, found an integer; it is read as {}.)",
         [](BKCS::World& w) {
             // The component is still added, with the values that an empty record gives.
             EXPECT_TRUE(w.HasComponent<TransformComponent>(3));
             EXPECT_EQ(At3<RendererComponent>(w).emissiveIntensity, 2.5f);
         }},
        // Read twice, once to see whether there are records and once for them.
        {"a list read twice", R"("blackboardcomponent": {"owner id": 3, "Board Datas": {}})",
         R"(, component "blackboardcomponent", field "Board Datas": expected an array, found an object; the default is kept.)",
         [](BKCS::World& w) { EXPECT_EQ(At3<BlackboardComponent>(w).ownerID, 0u); }},
    };
}

// Runs each case of the table in a new world with its own scene file.
class MismatchReport : public PersistenceFixture, public ::testing::WithParamInterface<Mismatch> {};

}  // namespace

TEST_P(MismatchReport, OneWarningNamesFileEntityComponentAndFieldAndTheRestLoads) {
    const Mismatch& mismatch = GetParam();
    const std::string file = File("box.scene");
    // Kept so that the file can be compared with it after the load.
    const std::string text = BoxScene(mismatch.members);
    WriteText(file, text);
    // Throws away earlier messages, so that those counted below stem from this load.
    Platform::TakeLog();
    Serializer::Instance().SetFile(file);
    ASSERT_TRUE(Serializer::Instance().LoadScene());
    const std::vector<std::string> messages = MessagesNaming(file);
    // Exactly one: a second warning for the same value, for instance from a list that is read
    // twice, fails here and prints what was logged.
    ASSERT_EQ(messages.size(), 1u) << testing::PrintToString(messages);
    // Compared in full, with the line end, so the wording in the table is fixed down to the last
    // character.
    EXPECT_EQ(messages[0], "Scene \"" + file + "\": entity \"Box\" (id 3)" + mismatch.message + "\n");
    EXPECT_EQ(world->GetComponent<ObjectComponent>(3).name, "Box");
    mismatch.check(*world);
    // Loading must not write the scene back; the bad value stays in the file for its owner to
    // correct.
    EXPECT_EQ(ReadText(file), text);
}

// The same renaming as for the bad records, so these names too must differ in more than
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, MismatchReport, ::testing::ValuesIn(Mismatches()),
                         [](const ::testing::TestParamInfo<Mismatch>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST_F(PersistenceFixture, EachLoadWarnsOnceForEachBadValueInFileOrder) {
    const std::string file = File("box.scene");
    WriteText(file, R"({"Entities": [{"id": 2, "renderercomponent": {"Color": 1, "MeshPath": 2}},)"
                    R"( {"objectcomponent": {"name": "Crate"}, "physicscomponent": {"mass": "x"}}]})");
    Platform::TakeLog();
    // The second round shows that warnings are remembered per load: the same file gives the same
    // three messages again.
    for (int load = 0; load < 2; ++load) {
        Serializer::Instance().SetFile(file);
        ASSERT_TRUE(Serializer::Instance().LoadScene());
        const std::vector<std::string> messages = MessagesNaming(file);
        // Two from the first element and one from the second, in the order they stand in the file.
        ASSERT_EQ(messages.size(), 3u) << testing::PrintToString(messages);
        const std::string scene = "Scene \"" + file + "\": ";
        // An entity without a name is given by its id alone, as "entity 2", in place of the quoted
        // name with the id in brackets.
        EXPECT_EQ(messages[0], scene + R"(entity 2, component "renderercomponent", field "Color": expected an object,)"
                                       R"( found an integer; the default is kept.)"
                                       "\n");
        EXPECT_NE(messages[1].find(R"(entity 2, component "renderercomponent", field "MeshPath")"), std::string::npos);
        // The element without an id takes the lowest id free, 0.
        EXPECT_NE(messages[2].find(R"(entity "Crate" (id 0), component "physicscomponent", field "mass")"),
                  std::string::npos);
    }
}

TEST_F(PersistenceFixture, SoundScenesLoadWithoutAWarning) {
    // The paths are built from the source directory set by the build, so the test does not depend
    // on the directory it is started in.
    for (const std::string& file : {std::string(BRASK_SOURCE_DIR) + "/tests/persistence/data/AllComponents.scene",
                                    std::string(BRASK_SOURCE_DIR) + "/SampleGame/Resources/Scenes/SampleScene.scene"}) {
        Platform::TakeLog();
        Serializer::Instance().SetFile(file);
        ASSERT_TRUE(Serializer::Instance().LoadScene()) << file;
        // Guards against false alarms: a reader that names the wrong expected kind would warn
        // about a sound value here.
        EXPECT_TRUE(MessagesNaming(file).empty()) << file;
    }
}

TEST_F(PersistenceFixture, APrefabNamesItsFileAndWarnsOncePerScene) {
    const std::string prefab = File("box.prefab");
    // Holds one bad value and one unknown component among the other members of a prefab entity.
    // Those others, "componentActive" with its number included, must give no warning.
    WriteText(prefab, R"({"Entities": [{"id": 7, "objectcomponent": {"name": "Box"}, "tag": "",)"
                      R"( "active": true, "parent": false, "componentActive": 3, "children": [],)"
                      R"( "renderercomponent": {"Color": "red"}, "cratecomponent": {}}]})");
    const std::string expected = "Prefab \"" + prefab + "\": entity \"Box\" (id 7)";
    Platform::TakeLog();
    Serializer::Instance().SetFile(prefab);
    // The load returns the new entity, or NoEntity when it fails, so bad values must not prevent
    // the prefab from being created.
    ASSERT_NE(Serializer::Instance().LoadPrefab(), NoEntity);
    std::vector<std::string> messages = MessagesNaming(prefab);
    // Exactly two, in the order of the file: first the colour, then the unknown component.
    ASSERT_EQ(messages.size(), 2u) << testing::PrintToString(messages);
    EXPECT_EQ(messages[0], expected + R"(, component "renderercomponent", field "Color": expected an object,)"
                                      R"( found a string; the default is kept.)"
                                      "\n");
    EXPECT_EQ(messages[1], expected + R"(: unknown component "cratecomponent"; it is skipped.)"
                                      "\n");

    // Instantiated again, as a script may every frame: nothing more until another scene is read.
    ASSERT_NE(Serializer::Instance().LoadPrefab(), NoEntity);
    EXPECT_TRUE(MessagesNaming(prefab).empty());
    // Reads a scene in between, which makes the prefab's warnings due again. The prefab then has
    // to be set as the file once more before it is loaded.
    ASSERT_TRUE(LoadComponent("renderercomponent", "{}"));
    Serializer::Instance().SetFile(prefab);
    ASSERT_NE(Serializer::Instance().LoadPrefab(), NoEntity);
    // The same two messages as the first time, since the memory of what was reported lasts for one
    // scene.
    EXPECT_EQ(MessagesNaming(prefab).size(), 2u);
}

// Every self-persisting component through a real scene file: non-default values come back
// equal and the file written after the load is byte for byte the first one; and the exact
// record each writes, keys, spellings, order and nesting, for a default component.
#include <gtest/gtest.h>

#include <string>

#include "ComponentCases.h"

using namespace PersistenceTest;

namespace {

// An empty fixture template: it only gives the typed tests a name per component type, while the
// world, Save, Load and ComponentJson come from PersistenceFixture.
template <class T>
class RoundTrip : public PersistenceFixture {};

// Both typed tests run once for each type in SelfPersisting. A type added to that list needs a
// Case<T> with Key, Fill and Describe, or the tests do not compile.
TYPED_TEST_SUITE(RoundTrip, SelfPersisting, KeyNames);

}  // namespace

TYPED_TEST(RoundTrip, NonDefaultValuesComeBackAndTheNextSaveWritesTheSameFile) {
    using T = TypeParam;
    // The test body is a class template with a dependent base, so inherited members need this->.
    // The reference hides the fixture's pointer of the same name.
    BKCS::World& world = *this->world;
    // Uses up id 0, so that the entity under test does not have the first id.
    world.CreateEntity();
    const Entity entity = world.CreateEntity();  // id 1: ids are kept, not renumbered
    ASSERT_TRUE(world.AddComponent<ObjectComponent>(entity, ObjectComponent{"Probe"}));
    ASSERT_TRUE(world.AddComponent<T>(entity));
    // Fills the component in place, in the world's own storage; a filled copy would leave the
    // defaults to be saved.
    Case<T>::Fill(world.GetComponent<T>(entity));
    T expected;
    Case<T>::Fill(expected);
    // If Fill left the defaults as they are, a load that reads nothing would pass the checks
    // below.
    ASSERT_NE(Case<T>::Describe(expected), Case<T>::Describe(T{})) << "the case must differ from the defaults";

    const std::string first = this->Save("first.scene");
    ASSERT_NE(this->ComponentJson(first, Case<T>::Key, entity), "<no component>");
    // Writing may refresh fields of the live component, such as asset paths, so the save itself
    // must also leave the values as they were.
    EXPECT_EQ(Case<T>::Describe(world.GetComponent<T>(entity)), Case<T>::Describe(expected));

    // The load goes into the same world, so the component is fetched again by id afterwards
    // instead of through a reference held across it.
    ASSERT_TRUE(this->Load("first.scene"));
    ASSERT_TRUE(world.HasComponent<T>(entity));
    EXPECT_EQ(Case<T>::Describe(world.GetComponent<T>(entity)), Case<T>::Describe(expected));
    EXPECT_EQ(world.GetComponent<ObjectComponent>(entity).name, "Probe");

    // The text comparison also catches what Describe may leave out, such as key order or how a
    // number is printed.
    const std::string second = this->Save("second.scene");
    EXPECT_EQ(second, first);
}

TYPED_TEST(RoundTrip, OutsideALoadReadingChangesNothing) {
    using T = TypeParam;
    T component;
    Case<T>::Fill(component);
    const std::string before = Case<T>::Describe(component);
    // Drops whatever Fill caused in the audio fake, so the last check sees only events from
    // Deserialize.
    Audio().events.clear();
    // Keys that would change each of the thirteen if they were read.
    rapidjson::Document record;
    record.Parse(R"({"Color": {"red": 0.0}, "PlayOnAwake": false, "isActiveListener": false, "mass": 9.0,)"
                 R"( "m_boxes": [{}], "Texture": "", "Image": "", "Idle Sprite": "", "Checkbox State": 0,)"
                 R"( "Filepath": "", "Sprite Path": "", "Max Length": 1.0, "Scripts": [{"SN": "Other"}],)"
                 R"( "owner id": 1, "Board Datas": [{"Board Path": "Resources/Boards/Patrol"}],)"
                 R"( "AEmitterComp": [{"ClipName": "x.wav"}]})");
    // Text that fails to parse would give Deserialize no keys to read, and the test would pass
    // without proving anything.
    ASSERT_TRUE(record.IsObject());
    static_cast<Serialization::SerializarInterface&>(component).Deserialize(record);
    EXPECT_EQ(Case<T>::Describe(component), before);
    EXPECT_TRUE(Audio().events.empty());
}

namespace {

// One row of expectations. The plain function pointer lets rows for different component types
// share one array.
struct RecordCase {
    const char* key;
    void (*add)(BKCS::World&, Entity);
    const char* json;
};

// Gives each component type the signature RecordCase needs. The result of AddComponent is dropped;
// a failed add shows up later as a record that does not match.
template <class T>
void Add(BKCS::World& world, Entity entity) {
    world.AddComponent<T>(entity);
}

// Records are compared as text, so the alphabetical key order here is part of the expectation.
const char* const White = R"({"alpha":1.0,"blue":1.0,"green":1.0,"red":1.0})";

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not expanded again. An empty search text would loop forever.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST_F(PersistenceFixture, EachComponentWritesItsRecordWithTheExactKeysInTheirOrder) {
    // @W stands for opaque white, @V1 for the vector (1, 1, 1) and @V0 for (0, 0, 0) in bytes.
    const std::string v1 = "[0,0,-128,63,0,0,-128,63,0,0,-128,63]";
    // Vectors are written as signed bytes, low byte first: 1.0f is 0x3F800000, which gives 0, 0,
    // -128, 63, and three floats give twelve numbers.
    const std::string v0 = "[0,0,0,0,0,0,0,0,0,0,0,0]";
    // Floats are printed as doubles, so 0.1f appears as 0.10000000149011612 while 0.5 stays exact.
    // In these raw strings a double backslash is the JSON escape for a single one.
    const RecordCase cases[] = {
        {"renderercomponent", Add<RendererComponent>,
         R"({"Color":@W,"MeshPath":"Resources\\Models\\cube.bkm","AlbedoMapPath":"Resources\\Textures\\default.bkt",)"
         R"("NormalMapPath":"Resources\\Textures\\defaultNormal.bkt","MRAMapPath":"Resources\\Textures\\default.bkt",)"
         R"("EmissiveMapPath":"Resources\\Textures\\defaultBlack.bkt","EmissiveIntensity":1.0})"},
        {"blackboardcomponent", Add<BlackboardComponent>, R"({"owner id":0,"Board Datas":[]})"},
        {"audioemittercomponent", Add<AudioEmitterComponent>,
         R"({"PlayOnAwake":false,"muted":false,"volume":1.0,"min":0.5,"max":150.0,"AEmitterComp":[]})"},
        {"audiolistenercomponent", Add<AudioListenerComponent>,
         R"({"isActiveListener":false,"maxAudibleRadius":500.0,"minAudibleRadius":0.0})"},
        {"physicscomponent", Add<PhysicsComponent>,
         R"({"colType":0,"triggerState":0,"mass":1.0,"linearDamping":1.0,"angularDamping":1.0,"lockAxisX":false,)"
         R"("lockAxisY":false,"lockAxisZ":false,"lockLinearX":false,"lockLinearY":false,"lockLinearZ":false,)"
         R"("dirty":true,"Static_Friction":0.5,"Dynamic_Friction":0.5,"Restitution":0.6000000238418579,"m_boxes":[],)"
         R"("m_boxes_offsets":[],"m_spheres":[],"m_spheres_offsets":[],"m_meshes":[],"m_meshes_offsets":[]})"},
        {"particleemittercomponent", Add<ParticleEmitterComponent>,
         R"({"Texture":"Resources\\Textures\\defaultParticle.bkt","X Frames":1,"Y Frames":1,"Additive Blend":true,)"
         R"("Local Simulation Space":false,"Prewarm":false,"Spawn Rate":0.10000000149011612,"Burst Cycles":1,)"
         R"("Burst Mode":false,"ReadyToBurst":true,"DestroyOnBurst":false,"ReadyToDelete":false,"Count":100,)"
         R"("Start Color Min":@W,"Start Color Max":@W,"End Color Min":@W,"End Color Max":@W,"Rotation Min":0.0,)"
         R"("Rotation Max":0.0,"Angular Velocity Min":0.0,"Angular Velocity Max":0.0,"Uniform Scaling":true,)"
         R"("Start Scale Min":@V1,"Start Scale Max":@V1,"End Scale Min":@V1,"End Scale Max":@V1,"Start Speed Min":1.0,)"
         R"("Start Speed Max":1.0,"End Speed Min":1.0,"End Speed Max":1.0,"Lifetime Min":1.0,"Lifetime Max":1.0,)"
         R"("Start Radius Min":1.0,"Start Radius Max":1.0,"End Radius Min":1.0,"End Radius Max":1.0,"Shape":0,)"
         R"("Force Over Time Min":@V0,"Force Over Time Max":@V0})"},
        {"uiimagecomponent", Add<UIImageComponent>,
         R"({"Tint Color":@W,"Image":"","X Frames":1,"Y Frames":1,"Start Frame":0,"End Frame":0,)"
         R"("Seconds Per Frame":0.10000000149011612})"},
        {"uibuttoncomponent", Add<UIButtonComponent>, R"({"Idle Sprite":"","Hover Sprite":"","Clicked Sprite":""})"},
        {"monocomponent", Add<MonoComponent>, R"({"Scripts":[],"ScriptActive":[]})"},
        {"videorenderercomponent", Add<VideoRendererComponent>, R"({"Filepath":"","Play":false,"Loop":false})"},
        {"spritecomponent", Add<SpriteComponent>,
         R"({"Local Offset":@V0,"Local Scale":@V1,"Color":@W,"Sprite Path":"Resources\\Textures\\default.bkt",)"
         R"("Fixed Size":false,"X Frames":1,"Y Frames":1,"Start Frame":0,"End Frame":0,)"
         R"("Seconds Per Frame":0.10000000149011612,"Layer":0,"Additive Blend":false})"},
        {"trailrenderercomponent", Add<TrailRendererComponent>,
         R"({"Max Length":5.0,"Min Distance":0.10000000149011612,"Min Width":1.0,"Max Width":1.0,"Min Color":@W,)"
         R"("Max Color":@W})"},
        {"uicheckboxcomponent", Add<UICheckboxComponent>,
         R"({"Unchecked Sprite":"","Unchecked Hover Sprite":"","Checked Sprite":"","Checked Hover Sprite":"",)"
         R"("Checkbox State":0})"},
    };
    // One entity carries all the components, so a single save yields every record.
    const Entity entity = world->CreateEntity();
    for (const RecordCase& c : cases)
        c.add(*world, entity);
    const std::string text = Save("defaults.scene");
    for (const RecordCase& c : cases) {
        // No replacement text contains a placeholder, so the order of the three calls does not
        // matter.
        std::string expected = Replace(Replace(Replace(c.json, "@W", White), "@V1", v1), "@V0", v0);
        EXPECT_EQ(ComponentJson(text, c.key), expected) << c.key;
    }
}

TEST_F(PersistenceFixture, ShapesAreWrittenAsOneMemberObjectsUnderTheArraysOwnKeys) {
    const Entity entity = world->CreateEntity();
    PhysicsComponent physics;
    // Distinct half extents show their order in the bytes, and the second box makes the box count
    // differ from the sphere count.
    physics.m_boxes = {{physx::PxBoxGeometry(1, 2, 3), physx::PxTransform(physx::PxIdentity)},
                       {physx::PxBoxGeometry(), physx::PxTransform(physx::PxVec3(1, 0, 0))}};
    physics.m_spheres = {{physx::PxSphereGeometry(0.5f), physx::PxTransform(physx::PxIdentity)}};
    ASSERT_TRUE(world->AddComponent(entity, physics));
    rapidjson::Document record;
    // Parse copies the strings it reads, so the temporary text may end with this statement.
    record.Parse(ComponentJson(Save("shapes.scene"), "physicscomponent").c_str());
    ASSERT_TRUE(record.IsObject());
    // The bytes are the geometry object itself: a four-byte type, 3 for a box, then the half
    // extents 1, 2 and 3 as floats.
    EXPECT_EQ(Compact(record["m_boxes"][0]), R"({"m_boxes":[3,0,0,0,0,0,-128,63,0,0,0,64,0,0,64,64]})");
    // A transform takes 28 bytes, the quaternion x, y, z, w before the position. For identity only
    // w is 1, at bytes 12 to 15.
    EXPECT_EQ(Compact(record["m_boxes_offsets"][0]),
              R"({"m_boxes_offsets":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,-128,63,0,0,0,0,0,0,0,0,0,0,0,0]})");
    // Type 0 is a sphere, followed by the radius: 0.5f is 0x3F000000, so its last byte is 63.
    EXPECT_EQ(Compact(record["m_spheres"][0]), R"({"m_spheres":[0,0,0,0,0,0,0,63]})");
    // Two boxes, one sphere, no mesh: 2, 2, 1, 1, 0 and 0 elements.
    EXPECT_EQ(record["m_boxes"].Size(), 2u);
    // Each offsets array has as many elements as its shape array, since a shape and its transform
    // are stored as a pair.
    EXPECT_EQ(record["m_boxes_offsets"].Size(), 2u);
    EXPECT_EQ(record["m_spheres"].Size(), 1u);
    EXPECT_EQ(record["m_spheres_offsets"].Size(), 1u);
    // Arrays without shapes are still written, as empty ones; indexing a missing key would trip a
    // RapidJSON assertion.
    EXPECT_EQ(record["m_meshes"].Size(), 0u);
    EXPECT_EQ(record["m_meshes_offsets"].Size(), 0u);
}

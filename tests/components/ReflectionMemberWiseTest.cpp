// Components through their descriptors: member-wise (mode 1) key order, nesting and reading
// only the exact keys present, self-persisting (mode 2) types and components, the component
// arrays' hooks, mode 4 and boxed values of components and their members.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ComponentReflectionFixture.h"
#include "components/Components.h"
#include "ecs/ComponentIO.h"

using namespace ReflectionTest;
using namespace BK::Component;
using BK::Math::Vec3;

namespace {

// The owner of a member entry that designates no member.
struct Sample {
    // Has to stay 0 when the test assigns 3 through an entry that designates no member.
    float _x = 0.0f;
    int _y = 0;
};

// Writes and reads itself; registered in mode 2.
struct SelfWriter : Serialization::SerializarInterface {
    // Writes just its own member. The surrounding object and its key come from the caller, as the
    // expected {"self":{"custom":12}} shows.
    void Serialize() override { Serializer::Instance().WriteInt("custom", &custom); }
    void Deserialize(const rapidjson::Value& value) override {
        // Counts every call, even one whose value is then rejected, so a test can tell that the
        // read was passed on exactly once.
        ++reads;
        // The order matters: rapidjson asserts when HasMember is asked of a non-object or when
        // operator[] names a missing key. Input of another shape leaves custom as it was.
        if (value.IsObject() && value.HasMember("custom") && value["custom"].IsInt())
            custom = value["custom"].GetInt();
    }
    int custom = 7;
    int reads = 0;
};

// Created but never given a mode.
struct Modeless {
    // Starts at 1 so that a read of 2.0 which wrongly got through would show.
    float value = 1.0f;
};

}  // namespace

BK_TYPE_NAME(SelfWriter)
BK_TYPE_NAME(Modeless)

namespace {

// Sends components through the component arrays' serialize and deserialize hooks, the route a
// scene takes, instead of calling the descriptors directly. Both helpers derive the key from the
// type name, so the key written and the hook used for reading cannot drift apart.
class MemberWise : public SerializerFixture {
public:
    static void SetUpTestSuite() {
        // This static function hides the base fixture's, so the base set-up has to be called
        // explicitly, and it comes before the types added here.
        SerializerFixture::SetUpTestSuite();
        ComponentReflectionTest::EnsureComponentTypesRegistered();
        Reflection::Register<SelfWriter>("SelfWriter");
        // Own makes the descriptor hand reading and writing to the type's Serialize and
        // Deserialize instead of walking its members.
        Reflection::SetMode<SelfWriter>(Reflection::Mode::Own);
        // No SetMode follows on purpose: the class stays in mode None, which the mode test below
        // relies on.
        Reflection::CreateClass<Modeless>("Modeless");
    }

    template <class T>
    std::string WrittenComponent(const T& component) {
        return Written([&] {
            // Normalising gives the lower-case key seen in the files: CameraComponent is written
            // under "cameracomponent".
            const std::string key = BKCS::NormaliseTypeName(BK::TypeName<T>());
            BKCS::GetComponentIO().serialize(key, &component);
        });
    }

    // Reads `json` into the component through the arrays' read hook, as a scene load does.
    template <class T>
    void ReadComponent(const std::string& json, T* component) {
        Read(json, [&](const rapidjson::Value& value) {
            BKCS::GetComponentIO().deserialize(BKCS::NormaliseTypeName(BK::TypeName<T>()), value, component);
        });
    }

    // The member keys of the single object written, in file order.
    static std::vector<std::string> KeysOf(const std::string& json) {
        // Text that does not parse, or does not hold exactly one object under one key, gives an
        // empty list, so the caller's comparison fails instead of rapidjson asserting.
        rapidjson::Document document;
        document.Parse(json.c_str());
        std::vector<std::string> keys;
        // IsObject has to be tested first, because MemberCount and MemberBegin are valid on
        // objects only.
        if (!document.IsObject() || document.MemberCount() != 1 || !document.MemberBegin()->value.IsObject())
            return keys;
        // rapidjson keeps members in the order they were parsed, so the list shows the order in
        // the text and can be used to check sorting.
        for (const auto& member : document.MemberBegin()->value.GetObject())
            keys.emplace_back(member.name.GetString());
        return keys;
    }
};

using Keys = std::vector<std::string>;
// The colour's keys are in ascending order too, since a nested type is written by the same
// member-wise rule.
const std::string White = R"({"alpha":1.0,"blue":1.0,"green":1.0,"red":1.0})";
// Three floats of four bytes each, written as signed bytes.
const std::string ZeroVec3 = "[0,0,0,0,0,0,0,0,0,0,0,0]";

TEST_F(MemberWise, ComponentsWriteTheirKeysInAscendingByteOrder) {
    // The rotation's last four bytes, 0, 0, -128, 63, are the 1.0f of the identity quaternion's w,
    // and the scale repeats them three times. The two matrices are not written.
    EXPECT_EQ(WrittenComponent(TransformComponent()), R"({"transformcomponent":{"position":)" + ZeroVec3 +
                                                          R"(,"rotation":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,-128,63])"
                                                          R"(,"scale":[0,0,-128,63,0,0,-128,63,0,0,-128,63]}})");
    // 0.01f has no exact binary form; widened to a double it prints as 0.009999999776482582. The
    // aspect and the matrices have no key in the file.
    EXPECT_EQ(
        WrittenComponent(CameraComponent()),
        R"({"cameracomponent":{"farplane":2000.0,"fov":70.0,"infinite":false,"nearplane":0.009999999776482582}})");
    EXPECT_EQ(WrittenComponent(LightComponent()),
              R"({"lightcomponent":{"color":)" + White +
                  R"(,"intensity":1.0,"lighttype":1,"spotcutoff":12.5,"spotoutercutoff":17.5}})");
    // An unlinked thumb is written as NoEntity, 18446744073709551615, which needs the full
    // unsigned 64-bit range. In byte order a key precedes a longer one that starts with it, so
    // thumb comes before thumb_offset.
    EXPECT_EQ(
        WrittenComponent(UISliderComponent()),
        R"({"uislidercomponent":{"edge_offset":0.0,"percentage":0.0,"thumb":18446744073709551615,"thumb_offset":)" +
            ZeroVec3 + "}}");
    EXPECT_EQ(WrittenComponent(ObjectComponent()), R"({"objectcomponent":{"name":"Object"}})");

    // From here on just the key names and their order are pinned, not the values. A member added
    // to or removed from a registration changes these lists.
    EXPECT_EQ(KeysOf(WrittenComponent(CameraControllerComponent())),
              (Keys{"mousemovesensitivity", "panningspeed", "rotationalspeed", "zoomspeed"}));
    EXPECT_EQ(KeysOf(WrittenComponent(UITransformComponent())),
              (Keys{"h_anchor", "layer", "position", "rotation", "scale", "v_anchor"}));
    EXPECT_EQ(KeysOf(WrittenComponent(UITextComponent())),
              (Keys{"font_path", "outline_color", "outline_width", "text", "text_color"}));
    EXPECT_EQ(KeysOf(WrittenComponent(PrefabComponent())), (Keys{"prefabindex", "prefabpath"}));
    EXPECT_EQ(KeysOf(WrittenComponent(UISliderThumbComponent())), (Keys{"slider"}));
}

// Reading changes the members whose keys are present and leaves the others as they are, so an
// older file with fewer keys still loads over the defaults.
TEST_F(MemberWise, ComponentsReadOnlyTheExactKeysPresent) {
    CameraComponent camera;
    // Covers three cases at once: a key in the wrong case, an integer for a float member, which is
    // accepted, and an unknown key whose array value is skipped.
    ReadComponent(R"({"nearPlane": 5.0, "fov": 90, "infinite": true, "unknown": [1, 2]})", &camera);
    EXPECT_EQ(camera.nearPlane, 0.01f);  // mixed-case key: not read
    EXPECT_EQ(camera.fov, 90.0f);
    EXPECT_TRUE(camera.infinite);
    EXPECT_EQ(camera.farPlane, 2000.0f);

    // Reads into the same camera again, now with the exact key, to show that the spelling alone
    // kept the first value out.
    ReadComponent(R"({"nearplane": 5.0})", &camera);
    EXPECT_EQ(camera.nearPlane, 5.0f);

    LightComponent light;
    // The nested colour is read by the same rule: green is absent and keeps its default of 1 while
    // red and alpha change.
    ReadComponent(R"({"color": {"red": 0.5, "alpha": 0.25}, "lighttype": 2})", &light);
    EXPECT_EQ(light.color.red, 0.5f);
    EXPECT_EQ(light.color.green, 1.0f);
    EXPECT_EQ(light.color.alpha, 0.25f);
    EXPECT_EQ(light.lightType, 2);
    EXPECT_EQ(light.intensity, 1.0f);

    TransformComponent transform;
    // Each group of four bytes is one float: 0x3F800000 is 1, 0x40000000 is 2 and 0x40400000 is 3.
    // The text given for scale is no byte array, so the scale stays 1.
    ReadComponent(R"({"position": [0,0,-128,63, 0,0,0,64, 0,0,64,64], "scale": "big"})", &transform);
    EXPECT_EQ(transform.position, Vec3(1, 2, 3));
    EXPECT_EQ(transform.scale, Vec3(1, 1, 1));

    UISliderComponent slider;
    ReadComponent(R"({"thumb": 12, "percentage": 0.5})", &slider);
    EXPECT_EQ(slider.thumb, 12u);
    EXPECT_EQ(slider.percentage, 0.5f);

    // A value that is no object changes nothing.
    for (const char* json : {"[1, 2]", "5", R"("fov")", "null"}) {
        // A new camera for each text, so that a change made by one value cannot carry over to the
        // next.
        CameraComponent untouched;
        ReadComponent(json, &untouched);
        EXPECT_EQ(untouched.fov, 70.0f) << json;
    }
}

TEST_F(MemberWise, ComponentsRoundTripThroughTheHooks) {
    UITextComponent text;
    text.text = "Score";
    text.text_color = {0.1f, 0.2f, 0.3f, 0.4f};
    text.outline_width = 3;
    text.font_path = "Resources\\Fonts\\a.ttf";
    const std::string json = WrittenComponent(text);
    rapidjson::Document document;
    document.Parse(json.c_str());

    UITextComponent back;
    // The writer wraps the component under its key, while the read hook takes the inner object, so
    // the wrapper is removed first.
    ReadComponent(Compact(document["uitextcomponent"]), &back);
    EXPECT_EQ(back.text, "Score");
    // A float widened to a double for the file and narrowed again gives the same float, so exact
    // comparison holds.
    EXPECT_EQ(back.text_color.green, 0.2f);
    EXPECT_EQ(back.text_color.alpha, 0.4f);
    EXPECT_EQ(back.outline_width, 3u);
    EXPECT_EQ(back.font_path, text.font_path);
    // Not set above, so this is the default alpha after passing through the file.
    EXPECT_EQ(back.outline_color.alpha, 1.0f);
}

TEST_F(MemberWise, SelfPersistingTypesWriteAndReadThroughTheirInterface) {
    SelfWriter writer;
    writer.custom = 12;
    EXPECT_EQ(Written([&] { Serialization::Serialize("self", &writer); }), R"({"self":{"custom":12}})");
    SelfWriter reader;
    ReadValue(R"({"custom": 40})", &reader);
    EXPECT_EQ(reader.custom, 40);
    // One read has to reach the interface once; a second call would count 2 here.
    EXPECT_EQ(reader.reads, 1);

    // A self-persisting component: an object under its key, whatever its own writer puts in it.
    rapidjson::Document document;
    // Parse copies the strings it keeps, so the temporary JSON text may end with this statement.
    document.Parse(WrittenComponent(AudioListenerComponent()).c_str());
    // These two ASSERTs guard the operator[] below, which rapidjson allows only for an existing
    // member of an object.
    ASSERT_TRUE(document.IsObject());
    ASSERT_TRUE(document.HasMember("audiolistenercomponent"));
    EXPECT_TRUE(document["audiolistenercomponent"].IsObject());
    // The lower-cased member name would appear if the component were written member-wise, so its
    // absence shows that the component's own writer ran.
    EXPECT_FALSE(document["audiolistenercomponent"].HasMember("isactivelistener"));
}

TEST_F(MemberWise, ModeFourAndNullObjectsWriteAndReadNothing) {
    Modeless modeless;
    EXPECT_EQ(Reflection::Derived_Class<Modeless>::Instance->mode, Reflection::Mode::None);
    // Not even the key is written: a class without a mode leaves no trace in the file, and the
    // read below leaves its value at 1.
    EXPECT_EQ(Written([&] { Serialization::Serialize("m", &modeless); }), "{}");
    ReadValue("2.0", &modeless);
    EXPECT_EQ(modeless.value, 1.0f);

    // The types are spelt out because a bare nullptr gives the template nothing to deduce from. A
    // null object drops its key as well, so a reader later finds nothing and keeps its default.
    EXPECT_EQ(Written([] {
                  Serialization::Serialize<float>("f", nullptr);
                  Serialization::Serialize<BK::Color>("c", nullptr);
                  Serialization::Serialize<Vec3>("v", nullptr);
              }),
              "{}");

    // Fetches the descriptor of a single member. The pointer is borrowed: the registry's class
    // entry owns it.
    Reflection::Member_Data* fov =
        Reflection::Registry::Instance().GetClass("cameracomponent")->members.at("fov").get();
    EXPECT_EQ(Written([&] { fov->Serialize("fov", nullptr); }), "{}");
    Read("1.0", [&](const rapidjson::Value& value) { fov->Deserialize(value, nullptr); });
    // A null object must give a null address, not the member's offset applied to null, which would
    // pass a later null test.
    EXPECT_EQ(fov->GetAddress(nullptr), nullptr);

    // A member entry that designates no member.
    Reflection::Derived_Member_Data<Sample, float> nowhere(Reflection::TypeIdOf("float"), -1);
    Sample sample;
    const float value = 3.0f;
    EXPECT_EQ(nowhere.GetAddress(&sample), nullptr);
    nowhere.Set(&sample, &value);
    EXPECT_EQ(sample._x, 0.0f);
}

// A box owns one value of a type known only at run time. New and MakeShared have to construct it
// properly, with the type's own defaults, and label it with the type's id.
TEST_F(MemberWise, BoxesHoldDefaultValuesWithTheTypeId) {
    Reflection::Registry& registry = Reflection::Registry::Instance();
    auto floatBox = registry.GetClass("float")->New();
    // The id is pinned as a number, and the box made by a float member further down has to carry
    // the same one.
    EXPECT_EQ(static_cast<uint32_t>(floatBox->typeId), 0xa6c45d85u);
    EXPECT_EQ(*static_cast<float*>(floatBox->GetData()), 0.0f);

    // The lookup takes the name in either case: the previous test asked for "cameracomponent" and
    // this one finds the class too.
    Reflection::Member_Data* fov = registry.GetClass("CameraComponent")->members.at("fov").get();
    auto memberBox = fov->MakeShared();
    EXPECT_EQ(static_cast<uint32_t>(memberBox->typeId), 0xa6c45d85u);
    // Checks the box's real class as well as its id, since code that casts by id relies on the two
    // matching.
    EXPECT_NE(dynamic_cast<Reflection::Derived_Construct<float>*>(memberBox.get()), nullptr);

    auto colorBox = registry.GetClass("BK::Color")->New();
    const auto* color = static_cast<BK::Color*>(colorBox->GetData());
    // The class was looked up as BK::Color, yet its id equals that of "color": neither the
    // namespace nor the case takes part in the id.
    EXPECT_EQ(colorBox->typeId, Reflection::TypeIdOf("color"));
    // A colour box starts opaque white because the colour's own constructor runs; zeroed memory
    // would give 0 here.
    EXPECT_EQ(color->red, 1.0f);
    EXPECT_EQ(color->alpha, 1.0f);
    auto lightColor = registry.GetClass("LightComponent")->members.at("color")->New();
    EXPECT_EQ(static_cast<BK::Color*>(lightColor->GetData())->green, 1.0f);

    auto box = registry.GetClass("physx::PxBoxGeometry")->MakeShared();
    // GetData gives an untyped pointer, so the cast has to name exactly the boxed type. The
    // geometry type shows that the constructor ran.
    EXPECT_EQ(static_cast<physx::PxBoxGeometry*>(box->GetData())->getType(), physx::PxGeometryType::eBOX);
    auto sphere = registry.GetClass("pxspheregeometry")->New();
    EXPECT_EQ(static_cast<physx::PxSphereGeometry*>(sphere->GetData())->getType(), physx::PxGeometryType::eSPHERE);
    EXPECT_EQ(static_cast<physx::PxSphereGeometry*>(sphere->GetData())->radius, 0.0f);
    // The temporary box lives until the end of the full expression, so the string is still valid
    // when empty() is called.
    EXPECT_TRUE(static_cast<std::string*>(registry.GetClass("std::string")->New()->GetData())->empty());

    auto camera = registry.GetClass("CameraComponent")->New();
    // Whole components can be boxed too and start with their constructor defaults, here a fov of
    // 70 rather than 0.
    EXPECT_EQ(static_cast<CameraComponent*>(camera->GetData())->fov, 70.0f);

    // Set assigns through the member's own type.
    ObjectComponent object;
    // Set receives the address of its source, so the source has to be of the member's type: a
    // std::string, not a character literal.
    const std::string name = "Player";
    registry.GetClass("ObjectComponent")->members.at("name")->Set(&object, &name);
    EXPECT_EQ(object.name, "Player");
}

}  // namespace

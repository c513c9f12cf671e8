// Components read from a file: a read starts from a new component whatever the slot held, and
// a record reaches the first array registered under its name.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "ecs/ComponentArray.h"
#include "ecs/World.h"

using namespace BKCS;

namespace ReadTypes {
// A read sets `value` from the record's number and leaves `label` as it finds it.
struct Labelled {
    std::string label = "a label long enough to live on the heap";
    int value = 0;
    bool presentDuringRead = false;
};
}  // namespace ReadTypes
namespace Other {
// Another type under the same normalised name, read by the same hook.
struct Labelled : ReadTypes::Labelled {};
}  // namespace Other
BK_TYPE_NAME(ReadTypes::Labelled)
BK_TYPE_NAME(Other::Labelled)

namespace {

ComponentArray<ReadTypes::Labelled>* reading = nullptr;
Entity readingEntity = NoEntity;

void ReadLabelled(const std::string& name, const rapidjson::Value& record, void* component) {
    if (name != "labelled")
        return;
    auto* labelled = static_cast<ReadTypes::Labelled*>(component);
    labelled->value = record.GetInt();
    labelled->presentDuringRead = reading && reading->Has(readingEntity);
}

class ComponentRead : public ::testing::Test {
protected:
    void SetUp() override {
        saved = GetComponentIO();
        GetComponentIO().deserialize = &ReadLabelled;
    }
    void TearDown() override {
        GetComponentIO() = saved;
        reading = nullptr;
    }
    ComponentIO saved;
};

}  // namespace

TEST_F(ComponentRead, StartsFromANewComponentInASlotThatHeldOne) {
    ComponentArray<ReadTypes::Labelled> array;
    reading = &array;
    const rapidjson::Value seven(7);
    // Slot 0 after a removal (1 moves in, 2 leaves slot 1 behind), slot 1 after a clear.
    array.Insert(1, {"stale one", 1, true});
    array.Insert(2, {"stale two", 2, true});
    array.Remove(2);
    readingEntity = 3;
    ASSERT_TRUE(array.Deserialize(3, "labelled", seven));
    const ReadTypes::Labelled& read = *array.Get(3).first;
    EXPECT_EQ(read.label, ReadTypes::Labelled().label);
    EXPECT_EQ(read.value, 7);
    EXPECT_FALSE(read.presentDuringRead);  // the entity gets the component once it is read
    EXPECT_EQ(array.Get(1).first->label, "stale one");

    array.Clear();
    for (Entity entity : {Entity{4}, Entity{5}}) {
        readingEntity = entity;
        ASSERT_TRUE(array.Deserialize(entity, "labelled", seven));
        EXPECT_EQ(array.Get(entity).first->label, ReadTypes::Labelled().label);
        EXPECT_FALSE(array.Get(entity).first->presentDuringRead);
    }
    EXPECT_EQ(array.Size(), 2u);
    // An entity that has one already keeps it; the record is still read, into a discarded one.
    ASSERT_TRUE(array.Deserialize(4, "labelled", rapidjson::Value(9)));
    EXPECT_EQ(array.Get(4).first->value, 7);
    EXPECT_EQ(array.Size(), 2u);
}

TEST_F(ComponentRead, ARecordReachesTheFirstArrayOfItsName) {
    World world;
    world.RegisterComponent<Other::Labelled>();
    world.RegisterComponent<ReadTypes::Labelled>();  // the same normalised name, second
    const Entity entity = world.CreateEntity();
    const rapidjson::Value three(3);
    EXPECT_FALSE(world.AddComponentByName(entity, "Labelled", three));
    EXPECT_FALSE(world.AddComponentByName(entity, "labelle", three));
    EXPECT_FALSE(world.AddComponentByName(entity, "", three));
    EXPECT_TRUE(world.AddComponentByName(entity, "labelled", three));
    EXPECT_TRUE(world.TryGetComponent<Other::Labelled>(entity).second);
    EXPECT_FALSE(world.TryGetComponent<ReadTypes::Labelled>(entity).second);
    EXPECT_EQ(world.Entities().presentSignatures[entity].to_ulong(), 1u);
}

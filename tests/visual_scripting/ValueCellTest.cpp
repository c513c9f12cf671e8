// Value cells, the type-name registry, the string hash, pins and the IdManager.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "visual_scripting/HashName.h"
#include "visual_scripting/IdManager.h"
#include "visual_scripting/Pin.h"
#include "visual_scripting/TypeObject.h"

using namespace BK;

namespace {

// Checks the typed cells that pins carry, the name registry and string hash beside them, and the
// manager that hands out node and pin ids. The cell tests fix exact ids, kinds, sizes and names,
// then follow a cell through copies, refused assignments and pin moves to see who owns it. The id
// tests share one IdManager instance, so a fixture resets it around each test. After worked
// examples of the id rules, a seeded random run drives the manager and a plain model with the same
// operations. It compares the ids they return, then their tables, then what is left in their
// queues.
struct Row {
    TypeId id;
    int32_t kind;
    int32_t size;
    const char* display;
};

// Builds a pin from a value-initialised T and checks three sources against one row: the
// compile-time id in CellType, the cell the pin constructor made, and the registry's name for that
// id.
template <class T>
void ExpectRow(const Row& row) {
    SCOPED_TRACE(row.display);
    EXPECT_EQ(CellType<T>::id, row.id);
    Pin pin(T{});
    // A fatal assertion returns from this helper only, so a null cell is not dereferenced below
    // and the caller still checks its remaining rows.
    ASSERT_NE(pin.value, nullptr);
    EXPECT_EQ(pin.value->typeId, row.id);
    EXPECT_EQ(pin.value->kind, row.kind);
    EXPECT_EQ(pin.value->size, row.size);
    EXPECT_TRUE(pin.ownsValue);
    // A pin made from a value has no id yet; -1 stands for that.
    EXPECT_EQ(pin.id, -1);
    EXPECT_EQ(TypeNameRegistry::Instance()[row.id], row.display);
}

}  // namespace

// Kinds 0 to 6 each belong to one type here: int, long, float, double, bool, std::string and
// FlowReturn in that order. The other types share kind 8, so only the type id tells a short from a
// Mat4.
TEST(TypeObject, EveryValueTypeHasItsFixedIdKindSizeAndName) {
    ExpectRow<bool>({0xc894953d, 4, 1, "bool"});
    ExpectRow<char>({0xa84c031d, 8, 1, "char"});
    ExpectRow<short>({0xba226bd5, 8, 2, "short"});
    ExpectRow<int>({0x95e97e5e, 0, 4, "int"});
    // The cell is 4 bytes even where the compiler's long has 8, as on 64-bit Linux.
    ExpectRow<long>({0xc2ecdf53, 1, 4, "long"});
    ExpectRow<unsigned char>({0x002ac4a6, 8, 1, "unsigned char"});
    ExpectRow<unsigned short>({0xe280bb54, 8, 2, "unsigned short"});
    ExpectRow<unsigned int>({0xf0981eeb, 8, 4, "unsigned int"});
    ExpectRow<unsigned long>({0x3aa0f67c, 8, 4, "unsigned long"});
    ExpectRow<long long>({0x63bc72a7, 8, 8, "long long"});
    ExpectRow<unsigned long long>({0x4ccbc7e2, 8, 8, "unsigned long long"});
    ExpectRow<float>({0xa6c45d85, 2, 4, "float"});
    ExpectRow<double>({0xa0eb0f08, 3, 8, "double"});
    ExpectRow<long double>({0xe095c704, 8, 8, "long double"});
    ExpectRow<std::string>({0x17c16538, 5, 32, "std::string"});
    ExpectRow<Math::Vec2>({0x2c0f4275, 8, 8, "Vec2"});
    ExpectRow<Math::Vec3>({0x2b0f40e2, 8, 12, "Vec3"});
    ExpectRow<Math::Vec4>({0x260f3903, 8, 16, "Vec4"});
    ExpectRow<Math::Mat2>({0x2888f4dd, 8, 16, "Mat2"});
    // Nine packed floats, 9 * 4 = 36, with no padding after each column.
    ExpectRow<Math::Mat3>({0x2788f34a, 8, 36, "Mat3"});
    ExpectRow<Math::Mat4>({0x2288eb6b, 8, 64, "Mat4"});
    ExpectRow<Math::Quat>({0x579b281e, 8, 16, "Quat"});
    ExpectRow<FlowReturn>({0xbd16050f, 6, 1, "FlowReturn"});
}

// These types are checked through TypeIdOf alone. A pin made from a pointer to one of them carries
// the pointee's id, with kind 8 and the size of a pointer.
TEST(TypeObject, PointeeOnlyTypesHaveTheirIdsAndShortNames) {
    EXPECT_EQ(TypeIdOf<Color>(), 0x3d7e6258u);
    EXPECT_EQ(TypeIdOf<Component::TransformComponent>(), 0x190ac7b6u);
    EXPECT_EQ(TypeIdOf<Component::LightComponent>(), 0x82ee442au);
    EXPECT_EQ(TypeIdOf<Component::UIButtonComponent>(), 0x1c74555eu);

    Pin pin(static_cast<Component::TransformComponent*>(nullptr));
    EXPECT_EQ(pin.value->typeId, 0x190ac7b6u);
    EXPECT_EQ(pin.value->kind, 8);
    EXPECT_EQ(pin.value->size, 8);
    EXPECT_FALSE(pin.isReference);
    // Starts non-null so that the null check below proves the bytes were copied out of the cell.
    void* stored = reinterpret_cast<void*>(1);
    std::memcpy(&stored, pin.value->data, sizeof stored);
    EXPECT_EQ(stored, nullptr);
    EXPECT_EQ(TypeNameRegistry::Instance()[0x190ac7b6u], "TransformComponent");
}

TEST(TypeObject, FixedWidthsHoldOnEveryPlatform) {
    TypeObject big(static_cast<long>(-5));
    EXPECT_EQ(big.size, 4);
    EXPECT_EQ(big.Get<long>(), -5);
    // 4000000000 fits 32 unsigned bits but not 32 signed ones: read back as signed it would be
    // -294967296.
    TypeObject unsignedLong(static_cast<unsigned long>(4000000000u));
    EXPECT_EQ(unsignedLong.Get<unsigned long>(), 4000000000ul);
    // 2.5 is exact in a double, so storing the long double in 8 bytes loses nothing and an exact
    // comparison holds.
    TypeObject extended(static_cast<long double>(2.5));
    EXPECT_EQ(extended.size, 8);
    EXPECT_EQ(extended.Get<long double>(), 2.5L);
}

TEST(TypeObject, RegistryShortensNamesAndSubscriptLeavesEmptyEntries) {
    TypeNameRegistry& registry = TypeNameRegistry::Instance();
    EXPECT_TRUE(registry.Find(0xc2ecdf53u));  // created holding "long"
    EXPECT_EQ(registry[0xc2ecdf53u], "long");
    // Registering an id again replaces its name. The "BK::Math::" and "BK::Component::" prefixes
    // are dropped, while a name directly in BK, such as "BK::Color", stays whole.
    registry.Register(1, "BK::Math::Quat");
    EXPECT_EQ(registry[1], "Quat");
    registry.Register(1, "BK::Component::UIButtonComponent");
    EXPECT_EQ(registry[1], "UIButtonComponent");
    registry.Register(2, "BK::Color");
    EXPECT_EQ(registry[2], "BK::Color");
    // Subscripting an unknown id inserts an empty name, as std::map does, so Find succeeds
    // afterwards. Ask Find first when the question is whether a name exists. This check needs an
    // id that nothing has looked up before.
    EXPECT_FALSE(registry.Find(3));
    EXPECT_EQ(registry[3], "");
    EXPECT_TRUE(registry.Find(3));
}

TEST(TypeObject, DeepCopyOwnsItsValueIncludingStrings) {
    TypeObject text(std::string("hello"));
    TypeObject copy(text);
    // Changing the source after the copy would show through if both cells shared storage. The type
    // is spelled out because a literal alone would not deduce std::string.
    text.Set<std::string>("changed");
    EXPECT_EQ(copy.Get<std::string>(), "hello");
    EXPECT_EQ(copy.kind, 5);

    TypeObject vector(Math::Vec3(1, 2, 3));
    TypeObject other(vector);
    vector.Set(Math::Vec3(0));
    EXPECT_EQ(other.Get<Math::Vec3>(), Math::Vec3(1, 2, 3));
}

// An int cell and a float cell are both 4 bytes, so a check on size alone would let the 7 through
// as float bits. The refusal must also leave the target's 1.0f as it was.
TEST(TypeObject, CopyValueRefusesCellsOfAnotherType) {
    TypeObject target(1.0f);
    TypeObject wrong(7);
    EXPECT_FALSE(target.CopyValueFrom(wrong));
    EXPECT_EQ(target.Get<float>(), 1.0f);
    TypeObject right(4.5f);
    EXPECT_TRUE(target.CopyValueFrom(right));
    EXPECT_EQ(target.Get<float>(), 4.5f);
}

TEST(HashName, GivesTheFixedValues) {
    struct Case {
        std::string text;
        uint64_t hash;
    };
    // The last two strings differ in their second byte yet share one hash, so equal hashes do not
    // prove equal names.
    const Case cases[] = {
        {"", 0},
        {"abc", 0xfcf02e2ec0f626aaull},
        {"abcdefgh", 0x01bf5a9cd415f747ull},
        {"abcdefghi", 0x8738c86abe7fdad1ull},
        {std::string("\xC3\xA9"), 0xd3e9f70d2f48d217ull},
        {std::string("\xC3\x41"), 0xd3e9f70d2f48d217ull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HashName(c.text), c.hash) << c.text;
    // The explicit length keeps the embedded zero byte. A hash that stopped there would see "a"
    // both times.
    EXPECT_NE(HashName(std::string("a\0b", 3)), HashName("a"));
}

TEST(Pin, MoveHandsOverTheCellAndDropsIdAndPeer) {
    InputPin input;
    // On the heap so that the source can be destroyed while the moved pin still uses the cell.
    auto* source = new Pin(3);
    source->id = 12;
    source->linkedPinId = 7;
    source->linkedPin = &input;
    TypeObject* cell = source->value;
    Pin moved(std::move(*source));
    // The move keeps the linked pin's id, 7, but neither the pin's own id, 12, nor the pointer to
    // its peer.
    EXPECT_EQ(moved.id, -1);
    EXPECT_EQ(moved.linkedPinId, 7);
    EXPECT_EQ(moved.linkedPin, nullptr);
    EXPECT_EQ(moved.value, cell);
    EXPECT_TRUE(moved.ownsValue);
    // The source must give up ownership, or the delete below and the moved pin's destructor would
    // both free the cell.
    EXPECT_FALSE(source->ownsValue);
    delete source;  // frees only the name: the cell is the moved pin's
    EXPECT_EQ(moved.value->Get<int>(), 3);

    // The cell belongs to the pin moved above, so the borrower's flag is cleared, and moving the
    // borrower must not turn it into an owner. Locals are destroyed in reverse order, so both
    // borrowers go before the owner.
    Pin lent(cell, false);
    lent.ownsValue = false;
    Pin movedLent(std::move(lent));
    EXPECT_FALSE(movedLent.ownsValue);
}

TEST(Pin, FlowReturnAndCopyPins) {
    Pin flow(FlowReturn{1});
    EXPECT_EQ(flow.value->kind, 6);
    EXPECT_EQ(flow.value->size, 1);
    EXPECT_EQ(static_cast<uint8_t*>(flow.value->data)[0], 1);

    Pin original(2.5f);
    original.isReference = true;
    original.name = "x";
    original.id = 4;
    Pin copy(original);
    // Compares the cell pointers: a copy has a cell of its own holding the same value. It also
    // takes the name and the reference flag, but not the id.
    EXPECT_NE(copy.value, original.value);
    EXPECT_EQ(copy.value->Get<float>(), 2.5f);
    EXPECT_EQ(copy.id, -1);
    EXPECT_TRUE(copy.isReference);
    EXPECT_EQ(copy.name, "x");

    // The cast makes this a null cell pointer, so the pin has no cell at all. A pin made from a
    // null component pointer does have a cell, which stores the null.
    Pin empty(static_cast<TypeObject*>(nullptr), false);
    EXPECT_EQ(empty.value, nullptr);  // destroying it frees only the name
}

class IdManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ids.Reset(); }
    // Reset leaves the remaps in place, so they are cleared separately or they would leak into the
    // next test.
    void TearDown() override {
        ids.Reset();
        ids.ClearPinRemap();
        ids.ClearNodeRemap();
    }
    IdManager& ids = IdManager::Instance();
};

TEST_F(IdManagerTest, CountsFromTwoAndOneAndReusesInOrder) {
    // The node counter starts at 1 and is raised before use, so the first id is 2. Pin ids start
    // at 1.
    EXPECT_EQ(ids.AllocateNodeId(), 2);
    EXPECT_EQ(ids.AllocateNodeId(), 3);
    EXPECT_EQ(ids.AllocateNodeId(), 4);
    EXPECT_EQ(ids.AllocatePinId(2), 1);
    EXPECT_EQ(ids.AllocatePinId(2), 2);
    EXPECT_EQ(ids.NewPinId(2), 3);

    for (int i = 5; i <= 7; ++i)
        ids.AllocateNodeId();
    // Freed as 7 then 5 and handed out in that order, so the queue is first in, first out and not
    // sorted. Once it is empty the counter goes on from 7 to 8.
    ids.FreeNodeId(7);
    ids.FreeNodeId(5);
    EXPECT_EQ(ids.AllocateNodeId(), 7);  // oldest freed first
    EXPECT_EQ(ids.AllocateNodeId(), 5);
    EXPECT_EQ(ids.AllocateNodeId(), 8);
    ids.FreeNodeId(-1);
    ids.FreeNodeId(100);  // above the counter: never issued
    EXPECT_EQ(ids.AllocateNodeId(), 9);
}

TEST_F(IdManagerTest, PinIdsReuseSmallestFirst) {
    for (int i = 1; i <= 10; ++i)
        ASSERT_EQ(ids.AllocatePinId(2), i);
    // 10 is freed before 4, yet 4 comes back first: pin ids are reused by value, unlike node ids.
    // With none free, the next is the largest plus one, 11.
    ids.FreePinId(10);
    ids.FreePinId(4);
    ids.FreePinId(-1);
    EXPECT_EQ(ids.AllocatePinId(2), 4);
    EXPECT_EQ(ids.AllocatePinId(2), 10);
    EXPECT_EQ(ids.AllocatePinId(2), 11);
    // A negative id reads as used but unowned, so it cannot be mistaken for a free one.
    const PinIdState none = ids.GetPinIdState(-1);
    EXPECT_TRUE(none.used);
    EXPECT_EQ(none.owner, -1);
}

TEST_F(IdManagerTest, StateOfAnUnknownIdEntersLowerIdsAsFree) {
    const PinIdState state = ids.GetPinIdState(5);
    EXPECT_FALSE(state.used);
    // Asking about 5 on an empty table enters 1 to 5. Only 1 to 4 are queued for reuse, which is
    // why the allocation below gets 1.
    EXPECT_EQ(ids.PinTable().size(), 5u);
    ids.ClaimPinId(5, 9);
    EXPECT_TRUE(ids.GetPinIdState(5).used);
    EXPECT_EQ(ids.GetPinIdState(5).owner, 9);
    EXPECT_EQ(ids.AllocatePinId(9), 1);
}

TEST_F(IdManagerTest, ReserveQueuesSkippedIdsAndRefusesTakenOnes) {
    ids.AllocateNodeId();
    ids.AllocateNodeId();  // counter 3
    EXPECT_TRUE(ids.ReserveNodeId(7));
    EXPECT_EQ(ids.NodeCounter(), 7);
    // 3 was issued and is not in the queue, so it is taken. Once freed it waits behind 4, 5 and 6,
    // and a reservation can still pull it out from there.
    EXPECT_FALSE(ids.ReserveNodeId(3));
    ids.FreeNodeId(3);
    EXPECT_TRUE(ids.ReserveNodeId(3));
    EXPECT_EQ(ids.AllocateNodeId(), 4);  // 4, 5, 6 were queued
    EXPECT_FALSE(ids.ReserveNodeId(-5));
}

TEST_F(IdManagerTest, FirstRemapStaysAndResetKeepsRemaps) {
    ids.AddPinRemap(12, 40);
    ids.AddPinRemap(12, 41);
    EXPECT_EQ(ids.FindPinRemap(12), 40);
    ids.Reset();
    EXPECT_EQ(ids.FindPinRemap(12), 40);
    EXPECT_FALSE(ids.FindPinRemap(13).has_value());
}

namespace {

// The id rules written as plainly as they read: node ids in a first-in-first-out list that a
// reservation scans, pin ids in a table whose unknown lower ids are entered one by one.
struct PlainIds {
    std::deque<int32_t> freeNodes;
    // The highest node id issued or reserved so far.
    int32_t counter = 1;
    std::map<int32_t, PinIdState> pins;
    // std::greater puts the smallest id on top. Entries may be stale or repeated; AllocatePin
    // sorts that out when it pops them.
    std::priority_queue<int32_t, std::vector<int32_t>, std::greater<int32_t>> freePins;

    int32_t AllocateNode() {
        if (freeNodes.empty())
            return ++counter;
        const int32_t id = freeNodes.front();
        freeNodes.pop_front();
        return id;
    }
    void FreeNode(int32_t id) {
        // The unsigned comparison turns negative ids into huge ones, which are refused. An id
        // already queued is queued again.
        if (id != -1 && static_cast<uint32_t>(id) <= static_cast<uint32_t>(counter))
            freeNodes.push_back(id);
    }
    bool ReserveNode(int32_t id) {
        if (static_cast<uint32_t>(id) > static_cast<uint32_t>(counter)) {
            if (id < 0)
                return false;
            // With counter 3 and id 7 this queues 4, 5 and 6, and the counter becomes 7.
            for (int32_t skipped = counter + 1; skipped < id; ++skipped)
                freeNodes.push_back(skipped);
            counter = id;
            return true;
        }
        const std::size_t before = freeNodes.size();
        // Removes each queued copy of the id, but succeeds only if there was exactly one. An id
        // freed twice is therefore refused, and both its copies are gone.
        freeNodes.erase(std::remove(freeNodes.begin(), freeNodes.end(), id), freeNodes.end());
        return before - freeNodes.size() == 1;
    }
    int32_t NewPin(int32_t owner) {
        // Goes by the largest key, not the size: a table of 1, 2 and 9 gives 10 and leaves the gap
        // alone.
        const int32_t id = pins.empty() ? 1 : pins.rbegin()->first + 1;
        pins[id] = {true, owner};
        return id;
    }
    int32_t AllocatePin(int32_t owner) {
        while (!freePins.empty()) {
            const int32_t id = freePins.top();
            freePins.pop();
            PinIdState& state = pins[id];
            // Skips queued ids that have been claimed or issued since. An id freed twice is taken
            // on its first pop and dropped on its second.
            if (!state.used && state.owner == -1) {
                state = {true, owner};
                return id;
            }
        }
        return NewPin(owner);
    }
    void FreePin(int32_t id) {
        // The bound is the number of entries, not the largest id. In a table of 1, 2 and 9,
        // freeing 9 is ignored, while freeing 3 enters it and queues it.
        if (id < 0 || static_cast<std::size_t>(id) > pins.size())
            return;
        freePins.push(id);
        pins[id] = {false, -1};
    }
    PinIdState PinState(int32_t id) {
        if (id < 0)
            return {true, -1};
        if (static_cast<std::size_t>(id) > pins.size()) {
            for (int32_t lower = 1; lower < id; ++lower) {
                // Only newly entered ids are queued, so a lower id already in the table keeps its
                // state. The id asked about is entered below without being queued.
                if (pins.try_emplace(lower, PinIdState{}).second)
                    freePins.push(lower);
            }
        }
        return pins[id];
    }
    void ClaimPin(int32_t id, int32_t owner) {
        PinIdState& state = pins[id];
        // A claim on an owned pin changes nothing. Unlike PinState, claiming leaves lower ids
        // unentered, which is how gaps arise.
        if (state.owner == -1)
            state = {true, owner};
    }
};

}  // namespace

// Random runs of every id operation, frees of ids never handed out or freed twice, reservations
// of queued, taken and far ids among them: the manager hands out the same ids in the same order
// as the plain rules.
TEST_F(IdManagerTest, IdsFollowThePlainRulesWhateverTheOperations) {
    for (const unsigned seed : {29u, 31u, 2026u}) {
        SCOPED_TRACE(seed);
        ids.Reset();
        PlainIds plain;
        std::mt19937 random(seed);
        // mt19937 yields the same numbers on every platform but the standard distributions need
        // not, so a plain remainder keeps a failing seed and step reproducible.
        auto below = [&](int32_t bound) { return static_cast<int32_t>(random() % static_cast<uint32_t>(bound)); };
        for (int step = 0; step < 6000; ++step) {
            SCOPED_TRACE(step);
            // From 0 to 49, never -1, which marks a pin as unowned.
            const int32_t owner = below(50);
            switch (below(12)) {
                case 0:
                case 1:
                    ASSERT_EQ(ids.AllocateNodeId(), plain.AllocateNode());
                    break;
                case 2:
                case 3: {
                    const int32_t id = below(plain.counter + 4) - 1;  // -1, taken, queued or above the counter
                    ids.FreeNodeId(id);
                    plain.FreeNode(id);
                    break;
                }
                case 4:
                case 5: {
                    const int32_t id = below(plain.counter + 4) - 1;
                    ASSERT_EQ(ids.ReserveNodeId(id), plain.ReserveNode(id)) << id;
                    break;
                }
                case 6: {
                    const int32_t id = plain.counter + 1 + below(30);  // queues a range
                    ASSERT_EQ(ids.ReserveNodeId(id), plain.ReserveNode(id)) << id;
                    break;
                }
                case 7:
                    ASSERT_EQ(ids.AllocatePinId(owner), plain.AllocatePin(owner));
                    break;
                case 8:
                    ASSERT_EQ(ids.NewPinId(owner), plain.NewPin(owner));
                    break;
                case 9: {
                    const int32_t id = below(static_cast<int32_t>(plain.pins.size()) + 3) - 1;
                    ids.FreePinId(id);
                    plain.FreePin(id);
                    break;
                }
                case 10: {
                    const int32_t id = below(static_cast<int32_t>(plain.pins.size()) + 10) - 1;
                    // The query can enter and queue ids, so the model must run it too, or the two
                    // would drift apart.
                    const PinIdState state = ids.GetPinIdState(id);
                    const PinIdState expected = plain.PinState(id);
                    ASSERT_EQ(state.used, expected.used) << id;
                    ASSERT_EQ(state.owner, expected.owner) << id;
                    break;
                }
                default: {
                    // Up to 19 above the entry count, which opens gaps so that count and largest
                    // id differ in later steps.
                    const int32_t id = below(static_cast<int32_t>(plain.pins.size()) + 20);
                    ids.ClaimPinId(id, owner);
                    plain.ClaimPin(id, owner);
                    break;
                }
            }
        }
        ASSERT_EQ(ids.NodeCounter(), plain.counter);
        // Equal sizes, and each of the model's ids found in the manager, together mean both hold
        // the same set of ids.
        ASSERT_EQ(ids.PinTable().size(), plain.pins.size());
        for (const auto& [id, state] : plain.pins) {
            ASSERT_TRUE(ids.PinTable().contains(id)) << id;
            EXPECT_EQ(ids.PinTable().at(id).used, state.used) << id;
            EXPECT_EQ(ids.PinTable().at(id).owner, state.owner) << id;
        }
        // The queues drain in the same order.
        while (!plain.freeNodes.empty())
            ASSERT_EQ(ids.AllocateNodeId(), plain.AllocateNode());
        // The model's queue is empty here, so this id comes from its counter. A leftover in the
        // manager's queue would show up as a different id.
        EXPECT_EQ(ids.AllocateNodeId(), plain.AllocateNode());
        while (!plain.freePins.empty())
            ASSERT_EQ(ids.AllocatePinId(1), plain.AllocatePin(1));
    }
}

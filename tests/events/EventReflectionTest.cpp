// Tests of the events' reflection: after registration every reflected event is in the registry
// under its normalised name, member by member, with its fixed type id and its members in
// order; the other events are absent; registering again changes nothing. Depends on GoogleTest.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "events/EventReflection.h"

namespace {

using Reflection::Registry;
using Names = std::vector<std::string>;

// Expected member type ids are written as literals, so a change in how ids are computed fails the
// member test instead of moving both sides of the comparison together.
constexpr Reflection::TypeId BoolId = static_cast<Reflection::TypeId>(0xc894953du);
constexpr Reflection::TypeId FloatId = static_cast<Reflection::TypeId>(0xa6c45d85u);
constexpr Reflection::TypeId EntityId = static_cast<Reflection::TypeId>(0x4ccbc7e2u);

// The registry is reached through Registry::Instance(), so all tests here share its content and a
// test that changes an entry has to put it back.
class EventReflection : public ::testing::Test {
protected:
    // GoogleTest runs this once, before the first test of the suite, not before each test.
    static void SetUpTestSuite() { Reflection::RegisterEventTypes(); }
};

TEST_F(EventReflection, EveryReflectedEventIsRegisteredUnderItsNormalisedName) {
    struct Entry {
        std::string name;
        const Reflection::Base_Class* descriptor;
    };
    // The table expands one row per event. LMousePressedEvent, for example, becomes its spelled
    // name plus Derived_Class<LMousePressedEvent>::Instance. The pointers are read here, so
    // registration must already have run.
    const Entry entries[] = {
#define BK_ENTRY(Event, Name, Group, Subgroup) {#Event, Reflection::Derived_Class<Event>::Instance},
        BK_EVENT_NODE_TABLE(BK_ENTRY)
#undef BK_ENTRY
    };
    for (const Entry& entry : entries) {
        std::string normalised = entry.name;
        for (char& c : normalised) {
            // The cast to unsigned char is needed because std::tolower is undefined for negative
            // values other than EOF. "VK_PAD_STARTReleased" becomes "vk_pad_startreleased".
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        const auto found = Registry::Instance().Classes().find(normalised);
        // A fatal check, because the lines below dereference the iterator.
        ASSERT_NE(found, Registry::Instance().Classes().end()) << normalised;
        EXPECT_EQ(found->second.get(), entry.descriptor) << "the descriptor pointer is the registry's entry";
        EXPECT_EQ(found->second->mode, Reflection::Mode::MemberWise) << normalised;
        EXPECT_EQ(found->second->typeId, Reflection::TypeIdOf(normalised)) << normalised;
    }
}

TEST_F(EventReflection, TypeIdsAreFixedHashesOfTheNormalisedNames) {
    // The test above gets its expected ids from TypeIdOf, so it would follow a changed hash. These
    // literals would not.
    EXPECT_EQ(Registry::Instance().GetClass("gamepadconnect")->typeId, static_cast<Reflection::TypeId>(0xe9c00cbeu));
    EXPECT_EQ(Registry::Instance().GetClass("onenter")->typeId, static_cast<Reflection::TypeId>(0x46011836u));
    EXPECT_EQ(Registry::Instance().GetClass("_0triggered")->typeId, static_cast<Reflection::TypeId>(0x49d8b86bu));
}

TEST_F(EventReflection, EventsWithoutEventNodesAreNotRegistered) {
    // The names are already in lower case because Classes() is keyed by the normalised name. A
    // mixed-case spelling would count 0 even for a registered event.
    for (const char* name :
         {"keyevent", "mousemoveevent", "mmousedownevent", "mmousereleasedevent", "ctrlstriggered", "f5triggered",
          "itriggered", "backspacetriggered", "vk_pad_backdown", "oncollisionenter", "windowsresizeevent",
          "sceneplayevent", "cameradataevent", "setglobalevent", "setgloballistener"}) {
        EXPECT_EQ(Registry::Instance().Classes().count(name), 0u) << name;
    }
}

// One type id serves all members of an event. An event without members carries 0, which is never
// compared because the loop over its members does not run.
struct MemberCase {
    const char* event;
    Names members;
    Reflection::TypeId typeId;
};

TEST_F(EventReflection, MembersAreListedInByteOrderWithTheirTypeIds) {
    const MemberCase cases[] = {
        {"LMousePressedEvent", {"alt", "ctrl", "shift"}, BoolId},
        {"RMouseDoubleClickEvent", {"alt", "ctrl", "shift"}, BoolId},
        {"LJoystickEvent", {"_x", "_y"}, FloatId},
        {"MouseScrolledEvent", {"_x", "_y"}, FloatId},
        {"RTriggerEvent", {"_value"}, FloatId},
        {"OnExit", {"_entity1", "_entity2"}, EntityId},
        {"Within", {"_entity1", "_entity2"}, EntityId},
        {"BlackboardUpdateEvent", {"deltatime"}, FloatId},
        {"BlackboardFixedUpdateEvent", {"fixedtime"}, FloatId},
        {"ATriggered", {}, 0},
        {"VK_PAD_STARTReleased", {}, 0},
        {"ANYDown", {}, 0},
        {"GamepadDisconnect", {}, 0},
    };
    for (const MemberCase& c : cases) {
        SCOPED_TRACE(c.event);
        // Lookup takes the name as spelled in the code, while the member names come back
        // normalised: the field deltaTime is listed as "deltatime".
        EXPECT_EQ(Registry::Instance().GetMemberNames(c.event), c.members);
        for (const auto& [name, member] : Registry::Instance().GetClass(c.event)->members) {
            EXPECT_EQ(member->typeId, c.typeId) << name;
        }
    }
}

TEST_F(EventReflection, MemberAddressesReachTheEventsFields) {
    // Returns an untyped pointer into the given object, so each caller must cast it to the field's
    // real type.
    auto address = [](const char* event, const char* member, void* object) {
        return Registry::Instance().GetClass(event)->members.at(member)->GetAddress(object);
    };
    LMousePressedEvent press;
    press.ctrl = true;
    EXPECT_TRUE(*static_cast<bool*>(address("LMousePressedEvent", "ctrl", &press)));
    // Only ctrl was set, so a wrong offset that landed on ctrl would read true here.
    EXPECT_FALSE(*static_cast<bool*>(address("LMousePressedEvent", "shift", &press)));

    OnExit exit;
    // The two values differ so that swapped offsets would show.
    exit._entity1 = 17;
    exit._entity2 = 4321;
    EXPECT_EQ(*static_cast<unsigned long long*>(address("OnExit", "_entity1", &exit)), 17u);
    EXPECT_EQ(*static_cast<unsigned long long*>(address("OnExit", "_entity2", &exit)), 4321u);

    RJoystickEvent stick;
    stick._y = -0.5f;
    EXPECT_EQ(*static_cast<float*>(address("RJoystickEvent", "_y", &stick)), -0.5f);

    BlackboardUpdateEvent update;
    const float step = 0.25f;
    // Set takes the object and a pointer to the new value. 0.25 is exact in binary, so the result
    // can be compared for equality.
    Registry::Instance().GetClass("BlackboardUpdateEvent")->members.at("deltatime")->Set(&update, &step);
    EXPECT_EQ(update.deltaTime, 0.25f);
}

TEST_F(EventReflection, RegisteringAgainChangesNothing) {
    const std::size_t classes = Registry::Instance().Classes().size();
    auto* press = Reflection::Derived_Class<LMousePressedEvent>::Instance;
    // The addresses are kept, not the contents, so an entry rebuilt with equal values would still
    // fail the checks below.
    const Reflection::Member_Data* ctrl = press->members.at("ctrl").get();
    Reflection::RegisterEventTypes();
    EXPECT_EQ(Reflection::EnsureRegistered<LMousePressedEvent>(), press);
    EXPECT_EQ(Registry::Instance().Classes().size(), classes);
    EXPECT_EQ(Registry::Instance().GetClass("lmousepressedevent"), press);
    EXPECT_EQ(press->members.at("ctrl").get(), ctrl);
}

TEST_F(EventReflection, AMemberOfAnUnregisteredEventIsNotEnteredAndARepeatedOneIsReplaced) {
    // KeyEvent has no descriptor, and adding a member must not create one as a side effect.
    Reflection::RegisterMember<KeyEvent, bool>("shift", Reflection::EventMemberOffset(&KeyEvent::shift));
    EXPECT_EQ(Reflection::Derived_Class<KeyEvent>::Instance, nullptr);
    EXPECT_EQ(Registry::Instance().Classes().count("keyevent"), 0u);

    // Entered again under the same name, here at the position of another field: the newer entry stands.
    auto* down = Reflection::Derived_Class<LMouseDownEvent>::Instance;
    // The size stays at 3 (alt, ctrl, shift) because the name is the key: the second "alt" takes
    // the place of the first.
    Reflection::RegisterMember<LMouseDownEvent, bool>("alt", Reflection::EventMemberOffset(&LMouseDownEvent::shift));
    EXPECT_EQ(down->members.size(), 3u);
    LMouseDownEvent event;
    event.shift = true;
    EXPECT_TRUE(*static_cast<bool*>(down->members.at("alt")->GetAddress(&event)));
    // Restores the true offset, since the registry outlives this test. With only shift set,
    // reading false through "alt" shows that the entry points at its own field again.
    Reflection::RegisterMember<LMouseDownEvent, bool>("alt", Reflection::EventMemberOffset(&LMouseDownEvent::alt));
    EXPECT_FALSE(*static_cast<bool*>(down->members.at("alt")->GetAddress(&event)));
}

}  // namespace

// Tests of the event catalogue: the fixed name texts, the key table the key families
// come from, the defaults of the events with fields, and delivery of events nothing publishes.
// Depends on GoogleTest.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <type_traits>

#include "core/EventBus.h"
#include "events/Events.h"

namespace {

// Every key family is three distinct polymorphic Event structs.
#define BK_CHECK_FAMILY(Stem, Code)                                                                    \
    static_assert(std::is_base_of_v<Event, Stem##Triggered> && std::is_base_of_v<Event, Stem##Down> && \
                  std::is_base_of_v<Event, Stem##Released> && !std::is_same_v<Stem##Down, Stem##Released>);
// Expands the key table into compile-time checks, so a broken key family stops the build before a
// test runs. The tests then take the catalogue from several sides: the text GetName returns, the
// codes and stems of the key table, the values of freshly built events, and the trip from Publish
// to a listener. The key table is expanded a second time into rows that can be examined at run
// time.
BK_KEY_TABLE(BK_CHECK_FAMILY)
#undef BK_CHECK_FAMILY
static_assert(std::has_virtual_destructor_v<Event> && std::is_abstract_v<Event>);

// Owns one event through its base class, which is sound because Event has a virtual destructor, as
// asserted above. The name is not owned, so it has to be a literal or something that outlives the
// case.
struct NameCase {
    std::unique_ptr<Event> event;
    const char* name;
};

// Builds a default-constructed T and hands it over as an Event, so GetName is reached through the
// virtual call, as it is for code that knows only the base.
template <class T>
NameCase Named(const char* name) {
    return {std::make_unique<T>(), name};
}

TEST(EventCatalogue, NameTextsAreTheStructNamesWithOneException) {
    // A plain array builds each case in place. A vector filled from a braced list would have to
    // copy its elements, and a unique_ptr member rules that out.
    NameCase cases[] = {
        Named<SetGlobalListener>("SetGlobalEvent"),
        Named<CtrlSTriggered>("CtrlSTriggered"),
        Named<CtrlVTriggered>("CtrlVTriggered"),
        Named<CtrlBReleased>("CtrlBReleased"),
        Named<_DELETETriggered>("_DELETETriggered"),
        Named<_DOWNDown>("_DOWNDown"),
        Named<_XBUTTON1Down>("_XBUTTON1Down"),
        Named<_0Triggered>("_0Triggered"),
        Named<VK_PAD_ATriggered>("VK_PAD_ATriggered"),
        Named<VK_PAD_LTHUMB_PRESSReleased>("VK_PAD_LTHUMB_PRESSReleased"),
        Named<NUMPAD7Down>("NUMPAD7Down"),
        Named<LCONTROLReleased>("LCONTROLReleased"),
        Named<ANYReleased>("ANYReleased"),
        Named<BACKSPACETriggered>("BACKSPACETriggered"),
        Named<KeyEvent>("KeyEvent"),
        Named<MouseMoveEvent>("MouseMoveEvent"),
        Named<LMouseDoubleClickEvent>("LMouseDoubleClickEvent"),
        Named<MouseScrolledEvent>("MouseScrolledEvent"),
        Named<WindowsResizeEvent>("WindowsResizeEvent"),
        Named<SceneStopEvent>("SceneStopEvent"),
        Named<GenerateCameras>("GenerateCameras"),
        Named<SceneSavedEvent>("SceneSavedEvent"),
        Named<EditorGameWindowPosition>("EditorGameWindowPosition"),
        Named<GamepadConnect>("GamepadConnect"),
        Named<RTriggerReleasedEvent>("RTriggerReleasedEvent"),
        Named<OnCollisionPersist>("OnCollisionPersist"),
        Named<Within>("Within"),
        Named<BlackboardFixedUpdateEvent>("BlackboardFixedUpdateEvent"),
        Named<LoadEmitterClip>("LoadEmitterClip"),
        Named<CameraDataEvent>("CameraDataEvent"),
        Named<AddBlackboardToComponentEvent>("AddBlackboardToComponentEvent"),
    };
    for (const NameCase& c : cases) {
        // Compares the characters, not the addresses, of the two C strings.
        EXPECT_STREQ(c.event->GetName(), c.name);
    }
}

// Turns the table into rows, with # making text of each stem, and checks codes for duplicates
// while it collects both columns. The fixed lists below are written out by hand, so an edit to the
// table cannot change the expectation along with it.
TEST(EventCatalogue, TheKeyTableHasEachKeyOnceWithItsVirtualKeyCode) {
    struct Row {
        std::string stem;
        KeyCode code;
    };
    const Row rows[] = {
#define BK_ROW(Stem, Code) {#Stem, Code},
        BK_KEY_TABLE(BK_ROW)
#undef BK_ROW
    };
    std::set<KeyCode> codes;
    std::set<std::string> stems;
    for (const Row& row : rows) {
        EXPECT_TRUE(codes.insert(row.code).second) << "code used twice: " << row.code;
        stems.insert(row.stem);
    }
    // A key added to or removed from the table has to be matched here.
    EXPECT_EQ(codes.size(), 101u);
    // The stem is the front part of the three event names, so renaming CTRL, for example, would
    // also rename CTRLTriggered, CTRLDown and CTRLReleased.
    for (const char* stem :
         {"CANCEL", "_XBUTTON1", "_XBUTTON2", "TAB",    "CLEAR",    "RETURN",  "CTRL",    "MENU",
          "PAUSE",  "CAPITAL",   "ESCAPE",    "SPACE",  "PRIOR",    "NEXT",    "END",     "HOME",
          "LEFT",   "UP",        "RIGHT",     "_DOWN",  "SELECT",   "PRINT",   "EXECUTE", "PRINTSCREEN",
          "INSERT", "_DELETE",   "LSHIFT",    "RSHIFT", "LCONTROL", "RCONTROL"}) {
        EXPECT_EQ(stems.count(stem), 1u) << stem;
    }
    EXPECT_EQ(codes.count(0x49), 0u) << "the letter I has no family";
    // BACKSPACETriggered and BACKSPACEDown exist all the same; they are events without a row in
    // this table.
    EXPECT_EQ(codes.count(0x08), 0u) << "nor Backspace";
    // The left and right Shift keys have rows of their own, LSHIFT and RSHIFT.
    EXPECT_EQ(codes.count(0x10), 0u) << "nor the generic Shift";

    // Compares the named constants with literal codes. Digits and letters follow ASCII, so _9 is
    // 0x30 + 9 = 0x39 and H is 0x41 + 7 = 0x48. H and J stand on either side of the absent 0x49.
    const std::pair<KeyCode, KeyCode> spotChecks[] = {
        {BK::Keys::CANCEL, 0x03},
        {BK::Keys::_XBUTTON2, 0x06},
        {BK::Keys::CLEAR, 0x0C},
        {BK::Keys::MENU, 0x12},
        {BK::Keys::CAPITAL, 0x14},
        {BK::Keys::PRIOR, 0x21},
        {BK::Keys::_DOWN, 0x28},
        {BK::Keys::PRINTSCREEN, 0x2C},
        {BK::Keys::_DELETE, 0x2E},
        {BK::Keys::_0, 0x30},
        {BK::Keys::_9, 0x39},
        {BK::Keys::A, 0x41},
        {BK::Keys::H, 0x48},
        {BK::Keys::J, 0x4A},
        {BK::Keys::Z, 0x5A},
        {BK::Keys::NUMPAD0, 0x60},
        {BK::Keys::NUMPAD9, 0x69},
        {BK::Keys::F1, 0x70},
        {BK::Keys::F12, 0x7B},
        {BK::Keys::LSHIFT, 0xA0},
        {BK::Keys::RCONTROL, 0xA3},
        {BK::Keys::VK_PAD_A, 0x5800},
        {BK::Keys::VK_PAD_LSHOULDER, 0x5805},
        {BK::Keys::VK_PAD_DPAD_UP, 0x5810},
        {BK::Keys::VK_PAD_START, 0x5814},
        {BK::Keys::VK_PAD_RTHUMB_PRESS, 0x5817},
    };
    for (const auto& [key, code] : spotChecks) {
        EXPECT_EQ(key, code);
    }
}

// Builds each event without setting a field, so what is read back comes from the type itself. The
// const objects also make the compiler insist that plain fields have an initialiser or a
// constructor that takes care of them.
TEST(EventCatalogue, FieldsStartAtTheirDefaults) {
    const PlaySoundEvent play;
    EXPECT_EQ(play.emitter, nullptr);
    EXPECT_EQ(play.loadType, 0);
    EXPECT_EQ(play.settingType, 0);
    EXPECT_EQ(play.modeTags, 0x100000);
    EXPECT_TRUE(play.clipPath.empty());
    const LoadEmitterClip load;
    EXPECT_EQ(load.modeTags, 0x100000);
    EXPECT_EQ(load.loadType, 0);
    EXPECT_TRUE(load.profileName.empty());

    const KeyEvent key;
    EXPECT_EQ(key.key, 0);
    // One flag that starts as true fails the whole line, without telling which of the six it was.
    EXPECT_FALSE(key.shift || key.ctrl || key.alt || key.triggered || key.down || key.released);
    const RMousePressedEvent press;
    EXPECT_FALSE(press.shift || press.ctrl || press.alt);
    const CameraDataEvent camera;
    EXPECT_EQ(camera.view, BK::Math::Mat4(0.0f));
    EXPECT_EQ(camera.position, BK::Math::Vec3(0.0f));
    const OnEnter enter;
    // Zero is also the id of the first entity a world creates, so an event with unset ids cannot
    // be told apart from one about entity 0.
    EXPECT_EQ(enter._entity1, 0u);
    EXPECT_EQ(enter._entity2, 0u);
    EXPECT_EQ(MouseScrolledEvent{}._x, 0.0f);
    EXPECT_EQ(BlackboardUpdateEvent{}.deltaTime, 0.0f);
}

// Subscribes one listener per event type, publishes each event once and compares what was
// collected. The result is read straight after the last Publish, so delivery has to happen inside
// the call, and the entries must appear in the order of publishing.
TEST(EventCatalogue, EventsNothingPublishesReachTheirListenersWhenPublished) {
    // Only the address matters: it identifies the four subscriptions so that they can be removed
    // together.
    int owner = 0;
    std::vector<std::string> seen;
    EventBus::Subscribe<Within>(&owner, [&](const Within* e) {
        seen.push_back(std::string(e->GetName()) + " " + std::to_string(e->_entity1) + " " +
                       std::to_string(e->_entity2));
        return false;
    });
    EventBus::Subscribe<LogMessage>(&owner, [&](const LogMessage* e) {
        seen.push_back(e->message);
        return false;
    });
    EventBus::Subscribe<BACKSPACEDown>(&owner, [&](const BACKSPACEDown* e) {
        seen.push_back(e->GetName());
        return false;
    });
    EventBus::Subscribe<AddBlackboardToComponentEvent>(&owner, [&](const AddBlackboardToComponentEvent* e) {
        seen.push_back(std::to_string(e->entity) + ":" + std::to_string(e->boardId));
        return false;
    });
    Within within;
    within._entity1 = 3;
    within._entity2 = 4999;
    EventBus::Publish(within);
    LogMessage log;
    log.message = "a log line";
    EventBus::Publish(log);
    // A temporary is enough, since the listener runs before Publish returns and copies the name
    // into a string.
    EventBus::Publish(BACKSPACEDown{});
    AddBlackboardToComponentEvent add;
    add.entity = 12;
    // The largest unsigned 16-bit value has to arrive unchanged; a signed 16-bit field would turn
    // it into -1.
    add.boardId = 65535;
    EventBus::Publish(add);
    EXPECT_EQ(seen, (std::vector<std::string>{"Within 3 4999", "a log line", "BACKSPACEDown", "12:65535"}));
    // The listeners hold references to seen, so they must leave the bus before this function
    // returns.
    EventBus::Unsubscribe(&owner);
}

}  // namespace

// Tests of the input system: the order of the any-key, per-key and Ctrl shortcut events it
// publishes for a key record, the key table with every family and phase, and the consumption of
// the record. Depends on GoogleTest.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "InputTestSupport.h"
#include "ecs/World.h"
#include "input/InputManager.h"
#include "input/InputSystem.h"

namespace {

using BK::System::InputSystem;
using InputTest::NameLog;
using Names = std::vector<std::string>;

// Sends key records through a registered InputSystem and checks the names of the events that come
// out, in order. The fixture starts the system and then lets a NameLog listen to the published
// events; its Publish sends one record and returns just the names that record caused. Most tests
// build their records with Record, where a phase other than the three exact spellings leaves all
// phase flags false. One test instead feeds SDL key events and lets InputManager produce the
// records while polling.
KeyEvent Record(KeyCode key, const std::string& phase, bool ctrl = false, bool shift = false) {
    KeyEvent event;
    event.key = key;
    event.ctrl = ctrl;
    event.shift = shift;
    event.triggered = phase == "Triggered";
    event.down = phase == "Down";
    event.released = phase == "Released";
    return event;
}

class InputSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        system = world.RegisterSystem<InputSystem>();
        world.InitSystems();
        names.ListenToKeyEvents();
    }
    void TearDown() override { world.ExitSystems(); }

    // Clearing first keeps names from an earlier record out of the result. The log is read as soon
    // as the bus call returns, so this relies on delivery happening inside that call.
    Names Publish(const KeyEvent& event) {
        names.names.clear();
        EventBus::Publish(event);
        return names.names;
    }

    BKCS::World world;
    std::shared_ptr<InputSystem> system;
    NameLog names;
};

TEST_F(InputSystemTest, IsTheInputListsSystemWithoutASignature) {
    EXPECT_EQ(InputSystem::List, BKCS::SystemList::Input);
    EXPECT_STREQ(BK::TypeName<InputSystem>(), "BK::System::InputSystem");
    ASSERT_EQ(world.Systems().List(BKCS::SystemList::Input).size(), 1u);
    EXPECT_EQ(world.GetSystem<InputSystem>(), system);
}

TEST_F(InputSystemTest, EveryKeyOfTheTablePublishesAnyThenItsOwnEventForEachPhase) {
    struct Row {
        const char* stem;
        KeyCode code;
    };
    // Built from the same table that NameLog subscribes through, so a key added there is covered
    // here without an edit.
    const Row rows[] = {
#define BK_ROW(Stem, Code) {#Stem, Code},
        BK_KEY_TABLE(BK_ROW)
#undef BK_ROW
    };
    for (const Row& row : rows) {
        // The loop variable must be a std::string: with plain character pointers, "ANY" + phase
        // would not compile.
        for (const std::string phase : {"Triggered", "Down", "Released"}) {
            const Names published = Publish(Record(row.code, phase));
            EXPECT_EQ(published, (Names{"ANY" + phase, row.stem + phase})) << row.stem;
        }
    }
}

struct OrderCase {
    const char* name;
    KeyEvent record;
    Names expected;
};

TEST_F(InputSystemTest, PublishesAnyKeyAndShortcutEventsInOrder) {
    // The shortcut phase differs by letter: B with Ctrl gives CtrlBReleased on release and no
    // shortcut on press, while S gives CtrlSTriggered on press only. NameLog also listens to the
    // BACKSPACE family, so the 0x08 row would notice such an event if one were published.
    const OrderCase cases[] = {
        {"I has no family", Record('I', "Down"), {"ANYDown"}},
        {"Backspace has no family", Record(0x08, "Triggered"), {"ANYTriggered"}},
        {"generic Shift has no family", Record(0x10, "Released"), {"ANYReleased"}},
        {"left Alt has no family", Record(0xA4, "Triggered"), {"ANYTriggered"}},
        {"Ctrl+S", Record('S', "Triggered", true), {"ANYTriggered", "STriggered", "CtrlSTriggered"}},
        {"Ctrl+Shift+S", Record('S', "Triggered", true, true), {"ANYTriggered", "STriggered", "CtrlSTriggered"}},
        {"S alone", Record('S', "Triggered"), {"ANYTriggered", "STriggered"}},
        {"Ctrl+S held", Record('S', "Down", true), {"ANYDown", "SDown"}},
        {"Ctrl+S released", Record('S', "Released", true), {"ANYReleased", "SReleased"}},
        {"B released with Ctrl", Record('B', "Released", true), {"ANYReleased", "BReleased", "CtrlBReleased"}},
        {"Ctrl+B pressed", Record('B', "Triggered", true), {"ANYTriggered", "BTriggered"}},
        {"Ctrl+C", Record('C', "Triggered", true), {"ANYTriggered", "CTriggered", "CtrlCTriggered"}},
        {"Ctrl+D", Record('D', "Triggered", true), {"ANYTriggered", "DTriggered", "CtrlDTriggered"}},
        {"Ctrl+V", Record('V', "Triggered", true), {"ANYTriggered", "VTriggered", "CtrlVTriggered"}},
        {"Ctrl+Y", Record('Y', "Triggered", true), {"ANYTriggered", "YTriggered", "CtrlYTriggered"}},
        {"Ctrl+Z", Record('Z', "Triggered", true), {"ANYTriggered", "ZTriggered", "CtrlZTriggered"}},
        {"Ctrl+A has no shortcut", Record('A', "Triggered", true), {"ANYTriggered", "ATriggered"}},
        {"pad A pressed", Record(0x5800, "Triggered"), {"ANYTriggered", "VK_PAD_ATriggered"}},
        {"pad A released", Record(0x5800, "Released"), {"ANYReleased", "VK_PAD_AReleased"}},
        {"pad code without a button", Record(0x5806, "Triggered"), {"ANYTriggered"}},
    };
    for (const OrderCase& c : cases) {
        // Whole lists are compared, so an extra, missing or reordered event fails the row.
        EXPECT_EQ(Publish(c.record), c.expected) << c.name;
    }
}

TEST_F(InputSystemTest, ConsumesEveryKeyRecord) {
    int owner = 0;
    int laterCalls = 0;
    // Subscribed after the system and returning false itself, so a count of zero means the
    // system's handler stopped delivery, even for 'I', which has no family.
    EventBus::Subscribe<KeyEvent>(&owner, [&](const KeyEvent*) {
        ++laterCalls;
        return false;
    });
    EventBus::Publish(Record('A', "Triggered"));
    EventBus::Publish(Record('I', "Down"));
    EXPECT_EQ(laterCalls, 0);
    const KeyEvent record = Record(0x5800, "Released");
    EXPECT_TRUE(system->OnKeyEvent(&record));
    // The lambda refers to locals of this test, so it has to leave the bus before they go out of
    // scope.
    EventBus::Unsubscribe(&owner);
}

TEST_F(InputSystemTest, AThrowingListenerEndsOnlyItsOwnEvent) {
    int owner = 0;
    // The explicit bool return type is needed because a body that only throws would deduce void.
    EventBus::Subscribe<STriggered>(&owner, [](const STriggered*) -> bool { throw std::runtime_error("listener"); });
    const Names published = Publish(Record('S', "Triggered", true));
    EXPECT_EQ(published, (Names{"ANYTriggered", "STriggered", "CtrlSTriggered"}))
        << "the shortcut still follows the key event whose delivery threw";
    EventBus::Unsubscribe(&owner);
}

TEST_F(InputSystemTest, KeysTypedBetweenTwoPollsGiveTheirEventsAndShortcuts) {
    using InputTest::Key;
    // The platform input state lives outside the fixture, so keys left down by another test could
    // otherwise leak in.
    InputTest::ReleaseAll();
    BK::Manager::InputManager manager;
    auto poll = [&] {
        names.names.clear();
        manager.UpdateKeyboard();
        return names.names;
    };
    Key(SDL_SCANCODE_F5, true);
    Key(SDL_SCANCODE_F5, false);
    EXPECT_EQ(poll(), (Names{"ANYDown", "F5Down", "ANYTriggered", "F5Triggered", "ANYReleased", "F5Released"}));
    // The first poll used up the F5 press and release, so nothing is reported twice.
    EXPECT_EQ(poll(), Names{});

    // Ctrl+S and Ctrl+B, each typed whole between two polls.
    for (const SDL_Scancode letter : {SDL_SCANCODE_S, SDL_SCANCODE_B}) {
        // Ctrl goes down before the letter and up after it, covering both the press that CtrlS
        // needs and the release that CtrlB needs. It is already up again when the poll runs.
        Key(SDL_SCANCODE_LCTRL, true);
        Key(letter, true);
        Key(letter, false);
        Key(SDL_SCANCODE_LCTRL, false);
    }
    const Names published = poll();
    for (const char* name : {"CtrlSTriggered", "CtrlBReleased"}) {
        // Counting ignores the other events in the list, yet catches both a lost shortcut and a
        // doubled one.
        EXPECT_EQ(std::count(published.begin(), published.end(), name), 1) << name;
    }
}

TEST_F(InputSystemTest, ExitEndsTheTranslation) {
    world.ExitSystems();
    EXPECT_EQ(Publish(Record('A', "Triggered")), Names{});
    // The log stays subscribed throughout, so the empty result above comes from the stopped
    // system. The exact list after restarting would also expose a double subscription.
    world.InitSystems();
    EXPECT_EQ(Publish(Record('A', "Triggered")), (Names{"ANYTriggered", "ATriggered"}));
}

}  // namespace

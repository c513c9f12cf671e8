// EventBus: delivery order, consumption, removal by owner, throwing handlers, and lists that
// change while they are being dispatched.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/EventBus.h"

namespace {

// Drives the process-wide event bus with handlers that mostly append a letter to a shared string,
// so the order, the repeats and the stopping point of a dispatch can be read as text such as ABA.
// The fixture holds the owners, whose addresses identify subscriptions, and the log. The first
// tests subscribe and then publish; later ones subscribe, unsubscribe, throw or publish from
// inside a handler, and check both the running dispatch and the one after it.
struct PingEvent : Event {
    BK_EVENT_NAME(PingEvent)
    int value = 0;
};

// Each N is a type of its own with its own subscribers, although the name given to the macro is
// the same for all of them.
template <int N>
struct NumberedEvent : Event {
    BK_EVENT_NAME(NumberedEvent)
};

// The bus is given the address of an owner and removes by that address; the tag serves only the
// log.
struct Owner {
    char tag;
};

// Owners are unsubscribed after each test, since the bus is process-wide.
class EventBusTest : public testing::Test {
protected:
    // Handlers capture the fixture and locals of the test body by reference. One left on the bus
    // would run in a later test with references to objects that are gone.
    void TearDown() override {
        for (Owner* owner : {&a, &b, &c, &d}) {
            EventBus::Unsubscribe(owner);
        }
    }

    // A handler that records its owner's tag and returns `consume`.
    template <class T = PingEvent>
    void Record(Owner& owner, bool consume = false) {
        // The owner is captured by reference, which holds because the owners are fixture members
        // and outlive the subscription.
        EventBus::Subscribe<T>(&owner, [this, &owner, consume](const T*) {
            log += owner.tag;
            return consume;
        });
    }

    // Clearing first makes the result describe this one dispatch. A handler that publishes again
    // must call EventBus::Publish directly, since going through here would wipe the log of the
    // outer dispatch.
    std::string PublishPing(int value = 0) {
        log.clear();
        PingEvent event;
        event.value = value;
        EventBus::Publish(event);
        return log;
    }

    Owner a{'A'}, b{'B'}, c{'C'}, d{'D'};
    std::string log;
};

TEST_F(EventBusTest, GetNameReturnsTheStructureName) {
    PingEvent event;
    // Called through the base type, the name has to come from the actual object.
    const Event& base = event;
    EXPECT_STREQ(base.GetName(), "PingEvent");
}

TEST_F(EventBusTest, DeliversInSubscriptionOrderUntilConsumed) {
    EXPECT_EQ(PublishPing(), "");  // no subscribers: nothing happens
    Record(a);
    Record(b, true);
    Record(c);
    EXPECT_EQ(PublishPing(), "AB");
    // Consuming ends one dispatch, not the subscriptions: B stops the second event just as it
    // stopped the first.
    EXPECT_EQ(PublishPing(), "AB");
}

TEST_F(EventBusTest, HandlerReceivesThePublishedEventItself) {
    const PingEvent* received = nullptr;
    EventBus::Subscribe<PingEvent>(&a, [&](const PingEvent* event) {
        received = event;
        return false;
    });
    PingEvent event;
    event.value = 42;
    Publish(event);  // free function form
    // Comparing addresses shows that the handler sees the caller's object and not a copy.
    EXPECT_EQ(received, &event);
    const PingEvent constEvent;
    EventBus::Publish<PingEvent>(constEvent);
    EXPECT_EQ(received, &constEvent);
}

TEST_F(EventBusTest, SameOwnerTwiceRunsTwiceAndOneUnsubscribeRemovesBoth) {
    Record(a);
    Record(b);
    Record(a);
    // Subscriptions of one owner are not merged or grouped; each keeps its place, hence ABA and
    // not AAB.
    EXPECT_EQ(PublishPing(), "ABA");
    Unsubscribe(&a);  // free function form
    EXPECT_EQ(PublishPing(), "B");
}

// The temporary event lives until the end of the full expression, so it is valid for the whole
// dispatch.
template <int N>
std::string PublishNumbered(std::string& log) {
    log.clear();
    EventBus::Publish(NumberedEvent<N>{});
    return log;
}

TEST_F(EventBusTest, UnsubscribeRemovesOwnerFromEveryTypeKeepingOthersInOrder) {
    // Each marker carries its number in its type, which lets the lambda use it as a template
    // argument. The comma fold runs left to right, giving every type the order B, A, C, A, D. A
    // sits at two separate places, so removing it must close two gaps without disturbing B, C and
    // D.
    auto subscribeAll = [this](auto... marker) {
        ((Record<NumberedEvent<decltype(marker)::value>>(b), Record<NumberedEvent<decltype(marker)::value>>(a),
          Record<NumberedEvent<decltype(marker)::value>>(c), Record<NumberedEvent<decltype(marker)::value>>(a),
          Record<NumberedEvent<decltype(marker)::value>>(d)),
         ...);
    };
    subscribeAll(std::integral_constant<int, 1>{}, std::integral_constant<int, 2>{}, std::integral_constant<int, 3>{},
                 std::integral_constant<int, 4>{}, std::integral_constant<int, 5>{});
    EXPECT_EQ(PublishNumbered<1>(log), "BACAD");

    EventBus::Unsubscribe(&a);
    EXPECT_EQ(PublishNumbered<1>(log), "BCD");
    EXPECT_EQ(PublishNumbered<2>(log), "BCD");
    EXPECT_EQ(PublishNumbered<3>(log), "BCD");
    EXPECT_EQ(PublishNumbered<4>(log), "BCD");
    EXPECT_EQ(PublishNumbered<5>(log), "BCD");

    EventBus::Unsubscribe(&a);  // no subscriptions left: nothing happens
    EXPECT_EQ(PublishNumbered<3>(log), "BCD");
}

TEST_F(EventBusTest, AThrowingHandlerIsReportedAndTheLaterOnesStillRun) {
    struct Case {
        std::function<void()> thrower;
        const char* message;
    };
    const Case cases[] = {
        {[] { throw std::runtime_error("handler failed"); },
         "EventBus: a subscriber of PingEvent threw: handler failed\n"},
        {[] { throw 1; }, "EventBus: a subscriber of PingEvent threw an exception that is not a std::exception\n"},
    };
    for (const Case& item : cases) {
        // Handlers from the previous round refer to that round's fail and item, so they must go
        // before the new ones are added.
        EventBus::Unsubscribe(&a);
        EventBus::Unsubscribe(&b);
        EventBus::Unsubscribe(&c);
        // Captured by reference, so one subscription throws on the first event and returns
        // normally on the second. That shows a throw does not cost B its subscription.
        bool fail = true;
        Record(a);
        EventBus::Subscribe<PingEvent>(&b, [&](const PingEvent*) -> bool {
            log += 'B';
            if (fail)
                item.thrower();
            return false;
        });
        Record(c);
        testing::internal::CaptureStdout();
        EXPECT_NO_THROW(EXPECT_EQ(PublishPing(), "ABC"));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), item.message);  // once per occurrence
        fail = false;
        testing::internal::CaptureStdout();
        EXPECT_EQ(PublishPing(), "ABC");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

TEST_F(EventBusTest, HandlerSubscribedDuringDispatchGetsOnlyTheNextEvent) {
    // Limits the subscribing to the first event. B is then in the list but is not reached, giving
    // A; the next event gives AB, with the 64 handlers of C leaving no trace in the log.
    bool added = false;
    EventBus::Subscribe<PingEvent>(&a, [&](const PingEvent*) {
        log += 'A';
        if (!added) {
            added = true;
            Record(b);
            // Enough appends to reallocate the list while it is being walked.
            for (int i = 0; i < 64; ++i) {
                EventBus::Subscribe<PingEvent>(&c, [](const PingEvent*) { return false; });
            }
        }
        return false;
    });
    EXPECT_EQ(PublishPing(), "A");
    EXPECT_EQ(PublishPing(), "AB");
}

// B's handler unsubscribes one owner during the dispatch of A, B, C, D.
struct RemovalCase {
    const char* name;
    char removed;
    // The log of the dispatch in which the removal happens; the next field is the log of the event
    // after it.
    const char* during;
    const char* after;
};

class EventBusRemovalTest : public EventBusTest, public testing::WithParamInterface<RemovalCase> {};

TEST_P(EventBusRemovalTest, RemainingHandlersRunOnceAndRemovedOnesNever) {
    const RemovalCase& param = GetParam();
    // Any letter other than A or B selects C.
    Owner* target = param.removed == 'A' ? &a : param.removed == 'B' ? &b : &c;
    Record(a);
    EventBus::Subscribe<PingEvent>(&b, [&](const PingEvent*) {
        log += 'B';
        // Runs again on the second event if B is still subscribed; the target is already gone by
        // then, and removing it again changes nothing.
        EventBus::Unsubscribe(target);
        return false;
    });
    Record(c);
    Record(d);
    // Removing A is the case that catches a shifting list: if A were erased at once, C would move
    // into the place of B and a walk by index would go on to D, skipping C.
    EXPECT_EQ(PublishPing(), param.during);
    EXPECT_EQ(PublishPing(), param.after);
}

// The name of each case becomes part of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(EventBus, EventBusRemovalTest,
                         testing::Values(RemovalCase{"Self", 'B', "ABCD", "ACD"},
                                         RemovalCase{"LaterSubscriber", 'C', "ABD", "ABD"},
                                         RemovalCase{"EarlierSubscriber", 'A', "ABCD", "BCD"}),
                         [](const testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

TEST_F(EventBusTest, NestedPublishOfSameTypeWithRemovalKeepsBothDispatchesSound) {
    // A republishes; inside the inner dispatch B removes C and A itself, whose handler is still
    // running in the outer dispatch and keeps using its captures afterwards.
    auto suffix = std::make_shared<std::string>("end");
    // The handler holds its own share of the string, so reading it after the inner dispatch is
    // valid only if the bus keeps the removed handler alive.
    EventBus::Subscribe<PingEvent>(&a, [this, suffix](const PingEvent* event) {
        log += "A" + std::to_string(event->value) + " ";
        if (event->value == 0) {
            PingEvent inner;
            // The value 1 stops A from publishing a third time and tells B to do the removals.
            inner.value = 1;
            EventBus::Publish(inner);
            log += "A" + *suffix + " ";
        }
        return false;
    });
    EventBus::Subscribe<PingEvent>(&b, [this](const PingEvent* event) {
        log += "B" + std::to_string(event->value) + " ";
        if (event->value == 1) {
            EventBus::Unsubscribe(&c);
            EventBus::Unsubscribe(&a);
        }
        return false;
    });
    EventBus::Subscribe<PingEvent>(&c, [this](const PingEvent* event) {
        log += "C" + std::to_string(event->value) + " ";
        return false;
    });
    EventBus::Subscribe<PingEvent>(&d, [this](const PingEvent* event) {
        log += "D" + std::to_string(event->value) + " ";
        return false;
    });
    std::weak_ptr<std::string> watch = suffix;
    // Leaves the share held by the subscription as the last one, so watch expires exactly when the
    // bus lets go of the handler.
    suffix.reset();

    // A0 publishes the inner event, which runs A1 and B1; B1 removes C and A, so D1 comes next.
    // The outer dispatch then resumes with Aend, B0 and D0, and C runs in neither.
    EXPECT_EQ(PublishPing(), "A0 A1 B1 D1 Aend B0 D0 ");
    EXPECT_TRUE(watch.expired());  // A's handler released once the outer dispatch ended
    EXPECT_EQ(PublishPing(), "B0 D0 ");
}

TEST_F(EventBusTest, RemovalIsCompletedWhenADispatchWithAThrowingHandlerEnds) {
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    Record(a);
    EventBus::Subscribe<PingEvent>(&b, [token](const PingEvent*) { return false; });
    token.reset();
    bool heldDuringDispatch = false;
    // The return type must be spelled out: the body only throws, so it would be deduced as void.
    EventBus::Subscribe<PingEvent>(&c, [&](const PingEvent*) -> bool {
        EventBus::Unsubscribe(&b);
        // Read after B is unsubscribed but before the dispatch ends, when its handler must still
        // exist.
        heldDuringDispatch = !watch.expired();
        throw 1;
    });
    testing::internal::CaptureStdout();
    EXPECT_EQ(PublishPing(), "A");
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(heldDuringDispatch);
    EXPECT_TRUE(watch.expired());
    // Without this, C would throw and report again on the next event.
    EventBus::Unsubscribe(&c);
    EXPECT_EQ(PublishPing(), "A");
}

}  // namespace

TEST_F(EventBusTest, HasSubscribersFollowsSubscriptionsAndRemovalsMidDispatch) {
    EXPECT_FALSE(EventBus::HasSubscribers<NumberedEvent<7>>());  // a type never subscribed to
    Record<NumberedEvent<7>>(a);
    EXPECT_TRUE(EventBus::HasSubscribers<NumberedEvent<7>>());
    EXPECT_FALSE(EventBus::HasSubscribers<NumberedEvent<8>>());
    // Removed during a dispatch of their own list, subscriptions stay in it until the dispatch
    // ends, yet nobody is listening any more.
    bool listenedInside = true;
    EventBus::Subscribe<NumberedEvent<7>>(&b, [&](const NumberedEvent<7>*) {
        EventBus::Unsubscribe(&a);
        EventBus::Unsubscribe(&b);
        // Starts as true, so the check below also fails if this handler never runs.
        listenedInside = EventBus::HasSubscribers<NumberedEvent<7>>();
        return false;
    });
    EventBus::Publish(NumberedEvent<7>());
    EXPECT_FALSE(listenedInside);
    EXPECT_FALSE(EventBus::HasSubscribers<NumberedEvent<7>>());
}

#include "foundation/events/event_publisher.h"

#include "tests/support/fresh_process.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct TReceived
{
    std::string observer;
    int32_t eventNumber;
    int64_t value;
    double number;
    int64_t value2;
    QVariant variant;
    TEventPublisher* publisher;
    int32_t extra;
};

// Appends what it receives to a log shared by all observers of a test, then
// runs an optional reaction.
class TRecorder : public TEventObserver
{
public:
    TRecorder(const char* name, std::vector<TReceived>* log)
        : TEventObserver(name)
        , log(log)
    {
    }

    void onObservedEvent(int32_t eventNumber, int64_t value, double number, int64_t value2, const QVariant& variant,
                         TEventPublisher* publisher, int32_t extra) override
    {
        log->push_back({name.toStdString(), eventNumber, value, number, value2, variant, publisher, extra});
        if (reaction)
            reaction(eventNumber);
    }

    std::vector<TReceived>* log;
    std::function<void(int32_t)> reaction;
};

std::vector<std::string> Names(const std::vector<TReceived>& log)
{
    std::vector<std::string> names;
    for (const TReceived& r : log)
        names.push_back(r.observer + ":" + std::to_string(r.eventNumber));
    return names;
}

using TNames = std::vector<std::string>;

class EventPublisherTest : public ::testing::Test
{
public:
    void TearDown() override
    {
        for (TEventObserver* o : {&a, &b, &c})
            publisher.unsubscribeTarget(o);
    }

    std::vector<TReceived> log;
    TEventPublisher publisher{"TestPublisher", 7};
    TRecorder a{"a", &log};
    TRecorder b{"b", &log};
    TRecorder c{"c", &log};
};

} // namespace

TEST_F(EventPublisherTest, SubscriberGetsItsEventWithAllArgumentsAndNoOther)
{
    publisher.subscribe(nullptr, 61, &a);
    publisher.publishEvent(61, -7, 2.5, int64_t(1) << 40, QVariant(QStringLiteral("text")), nullptr, 33);
    publisher.publishEvent(62, 1);
    ASSERT_EQ(log.size(), 1u);
    const TReceived& r = log.front();
    EXPECT_EQ(r.observer, "a");
    EXPECT_EQ(r.eventNumber, 61);
    EXPECT_EQ(r.value, -7);
    EXPECT_EQ(r.number, 2.5);
    EXPECT_EQ(r.value2, int64_t(1) << 40);
    EXPECT_EQ(r.variant, QVariant(QStringLiteral("text")));
    EXPECT_EQ(r.publisher, &publisher);
    EXPECT_EQ(r.extra, 33);
}

TEST_F(EventPublisherTest, EventWithoutSubscribersDoesNothing)
{
    TEventPublisher empty("Empty", 0);
    empty.publishEvent(5);
    publisher.publishEvent(5);
    EXPECT_TRUE(log.empty());
}

TEST_F(EventPublisherTest, EverySubscriberOfTheEventIsToldOnce)
{
    publisher.subscribe(nullptr, 61, &a);
    publisher.subscribe(nullptr, 61, &b);
    publisher.subscribe(nullptr, 61, &c);
    publisher.subscribe(nullptr, 61 + 13, &c); // another event, maybe the same bucket
    publisher.publishEvent(61);
    // A run keeps its first member; later ones go in behind it, newest first.
    EXPECT_EQ(Names(log), (TNames{"a:61", "c:61", "b:61"}));
}

TEST_F(EventPublisherTest, UnsubscribingDuringDeliveryIsHonoured)
{
    const struct
    {
        const char* what;
        std::function<void(EventPublisherTest&)> react; // installed on a
        TNames expected;
    } cases[] = {
        {"a removes b before b's turn",
         [](EventPublisherTest& t) { t.publisher.unsubscribe(61, &t.b); },
         {"a:61"}},
        {"a removes itself",
         [](EventPublisherTest& t) { t.publisher.unsubscribe(61, &t.a); },
         {"a:61", "b:61"}},
        {"a removes every subscription of b",
         [](EventPublisherTest& t) { t.publisher.unsubscribeTarget(&t.b); },
         {"a:61"}},
        {"a removes b's subscription object",
         [](EventPublisherTest& t) { t.publisher.removeSubscription(t.publisher.findSubscription(61, &t.b)); },
         {"a:61"}},
    };
    for (const auto& c : cases) {
        log.clear();
        publisher.unsubscribeTarget(&a);
        publisher.unsubscribeTarget(&b);
        publisher.subscribe(nullptr, 61, &a);
        publisher.subscribe(nullptr, 61, &b);
        a.reaction = [this, &c](int32_t) { c.react(*this); };
        publisher.publishEvent(61);
        EXPECT_EQ(Names(log), c.expected) << c.what;
        EXPECT_EQ(publisher.subscriptions().compareArg, 0) << c.what;
    }
}

TEST_F(EventPublisherTest, SubscriptionMadeDuringDeliveryWaitsForTheNextEvent)
{
    publisher.subscribe(nullptr, 61, &a);
    a.reaction = [this](int32_t) {
        if (!publisher.findSubscription(61, &b))
            publisher.subscribe(nullptr, 61, &b);
    };
    publisher.publishEvent(61);
    EXPECT_EQ(Names(log), (TNames{"a:61"}));
    publisher.publishEvent(61);
    EXPECT_EQ(Names(log), (TNames{"a:61", "a:61", "b:61"}));
}

TEST_F(EventPublisherTest, ExcludedObserverIsNotTold)
{
    publisher.subscribe(nullptr, 61, &a);
    publisher.subscribe(nullptr, 61, &b);
    publisher.observeAll(&b);
    publisher.observeAll(&c);
    publisher.publishEvent(61, 0, 0.0, 0, QVariant(), &b);
    EXPECT_EQ(Names(log), (TNames{"a:61", "c:61"}));
}

TEST_F(EventPublisherTest, AllEventsObserversFollowTheNumberedSubscribers)
{
    publisher.observeAll(&c);
    publisher.observeAll(&b);
    publisher.subscribe(nullptr, 61, &a);
    publisher.publishEvent(61);
    publisher.publishEvent(5);
    EXPECT_EQ(Names(log), (TNames{"a:61", "c:61", "b:61", "c:5", "b:5"}));
}

TEST_F(EventPublisherTest, AllEventsObserverRemovedDuringDeliveryIsSkipped)
{
    TVirtualNotificationSubscription* ofB = publisher.observeAll(&b);
    publisher.observeAll(&a);
    publisher.observeAll(&c);
    b.reaction = [this](int32_t) { publisher.unsubscribeTarget(&a); };
    publisher.publishEvent(1);
    EXPECT_EQ(Names(log), (TNames{"b:1", "c:1"}));
    log.clear();
    b.reaction = nullptr;
    c.reaction = [this, ofB](int32_t) { publisher.removeAllEventsSubscription(ofB); };
    publisher.publishEvent(2);
    publisher.publishEvent(3);
    EXPECT_EQ(Names(log), (TNames{"b:2", "c:2", "c:3"}));
}

TEST_F(EventPublisherTest, UnsubscribeMatchesNumberAndTarget)
{
    publisher.subscribe(nullptr, 61, &a);
    publisher.subscribe(nullptr, 61, &b);
    publisher.subscribe(nullptr, 62, &a);

    publisher.unsubscribe(61, &c); // never subscribed
    EXPECT_EQ(publisher.subscriptions().count, 3);
    EXPECT_EQ(publisher.findSubscription(61, &c), nullptr);

    TVirtualNotificationSubscription* found = publisher.findSubscription(61, &b);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->target, &b);
    EXPECT_EQ(found->eventNumber, 61);

    publisher.unsubscribe(61, &a);
    EXPECT_EQ(publisher.findSubscription(61, &a), nullptr);
    EXPECT_NE(publisher.findSubscription(62, &a), nullptr);
    EXPECT_NE(publisher.findSubscription(61, &b), nullptr);
    EXPECT_EQ(publisher.subscriptions().compareArg, 0);
}

TEST_F(EventPublisherTest, UnsubscribeTargetCountsBothKinds)
{
    publisher.subscribe(nullptr, 1, &a);
    publisher.subscribe(nullptr, 2, &a);
    publisher.subscribe(nullptr, 2, &b);
    publisher.observeAll(&a);
    EXPECT_EQ(publisher.unsubscribeTarget(&a), 3);
    EXPECT_EQ(publisher.unsubscribeTarget(&a), 0);
    publisher.publishEvent(2);
    publisher.publishEvent(1);
    EXPECT_EQ(Names(log), (TNames{"b:2"}));
}

TEST_F(EventPublisherTest, InactiveSubscriptionIsNotTold)
{
    publisher.subscribe(nullptr, 61, &a)->active = false;
    publisher.subscribe(nullptr, 61, &b);
    publisher.publishEvent(61);
    EXPECT_EQ(Names(log), (TNames{"b:61"}));
}

TEST_F(EventPublisherTest, NestedPublishingFromAnObserver)
{
    publisher.subscribe(nullptr, 1, &a);
    publisher.subscribe(nullptr, 1, &b);
    publisher.subscribe(nullptr, 2, &c);
    publisher.subscribe(nullptr, 2, &b);
    a.reaction = [this](int32_t number) {
        if (number == 1)
            publisher.publishEvent(2);
    };
    publisher.publishEvent(1);
    EXPECT_EQ(Names(log), (TNames{"a:1", "c:2", "b:2", "b:1"}));
    EXPECT_EQ(publisher.subscriptions().compareArg, 0);
}

TEST_F(EventPublisherTest, ThrowingObserverEndsThePublicationOnly)
{
    publisher.subscribe(nullptr, 61, &a);
    publisher.subscribe(nullptr, 61, &b);
    publisher.observeAll(&c);
    a.reaction = [](int32_t) { throw std::runtime_error("observer failed"); };
    EXPECT_NO_THROW(publisher.publishEvent(61));
    EXPECT_EQ(Names(log), (TNames{"a:61"}));
    EXPECT_EQ(publisher.subscriptions().compareArg, 0);
    a.reaction = nullptr;
    publisher.publishEvent(61);
    EXPECT_EQ(Names(log), (TNames{"a:61", "a:61", "b:61", "c:61"}));
}

TEST_F(EventPublisherTest, ManySubscriptionsSurviveGrowthOfTheMap)
{
    TEventPublisher small("Small", 0);
    std::vector<std::unique_ptr<TRecorder>> observers;
    for (int i = 0; i < 100; ++i) {
        observers.push_back(std::make_unique<TRecorder>("o", &log));
        small.subscribe(nullptr, i % 10, observers.back().get());
    }
    for (int number = 0; number < 10; ++number)
        small.publishEvent(number);
    EXPECT_EQ(log.size(), 100u);
    for (const auto& o : observers)
        small.unsubscribeTarget(o.get());
}

TEST(EventPublisherLifetimeTest, SubscriptionsLeftBehindAreReportedUnlessAutoRemoved)
{
    const struct
    {
        bool autoRemove;
        std::vector<QString> expected;
    } cases[] = {
        {true, {}},
        {false, {QStringLiteral("TEventPublisher name: Notifier"), QStringLiteral("61")}},
    };
    QLoggingCategory::setFilterRules(QStringLiteral("Log.CustomEvent.info=true"));
    for (const auto& c : cases) {
        std::vector<TReceived> log;
        TRecorder observer("late", &log);
        TLogCapture capture;
        {
            TEventPublisher publisher("Notifier", 3);
            publisher.subscribe(nullptr, 61, &observer, c.autoRemove);
            publisher.observeAll(&observer);
        }
        std::vector<QString> texts;
        for (const TCapturedMessage& m : capture.take()) {
            EXPECT_EQ(m.category, "Log.CustomEvent");
            texts.push_back(m.text);
        }
        EXPECT_EQ(texts, c.expected) << "autoRemove " << c.autoRemove;
    }
    QLoggingCategory::setFilterRules(QString());
}

TEST(EventPublisherLifetimeTest, ChainRemovesItsSubscriptionsWhilePublisherLives)
{
    std::vector<TReceived> log;
    TRecorder observer("chained", &log);
    TRecorder other("other", &log);
    TEventPublisher publisher("P", 7);
    TSubscriptionChain chain;
    publisher.subscribe(&chain, 1, &observer);
    publisher.subscribe(&chain, 2, &observer);
    publisher.subscribe(nullptr, 1, &other);
    ASSERT_NE(chain.first, nullptr);
    EXPECT_EQ(chain.first->eventNumber, 2);
    EXPECT_EQ(chain.first->chainNext->eventNumber, 1);

    chain.clear();
    EXPECT_EQ(chain.first, nullptr);
    EXPECT_EQ(publisher.subscriptions().count, 1);
    publisher.publishEvent(1);
    publisher.publishEvent(2);
    EXPECT_EQ(Names(log), (TNames{"other:1"}));
    publisher.unsubscribeTarget(&other);
}

TEST(EventPublisherLifetimeTest, ChainOfADestroyedPublisherTouchesNothing)
{
    std::vector<TReceived> log;
    TRecorder observer("chained", &log);
    TSubscriptionChain chain;
    {
        TEventPublisher publisher("Gone", 3);
        publisher.subscribe(&chain, 1, &observer, true);
        publisher.subscribe(&chain, 2, &observer, true);
    }
    chain.clear();
    EXPECT_EQ(chain.first, nullptr);
}

TEST(EventPublisherLifetimeTest, ChainStopsAtASubscriptionRemovedByOtherMeans)
{
    std::vector<TReceived> log;
    TRecorder observer("chained", &log);
    TEventPublisher publisher("P", 7);
    TSubscriptionChain chain;
    publisher.subscribe(&chain, 1, &observer);
    publisher.subscribe(&chain, 2, &observer);
    publisher.subscribe(&chain, 3, &observer);
    publisher.unsubscribe(3, &observer); // the chain's first
    chain.clear();
    EXPECT_EQ(chain.first, nullptr);
    // What the chain could no longer reach is still registered.
    EXPECT_EQ(publisher.subscriptions().count, 2);
    publisher.unsubscribeTarget(&observer);
}

TEST(EventPublisherLifetimeTest, RemovingAnUnregisteredSubscriptionDoesNothing)
{
    std::vector<TReceived> log;
    TRecorder observer("o", &log);
    TEventPublisher publisher("P", 7);
    TVirtualNotificationSubscription stray(1, &observer);
    publisher.subscribe(nullptr, 1, &observer);
    publisher.removeSubscription(&stray);
    publisher.removeSubscription(nullptr);
    publisher.removeAllEventsSubscription(&stray);
    publisher.removeAllEventsSubscription(nullptr);
    EXPECT_EQ(publisher.subscriptions().count, 1);
    publisher.unsubscribeTarget(&observer);
}

TEST(EventPublisherLifetimeTest, BaseHandlersWarnOnce)
{
    ExpectInFreshProcess([]() -> std::string {
        TLogCapture capture;
        TEventObserver plain("plain");
        TEventPublisher publisher("P", 3);
        publisher.subscribe(nullptr, 4, &plain);
        publisher.publishEvent(4);
        publisher.publishEvent(4);
        TEventSubscription bare(4);
        bare.notify(TEventArguments());
        bare.notify(TEventArguments());
        publisher.unsubscribeTarget(&plain);
        std::vector<QString> expected = {QStringLiteral("onObservedEvent (201)"),
                                         QStringLiteral("notifiyOneObserver (245)")};
        std::string failures;
        const std::vector<TCapturedMessage> messages = capture.take();
        if (messages.size() != expected.size())
            return std::to_string(messages.size()) + " messages\n";
        for (size_t i = 0; i < messages.size(); ++i) {
            if (messages[i].text != expected[i] || messages[i].category != "Log.NoGoZone")
                failures += messages[i].text.toStdString() + "\n";
        }
        return failures;
    });
}

TEST(EventSubscriptionTest, ComparisonHonoursTheArgument)
{
    TEventObserver x("x");
    TEventObserver y("y");
    const TEventSubscription plain(5);
    const TVirtualNotificationSubscription toX(5, &x);
    const TVirtualNotificationSubscription toY(5, &y);
    const TVirtualNotificationSubscription otherNumber(6, &x);
    const struct
    {
        const char* what;
        const TEventSubscription& stored;
        const TEventSubscription& probe;
        int64_t arg;
        int32_t result;
    } cases[] = {
        {"same number, any kind, argument 1", toX, plain, 1, 0},
        {"same number, other target, argument 1", toX, toY, 1, 0},
        {"kinds differ, argument 0", toX, plain, 0, 1},
        {"plain against virtual, argument 0", plain, toX, 0, 1},
        {"targets differ, argument 0", toX, toY, 0, 1},
        {"same target, argument 0", toX, TVirtualNotificationSubscription(5, &x), 0, 0},
        {"numbers differ, argument 1", otherNumber, plain, 1, 1},
        {"numbers differ, argument 0", otherNumber, toX, 0, 1},
        {"targets differ, argument 2", toX, toY, 2, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.stored.obj_compare(c.probe, c.arg), c.result) << c.what;
        EXPECT_EQ(c.stored.obj_isEqual(c.probe, c.arg), c.result == 0) << c.what;
    }
    EXPECT_EQ(plain.obj_getHashedValue(), 5u);
    EXPECT_EQ(plain.subscriptionKind, 0);
    EXPECT_EQ(toX.subscriptionKind, 2);
    EXPECT_TRUE(toX.active);
}

TEST(EventPublisherNameTest, EventNameIsTheDecimalNumber)
{
    TEventPublisher publisher("P", 1);
    EXPECT_EQ(publisher.eventName(61), QByteArray("61"));
    EXPECT_EQ(publisher.eventName(-3), QByteArray("-3"));
    EXPECT_EQ(publisher.name(), QByteArray("P"));
}

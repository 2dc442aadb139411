#include "foundation/events/functor_event.h"

#include "foundation/threads/thread_context.h"
#include "tests/support/pump_until.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Stands in for the application object's custom-event handler.
class TApplicationStandIn : public QObject
{
public:
    TApplicationStandIn() { QCoreApplication::instance()->installEventFilter(this); }
    ~TApplicationStandIn() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && ExecuteFunctorEvent(event)) {
            ++handled;
            accepted = accepted && event->isAccepted();
            return true;
        }
        return false;
    }

    int handled = 0;
    bool accepted = true;
};

TEST(FunctorEventTest, OneRegisteredTypeForEveryFunctorEvent)
{
    const EvFunctor a;
    const EvFunctor b([] {});
    EXPECT_EQ(a.type(), b.type());
    EXPECT_EQ(a.type(), EvFunctor::functorType());
    EXPECT_GE(int(a.type()), int(QEvent::User));
    EXPECT_FALSE(a.callable);
    QEvent other(QEvent::User);
    EXPECT_FALSE(ExecuteFunctorEvent(&other));
}

TEST(FunctorEventTest, CallablesPostedFromAWorkerRunOnTheMainThreadInPostingOrder)
{
    TApplicationStandIn application;
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<bool> allOnMainThread{true};
    constexpr int kCount = 50;
    std::thread worker([&] {
        for (int i = 0; i < kCount; ++i) {
            PostToApplication(new EvFunctor([&, i] {
                allOnMainThread = allOnMainThread && IsMainThread();
                const std::lock_guard lock(mutex);
                order.push_back(i);
            }));
            if (i == kCount / 2)
                PostToApplication(new EvFunctor); // empty: accepted, does nothing
        }
    });
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return application.handled == kCount + 1; }));
    EXPECT_TRUE(allOnMainThread);
    EXPECT_TRUE(application.accepted);
    std::vector<int> expected(kCount);
    for (int i = 0; i < kCount; ++i)
        expected[size_t(i)] = i;
    EXPECT_EQ(order, expected);
}

TEST(FunctorEventTest, TheCallableIsDestroyedWithTheEvent)
{
    TApplicationStandIn application;
    auto token = std::make_shared<int>(7);
    std::weak_ptr<int> watch = token;
    PostToApplication(new EvFunctor([token] {}));
    token.reset();
    EXPECT_FALSE(watch.expired());
    ASSERT_TRUE(PumpUntil([&] { return application.handled == 1; }));
    EXPECT_TRUE(watch.expired());
}

} // namespace

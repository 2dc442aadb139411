#include "app_test_support.h"

#include "foundation/events/functor_event.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

#include <thread>

namespace {

class TCallTarget : public QObject
{
    Q_OBJECT

public:
    explicit TCallTarget(QList<QString>* journal = nullptr, const QString& name = {})
        : journal(journal)
        , name(name)
    {
        clock.start();
    }

    int calls = 0;
    int again = 0;
    qint64 lastMs = -1;
    bool onMainThread = false;
    QList<QString>* journal;
    QString name;
    QElapsedTimer clock;

public slots:
    void hit()
    {
        ++calls;
        lastMs = clock.elapsed();
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        if (journal)
            journal->append(name);
    }
    void hitAndAskAgain()
    {
        ++calls;
        if (again-- > 0)
            TheApplication()->callAsap(this, "hitAndAskAgain", 0);
    }
};

class TWork : public IAsynchroExecution
{
public:
    explicit TWork(int* done, bool* deleted)
        : done(done)
        , deleted(deleted)
    {
    }
    ~TWork() override { *deleted = true; }
    void execute() override { *done = QThread::currentThread() == QCoreApplication::instance()->thread() ? 1 : -1; }
    int* done;
    bool* deleted;
};

TEST(CallAsap, RequestsBeforeTheBatchYieldOneCall)
{
    TApplication* application = TheApplication();
    TCallTarget target;
    for (int i = 0; i < 10; ++i)
        application->callAsap(&target, "hit", 0);
    EXPECT_EQ(application->waitingAsapCallCount(), 1);
    RunEventsFor(10);
    EXPECT_EQ(target.calls, 1);
    EXPECT_EQ(application->waitingAsapCallCount(), 0);
}

TEST(CallAsap, DifferentTargetsRunInTheOrderAsked)
{
    QList<QString> journal;
    TCallTarget b(&journal, "b");
    TCallTarget a(&journal, "a");
    TheApplication()->callAsap(&b, "hit", 0);
    TheApplication()->callAsap(&a, "hit", 0);
    RunEventsFor(10);
    EXPECT_EQ(journal, (QList<QString>{"b", "a"}));
}

TEST(CallAsap, AskingAgainDuringTheBatchRunsInTheNextBatch)
{
    TCallTarget target;
    target.again = 1;
    TheApplication()->callAsap(&target, "hitAndAskAgain", 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(target.calls, 1) << "no loop within one batch";
    RunEventsFor(10);
    EXPECT_EQ(target.calls, 2);
}

TEST(CallAsap, DelayedRequestsCoalesceAndTheFirstDelayStands)
{
    TApplication* application = TheApplication();
    TCallTarget target;
    application->callAsap(&target, "hit", 4);
    RunEventsFor(40);
    application->callAsap(&target, "hit", 4);
    EXPECT_EQ(application->waitingDelayedCallCount(), 1);
    RunEventsFor(150);
    EXPECT_EQ(target.calls, 1);
    EXPECT_GE(target.lastMs, 95);
    EXPECT_LT(target.lastMs, 135) << "timed from the first request";
    EXPECT_EQ(application->waitingDelayedCallCount(), 0);
}

TEST(CallAsap, TargetDeletedBeforeItsTimerIsNeverCalled)
{
    TApplication* application = TheApplication();
    auto* target = new TCallTarget;
    application->callAsap(target, "hit", 3);
    delete target;
    RunEventsFor(40);
    EXPECT_EQ(application->waitingDelayedCallCount(), 0);
}

TEST(CallAsap, ImmediateAndDelayedListsAreSeparate)
{
    TApplication* application = TheApplication();
    TCallTarget target;
    application->callAsap(&target, "hit", 0);
    application->callAsap(&target, "hit", 4);
    EXPECT_EQ(application->waitingAsapCallCount(), 1);
    EXPECT_EQ(application->waitingDelayedCallCount(), 1);
    RunEventsFor(20);
    EXPECT_EQ(target.calls, 1);
    RunEventsFor(130);
    EXPECT_EQ(target.calls, 2);
}

TEST(CallAsap, WorkerThreadRequestsRunOnTheMainThread)
{
    TApplication* application = TheApplication();
    TCallTarget delayed;
    TCallTarget immediate;
    // A plain thread runs no event loop: its timers would never fire.
    std::thread worker([&] {
        application->callAsap(&delayed, "hit", 3);
        application->callAsap(&immediate, "hit", 0);
    });
    worker.join();
    RunEventsFor(60);
    EXPECT_EQ(delayed.calls, 1);
    EXPECT_TRUE(delayed.onMainThread);
    EXPECT_EQ(immediate.calls, 1);
    EXPECT_TRUE(immediate.onMainThread);
}

TEST(PostDelivery, WorkRunsOnTheMainThreadAndIsDeleted)
{
    int done = 0;
    bool deleted = false;
    std::thread worker([&] { TheApplication()->postDelivery(new TWork(&done, &deleted)); });
    worker.join();
    EXPECT_EQ(done, 0);
    RunEventsFor(20);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(deleted);
}

// Callables posted from any thread run on the main thread, in posting order.
TEST(PostToApplication, FunctorEventsRunOnTheMainThreadInOrder)
{
    QList<int> order;
    bool onMainThread = true;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            PostToApplication(new EvFunctor([&order, &onMainThread, i] {
                order.append(i);
                onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            }));
        }
    });
    worker.join();
    RunEventsFor(20);
    EXPECT_EQ(order, (QList<int>{0, 1, 2}));
    EXPECT_TRUE(onMainThread);
}

} // namespace

#include "deferred_calls_test.moc"

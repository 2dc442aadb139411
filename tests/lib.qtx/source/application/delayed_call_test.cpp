#include "lib.qtx/source/application/delayed_call.h"

#include <gtest/gtest.h>

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

namespace {

class TReceiver : public QObject
{
    Q_OBJECT

public:
    int calls = 0;
    QList<TPostedCall> posted;
    QVariantList arguments;
    QObject* subject = nullptr;
    QElapsedTimer clock;
    qint64 lastCallMs = -1;

public slots:
    void ping()
    {
        ++calls;
        lastCallMs = clock.isValid() ? clock.elapsed() : -1;
    }
    void take(const TPostedCall& call) { posted.append(call); }
    void proc(const TAsynchroProcedure& procedure)
    {
        ++calls;
        arguments = procedure.arguments;
        subject = procedure.subject.data();
    }
    void number(int value) { arguments.append(value); }
    void text(const QString& value) { arguments.append(value); }
};

void RunEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(DelayedCall, DelayCodesMapToMilliseconds)
{
    const std::pair<int, int> table[] = {{1, 0},     {2, 1},     {3, 10},    {4, 100},   {5, 1000},
                                         {6, 2000},  {7, 0},     {999, 0},   {-5, 0},    {1000, 0},
                                         {1300, 300}, {1400, 400}, {2000, 1000}};
    for (const auto& [code, ms] : table)
        EXPECT_EQ(DelayCodeMilliseconds(code), ms) << code;
}

TEST(DelayedCall, CodeZeroPostsAndCodeOneStartsATimer)
{
    TReceiver receiver;
    EXPECT_EQ(DelayedCall(&receiver, "ping", 0), nullptr);
    EXPECT_EQ(receiver.calls, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.calls, 1);

    TSingleShotTimer* timer = DelayedCall(&receiver, "ping", 1);
    ASSERT_NE(timer, nullptr);
    const QPointer<TSingleShotTimer> guard(timer);
    RunEventsFor(20);
    EXPECT_EQ(receiver.calls, 2);
    EXPECT_TRUE(guard.isNull()) << "the timer deletes itself after firing";

    EXPECT_EQ(DelayedCall(nullptr, "ping", 1), nullptr);
}

TEST(DelayedCall, DelaysWaitTheirTime)
{
    TReceiver receiver;
    receiver.clock.start();
    DelayedCall(&receiver, "ping", 1300);
    RunEventsFor(150);
    EXPECT_EQ(receiver.calls, 0);
    RunEventsFor(400);
    ASSERT_EQ(receiver.calls, 1);
    EXPECT_GE(receiver.lastCallMs, 295);
}

TEST(DelayedCall, TimerTypeIsPreciseBelowTwoSeconds)
{
    TReceiver receiver;
    for (const auto& [ms, type] : {std::pair{1999, Qt::PreciseTimer}, std::pair{2000, Qt::CoarseTimer}}) {
        TSingleShotTimer* timer = MakeSingleShotTimer(ms, &receiver, SLOT(ping()));
        const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(timer);
        ASSERT_EQ(timers.size(), 1);
        EXPECT_EQ(timers.first().timerType, type) << ms;
        delete timer;
    }
    EXPECT_EQ(MakeSingleShotTimer(10, nullptr, SLOT(ping())), nullptr);
    EXPECT_EQ(MakeSingleShotTimer(10, &receiver, nullptr), nullptr);
}

TEST(DelayedCall, ReceiverDestroyedBeforeTheTimerLosesTheCall)
{
    auto* receiver = new TReceiver;
    const QPointer<TSingleShotTimer> timer = DelayedCall(receiver, "ping", 2);
    delete receiver;
    RunEventsFor(20);
    EXPECT_TRUE(timer.isNull());
}

TEST(PostedCallDriver, CodeZeroCallsWithoutArgumentOthersPassTheCall)
{
    TReceiver target;
    TReceiver object;
    auto* asap = new TPostedCallDriver(&target, "ping", TPostedCall{&object, "ping"});
    asap->schedule(0);
    auto* delayed = new TPostedCallDriver(&target, "take", TPostedCall{&object, "slotName"});
    delayed->schedule(1);
    RunEventsFor(20);
    EXPECT_EQ(target.calls, 1);
    ASSERT_EQ(target.posted.size(), 1);
    EXPECT_EQ(target.posted.first().target.data(), &object);
    EXPECT_EQ(target.posted.first().member, "slotName");
}

TEST(PostedCallDriver, DeletedEarlyTakesItsTimerAlong)
{
    TReceiver target;
    auto* driver = new TPostedCallDriver(&target, "take", TPostedCall{&target, "ping"});
    driver->schedule(2);
    const QPointer<TSingleShotTimer> timer = driver->timer;
    ASSERT_FALSE(timer.isNull());
    delete driver;
    EXPECT_TRUE(timer.isNull());
    RunEventsFor(20);
    EXPECT_TRUE(target.posted.isEmpty());
}

TEST(AsynchroProcedure, CarriesArgumentsAndSubjectAndDeletesItself)
{
    TReceiver target;
    QObject subject;
    auto* procedure = new TAsynchroProcedure(&target, "proc", &subject, {42, QStringLiteral("x")});
    const QPointer<TAsynchroProcedure> guard(procedure);
    procedure->schedule(0);
    RunEventsFor(10);
    EXPECT_EQ(target.calls, 1);
    EXPECT_EQ(target.arguments, (QVariantList{42, QStringLiteral("x")}));
    EXPECT_EQ(target.subject, &subject);
    EXPECT_TRUE(guard.isNull());
}

TEST(AsynchroProcedure, GoneTargetIsSkipped)
{
    auto* target = new TReceiver;
    auto* procedure = new TAsynchroProcedure(target, "proc", nullptr, {});
    const QPointer<TAsynchroProcedure> guard(procedure);
    procedure->schedule(3);
    delete target;
    RunEventsFor(30);
    EXPECT_TRUE(guard.isNull());
}

TEST(PostCall, OneArgumentCallsArriveInOrder)
{
    TReceiver receiver;
    EXPECT_TRUE(PostCall(&receiver, "number", 7));
    EXPECT_TRUE(PostCall(&receiver, "text", QStringLiteral("b")));
    EXPECT_FALSE(PostCall(nullptr, "number", 1));
    EXPECT_TRUE(receiver.arguments.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.arguments, (QVariantList{7, QStringLiteral("b")}));
}

} // namespace

#include "delayed_call_test.moc"

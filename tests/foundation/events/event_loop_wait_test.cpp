#include "foundation/events/event_loop.h"
#include "foundation/events/qt_connection_list.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <memory>

TEST(EventLoopWait, WaitMillisecondsRunsTheLoopForTheTime)
{
    bool delivered = false;
    QTimer::singleShot(0, QCoreApplication::instance(), [&delivered] { delivered = true; });
    QElapsedTimer timer;
    timer.start();
    WaitMilliseconds(30);
    EXPECT_TRUE(delivered);
    EXPECT_GE(timer.elapsed(), 25);
}

TEST(EventLoopWait, WaitUntilReturnsOnceTheConditionHolds)
{
    int checks = 0;
    WaitUntil([&checks] { return ++checks > 0; });
    EXPECT_EQ(checks, 1); // already true: no waiting step

    bool done = false;
    QTimer::singleShot(10, QCoreApplication::instance(), [&done] { done = true; });
    WaitUntil([&done] { return done; });
    EXPECT_TRUE(done);
}

TEST(EventLoopWait, DeferredDeletesHappenOnRequest)
{
    QPointer<QObject> object = new QObject;
    DeleteLater(object);
    EXPECT_FALSE(object.isNull());
    ProcessDeferredDeletes();
    EXPECT_TRUE(object.isNull());
    DeleteLater(nullptr); // accepted

    // As the deleter of a shared pointer.
    QPointer<QObject> shared;
    {
        std::shared_ptr<QObject> owner(new QObject, &DeleteLater);
        shared = owner.get();
    }
    EXPECT_FALSE(shared.isNull());
    ProcessDeferredDeletes();
    EXPECT_TRUE(shared.isNull());
}

TEST(QtConnectionList, DisconnectsAllWhenAskedAndWhenDestroyed)
{
    QObject source;
    int calls = 0;
    int names = 0;
    // Each new name emits objectNameChanged once.
    const auto emitSignal = [&source, &names] { source.setObjectName(QString::number(++names)); };
    {
        TQtConnectionList connections;
        connections << QObject::connect(&source, &QObject::objectNameChanged, [&calls] { ++calls; });
        connections.append(QObject::connect(&source, &QObject::objectNameChanged, [&calls] { calls += 10; }));
        EXPECT_EQ(connections.count(), 2);
        emitSignal();
        EXPECT_EQ(calls, 11);

        connections.disconnectAll();
        EXPECT_EQ(connections.count(), 0);
        emitSignal();
        EXPECT_EQ(calls, 11);

        connections << QObject::connect(&source, &QObject::objectNameChanged, [&calls] { ++calls; });
    }
    emitSignal();
    EXPECT_EQ(calls, 11);
}

#include "foundation/tasks/main_thread_message.h"

#include "foundation/logging/log_categories.h"
#include "foundation/threads/thread_context.h"
#include "foundation/threads/thread_event.h"
#include "tests/support/log_capture.h"
#include "tests/support/pump_until.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// What ran, in order, on which thread.
struct TRunLog
{
    std::mutex mutex;
    std::vector<QString> entries;
    bool allOnMainThread = true;

    void add(const QString& entry)
    {
        std::lock_guard lock(mutex);
        entries.push_back(entry);
        allOnMainThread = allOnMainThread && IsMainThread();
    }
    std::vector<QString> taken()
    {
        std::lock_guard lock(mutex);
        return entries;
    }
};

class TRecordingMessage : public AMainThreadTaskMessage
{
public:
    TRecordingMessage(TRunLog& log, QString name, int32_t autoDelete, std::function<void()> work = {})
        : AMainThreadTaskMessage(autoDelete)
        , m_log(log)
        , m_name(std::move(name))
        , m_work(std::move(work))
    {
        ++alive;
    }
    ~TRecordingMessage() override { --alive; }

    void execute() override
    {
        m_log.add(m_name);
        if (m_work)
            m_work();
        m_log.add(m_name + " end");
        executed = true;
    }

    static inline std::atomic<int> alive{0};
    std::atomic<bool> executed{false};

private:
    TRunLog& m_log;
    QString m_name;
    std::function<void()> m_work;
};

// Stands in for the application's custom-event handler: runs the pending
// list for each event and keeps what a message threw.
class TMainThreadApplicationStandIn : public QObject
{
public:
    TMainThreadApplicationStandIn() { QCoreApplication::instance()->installEventFilter(this); }
    ~TMainThreadApplicationStandIn() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != QCoreApplication::instance() || event->type() != EvExecuteMainThreadTaskMessages::registeredType())
            return false;
        ++events;
        try {
            ExecutePendingMainThreadTaskMessages();
        } catch (const std::exception& exception) {
            errors.push_back(QString::fromUtf8(exception.what()));
        }
        return true;
    }

    int events = 0;
    std::vector<QString> errors;
};

class MainThreadMessageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoreApplication::processEvents(); // nothing left from other tests
        TRecordingMessage::alive = 0;
    }
    void TearDown() override { EXPECT_EQ(TRecordingMessage::alive, 0) << "a message was leaked"; }

    TMainThreadApplicationStandIn app;
    TRunLog log;
};

TEST_F(MainThreadMessageTest, PostedOnTheMainThreadRunsAtOnceWithoutEvent)
{
    PostMainThreadTaskMessage(new TRecordingMessage(log, "a", 1), 1);
    EXPECT_EQ(log.taken(), (std::vector<QString>{"a", "a end"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(app.events, 0);
}

TEST_F(MainThreadMessageTest, MessagesFromOneWorkerRunInOrderOnce)
{
    std::thread worker([&] {
        for (const char* name : {"1", "2", "3"})
            PostMainThreadTaskMessage(new TRecordingMessage(log, name, 1), 1);
    });
    worker.join(); // the three events are all waiting now
    EXPECT_TRUE(log.taken().empty());
    ASSERT_TRUE(PumpUntil([&] { return app.events == 3; }));
    EXPECT_EQ(log.taken(), (std::vector<QString>{"1", "1 end", "2", "2 end", "3", "3 end"}));
    EXPECT_TRUE(log.allOnMainThread);
}

TEST_F(MainThreadMessageTest, MessagesFromSeveralWorkersRunOnceInEachPostersOrder)
{
    constexpr int kWorkers = 4;
    constexpr int kEach = 50;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < kEach; ++i)
                PostMainThreadTaskMessage(new TRecordingMessage(log, QString("%1:%2").arg(w).arg(i), 1), 1);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    ASSERT_TRUE(PumpUntil([&] { return app.events == kWorkers * kEach; }));
    std::vector<int> next(kWorkers, 0);
    int count = 0;
    for (const QString& entry : log.taken()) {
        if (entry.endsWith(" end"))
            continue;
        const QStringList parts = entry.split(':');
        const int w = parts[0].toInt();
        EXPECT_EQ(parts[1].toInt(), next[w]++) << "out of order: " << entry.toStdString();
        ++count;
    }
    EXPECT_EQ(count, kWorkers * kEach);
    EXPECT_TRUE(log.allOnMainThread);
}

TEST_F(MainThreadMessageTest, MessagePostedFromAMessageRunsInsideIt)
{
    std::thread worker([&] {
        PostMainThreadTaskMessage(new TRecordingMessage(log, "outer", 1, [&] {
            PostMainThreadTaskMessage(new TRecordingMessage(log, "inner", 1), 1);
        }), 1);
    });
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return app.events == 1; }));
    EXPECT_EQ(log.taken(), (std::vector<QString>{"outer", "inner", "inner end", "outer end"}));
}

TEST_F(MainThreadMessageTest, LocalEventLoopInsideAMessageDoesNotRunTheList)
{
    int eventsSeenInside = 0;
    std::thread worker([&] {
        PostMainThreadTaskMessage(new TRecordingMessage(log, "A", 1, [&] {
            // The second event is delivered here; its pass must return at once.
            QCoreApplication::sendPostedEvents();
            eventsSeenInside = app.events;
        }), 1);
        PostMainThreadTaskMessage(new TRecordingMessage(log, "B", 1), 1);
    });
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return app.events == 2 && log.taken().size() == 4; }));
    EXPECT_EQ(eventsSeenInside, 2);
    EXPECT_EQ(log.taken(), (std::vector<QString>{"A", "A end", "B", "B end"}));
}

TEST_F(MainThreadMessageTest, WaitingPosterResumesAfterExecuteReturned)
{
    TRecordingMessage message(log, "waited", 0, [&] { QThread::msleep(20); });
    std::atomic<bool> resumed{false};
    bool executedWhenResumed = false;
    std::thread worker([&] {
        PostMainThreadTaskMessageAndWait(message);
        executedWhenResumed = message.executed;
        resumed = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return resumed.load(); }));
    worker.join();
    EXPECT_TRUE(executedWhenResumed);
    EXPECT_EQ(TRecordingMessage::alive, 1); // autoDelete 0: still the poster's
    EXPECT_EQ(message.completionEvent, nullptr);
}

TEST_F(MainThreadMessageTest, WaitingPosterReturnsWhenTheMessageThrows)
{
    TRecordingMessage message(log, "throws", 0, [] { throw std::runtime_error("failed"); });
    std::atomic<bool> resumed{false};
    std::thread worker([&] {
        PostMainThreadTaskMessageAndWait(message);
        resumed = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return resumed.load(); }));
    worker.join();
    EXPECT_EQ(app.errors, std::vector<QString>{"failed"});
}

TEST_F(MainThreadMessageTest, ThrowingMessageLeavesTheRestForTheNextEvent)
{
    std::thread worker([&] {
        PostMainThreadTaskMessage(new TRecordingMessage(log, "bad", 1, [] { throw std::runtime_error("bad"); }), 1);
        PostMainThreadTaskMessage(new TRecordingMessage(log, "good", 1), 1);
    });
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return app.events == 2; }));
    EXPECT_EQ(app.errors, std::vector<QString>{"bad"});
    EXPECT_EQ(log.taken(), (std::vector<QString>{"bad", "good", "good end"}));
    // The self-owning message that threw was deleted too (checked in TearDown).
}

TEST_F(MainThreadMessageTest, WaitingOnTheMainThreadRunsDirectly)
{
    TRecordingMessage message(log, "direct", 0);
    PostMainThreadTaskMessageAndWait(message);
    EXPECT_TRUE(message.executed);
    QCoreApplication::processEvents();
    EXPECT_EQ(app.events, 0);
}

TEST_F(MainThreadMessageTest, FlowLogNamesEachMessage)
{
    auto& flow = const_cast<QLoggingCategory&>(LogFlow());
    const bool wasEnabled = flow.isInfoEnabled();
    flow.setEnabled(QtInfoMsg, true);
    TLogCapture capture;
    PostMainThreadTaskMessage(new TRecordingMessage(log, "x", 1), 1);
    PostMainThreadTaskMessage(new TRecordingMessage(log, "y", 1), 1);
    flow.setEnabled(QtInfoMsg, wasEnabled);

    int will = 0;
    int finished = 0;
    for (const TCapturedMessage& message : capture.take()) {
        if (message.category != "Log.Flow")
            continue;
        EXPECT_TRUE(message.text.contains("TRecordingMessage")) << message.text.toStdString();
        will += message.text.startsWith("Will Process ");
        finished += message.text.startsWith("Finished Processed ");
    }
    EXPECT_EQ(will, 2);
    EXPECT_EQ(finished, 2);
}

TEST(ExecuteEventTest, TypeIsRegisteredOnce)
{
    const QEvent::Type type = EvExecuteMainThreadTaskMessages::registeredType();
    EXPECT_GE(int(type), int(QEvent::User));
    EXPECT_EQ(EvExecuteMainThreadTaskMessages::registeredType(), type);
    EXPECT_EQ(EvExecuteMainThreadTaskMessages().type(), type);
}

} // namespace

#include "lib.qtx/source/application/background_tasks.h"

#include "foundation/threads/thread.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>


#include <atomic>
#include <memory>
#include <thread>

namespace {

// Progress is what the worker last reported.
class TWorkerController : public ABackgroundTaskController
{
public:
    explicit TWorkerController(const QString& name, bool visible = true, QObject* owner = nullptr,
                               bool notifyWhenDone = false)
        : ABackgroundTaskController(owner, nullptr, {}, name, visible, notifyWhenDone)
    {
    }
    double progress() const override { return reportedProgress().first; }
    void onCancelRequested() override { ++cancelRequests; }
    void retire() override
    {
        ABackgroundTaskController::retire();
        ++retireCalls;
    }

    int cancelRequests = 0;
    int retireCalls = 0;
};

std::shared_ptr<TWorkerController> MakeController(const QString& name, bool visible = true, QObject* owner = nullptr,
                                                  bool notifyWhenDone = false)
{
    auto* controller = new TWorkerController(name, visible, owner, notifyWhenDone);
    return std::static_pointer_cast<TWorkerController>(
        std::shared_ptr<ABackgroundTaskController>(MakeBackgroundTaskControllerPtr(controller)));
}

QString Cell(const TBackgroundTaskListModel& model, int row, int column)
{
    return model.data(model.index(row, column), Qt::DisplayRole).toString();
}

// A model with one visible row for the controller.
struct TModelWithRow
{
    explicit TModelWithRow(const QString& name = QStringLiteral("Render"))
        : controller(MakeController(name))
    {
        model.registerController(controller);
        PumpUntil([this] { return model.rowCount() == 1; });
    }

    TBackgroundTaskListModel model;
    std::shared_ptr<TWorkerController> controller;
};

// A worker thread whose body runs until released.
class TBlockedWorker
{
public:
    TBlockedWorker()
        : thread(new TThread("BackgroundTaskWorker"))
    {
        thread->setEntryFunction(nullptr, [this] {
            while (!release.load())
                QThread::msleep(1);
        });
        thread->startWithPriority(kNormalThreadPriority);
    }
    // Ends the body and destroys the thread object.
    void finish()
    {
        release = true;
        delete thread;
        thread = nullptr;
    }
    ~TBlockedWorker()
    {
        if (thread)
            finish();
    }

    std::atomic<bool> release{false};
    TThread* thread;
};

// Counts the emissions of a signal.
struct TSignalCount
{
    template <typename Sender, typename Signal>
    TSignalCount(Sender* sender, Signal signal)
    {
        QObject::connect(sender, signal, &context, [this] { ++n; });
    }
    int count() const { return n; }

    QObject context;
    int n = 0;
};

} // namespace

TEST(BackgroundTasks, AWorkerReportsProgressAndLearnsOfSuspendAndCancel)
{
    TModelWithRow fixture;
    TBackgroundTaskListModel& model = fixture.model;
    const std::shared_ptr<TWorkerController> controller = fixture.controller;

    std::atomic<int> reports{0};
    std::atomic<bool> sawCancel{false};
    std::thread worker([&] {
        for (int step = 1; step <= 1000000; ++step) {
            controller->waitWhilePaused();
            if (controller->reportProgress(step / 1000000.0)) {
                sawCancel = true;
                return;
            }
            ++reports;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });

    ASSERT_TRUE(PumpUntil([&] { return reports.load() > 10; }));
    model.refresh();
    EXPECT_GT(controller->progress(), 0.0);
    EXPECT_EQ(Cell(model, 0, TBackgroundTaskListModel::StatusColumn), QString());

    model.setSuspended(controller, false);
    EXPECT_TRUE(controller->isSuspended());
    EXPECT_EQ(Cell(model, 0, TBackgroundTaskListModel::StatusColumn), QStringLiteral("Suspended"));
    const int whileSuspended = reports.load();
    PumpFor(std::chrono::milliseconds(30));
    EXPECT_LE(reports.load(), whileSuspended + 1) << "a suspended worker goes on";

    // The cancel wakes the suspended worker, which learns of it with its next report.
    model.cancel(controller);
    worker.join();
    EXPECT_TRUE(sawCancel.load());
    EXPECT_TRUE(controller->isCancelled());
    EXPECT_EQ(controller->cancelRequests, 1);
    EXPECT_EQ(Cell(model, 0, TBackgroundTaskListModel::StatusColumn), QStringLiteral("Cancelled..."));

    // Cancelling again changes nothing; a cancelled task is not resumed.
    model.cancel(controller);
    model.setSuspended(controller, true);
    EXPECT_EQ(controller->cancelRequests, 1);
}

TEST(BackgroundTasks, AVisibleControllerBecomesARowOnTheMainThreadOnly)
{
    TBackgroundTaskListModel model;
    TSignalCount some(&model, &TBackgroundTaskListModel::signalSomeBackgroundTasks);
    TSignalCount attention(&model, &TBackgroundTaskListModel::signalAttentionableTaskController);
    const auto controller = MakeController(QStringLiteral("Saving"));

    std::thread([&] { model.registerController(controller); }).join();
    EXPECT_EQ(model.rowCount(), 0) << "inserted before the main thread ran the queued call";
    ASSERT_TRUE(PumpUntil([&] { return model.rowCount() == 1; }));
    EXPECT_EQ(some.count(), 1);
    EXPECT_EQ(attention.count(), 1);
    EXPECT_EQ(Cell(model, 0, TBackgroundTaskListModel::NameColumn), QStringLiteral("Saving"));
}

TEST(BackgroundTasks, HiddenControllersAreNamedAfterTheVisibleOnes)
{
    TModelWithRow fixture(QStringLiteral("Visible"));
    const auto hidden = MakeController(QStringLiteral("Hidden"), false);
    fixture.model.registerController(hidden);
    PumpFor(std::chrono::milliseconds(10));

    EXPECT_EQ(fixture.model.rowCount(), 1);
    EXPECT_EQ(fixture.model.hiddenCount(), 1);
    QStringList names;
    EXPECT_TRUE(fixture.model.collectTaskNames(names));
    EXPECT_EQ(names, (QStringList{"Visible", "Hidden"}));
}

TEST(BackgroundTasks, DetailTextsOfTheName)
{
    struct TCase
    {
        const char* detail;
        const char* name;
        int emissions;
    };
    const TCase cases[] = {
        {"", "Render", 0},
        {"take 2", "Render (take 2)", 1},
    };
    for (const TCase& c : cases) {
        const auto controller = MakeController(QStringLiteral("Render"));
        TSignalCount renamed(controller.get(), &ABackgroundTaskController::signalNewName);
        controller->setDetail(QString::fromUtf8(c.detail));
        EXPECT_EQ(controller->name(), QString::fromUtf8(c.name)) << c.detail;
        EXPECT_EQ(renamed.count(), c.emissions) << c.detail;
    }
    // A second detail replaces the first rather than adding to it.
    const auto controller = MakeController(QStringLiteral("Render"));
    controller->setDetail(QStringLiteral("a"));
    controller->setDetail(QStringLiteral("b"));
    EXPECT_EQ(controller->name(), QStringLiteral("Render (b)"));
}

TEST(BackgroundTasks, ProgressCells)
{
    struct TCase
    {
        double progress;
        const char* percent;
    };
    const TCase cases[] = {
        {0.0, "0.00 %"},
        {0.123456, "12.35 %"},
        {0.99999, "100.00 %"},
        {1.0, "Finishing"},
        {1.5, "Finishing"},
    };
    TModelWithRow fixture;
    for (const TCase& c : cases) {
        fixture.controller->reportProgress(c.progress);
        EXPECT_EQ(Cell(fixture.model, 0, TBackgroundTaskListModel::PercentColumn), QString::fromUtf8(c.percent))
            << c.progress;
        EXPECT_DOUBLE_EQ(fixture.model.data(fixture.model.index(0, TBackgroundTaskListModel::BarColumn),
                                            Qt::DisplayRole)
                             .toDouble(),
                         c.progress);
    }
}

TEST(BackgroundTasks, CellsOutsideTheRowsAndTheCancelRole)
{
    TModelWithRow fixture;
    TBackgroundTaskListModel& model = fixture.model;
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DecorationRole).isValid());
    EXPECT_EQ(model.flags(model.index(1, 0)), Qt::NoItemFlags);
    EXPECT_EQ(model.flags(model.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_EQ(model.headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Progress %"));

    EXPECT_FALSE(model.setData(model.index(1, 0), true, TBackgroundTaskListModel::kCancelRole));
    EXPECT_FALSE(model.setData(model.index(0, 0), true, Qt::EditRole));
    EXPECT_FALSE(fixture.controller->isCancelled());
    EXPECT_TRUE(model.setData(model.index(0, 0), true, TBackgroundTaskListModel::kCancelRole));
    EXPECT_TRUE(fixture.controller->isCancelled());
}

TEST(BackgroundTasks, DestroyedWorkersAreRemovedAndFinishedInOnePass)
{
    TBackgroundTaskListModel model;
    int finishedNotifications = 0;
    model.setFinishNotifier([&](int, int) { ++finishedNotifications; });
    const auto first = MakeController(QStringLiteral("One"), true, nullptr, true);
    const auto second = MakeController(QStringLiteral("Two"), true, nullptr, true);
    const auto hidden = MakeController(QStringLiteral("Three"), false, nullptr, true);
    const auto unattached = MakeController(QStringLiteral("Starting"));
    for (const auto& c : {first, second, hidden, unattached})
        model.registerController(c);
    ASSERT_TRUE(PumpUntil([&] { return model.rowCount() == 3; }));

    TBlockedWorker a, b, c;
    first->attachThread(a.thread, &model);
    second->attachThread(b.thread, &model);
    hidden->attachThread(c.thread, &model);
    EXPECT_EQ(model.bySessionId(first->sessionId()), first);
    EXPECT_EQ(model.byThread(c.thread), hidden);
    EXPECT_TRUE(model.hasSessionId(hidden->sessionId()));

    TSignalCount noMore(&model, &TBackgroundTaskListModel::signalNoMoreBackgroundTasks);
    a.finish();
    b.finish();
    c.finish();
    ASSERT_TRUE(PumpUntil([&] { return model.rowCount() == 1 && model.hiddenCount() == 0; }));
    EXPECT_EQ(first->retireCalls, 1);
    EXPECT_EQ(second->retireCalls, 1);
    EXPECT_EQ(hidden->retireCalls, 1);
    EXPECT_EQ(finishedNotifications, 3);
    // A task whose worker is not attached yet is still starting: it stays.
    EXPECT_EQ(model.controllerAt(0), unattached);
    EXPECT_EQ(unattached->retireCalls, 0);
    EXPECT_EQ(noMore.count(), 0);
}

TEST(BackgroundTasks, ACancelledTaskEndsWithoutTheEndOfTaskNotification)
{
    TBackgroundTaskListModel model;
    int finishedNotifications = 0;
    model.setFinishNotifier([&](int, int) { ++finishedNotifications; });
    const auto controller = MakeController(QStringLiteral("One"), true, nullptr, true);
    model.registerController(controller);
    ASSERT_TRUE(PumpUntil([&] { return model.rowCount() == 1; }));
    TBlockedWorker worker;
    controller->attachThread(worker.thread, &model);
    TSignalCount noMore(&model, &TBackgroundTaskListModel::signalNoMoreBackgroundTasks);
    model.cancel(controller);
    worker.finish();
    ASSERT_TRUE(PumpUntil([&] { return model.rowCount() == 0; }));
    EXPECT_EQ(finishedNotifications, 0);
    EXPECT_EQ(noMore.count(), 1);
}

TEST(BackgroundTasks, AttentionEndsOnceSomeTimeAfterTheLastRowWent)
{
    TBackgroundTaskListModel model;
    const auto controller = MakeController(QStringLiteral("One"));
    model.registerController(controller);
    ASSERT_TRUE(PumpUntil([&] { return model.rowCount() == 1; }));
    TBlockedWorker worker;
    controller->attachThread(worker.thread, &model);
    worker.finish();
    ASSERT_TRUE(PumpUntil([&] { return model.rowCount() == 0; }));

    TSignalCount attentionEnded(&model, &TBackgroundTaskListModel::signalNoMoreAttentionableTaskController);
    model.idleRefresh();
    EXPECT_EQ(attentionEnded.count(), 0) << "at once after the removal";
    PumpFor(std::chrono::milliseconds(TBackgroundTaskListModel::kAttentionDelayMs + 50));
    model.idleRefresh();
    model.idleRefresh();
    EXPECT_EQ(attentionEnded.count(), 1);
}

TEST(BackgroundTasks, TheLeastAdvancedTaskOfADocumentDecidesForAllOfIt)
{
    QObject document;
    QObject otherDocument;
    QList<double> askedWith;
    TaskDocumentHooks().taskDecision = [&](QObject* master, TRemainingTimeEstimator&, int32_t) -> int32_t {
        if (master != &document)
            return kTaskNoDecision;
        return kTaskDecisionSuspend;
    };
    TBackgroundTaskListModel model;
    const auto ahead = MakeController(QStringLiteral("Ahead"), true, &document);
    const auto behind = MakeController(QStringLiteral("Behind"), true, &document);
    const auto other = MakeController(QStringLiteral("Other"), true, &otherDocument);
    for (const auto& c : {ahead, behind, other})
        model.registerController(c);
    ASSERT_TRUE(PumpUntil([&] { return model.rowCount() == 3; }));
    ahead->reportProgress(0.8);
    behind->reportProgress(0.2);
    other->reportProgress(0.5);

    model.refresh();
    EXPECT_EQ(model.refreshRate(), TBackgroundTaskListModel::kBusyRate);
    EXPECT_TRUE(ahead->isSuspended());
    EXPECT_TRUE(behind->isSuspended());
    EXPECT_FALSE(other->isSuspended());

    TaskDocumentHooks().taskDecision = {};
}

TEST(BackgroundTasks, DecisionCodesOfTaskStates)
{
    struct TCase
    {
        int32_t flags;
        int32_t decision;
    };
    const TCase cases[] = {
        {0, kTaskNoDecision},
        {kTaskRunning, kTaskDecisionRun},
        {kTaskSuspended, kTaskDecisionSuspend},
        {kTaskSuspended | kTaskCancelled, kTaskDecisionSuspend},
        {kTaskCancelled, kTaskDecisionCancel},
        {kTaskRunning | kTaskOptionAYes, kTaskDecisionRun},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DecisionCodeOfTaskState(c.flags), c.decision) << std::hex << c.flags;
}

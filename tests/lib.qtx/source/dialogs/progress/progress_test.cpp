#include "lib.qtx/source/dialogs/progress/progress_dialog.h"

#include "foundation/system/elapsed_time.h"
#include "foundation/system/exception.h"
#include "foundation/threads/thread.h"
#include "lib.qtx/source/application/preferred_answers.h"
#include "lib.qtx/source/dialogs/progress/scoped_progress_bar.h"
#include "lib.qtx/source/dialogs/progress/status_bar_progress.h"
#include "lib.qtx/source/dialogs/settings/scoped_state_tags.h"
#include "tests/lib.qtx/source/dialogs/dialog_test_support.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolButton>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

void ClickCancel(TProgressDialog* dialog)
{
    dialog->buttonBox()->button(QDialogButtonBox::Cancel)->click();
}

// ---- Scoped bars.

TEST(ScopedProgressBar, QuickOperationNeverShowsAWindow)
{
    TScopedProgressBar bar(nullptr, 100, QStringLiteral("Decoding file"), 1, 500, false);
    ASSERT_TRUE(bar.isActive());
    ASSERT_NE(bar.dialog(), nullptr);
    EXPECT_EQ(CurrentProgressDialog(), bar.dialog());
    const int64_t start = ElapsedMilliseconds();
    for (int64_t value = 0; value <= 100; ++value) {
        EXPECT_TRUE(bar.setProgress(value));
        QThread::msleep(1);
    }
    ASSERT_LT(ElapsedMilliseconds() - start, 450);
    EXPECT_FALSE(bar.dialog()->isVisible());
}

TEST(ScopedProgressBar, LongOperationShowsAfterTheDelay)
{
    TScopedProgressBar bar(nullptr, 100, QStringLiteral("Analyzing File"), 1, 50, false);
    ASSERT_TRUE(PumpUntil([&] { return bar.dialog()->isVisible(); }));
    EXPECT_EQ(bar.dialog()->progressLabel(0)->text(), QStringLiteral("<b>Analyzing File</b>"));
    EXPECT_TRUE(bar.dialog()->isModal());
}

TEST(ScopedProgressBar, InactiveBarsAlwaysGoOn)
{
    TScopedProgressBar noDialog(nullptr, 10, QStringLiteral("x"), 1, -1, false);
    EXPECT_FALSE(noDialog.isActive());
    EXPECT_EQ(noDialog.dialog(), nullptr);
    EXPECT_TRUE(noDialog.setProgress(5, true));
    EXPECT_EQ(CurrentProgressDialog(), nullptr);

    bool active = true;
    bool goOn = false;
    std::thread worker([&] {
        TScopedProgressBar onWorker(nullptr, 10, QStringLiteral("x"), 1, 0, false);
        active = onWorker.isActive();
        goOn = onWorker.setProgress(3, true);
    });
    worker.join();
    EXPECT_FALSE(active);
    EXPECT_TRUE(goOn);
}

TEST(ScopedProgressBar, NestedBarsReportToTheInnermostDialog)
{
    TScopedProgressBar outer(nullptr, 100, QStringLiteral("Outer"), 1, 10000, false);
    {
        TScopedProgressBar inner(nullptr, 10, QStringLiteral("Inner"), 1, 10000, false);
        EXPECT_EQ(CurrentScopedProgressBar(), &inner);
        EXPECT_EQ(CurrentProgressDialog(), inner.dialog());
        EXPECT_TRUE(SetCurrentProgress(10, false));
        EXPECT_EQ(inner.dialog()->progressBar(0)->value(), 10000);
        EXPECT_EQ(outer.dialog()->progressBar(0)->value(), 0);
    }
    EXPECT_EQ(CurrentScopedProgressBar(), &outer);
    EXPECT_EQ(CurrentProgressDialog(), outer.dialog());
    EXPECT_TRUE(SetCurrentProgress(50, false));
    EXPECT_EQ(outer.dialog()->progressBar(0)->value(), 5000);
    SetCurrentProgressBusy(true);
    EXPECT_TRUE(outer.dialog()->isBarBusy(0));
    SetCurrentProgressBusy(false);
    EXPECT_FALSE(outer.dialog()->isBarBusy(0));
}

TEST(ScopedProgressBar, CancelAnswersFalseOrUnwindsWithTheCancelException)
{
    TScopedProgressBar bar(nullptr, 100, QStringLiteral("Cancellable"), 1, 10000, false);
    EXPECT_TRUE(bar.setProgress(1));
    ClickCancel(bar.dialog());
    // The bar's dialog is only hidden while it is current.
    EXPECT_NE(bar.dialog(), nullptr);
    EXPECT_TRUE(IsProgressCancelled());
    EXPECT_FALSE(bar.setProgress(2));
    bool unwound = false;
    try {
        bar.setProgress(3, true);
    } catch (const TException& error) {
        unwound = error.message.isEmpty();
    }
    EXPECT_TRUE(unwound);
}

TEST(ScopedProgressBar, NotCancellableWithoutMode1)
{
    TScopedProgressBar bar(nullptr, 100, QStringLiteral("Fixed"), 0, 10000, false);
    EXPECT_FALSE(bar.dialog()->buttonBox()->isVisibleTo(bar.dialog()));
    bar.dialog()->reject();
    EXPECT_FALSE(IsProgressCancelled());
    EXPECT_TRUE(bar.setProgress(5));
}

TEST(ScopedProgressBar, StaticFunctionsWithoutADialog)
{
    ASSERT_EQ(CurrentProgressDialog(), nullptr);
    EXPECT_TRUE(SetCurrentProgress(5, true));
    SetCurrentProgressBusy(true);
    EXPECT_FALSE(IsProgressCancelled());
    // The cancel tag stands in for the dialog: a dialog that ends with a
    // cancel raises it on its thread.
    const TScopedStateTag<kProgressCancel_tag> tag(0);
    {
        TProgressDialog dialog(nullptr, true);
        dialog.setup(10, QStringLiteral("t"), true, true, false);
        dialog.reject();
    }
    EXPECT_TRUE(IsProgressCancelled());
}

// ---- The dialog.

TEST(ProgressDialog, NegativeValueMakesTheBarBusyUntilItIsReset)
{
    TProgressDialog dialog(nullptr, true);
    dialog.setup(100, QStringLiteral("Busy"), true, true, false);
    EXPECT_TRUE(dialog.setProgressValue(0, -1));
    EXPECT_TRUE(dialog.isBarBusy(0));
    dialog.setProgressValue(0, 100);
    EXPECT_TRUE(dialog.isBarBusy(0));
    EXPECT_TRUE(dialog.setBusy(0, false, false));
    dialog.setProgressValue(0, 100);
    EXPECT_FALSE(dialog.isBarBusy(0));
    EXPECT_EQ(dialog.progressBar(0)->value(), 10000);
}

TEST(ProgressDialog, BusyThresholdFollowsThePercentage)
{
    TProgressDialog dialog(nullptr, true);
    dialog.setup(200, QStringLiteral("Threshold"), true, true, false);
    dialog.setBusyBelowPercent(10);
    EXPECT_TRUE(dialog.isBarBusy(0));
    dialog.setProgressValue(0, 10);
    EXPECT_TRUE(dialog.isBarBusy(0));
    dialog.setProgressValue(0, 30);
    EXPECT_FALSE(dialog.isBarBusy(0));
}

TEST(ProgressDialog, StalledBarWithAThresholdTurnsBusy)
{
    TProgressDialog dialog(nullptr, true);
    dialog.setup(1000, QStringLiteral("Stall"), true, true, false);
    dialog.setBusyBelowPercent(1);
    dialog.show();
    dialog.setProgressValue(0, 100);
    ASSERT_FALSE(dialog.isBarBusy(0));
    // The longest gap so far is 1000 ms: the bar turns busy within two ticks.
    EXPECT_TRUE(PumpUntil([&] { return dialog.isBarBusy(0); }, 3500ms));

    TProgressDialog plain(nullptr, true);
    plain.setup(1000, QStringLiteral("No threshold"), true, true, false);
    plain.show();
    plain.setProgressValue(0, 100);
    PumpFor(2500ms);
    EXPECT_FALSE(plain.isBarBusy(0));
}

TEST(ProgressDialog, CancelWithoutCloseKeepsTheDialogOpenWithBusyBars)
{
    TProgressDialog dialog(nullptr, true);
    dialog.setup(100, QStringLiteral("Winding down"), true, false, false);
    dialog.show();
    ClickCancel(&dialog);
    EXPECT_TRUE(dialog.isCancelled());
    EXPECT_TRUE(dialog.isVisible());
    for (int bar = 0; bar < 3; ++bar)
        EXPECT_TRUE(dialog.isBarBusy(bar)) << bar;
    EXPECT_FALSE(dialog.setProgressValue(0, 50));
    dialog.done(QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ProgressDialog, ShortTitlesAreBold)
{
    TProgressDialog dialog(nullptr, true);
    const struct
    {
        QString title;
        bool bold;
    } cases[] = {{QString(59, u'a'), true}, {QString(60, u'a'), false}, {QStringLiteral("<b>Already</b>"), true},
                 {QStringLiteral("plain"), true}};
    for (const auto& c : cases) {
        dialog.setup(10, c.title, true, true, false);
        const QString shown = dialog.progressLabel(0)->text();
        EXPECT_EQ(shown.startsWith(QLatin1String("<b>")), c.bold) << shown.toStdString();
        EXPECT_FALSE(shown.startsWith(QLatin1String("<b><b>"))) << shown.toStdString();
    }
    dialog.setup(10, QStringLiteral("In the title bar"), true, true, true);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("In the title bar"));
    EXPECT_TRUE(dialog.progressLabel(0)->text().isEmpty());
}

TEST(ProgressDialog, TimeLineAppearsWithTheFirstDisplayedStep)
{
    TProgressDialog dialog(nullptr, true);
    dialog.setup(100, QStringLiteral("Time"), true, true, false);
    dialog.show();
    EXPECT_FALSE(dialog.timeLine()->isVisible());
    dialog.setProgressValue(0, 100);
    EXPECT_TRUE(dialog.timeLine()->isVisible());
    EXPECT_TRUE(dialog.elapsedLabel()->text().startsWith(QLatin1String("<b>")));
    EXPECT_TRUE(dialog.remainingLabel()->text().startsWith(QLatin1String("<b>")));
}

TEST(ProgressDialog, SuccessMessageBlinksWithOk)
{
    TProgressDialog dialog(nullptr, true);
    dialog.setup(100, QStringLiteral("Work"), true, true, false);
    dialog.show();
    dialog.setProgressValue(0, 10);
    dialog.finishWithMessage(QStringLiteral("Done."));
    EXPECT_TRUE(dialog.buttonBox()->button(QDialogButtonBox::Ok)->isVisible());
    EXPECT_FALSE(dialog.buttonBox()->button(QDialogButtonBox::Cancel)->isVisible());
    EXPECT_EQ(dialog.progressBar(0)->value(), 10000);
    EXPECT_TRUE(PumpUntil([&] { return dialog.progressLabel(0)->text().isEmpty(); }, 2s));
    EXPECT_TRUE(PumpUntil([&] { return dialog.progressLabel(0)->text() == QStringLiteral("<b>Done.</b>"); }, 2s));
}

TEST(ProgressDialog, WorkFunctionEndsTheDialog)
{
    struct TCase
    {
        const char* name;
        EProgress end;
        bool cancel;
        bool succeeded;
    };
    for (const TCase& c : {TCase{"succeeded", kProgressSucceeded, false, true},
                           TCase{"failed bit", kProgressFailed, false, true},
                           TCase{"cancelled", kProgressSucceeded, true, false}}) {
        int calls = 0;
        TProgressDialog dialog(
            nullptr, QStringLiteral("Work"), TThreadSessionId(),
            [&](TProgressDialog& self) {
                ++calls;
                self.setProgressFraction(0, calls / 4.0);
                if (c.cancel && calls == 2)
                    self.reject();
                return calls >= 4 ? c.end : kProgressGoOn;
            },
            true, true);
        dialog.setup(100, QStringLiteral("Work"), true, true, false);
        if (c.cancel)
            dialog.setCloseOnCancel(false);
        EXPECT_EQ(dialog.execSucceeded(), c.succeeded) << c.name;
        EXPECT_EQ(calls, 4) << c.name;
    }
}

// A worker reporting from its own thread; the user cancels, the worker
// notices and ends, and the dialog waits for it.
TEST(ProgressDialog, CancelFromTheWorkerSide)
{
    std::atomic<int> steps{0};
    std::atomic<bool> sawCancel{false};
    auto* dialog = new TProgressDialog(nullptr, true);
    dialog->setup(1000, QStringLiteral("Worker"), true, false, false);
    const std::shared_ptr<TProgressLink> link = dialog->workerLink();
    TThread worker("ProgressTestWorker");
    worker.setEntryFunction(nullptr, [&] {
        for (int64_t value = 0; value < 1000000; ++value) {
            if (link->isCancelled()) {
                sawCancel = true;
                return;
            }
            link->notifyProgress(0, value);
            ++steps;
            QThread::msleep(1);
        }
    });
    worker.startWithPriority(kNormalThreadPriority);
    dialog->show();
    ASSERT_TRUE(PumpUntil([&] { return dialog->progressBar(0)->value() > 0; }));
    ClickCancel(dialog);
    ASSERT_TRUE(PumpUntil([&] { return sawCancel.load(); }));
    delete dialog;
    EXPECT_TRUE(worker.wait(5000));
    EXPECT_GT(steps.load(), 0);
    // The dialog is gone: the link drops what the worker sends.
    link->notifyProgress(0, int64_t(5));
    EXPECT_EQ(link->progressDialog(), nullptr);
    EXPECT_TRUE(link->isCancelled());
}

TEST(ProgressDialog, StuckWorkerIsWaitedForOnlyUntilTheUserGivesUp)
{
    TProgressDialog::setWorkerWaitLimit(200);
    std::atomic<bool> release{false};
    std::atomic<bool> sawCancel{false};
    auto* worker = new TThread("StuckWorker");
    auto* dialog = new TProgressDialog(nullptr, QStringLiteral("Stuck"), worker->id(), {}, true, true);
    const std::shared_ptr<TProgressLink> link = dialog->workerLink();
    worker->setEntryFunction(nullptr, [&] {
        while (!release.load()) {
            sawCancel = sawCancel || link->isCancelled();
            link->notifyProgress(0, 0.5);
            QThread::msleep(5);
        }
    });
    worker->startWithPriority(kNormalThreadPriority);
    ASSERT_TRUE(PumpUntil([&] { return worker->isStarted(); }));

    TModalAnswerer answer([](QWidget* widget) {
        if (auto* box = qobject_cast<QMessageBox*>(widget))
            box->button(QMessageBox::Yes)->click();
    });
    const int64_t start = ElapsedMilliseconds();
    delete dialog;
    EXPECT_TRUE(answer.shown);
    EXPECT_LT(ElapsedMilliseconds() - start, 5000);
    EXPECT_TRUE(sawCancel.load() || link->isCancelled());
    release = true;
    EXPECT_TRUE(worker->wait(5000));
    delete worker;
    TProgressDialog::setWorkerWaitLimit(10000);
}

TEST(ProgressDialog, DialogCountsWithoutGoodParentAndWithoutConfiguration)
{
    TProgressDialog dialog(nullptr, false);
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(dialog.configFlags(), kNoMainSettings | kNoConfigFile);
    EXPECT_EQ(dialog.property("_cm_ProgressDialogStatus").toInt(), 2);
    EXPECT_FALSE(dialog.property("_cm_TopWindowTag").isValid());
    const TProgressDialog plain(nullptr, true);
    EXPECT_FALSE(plain.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// ---- Status bar.

class StatusBarProgressTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_control.attach(&m_statusBar, nullptr);
        m_control.setActive(true, TStatusBarProgressControl::kShowWidgets | TStatusBarProgressControl::kOfferPause
                                      | TStatusBarProgressControl::kOfferCancel);
    }

    QStatusBar m_statusBar;
    TStatusBarProgressControl m_control;
    static constexpr int32_t kRunning = TStatusBarProgressControl::kShowCancel | TStatusBarProgressControl::kShowPause;
};

TEST_F(StatusBarProgressTest, RunStateOfFlags)
{
    EXPECT_EQ(RunStateOfFlags(0), 0);
    EXPECT_EQ(RunStateOfFlags(0x20), 2);
    EXPECT_EQ(RunStateOfFlags(0x20 | 0x20000), 2);
    EXPECT_EQ(RunStateOfFlags(0x20000), 1);
    EXPECT_EQ(RunStateOfFlags(0x100000), 3);
}

TEST_F(StatusBarProgressTest, CancelWithoutConfirmationIsReadByTheNextUpdate)
{
    const TStatusProgressRecord record{0.25, QStringLiteral("1 s"), QStringLiteral("3 s")};
    EXPECT_EQ(m_control.update(record, kRunning), 3);
    m_control._CancelTask(BAskConfirmation(false));
    EXPECT_EQ(m_control.update(record, kRunning), 1);
    EXPECT_EQ(m_control.update(record, kRunning), 1);
    EXPECT_EQ(m_control.progressBar()->value(), 2500);
    EXPECT_EQ(m_control.timeLabel()->text(), QStringLiteral("Elapsed: <b>1 s</b> / Remaining: <b>3 s</b>  "));
}

TEST_F(StatusBarProgressTest, PauseAndResumeAreAnsweredOnce)
{
    const TStatusProgressRecord record;
    EXPECT_EQ(m_control.update(record, kRunning), 3);
    m_control._PauseTask(true);
    EXPECT_EQ(m_control.update(record, kRunning), 2);
    EXPECT_EQ(m_control.update(record, kRunning), 3);
    m_control._PauseTask(false);
    // Changed flags change the buttons and read no request.
    EXPECT_EQ(m_control.update(record, kRunning | TStatusBarProgressControl::kPausedState), 2);
    EXPECT_TRUE(m_control.pauseButton()->isChecked());
    EXPECT_EQ(m_control.update(record, kRunning | TStatusBarProgressControl::kPausedState), 2);
}

TEST_F(StatusBarProgressTest, BusyFlagsDisableTheButtonsAndHoldRequests)
{
    const TStatusProgressRecord record;
    const int32_t busy = kRunning | TStatusBarProgressControl::kBusyState;
    EXPECT_EQ(m_control.update(record, busy), 1);
    EXPECT_FALSE(m_control.cancelButton()->isEnabled());
    m_control._CancelTask(BAskConfirmation(false));
    EXPECT_EQ(m_control.update(record, busy), 1);
    EXPECT_EQ(m_control.update(record, kRunning), 3);
    EXPECT_TRUE(m_control.cancelButton()->isEnabled());
    EXPECT_EQ(m_control.update(record, kRunning), 1);
    // Hiding buttons.
    m_control.update(record, TStatusBarProgressControl::kHideCancel | TStatusBarProgressControl::kHidePause);
    EXPECT_FALSE(m_control.cancelButton()->isVisibleTo(m_control.buttonContainer()));
}

TEST_F(StatusBarProgressTest, InactiveControlOnlyAnswersTheFlags)
{
    m_control._CancelTask(BAskConfirmation(false));
    m_control.setActive(false, TStatusBarProgressControl::kShowWidgets);
    EXPECT_FALSE(m_control.progressBar()->isVisibleTo(&m_statusBar));
    EXPECT_EQ(m_control.update(TStatusProgressRecord{0.5, {}, {}}, kRunning), 3);
    EXPECT_EQ(m_control.progressBar()->value(), 0);
}

TEST_F(StatusBarProgressTest, ConfirmedCancelCanBeRefused)
{
    RemovePreferredAnswer("StatusBarProgressCancel");
    {
        TModalAnswerer answer([](QWidget* widget) {
            if (auto* box = qobject_cast<QMessageBox*>(widget))
                box->button(QMessageBox::No)->click();
        });
        m_control._CancelTask();
        EXPECT_TRUE(answer.shown);
    }
    EXPECT_EQ(m_control.update({}, kRunning), 3);
    {
        TModalAnswerer answer([](QWidget* widget) {
            if (auto* box = qobject_cast<QMessageBox*>(widget))
                box->button(QMessageBox::Yes)->click();
        });
        m_control._CancelTask();
    }
    EXPECT_EQ(m_control.update({}, kRunning), 1);
    RemovePreferredAnswer("StatusBarProgressCancel");
}

} // namespace

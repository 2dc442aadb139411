#pragma once

// TProgressDialog: the window of a long operation: up to three bars with
// labels, elapsed and remaining time for one bar, and Cancel. It serves the
// scoped bar of operations on the main thread (which steps it and lets it
// pump events), work functions that it calls itself every 50 ms, and worker
// threads, which report through IProgressUi and may read its cancel flag.
//
// Cancel sets the atomic cancel flag and the progress-cancel tag of the
// calling thread; the operation notices and stops, the dialog never aborts
// it. Bars and labels refresh at most every 100 ms, events are pumped at
// most every 100 ms and only by the outermost call. A dialog with a worker
// thread waits for it when it is destroyed, running main-thread messages
// meanwhile; past a limit it sets the cancel flag and offers to stop
// waiting. Lives on the main thread.

#include "foundation/events/remaining_time_estimator.h"
#include "foundation/threads/thread.h"
#include "lib.qtx/source/dialogs/base/dialog.h"
#include "lib.qtx/source/dialogs/progress/progress_ui.h"

#include <QtCore/QElapsedTimer>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QDialogButtonBox;
class QLabel;
class QProgressBar;
class TProgressDialog;

// The link that worker threads keep: calls reach the dialog while it lives.
class TProgressLink final : public IProgressUi
{
public:
    TProgressDialog* progressDialog() override;
    void notifyProgress(int bar, int64_t value) override;
    void notifyProgress(int bar, double fraction) override;
    void notifyMessage(int bar, const QString& message) override;
    void notifySuccess(const QString& message) override;
    void notifyDone() override;
    // The dialog's cancel flag; true once the dialog is gone.
    bool isCancelled() const;

private:
    friend class TProgressDialog;
    template <typename Post>
    void post(Post&& post);

    mutable std::mutex m_mutex;
    TProgressDialog* m_dialog = nullptr; // cleared by the dialog's destructor
    std::atomic<int32_t> m_cancel{0};
};

class TProgressDialog : public TDialog, public IProgressUi
{
    Q_OBJECT

public:
    using TWorkFunction = std::function<EProgress(TProgressDialog&)>;

    // For the scoped bar.
    TProgressDialog(QWidget* parent, bool notStayOnTop);
    // Starts the work timer when there is a work function.
    TProgressDialog(QWidget* parent, const QString& title, TThreadSessionId worker, TWorkFunction work,
                    bool cancellable, bool notStayOnTop);
    TProgressDialog(QWidget* parent, TWorkFunction work, Qt::WindowFlags flags);
    ~TProgressDialog() override;

    // ---- IProgressUi: queued to the dialog's own slots.
    TProgressDialog* progressDialog() override { return this; }
    void notifyProgress(int bar, int64_t value) override;
    void notifyProgress(int bar, double fraction) override;
    void notifyMessage(int bar, const QString& message) override;
    void notifySuccess(const QString& message) override;
    void notifyDone() override;
    // What worker threads keep instead of the dialog itself.
    std::shared_ptr<TProgressLink> workerLink() const { return m_link; }

    void setup(int64_t total, const QString& title, bool cancellable, bool closeOnCancel, bool titleIsWindowTitle);
    // True to go on. A negative value makes the bar busy. With
    // throwOnCancel, a cancel raises the untitled exception instead of
    // answering false; with pump 1 events are pumped.
    bool progressStep(int bar, int64_t value, int64_t total, bool throwOnCancel, int pump);
    bool setProgressValue(int bar, int64_t value);
    bool setProgressFraction(int bar, double fraction);
    bool setProgressValue(int bar, int64_t value, bool throwOnCancel, int pump);
    // The value that means 100 % for the bar.
    void setBarTotal(int bar, int64_t total);
    // Busy is an indeterminate bar (maximum 0). Returns whether it changed.
    bool setBusy(int bar, bool busy, bool setValueOneFirst);
    // Bar 0 is busy while below the percentage; 0 never.
    void setBusyBelowPercent(int percent);
    void setMessage(int bar, const QString& text);
    void finishWithMessage(const QString& text);
    void setStopText();
    // The end of this dialog does not count for the completion sound.
    void skipCompletionReport();
    void processMainLoop();
    // Runs modally: accepted and not cancelled.
    bool execSucceeded();
    bool isCancelled() const;
    void setCloseOnCancel(bool close) { m_closeOnCancel = close; }
    bool isCancellable() const { return m_cancellable; }

    int barCount() const { return m_barCount; }
    QProgressBar* progressBar(int bar) const;
    QLabel* progressLabel(int bar) const;
    QLabel* elapsedLabel() const { return m_elaspsedTime; }
    QLabel* remainingLabel() const { return m_remainingTime; }
    QWidget* timeLine() const { return m_timeLine; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }
    bool isBarBusy(int bar) const;

    void done(int result) override;

    // How long the destructor waits for a worker thread before it offers
    // to stop waiting; milliseconds.
    static void setWorkerWaitLimit(int milliseconds);

public slots:
    void _NotifyProgress(int iBar, double value);
    void _NotifyProgress(int iBar, qlonglong value);
    void _NotifyMessage(int iBar, QString mess);
    void _NotifySuccess(QString mess);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct TBarState
    {
        int64_t total = 0;
        int64_t lastValue = -1;
        int64_t lastChangeTime = 0;
        int64_t lastDisplayTime = 0;
        int64_t longestGap = 1000;
        int busyThreshold = 0;
        QProgressBar* bar = nullptr;
        QLabel* label = nullptr;
    };

    void build(bool notStayOnTop);
    void startWork(TWorkFunction work);
    void stopTimer(int& timer);
    void waitForWorker();
    void reportDuration();
    bool validBar(int bar) const { return bar >= 0 && bar < 3; }

    QLabel* m_progressLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_progressAllLabel = nullptr;
    QProgressBar* m_progressAllBar = nullptr;
    QLabel* m_progressReadingLabel = nullptr;
    QProgressBar* m_progressReading = nullptr;
    QWidget* m_timeLine = nullptr;
    QLabel* m_elaspsedTime = nullptr;
    QLabel* m_remainingTime = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;

    std::array<TBarState, 3> m_bars;
    TWorkFunction m_work;
    int m_workTimer = 0;
    TThreadSessionId m_worker;
    bool m_cancellable = false;
    std::shared_ptr<TProgressLink> m_link;
    TRemainingTimeEstimator m_estimator;
    bool m_estimatorStarted = false;
    QElapsedTimer m_duration;
    bool m_reportWhenFinished = true;
    QString m_successMessage;
    int m_blinkCount = 0;
    int m_blinkTimer = 0;
    int m_stallTimer = 0;
    int m_barCount = 1;
    bool m_closeOnCancel = true;
    bool m_timeLineEnabled = true;
    int m_stepDepth = 0;
    int m_pumpDepth = 0;
    int m_workDepth = 0;
    int64_t m_lastPumpTime = 0;
};

// The application's current progress dialog, which the static progress
// functions reach; the scoped bars swap it.
TProgressDialog* CurrentProgressDialog();
void SetCurrentProgressDialog(TProgressDialog* dialog);

// The parent a progress dialog takes when none is given: the active modal
// widget, else the active window (neither when it carries
// "_cm_IgnorePickingGoodModalParent"), else the main window when visible.
QWidget* GoodProgressParent(QWidget* parent);

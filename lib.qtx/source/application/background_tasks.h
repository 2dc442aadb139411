#pragma once

// Background tasks: long work on worker threads (rendering, saving, cloning,
// stretching) seen, suspended, resumed and cancelled through a controller,
// and the table model that lists them.
//
// ABackgroundTaskController is the base of the controllers that live with
// their subsystems. A worker reports its progress through it and learns of
// a cancel with each report; it blocks in waitWhilePaused while the task is
// suspended. A controller is always deleted by the main thread's event loop
// (the deleter of ABackgroundTaskControllerPtr schedules deleteLater).
//
// TBackgroundTaskListModel (one per GUI application) lists the visible
// controllers, refreshes itself 20 times a second while it has rows and
// twice a second otherwise, lets the tasks' documents decide whether their
// tasks run, and removes a controller once its worker thread object is
// destroyed. Rows are inserted and removed on the main thread only; worker
// threads may use the look-ups, which share the model's recursive mutex.

#include "foundation/events/connection.h"
#include "foundation/events/subject.h"
#include "foundation/events/remaining_time_estimator.h"
#include "foundation/system/stopwatch.h"
#include "foundation/tasks/waitable_task.h"
#include "foundation/tasks/task_wait_group.h"
#include "foundation/threads/thread.h"
#include "foundation/threads/thread_event.h"
#include "source/shared/retain_ptr.h"
#include "source/shared/session_id.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRecursiveMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class TBackgroundTaskListModel;

// Task-state flags of the refresh.
enum ETaskStateFlag : int32_t {
    kTaskRunning = 0x4,
    kTaskSuspended = 0x20,
    kTaskCancelled = 0x20000,
    kTaskOptionANo = 0x80000,
    kTaskOptionAYes = 0x100000,
    kTaskOptionBNo = 0x200000,
    kTaskOptionBYes = 0x400000,
};

// Decision codes of a document about its tasks.
enum ETaskDecision : int32_t {
    kTaskNoDecision = 0,
    kTaskDecisionCancel = 1,
    kTaskDecisionSuspend = 2,
    kTaskDecisionRun = 3,
};

// 0 for no flags; 2 when suspended; else 1 when cancelled, else 3.
int32_t DecisionCodeOfTaskState(int32_t flags);

class alignas(64) ABackgroundTaskController : public QObject
{
    Q_OBJECT

public:
    static constexpr uint8_t kOptionUnset = 255;

    // Moved to the main thread at once, whatever thread builds it. owner is
    // the document the task works for (may be null).
    ABackgroundTaskController(QObject* owner, TRetainPtr<TTaskWaitGroup> taskGroup, AlignedRecordHandle poolTask,
                              const QString& name, bool visible, bool notifyWhenDone);
    ~ABackgroundTaskController() override;

    // --- virtual operations, in slot order ---
    virtual QString name() const;
    // 0 to 1; each task controller computes its own.
    virtual double progress() const = 0;
    // Worker thread: returns at once unless the task is suspended.
    virtual void waitWhilePaused();
    virtual bool isMarked() const;
    // Called once, when the task leaves the model.
    virtual void retire();
    // Called after a cancel through the model's own events.
    virtual void onCancelRequested();

    // Keeps a guarded pointer to the worker, copies its session id and
    // removes the task from model (the GUI application's when null) once
    // the thread object is destroyed.
    void attachThread(TThread* thread, TBackgroundTaskListModel* model = nullptr);
    TThread* thread() const;
    int64_t sessionId() const { return m_sessionId; }

    // A non-empty detail shows as "base name (detail)".
    void setDetail(const QString& detail);
    // Any thread: stores the fraction; returns whether the task is cancelled.
    bool reportProgress(double fraction);
    // (fraction, whether one was reported).
    std::pair<double, bool> reportedProgress() const;
    void setFailureText(const QString& text);
    const QString& failureText() const { return m_failureText; }
    bool hasFailureText() const { return m_failureTextSet; }
    bool isSuspended() const;
    bool isCancelRequested() const { return m_cancelEvent.isSet(); }
    bool isCancelled() const;
    bool isVisible() const { return m_visible; }
    bool isRetired() const { return m_retired; }
    QObject* owner() const { return m_owner.data(); }
    const QString& baseName() const { return m_baseName; }
    bool notifiesWhenDone() const { return m_notifyWhenDone; }
    const TRetainPtr<TTaskWaitGroup>& taskGroup() const { return m_taskGroup; }
    const AlignedRecordHandle& poolTask() const { return m_poolTask; }
    bool hasHandle() const { return m_taskGroup || !m_poolTask.isNull(); }

    TRemainingTimeEstimator& timeEstimator() { return m_timeEstimator; }
    // Whole seconds the task has run, paused time left out.
    int64_t elapsedSeconds();

    // Tri-state options handed to the documents' decision: kOptionUnset,
    // 0 no, any other value yes.
    uint8_t optionA = kOptionUnset;
    uint8_t optionB = kOptionUnset;

signals:
    void signalNewName();

private:
    friend class TBackgroundTaskListModel;

    void startClock();
    void setClockPaused(bool paused);

    TThreadEvent m_runGate{true, false, false};
    TThreadEvent m_cancelEvent{false, false, false};
    QPointer<TThread> m_thread;
    const QObject* m_threadAddress = nullptr; // until the thread object is destroyed
    int64_t m_sessionId = 0;
    TRetainPtr<TTaskWaitGroup> m_taskGroup;
    AlignedRecordHandle m_poolTask;
    bool m_groupSuspended = false; // the wait group tells no paused state
    TRemainingTimeEstimator m_timeEstimator;
    TStopwatch m_runTime{3};
    bool m_notifyWhenDone = false;
    bool m_retired = false;
    QString m_displayName;
    QString m_baseName;
    double m_lastProgress = 0.0;
    int32_t m_lastState = 1; // counts the first refresh as a change
    QString m_failureText;
    bool m_failureTextSet = false;
    QPointer<QObject> m_owner;
    mutable QMutex m_mutex; // guards the reported progress and the cancelled flag
    double m_reportedProgress = 0.0;
    bool m_progressReported = false;
    bool m_visible = false;
    bool m_cancelled = false;
};

// Deleting it schedules deleteLater on the controller.
using ABackgroundTaskControllerPtr = std::shared_ptr<ABackgroundTaskController>;
// Takes ownership of a new controller.
ABackgroundTaskControllerPtr MakeBackgroundTaskControllerPtr(ABackgroundTaskController* controller);
Q_DECLARE_METATYPE(ABackgroundTaskControllerPtr)

// What the model asks of the document layer; with none installed the
// owner is its own master document and gives the default decision.
struct TTaskDocumentHooks
{
    std::function<QObject*(QObject* document)> masterDocument;
    std::function<int32_t(QObject* master, TRemainingTimeEstimator& estimator, int32_t flags)> taskDecision;
};
TTaskDocumentHooks& TaskDocumentHooks();

class TBackgroundTaskListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum EColumn : int { NameColumn, StatusColumn, ElapsedColumn, RemainingColumn, PercentColumn, BarColumn,
                         ColumnCount };
    // setData with this role cancels the row's task.
    static constexpr int kCancelRole = Qt::UserRole + 18;
    static constexpr int kIdleRate = 2;
    static constexpr int kBusyRate = 20;
    static constexpr int64_t kAttentionDelayMs = 800;

    // Subscribes to masterTimerGroup (the rate groups of a master timer);
    // without one the owner calls refresh itself.
    using TRateGroupSource = std::function<TSubject<void()>&(int rate)>;
    explicit TBackgroundTaskListModel(TRateGroupSource rateGroups = {}, QObject* parent = nullptr);
    ~TBackgroundTaskListModel() override;

    // Any thread. A visible controller becomes a row through a queued call.
    void registerController(const ABackgroundTaskControllerPtr& controller);

    void cancel(const ABackgroundTaskControllerPtr& controller);
    void cancelNow(ABackgroundTaskController& controller);
    bool cancelBySessionId(int64_t sessionId);
    void setSuspended(const ABackgroundTaskControllerPtr& controller, bool run);

    // Look-ups; null when none matches.
    ABackgroundTaskControllerPtr visibleBySessionId(int64_t sessionId) const;
    ABackgroundTaskControllerPtr hiddenBySessionId(int64_t sessionId) const;
    ABackgroundTaskControllerPtr bySessionId(int64_t sessionId) const;
    ABackgroundTaskControllerPtr byThread(const TThread* thread) const;
    ABackgroundTaskControllerPtr firstMarked() const;
    bool anyController(const std::function<bool(const ABackgroundTaskController&)>& predicate) const;
    bool hasSessionId(int64_t sessionId) const;
    void setFailureTextOf(const TThread* thread, const QString& text);
    bool hasFailureTextOf(const TThread* thread) const;
    // Appends the names of the visible, then the hidden controllers;
    // whether the list is not empty afterwards.
    bool collectTaskNames(QStringList& names) const;

    ABackgroundTaskControllerPtr controllerAt(int row) const;
    int hiddenCount() const;
    // The active refresh rate (2 or 20).
    int refreshRate() const { return m_activeRate; }

    // The refresh of the master-timer subscriptions; public for owners
    // without a master timer.
    void refresh();
    void idleRefresh();

    // Direct, in the thread that destroys the worker's thread object.
    void onThreadDestroyed(QObject* thread);
    void removeFinished();

    // Finishing a task: by default the GUI application's end-of-task hook.
    using TFinishNotifier = std::function<void(int seconds, int flags)>;
    void setFinishNotifier(TFinishNotifier notifier) { m_finishNotifier = std::move(notifier); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The row's cells changed (columns 0 to the last); nothing outside the model.
    void notifyRowChanged(int row);

signals:
    void signalNewName();
    void signalActionsNeedUpdate();
    void signalAttentionableTaskController();
    void signalNoMoreAttentionableTaskController();
    void signalSomeBackgroundTasks();
    void signalNoMoreBackgroundTasks();

public slots:
    void _registerVisibleController(ABackgroundTaskControllerPtr controller);

private:
    void setRate(int rate);
    void finish(const ABackgroundTaskControllerPtr& controller);
    static bool qualifiesForRemoval(const ABackgroundTaskController& controller);
    ABackgroundTaskControllerPtr findIn(const QList<ABackgroundTaskControllerPtr>& list,
                                        const std::function<bool(const ABackgroundTaskController&)>& test) const;

    mutable QRecursiveMutex m_mutex; // guards every list
    QList<ABackgroundTaskControllerPtr> m_visible;
    QList<ABackgroundTaskControllerPtr> m_hidden;
    int64_t m_lastRemovalTime = 0;
    QList<ABackgroundTaskControllerPtr> m_leastAdvanced;
    QList<ABackgroundTaskControllerPtr> m_changedRows;
    TRateGroupSource m_rateGroups;
    TSubjectConnection m_subscription;
    int m_activeRate = 0;
    TFinishNotifier m_finishNotifier;
};

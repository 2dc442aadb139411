#include "lib.qtx/source/application/background_tasks.h"

#include "foundation/system/elapsed_time.h"
#include "foundation/system/exception.h"
#include "foundation/threads/thread.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QBrush>
#include <QtGui/QColor>

#include <cmath>

namespace {

// Halves away from zero, as the table shows percentages.
double RoundTo4Decimals(double value)
{
    return std::round(value * 10000.0) / 10000.0;
}

QObject* MasterDocumentOf(QObject* owner)
{
    if (!owner)
        return nullptr;
    if (const auto& master = TaskDocumentHooks().masterDocument) {
        if (QObject* document = master(owner))
            return document;
    }
    return owner;
}

const bool kControllerPtrRegistered = [] {
    qRegisterMetaType<ABackgroundTaskControllerPtr>("ABackgroundTaskControllerPtr");
    return true;
}();

} // namespace

int32_t DecisionCodeOfTaskState(int32_t flags)
{
    if (flags == 0)
        return kTaskNoDecision;
    if (flags & kTaskSuspended)
        return kTaskDecisionSuspend;
    return (flags & kTaskCancelled) ? kTaskDecisionCancel : kTaskDecisionRun;
}

TTaskDocumentHooks& TaskDocumentHooks()
{
    static TTaskDocumentHooks hooks;
    return hooks;
}

ABackgroundTaskControllerPtr MakeBackgroundTaskControllerPtr(ABackgroundTaskController* controller)
{
    return ABackgroundTaskControllerPtr(controller, [](ABackgroundTaskController* c) {
        if (c)
            c->deleteLater();
    });
}

// --- controller ---

ABackgroundTaskController::ABackgroundTaskController(QObject* owner, TRetainPtr<TTaskWaitGroup> taskGroup,
                                                     AlignedRecordHandle poolTask, const QString& name, bool visible,
                                                     bool notifyWhenDone)
    : m_taskGroup(std::move(taskGroup))
    , m_poolTask(std::move(poolTask))
    , m_notifyWhenDone(notifyWhenDone)
    , m_displayName(name)
    , m_baseName(name)
    , m_owner(owner)
    , m_visible(visible)
{
    if (const QCoreApplication* application = QCoreApplication::instance())
        moveToThread(application->thread());
}

ABackgroundTaskController::~ABackgroundTaskController() = default;

QString ABackgroundTaskController::name() const
{
    return m_displayName;
}

void ABackgroundTaskController::waitWhilePaused()
{
    m_runGate.wait();
}

bool ABackgroundTaskController::isMarked() const
{
    return false;
}

void ABackgroundTaskController::retire()
{
    m_retired = true;
}

void ABackgroundTaskController::onCancelRequested()
{
}

void ABackgroundTaskController::attachThread(TThread* thread, TBackgroundTaskListModel* model)
{
    m_thread = thread;
    m_threadAddress = thread;
    m_sessionId = thread ? thread->id().value() : 0;
    if (!model) {
        if (TGuiApplication* application = TheGuiApplication())
            model = application->backgroundTaskModel();
    }
    if (!thread || !model)
        return;
    QObject::connect(thread, &QObject::destroyed, model, [model](QObject* gone) { model->onThreadDestroyed(gone); },
                     Qt::DirectConnection);
}

TThread* ABackgroundTaskController::thread() const
{
    return m_thread.data();
}

void ABackgroundTaskController::setDetail(const QString& detail)
{
    if (detail.isEmpty())
        return;
    m_displayName = m_baseName + QStringLiteral(" (") + detail + u')';
    emit signalNewName();
}

bool ABackgroundTaskController::reportProgress(double fraction)
{
    const QMutexLocker lock(&m_mutex);
    m_reportedProgress = fraction;
    m_progressReported = true;
    return m_cancelled;
}

std::pair<double, bool> ABackgroundTaskController::reportedProgress() const
{
    const QMutexLocker lock(&m_mutex);
    return {m_reportedProgress, m_progressReported};
}

void ABackgroundTaskController::setFailureText(const QString& text)
{
    m_failureText = text;
    m_failureTextSet = true;
}

bool ABackgroundTaskController::isSuspended() const
{
    if (m_taskGroup)
        return m_groupSuspended;
    if (!m_poolTask.isNull())
        return m_poolTask.isPaused();
    return !m_runGate.isSet();
}

bool ABackgroundTaskController::isCancelled() const
{
    const QMutexLocker lock(&m_mutex);
    return m_cancelled;
}

int64_t ABackgroundTaskController::elapsedSeconds()
{
    return int64_t(m_runTime.elapsedSeconds());
}

void ABackgroundTaskController::startClock()
{
    m_timeEstimator.start();
    m_runTime.restart(ElapsedNanoseconds());
}

void ABackgroundTaskController::setClockPaused(bool paused)
{
    m_timeEstimator.setPaused(paused);
    if (paused)
        m_runTime.stop(ElapsedNanoseconds());
    else
        m_runTime.start(ElapsedNanoseconds());
}

// --- model ---

TBackgroundTaskListModel::TBackgroundTaskListModel(TRateGroupSource rateGroups, QObject* parent)
    : QAbstractTableModel(parent)
    , m_rateGroups(std::move(rateGroups))
{
    (void)kControllerPtrRegistered;
    setRate(kIdleRate);
}

TBackgroundTaskListModel::~TBackgroundTaskListModel()
{
    m_subscription.disconnect();
    const QMutexLocker lock(&m_mutex);
    m_visible.clear();
    m_hidden.clear();
}

void TBackgroundTaskListModel::setRate(int rate)
{
    if (rate == m_activeRate)
        return;
    m_subscription.disconnect();
    m_activeRate = rate;
    if (!m_rateGroups)
        return;
    if (rate == kIdleRate)
        m_subscription = m_rateGroups(rate).observe<&TBackgroundTaskListModel::idleRefresh>(this);
    else
        m_subscription = m_rateGroups(rate).observe<&TBackgroundTaskListModel::refresh>(this);
}

void TBackgroundTaskListModel::registerController(const ABackgroundTaskControllerPtr& controller)
{
    if (!controller)
        return;
    const QMutexLocker lock(&m_mutex);
    if (!controller->isVisible()) {
        m_hidden.append(controller);
        return;
    }
    QMetaObject::invokeMethod(this, "_registerVisibleController", Qt::QueuedConnection,
                              Q_ARG(ABackgroundTaskControllerPtr, controller));
}

void TBackgroundTaskListModel::_registerVisibleController(ABackgroundTaskControllerPtr controller)
{
    if (!controller)
        return;
    const QMutexLocker lock(&m_mutex);
    const int row = int(m_visible.size());
    beginInsertRows({}, row, row);
    m_visible.append(controller);
    endInsertRows();
    connect(
        controller.get(), &ABackgroundTaskController::signalNewName, this,
        [this] {
            const int rows = rowCount();
            if (rows > 0)
                emit dataChanged(index(0, NameColumn), index(rows - 1, NameColumn));
            emit signalNewName();
        },
        Qt::QueuedConnection);
    emit signalSomeBackgroundTasks();
    if (controller->isVisible())
        emit signalAttentionableTaskController();
    controller->startClock();
}

void TBackgroundTaskListModel::cancel(const ABackgroundTaskControllerPtr& controller)
{
    if (!controller)
        return;
    {
        const QMutexLocker lock(&m_mutex);
        if (controller->m_taskGroup)
            controller->m_taskGroup->cancel();
        else if (!controller->m_poolTask.isNull())
            controller->m_poolTask.cancel();
        else if (!controller->m_cancelEvent.isSet())
            cancelNow(*controller);
    }
    emit signalActionsNeedUpdate();
}

void TBackgroundTaskListModel::cancelNow(ABackgroundTaskController& controller)
{
    controller.m_cancelEvent.set();
    // A suspended worker wakes up and sees the cancel.
    controller.m_runGate.set();
    {
        const QMutexLocker lock(&controller.m_mutex);
        controller.m_cancelled = true;
    }
    controller.onCancelRequested();
}

bool TBackgroundTaskListModel::cancelBySessionId(int64_t sessionId)
{
    const ABackgroundTaskControllerPtr controller = visibleBySessionId(sessionId);
    if (!controller)
        return false;
    cancel(controller);
    return true;
}

void TBackgroundTaskListModel::setSuspended(const ABackgroundTaskControllerPtr& controller, bool run)
{
    if (!controller)
        return;
    {
        const QMutexLocker lock(&m_mutex);
        ABackgroundTaskController& c = *controller;
        if (c.m_taskGroup) {
            c.m_taskGroup->setPaused(!run);
            c.m_groupSuspended = !run;
        } else if (!c.m_poolTask.isNull()) {
            c.m_poolTask.setPaused(!run);
        } else if (c.m_cancelEvent.isSet()) {
            return;
        } else {
            c.m_runGate.setTo(run);
        }
        c.setClockPaused(!run);
    }
    emit signalActionsNeedUpdate();
}

ABackgroundTaskControllerPtr TBackgroundTaskListModel::findIn(
    const QList<ABackgroundTaskControllerPtr>& list,
    const std::function<bool(const ABackgroundTaskController&)>& test) const
{
    for (const ABackgroundTaskControllerPtr& controller : list) {
        if (test(*controller))
            return controller;
    }
    return nullptr;
}

ABackgroundTaskControllerPtr TBackgroundTaskListModel::visibleBySessionId(int64_t sessionId) const
{
    const QMutexLocker lock(&m_mutex);
    return findIn(m_visible, [sessionId](const ABackgroundTaskController& c) { return c.sessionId() == sessionId; });
}

ABackgroundTaskControllerPtr TBackgroundTaskListModel::hiddenBySessionId(int64_t sessionId) const
{
    const QMutexLocker lock(&m_mutex);
    return findIn(m_hidden, [sessionId](const ABackgroundTaskController& c) { return c.sessionId() == sessionId; });
}

ABackgroundTaskControllerPtr TBackgroundTaskListModel::bySessionId(int64_t sessionId) const
{
    const QMutexLocker lock(&m_mutex);
    if (ABackgroundTaskControllerPtr found = visibleBySessionId(sessionId))
        return found;
    return hiddenBySessionId(sessionId);
}

ABackgroundTaskControllerPtr TBackgroundTaskListModel::byThread(const TThread* thread) const
{
    if (!thread)
        return nullptr;
    const QMutexLocker lock(&m_mutex);
    const auto test = [thread](const ABackgroundTaskController& c) { return c.thread() == thread; };
    if (ABackgroundTaskControllerPtr found = findIn(m_visible, test))
        return found;
    return findIn(m_hidden, test);
}

ABackgroundTaskControllerPtr TBackgroundTaskListModel::firstMarked() const
{
    const QMutexLocker lock(&m_mutex);
    const auto test = [](const ABackgroundTaskController& c) { return c.isMarked(); };
    if (ABackgroundTaskControllerPtr found = findIn(m_visible, test))
        return found;
    return findIn(m_hidden, test);
}

bool TBackgroundTaskListModel::anyController(
    const std::function<bool(const ABackgroundTaskController&)>& predicate) const
{
    const QMutexLocker lock(&m_mutex);
    return findIn(m_hidden, predicate) || findIn(m_visible, predicate);
}

bool TBackgroundTaskListModel::hasSessionId(int64_t sessionId) const
{
    return bySessionId(sessionId) != nullptr;
}

void TBackgroundTaskListModel::setFailureTextOf(const TThread* thread, const QString& text)
{
    const QMutexLocker lock(&m_mutex);
    if (const ABackgroundTaskControllerPtr controller = byThread(thread))
        controller->setFailureText(text);
}

bool TBackgroundTaskListModel::hasFailureTextOf(const TThread* thread) const
{
    const QMutexLocker lock(&m_mutex);
    const ABackgroundTaskControllerPtr controller = byThread(thread);
    return controller && controller->hasFailureText();
}

bool TBackgroundTaskListModel::collectTaskNames(QStringList& names) const
{
    const QMutexLocker lock(&m_mutex);
    for (const ABackgroundTaskControllerPtr& controller : m_visible)
        names.append(controller->name());
    for (const ABackgroundTaskControllerPtr& controller : m_hidden)
        names.append(controller->name());
    return !names.isEmpty();
}

ABackgroundTaskControllerPtr TBackgroundTaskListModel::controllerAt(int row) const
{
    const QMutexLocker lock(&m_mutex);
    return row >= 0 && row < m_visible.size() ? m_visible.at(row) : nullptr;
}

int TBackgroundTaskListModel::hiddenCount() const
{
    const QMutexLocker lock(&m_mutex);
    return int(m_hidden.size());
}

// --- refresh ---

void TBackgroundTaskListModel::idleRefresh()
{
    {
        const QMutexLocker lock(&m_mutex);
        if (m_visible.isEmpty() && m_lastRemovalTime != 0
            && ElapsedMilliseconds() - m_lastRemovalTime > kAttentionDelayMs) {
            m_lastRemovalTime = 0;
            emit signalNoMoreAttentionableTaskController();
        }
    }
    refresh();
}

void TBackgroundTaskListModel::refresh()
{
    const QMutexLocker lock(&m_mutex);
    if (m_visible.isEmpty()) {
        setRate(kIdleRate);
        return;
    }
    setRate(kBusyRate);

    for (const ABackgroundTaskControllerPtr& controller : std::as_const(m_visible)) {
        ABackgroundTaskController& c = *controller;
        const double progress = RoundTo4Decimals(c.progress());
        const int32_t state = c.m_cancelEvent.isSet() ? kTaskCancelled
                              : c.isSuspended()       ? kTaskSuspended
                                                      : kTaskRunning;
        if (progress != c.m_lastProgress || state != c.m_lastState) {
            c.m_lastProgress = progress;
            c.m_lastState = state;
            c.m_timeEstimator.update(progress);
            m_changedRows.append(controller);
        }
        QObject* master = MasterDocumentOf(c.owner());
        if (!master)
            continue;
        bool found = false;
        for (ABackgroundTaskControllerPtr& entry : m_leastAdvanced) {
            if (MasterDocumentOf(entry->owner()) != master)
                continue;
            found = true;
            if (entry->m_lastProgress > c.m_lastProgress)
                entry = controller;
            break;
        }
        if (!found)
            m_leastAdvanced.append(controller);
    }

    QList<std::pair<QPointer<QObject>, int32_t>> decisions;
    for (int row = 0; row < m_visible.size(); ++row) {
        const ABackgroundTaskControllerPtr controller = m_visible.at(row);
        ABackgroundTaskController& c = *controller;
        if (m_changedRows.contains(controller))
            notifyRowChanged(row);
        const int32_t current = DecisionCodeOfTaskState(c.m_lastState);
        if (!c.owner() || !m_leastAdvanced.contains(controller))
            continue;
        int32_t flags = c.m_lastState;
        if (c.optionA != ABackgroundTaskController::kOptionUnset)
            flags |= c.optionA == 0 ? kTaskOptionANo : kTaskOptionAYes;
        if (c.optionB != ABackgroundTaskController::kOptionUnset)
            flags |= c.optionB == 0 ? kTaskOptionBNo : kTaskOptionBYes;
        QObject* master = MasterDocumentOf(c.owner());
        const auto& ask = TaskDocumentHooks().taskDecision;
        const int32_t decision = ask ? ask(master, c.m_timeEstimator, flags) : DecisionCodeOfTaskState(flags);
        if (decision == kTaskNoDecision || decision == current)
            continue;
        bool replaced = false;
        for (auto& entry : decisions) {
            if (entry.first == master) {
                entry.second = decision;
                replaced = true;
            }
        }
        if (!replaced)
            decisions.append({master, decision});
    }

    for (const auto& [master, decision] : std::as_const(decisions)) {
        if (!master)
            continue;
        const QList<ABackgroundTaskControllerPtr> rows = m_visible;
        for (const ABackgroundTaskControllerPtr& controller : rows) {
            if (MasterDocumentOf(controller->owner()) != master.data())
                continue;
            if (decision == kTaskDecisionCancel)
                cancel(controller);
            else if (decision == kTaskDecisionSuspend)
                setSuspended(controller, false);
            else
                setSuspended(controller, true);
        }
    }
    m_leastAdvanced.clear();
    m_changedRows.clear();
}

// --- end of a task ---

void TBackgroundTaskListModel::onThreadDestroyed(QObject* thread)
{
    {
        const QMutexLocker lock(&m_mutex);
        for (QList<ABackgroundTaskControllerPtr>* list : {&m_visible, &m_hidden}) {
            for (const ABackgroundTaskControllerPtr& controller : std::as_const(*list)) {
                if (controller->m_threadAddress == thread) {
                    controller->m_thread = nullptr;
                    controller->m_threadAddress = nullptr;
                    break;
                }
            }
        }
    }
    QTimer::singleShot(0, this, &TBackgroundTaskListModel::removeFinished);
}

bool TBackgroundTaskListModel::qualifiesForRemoval(const ABackgroundTaskController& controller)
{
    // A task whose worker was never attached is still starting: it stays.
    return controller.m_sessionId != 0 && controller.m_threadAddress == nullptr && !controller.hasHandle();
}

void TBackgroundTaskListModel::removeFinished()
{
    const QMutexLocker lock(&m_mutex);
    for (;;) {
        bool removed = false;
        for (int row = int(m_visible.size()) - 1; row >= 0; --row) {
            if (!qualifiesForRemoval(*m_visible.at(row)))
                continue;
            const ABackgroundTaskControllerPtr controller = m_visible.at(row);
            beginRemoveRows({}, row, row);
            m_visible.removeAt(row);
            endRemoveRows();
            m_lastRemovalTime = ElapsedMilliseconds();
            if (m_visible.isEmpty())
                emit signalNoMoreBackgroundTasks();
            finish(controller);
            removed = true;
            break;
        }
        if (removed)
            continue;
        for (int i = int(m_hidden.size()) - 1; i >= 0; --i) {
            if (!qualifiesForRemoval(*m_hidden.at(i)))
                continue;
            const ABackgroundTaskControllerPtr controller = m_hidden.takeAt(i);
            finish(controller);
            removed = true;
        }
        if (!removed)
            return;
    }
}

void TBackgroundTaskListModel::finish(const ABackgroundTaskControllerPtr& controller)
{
    ABackgroundTaskController& c = *controller;
    if (c.notifiesWhenDone() && !c.isCancelRequested() && m_finishNotifier)
        m_finishNotifier(int(c.elapsedSeconds()), 0);
    if (!c.failureText().isEmpty())
        RaiseException(TErrorPolicy{true}, c.failureText(), 0);
    c.retire();
}

// --- table ---

int TBackgroundTaskListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    const QMutexLocker lock(&m_mutex);
    return int(m_visible.size());
}

int TBackgroundTaskListModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

Qt::ItemFlags TBackgroundTaskListModel::flags(const QModelIndex& index) const
{
    if (!controllerAt(index.row()) || index.column() < 0 || index.column() >= ColumnCount)
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant TBackgroundTaskListModel::data(const QModelIndex& index, int role) const
{
    const ABackgroundTaskControllerPtr controller = controllerAt(index.row());
    if (!controller)
        return {};
    ABackgroundTaskController& c = *controller;
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case NameColumn:
            return c.name();
        case StatusColumn:
            if (c.isCancelRequested())
                return tr("Cancelled...");
            if (c.isSuspended())
                return tr("Suspended");
            return QString();
        case ElapsedColumn:
            return c.m_timeEstimator.elapsedTimeText();
        case RemainingColumn:
            return c.m_timeEstimator.remainingTimeText(c.m_lastProgress);
        case PercentColumn: {
            const double progress = c.progress();
            if (progress >= 1.0)
                return tr("Finishing");
            return QStringLiteral("%1 %").arg(progress * 100.0, 0, 'f', 2);
        }
        case BarColumn:
            return c.progress();
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        if (column == NameColumn)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        if (column > NameColumn && column < ColumnCount)
            return int(Qt::AlignCenter);
        return {};
    case Qt::BackgroundRole:
        if (column == BarColumn)
            return QBrush(QColor::fromRgba(0xFFF0F0F0));
        return {};
    case Qt::ForegroundRole:
        if (column == BarColumn) {
            if (const auto& color = GuiHooks().schemeColor)
                return color(1);
        }
        return {};
    default:
        return {};
    }
}

QVariant TBackgroundTaskListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < ColumnCount) {
        if (role == Qt::DisplayRole) {
            static const char* const kTitles[ColumnCount] = {
                QT_TRANSLATE_NOOP("QFile", "Name"),      QT_TRANSLATE_NOOP("QFile", "Status"),
                QT_TRANSLATE_NOOP("QFile", "Elapsed"),   QT_TRANSLATE_NOOP("QFile", "Remaining"),
                QT_TRANSLATE_NOOP("QFile", "Progress %"), QT_TRANSLATE_NOOP("QFile", "Progress Bar")};
            return QCoreApplication::translate("QFile", kTitles[section]);
        }
        if (role == Qt::TextAlignmentRole)
            return section == NameColumn ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool TBackgroundTaskListModel::setData(const QModelIndex& index, const QVariant&, int role)
{
    if (role != kCancelRole)
        return false;
    const ABackgroundTaskControllerPtr controller = controllerAt(index.row());
    if (!controller)
        return false;
    cancelNow(*controller);
    return true;
}

void TBackgroundTaskListModel::notifyRowChanged(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

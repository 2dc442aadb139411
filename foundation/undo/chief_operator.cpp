#include "foundation/undo/chief_operator.h"

#include <QtCore/QTime>

namespace {

// Holds the re-entrancy guard of undo and redo for one call.
class TBusyScope
{
public:
    explicit TBusyScope(int32_t& busy)
        : m_busy(busy)
    {
        ++m_busy;
    }
    ~TBusyScope() { --m_busy; }

    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    int32_t& m_busy;
};

TOperationNotice MakeNotice(int32_t kind, const TOperation& operation)
{
    return {kind, operation.info->flags, operation.info->key};
}

} // namespace

TChiefOperator::TChiefOperator(const char* name, int32_t maxAgeSeconds)
    : m_name(name)
    , m_maxAgeSeconds(maxAgeSeconds)
{
}

TChiefOperator::~TChiefOperator()
{
    try {
        clearHistory();
    } catch (...) {
    }
}

void TChiefOperator::restoreState(const QVariant&)
{
}

QVariant TChiefOperator::captureState(int)
{
    return QVariant();
}

void TChiefOperator::aboutToRemove(TOperation*)
{
}

void TChiefOperator::historyChanged()
{
}

void TChiefOperator::operationDone(const TOperationNotice&)
{
}

void TChiefOperator::spareHook1()
{
}

void TChiefOperator::spareHook2()
{
}

TOperation* TChiefOperator::lastDoneOperation() const
{
    if (m_firstUndone)
        return TFlexList<TOperation>::prev(m_firstUndone);
    return m_history.tail();
}

void TChiefOperator::addToHistory(TOperation* operation)
{
    m_history.insertBefore(operation, m_firstUndone);
    if (!operation->hasFlag(TOperationInfo::kTransient))
        ++m_countedOps;
}

void TChiefOperator::relinkBeforeFirstUndone(TOperation* operation)
{
    m_history.remove(operation);
    m_history.insertBefore(operation, m_firstUndone);
}

void TChiefOperator::removeOperation(TOperation* operation, bool mergeNeighbours)
{
    if (!operation)
        return;
    TOperation* const previous = TFlexList<TOperation>::prev(operation);
    TOperation* const next = TFlexList<TOperation>::next(operation);
    if (!operation->hasFlag(TOperationInfo::kTransient))
        --m_countedOps;
    if (operation == m_firstUndone)
        m_firstUndone = next;
    if (mergeNeighbours && previous && next && next != m_firstUndone)
        mergeRun(next, previous);
    aboutToRemove(operation);
    m_history.removeAndDelete(operation);
    historyChanged();
}

void TChiefOperator::mergeRun(TOperation* newer, TOperation* older)
{
    if (!newer || !newer->isMergeable())
        return;
    while (older) {
        // An operation that never merges is not absorbed either.
        if (older->neverMerge || !older->isSameKind(*newer))
            return;
        if (newer->hasFlag(TOperationInfo::kMergeWindow)
            && TimeOfDayDistanceMs(older->firstDoneTime, newer->firstDoneTime) > TOperationInfo::kMergeWindowMs)
            return;
        TOperation* const before = TFlexList<TOperation>::prev(older);
        if (!newer->mergeWith(*older))
            return;
        removeOperation(older, false);
        older = before;
    }
}

void TChiefOperator::dropTransientTop()
{
    TOperation* operation = lastDoneOperation();
    while (operation && operation->hasFlag(TOperationInfo::kTransient)) {
        TOperation* const before = TFlexList<TOperation>::prev(operation);
        removeOperation(operation, false);
        operation = before;
    }
}

void TChiefOperator::mergeAfter(TOperation* operation)
{
    if (operation->canMergeWithPredecessors()) {
        TOperation* const last = lastDoneOperation();
        if (!operation->hasFlag(TOperationInfo::kMergeLater))
            mergeRun(operation, last);
        else if (last && last->isSameKind(*operation))
            mergeRun(last, TFlexList<TOperation>::prev(last));
    }
    TOperation* const last = lastDoneOperation();
    if (last && last->isMergeable() && !last->isSameKind(*operation))
        mergeRun(last, TFlexList<TOperation>::prev(last));
}

void TChiefOperator::pruneToLimits()
{
    if (m_maxCount > 0) {
        while (m_countedOps >= m_maxCount && !m_history.isEmpty())
            removeOperation(m_history.head(), false);
    }
    if (m_maxAgeSeconds > 0) {
        // Ages are taken across midnight: times of day wrap, ages do not.
        const QTime now = QTime::currentTime();
        const int64_t maxAgeMs = int64_t(m_maxAgeSeconds) * 1000;
        while (TOperation* oldest = m_history.head()) {
            if (TimeOfDayDistanceMs(oldest->lastChangeTime, now) <= maxAgeMs)
                break;
            removeOperation(oldest, false);
        }
    }
}

void TChiefOperator::dropHistory()
{
    aboutToRemove(nullptr);
    m_history.deleteAll();
    historyChanged();
    m_countedOps = 0;
    m_firstUndone = nullptr;
}

bool TChiefOperator::executeOperation(TOperation* operation)
{
    if (!operation)
        return false;
    const TOperationNotice notice = MakeNotice(TOperationNotice::kExecuted, *operation);
    bool executed = false;
    try {
        executed = operation->execute();
    } catch (...) {
        executed = false;
    }
    if (!executed) {
        if (operation->deleteWhenDropped)
            delete operation;
        return false;
    }
    operation->doneState = TOperation::kDone;
    operation->stamp(QTime::currentTime());

    if (!operation->hasFlag(TOperationInfo::kTransient)) {
        while (m_firstUndone)
            removeOperation(m_firstUndone, false);
        dropTransientTop();
    }
    if (m_maxCount != 0 && operation->hasFlag(TOperationInfo::kRecorded)) {
        pruneToLimits();
        mergeAfter(operation);
        addToHistory(operation);
    } else {
        aboutToRemove(operation);
        if (operation->deleteWhenDropped)
            delete operation;
        historyChanged();
        dropHistory();
    }
    operationDone(notice);
    return true;
}

bool TChiefOperator::undoOperation(TOperation* operation)
{
    if (m_busy)
        return false;
    TBusyScope busy(m_busy);
    if (!operation)
        return true;
    const TOperationNotice notice = MakeNotice(TOperationNotice::kUndone, *operation);
    if (operation->canMergeWithPredecessors() && operation->hasFlag(TOperationInfo::kMergeLater))
        mergeRun(operation, TFlexList<TOperation>::prev(operation));

    bool result = true;
    try {
        operation->stateAfter = captureState(0);
        operation->undo(1);
        if (operation->stateBefore.isValid())
            restoreState(operation->stateBefore);
    } catch (...) {
        result = false;
    }
    if (result) {
        operation->doneState = TOperation::kUndone;
        operation->stamp(QTime::currentTime());
        // The first undone operation is already in place: relinking it
        // before itself would break the list.
        if (operation == m_firstUndone || TFlexList<TOperation>::next(operation) == m_firstUndone) {
            m_firstUndone = operation;
        } else {
            TOperation* const previous = TFlexList<TOperation>::prev(operation);
            TOperation* const next = TFlexList<TOperation>::next(operation);
            relinkBeforeFirstUndone(operation);
            if (next)
                mergeRun(next, previous);
            m_firstUndone = operation;
        }
    }
    operationDone(notice);
    return result;
}

bool TChiefOperator::redoOperation(TOperation* operation)
{
    if (m_busy)
        return false;
    TBusyScope busy(m_busy);
    if (!operation)
        return true;
    const TOperationNotice notice = MakeNotice(TOperationNotice::kRedone, *operation);
    if (!operation->hasFlag(TOperationInfo::kTransient))
        dropTransientTop();

    bool result = true;
    try {
        operation->stateBefore = captureState(0);
        operation->redo(1);
        if (operation->stateAfter.isValid())
            restoreState(operation->stateAfter);
    } catch (...) {
        result = false;
    }
    if (result) {
        operation->doneState = TOperation::kDone;
        operation->stamp(QTime::currentTime());
        mergeAfter(operation);
        if (operation == m_firstUndone)
            m_firstUndone = TFlexList<TOperation>::next(operation);
        else
            relinkBeforeFirstUndone(operation);
    }
    operationDone(notice);
    return result;
}

bool TChiefOperator::runStep(TOperation* (TChiefOperator::*nextOperation)() const,
                             bool (TChiefOperator::*perform)(TOperation*))
{
    TOperation* operation = (this->*nextOperation)();
    const int32_t step = operation ? operation->stepNumber : 0;
    bool first = true;
    while (operation) {
        if (!first && (operation->stepNumber == 0 || operation->stepNumber != step))
            return true;
        if (!(this->*perform)(operation))
            return false;
        first = false;
        operation = (this->*nextOperation)();
    }
    return true;
}

bool TChiefOperator::undoStep()
{
    return runStep(&TChiefOperator::lastDoneOperation, &TChiefOperator::undoOperation);
}

bool TChiefOperator::redoStep()
{
    return runStep(&TChiefOperator::firstUndone, &TChiefOperator::redoOperation);
}

void TChiefOperator::clearHistory()
{
    dropHistory();
}

#pragma once

// Executes operations at once and keeps them in an undo/redo history,
// merging runs of like operations and holding the history within a count
// and an age. Used by its owning view on the main thread only.

#include "foundation/containers/object_list.h"
#include "foundation/undo/operation.h"

#include <QtCore/QByteArray>
#include <QtCore/QVariant>

#include <cstdint>

struct TOperationNotice
{
    static constexpr int32_t kExecuted = 1;
    static constexpr int32_t kUndone = 2;
    static constexpr int32_t kRedone = 3;

    int32_t kind = 0;
    int32_t flags = 0;     // the operation's info flags
    const char* key = nullptr; // the operation's info key
};

class TChiefOperator
{
public:
    static constexpr int32_t kDefaultMaxCount = 1000;

    // A maximum age of 0 or less sets no age limit.
    TChiefOperator(const char* name, int32_t maxAgeSeconds);
    virtual ~TChiefOperator();

    TChiefOperator(const TChiefOperator&) = delete;
    TChiefOperator& operator=(const TChiefOperator&) = delete;

    // Takes ownership of the operation. True when it executed (changed
    // something); a refused operation is deleted when its deleteWhenDropped is set.
    bool executeOperation(TOperation* operation);
    // Undo or redo the operations of one step; false when one of them failed.
    bool undoStep();
    bool redoStep();
    // False while another undo or redo runs, or when the operation threw; true for null.
    bool undoOperation(TOperation* operation);
    bool redoOperation(TOperation* operation);

    // What undoStep undoes first, or null.
    TOperation* lastDoneOperation() const;
    // What redoStep redoes first, or null.
    TOperation* firstUndone() const { return m_firstUndone; }

    void removeOperation(TOperation* operation, bool mergeNeighbours);
    void clearHistory();

    const QByteArray& name() const { return m_name; }
    // Oldest at the head.
    const TFlexList<TOperation>& history() const { return m_history; }
    int32_t maxCount() const { return m_maxCount; }
    // 0 keeps nothing: every operation then drops the history.
    void setMaxCount(int32_t count) { m_maxCount = count; }
    int32_t maxAgeSeconds() const { return m_maxAgeSeconds; }
    // Operations in the history that are not transient.
    int32_t countedOps() const { return m_countedOps; }

protected:
    virtual void restoreState(const QVariant& state);
    // The chief operator passes 0.
    virtual QVariant captureState(int what);
    // Called with an operation before it is deleted, and with null before
    // the whole history goes.
    virtual void aboutToRemove(TOperation* operation);
    virtual void historyChanged();
    virtual void operationDone(const TOperationNotice& notice);
    // Never called by the chief operator itself.
    virtual void spareHook1();
    virtual void spareHook2();

private:
    void addToHistory(TOperation* operation);
    void mergeRun(TOperation* newer, TOperation* older);
    void mergeAfter(TOperation* operation);
    void dropTransientTop();
    void dropHistory();
    void pruneToLimits();
    // Moves the operation directly before the first undone one (to the tail when none).
    void relinkBeforeFirstUndone(TOperation* operation);
    // Undoes or redoes the next operation and its neighbours of the same nonzero step number.
    bool runStep(TOperation* (TChiefOperator::*nextOperation)() const, bool (TChiefOperator::*perform)(TOperation*));

    QByteArray m_name;
    TFlexList<TOperation> m_history; // does not own: the chief operator deletes
    TOperation* m_firstUndone = nullptr;
    int32_t m_maxCount = kDefaultMaxCount;
    int32_t m_maxAgeSeconds;
    int32_t m_countedOps = 0;
    int32_t m_busy = 0;
};

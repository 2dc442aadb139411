#include "foundation/undo/undoable.h"

#include <algorithm>

TUndoable::TUndoable()
    : m_undoList(1)
    , m_redoList(1)
{
}

TUndoable::~TUndoable() = default;

void TUndoable::mementoPushed(TUndoMemento*, bool)
{
}

void TUndoable::undoRedoDone(bool)
{
}

void TUndoable::pushMemento(TUndoMemento* memento, bool keepRedo)
{
    if (!memento)
        return;
    if (!keepRedo)
        m_redoList.deleteAll();

    if (TUndoMemento* const top = m_undoList.head()) {
        if (top->isSameState(*memento) || top->absorbs(*memento)) {
            delete memento;
            return;
        }
        if ((memento->text != top->text || memento->kind != top->kind) && top->collapsible) {
            // The run keeps its oldest member, which holds the state from
            // before the whole run.
            TUndoMemento* oldest = top;
            for (TUndoMemento* m = top; m && m->text == top->text && m->kind == top->kind;
                 m = TFlexList<TUndoMemento>::next(m))
                oldest = m;
            while (m_undoList.head() != oldest)
                m_undoList.removeAndDelete(m_undoList.head());
        }
    }
    m_undoList.prepend(memento);
    // Never below one, so that the memento just pushed survives.
    const int32_t limit = std::max<int32_t>(maxCount, 1);
    while (m_undoList.count() > limit)
        m_undoList.removeAndDelete(m_undoList.tail());
    mementoPushed(memento, keepRedo);
}

bool TUndoable::pushIfChanged(TUndoMemento* memento, const TUndoMemento& current)
{
    if (!memento)
        return false;
    if (memento->isSameState(current)) {
        delete memento;
        return false;
    }
    pushMemento(memento, false);
    return true;
}

void TUndoable::pushRedo(TUndoMemento* memento)
{
    if (memento)
        m_redoList.prepend(memento);
}

bool TUndoable::undo()
{
    TUndoMemento* const top = m_undoList.head();
    if (!top)
        return false;
    TUndoMemento* const current = applyMemento(top, false);
    pushRedo(current);
    m_undoList.removeAndDelete(top);
    undoRedoDone(false);
    return true;
}

bool TUndoable::redo()
{
    TUndoMemento* const top = m_redoList.head();
    if (!top)
        return false;
    TUndoMemento* const current = applyMemento(top, true);
    pushMemento(current, true);
    m_redoList.removeAndDelete(top);
    undoRedoDone(true);
    return true;
}

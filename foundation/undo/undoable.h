#pragma once

// A memento undo stack: the component describes its state as mementos and
// swaps them in on undo and redo. Main thread only.

#include "foundation/containers/object_list.h"
#include "foundation/undo/undo_memento.h"

#include <cstdint>

class TUndoable
{
public:
    static constexpr int32_t kUnlimited = 2147483647;

    TUndoable();
    virtual ~TUndoable();

    TUndoable(const TUndoable&) = delete;
    TUndoable& operator=(const TUndoable&) = delete;

    // Takes ownership. Unless keepRedo is set the redo list is emptied first.
    void pushMemento(TUndoMemento* memento, bool keepRedo);
    // Pushes (without keeping the redo list) and returns true unless the
    // memento describes the current state, in which case it is deleted and
    // nothing else changes. The current-state memento stays the caller's.
    bool pushIfChanged(TUndoMemento* memento, const TUndoMemento& current);
    // Prepends to the redo list; takes ownership.
    void pushRedo(TUndoMemento* memento);
    // False when there is nothing to undo or redo. An exception of
    // applyMemento passes through and leaves both lists as they were.
    bool undo();
    bool redo();

    // Newest at the head.
    const TFlexList<TUndoMemento>& undoList() const { return m_undoList; }
    // Most recently undone at the head.
    const TFlexList<TUndoMemento>& redoList() const { return m_redoList; }

protected:
    virtual void mementoPushed(TUndoMemento* memento, bool keepRedo);
    // Makes a memento of the current state, applies the given one's state
    // and returns the new memento, which the caller owns.
    virtual TUndoMemento* applyMemento(TUndoMemento* memento, bool redo) = 0;
    virtual void undoRedoDone(bool redo);

    // Maximum length of the undo list; the oldest mementos go beyond it.
    int32_t maxCount = kUnlimited;

private:
    TFlexList<TUndoMemento> m_undoList;
    TFlexList<TUndoMemento> m_redoList;
};

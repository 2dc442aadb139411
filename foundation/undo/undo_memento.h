#pragma once

// A saved state of a component that keeps a memento undo stack.

#include "foundation/containers/object_list.h"

#include <QtCore/QString>
#include <QtCore/QTime>

#include <cstdint>

class TUndoMemento : public TListElement
{
public:
    // Gets a fresh unique id.
    explicit TUndoMemento(QTime time);
    ~TUndoMemento() override;

    TUndoMemento(const TUndoMemento&) = delete;
    TUndoMemento& operator=(const TUndoMemento&) = delete;

    // Whether the other memento describes the same state.
    virtual bool isSameState(const TUndoMemento& other) const = 0;
    // Whether this memento makes the other one unnecessary. Base: false.
    virtual bool absorbs(const TUndoMemento& other) const;

    QTime time;
    QString text;
    int32_t kind = 0;
    int64_t uniqueId;
    // A run of pushes with one text and kind collapses into its oldest
    // member when a different memento follows.
    bool collapsible = false;
};

#include "foundation/undo/undo_memento.h"

#include "foundation/containers/object_id.h"

TUndoMemento::TUndoMemento(QTime time)
    : time(time)
    , uniqueId(NewUniqueId())
{
}

TUndoMemento::~TUndoMemento() = default;

bool TUndoMemento::absorbs(const TUndoMemento&) const
{
    return false;
}

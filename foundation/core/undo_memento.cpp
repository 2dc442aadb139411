#include "foundation/core/undo_memento.h"

#include "foundation/core/object_id.h"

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

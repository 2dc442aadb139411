#include "lib.qtx/source/application/drag_handlers.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace {

QList<QPointer<QObject>>& DragHandlerList()
{
    static QList<QPointer<QObject>> handlers;
    return handlers;
}

} // namespace

void AddDragHandler(QObject* handler)
{
    if (handler != nullptr && !DragHandlerList().contains(handler))
        DragHandlerList().append(handler);
}

void RemoveDragHandler(QObject* handler)
{
    DragHandlerList().removeAll(handler);
}

void ClearDragHandlers()
{
    DragHandlerList().clear();
}

bool IsDragInProgress()
{
    // A handler deleted mid-drag must not keep the drag alive.
    DragHandlerList().removeAll(QPointer<QObject>());
    return !DragHandlerList().isEmpty();
}

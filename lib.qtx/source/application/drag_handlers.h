#pragma once

// The handlers of a drag-and-drop of the program that is hovering an editor:
// a scene adds itself when a drag enters it, and the list is emptied when a
// mouse event arrives with no button down. Main thread only.

class QObject;

void AddDragHandler(QObject* handler);
void RemoveDragHandler(QObject* handler);
void ClearDragHandlers();
// True while any handler is listed.
bool IsDragInProgress();

#pragma once

// The stored configuration of a dialog and its opening placement. Each
// dialog keeps a small archive "Cache/Window Config/<name>.dat" below the
// program's cache folder, root "DialogConfig": the section "MainSettings"
// ("FontSize", "geo" as Base64 of the saved geometry, "Asz" the stored
// size, "Prc" the parent's rectangle), then the item histories
// ("ItemViewHistories2") and the dialog's own entries. It is read on the
// first show and written whenever the dialog finishes. The operations are
// members of TDialogBase; these are the free ones. Main thread only.

#include <QtCore/QPoint>
#include <QtCore/QString>

class QWidget;
class TDialogBase;

// "Cache/Window Config/" + name + ".dat" below the program's cache folder;
// empty for an empty name or one that is not a plain file name.
QString WindowConfigPath(const QString& name);

// The name of a placement kind, for the log; "k_op_nil" outside 1 to 6.
const char* DialogPlacementName(int kind);

// Where a dialog opens centred on the control that has the focus (or on
// its parent's window).
QPoint ContextCenterPoint(const QWidget* dialog);

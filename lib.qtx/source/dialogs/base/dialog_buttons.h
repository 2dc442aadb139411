#pragma once

// Standard dialog buttons with the program's icons, and the Return-key
// functions that the application's event filter asks during shortcut
// overrides. Missing buttons are skipped silently. Main thread only.

#include <QtWidgets/QDialogButtonBox>

class QAbstractButton;
class QIcon;
class QPushButton;

// Gives a standard button its named icon; nothing for a null button or one
// that carries "_cm_NoAutoIcon" set to true.
void SetStandardButtonIcon(QAbstractButton* button, QDialogButtonBox::StandardButton which);

// A large button for the backstage pages: 1.5 times its height, expanding,
// a 32-pixel icon. Null when the box lacks the button.
QPushButton* MakeLargeDialogButton(QDialogButtonBox* box, QDialogButtonBox::StandardButton which, const QIcon& icon);
// Focuses Apply, or OK when there is no Apply.
void FocusApplyOrOk(QDialogButtonBox* box);
void HideCloseButton(QDialogButtonBox* box);

// Enter: whether the active window is a dialog with a default push button
// that is visible and enabled.
bool HasActiveDefaultButton();
// Return: queues a click on the first visible, enabled push button marked
// "_cm_ClickOnReturnKey" of the active dialog (or of a visible, enabled
// child dialog of the active window). Whether one was found.
bool ClickReturnKeyButton();

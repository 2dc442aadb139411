#pragma once

// Short feedback that needs no click: small popups that disappear by
// themselves. The Show functions only post a call to the application
// object, so any thread and any code path may use them; on the main thread
// the GUI application's "_Temp..." slots build the popup with
// TempMessageSpec and show it (a plain QApplication shows the same popup).

#include "lib.qtx/source/application/tool_tip_request.h"

#include <QtCore/QString>

enum class ETempMessage {
    Activated,
    Deactivated,
    Success,
    Information,
    Warning,
};

void ShowTempInfoMessage(const QString& text, int durationMs);
void ShowTempWarningMessage(const QString& text);
void ShowTempSuccessMessage();
void ShowTempOptionMessage(bool activated);
// At once, at the bottom-right corner of the central widget; nothing
// without one. Main thread.
void ShowTempActionMessage(const QString& text, QWidget* centralWidget);

// The popup request of a temporary message; text and duration only for
// Information and Warning.
TToolTipRequest TempMessageSpec(ETempMessage kind, const QString& text = {}, int durationMs = 0);
TToolTipRequest TempActionMessageSpec(const QString& text, const QPoint& globalBottomRight);

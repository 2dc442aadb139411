#pragma once

// Keeps a dialog's preset in step with its controls by polling every 500
// ms, so that the preset box's title shows at once when the settings no
// longer match the stored preset. Leaves the preset alone while the dialog
// fills its controls and when no preset box is bound. A child of the dialog.
// Main thread only.

#include <QtCore/QObject>

class TDialog;

class TTimedPresetWatcher : public QObject
{
    Q_OBJECT

public:
    explicit TTimedPresetWatcher(TDialog* dialog);
    ~TTimedPresetWatcher() override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    TDialog* m_dialog;
    int m_timerId = 0;
};

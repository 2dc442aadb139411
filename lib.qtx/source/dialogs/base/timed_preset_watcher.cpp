#include "lib.qtx/source/dialogs/base/timed_preset_watcher.h"

#include "lib.qtx/source/dialogs/base/dialog.h"

#include <QtCore/QTimerEvent>

TTimedPresetWatcher::TTimedPresetWatcher(TDialog* dialog)
    : QObject(dialog)
    , m_dialog(dialog)
{
    m_timerId = startTimer(500, Qt::CoarseTimer);
}

TTimedPresetWatcher::~TTimedPresetWatcher()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
}

void TTimedPresetWatcher::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId)
        return;
    if (m_dialog->updateNesting() != 0 || !m_dialog->presetBox())
        return;
    m_dialog->updatePreset();
    m_dialog->_UpdateTitle();
}

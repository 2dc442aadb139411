#include "source/wave_view/wave_base_dialog.h"

#include "source/wave/wave.h"
#include "source/wave_view/wave_notification_center.h"
#include "source/wave_view/wave_view.h"

#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"

TWaveBaseDialog::TWaveBaseDialog(QWidget* parent, bool embedded)
    // The base's flag chooses modal window flags; these dialogs are modeless,
    // and an embedded one gets its flags from its host.
    : TAudioObjectDialog(parent, false)
    , m_embedded(embedded)
{
    if (TDocManager* manager = GetDocManager())
        connect(manager, &TDocManager::signalAboutToDestroyDocument, this, &TWaveBaseDialog::_DestroyedDocument);
    if (m_embedded)
        return;
    TWaveNotificationCenter* centre = GetWaveNotificationCenter();
    connect(centre, &TWaveNotificationCenter::signalUpdatedWave, this, &TDialog::_CheckCanApply);
    connect(centre, &TWaveNotificationCenter::signalUpdatedWave, this, &TWaveBaseDialog::_TargetChanged);
    connect(centre, &TWaveNotificationCenter::signalWaveSelectionChanged, this, &TDialog::_CheckCanApply);
    connect(centre, &TWaveNotificationCenter::signalWaveSelectionChanged, this, &TWaveBaseDialog::_TargetChanged);
    // A change of the focused file is a change of target as well.
    for (auto signal : {&TWaveNotificationCenter::signalNewActiveWave, &TWaveNotificationCenter::signalNoActiveWave}) {
        connect(centre, signal, this, &TDialog::_CheckCanApply);
        connect(centre, signal, this, &TWaveBaseDialog::_TargetChanged);
    }
    if (TMainWorkspace* workspace = TMainWorkspace::instance())
        connect(workspace->notifier(), &TTimeFormatNotifier::signalNewTimeFormat, notifier(),
                &TTimeFormatNotifier::signalNewTimeFormat);
}

TWaveBaseDialog::~TWaveBaseDialog() = default;

TWave* TWaveBaseDialog::targetWave()
{
    const TWaveView* view = GetWaveNotificationCenter()->activeView();
    return view ? view->wave() : nullptr;
}

bool TWaveBaseDialog::hasNoTarget()
{
    return targetWave() == nullptr;
}

void TWaveBaseDialog::documentDestroyed(TDocSessionId)
{
}

int TWaveBaseDialog::timeFormatFlags(const QWidget* widget) const
{
    const TMainWorkspace* workspace = TMainWorkspace::instance();
    return workspace ? workspace->timeFormatFlags(widget) : 0;
}

TTimeFormatContext TWaveBaseDialog::timeMetrics(const QWidget* widget) const
{
    const TMainWorkspace* workspace = TMainWorkspace::instance();
    return workspace ? workspace->timeMetrics(widget) : TTimeFormatContext(44100.0);
}

QString TWaveBaseDialog::lengthText(qint64 value) const
{
    TMainWorkspace* workspace = TMainWorkspace::instance();
    return workspace ? workspace->lengthText(value) : QString::number(value);
}

QString TWaveBaseDialog::positionText(qint64 position) const
{
    TMainWorkspace* workspace = TMainWorkspace::instance();
    return workspace ? workspace->positionText(position, false) : QString::number(position);
}

void TWaveBaseDialog::_TargetChanged()
{
}

void TWaveBaseDialog::_DestroyedDocument(TDocument& document)
{
    // Montages and other documents are no target of these dialogs.
    if (qobject_cast<TWave*>(&document))
        documentDestroyed(document.sessionId());
}

#include "source/audio_objects/views/audio_object_dialog.h"

#include "lib.qtx/source/widgets/audio_controls/time_spin_box.h"

TAudioObjectDialog::TAudioObjectDialog(QWidget* parent, bool modal)
    : TDialog(parent, modal ? FixedDialogWindowFlags() : ToolDialogWindowFlags())
    , m_runsModal(modal)
{
    connect(notifier(), &TTimeFormatNotifier::signalNewTimeFormat, this, &TAudioObjectDialog::_OnNewTimeFormat);
}

TAudioObjectDialog::~TAudioObjectDialog() = default;

void TAudioObjectDialog::makeSelfDeleting(TAudioObjectDialog* dialog)
{
    if (dialog == nullptr || dialog->m_runsModal)
        return;
    dialog->setModeless();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
}

void TAudioObjectDialog::bindTimeField(TAudioObjectDialog* dialog, TTimeSpinBox* timeField)
{
    if (dialog == nullptr || timeField == nullptr)
        return;
    connect(dialog->notifier(), &TTimeFormatNotifier::signalNewTimeFormat, timeField, &TTimeSpinBox::_SetTimeFormat);
}

void TAudioObjectDialog::onNewTimeFormat(int, const TTimeFormatContext&)
{
}

void TAudioObjectDialog::_OnNewTimeFormat(int flags, const TTimeFormatContext& metrics)
{
    onNewTimeFormat(flags, metrics);
}

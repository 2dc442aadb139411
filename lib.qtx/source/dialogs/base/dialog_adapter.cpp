#include "lib.qtx/source/dialogs/base/dialog_adapter.h"

#include "lib.qtx/source/dialogs/base/dialog.h"

TDialogAdapter::TDialogAdapter(TDialog* dialog)
    : m_dialog(dialog)
{
    if (dialog)
        dialog->setWindowFlags(Qt::CustomizeWindowHint);
}

TDialogAdapter::~TDialogAdapter() = default;

void TDialogAdapter::accept()
{
    if (m_dialog)
        m_dialog->done(QDialog::Accepted);
}

void NotifyEmbeddedDialog(const QPointer<TDialog>& dialog, int value)
{
    if (dialog)
        dialog->hostNotify(value);
}

#pragma once

// A TDialog inside another window (a page of the backstage view, for
// example) instead of a window of its own: the adapter turns the dialog into
// a frameless child that the host places in its layout, and the host ends
// the dialog through it. The adapter may outlive the dialog, which belongs
// to the host's widget tree. Main thread only.

#include <QtCore/QObject>
#include <QtCore/QPointer>

class TDialog;

class TDialogAdapter : public QObject
{
    Q_OBJECT

public:
    // Sets the dialog's window flags to Qt::CustomizeWindowHint alone.
    explicit TDialogAdapter(TDialog* dialog);
    // Never deletes the dialog.
    ~TDialogAdapter() override;

    virtual void prepare() {}
    // Ends the dialog with the result 1 (accepted) while it exists: its
    // commit, accepted hook and configuration write run as on OK.
    virtual void accept();

    TDialog* dialog() const { return m_dialog.data(); }

private:
    QPointer<TDialog> m_dialog;
};

// Calls the dialog's hostNotify with the value while the dialog exists.
void NotifyEmbeddedDialog(const QPointer<TDialog>& dialog, int value);

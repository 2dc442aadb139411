#pragma once

// TAudioObjectDialog: the base of the dialogs that work on one audio
// document (the audio-file dialog base and through it the process
// dialogs). It answers the time-format questions of its time fields and
// hears about time-format changes, and it fixes at construction whether
// the dialog runs modally or as a self-deleting tool window. Main thread
// only.

#include "lib.qtx/source/dialogs/base/dialog.h"
#include "lib.qtx/source/widgets/audio_controls/time_format_supplier.h"

class TTimeSpinBox;

class TAudioObjectDialog : public TDialog, public ATimeFormatSupplier
{
    Q_OBJECT

public:
    // Modal: a dialog window with title, system menu and close button;
    // otherwise the same as a tool window.
    TAudioObjectDialog(QWidget* parent, bool modal);
    ~TAudioObjectDialog() override;

    // The choice made at construction; the dialog base's own flag turns
    // false only once makeSelfDeleting has run.
    bool runsModal() const { return m_runsModal; }

    // A modeless dialog gets the modeless set-up and deletes itself on
    // close; a modal one is left alone. Null is ignored.
    static void makeSelfDeleting(TAudioObjectDialog* dialog);
    // The field follows the dialog's time-format announcements from now on.
    // Nothing happens when either is null.
    static void bindTimeField(TAudioObjectDialog* dialog, TTimeSpinBox* timeField);

protected:
    // A dialog with time fields refreshes them here.
    virtual void onNewTimeFormat(int flags, const TTimeFormatContext& metrics);

private slots:
    void _OnNewTimeFormat(int flags, const TTimeFormatContext& metrics);

private:
    bool m_runsModal;
};

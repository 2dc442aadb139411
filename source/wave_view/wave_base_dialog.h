#pragma once

// TWaveBaseDialog: the base of the dialogs that act on the focused audio
// file (the process dialogs, the global analysis, the loop tools). A
// standalone dialog follows the focused file: every change of that file or
// of its selection re-runs the can-apply check and tells the subclass its
// target changed; its time fields follow the main window's time format. An
// embedded dialog leaves its target to its host. Main thread only.

#include "source/audio_objects/views/audio_object_dialog.h"

#include "lib.qtx/source/documents/document.h"

class TWave;

class TWaveBaseDialog : public TAudioObjectDialog
{
    Q_OBJECT

public:
    TWaveBaseDialog(QWidget* parent, bool embedded);
    ~TWaveBaseDialog() override;

    bool embedded() const { return m_embedded; }

    // True without a focused audio-file view, or with a view that has no
    // document: Apply has nothing to act on.
    static bool hasNoTarget();
    // The focused audio file; null when there is none.
    static TWave* targetWave();

    // Called before an audio-file document with that identity is
    // destroyed; a dialog that keeps a document of its own drops it here.
    virtual void documentDestroyed(TDocSessionId identity);

    // --- time formatting: the main window's active format ---
    int timeFormatFlags(const QWidget* widget) const override;
    TTimeFormatContext timeMetrics(const QWidget* widget) const override;
    // No time-ruler origin is added to positions.
    QString lengthText(qint64 value) const;
    QString positionText(qint64 position) const;

protected slots:
    virtual void _TargetChanged();

private slots:
    void _DestroyedDocument(TDocument& document);

private:
    bool m_embedded;
};

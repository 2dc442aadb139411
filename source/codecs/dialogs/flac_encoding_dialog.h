#pragma once

// TFlacEncodingDialog: the FLAC compression level on a slider. It edits a
// copy of the caller's settings record and copies the whole record back
// only on OK. Main thread only.

#include "lib.qtx/source/dialogs/base/dialog.h"
#include "source/codecs/flac/flac_entry.h"

class QDialogButtonBox;
class QSlider;

class TFlacEncodingDialog : public TDialog
{
    Q_OBJECT

public:
    TFlacEncodingDialog(QWidget* parent, TFlacEncoderSettings& settings);
    ~TFlacEncodingDialog() override;

    const TFlacEncoderSettings& edited() const { return m_edited; }

    // The slider into the edited record.
    void updatePreset() override;
    // The edited record to the caller.
    void onAccepted() override;

private:
    void buildControls();

    TFlacEncoderSettings& m_caller;
    TFlacEncoderSettings m_edited;
    QSlider* m_encodingLevel = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};

// Runs the dialog modally; true, and settings replaced, only on OK.
bool RunFlacEncodingDialog(QWidget* parent, TFlacEncoderSettings& settings);

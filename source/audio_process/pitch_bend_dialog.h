#pragma once

// TPitchBendDialog: the "PitchBend" process window. The envelope editor
// draws the bend over the active file's process range in semitones; the
// range field sets the semitones of full deflection and the ruler's scale.
// Apply refuses a flat envelope at zero with a warning, else bends the
// active audio file. Main thread only.

#include "source/audio_process/pitch_bend.h"
#include "source/audio_process/process_window.h"

class QDialogButtonBox;
class QGridLayout;
class QGroupBox;
class TNumericSpinBox;
class TPresetBox;
class TWaveEnvelopeControl;

class Ui_PitchBend
{
public:
    QGridLayout* gridLayout = nullptr;
    TWaveEnvelopeControl* m_envelopeControl = nullptr;
    QGroupBox* m_doLengthPreservation = nullptr;
    TNumericSpinBox* m_lengthPreservation = nullptr;
    QGroupBox* groupBox_2 = nullptr;
    TNumericSpinBox* m_pitchRange = nullptr;
    TPresetBox* m_presetBox = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class TPitchBendDialog : public TProcessWindow, private Ui_PitchBend
{
    Q_OBJECT

public:
    explicit TPitchBendDialog(QWidget* parent = nullptr,
                              EProcessWindowOpening opening = EProcessWindowOpening::WindowCommand);
    ~TPitchBendDialog() override;

    const TPitchBendConfig& configuration() const { return m_configuration; }
    TWaveEnvelopeControl* envelopeControl() const { return m_envelopeControl; }

    // The editor reloads its envelope; range field, ruler and scene take the range.
    void updateFromPreset() override;
    // Range and length preservation; whether it is switched on is not read.
    void updatePreset() override;
    // A modal (preset-only) window, or an active audio file that can be processed.
    bool canApply() const override;

protected:
    void runProcess(TWave& document, int32_t stereoMode) override;
    bool applyNeedsCanApply() const override { return true; }

private:
    TPitchBendConfig m_configuration;
};

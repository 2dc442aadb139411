#pragma once

// TPitchCorrectionDialog: the "Pitch Shifting" process window. The shift is
// typed in semitones and cents, or computed from the pitch detected in the
// selection and a target pitch; Apply hands the working preset to
// PitchCorrectRange. Main thread only.

#include "source/audio_process/pitch_correction.h"
#include "source/audio_process/process_window.h"

#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class TFrequencySpinBox;
class THyperLinkControl;
class TNumericSpinBox;
class TPresetBox;
class TWaveEnvelopeControl;

class Ui_PitchCorrection
{
public:
    QGridLayout* gridLayout = nullptr;
    QGroupBox* m_pitchShift = nullptr;
    QLabel* m_2001 = nullptr;
    TNumericSpinBox* m_semitones = nullptr;
    QLabel* m_2002 = nullptr;
    TNumericSpinBox* m_cents = nullptr;
    THyperLinkControl* m_findPitch = nullptr;
    QLabel* m_labelFindPitch = nullptr;
    THyperLinkControl* m_detectPitch = nullptr;
    TFrequencySpinBox* m_targetKey = nullptr;
    QGroupBox* groupBox = nullptr;
    QComboBox* m_engineType = nullptr;
    QLabel* m_labelLengthPreservation = nullptr;
    TNumericSpinBox* m_lengthPreservation = nullptr;
    QComboBox* m_engineAlgo = nullptr;
    QComboBox* m_algoQuality = nullptr;
    QCheckBox* m_preserveFormants = nullptr;
    QCheckBox* m_useEnvelope = nullptr;
    TWaveEnvelopeControl* m_envelopeControl = nullptr;
    TPresetBox* m_presetBox = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class TPitchCorrectionDialog : public TProcessWindow, private Ui_PitchCorrection
{
    Q_OBJECT

public:
    explicit TPitchCorrectionDialog(QWidget* parent = nullptr,
                                    EProcessWindowOpening opening = EProcessWindowOpening::WindowCommand);
    ~TPitchCorrectionDialog() override;

    const TPitchCorrectionConfig& configuration() const { return m_configuration; }
    TPitchCorrectionConfig& configuration() { return m_configuration; }

    void updateFromPreset() override;
    void updatePreset() override;
    // An audio file with something to process and a shift that is not 0.
    bool canApply() const override;

protected:
    void runProcess(TWave& document, int32_t stereoMode) override;
    // The pitch links come alive once an audio file is active.
    void _TargetChanged() override;

private slots:
    void _FormantCorrection(bool on);
    void _UseEnvelope(bool on);
    void _FindPitch();
    void _SetRequiredPitch();

private:
    TPitchCorrectionConfig m_configuration;
    std::optional<TStretchMethodBinding> m_methodBinding;
};

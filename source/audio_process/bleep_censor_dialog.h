#pragma once

// TBleepCensorDialog: the "BleepCensor" process window. The tone's
// frequency and level, the crossfades with their time, the preset box and
// Apply, which censors the selection of the active audio file. Main thread
// only.

#include "source/audio_process/bleep_censor.h"
#include "source/audio_process/process_window.h"

class QDialogButtonBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class TAudioLevelSpinBox;
class TFrequencySpinBox;
class TPresetBox;
class TTimeSpinBox;

class Ui_BleepCensor
{
public:
    QGridLayout* gridLayout = nullptr;
    QGroupBox* m_ambiance = nullptr;
    QGridLayout* toneLayout = nullptr;
    QLabel* m_labelGain_3 = nullptr;
    TFrequencySpinBox* m_beepFreq = nullptr;
    QLabel* m_labelGain_2 = nullptr;
    TAudioLevelSpinBox* m_beepGain = nullptr;
    QGroupBox* m_canFade = nullptr;
    TTimeSpinBox* m_fadeTime = nullptr;
    TPresetBox* m_presetBox = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class TBleepCensorDialog : public TProcessWindow, private Ui_BleepCensor
{
    Q_OBJECT

public:
    explicit TBleepCensorDialog(QWidget* parent = nullptr,
                                EProcessWindowOpening opening = EProcessWindowOpening::WindowCommand);
    ~TBleepCensorDialog() override;

    const TBleepCensorConfig& configuration() const { return m_configuration; }

    void updateFromPreset() override;
    // The level is read as a linear factor in single precision.
    void updatePreset() override;
    // A modal (preset-only) window, or an active audio file with a selection.
    bool canApply() const override;

protected:
    void runProcess(TWave& document, int32_t stereoMode) override;
    bool applyNeedsCanApply() const override { return true; }

private:
    TBleepCensorConfig m_configuration;
};

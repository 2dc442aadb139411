#pragma once

// TSilenceDialog: the "Silence" process window of the silence generator.
// The type of silence (true silence or an ambience sound file with its
// gain), the length (a duration or the selection's), the crossfaded edges,
// the destination and the preset box. The destinations the active file
// cannot take are disabled, and Apply with them. Main thread only.

#include "source/audio_process/process_window.h"
#include "source/audio_process/silence_generator.h"

#include "lib.qtx/source/dialogs/file_selector.h"

class QCheckBox;
class QDialogButtonBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QRadioButton;
class TAudioLevelSpinBox;
class TFilePathEditBox;
class TPresetBox;
class TRadioGroupHelper;
class TTimeSpinBox;

class Ui_Silence
{
public:
    QGridLayout* gridLayout = nullptr;
    QGroupBox* m_ambiance = nullptr;
    QRadioButton* m_trueSilence = nullptr;
    QRadioButton* m_asFile = nullptr;
    QWidget* widget = nullptr; // the ambience file's controls
    TFilePathEditBox* m_noiseFilePath = nullptr;
    QLabel* m_labelGain = nullptr;
    TAudioLevelSpinBox* m_gain = nullptr;
    QGroupBox* m_durationBox = nullptr;
    QCheckBox* m_asSelection = nullptr;
    TTimeSpinBox* m_silenceLength = nullptr;
    QGroupBox* m_labelsilEdges = nullptr;
    QCheckBox* m_canFade = nullptr;
    TTimeSpinBox* m_fadeTime = nullptr;
    TPresetBox* m_presetBox = nullptr;
    QGroupBox* m_mode = nullptr;
    QRadioButton* m_replaceSel = nullptr;
    QRadioButton* m_insert = nullptr;
    QRadioButton* m_untilCursor = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class TSilenceDialog : public TProcessWindow, private Ui_Silence
{
    Q_OBJECT

public:
    explicit TSilenceDialog(QWidget* parent = nullptr,
                            EProcessWindowOpening opening = EProcessWindowOpening::WindowCommand);
    ~TSilenceDialog() override;

    const TSilenceConfig& configuration() const { return m_configuration; }

    // presetToDialog and dialogToPreset.
    void updateFromPreset() override;
    void updatePreset() override;
    // An active audio file that can take the chosen destination.
    bool canApply() const override;
    // The enabled states that follow the active file.
    void updateUi();

protected:
    void runProcess(TWave& document, int32_t stereoMode) override;
    bool applyNeedsCanApply() const override { return true; }
    void _TargetChanged() override;

private:
    int32_t chosenDestination() const;
    // The length box takes part unless the selection gives the length.
    void updateLengthEnabled();

    TSilenceConfig m_configuration;
    TFileSelector m_fileSelector;
    TRadioGroupHelper* m_typeGroup = nullptr;
    TRadioGroupHelper* m_destinationGroup = nullptr;
};

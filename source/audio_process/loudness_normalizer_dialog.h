#pragma once

// TLoudnessNormalizerDialog: the "Loudness Normalizer" process window. The
// target loudness with a link that catches it from the audio, the loudness
// reference, the limiter's ceiling and softness, the search's tolerance,
// passes and authorized compression, DC removal, a statistics link that
// predicts what a run will do, the preset box and Apply. Main thread only.

#include "source/audio_process/loudness_normalizer_engine.h"
#include "source/audio_process/process_window.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QVBoxLayout;
class TAudioLevelSpinBox;
class THyperLinkControl;
class TNumericSpinBox;
class TPresetBox;

class Ui_LoudnessNormalizer
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QGroupBox* m_loudnessGroup = nullptr;
    TAudioLevelSpinBox* m_desiredLoudness = nullptr;
    THyperLinkControl* m_catchRms = nullptr;
    QGroupBox* m_referenceGroup = nullptr;
    QLabel* m_referencePicture = nullptr;
    QComboBox* m_loudnessReferenceCombo = nullptr;
    QComboBox* m_peakTypeCombo = nullptr;
    QGroupBox* m_limiterGroup = nullptr;
    TAudioLevelSpinBox* m_maxPeakUserWants = nullptr;
    TNumericSpinBox* m_softness = nullptr;
    QGroupBox* m_attemptsGroup = nullptr;
    TNumericSpinBox* m_precision = nullptr;
    TNumericSpinBox* m_maxPasses = nullptr;
    TAudioLevelSpinBox* m_maxCompression = nullptr;
    QCheckBox* m_warnUnmatched = nullptr;
    QGroupBox* m_preProcessingGroup = nullptr;
    QCheckBox* m_removeDC = nullptr;
    THyperLinkControl* m_statistics = nullptr;
    THyperLinkControl* m_rmsMap = nullptr;
    TPresetBox* m_presetBox = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class TLoudnessNormalizerDialog : public TProcessWindow, private Ui_LoudnessNormalizer
{
    Q_OBJECT

public:
    explicit TLoudnessNormalizerDialog(QWidget* parent = nullptr,
                                       EProcessWindowOpening opening = EProcessWindowOpening::WindowCommand);
    ~TLoudnessNormalizerDialog() override;

    TLoudnessNormalizerConfig& configuration() { return m_configuration; }

    // The dialog edits a preset for another user: Apply is always allowed
    // and the warning option is left alone.
    void setPresetOnly(bool presetOnly);
    bool presetOnly() const { return m_presetOnly; }

    void updateFromPreset() override;
    void updatePreset() override;
    bool canApply() const override;

    // The last statistics report shown (for the hosts that show it elsewhere).
    const QString& lastStatistics() const { return m_lastStatistics; }

public slots:
    void _CatchRms();
    void _Statistics();
    void _RmsMap();

protected:
    void runProcess(TWave& document, int32_t stereoMode) override;
    bool applyNeedsCanApply() const override { return !m_presetOnly; }

private:
    TLoudnessNormalizerConfig m_configuration;
    bool m_presetOnly = false;
    QString m_lastStatistics;
};

// Shows the one loudness normalizer window of the main workspace, making it
// when there is none.
TLoudnessNormalizerDialog* OpenLoudnessNormalizerDialog(QWidget* workspace);

#pragma once

// TNormalizerDialog: the "Level Normalizer" process window. The peak level,
// stereo link, mix to mono and "only if clipping", a link that reports the
// peak of the process range, the preset box and Apply. Stereo link and mix
// to mono exclude each other and are offered only where the active file
// allows them; the dialog remembers their choices while they are disabled.
// Main thread only.

#include "source/audio_process/level_normalizer.h"
#include "source/audio_process/process_window.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QVBoxLayout;
class TAudioLevelSpinBox;
class THyperLinkControl;
class TPresetBox;

class Ui_Normalizer
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QGroupBox* m_levelGroup = nullptr;
    TAudioLevelSpinBox* m_level = nullptr;
    QCheckBox* m_stereoLink = nullptr;
    QCheckBox* m_mixToMono = nullptr;
    QCheckBox* m_onlyIfClipping = nullptr;
    QComboBox* m_peakType = nullptr;
    THyperLinkControl* m_findMax = nullptr;
    TPresetBox* m_presetBox = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class TNormalizerDialog : public TProcessWindow, private Ui_Normalizer
{
    Q_OBJECT

public:
    explicit TNormalizerDialog(QWidget* parent = nullptr,
                               EProcessWindowOpening opening = EProcessWindowOpening::WindowCommand);
    ~TNormalizerDialog() override;

    const TNormalizerConfig& configuration() const { return m_configuration; }

    // Configuration to widgets, widgets to configuration.
    void updateFromPreset() override;
    void updatePreset() override;
    // An active audio file that a process may change.
    bool canApply() const override;

protected:
    void runProcess(TWave& document, int32_t stereoMode) override;
    void _TargetChanged() override;

private slots:
    void _FindPeak();
    void _StereoLink();
    void _MixToMono();

private:
    // Offers stereo link and mix to mono as the active file allows.
    void activeDocumentChanged();

    TNormalizerConfig m_configuration;
    TNormalizerConfig m_saved; // the link and mix choices while their boxes are disabled
};

// The "ActNormalizer" window: the main workspace's one "Normalizer" window,
// made when missing, shown and brought to the front.
void OpenLevelNormalizerDialog();
// A menu entry of "ActExplicitNormalize" on the active audio file.
bool RunExplicitNormalizePreset(const QString& path);

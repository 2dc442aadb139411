#pragma once

// TGainDialog: the "Gain" process window. The gain and the crossfade type,
// a link that reports the peak of the process range, the preset box and
// Apply. Apply stays off at 0 dB. Main thread only.

#include "source/audio_process/gain.h"
#include "source/audio_process/process_window.h"

class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QPushButton;
class QVBoxLayout;
class TAudioLevelSpinBox;
class THyperLinkControl;
class TPresetBox;

class Ui_Gain
{
public:
    QGridLayout* gridLayout = nullptr;
    QWidget* widget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    TAudioLevelSpinBox* m_gain = nullptr;
    QComboBox* m_xfadeType = nullptr;
    THyperLinkControl* m_findPeak = nullptr;
    TPresetBox* m_presetBox = nullptr;
    QPushButton* m_testButton = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class TGainDialog : public TProcessWindow, private Ui_Gain
{
    Q_OBJECT

public:
    explicit TGainDialog(QWidget* parent = nullptr,
                         EProcessWindowOpening opening = EProcessWindowOpening::WindowCommand);
    ~TGainDialog() override;

    const TGainConfig& configuration() const { return m_configuration; }

    // Configuration to widgets, widgets to configuration.
    void updateFromPreset() override;
    void updatePreset() override;
    // An active audio file with audio and a gain other than exactly 1.
    bool canApply() const override;

protected:
    void runProcess(TWave& document, int32_t stereoMode) override;
    bool applyNeedsCanApply() const override { return true; }
    void _TargetChanged() override;

private slots:
    void _FindPeak();

private:
    void updateForActiveDocument();

    TGainConfig m_configuration;
};

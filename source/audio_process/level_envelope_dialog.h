#pragma once

// TLevelEnvelopeDialog: the "LevelEnvelope" process window. The envelope
// editor edits the configuration's envelope list in place; every change of
// it counts as a preset change. Apply runs the envelope over the process
// range of the active audio file. Main thread only.

#include "source/audio_process/level_envelope.h"
#include "source/audio_process/process_window.h"

class QDialogButtonBox;
class QGridLayout;
class QHBoxLayout;
class TPresetBox;
class TWaveEnvelopeControl;

class Ui_LevelEnvelope
{
public:
    QGridLayout* gridLayout_2 = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    TWaveEnvelopeControl* m_envelopeControl = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    TPresetBox* m_presetBox = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class TLevelEnvelopeDialog : public TProcessWindow, private Ui_LevelEnvelope
{
    Q_OBJECT

public:
    explicit TLevelEnvelopeDialog(QWidget* parent = nullptr,
                                  EProcessWindowOpening opening = EProcessWindowOpening::WindowCommand);
    ~TLevelEnvelopeDialog() override;

    const TLevelEnvelopeConfig& configuration() const { return m_configuration; }
    TWaveEnvelopeControl* envelopeControl() const { return m_envelopeControl; }

    // The editor re-reads the envelope list after a preset load.
    void updateFromPreset() override;
    // An active audio file with audio: what Apply needs to run.
    bool canApply() const override;

protected:
    void runProcess(TWave& document, int32_t stereoMode) override;

private:
    TLevelEnvelopeConfig m_configuration;
};

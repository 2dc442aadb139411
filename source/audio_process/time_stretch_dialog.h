#pragma once

// TTimeStretchingDialog: the "Time Stretching" process window. The target
// is stated as a duration, a tempo or a factor in percent; the source tempo
// comes from the time ruler, is typed in, or follows from a number of bars
// and beats over the source length. The window keeps the factor in step
// with the fields and hands the preset to RunTimeStretch. Main thread only.

#include "source/audio_process/process_window.h"
#include "source/audio_process/time_stretch.h"

#include "foundation/numbers/time_format_context.h"

#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QToolButton;
class TNumericSpinBox;
class TPresetBox;
class TTimeSignatureEditBox;
class TTimeSpinBox;
class TWaveEnvelopeControl;

class Ui_TimeStretching
{
public:
    QGridLayout* gridLayout = nullptr;
    QGroupBox* m_timeSource = nullptr;
    QLabel* m_labSourceTime = nullptr;
    QLabel* m_sourceTime = nullptr;
    QLabel* DummyButKeepToPreventGroupBoxResizeOnHideOthers = nullptr;
    QGroupBox* m_editSourceTempo = nullptr;
    QLabel* m_2003 = nullptr;
    TNumericSpinBox* m_sourceTempo = nullptr;
    QGroupBox* m_editSourceBars = nullptr;
    QLabel* m_2004 = nullptr;
    TTimeSpinBox* m_sourceBars = nullptr;
    QLabel* m_2008 = nullptr;
    TTimeSignatureEditBox* m_sourceSignature = nullptr;
    QGroupBox* m_timeResult = nullptr;
    QGroupBox* m_desiredFinalTime = nullptr;
    TTimeSpinBox* m_finalTime = nullptr;
    QGroupBox* m_desiredFinalTempo = nullptr;
    TNumericSpinBox* m_finalTempo = nullptr;
    QGroupBox* m_desiredPercentage = nullptr;
    TNumericSpinBox* m_factor = nullptr;
    QToolButton* m_resetFactor = nullptr;
    QGroupBox* m_method = nullptr;
    QComboBox* m_engineType = nullptr;
    QCheckBox* m_preservePitch = nullptr;
    QComboBox* m_engineAlgo = nullptr;
    QComboBox* m_algoQuality = nullptr;
    QCheckBox* m_useEnvelope = nullptr;
    TWaveEnvelopeControl* m_envelopeControl = nullptr;
    TPresetBox* m_presetBox = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class TTimeStretchingDialog : public TProcessWindow, private Ui_TimeStretching
{
    Q_OBJECT

public:
    // Field groups of updateSourceFields and updateTargetFields.
    enum EStretchField : int32_t {
        kSourceDuration = 0x01,
        kSourceTempo = 0x02,
        kSourceBars = 0x04,
        kSourceSignature = 0x08,
        kTargetDuration = 0x10,
        kTargetTempo = 0x20,
        kTargetFactor = 0x40,
        kAllFields = 0xff,
    };

    explicit TTimeStretchingDialog(QWidget* parent = nullptr,
                                   EProcessWindowOpening opening = EProcessWindowOpening::WindowCommand);
    ~TTimeStretchingDialog() override;

    const TTimeStretchConfig& configuration() const { return m_configuration; }
    TTimeStretchConfig& configuration() { return m_configuration; }
    // Target length / source length.
    double factor() const { return m_stretchFactor; }
    int64_t sourceFrames() const { return m_sourceLength; }
    const TTimeFormatContext& timeContext() const { return m_context; }

    // Computed values into the fields, signals blocked.
    void updateSourceFields(int32_t flags);
    void updateTargetFields(int32_t flags);

    void updateFromPreset() override;
    void updatePreset() override;
    // The factor lies in the engine's range and there is something to stretch.
    bool canApply() const override;

protected:
    void runProcess(TWave& document, int32_t stereoMode) override;
    void onNewTimeFormat(int flags, const TTimeFormatContext& metrics) override;
    void _TargetChanged() override;

private slots:
    void _EditSourceTempo();
    void _EditSourceBars();
    void _NewSourceTempo();
    void _NewSourceBars();
    void _NewSourceSignature();
    void _EditFinalTime();
    void _EditFinalTempo();
    void _EditPercentage();
    void _NewFactor();
    void _NewFinalTime();
    void _NewFinalTempo();
    void _ResetPercentage();
    void _UseEnvelope(bool on);

private:
    // The process range's length, else one second at the context's rate.
    int64_t sourceLength() const;
    void giveBarsFieldTheContext();
    std::pair<double, double> factorRange() const;

    TTimeStretchConfig m_configuration;
    std::optional<TStretchMethodBinding> m_methodBinding;
    TTimeFormatContext m_context{44100.0};
    int64_t m_sourceLength = 44100;
    double m_stretchFactor = 1.0;
    int32_t m_fieldUpdateNesting = 0;
    int32_t m_tempoToBarsNesting = 0;
};

// The one time stretching window of the main workspace, shown and brought
// to the front; the "ActTimeStretching" command opens it.
TTimeStretchingDialog* OpenTimeStretchingDialog(QWidget* workspace = TMainWorkspace::instance());

// The tempo at which seconds span exactly the bars, beats and ticks in the timing's metre.
double TempoForBarsBeats(const TMusicalTiming& timing, const TBarsBeats& position, double seconds);

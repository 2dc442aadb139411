#include "source/audio_process/time_stretch_dialog.h"

#include "source/audio_objects/selection_ranges.h"
#include "source/audio_process/process_errors.h"
#include "source/wave/wave.h"
#include "source/wave_view/envelope_editor.h"

#include "foundation/numbers/time_text.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/dialogs/preset_box.h"
#include "lib.qtx/source/widgets/audio_controls/time_signature_edit_box.h"
#include "lib.qtx/source/widgets/audio_controls/time_spin_box.h"
#include "lib.qtx/source/widgets/numeric_spin_box.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSignalBlocker>
#include <QtGui/QIcon>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSizeGrip>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cmath>

namespace {

QString TimeStretchFormText(const char* text)
{
    return QCoreApplication::translate("TimeStretching", text);
}

QGroupBox* TimeStretchCheckableGroup(QWidget* parent, const char* name, bool checked)
{
    auto* group = new QGroupBox(parent);
    group->setObjectName(QString::fromLatin1(name));
    group->setFlat(true);
    group->setCheckable(true);
    group->setChecked(checked);
    return group;
}

TNumericSpinBox* TimeStretchTempoBox(QWidget* parent, const char* name)
{
    auto* box = new TNumericSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setProperty("min", 1.0);
    box->setProperty("max", 3000.0);
    box->setProperty("NumDecimals", 4);
    box->setProperty("suffix", QStringLiteral("bpm"));
    return box;
}

// Checks or unchecks a group unless it already is; the group's own slot runs on a change.
void TimeStretchSetChecked(QGroupBox* group, bool checked)
{
    if (group->isChecked() != checked)
        group->setChecked(checked);
}

} // namespace

double TempoForBarsBeats(const TMusicalTiming& timing, const TBarsBeats& position, double seconds)
{
    const double ticksPerBeat = timing.ticksPerBeat();
    const double ticks = double(timing.beatsPerMeasure) * ticksPerBeat * double(position.bars)
                         + ticksPerBeat * double(position.beats) + double(position.ticks);
    if (seconds <= 0.0 || timing.ticksPerQuarter <= 0)
        return timing.tempo;
    return ticks * 60.0 / (double(timing.ticksPerQuarter) * seconds);
}

void Ui_TimeStretching::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("TimeStretching"));
    dialog->resize(725, 472);
    dialog->setSizeGripEnabled(true);
    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    // Source.
    m_timeSource = new QGroupBox(dialog);
    m_timeSource->setObjectName(QStringLiteral("m_timeSource"));
    auto* sourceLayout = new QGridLayout(m_timeSource);
    m_labSourceTime = new QLabel(m_timeSource);
    m_labSourceTime->setObjectName(QStringLiteral("m_labSourceTime"));
    m_sourceTime = new QLabel(m_timeSource);
    m_sourceTime->setObjectName(QStringLiteral("m_sourceTime"));
    DummyButKeepToPreventGroupBoxResizeOnHideOthers = new QLabel(m_timeSource);
    DummyButKeepToPreventGroupBoxResizeOnHideOthers->setObjectName(
        QStringLiteral("DummyButKeepToPreventGroupBoxResizeOnHideOthers"));
    sourceLayout->addWidget(m_labSourceTime, 0, 0);
    sourceLayout->addWidget(m_sourceTime, 0, 1);
    sourceLayout->addWidget(DummyButKeepToPreventGroupBoxResizeOnHideOthers, 0, 2);

    m_editSourceTempo = TimeStretchCheckableGroup(m_timeSource, "m_editSourceTempo", false);
    auto* tempoLayout = new QHBoxLayout(m_editSourceTempo);
    m_2003 = new QLabel(m_editSourceTempo);
    m_2003->setObjectName(QStringLiteral("m_2003"));
    m_sourceTempo = TimeStretchTempoBox(m_editSourceTempo, "m_sourceTempo");
    tempoLayout->addWidget(m_2003);
    tempoLayout->addWidget(m_sourceTempo);
    sourceLayout->addWidget(m_editSourceTempo, 1, 0, 1, 3);

    m_editSourceBars = TimeStretchCheckableGroup(m_timeSource, "m_editSourceBars", false);
    auto* barsLayout = new QGridLayout(m_editSourceBars);
    m_2004 = new QLabel(m_editSourceBars);
    m_2004->setObjectName(QStringLiteral("m_2004"));
    m_sourceBars = new TTimeSpinBox(m_editSourceBars);
    m_sourceBars->setObjectName(QStringLiteral("m_sourceBars"));
    m_sourceBars->setFormat(TTimeSpinBox::k_bars);
    m_sourceBars->setTimeContext(TTimeSpinBox::k_timeRange);
    m_2008 = new QLabel(m_editSourceBars);
    m_2008->setObjectName(QStringLiteral("m_2008"));
    m_sourceSignature = new TTimeSignatureEditBox(m_editSourceBars);
    m_sourceSignature->setObjectName(QStringLiteral("m_sourceSignature"));
    barsLayout->addWidget(m_2004, 0, 0);
    barsLayout->addWidget(m_sourceBars, 0, 1);
    barsLayout->addWidget(m_2008, 1, 0);
    barsLayout->addWidget(m_sourceSignature, 1, 1);
    sourceLayout->addWidget(m_editSourceBars, 2, 0, 1, 3);
    gridLayout->addWidget(m_timeSource, 0, 0);

    // Result.
    m_timeResult = new QGroupBox(dialog);
    m_timeResult->setObjectName(QStringLiteral("m_timeResult"));
    auto* resultLayout = new QGridLayout(m_timeResult);
    m_desiredFinalTime = TimeStretchCheckableGroup(m_timeResult, "m_desiredFinalTime", false);
    auto* timeLayout = new QHBoxLayout(m_desiredFinalTime);
    m_finalTime = new TTimeSpinBox(m_desiredFinalTime);
    m_finalTime->setObjectName(QStringLiteral("m_finalTime"));
    m_finalTime->setTimeContext(TTimeSpinBox::k_timeRange);
    timeLayout->addWidget(m_finalTime);
    resultLayout->addWidget(m_desiredFinalTime, 0, 0);

    m_desiredFinalTempo = TimeStretchCheckableGroup(m_timeResult, "m_desiredFinalTempo", false);
    auto* finalTempoLayout = new QHBoxLayout(m_desiredFinalTempo);
    m_finalTempo = TimeStretchTempoBox(m_desiredFinalTempo, "m_finalTempo");
    finalTempoLayout->addWidget(m_finalTempo);
    resultLayout->addWidget(m_desiredFinalTempo, 1, 0);

    m_desiredPercentage = TimeStretchCheckableGroup(m_timeResult, "m_desiredPercentage", true);
    auto* factorLayout = new QHBoxLayout(m_desiredPercentage);
    m_factor = new TNumericSpinBox(m_desiredPercentage);
    m_factor->setObjectName(QStringLiteral("m_factor"));
    m_factor->setProperty("NumDecimals", 5);
    m_factor->setProperty("suffix", QStringLiteral("%"));
    m_resetFactor = new QToolButton(m_desiredPercentage);
    m_resetFactor->setObjectName(QStringLiteral("m_resetFactor"));
    factorLayout->addWidget(m_factor);
    factorLayout->addWidget(m_resetFactor);
    resultLayout->addWidget(m_desiredPercentage, 2, 0);
    gridLayout->addWidget(m_timeResult, 0, 1);

    // Method.
    m_method = new QGroupBox(dialog);
    m_method->setObjectName(QStringLiteral("m_method"));
    QSizePolicy methodPolicy = m_method->sizePolicy();
    methodPolicy.setHorizontalStretch(2);
    m_method->setSizePolicy(methodPolicy);
    auto* methodLayout = new QGridLayout(m_method);
    m_engineType = new QComboBox(m_method);
    m_engineType->setObjectName(QStringLiteral("m_engineType"));
    m_preservePitch = new QCheckBox(m_method);
    m_preservePitch->setObjectName(QStringLiteral("m_preservePitch"));
    m_engineAlgo = new QComboBox(m_method);
    m_engineAlgo->setObjectName(QStringLiteral("m_engineAlgo"));
    m_algoQuality = new QComboBox(m_method);
    m_algoQuality->setObjectName(QStringLiteral("m_algoQuality"));
    m_useEnvelope = new QCheckBox(m_method);
    m_useEnvelope->setObjectName(QStringLiteral("m_useEnvelope"));
    m_useEnvelope->setIcon(QIcon(QStringLiteral(":/icons/envelope_gain 16.png")));
    methodLayout->addWidget(m_engineType, 0, 0);
    methodLayout->addWidget(m_preservePitch, 1, 0);
    methodLayout->addWidget(m_engineAlgo, 2, 0);
    methodLayout->addWidget(m_algoQuality, 3, 0);
    methodLayout->addWidget(m_useEnvelope, 4, 0);
    gridLayout->addWidget(m_method, 0, 2);

    m_envelopeControl = new TWaveEnvelopeControl(dialog);
    m_envelopeControl->setObjectName(QStringLiteral("m_envelopeControl"));
    m_envelopeControl->setMinimumSize(150, 200);
    gridLayout->addWidget(m_envelopeControl, 1, 0, 1, 3);

    m_presetBox = MakeProcessPresetBox(dialog);
    gridLayout->addWidget(m_presetBox, 2, 0, 1, 3);
    m_buttonBox = MakeProcessButtonBox(dialog);
    gridLayout->addWidget(m_buttonBox, 3, 0, 1, 3);

    retranslateUi(dialog);
}

void Ui_TimeStretching::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(TimeStretchFormText("Time Stretching"));
    m_timeSource->setTitle(TimeStretchFormText("Source (Audio Selection)"));
    m_timeSource->setWhatsThis(TimeStretchFormText(
        "The current settings used for the calculations. The meter settings (tempo, signature) come from the "
        "\"Time Format\" dialog of the time ruler."));
    m_labSourceTime->setText(TimeStretchFormText("Duration:"));
    m_sourceTime->setText(QStringLiteral("000000"));
    m_editSourceTempo->setTitle(TimeStretchFormText("Edit Tempo"));
    m_editSourceTempo->setWhatsThis(
        TimeStretchFormText("Type the tempo of the source audio when the time ruler does not know it."));
    m_2003->setText(TimeStretchFormText("Tempo"));
    m_editSourceBars->setTitle(TimeStretchFormText("Edit Bars"));
    m_editSourceBars->setWhatsThis(TimeStretchFormText(
        "Type how many bars and beats the source audio spans: its tempo follows from its duration."));
    m_2004->setText(TimeStretchFormText("Bars and Beats"));
    m_2008->setText(TimeStretchFormText("Signature"));
    m_timeResult->setTitle(TimeStretchFormText("Result"));
    m_timeResult->setWhatsThis(TimeStretchFormText(
        "State the result as a duration, a tempo or a stretch factor; the other two follow."));
    m_desiredFinalTime->setTitle(TimeStretchFormText("Target Duration"));
    m_desiredFinalTempo->setTitle(TimeStretchFormText("Target Tempo"));
    m_desiredPercentage->setTitle(TimeStretchFormText("Target Stretch Factor"));
    m_resetFactor->setText(TimeStretchFormText("Reset"));
    m_resetFactor->setWhatsThis(TimeStretchFormText("Resets the stretch factor to 100% (no stretch)."));
    m_method->setTitle(TimeStretchFormText("Method"));
    m_preservePitch->setText(TimeStretchFormText("Preserve Pitch"));
    m_useEnvelope->setText(TimeStretchFormText("Use Modulation Envelope"));
}

TTimeStretchingDialog::TTimeStretchingDialog(QWidget* parent, EProcessWindowOpening opening)
    : TProcessWindow(parent, opening)
{
    setupUi(this);
    ++m_fieldUpdateNesting;
    m_envelopeControl->hide();
    m_engineAlgo->hide();
    m_useEnvelope->hide();

    m_context = timeMetrics(this);
    m_sourceLength = sourceLength();
    m_stretchFactor = 1.0;
    {
        const QSignalBlocker block(m_factor);
        m_factor->setValue(100.0);
    }
    bindTimeField(this, m_finalTime);
    giveBarsFieldTheContext();

    m_methodBinding.emplace(m_engineType, m_engineAlgo, m_algoQuality, m_factor,
                     TStretchMethodBinding::TFields{&m_configuration.engine, &m_configuration.algorithm,
                                                    &m_configuration.accuracy, &m_configuration.direction,
                                                    &m_configuration.quality},
                     QList<int32_t>{kStretchHighQuality, kStretchFastPreview}, false);
    m_methodBinding->selectEngine();
    FillStretchEngineCombo(m_engineType, m_configuration.engine);

    setUpProcessWindow({TimeStretchFormText("Time Stretching"), &m_configuration,
                        QByteArrayLiteral("ActExplicitTimeStretch"), Ui_TimeStretching::m_presetBox, m_buttonBox,
                        {m_factor}, {m_algoQuality}});
    connectButtonChange(m_preservePitch);

    --m_fieldUpdateNesting;
    updateTargetFields(kAllFields);
    updateSourceFields(kAllFields);

    connect(m_factor, SIGNAL(signalNewValue(double)), this, SLOT(_NewFactor()));
    connect(m_finalTime, SIGNAL(signalNewValue(double)), this, SLOT(_NewFinalTime()));
    connect(m_finalTempo, SIGNAL(signalNewValue(double)), this, SLOT(_NewFinalTempo()));
    connect(m_resetFactor, SIGNAL(clicked()), this, SLOT(_ResetPercentage()));
    connect(m_useEnvelope, SIGNAL(toggled(bool)), this, SLOT(_UseEnvelope(bool)));
    connect(m_editSourceTempo, SIGNAL(toggled(bool)), this, SLOT(_EditSourceTempo()));
    connect(m_desiredFinalTime, SIGNAL(toggled(bool)), this, SLOT(_EditFinalTime()));
    connect(m_desiredFinalTempo, SIGNAL(toggled(bool)), this, SLOT(_EditFinalTempo()));
    connect(m_desiredPercentage, SIGNAL(toggled(bool)), this, SLOT(_EditPercentage()));
    connect(m_editSourceBars, SIGNAL(toggled(bool)), this, SLOT(_EditSourceBars()));
    connect(m_sourceTempo, SIGNAL(signalNewValue(double)), this, SLOT(_NewSourceTempo()));
    connect(m_sourceBars, SIGNAL(signalNewValue(double)), this, SLOT(_NewSourceBars()));
    connect(m_sourceSignature, SIGNAL(signalNewSignature(int,int)), this, SLOT(_NewSourceSignature()));
    scheduleAdjustSize(true);
}

TTimeStretchingDialog::~TTimeStretchingDialog() = default;

std::pair<double, double> TTimeStretchingDialog::factorRange() const
{
    return StretchEngineFactorRange(m_configuration.engine);
}

int64_t TTimeStretchingDialog::sourceLength() const
{
    if (const TWave* document = activeDocument()) {
        const TAudioRange range = GetProcessRange(*document);
        if (!range.isEmpty())
            return range.length();
    }
    const int64_t rate = int64_t(m_context.sampleRate());
    return rate != 0 ? rate : 44100;
}

void TTimeStretchingDialog::giveBarsFieldTheContext()
{
    m_sourceBars->_SetTimeFormat(int(kTimeBarsBeats), m_context);
}

void TTimeStretchingDialog::updateTargetFields(int32_t flags)
{
    if (m_fieldUpdateNesting > 0)
        return;
    ++m_fieldUpdateNesting;
    const double length = double(m_sourceLength);
    if (flags & kTargetDuration) {
        const QSignalBlocker block(m_finalTime);
        const auto [low, high] = factorRange();
        m_finalTime->setRange(length * low, length * high);
        m_finalTime->setValue(length * m_stretchFactor);
    }
    if (flags & kTargetTempo) {
        const QSignalBlocker block(m_finalTempo);
        m_finalTempo->setValue(m_context.musical().tempo / m_stretchFactor);
    }
    if (flags & kTargetFactor) {
        const QSignalBlocker block(m_factor);
        m_factor->setValue(m_stretchFactor * 100.0);
    }
    --m_fieldUpdateNesting;
}

void TTimeStretchingDialog::updateSourceFields(int32_t flags)
{
    if (flags & kSourceDuration)
        m_sourceTime->setText(lengthText(m_sourceLength));
    if ((flags & kSourceTempo) && m_tempoToBarsNesting == 0) {
        const QSignalBlocker block(m_sourceTempo);
        m_sourceTempo->setValue(m_context.musical().tempo);
    }
    if (flags & kSourceBars) {
        const QSignalBlocker block(m_sourceBars);
        m_sourceBars->setValue(double(m_sourceLength));
    }
    if (flags & kSourceSignature) {
        const QSignalBlocker block(m_sourceSignature);
        SetTimeSignatureText(m_sourceSignature, m_context.musical().beatsPerMeasure, m_context.musical().beatUnit);
    }
}

// ---- Mode rules: exactly one target mode stays on.

void TTimeStretchingDialog::_EditSourceTempo()
{
    if (!m_editSourceTempo->isChecked())
        return;
    TimeStretchSetChecked(m_editSourceBars, false);
    TimeStretchSetChecked(m_desiredFinalTempo, true);
}

void TTimeStretchingDialog::_EditSourceBars()
{
    const bool bars = m_editSourceBars->isChecked();
    if (bars) {
        TimeStretchSetChecked(m_editSourceTempo, false);
        TimeStretchSetChecked(m_desiredFinalTempo, true);
    }
    m_labSourceTime->setVisible(!bars);
    m_sourceTime->setVisible(!bars);
}

void TTimeStretchingDialog::_EditFinalTime()
{
    if (!m_desiredFinalTempo->isChecked() && !m_desiredPercentage->isChecked()) {
        TimeStretchSetChecked(m_desiredFinalTime, true);
    } else if (m_desiredFinalTime->isChecked()) {
        TimeStretchSetChecked(m_editSourceBars, false);
        TimeStretchSetChecked(m_editSourceTempo, false);
        TimeStretchSetChecked(m_desiredFinalTempo, false);
        TimeStretchSetChecked(m_desiredPercentage, false);
    } else if (!m_desiredFinalTempo->isChecked()) {
        TimeStretchSetChecked(m_desiredPercentage, true);
    }
}

void TTimeStretchingDialog::_EditFinalTempo()
{
    if (!m_desiredFinalTime->isChecked() && !m_desiredPercentage->isChecked()) {
        TimeStretchSetChecked(m_desiredFinalTempo, true);
    } else if (m_desiredFinalTempo->isChecked()) {
        TimeStretchSetChecked(m_desiredFinalTime, false);
        TimeStretchSetChecked(m_desiredPercentage, false);
    } else if (!m_desiredFinalTime->isChecked()) {
        TimeStretchSetChecked(m_desiredPercentage, true);
    }
}

void TTimeStretchingDialog::_EditPercentage()
{
    if (!m_desiredFinalTempo->isChecked() && !m_desiredFinalTime->isChecked()) {
        TimeStretchSetChecked(m_desiredPercentage, true);
    } else if (m_useEnvelope->isChecked()) {
        TimeStretchSetChecked(m_desiredPercentage, true);
    } else if (m_desiredPercentage->isChecked()) {
        TimeStretchSetChecked(m_editSourceBars, false);
        TimeStretchSetChecked(m_editSourceTempo, false);
        TimeStretchSetChecked(m_desiredFinalTime, false);
        TimeStretchSetChecked(m_desiredFinalTempo, false);
    } else if (!m_desiredFinalTime->isChecked()) {
        TimeStretchSetChecked(m_desiredFinalTempo, true);
    }
}

// ---- Values

void TTimeStretchingDialog::_NewFactor()
{
    if (m_fieldUpdateNesting == 0)
        m_stretchFactor = m_factor->value() / 100.0;
    updateTargetFields(kAllFields & ~kTargetFactor);
    _CheckCanApply();
}

void TTimeStretchingDialog::_NewFinalTime()
{
    if (!m_desiredFinalTime->isChecked() || m_fieldUpdateNesting > 0)
        return;
    m_stretchFactor = m_finalTime->value() / double(m_sourceLength);
    updateTargetFields(kAllFields & ~kTargetDuration);
    _CheckCanApply();
}

void TTimeStretchingDialog::_NewFinalTempo()
{
    if (!m_desiredFinalTempo->isChecked() || m_fieldUpdateNesting > 0)
        return;
    const double finalTempo = m_finalTempo->value();
    if (finalTempo > 0.0)
        m_stretchFactor = m_context.musical().tempo / finalTempo;
    updateTargetFields(kAllFields & ~kTargetTempo);
    _CheckCanApply();
}

void TTimeStretchingDialog::_ResetPercentage()
{
    m_stretchFactor = 1.0;
    updateTargetFields(kAllFields);
    _CheckCanApply();
}

void TTimeStretchingDialog::_NewSourceTempo()
{
    const TTimeFormatContext before = m_context;
    m_context.musical().tempo = m_sourceTempo->value();
    if (m_context == before)
        return;
    {
        ++m_tempoToBarsNesting;
        const QSignalBlocker block(m_sourceBars);
        giveBarsFieldTheContext();
        m_sourceBars->setValue(double(m_sourceLength));
        --m_tempoToBarsNesting;
    }
    _NewFinalTempo();
}

void TTimeStretchingDialog::_NewSourceBars()
{
    if (m_tempoToBarsNesting > 0)
        return;
    const double rate = m_context.sampleRate();
    if (rate <= 0.0)
        return;
    const TBarsBeats position = SecondsToBarsBeats(m_context.musical(), m_sourceBars->value() / rate);
    m_context.musical().tempo = TempoForBarsBeats(m_context.musical(), position, double(m_sourceLength) / rate);
    {
        const QSignalBlocker block(m_sourceTempo);
        m_sourceTempo->setValue(m_context.musical().tempo);
    }
    _NewFinalTempo();
}

void TTimeStretchingDialog::_NewSourceSignature()
{
    const TTimeSignature signature = GetTimeSignature(m_sourceSignature);
    if (signature.bad)
        return;
    const TTimeFormatContext before = m_context;
    m_context.musical().beatsPerMeasure = signature.beats;
    m_context.musical().beatUnit = signature.noteValue;
    if (m_context == before)
        return;
    giveBarsFieldTheContext();
    updateSourceFields(kAllFields & ~kSourceSignature);
}

void TTimeStretchingDialog::_UseEnvelope(bool on)
{
    (void)on;
}

// ---- Dialog base operations

void TTimeStretchingDialog::updateFromPreset()
{
    const ScopedUpdate update(*this);
    m_methodBinding->writeCombos();
    m_preservePitch->setChecked(m_configuration.keepPitch);
    m_methodBinding->selectEngine();
    m_stretchFactor = m_configuration.stretchRatio;
    updateTargetFields(kTargetFactor);
    // A checked target tempo wins over the stored ratio; otherwise the other
    // targets must show the stored ratio too, not the one before the load.
    if (m_desiredFinalTempo->isChecked())
        _NewFinalTempo();
    else
        updateTargetFields(kTargetDuration | kTargetTempo);
}

void TTimeStretchingDialog::updatePreset()
{
    TProcessWindow::updatePreset();
    m_methodBinding->readCombos();
    const auto [low, high] = factorRange();
    m_configuration.stretchRatio = std::clamp(m_stretchFactor, low, high);
    m_configuration.keepPitch = m_preservePitch->isChecked();
}

bool TTimeStretchingDialog::canApply() const
{
    const auto [low, high] = factorRange();
    if (!(m_stretchFactor >= low && m_stretchFactor <= high))
        return false;
    const TWave* document = activeDocument();
    return document && document->length() > 0 && m_stretchFactor != 1.0;
}

void TTimeStretchingDialog::runProcess(TWave& document, int32_t stereoMode)
{
    if (m_configuration.useEnvelope && !m_configuration.envelopes.isEmpty() && m_configuration.envelopes.first()
        && m_configuration.envelopes.first()->isNeutralFlat()) {
        ShowWarningMessage(TimeStretchFormText(
                               "The envelope is flat and does not change the stretching factor. Processing has no "
                               "effect."),
                           {}, this);
        return;
    }
    try {
        RunTimeStretch(this, &document, m_configuration, stereoMode);
    } catch (const TException& error) {
        LogProcessError(error, true);
    } catch (...) {
        // Anything else has nothing to show the user; the run dropped its edit.
    }
}

void TTimeStretchingDialog::onNewTimeFormat(int flags, const TTimeFormatContext& metrics)
{
    TProcessWindow::onNewTimeFormat(flags, metrics);
    m_context.setSampleRate(metrics.sampleRate());
    m_context.musical().ticksPerQuarter = metrics.musical().ticksPerQuarter;
    giveBarsFieldTheContext();
    updateSourceFields(kAllFields);
    updateTargetFields(kAllFields);
}

void TTimeStretchingDialog::_TargetChanged()
{
    TProcessWindow::_TargetChanged();
    const TTimeFormatContext before = m_context;
    const TTimeFormatContext current = timeMetrics(this);
    m_context.setSampleRate(current.sampleRate());
    m_context.musical().ticksPerQuarter = current.musical().ticksPerQuarter;
    giveBarsFieldTheContext();
    const int64_t length = sourceLength();
    if (length == m_sourceLength && m_context == before)
        return;
    m_sourceLength = length;
    updateTargetFields(kAllFields);
    updateSourceFields(kAllFields);
}

TTimeStretchingDialog* OpenTimeStretchingDialog(QWidget* workspace)
{
    return ShowProcessWindow<TTimeStretchingDialog>(QStringLiteral("TimeStretching"), workspace);
}

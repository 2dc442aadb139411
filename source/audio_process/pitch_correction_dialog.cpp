#include "source/audio_process/pitch_correction_dialog.h"

#include "source/audio_process/pitch_detection.h"
#include "source/audio_process/process_presets.h"

#include "source/audio_objects/selection_ranges.h"
#include "source/wave/wave.h"
#include "source/wave/wave_document_info.h"
#include "source/wave_view/envelope_editor.h"

#include "foundation/numbers/frequency_text.h"
#include "lib.qtx/source/dialogs/preset_box.h"
#include "lib.qtx/source/widgets/audio_controls/level_frequency_spin_box.h"
#include "lib.qtx/source/widgets/hyper_link_control.h"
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
#include <QtWidgets/QLabel>

#include <cmath>

namespace {

QString PitchCorrectionFormText(const char* text)
{
    return QCoreApplication::translate("PitchCorrection", text);
}

TNumericSpinBox* PitchCorrectionIntegerBox(QWidget* parent, const char* name)
{
    auto* box = new TNumericSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setProperty("NumDecimals", 0);
    return box;
}

int32_t PitchCorrectionIntValue(const TNumericSpinBox* box)
{
    return int32_t(std::lround(box->value()));
}

} // namespace

void Ui_PitchCorrection::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("PitchCorrection"));
    dialog->resize(530, 499);
    dialog->setSizeGripEnabled(true);
    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    // Amount of shift.
    m_pitchShift = new QGroupBox(dialog);
    m_pitchShift->setObjectName(QStringLiteral("m_pitchShift"));
    auto* shiftLayout = new QGridLayout(m_pitchShift);
    m_2001 = new QLabel(m_pitchShift);
    m_2001->setObjectName(QStringLiteral("m_2001"));
    m_semitones = PitchCorrectionIntegerBox(m_pitchShift, "m_semitones");
    m_2002 = new QLabel(m_pitchShift);
    m_2002->setObjectName(QStringLiteral("m_2002"));
    m_cents = PitchCorrectionIntegerBox(m_pitchShift, "m_cents");
    m_cents->setProperty("min", -99.0);
    m_cents->setProperty("max", 99.0);
    m_findPitch = new THyperLinkControl(m_pitchShift);
    m_findPitch->setObjectName(QStringLiteral("m_findPitch"));
    m_labelFindPitch = new QLabel(m_pitchShift);
    m_labelFindPitch->setObjectName(QStringLiteral("m_labelFindPitch"));
    m_detectPitch = new THyperLinkControl(m_pitchShift);
    m_detectPitch->setObjectName(QStringLiteral("m_detectPitch"));
    m_detectPitch->setWordWrap(true);
    m_targetKey = new TFrequencySpinBox(m_pitchShift);
    m_targetKey->setObjectName(QStringLiteral("m_targetKey"));
    m_targetKey->setProperty("min", 20.0);
    m_targetKey->setProperty("max", 8000.0);
    m_targetKey->setFormat(TFrequencySpinBox::k_pitch);
    shiftLayout->addWidget(m_2001, 0, 0);
    shiftLayout->addWidget(m_semitones, 0, 1);
    shiftLayout->addWidget(m_2002, 1, 0);
    shiftLayout->addWidget(m_cents, 1, 1);
    shiftLayout->addWidget(m_findPitch, 2, 0);
    shiftLayout->addWidget(m_labelFindPitch, 2, 1);
    shiftLayout->addWidget(m_detectPitch, 3, 0);
    shiftLayout->addWidget(m_targetKey, 3, 1);
    gridLayout->addWidget(m_pitchShift, 0, 0);

    // Method.
    groupBox = new QGroupBox(dialog);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto* methodLayout = new QGridLayout(groupBox);
    m_engineType = new QComboBox(groupBox);
    m_engineType->setObjectName(QStringLiteral("m_engineType"));
    m_labelLengthPreservation = new QLabel(groupBox);
    m_labelLengthPreservation->setObjectName(QStringLiteral("m_labelLengthPreservation"));
    m_lengthPreservation = PitchCorrectionIntegerBox(groupBox, "m_lengthPreservation");
    m_lengthPreservation->setProperty("min", 0.0);
    m_lengthPreservation->setProperty("max", 100.0);
    m_lengthPreservation->setProperty("suffix", QStringLiteral("%"));
    m_engineAlgo = new QComboBox(groupBox);
    m_engineAlgo->setObjectName(QStringLiteral("m_engineAlgo"));
    m_algoQuality = new QComboBox(groupBox);
    m_algoQuality->setObjectName(QStringLiteral("m_algoQuality"));
    m_preserveFormants = new QCheckBox(groupBox);
    m_preserveFormants->setObjectName(QStringLiteral("m_preserveFormants"));
    m_useEnvelope = new QCheckBox(groupBox);
    m_useEnvelope->setObjectName(QStringLiteral("m_useEnvelope"));
    m_useEnvelope->setEnabled(false);
    m_useEnvelope->setIcon(QIcon(QStringLiteral(":/icons/effect_morphing 16.png")));
    methodLayout->addWidget(m_engineType, 0, 0, 1, 2);
    methodLayout->addWidget(m_labelLengthPreservation, 1, 0);
    methodLayout->addWidget(m_lengthPreservation, 1, 1);
    methodLayout->addWidget(m_engineAlgo, 2, 0, 1, 2);
    methodLayout->addWidget(m_algoQuality, 3, 0, 1, 2);
    methodLayout->addWidget(m_preserveFormants, 4, 0, 1, 2);
    methodLayout->addWidget(m_useEnvelope, 5, 0, 1, 2);
    gridLayout->addWidget(groupBox, 1, 0);

    m_envelopeControl = new TWaveEnvelopeControl(dialog);
    m_envelopeControl->setObjectName(QStringLiteral("m_envelopeControl"));
    m_envelopeControl->setMinimumSize(150, 200);
    gridLayout->addWidget(m_envelopeControl, 2, 0);

    m_presetBox = MakeProcessPresetBox(dialog);
    gridLayout->addWidget(m_presetBox, 3, 0);
    m_buttonBox = MakeProcessButtonBox(dialog);
    gridLayout->addWidget(m_buttonBox, 4, 0);

    QWidget::setTabOrder(m_semitones, m_cents);
    QWidget::setTabOrder(m_cents, m_targetKey);
    QWidget::setTabOrder(m_targetKey, m_lengthPreservation);
    QWidget::setTabOrder(m_lengthPreservation, m_engineAlgo);
    QWidget::setTabOrder(m_engineAlgo, m_algoQuality);
    QWidget::setTabOrder(m_algoQuality, m_preserveFormants);
    QWidget::setTabOrder(m_preserveFormants, m_useEnvelope);
    QWidget::setTabOrder(m_useEnvelope, m_buttonBox);

    retranslateUi(dialog);
    QObject::connect(m_findPitch, SIGNAL(clicked()), dialog, SLOT(_FindPitch()));
    QObject::connect(m_detectPitch, SIGNAL(clicked()), dialog, SLOT(_SetRequiredPitch()));
}

void Ui_PitchCorrection::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(PitchCorrectionFormText("Pitch Shifting"));
    m_pitchShift->setTitle(PitchCorrectionFormText("Amount of Shift"));
    m_2001->setText(PitchCorrectionFormText("Semitones"));
    m_semitones->setWhatsThis(
        PitchCorrectionFormText("This allows you to specify the amount of pitch change in semitones."));
    m_2002->setText(PitchCorrectionFormText("Cents"));
    m_cents->setWhatsThis(PitchCorrectionFormText(
        "An additional fine shift in cents: one cent is a hundredth of a semitone, so 50 cents shift by half a "
        "semitone."));
    m_findPitch->setText(PitchCorrectionFormText("Find Current Pitch of Audio Selection"));
    m_labelFindPitch->setText(QStringLiteral("?"));
    m_detectPitch->setText(PitchCorrectionFormText(
        "According to the current pitch, compute the required shift to match the key hereafter"));
    m_targetKey->setWhatsThis(PitchCorrectionFormText("Desired pitch to get."));
    groupBox->setTitle(PitchCorrectionFormText("Method"));
    m_labelLengthPreservation->setText(PitchCorrectionFormText("Length Preservation"));
    m_lengthPreservation->setWhatsThis(PitchCorrectionFormText(
        "At 100%, the audio keeps its length while its pitch changes. At 0%, the length changes with the pitch, "
        "like a tape recorder played faster or slower. Values in between keep part of the length."));
    m_preserveFormants->setText(PitchCorrectionFormText("Correct Formants"));
    m_preserveFormants->setWhatsThis(PitchCorrectionFormText(
        "Keeps the timbre of voices and instruments natural while their pitch changes. The correction can raise "
        "the signal level: check the result for clipping."));
    m_useEnvelope->setText(PitchCorrectionFormText("Modulate Formants Correction"));
}

TPitchCorrectionDialog::TPitchCorrectionDialog(QWidget* parent, EProcessWindowOpening opening)
    : TProcessWindow(parent, opening)
{
    setupUi(this);
    m_semitones->setRange(-12, 12);
    m_envelopeControl->hide();
    m_engineAlgo->hide();
    m_useEnvelope->hide();

    m_methodBinding.emplace(m_engineType, m_engineAlgo, m_algoQuality, nullptr,
                            TStretchMethodBinding::TFields{&m_configuration.engine, &m_configuration.algorithm,
                                                           &m_configuration.accuracy, &m_configuration.direction,
                                                           &m_configuration.quality},
                            QList<int32_t>{kStretchHighQuality}, true);
    m_methodBinding->selectEngine();
    if (hasNoTarget()) {
        m_findPitch->hide();
        m_labelFindPitch->hide();
        m_detectPitch->hide();
        m_targetKey->hide();
    }
    {
        const QSignalBlocker block(m_targetKey);
        m_targetKey->setValue(TuningReferencePitch());
    }
    FillStretchEngineCombo(m_engineType, m_configuration.engine);

    TSetUp setUp;
    setUp.title = PitchCorrectionFormText("Pitch Shifting");
    setUp.configuration = &m_configuration;
    setUp.presetCommand = QByteArrayLiteral("ActExplicitPitchCorrection");
    setUp.presetBox = Ui_PitchCorrection::m_presetBox;
    setUp.buttonBox = m_buttonBox;
    setUp.spinBoxes = {m_semitones, m_cents, m_lengthPreservation};
    setUp.comboBoxes = {m_algoQuality};
    setUpProcessWindow(setUp);
    connectButtonChange(m_preserveFormants);
    connect(m_preserveFormants, SIGNAL(toggled(bool)), this, SLOT(_FormantCorrection(bool)));
    connect(m_useEnvelope, SIGNAL(toggled(bool)), this, SLOT(_UseEnvelope(bool)));
    scheduleAdjustSize(true);
}

TPitchCorrectionDialog::~TPitchCorrectionDialog() = default;

void TPitchCorrectionDialog::updateFromPreset()
{
    const ScopedUpdate update(*this);
    m_methodBinding->writeCombos();
    {
        const QSignalBlocker semitones(m_semitones);
        const QSignalBlocker cents(m_cents);
        const QSignalBlocker preservation(m_lengthPreservation);
        m_semitones->setValue(double(m_configuration.semitones));
        m_cents->setValue(double(m_configuration.cents));
        m_lengthPreservation->setValue(double(m_configuration.lengthPreservation));
    }
    m_preserveFormants->setChecked(m_configuration.formantCorrection);
    m_methodBinding->selectEngine();
}

void TPitchCorrectionDialog::updatePreset()
{
    TProcessWindow::updatePreset();
    m_methodBinding->readCombos();
    m_configuration.semitones = PitchCorrectionIntValue(m_semitones);
    m_configuration.cents = PitchCorrectionIntValue(m_cents);
    m_configuration.lengthPreservation = PitchCorrectionIntValue(m_lengthPreservation);
    m_configuration.formantCorrection = m_preserveFormants->isChecked();
}

bool TPitchCorrectionDialog::canApply() const
{
    const TWave* document = activeDocument();
    if (!document || !CanApplyProcess(*document))
        return false;
    return PitchCorrectionIntValue(m_semitones) != 0 || PitchCorrectionIntValue(m_cents) != 0;
}

void TPitchCorrectionDialog::runProcess(TWave& document, int32_t stereoMode)
{
    if (!CanApplyProcess(document))
        return;
    PitchCorrectRange(this, &document, m_configuration, stereoMode);
}

void TPitchCorrectionDialog::_TargetChanged()
{
    TProcessWindow::_TargetChanged();
    if (activeDocument()) {
        m_findPitch->setEnabled(true);
        m_detectPitch->setEnabled(true);
        m_targetKey->setEnabled(true);
    }
}

void TPitchCorrectionDialog::_FormantCorrection(bool on)
{
    (void)on;
}

void TPitchCorrectionDialog::_UseEnvelope(bool on)
{
    (void)on;
}

void TPitchCorrectionDialog::_FindPitch()
{
    TWave* document = activeDocument();
    if (!document)
        return;
    const double pitch = DetectPitchInSelection(*document, ActiveProcessStereoMode());
    if (!(pitch > 0.0)) {
        m_labelFindPitch->clear();
        return;
    }
    const double reference = TuningReferencePitch();
    m_labelFindPitch->setText(FrequencyToString(pitch, kFrequencyNote, nullptr, 0, reference) + QStringLiteral(" (")
                              + FrequencyToString(pitch, kFrequencyHertz, nullptr, 0, reference)
                              + QStringLiteral(")"));
}

void TPitchCorrectionDialog::_SetRequiredPitch()
{
    TWave* document = activeDocument();
    if (!document)
        return;
    const double pitch = DetectPitchInSelection(*document, ActiveProcessStereoMode());
    const std::optional<TPitchShiftAmount> shift = RequiredPitchShift(pitch, m_targetKey->value());
    if (!shift)
        return;
    m_configuration.semitones = shift->semitones;
    m_configuration.cents = shift->cents;
    m_semitones->setValue(double(shift->semitones));
    m_cents->setValue(double(shift->cents));
}

void OpenPitchCorrectionDialog()
{
    ShowProcessWindow<TPitchCorrectionDialog>(QStringLiteral("PitchCorrection"));
}

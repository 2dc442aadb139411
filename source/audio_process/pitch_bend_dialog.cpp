#include "source/audio_process/pitch_bend_dialog.h"

#include "source/audio_objects/selection_ranges.h"
#include "source/wave/wave.h"
#include "source/wave_view/envelope_editor.h"

#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/dialogs/preset_box.h"
#include "lib.qtx/source/widgets/numeric_spin_box.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>

#include <cmath>

namespace {

QString PitchBendFormText(const char* text)
{
    return QCoreApplication::translate("PitchBend", text);
}

} // namespace

void Ui_PitchBend::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("PitchBend"));
    dialog->resize(654, 412);
    dialog->setSizeGripEnabled(true);
    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    m_envelopeControl = new TWaveEnvelopeControl(dialog);
    m_envelopeControl->setObjectName(QStringLiteral("m_envelopeControl"));
    m_envelopeControl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_envelopeControl->setMinimumWidth(150);
    gridLayout->addWidget(m_envelopeControl, 0, 0, 1, 2);

    m_doLengthPreservation = new QGroupBox(dialog);
    m_doLengthPreservation->setObjectName(QStringLiteral("m_doLengthPreservation"));
    m_doLengthPreservation->setCheckable(true);
    auto* preservationLayout = new QHBoxLayout(m_doLengthPreservation);
    m_lengthPreservation = new TNumericSpinBox(m_doLengthPreservation);
    m_lengthPreservation->setObjectName(QStringLiteral("m_lengthPreservation"));
    m_lengthPreservation->setProperty("min", 0.0);
    m_lengthPreservation->setProperty("max", 100.0);
    m_lengthPreservation->setProperty("suffix", QStringLiteral("%"));
    preservationLayout->addWidget(m_lengthPreservation);
    gridLayout->addWidget(m_doLengthPreservation, 1, 0);

    groupBox_2 = new QGroupBox(dialog);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    auto* rangeLayout = new QHBoxLayout(groupBox_2);
    m_pitchRange = new TNumericSpinBox(groupBox_2);
    m_pitchRange->setObjectName(QStringLiteral("m_pitchRange"));
    m_pitchRange->setProperty("min", -36.0);
    m_pitchRange->setProperty("max", 36.0);
    m_pitchRange->setProperty("NumDecimals", 2);
    m_pitchRange->setMinimumWidth(70);
    rangeLayout->addWidget(m_pitchRange);
    gridLayout->addWidget(groupBox_2, 1, 1);

    m_presetBox = MakeProcessPresetBox(dialog);
    gridLayout->addWidget(m_presetBox, 2, 0);
    m_buttonBox = MakeProcessButtonBox(dialog);
    gridLayout->addWidget(m_buttonBox, 2, 1);

    retranslateUi(dialog);
}

void Ui_PitchBend::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(PitchBendFormText("Pitch Bend"));
    m_doLengthPreservation->setTitle(PitchBendFormText("Length Preservation"));
    m_doLengthPreservation->setWhatsThis(
        PitchBendFormText("If this option is deactivated, no time strech compensation is performed. This is like "
                          "setting the value to 0% in the field below."));
    m_lengthPreservation->setWhatsThis(PitchBendFormText(
        "Specifies how much of the original length is kept while the pitch changes. At 100%, the length of the audio "
        "does not change. At 0%, the audio behaves like a tape recorder whose speed changes: a higher pitch makes it "
        "shorter, a lower pitch makes it longer."));
    groupBox_2->setTitle(PitchBendFormText("Range (Semitones)"));
    groupBox_2->setWhatsThis(
        PitchBendFormText("Specifies the maximum range in semitones for the pitch change. When you change this value, "
                          "the vertical ruler reflects the changes."));
}

TPitchBendDialog::TPitchBendDialog(QWidget* parent, EProcessWindowOpening opening)
    : TProcessWindow(parent, opening)
{
    setupUi(this);
    m_doLengthPreservation->hide();
    m_envelopeControl->setEnvelopes(&m_configuration.envelopes, TWaveEnvelopeScene::Semitones);
    // Drawing marks the preset as changed.
    connect(m_envelopeControl->scene(), &TWaveEnvelopeScene::signalEnvelopeChange, this,
            [this] { _ChangedPreset(); });
    connect(m_pitchRange, &TNumericSpinBox::signalNewValue, m_envelopeControl->ruler(),
            &TVerticalRulerControl::_SetScale);
    TSetUp setUp;
    setUp.title = PitchBendFormText("Pitch Bend");
    setUp.configuration = &m_configuration;
    setUp.presetCommand = QByteArrayLiteral("ActExplicitPitchBend");
    setUp.presetBox = Ui_PitchBend::m_presetBox;
    setUp.buttonBox = m_buttonBox;
    setUp.spinBoxes = {m_pitchRange};
    setUpProcessWindow(setUp);
}

TPitchBendDialog::~TPitchBendDialog() = default;

void TPitchBendDialog::updateFromPreset()
{
    const ScopedUpdate update(*this);
    // A load may have left an empty list; the editor needs an envelope to draw.
    if (m_configuration.envelopes.isEmpty())
        m_configuration.envelopes = {TPitchBendConfig::makeNeutralEnvelope()};
    m_envelopeControl->refresh();
    m_pitchRange->setValue(m_configuration.range);
    m_lengthPreservation->setValue(double(m_configuration.lengthPreservation));
    m_envelopeControl->ruler()->_SetScale(m_configuration.range);
    m_envelopeControl->scene()->range = m_configuration.range;
    m_envelopeControl->_EnableButtons();
}

void TPitchBendDialog::updatePreset()
{
    TProcessWindow::updatePreset();
    m_configuration.range = m_pitchRange->value();
    m_configuration.lengthPreservation = int32_t(std::lround(m_lengthPreservation->value()));
}

bool TPitchBendDialog::canApply() const
{
    if (isModalDialog())
        return true;
    const TWave* document = activeDocument();
    return document && CanApplyProcess(*document);
}

void TPitchBendDialog::runProcess(TWave& document, int32_t stereoMode)
{
    const TEnvelope* envelope = m_configuration.firstEnvelope();
    if (!envelope || envelope->isNeutralFlat()) {
        ShowWarningMessage(PitchBendFormText("The envelope is flat and at zero: no change"), {}, this);
        return;
    }
    RunPitchBend(this, &document, m_configuration, stereoMode);
}

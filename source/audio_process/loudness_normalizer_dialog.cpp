#include "source/audio_process/loudness_normalizer_dialog.h"

#include "source/audio_process/loudness_normalizer.h"
#include "source/audio_process/process_presets.h"

#include "source/audio_objects/selection_ranges.h"
#include "source/wave/wave.h"

#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/dialogs/item_views/combo_box_helpers.h"
#include "lib.qtx/source/dialogs/preset_box.h"
#include "lib.qtx/source/widgets/audio_controls/choice_lists.h"
#include "lib.qtx/source/widgets/audio_controls/level_frequency_spin_box.h"
#include "lib.qtx/source/widgets/hyper_link_control.h"
#include "lib.qtx/source/widgets/numeric_spin_box.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPixmap>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSizeGrip>
#include <QtWidgets/QVBoxLayout>

namespace {

QString LoudnessFormText(const char* text)
{
    return QCoreApplication::translate("LoudnessNormalizer", text);
}

TAudioLevelSpinBox* LoudnessLevelBox(QWidget* parent, const char* name, double minimumDb, double maximumDb)
{
    auto* box = new TAudioLevelSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setProperty("min", minimumDb);
    box->setProperty("max", maximumDb);
    return box;
}

TNumericSpinBox* LoudnessNumberBox(QWidget* parent, const char* name, double minimum, double maximum)
{
    auto* box = new TNumericSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, maximum);
    return box;
}

THyperLinkControl* LoudnessLink(QWidget* parent, const char* name)
{
    auto* link = new THyperLinkControl(parent);
    link->setObjectName(QString::fromLatin1(name));
    return link;
}

} // namespace

void Ui_LoudnessNormalizer::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("LoudnessNormalizer"));
    dialog->resize(440, 385);
    dialog->setSizeGripEnabled(true);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    m_loudnessGroup = new QGroupBox(dialog);
    m_loudnessGroup->setObjectName(QStringLiteral("m_loudnessGroup"));
    auto* loudnessForm = new QFormLayout(m_loudnessGroup);
    m_desiredLoudness = LoudnessLevelBox(m_loudnessGroup, "m_desiredLoudness", -60.0, -3.0);
    m_desiredLoudness->setProperty("suffix", QStringLiteral("LUFS"));
    loudnessForm->addRow(new QLabel(m_loudnessGroup), m_desiredLoudness);
    m_catchRms = LoudnessLink(m_loudnessGroup, "m_catchRms");
    loudnessForm->addRow(m_catchRms);
    m_referenceGroup = new QGroupBox(m_loudnessGroup);
    m_referenceGroup->setObjectName(QStringLiteral("m_referenceGroup"));
    m_referenceGroup->setFlat(true);
    auto* referenceRow = new QHBoxLayout(m_referenceGroup);
    m_referencePicture = new QLabel(m_referenceGroup);
    m_referencePicture->setObjectName(QStringLiteral("m_referencePicture"));
    m_referencePicture->setPixmap(QPixmap(QStringLiteral(":/icons/r128 24.png")));
    referenceRow->addWidget(m_referencePicture);
    m_loudnessReferenceCombo = new QComboBox(m_referenceGroup);
    m_loudnessReferenceCombo->setObjectName(QStringLiteral("m_loudnessReferenceCombo"));
    referenceRow->addWidget(m_loudnessReferenceCombo, 1);
    m_peakTypeCombo = new QComboBox(m_referenceGroup);
    m_peakTypeCombo->setObjectName(QStringLiteral("m_peakTypeCombo"));
    referenceRow->addWidget(m_peakTypeCombo);
    loudnessForm->addRow(m_referenceGroup);
    verticalLayout->addWidget(m_loudnessGroup);

    m_limiterGroup = new QGroupBox(dialog);
    m_limiterGroup->setObjectName(QStringLiteral("m_limiterGroup"));
    auto* limiterForm = new QFormLayout(m_limiterGroup);
    m_maxPeakUserWants = LoudnessLevelBox(m_limiterGroup, "m_maxPeakUserWants", -60.0, 0.0);
    limiterForm->addRow(new QLabel(m_limiterGroup), m_maxPeakUserWants);
    m_softness = LoudnessNumberBox(m_limiterGroup, "m_softness", -5.0, 5.0);
    m_softness->setProperty("NumDecimals", 0);
    limiterForm->addRow(new QLabel(m_limiterGroup), m_softness);
    verticalLayout->addWidget(m_limiterGroup);

    m_attemptsGroup = new QGroupBox(dialog);
    m_attemptsGroup->setObjectName(QStringLiteral("m_attemptsGroup"));
    auto* attemptsForm = new QFormLayout(m_attemptsGroup);
    m_precision = LoudnessNumberBox(m_attemptsGroup, "m_precision", 0.01, 1.0);
    m_precision->setProperty("NumDecimals", 2);
    m_precision->setProperty("suffix", QStringLiteral("dB"));
    attemptsForm->addRow(new QLabel(m_attemptsGroup), m_precision);
    m_maxPasses = LoudnessNumberBox(m_attemptsGroup, "m_maxPasses", 1.0, 100.0);
    m_maxPasses->setProperty("NumDecimals", 0);
    attemptsForm->addRow(new QLabel(m_attemptsGroup), m_maxPasses);
    m_maxCompression = LoudnessLevelBox(m_attemptsGroup, "m_maxCompression", -20.0, -1.0);
    attemptsForm->addRow(new QLabel(m_attemptsGroup), m_maxCompression);
    m_warnUnmatched = new QCheckBox(m_attemptsGroup);
    m_warnUnmatched->setObjectName(QStringLiteral("m_warnUnmatched"));
    attemptsForm->addRow(m_warnUnmatched);
    verticalLayout->addWidget(m_attemptsGroup);

    m_preProcessingGroup = new QGroupBox(dialog);
    m_preProcessingGroup->setObjectName(QStringLiteral("m_preProcessingGroup"));
    auto* preProcessing = new QVBoxLayout(m_preProcessingGroup);
    m_removeDC = new QCheckBox(m_preProcessingGroup);
    m_removeDC->setObjectName(QStringLiteral("m_removeDC"));
    preProcessing->addWidget(m_removeDC);
    verticalLayout->addWidget(m_preProcessingGroup);

    auto* links = new QHBoxLayout();
    m_statistics = LoudnessLink(dialog, "m_statistics");
    links->addWidget(m_statistics);
    m_rmsMap = LoudnessLink(dialog, "m_rmsMap");
    links->addWidget(m_rmsMap);
    links->addStretch(1);
    verticalLayout->addLayout(links);

    m_presetBox = MakeProcessPresetBox(dialog);
    verticalLayout->addWidget(m_presetBox);
    m_buttonBox = MakeProcessButtonBox(dialog);
    verticalLayout->addWidget(m_buttonBox);

    retranslateUi(dialog);
    QObject::connect(m_catchRms, SIGNAL(clicked()), dialog, SLOT(_CatchRms()));
    QObject::connect(m_statistics, SIGNAL(clicked()), dialog, SLOT(_Statistics()));
    QObject::connect(m_rmsMap, SIGNAL(clicked()), dialog, SLOT(_RmsMap()));
}

void Ui_LoudnessNormalizer::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(LoudnessFormText("Loudness Normalizer"));
    m_loudnessGroup->setTitle(LoudnessFormText("Loudness (EBU R-128)"));
    static_cast<QLabel*>(static_cast<QFormLayout*>(m_loudnessGroup->layout())->labelForField(m_desiredLoudness))
        ->setText(LoudnessFormText("Loudness to Achieve"));
    m_desiredLoudness->setWhatsThis(LoudnessFormText(
        "The loudness the audio will have after processing. When peak limiting is needed, the loudness is "
        "matched through simulation passes before the audio is written."));
    m_catchRms->setText(LoudnessFormText("Catch Loudness from Audio Selection"));
    m_referenceGroup->setTitle(LoudnessFormText("Analysis References"));
    m_limiterGroup->setTitle(LoudnessFormText("Peak Limiter (Using the Plug-in \"Vantesk\")"));
    static_cast<QLabel*>(static_cast<QFormLayout*>(m_limiterGroup->layout())->labelForField(m_maxPeakUserWants))
        ->setText(LoudnessFormText("Max Peak Level"));
    static_cast<QLabel*>(static_cast<QFormLayout*>(m_limiterGroup->layout())->labelForField(m_softness))
        ->setText(LoudnessFormText("Softness"));
    m_attemptsGroup->setTitle(LoudnessFormText("Attempts / Analysis"));
    auto* attempts = static_cast<QFormLayout*>(m_attemptsGroup->layout());
    static_cast<QLabel*>(attempts->labelForField(m_precision))->setText(LoudnessFormText("Tolerance (+/-)"));
    static_cast<QLabel*>(attempts->labelForField(m_maxPasses))->setText(LoudnessFormText("Maximum Number of Passes"));
    static_cast<QLabel*>(attempts->labelForField(m_maxCompression))
        ->setText(LoudnessFormText("Authorized Peak Compression"));
    m_maxCompression->setWhatsThis(LoudnessFormText(
        "The deepest reduction the peak limiter may apply, between -1 and -20 dB. The gain is never raised "
        "beyond what this reduction allows."));
    m_warnUnmatched->setText(LoudnessFormText("Warn If Unmatched"));
    m_preProcessingGroup->setTitle(LoudnessFormText("Pre-Processing Options"));
    m_removeDC->setText(LoudnessFormText("Remove DC Offset"));
    m_statistics->setText(LoudnessFormText("Statistics"));
    m_rmsMap->setText(LoudnessFormText("Loudness distribution"));
}

TLoudnessNormalizerDialog::TLoudnessNormalizerDialog(QWidget* parent, EProcessWindowOpening opening)
    : TProcessWindow(parent, opening)
{
    setupUi(this);
    if (!activeDocument()) {
        // The dialog is reused: links hidden now stay hidden.
        m_statistics->hide();
        m_catchRms->hide();
    }
    m_rmsMap->hide();
    m_peakTypeCombo->hide();
    FillLoudnessReferenceCombo(m_loudnessReferenceCombo, m_configuration.method);
    TSetUp setUp;
    setUp.title = LoudnessFormText("Loudness Normalizer");
    setUp.configuration = &m_configuration;
    setUp.presetCommand = QByteArrayLiteral("ActExplicitLoudnessNormalizing");
    setUp.presetBox = Ui_LoudnessNormalizer::m_presetBox;
    setUp.buttonBox = m_buttonBox;
    setUp.spinBoxes = {m_desiredLoudness, m_maxPeakUserWants, m_softness, m_precision, m_maxPasses, m_maxCompression};
    setUp.comboBoxes = {m_loudnessReferenceCombo};
    setUpProcessWindow(setUp);
    connectButtonChange(m_warnUnmatched);
    connectButtonChange(m_removeDC);
    setFocusWidgetLater(m_desiredLoudness);
}

TLoudnessNormalizerDialog::~TLoudnessNormalizerDialog() = default;

void TLoudnessNormalizerDialog::setPresetOnly(bool presetOnly)
{
    m_presetOnly = presetOnly;
    updateFromPreset();
    _CheckCanApply();
}

void TLoudnessNormalizerDialog::updateFromPreset()
{
    const ScopedUpdate update(*this);
    m_softness->setValue(m_configuration.softness);
    SetAudioLevelSpinBoxValue(m_desiredLoudness, m_configuration.DesiredRms * kLoudnessFactorDisplay);
    SetAudioLevelSpinBoxValue(m_maxPeakUserWants, m_configuration.maxPeak);
    SelectComboBoxItemByData(m_loudnessReferenceCombo, m_configuration.method, true);
    m_maxPasses->setValue(m_configuration.nMaxPasses);
    m_precision->setValue(m_configuration.precision);
    SetAudioLevelSpinBoxValue(m_maxCompression, m_configuration.maxOverload);
    m_removeDC->setChecked(m_configuration.removeDC);
    m_warnUnmatched->setEnabled(!m_presetOnly);
    if (!m_presetOnly)
        m_warnUnmatched->setChecked(m_configuration.warnIfNotMatched);
}

void TLoudnessNormalizerDialog::updatePreset()
{
    TProcessWindow::updatePreset();
    m_configuration.softness = m_softness->intValue();
    m_configuration.DesiredRms =
        float(GetAudioLevelSpinBoxValue(m_desiredLoudness, true) * (1.0 / kLoudnessFactorDisplay));
    m_configuration.maxPeak = float(GetAudioLevelSpinBoxValue(m_maxPeakUserWants, true));
    m_configuration.peakType = 0;
    m_configuration.method = int32_t(ComboBoxCurrentInt64(m_loudnessReferenceCombo, m_configuration.method));
    m_configuration.nMaxPasses = std::max(m_maxPasses->intValue(), 1);
    m_configuration.precision = m_precision->floatValue();
    m_configuration.maxOverload = float(GetAudioLevelSpinBoxValue(m_maxCompression, true));
    m_configuration.removeDC = m_removeDC->isChecked();
    if (!m_presetOnly)
        m_configuration.warnIfNotMatched = m_warnUnmatched->isChecked();
}

bool TLoudnessNormalizerDialog::canApply() const
{
    if (m_presetOnly)
        return true;
    const TWave* document = activeDocument();
    return document && CanApplyProcess(*document);
}

void TLoudnessNormalizerDialog::runProcess(TWave& document, int32_t stereoMode)
{
    (void)RunLoudnessNormalizer(this, &document, m_configuration, stereoMode);
}

void TLoudnessNormalizerDialog::_CatchRms()
{
    TWave* document = activeDocument();
    if (!document || !CanApplyProcess(*document))
        return;
    updatePreset();
    const std::unique_ptr<TRmsNormalizerPlugIn> element =
        AnalyseLoudness(this, *document, m_configuration, ActiveProcessStereoMode());
    if (!element)
        return;
    SetAudioLevelSpinBoxValue(m_desiredLoudness, element->measured() * kLoudnessFactorDisplay);
    updatePreset();
}

void TLoudnessNormalizerDialog::_Statistics()
{
    TWave* document = activeDocument();
    if (!document || !CanApplyProcess(*document))
        return;
    updatePreset();
    const std::unique_ptr<TRmsNormalizerPlugIn> element =
        AnalyseLoudness(this, *document, m_configuration, ActiveProcessStereoMode());
    if (!element)
        return;
    m_lastStatistics =
        LoudnessStatisticsReport(*element, m_configuration, int32_t(element->dcOffsets().size()));
    ShowInformationMessage(m_lastStatistics, this);
}

void TLoudnessNormalizerDialog::_RmsMap()
{
}

TLoudnessNormalizerDialog* OpenLoudnessNormalizerDialog(QWidget* workspace)
{
    return ShowProcessWindow<TLoudnessNormalizerDialog>(QStringLiteral("LoudnessNormalizer"), workspace);
}

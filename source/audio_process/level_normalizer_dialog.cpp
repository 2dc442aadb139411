#include "source/audio_process/level_normalizer_dialog.h"

#include "source/audio_process/peak_finder.h"
#include "source/audio_process/process_errors.h"
#include "source/audio_process/process_presets.h"

#include "source/audio_objects/selection_ranges.h"
#include "source/wave/wave.h"

#include "foundation/numbers/number_text.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/dialogs/preset_box.h"
#include "lib.qtx/source/widgets/audio_controls/level_frequency_spin_box.h"
#include "lib.qtx/source/widgets/hyper_link_control.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <bit>

namespace {

QString NormalizerFormText(const char* text)
{
    return QCoreApplication::translate("Normalizer", text);
}

// A linear peak in dB with three decimals.
QString NormalizerPeakText(float peak)
{
    constexpr uint32_t kLinearAmplitudeInDb = 0x001;
    return LevelToString(peak, kLinearAmplitudeInDb, 3);
}

// The channels a range covers; mask 0 stands for every channel of the file.
int32_t NormalizerRangeChannels(const TWave& document, const TAudioRange& range)
{
    const uint64_t all = document.channelMask();
    return std::popcount(range.channelMask == 0 ? all : range.channelMask & all);
}

} // namespace

void Ui_Normalizer::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("Normalizer"));
    dialog->resize(314, 258);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    m_levelGroup = new QGroupBox(dialog);
    m_levelGroup->setObjectName(QStringLiteral("m_levelGroup"));
    auto* levelLayout = new QVBoxLayout(m_levelGroup);
    m_level = new TAudioLevelSpinBox(m_levelGroup);
    m_level->setObjectName(QStringLiteral("m_level"));
    m_level->setProperty("min", -60.0);
    m_level->setProperty("max", 0.0);
    m_level->setProperty("NumDecimals", 3);
    levelLayout->addWidget(m_level);
    verticalLayout->addWidget(m_levelGroup);

    m_stereoLink = new QCheckBox(dialog);
    m_stereoLink->setObjectName(QStringLiteral("m_stereoLink"));
    verticalLayout->addWidget(m_stereoLink);
    m_mixToMono = new QCheckBox(dialog);
    m_mixToMono->setObjectName(QStringLiteral("m_mixToMono"));
    verticalLayout->addWidget(m_mixToMono);
    m_onlyIfClipping = new QCheckBox(dialog);
    m_onlyIfClipping->setObjectName(QStringLiteral("m_onlyIfClipping"));
    verticalLayout->addWidget(m_onlyIfClipping);
    m_peakType = new QComboBox(dialog);
    m_peakType->setObjectName(QStringLiteral("m_peakType"));
    m_peakType->hide();
    verticalLayout->addWidget(m_peakType);

    m_findMax = new THyperLinkControl(dialog);
    m_findMax->setObjectName(QStringLiteral("m_findMax"));
    verticalLayout->addWidget(m_findMax);
    verticalLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_presetBox = MakeProcessPresetBox(dialog);
    verticalLayout->addWidget(m_presetBox);
    m_buttonBox = MakeProcessButtonBox(dialog);
    verticalLayout->addWidget(m_buttonBox);

    retranslateUi(dialog);
    QObject::connect(m_findMax, SIGNAL(clicked()), dialog, SLOT(_FindPeak()));
    QObject::connect(m_stereoLink, SIGNAL(clicked()), dialog, SLOT(_StereoLink()));
    QObject::connect(m_mixToMono, SIGNAL(clicked()), dialog, SLOT(_MixToMono()));
    QWidget::setTabOrder(m_mixToMono, m_onlyIfClipping);
    QWidget::setTabOrder(m_onlyIfClipping, m_buttonBox);
}

void Ui_Normalizer::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(NormalizerFormText("Level Normalizer"));
    m_levelGroup->setTitle(NormalizerFormText("Peak Level"));
    m_level->setWhatsThis(NormalizerFormText("The highest level of any audio sample."));
    m_stereoLink->setText(NormalizerFormText("Stereo Link"));
    m_stereoLink->setWhatsThis(NormalizerFormText("Both channels will have the same gain applied."));
    m_mixToMono->setText(NormalizerFormText("Mix to Mono"));
    m_mixToMono->setWhatsThis(NormalizerFormText(
        "The left and right channels are mixed, and the resulting mono file gets the requested peak level."));
    m_onlyIfClipping->setText(NormalizerFormText("Only if Clipping"));
    m_onlyIfClipping->setWhatsThis(NormalizerFormText(
        "The gain change is applied only when the audio goes beyond the reference peak level."));
    m_findMax->setText(NormalizerFormText("Find Current Peak Value"));
    m_findMax->setWhatsThis(NormalizerFormText("Analyses the audio range and reports its peak value."));
}

TNormalizerDialog::TNormalizerDialog(QWidget* parent, EProcessWindowOpening opening)
    : TProcessWindow(parent, opening)
{
    setupUi(this);
    if (activeDocument())
        m_onlyIfClipping->hide();
    else
        m_findMax->hide();
    TSetUp setUp;
    setUp.title = NormalizerFormText("Level Normalizer");
    setUp.configuration = &m_configuration;
    setUp.presetCommand = QByteArrayLiteral("ActExplicitNormalize");
    setUp.presetBox = Ui_Normalizer::m_presetBox;
    setUp.buttonBox = m_buttonBox;
    setUp.spinBoxes = {m_level};
    setUpProcessWindow(setUp);
    for (QObject* box : {static_cast<QObject*>(m_stereoLink), static_cast<QObject*>(m_mixToMono),
                         static_cast<QObject*>(m_onlyIfClipping)})
        connectButtonChange(box);
    setFocusWidgetLater(m_level);
}

TNormalizerDialog::~TNormalizerDialog() = default;

void TNormalizerDialog::updateFromPreset()
{
    {
        const ScopedUpdate update(*this);
        SetAudioLevelSpinBoxValue(m_level, m_configuration.level);
        m_stereoLink->setChecked(m_configuration.stereoLink);
        m_onlyIfClipping->setChecked(m_configuration.onlyIfClipping);
        m_mixToMono->setChecked(m_configuration.mixToMono);
    }
    activeDocumentChanged();
}

void TNormalizerDialog::updatePreset()
{
    TProcessWindow::updatePreset();
    m_configuration.level = float(GetAudioLevelSpinBoxValue(m_level, true));
    if (m_stereoLink->isEnabled())
        m_configuration.stereoLink = m_stereoLink->isChecked();
    m_configuration.onlyIfClipping = m_onlyIfClipping->isChecked();
    if (m_mixToMono->isEnabled())
        m_configuration.mixToMono = m_mixToMono->isChecked();
}

bool TNormalizerDialog::canApply() const
{
    const TWave* document = activeDocument();
    return document && CanApplyProcess(*document);
}

void TNormalizerDialog::runProcess(TWave& document, int32_t stereoMode)
{
    (void)LevelNormalizeRange(this, &document, m_configuration, stereoMode);
}

void TNormalizerDialog::_TargetChanged()
{
    TProcessWindow::_TargetChanged();
    activeDocumentChanged();
}

void TNormalizerDialog::activeDocumentChanged()
{
    const TWave* document = activeDocument();
    if (!document)
        return;
    const ScopedUpdate update(*this);
    if (m_mixToMono->isEnabled()) {
        updatePreset();
        m_saved = m_configuration;
    }
    const bool mixable = document->channelMask() == 0b11 && CanProcessStereoPair(*document);
    m_mixToMono->setEnabled(mixable);
    m_mixToMono->setChecked(mixable && m_saved.mixToMono);
    const bool linkable = NormalizerRangeChannels(*document, GetProcessRange(*document)) >= 2;
    m_stereoLink->setEnabled(linkable);
    m_stereoLink->setChecked(linkable && m_saved.stereoLink);
}

void TNormalizerDialog::_StereoLink()
{
    if (m_stereoLink->isChecked())
        m_mixToMono->setChecked(false);
}

void TNormalizerDialog::_MixToMono()
{
    if (m_mixToMono->isChecked())
        m_stereoLink->setChecked(false);
}

void TNormalizerDialog::_FindPeak()
{
    TWave* document = activeDocument();
    if (!document)
        return;
    try {
        // The peak-type box has no items: sample peaks.
        const int32_t mode = m_peakType->count() > 0 ? m_peakType->currentData().toInt() : kSamplePeakMode;
        const QList<float> peaks =
            FindPeaks(this, *document, mode, GetProcessRange(*document), ActiveProcessStereoMode());
        if (peaks.isEmpty())
            return;
        const float peak = *std::max_element(peaks.begin(), peaks.end());
        ShowInformationMessage(
            QCoreApplication::translate("Audio", "The peak value is %1").arg(NormalizerPeakText(peak)), this);
    } catch (const TException& error) {
        LogProcessError(error);
    }
}

void OpenLevelNormalizerDialog()
{
    (void)ShowProcessWindow<TNormalizerDialog>(QStringLiteral("Normalizer"));
}

bool RunExplicitNormalizePreset(const QString& path)
{
    TNormalizerConfig configuration;
    return RunExplicitPresetOnActiveFile(path, configuration, [&](TWave& document, int32_t stereoMode) {
        (void)LevelNormalizeRange(nullptr, &document, configuration, stereoMode);
    });
}

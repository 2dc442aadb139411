#include "source/audio_process/silence_generator_dialog.h"

#include "source/audio_objects/selection_ranges.h"
#include "source/wave/wave.h"
#include "source/wave_view/wave_notification_center.h"

#include "lib.qtx/source/dialogs/folder_path_registry.h"
#include "lib.qtx/source/dialogs/preset_box.h"
#include "lib.qtx/source/dialogs/radio_groups.h"
#include "lib.qtx/source/widgets/audio_controls/level_frequency_spin_box.h"
#include "lib.qtx/source/widgets/audio_controls/time_spin_box.h"
#include "lib.qtx/source/widgets/path_edit_box.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

// The folder context of the ambience file's selector.
constexpr const char* kSilenceNoiseFilesContext = "NoiseFiles";

QString SilenceFormText(const char* text)
{
    return QCoreApplication::translate("Silence", text);
}

TTimeSpinBox* MakeSilenceTimeBox(QWidget* parent, const char* name, double minMs, double maxMs)
{
    auto* box = new TTimeSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setProperty("minMilliseconds", minMs);
    box->setProperty("maxMilliseconds", maxMs);
    box->setTimeContext(TTimeSpinBox::k_timeRange);
    return box;
}

} // namespace

void Ui_Silence::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("Silence"));
    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    m_ambiance = new QGroupBox(dialog);
    m_ambiance->setObjectName(QStringLiteral("m_ambiance"));
    auto* typeLayout = new QVBoxLayout(m_ambiance);
    m_trueSilence = new QRadioButton(m_ambiance);
    m_trueSilence->setObjectName(QStringLiteral("m_trueSilence"));
    m_trueSilence->setChecked(true);
    typeLayout->addWidget(m_trueSilence);
    m_asFile = new QRadioButton(m_ambiance);
    m_asFile->setObjectName(QStringLiteral("m_asFile"));
    typeLayout->addWidget(m_asFile);
    widget = new QWidget(m_ambiance);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setEnabled(false);
    auto* fileLayout = new QGridLayout(widget);
    m_noiseFilePath = new TFilePathEditBox(widget);
    m_noiseFilePath->setObjectName(QStringLiteral("m_noiseFilePath"));
    fileLayout->addWidget(m_noiseFilePath, 0, 0, 1, 2);
    m_labelGain = new QLabel(widget);
    m_labelGain->setObjectName(QStringLiteral("m_labelGain"));
    m_labelGain->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    fileLayout->addWidget(m_labelGain, 1, 0);
    m_gain = new TAudioLevelSpinBox(widget);
    m_gain->setObjectName(QStringLiteral("m_gain"));
    m_gain->setProperty("min", -48.0);
    m_gain->setProperty("max", 48.0);
    fileLayout->addWidget(m_gain, 1, 1);
    typeLayout->addWidget(widget);
    gridLayout->addWidget(m_ambiance, 0, 0, 1, 2);

    m_durationBox = new QGroupBox(dialog);
    m_durationBox->setObjectName(QStringLiteral("m_durationBox"));
    auto* durationLayout = new QHBoxLayout(m_durationBox);
    m_asSelection = new QCheckBox(m_durationBox);
    m_asSelection->setObjectName(QStringLiteral("m_asSelection"));
    durationLayout->addWidget(m_asSelection);
    m_silenceLength = MakeSilenceTimeBox(m_durationBox, "m_silenceLength", 0, 600000);
    durationLayout->addWidget(m_silenceLength);
    gridLayout->addWidget(m_durationBox, 1, 0);

    m_labelsilEdges = new QGroupBox(dialog);
    m_labelsilEdges->setObjectName(QStringLiteral("m_labelsilEdges"));
    auto* edgesLayout = new QHBoxLayout(m_labelsilEdges);
    m_canFade = new QCheckBox(m_labelsilEdges);
    m_canFade->setObjectName(QStringLiteral("m_canFade"));
    m_canFade->setChecked(true);
    edgesLayout->addWidget(m_canFade);
    m_fadeTime = MakeSilenceTimeBox(m_labelsilEdges, "m_fadeTime", 1, 2000);
    m_fadeTime->setProperty("defMilliseconds", 20.0);
    edgesLayout->addWidget(m_fadeTime);
    gridLayout->addWidget(m_labelsilEdges, 1, 1);

    m_presetBox = MakeProcessPresetBox(dialog);
    gridLayout->addWidget(m_presetBox, 2, 0, 1, 2);

    m_mode = new QGroupBox(dialog);
    m_mode->setObjectName(QStringLiteral("m_mode"));
    m_mode->setFlat(true);
    auto* modeLayout = new QVBoxLayout(m_mode);
    m_replaceSel = new QRadioButton(m_mode);
    m_replaceSel->setObjectName(QStringLiteral("m_replaceSel"));
    modeLayout->addWidget(m_replaceSel);
    m_insert = new QRadioButton(m_mode);
    m_insert->setObjectName(QStringLiteral("m_insert"));
    m_insert->setChecked(true);
    modeLayout->addWidget(m_insert);
    m_untilCursor = new QRadioButton(m_mode);
    m_untilCursor->setObjectName(QStringLiteral("m_untilCursor"));
    modeLayout->addWidget(m_untilCursor);
    gridLayout->addWidget(m_mode, 3, 0, 1, 2);

    m_buttonBox = MakeProcessButtonBox(dialog);
    gridLayout->addWidget(m_buttonBox, 4, 0, 1, 2);

    QWidget* const order[] = {m_trueSilence, m_asFile,  m_noiseFilePath, m_gain,       m_asSelection,
                              m_silenceLength, m_canFade, m_fadeTime,  m_presetBox,  m_replaceSel,
                              m_insert,      m_untilCursor, m_buttonBox};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    retranslateUi(dialog);
    QObject::connect(m_asFile, &QRadioButton::toggled, widget, &QWidget::setEnabled);
    QObject::connect(m_canFade, &QCheckBox::toggled, m_fadeTime, &QWidget::setEnabled);
    QObject::connect(m_untilCursor, &QRadioButton::toggled, m_durationBox, [this](bool on) {
        m_durationBox->setEnabled(!on);
    });
}

void Ui_Silence::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(SilenceFormText("Silence Generator"));
    m_ambiance->setTitle(SilenceFormText("Type of Silence"));
    m_trueSilence->setText(SilenceFormText("True Silence"));
    m_trueSilence->setToolTip(SilenceFormText("Digital silence: every sample is zero."));
    m_asFile->setText(SilenceFormText("Ambience Sound File (Looped If Not Long Enough)"));
    m_asFile->setToolTip(SilenceFormText("Fill the region with a recording of room tone instead of digital silence."));
    m_noiseFilePath->setToolTip(SilenceFormText("The ambience sound file. It must have the sample rate and the "
                                                "channel count of the edited file."));
    m_labelGain->setText(SilenceFormText("Gain to Apply to This File"));
    m_gain->setToolTip(SilenceFormText("Level change applied to the ambience sound file."));
    m_durationBox->setTitle(SilenceFormText("Silence Duration"));
    m_asSelection->setText(SilenceFormText("As Selection"));
    m_asSelection->setToolTip(SilenceFormText("The silence is as long as the audio selection."));
    m_silenceLength->setToolTip(SilenceFormText("Length of the silence."));
    m_labelsilEdges->setTitle(SilenceFormText("Edges"));
    m_canFade->setText(SilenceFormText("Fade In/Out"));
    m_canFade->setToolTip(SilenceFormText("Crossfade the edges of the silence with the surrounding audio."));
    m_fadeTime->setToolTip(SilenceFormText("Length of the crossfades."));
    m_mode->setTitle(SilenceFormText("Destination"));
    m_replaceSel->setText(SilenceFormText("Replace Selection"));
    m_replaceSel->setToolTip(SilenceFormText("The silence takes the place of the selection, which may be shorter or "
                                             "longer than the silence."));
    m_insert->setText(SilenceFormText("Insert at Cursor"));
    m_insert->setToolTip(SilenceFormText("The silence is inserted at the edit cursor."));
    m_untilCursor->setText(SilenceFormText("From End of File until Cursor"));
    m_untilCursor->setToolTip(SilenceFormText("The file is extended with silence up to an edit cursor placed "
                                              "beyond its end."));
}

TSilenceDialog::TSilenceDialog(QWidget* parent, EProcessWindowOpening opening)
    : TProcessWindow(parent, opening)
{
    setupUi(this);
    bindTimeField(this, m_silenceLength);

    m_typeGroup = TRadioGroupHelper::create(m_ambiance, QVariant(int32_t(0)));
    m_typeGroup->addButton(m_trueSilence, int32_t(0));
    m_typeGroup->addButton(m_asFile, int32_t(1));
    m_destinationGroup = TRadioGroupHelper::create(m_mode, QVariant(int32_t(kSilenceInsert)));
    m_destinationGroup->addButton(m_replaceSel, int32_t(kSilenceReplace));
    m_destinationGroup->addButton(m_insert, int32_t(kSilenceInsert));
    m_destinationGroup->addButton(m_untilCursor, int32_t(kSilenceExtend));

    m_fileSelector.parent = this;
    m_fileSelector.setFolderContext(kSilenceNoiseFilesContext, int(EFolderContextKind::Open));
    m_fileSelector.initialFolder =
        GetRegisteredFolderPathOrDocuments(kSilenceNoiseFilesContext, int(EFolderContextKind::Open));
    m_noiseFilePath->linkFileNameBox(nullptr, QString(), &m_fileSelector, false);
    // The box picks a file to read, not a place to write.
    m_noiseFilePath->setFileOutputContext(false);

    TSetUp setUp;
    setUp.title = SilenceFormText("Silence Generator");
    setUp.configuration = &m_configuration;
    setUp.presetCommand = QByteArrayLiteral("ActExplicitSilence");
    setUp.presetBox = Ui_Silence::m_presetBox;
    setUp.buttonBox = m_buttonBox;
    setUp.spinBoxes = {m_gain, m_silenceLength, m_fadeTime};
    setUpProcessWindow(setUp);

    for (QObject* button : {static_cast<QObject*>(m_trueSilence), static_cast<QObject*>(m_asFile),
                            static_cast<QObject*>(m_asSelection), static_cast<QObject*>(m_canFade),
                            static_cast<QObject*>(m_replaceSel), static_cast<QObject*>(m_insert),
                            static_cast<QObject*>(m_untilCursor)})
        connectButtonChange(button);
    connectTextEditorChange(m_noiseFilePath);
    connect(m_asSelection, &QCheckBox::toggled, this, [this] { updateLengthEnabled(); });
    connect(m_destinationGroup, &TRadioGroupHelper::signalSelected, this, [this] { _CheckCanApply(); });
    if (TWaveNotificationCenter* centre = GetWaveNotificationCenter()) {
        connect(centre, &TWaveNotificationCenter::signalNewWaveCursorPosition, this, [this] {
            updateUi();
            _CheckCanApply();
        });
    }
    updateUi();
    _CheckCanApply();
}

TSilenceDialog::~TSilenceDialog() = default;

int32_t TSilenceDialog::chosenDestination() const
{
    const QVariant value = m_destinationGroup ? m_destinationGroup->checkedValue() : QVariant();
    return value.isValid() ? value.toInt() : m_configuration.destination;
}

void TSilenceDialog::updateFromPreset()
{
    const ScopedUpdate update(*this);
    const double rate = m_silenceLength->metrics().sampleRate();
    m_silenceLength->setValue(std::round(m_configuration.duration * rate));
    m_fadeTime->setMilliseconds(m_configuration.fadeTimeMs);
    m_canFade->setChecked(m_configuration.crossfade);
    m_fadeTime->setEnabled(m_configuration.crossfade);
    m_asSelection->setChecked(m_configuration.asSelection);
    if (m_typeGroup)
        m_typeGroup->setSelected(m_configuration.silenceType);
    widget->setEnabled(m_configuration.silenceType == 1);
    if (m_destinationGroup)
        m_destinationGroup->setSelected(m_configuration.destination);
    m_durationBox->setEnabled(m_configuration.destination != kSilenceExtend);
    m_noiseFilePath->setPath(m_configuration.ambienceFile);
    SetAudioLevelSpinBoxValue(m_gain, m_configuration.ambienceGain);
    updateUi();
}

void TSilenceDialog::updatePreset()
{
    TProcessWindow::updatePreset();
    const double rate = m_silenceLength->metrics().sampleRate();
    if (rate > 0)
        m_configuration.duration = m_silenceLength->value() / rate;
    m_configuration.fadeTimeMs = m_fadeTime->milliseconds();
    m_configuration.crossfade = m_canFade->isChecked();
    m_configuration.asSelection = m_asSelection->isChecked();
    if (m_typeGroup && m_typeGroup->checkedValue().isValid())
        m_configuration.silenceType = m_typeGroup->checkedValue().toInt();
    m_configuration.destination = chosenDestination();
    m_configuration.ambienceFile = m_noiseFilePath->text().trimmed();
    m_configuration.ambienceGain = float(GetAudioLevelSpinBoxValue(m_gain, true));
}

bool TSilenceDialog::canApply() const
{
    if (isModalDialog())
        return true;
    const TWave* wave = activeDocument();
    if (!wave)
        return false;
    const int64_t length = wave->length();
    const int64_t cursor = wave->editState()->cursor;
    switch (chosenDestination()) {
    case kSilenceInsert:
        return length >= cursor;
    case kSilenceExtend:
        return length < cursor;
    case kSilenceReplace:
        return !SelectedRange(*wave).isEmpty();
    default:
        return false;
    }
}

void TSilenceDialog::updateLengthEnabled()
{
    const TWave* wave = activeDocument();
    const bool selectionEmpty = wave && SelectedRange(*wave).isEmpty();
    m_silenceLength->setEnabled(selectionEmpty || !m_asSelection->isChecked());
}

void TSilenceDialog::updateUi()
{
    const TWave* wave = activeDocument();
    const int64_t length = wave ? wave->length() : 0;
    const bool beyond = wave && wave->editState()->cursor > length;
    const bool hasSelection = wave && !SelectedRange(*wave).isEmpty();
    m_replaceSel->setEnabled(hasSelection);
    m_asSelection->setEnabled(hasSelection);
    m_insert->setEnabled(!beyond);
    m_untilCursor->setEnabled(beyond);
    updateLengthEnabled();
}

void TSilenceDialog::_TargetChanged()
{
    updateUi();
}

void TSilenceDialog::runProcess(TWave& document, int32_t stereoMode)
{
    (void)ApplySilence(this, &document, m_configuration, false, stereoMode);
}

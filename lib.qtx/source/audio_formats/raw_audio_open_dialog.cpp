#include "lib.qtx/source/audio_formats/raw_audio_open_dialog.h"

#include "lib.qtx/source/dialogs/radio_groups.h"
#include "lib.qtx/source/audio_formats/wave_open_arguments.h"
#include "source/audio_files/audio_file_hooks.h"
#include "foundation/containers/any.h"
#include "foundation/logging/log_categories.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <iterator>

namespace {

QString Text(const char* text)
{
    return QCoreApplication::translate("SpecialFileFormat", text);
}

// The sample format buttons in index order.
constexpr struct
{
    const char* name;
    const char* text;
} kSampleFormats[] = {
    {"m_8bitAlaw", "8 Bit (A-Law)"},  {"m_8bitUlaw", "8 Bit (u-Law)"},
    {"m_8bitSigned", "8 Bit (Signed)"}, {"m_8bitUnsigned", "8 Bit (Unsigned)"},
    {"m_16bit", "16 Bit"},            {"m_20bit", "20 Bit"},
    {"m_24bit", "24 Bit"},            {"m_32bit", "32 Bit"},
    {"m_32bitFloat", "32 Bit Float"}, {"m_64bitFloat", "64 Bit Float"},
};
constexpr int kFirstMultiByteFormat = 4;

QRadioButton* AddRadio(QGroupBox* group, QBoxLayout* layout, const char* name, const char* text, int value)
{
    auto* button = new QRadioButton(Text(text), group);
    button->setObjectName(QString::fromLatin1(name));
    layout->addWidget(button);
    AddValueRadioButton(button, value);
    return button;
}

QSpinBox* MakeSpinBox(const char* name, int minimum, int maximum, const char* whatsThis)
{
    auto* box = new QSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, maximum);
    box->setWhatsThis(Text(whatsThis));
    return box;
}

// A label shares its buddy's What's This text.
QLabel* BuddyLabel(const char* text, QWidget* buddy)
{
    auto* label = new QLabel(Text(text));
    label->setBuddy(buddy);
    label->setWhatsThis(buddy->whatsThis());
    return label;
}

TWaveOpenWithArguments& WaveOpener()
{
    static TWaveOpenWithArguments open;
    return open;
}

} // namespace

TOpenSpecialAudioFileDialog::TOpenSpecialAudioFileDialog(QWidget* parent,
                                                         const TSpecialAudioFileConfig* initialConfig)
    : TDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                  | Qt::WindowContextHelpButtonHint)
{
    setObjectName(QStringLiteral("SpecialFileFormat"));
    if (initialConfig) {
        m_initialConfig = *initialConfig;
        m_preset = *initialConfig;
    }
    // The caller's values win over the last used ones.
    setRememberLastSettings(!initialConfig);

    const ScopedFill fill(*this);
    buildControls();
    setupButtonBox(m_buttonBox, 0, false);
    bindPreset(nullptr, &m_preset);

    for (QGroupBox* group : {m_sampleFormat, m_byteOrder, m_channels})
        connectButtonGroupChange(group);
    for (QSpinBox* box : {m_sampleRate, m_headerSize, m_tailSize})
        connect(box, &QSpinBox::valueChanged, proxy(), &TDialogProxy::_ChangedPreset);
    connectLineEditChange(m_fileExtension);
    connect(RadioGroupOf(m_sampleFormat), &TRadioGroupHelper::signalSelected, this,
            &TOpenSpecialAudioFileDialog::NewSampleFormat);

    updateFromPreset();
    NewSampleFormat();
}

TOpenSpecialAudioFileDialog::~TOpenSpecialAudioFileDialog() = default;

void TOpenSpecialAudioFileDialog::buildControls()
{
    setWindowTitle(Text("Special File Format"));
    setSizeGripEnabled(true);
    resize(500, 477);

    auto* heading = new QLabel(Text("<b>Parameters to Identify the File Contents</b>"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setMargin(3);

    m_sampleFormat = new QGroupBox(Text("Sample Format"));
    m_sampleFormat->setObjectName(QStringLiteral("m_sampleFormat"));
    m_sampleFormat->setWhatsThis(Text("Specify the binary representation of the samples in the file."));
    CreateSampleFormatRadioGroup(m_sampleFormat);
    auto* formatLayout = new QVBoxLayout(m_sampleFormat);
    for (int index = 0; index < int(std::size(kSampleFormats)); ++index)
        AddRadio(m_sampleFormat, formatLayout, kSampleFormats[index].name, kSampleFormats[index].text, index);

    m_byteOrder = new QGroupBox(Text("Byte Order"), m_sampleFormat);
    m_byteOrder->setObjectName(QStringLiteral("m_byteOrder"));
    m_byteOrder->setFlat(true);
    m_byteOrder->setWhatsThis(
        Text("Specify the order in which bytes should be interpreted (for 16-bit samples or more)."));
    CreateValueRadioGroup(m_byteOrder, 1);
    auto* orderLayout = new QVBoxLayout(m_byteOrder);
    AddRadio(m_byteOrder, orderLayout, "m_littleEndian", "Little Endian (Intel)", 1)->setWhatsThis(QString());
    AddRadio(m_byteOrder, orderLayout, "m_bigEndian", "Big Endian (Motorola)", 0);
    formatLayout->addWidget(m_byteOrder);
    formatLayout->addStretch();

    m_channels = new QGroupBox(Text("Channels"));
    m_channels->setObjectName(QStringLiteral("m_channels"));
    m_channels->setWhatsThis(Text("Specify the number of audio channels found in the file."));
    CreateValueRadioGroup(m_channels, 1);
    auto* channelLayout = new QVBoxLayout(m_channels);
    AddRadio(m_channels, channelLayout, "m_mono", "Mono", 1);
    AddRadio(m_channels, channelLayout, "m_stereo", "Stereo", 2);

    auto* ignored = new QGroupBox(Text("Data to Ignore (Number of Bytes)"));
    m_headerSize = MakeSpinBox("m_headerSize", 0, TSpecialAudioFileConfig::kMaxSkippedBytes,
                               "Specify how many bytes $APP_NAME$ should ignore at the start of the Audio File "
                               "(e.g. size of header).");
    m_tailSize = MakeSpinBox("m_tailSize", 0, TSpecialAudioFileConfig::kMaxSkippedBytes,
                             "Specify how many bytes $APP_NAME$ should ignore at the end of the Audio File "
                             "(e.g. non audio data).");
    auto* ignoredLayout = new QFormLayout(ignored);
    ignoredLayout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ignoredLayout->addRow(BuddyLabel("File Start (Header)", m_headerSize), m_headerSize);
    ignoredLayout->addRow(BuddyLabel("File End", m_tailSize), m_tailSize);

    m_sampleRate = MakeSpinBox("m_sampleRate", TSpecialAudioFileConfig::kMinSampleRate,
                               TSpecialAudioFileConfig::kMaxSampleRate, "Specify the sample rate of the Audio File.");
    m_sampleRate->setSuffix(Text("Hz"));
    m_fileExtension = new QLineEdit;
    m_fileExtension->setObjectName(QStringLiteral("m_fileExtension"));
    m_fileExtension->setWhatsThis(Text("Specify the default file name extension for the file you want to open."));
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(BuddyLabel("Sample Rate", m_sampleRate), m_sampleRate);
    form->addRow(BuddyLabel("File Extension", m_fileExtension), m_fileExtension);

    // The preset box of the widget layer is placed here by that layer; this
    // layer keeps the place and the box's setting.
    m_presetBox = new QWidget;
    m_presetBox->setObjectName(QStringLiteral("m_presetBox"));
    m_presetBox->setProperty("CanRestoreFactorySettings", false);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));

    auto* right = new QVBoxLayout;
    right->addWidget(m_channels);
    right->addWidget(ignored);
    right->addLayout(form);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addWidget(m_sampleFormat);
    columns->addLayout(right);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_presetBox, 1);
    bottom->addWidget(m_buttonBox);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(columns, 1);
    layout->addLayout(bottom);
}

void TOpenSpecialAudioFileDialog::updateFromPreset()
{
    const ScopedUpdate guard(*this);
    m_sampleRate->setValue(m_preset.sampleRate);
    m_headerSize->setValue(m_preset.headerSize);
    m_tailSize->setValue(m_preset.tailSize);
    // A channel count without a button (from a multi-channel sample format)
    // checks none, so that OK keeps it instead of turning it into mono.
    if (!SelectRadioValue(m_channels, m_preset.channelCount))
        RadioGroupOf(m_channels)->clearSelection();
    SelectRadioValue(m_byteOrder, m_preset.littleEndian ? 1 : 0);
    if (!SelectRadioValue(m_sampleFormat, m_preset.sampleFormatIndex))
        SelectRadioValue(m_sampleFormat, TRawFileSettings::kInt16);
    m_fileExtension->setText(QString::fromUtf8(m_preset.value().extension));
    _UpdateTitle();
}

void TOpenSpecialAudioFileDialog::updatePreset()
{
    TDialogBase::updatePreset();
    m_preset.sampleRate = m_sampleRate->value();
    m_preset.headerSize = m_headerSize->value();
    m_preset.tailSize = m_tailSize->value();
    m_preset.channelCount = int32_t(GetSelectedInt64(m_channels, m_preset.channelCount));
    m_preset.littleEndian = GetSelectedInt64(m_byteOrder, m_preset.littleEndian ? 1 : 0) != 0;
    m_preset.sampleFormatIndex = int32_t(GetSelectedInt64(m_sampleFormat, 0));
    m_preset.value().extension = m_fileExtension->text().toUtf8();
}

void TOpenSpecialAudioFileDialog::NewSampleFormat()
{
    m_byteOrder->setEnabled(GetSelectedInt64(m_sampleFormat, 0) >= kFirstMultiByteFormat);
}

bool RunSpecialAudioFileDialog(QWidget* parent, const TSpecialAudioFileConfig* initialConfig,
                               TSpecialAudioFileConfig& result)
{
    TOpenSpecialAudioFileDialog dialog(parent, initialConfig);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    result = dialog.preset().value();
    return true;
}

void SetWaveOpenWithArguments(TWaveOpenWithArguments open)
{
    WaveOpener() = std::move(open);
}

QObject* OpenSpecialAudioFile(QWidget* parent, const QString& path)
{
    TSpecialAudioFileConfig config;
    if (!RunSpecialAudioFileDialog(parent, nullptr, config))
        return nullptr;
    const TWaveOpenWithArguments& open = WaveOpener();
    if (!open) {
        qCWarning(LogAudioFileFormat) << "OpenSpecialAudioFile: no audio file document type to open" << path;
        return nullptr;
    }
    TWaveOpenArguments arguments;
    arguments.rawConfig = &config;
    TAny holder;
    WrapWaveOpenArguments(holder, arguments);
    return open(parent, path, holder);
}

void InstallSpecialAudioFileDialog()
{
    AudioFileHooks().runRawSettingsDialog = &RunSpecialAudioFileDialog;
}

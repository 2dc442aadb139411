#include "source/codecs/dialogs/mp2_export.h"

#include "audio_types/sample_pattern.h"
#include "lib.qtx/source/dialogs/radio_groups.h"
#include "lib.qtx/source/widgets/widget_utilities.h"
#include "lib.qtx/source/dialogs/item_views/combo_box_helpers.h"
#include "source/codecs/dialogs/encoding_dialog_flags.h"
#include "source/codecs/mp2/mp2_entry.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace {

QString Mp2Text(const char* text)
{
    return QCoreApplication::translate("Mp2Encoding", text);
}

// Bit rates in kbit/s.
constexpr int32_t kMp2BitRateChoices[] = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};

// Left and right speakers: the only material with a stereo choice.
constexpr uint64_t kLeftRightMask = 3;
constexpr int32_t kSingleChannelMode = 3;

QCheckBox* MakeMp2CheckBox(QGroupBox* group, const char* name, const char* text, const char* whatsThis)
{
    auto* box = new QCheckBox(Mp2Text(text), group);
    box->setObjectName(QString::fromLatin1(name));
    box->setWhatsThis(Mp2Text(whatsThis));
    group->layout()->addWidget(box);
    return box;
}

void AddStereoButton(QGroupBox* group, const char* name, const char* text, const char* whatsThis, int32_t mode)
{
    auto* button = new QRadioButton(Mp2Text(text), group);
    button->setObjectName(QString::fromLatin1(name));
    button->setWhatsThis(Mp2Text(whatsThis));
    group->layout()->addWidget(button);
    RadioGroupOf(group)->addButton(button, mode);
}

} // namespace

TMp2Export::TMp2Export(QWidget* parent, QByteArray& settings, const TSamplePattern& pattern)
    : TDialog(parent, EncodingDialogFlags())
    , m_caller(settings)
    , m_stereo(pattern.channelLayout.channelMask == kLeftRightMask)
{
    setObjectName(QStringLiteral("Mp2Encoding"));
    Mp2SettingsFromBlock(settings, m_edited);
    const ScopedFill fill(*this);
    buildControls();
    setupButtonBox(m_buttonBox, 0, false);
    showSettings();
}

TMp2Export::~TMp2Export() = default;

void TMp2Export::buildControls()
{
    setWindowTitle(Mp2Text("MPEG-1 Layer 2 Encoding"));

    m_bitRate = new QComboBox;
    m_bitRate->setObjectName(QStringLiteral("m_bitRate"));
    m_bitRate->setMaxVisibleItems(50);
    for (const int32_t rate : kMp2BitRateChoices)
        m_bitRate->addItem(Mp2Text("%1 kbps").arg(rate), rate);
    m_bitRate->setWhatsThis(Mp2Text("The bit rate is related to the quantity of data used to encode the audio "
                                    "signal. The higher the value, the better the quality, but the larger the "
                                    "output file."));
    auto* bitRateLabel = new QLabel(Mp2Text("Bit rate"));
    bitRateLabel->setObjectName(QStringLiteral("m_2000"));
    bitRateLabel->setBuddy(m_bitRate);
    auto* form = new QFormLayout;
    form->addRow(bitRateLabel, m_bitRate);

    m_mp2StereoGroup = new QGroupBox(Mp2Text("Stereo Encoding"));
    m_mp2StereoGroup->setObjectName(QStringLiteral("m_mp2StereoGroup"));
    new QVBoxLayout(m_mp2StereoGroup);
    CreateValueRadioGroup(m_mp2StereoGroup, m_edited.stereoMode);
    AddStereoButton(m_mp2StereoGroup, "m_stereo1", "Standard",
                    "As with dual mono mode, no use is made of the correlation between channels; however,the "
                    "encoder may take space from a channel that is easy to encode and use it for a complicated "
                    "channel.",
                    0);
    AddStereoButton(m_mp2StereoGroup, "m_stereo2", "Joint Stereo",
                    "In this mode the encoder is allowed to make use of existing correlation between the two "
                    "channels, to increase the ratio quality/space.",
                    1);
    AddStereoButton(m_mp2StereoGroup, "m_stereo3", "Dual Mono",
                    "In this mode, both channels are independently coded; no use is made of any correlation "
                    "between the channels. This mode is best suited for signals with independent channels.",
                    2);
    m_mp2StereoGroup->setEnabled(m_stereo);

    auto* options = new QGroupBox(Mp2Text("Options"));
    options->setObjectName(QStringLiteral("m_2002"));
    new QVBoxLayout(options);
    m_original = MakeMp2CheckBox(options, "m_original", "Specify as Original Recording",
                                 "Optionally activate this if you are encoding original music.");
    m_private = MakeMp2CheckBox(options, "m_private", "Write Private Bit",
                                "This is a custom flag, that is normally not used.");
    m_copyright = MakeMp2CheckBox(options, "m_copyright", "Write Copyright Flag",
                                  "Activate this if the encoded music is copyright protected.");
    m_checksum = MakeMp2CheckBox(options, "m_checksum", "Write Check-Sum",
                                 "Activating this allows other applications to check the integrity of the file.");
    m_peaks = MakeMp2CheckBox(options, "m_peaks", "Encode Peaks (Ancillary Data)",
                              "This needs to be activated for compatibility with certain systems (e.g. DIGAS).");

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_mp2StereoGroup);
    layout->addWidget(options);
    layout->addStretch();
    layout->addWidget(m_buttonBox);
    ShareWhatsThisWithBuddies(this, false);
}

void TMp2Export::showSettings()
{
    const ScopedUpdate guard(*this);
    // A rate the list lacks (0 chooses the highest) stays unless the user
    // picks one: no item is current, so OK keeps it.
    if (!SelectComboBoxItemByData(m_bitRate, m_edited.bitRate, true))
        m_bitRate->setCurrentIndex(-1);
    // Left-right material stored as a single channel shows, and keeps,
    // standard stereo: the encoder would make dual mono of it.
    if (m_stereo && GetSelectedInt64(m_mp2StereoGroup, -1) < 0)
        SelectRadioValue(m_mp2StereoGroup, int64_t(0));
    m_original->setChecked(m_edited.original != 0);
    m_private->setChecked(m_edited.privateBit != 0);
    m_copyright->setChecked(m_edited.copyright != 0);
    m_checksum->setChecked(m_edited.errorProtection != 0);
    m_peaks->setChecked(m_edited.writePeaks != 0);
}

void TMp2Export::updatePreset()
{
    TDialogBase::updatePreset();
    m_edited.original = m_original->isChecked() ? 1 : 0;
    m_edited.privateBit = m_private->isChecked() ? 1 : 0;
    m_edited.copyright = m_copyright->isChecked() ? 1 : 0;
    m_edited.errorProtection = m_checksum->isChecked() ? 1 : 0;
    m_edited.writePeaks = m_peaks->isChecked() ? 1 : 0;
    m_edited.stereoMode = m_stereo ? int32_t(GetSelectedInt64(m_mp2StereoGroup, 0)) : kSingleChannelMode;
    m_edited.bitRate = ComboBoxCurrentInt(m_bitRate, m_edited.bitRate);
}

void TMp2Export::onAccepted()
{
    m_caller = Mp2SettingsBlock(m_edited);
    LastMp2Settings() = m_caller;
}

bool RunMp2Export(QWidget* parent, QByteArray& settings, int32_t channels, int32_t sampleRate)
{
    QByteArray edited = settings.size() == kMp2SettingsSize ? settings : LastMp2Settings();
    TMp2Export dialog(parent, edited, TSamplePattern(kFormatInt16, channels, sampleRate));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = edited;
    return true;
}

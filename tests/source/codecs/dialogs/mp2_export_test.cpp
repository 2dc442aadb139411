// The MPEG-1 Layer 2 encoding dialog: its controls, the settings it shows,
// the stereo rule for material that is not left-right, and what OK and
// Cancel leave in the caller's block and in the last settings used.

#include "source/codecs/dialogs/mp2_export.h"

#include "audio_types/sample_pattern.h"
#include "foundation/paths/path.h"
#include "foundation/settings/settings_folder.h"
#include "source/codecs/mp2/mp2_entry.h"
#include "tests/support/modal_script.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>

#include <gtest/gtest.h>

#include <iterator>

namespace {

template <typename T>
T* Mp2Child(QWidget* dialog, const char* name)
{
    T* child = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

TSamplePattern Pattern(int32_t channels)
{
    return TSamplePattern(kFormatInt16, channels, 44100);
}

TMp2EncoderSettings Decoded(const QByteArray& block)
{
    TMp2EncoderSettings settings;
    EXPECT_TRUE(Mp2SettingsFromBlock(block, settings));
    return settings;
}

// Every value other than its default.
TMp2EncoderSettings Unusual()
{
    TMp2EncoderSettings settings;
    settings.bitRate = 256;
    settings.psychoModel = 2;
    settings.stereoMode = 2;
    settings.copyright = 1;
    settings.original = 1;
    settings.errorProtection = 1;
    settings.privateBit = 1;
    settings.writePeaks = 0;
    return settings;
}

void ExpectSameSettings(const TMp2EncoderSettings& actual, const TMp2EncoderSettings& expected)
{
    EXPECT_EQ(actual.bitRate, expected.bitRate);
    EXPECT_EQ(actual.psychoModel, expected.psychoModel);
    EXPECT_EQ(actual.stereoMode, expected.stereoMode);
    EXPECT_EQ(actual.copyright, expected.copyright);
    EXPECT_EQ(actual.original, expected.original);
    EXPECT_EQ(actual.errorProtection, expected.errorProtection);
    EXPECT_EQ(actual.privateBit, expected.privateBit);
    EXPECT_EQ(actual.writePeaks, expected.writePeaks);
}

// Window configurations go to a folder of the test's own; the process-wide
// last settings are restored after each test.
class Mp2ExportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_cache.isValid());
        SetCacheFolder(TPath(m_cache.path()));
        m_lastBefore = LastMp2Settings();
    }
    void TearDown() override
    {
        LastMp2Settings() = m_lastBefore;
        SetCacheFolder(TPath());
    }

    // Turns every control away from the defaults: 128 kbps, joint stereo,
    // all four flags on, peaks off.
    static void EditAll(QWidget* dialog)
    {
        auto* bitRate = Mp2Child<QComboBox>(dialog, "m_bitRate");
        bitRate->setCurrentIndex(bitRate->findData(128));
        Mp2Child<QRadioButton>(dialog, "m_stereo2")->click();
        for (const char* name : {"m_original", "m_private", "m_copyright", "m_checksum"})
            Mp2Child<QCheckBox>(dialog, name)->setChecked(true);
        Mp2Child<QCheckBox>(dialog, "m_peaks")->setChecked(false);
    }
    static void EditAndAccept(QWidget* window)
    {
        EditAll(window);
        qobject_cast<QDialog*>(window)->accept();
    }
    static void EditAndReject(QWidget* window)
    {
        EditAll(window);
        qobject_cast<QDialog*>(window)->reject();
    }

    QTemporaryDir m_cache;
    QByteArray m_lastBefore;
};

TEST_F(Mp2ExportTest, ControlsCarryTheirNamesTextsAndHelp)
{
    QByteArray block = Mp2SettingsBlock(TMp2EncoderSettings());
    TMp2Export dialog(nullptr, block, Pattern(2));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Mp2Encoding"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("MPEG-1 Layer 2 Encoding"));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));

    const struct
    {
        const char* name;
        const char* text;
        const char* group;
        const char* whatsThis;
    } buttons[] = {
        {"m_stereo1", "Standard", "m_mp2StereoGroup",
         "As with dual mono mode, no use is made of the correlation between channels; however,the encoder may "
         "take space from a channel that is easy to encode and use it for a complicated channel."},
        {"m_stereo2", "Joint Stereo", "m_mp2StereoGroup",
         "In this mode the encoder is allowed to make use of existing correlation between the two channels, to "
         "increase the ratio quality/space."},
        {"m_stereo3", "Dual Mono", "m_mp2StereoGroup",
         "In this mode, both channels are independently coded; no use is made of any correlation between the "
         "channels. This mode is best suited for signals with independent channels."},
        {"m_original", "Specify as Original Recording", "m_2002",
         "Optionally activate this if you are encoding original music."},
        {"m_private", "Write Private Bit", "m_2002", "This is a custom flag, that is normally not used."},
        {"m_copyright", "Write Copyright Flag", "m_2002",
         "Activate this if the encoded music is copyright protected."},
        {"m_checksum", "Write Check-Sum", "m_2002",
         "Activating this allows other applications to check the integrity of the file."},
        {"m_peaks", "Encode Peaks (Ancillary Data)", "m_2002",
         "This needs to be activated for compatibility with certain systems (e.g. DIGAS)."},
    };
    for (const auto& button : buttons) {
        const QAbstractButton* widget = Mp2Child<QAbstractButton>(&dialog, button.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->text(), QString::fromLatin1(button.text)) << button.name;
        EXPECT_EQ(widget->whatsThis(), QString::fromLatin1(button.whatsThis)) << button.name;
        EXPECT_TRUE(Mp2Child<QGroupBox>(&dialog, button.group)->isAncestorOf(widget)) << button.name;
    }
    EXPECT_EQ(Mp2Child<QGroupBox>(&dialog, "m_mp2StereoGroup")->title(), QStringLiteral("Stereo Encoding"));
    EXPECT_EQ(Mp2Child<QGroupBox>(&dialog, "m_2002")->title(), QStringLiteral("Options"));

    const QComboBox* bitRate = Mp2Child<QComboBox>(&dialog, "m_bitRate");
    ASSERT_NE(bitRate, nullptr);
    EXPECT_EQ(bitRate->maxVisibleItems(), 50);
    const int rates[] = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
    ASSERT_EQ(bitRate->count(), int(std::size(rates)));
    for (int index = 0; index < bitRate->count(); ++index) {
        EXPECT_EQ(bitRate->itemText(index), QStringLiteral("%1 kbps").arg(rates[index]));
        EXPECT_EQ(bitRate->itemData(index), QVariant(rates[index]));
    }
    const QString bitRateHelp = QStringLiteral(
        "The bit rate is related to the quantity of data used to encode the audio signal. The higher the value, "
        "the better the quality, but the larger the output file.");
    EXPECT_EQ(bitRate->whatsThis(), bitRateHelp);
    const QLabel* label = Mp2Child<QLabel>(&dialog, "m_2000");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Bit rate"));
    EXPECT_EQ(label->buddy(), bitRate);
    EXPECT_EQ(label->whatsThis(), bitRateHelp);

    EXPECT_EQ(Mp2Child<QDialogButtonBox>(&dialog, "m_buttonBox")->standardButtons(),
              QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
}

TEST_F(Mp2ExportTest, OpeningShowsTheSettings)
{
    QByteArray block = Mp2SettingsBlock(Unusual());
    TMp2Export dialog(nullptr, block, Pattern(2));
    EXPECT_EQ(Mp2Child<QComboBox>(&dialog, "m_bitRate")->currentData(), QVariant(256));
    EXPECT_TRUE(Mp2Child<QRadioButton>(&dialog, "m_stereo3")->isChecked());
    for (const char* name : {"m_original", "m_private", "m_copyright", "m_checksum"})
        EXPECT_TRUE(Mp2Child<QCheckBox>(&dialog, name)->isChecked()) << name;
    EXPECT_FALSE(Mp2Child<QCheckBox>(&dialog, "m_peaks")->isChecked());

    // A block of another size shows the defaults.
    QByteArray damaged(143, '\x55');
    TMp2Export defaults(nullptr, damaged, Pattern(2));
    EXPECT_EQ(Mp2Child<QComboBox>(&defaults, "m_bitRate")->currentData(), QVariant(192));
    EXPECT_TRUE(Mp2Child<QRadioButton>(&defaults, "m_stereo1")->isChecked());
    EXPECT_TRUE(Mp2Child<QCheckBox>(&defaults, "m_peaks")->isChecked());
    EXPECT_FALSE(Mp2Child<QCheckBox>(&defaults, "m_checksum")->isChecked());
}

TEST_F(Mp2ExportTest, StereoChoiceIsOfferedForLeftRightMaterialOnly)
{
    const struct
    {
        int32_t channels;
        bool enabled;
    } cases[] = {{1, false}, {2, true}, {3, false}, {6, false}};
    for (const auto& test : cases) {
        QByteArray block = Mp2SettingsBlock(TMp2EncoderSettings());
        TMp2Export dialog(nullptr, block, Pattern(test.channels));
        EXPECT_EQ(Mp2Child<QGroupBox>(&dialog, "m_mp2StereoGroup")->isEnabled(), test.enabled) << test.channels;
    }
}

TEST_F(Mp2ExportTest, OkCopiesTheEditedValuesAndKeepsTheRest)
{
    QByteArray block = Mp2SettingsBlock(TMp2EncoderSettings());
    // The model has no control: it comes back as it went in.
    TMp2EncoderSettings start;
    start.psychoModel = 2;
    block = Mp2SettingsBlock(start);
    TModalScript script({&EditAndAccept});
    EXPECT_TRUE(RunMp2Export(nullptr, block, 2, 44100));
    EXPECT_EQ(script.unexpected, 0);

    ASSERT_EQ(block.size(), kMp2SettingsSize);
    TMp2EncoderSettings expected;
    expected.bitRate = 128;
    expected.psychoModel = 2;
    expected.stereoMode = 1;
    expected.copyright = expected.original = expected.errorProtection = expected.privateBit = 1;
    expected.writePeaks = 0;
    ExpectSameSettings(Decoded(block), expected);
    EXPECT_EQ(block.mid(TMp2EncoderSettings::kSize), QByteArray(kMp2SettingsSize - TMp2EncoderSettings::kSize, '\0'));
    // The last settings used follow the accepted dialog.
    EXPECT_EQ(LastMp2Settings(), block);
}

TEST_F(Mp2ExportTest, MaterialThatIsNotLeftRightIsCodedAsOneChannel)
{
    for (const int32_t channels : {1, 6}) {
        QByteArray block = Mp2SettingsBlock(Unusual());
        TModalScript script({[](QWidget* window) { qobject_cast<QDialog*>(window)->accept(); }});
        ASSERT_TRUE(RunMp2Export(nullptr, block, channels, 48000));
        TMp2EncoderSettings expected = Unusual();
        expected.stereoMode = 3;
        ExpectSameSettings(Decoded(block), expected);
    }
}

// Stereo material whose settings were last made for mono would otherwise
// keep mode 3, which the encoder turns into dual mono for two channels.
TEST_F(Mp2ExportTest, LeftRightMaterialWithSingleChannelSettingsShowsAndKeepsStandard)
{
    TMp2EncoderSettings mono;
    mono.stereoMode = 3;
    QByteArray block = Mp2SettingsBlock(mono);
    TModalScript script({[](QWidget* window) {
        EXPECT_TRUE(Mp2Child<QRadioButton>(window, "m_stereo1")->isChecked());
        qobject_cast<QDialog*>(window)->accept();
    }});
    ASSERT_TRUE(RunMp2Export(nullptr, block, 2, 44100));
    EXPECT_EQ(Decoded(block).stereoMode, 0);
}

// A bit rate the list lacks (0: the highest of the version) is not turned
// into the first item of the list by an OK.
TEST_F(Mp2ExportTest, BitRateOutsideTheListSurvivesOk)
{
    for (const int32_t rate : {0, 8}) {
        TMp2EncoderSettings settings;
        settings.bitRate = rate;
        QByteArray block = Mp2SettingsBlock(settings);
        TModalScript script({[](QWidget* window) {
            EXPECT_EQ(Mp2Child<QComboBox>(window, "m_bitRate")->currentIndex(), -1);
            qobject_cast<QDialog*>(window)->accept();
        }});
        ASSERT_TRUE(RunMp2Export(nullptr, block, 2, 44100));
        EXPECT_EQ(Decoded(block).bitRate, rate);
    }
}

TEST_F(Mp2ExportTest, CancelLeavesTheSettingsAndTheLastSettingsAlone)
{
    const QByteArray before = Mp2SettingsBlock(Unusual());
    QByteArray block = before;
    const QByteArray last = LastMp2Settings();
    TModalScript script({&EditAndReject});
    EXPECT_FALSE(RunMp2Export(nullptr, block, 2, 44100));
    EXPECT_EQ(script.shown(), 1);
    EXPECT_EQ(block, before);
    EXPECT_EQ(LastMp2Settings(), last);
}

TEST_F(Mp2ExportTest, WithoutSettingsTheLastSettingsUsedAreTheStart)
{
    LastMp2Settings() = Mp2SettingsBlock(Unusual());
    for (const QByteArray& absent : {QByteArray(), QByteArray(20, '\0')}) {
        QByteArray block = absent;
        TModalScript script({[](QWidget* window) {
            EXPECT_EQ(Mp2Child<QComboBox>(window, "m_bitRate")->currentData(), QVariant(256));
            EXPECT_TRUE(Mp2Child<QRadioButton>(window, "m_stereo3")->isChecked());
            qobject_cast<QDialog*>(window)->accept();
        }});
        ASSERT_TRUE(RunMp2Export(nullptr, block, 2, 44100));
        ExpectSameSettings(Decoded(block), Unusual());
    }
}

} // namespace

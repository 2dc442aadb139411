#include "lib.qtx/source/audio_formats/raw_audio_open_dialog.h"

#include "lib.qtx/source/audio_formats/wave_open_arguments.h"
#include "source/audio_files/audio_file_hooks.h"
#include "foundation/containers/any.h"
#include "foundation/paths/path.h"
#include "foundation/settings/settings_folder.h"
#include "tests/support/log_capture.h"
#include "tests/support/modal_script.h"
#include "tests/support/qt_printers.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Button object names and texts in sample format order.
constexpr struct
{
    const char* name;
    const char* text;
} kFormatButtons[] = {
    {"m_8bitAlaw", "8 Bit (A-Law)"},  {"m_8bitUlaw", "8 Bit (u-Law)"},
    {"m_8bitSigned", "8 Bit (Signed)"}, {"m_8bitUnsigned", "8 Bit (Unsigned)"},
    {"m_16bit", "16 Bit"},            {"m_20bit", "20 Bit"},
    {"m_24bit", "24 Bit"},            {"m_32bit", "32 Bit"},
    {"m_32bitFloat", "32 Bit Float"}, {"m_64bitFloat", "64 Bit Float"},
};

template <typename T>
T* Child(QWidget* dialog, const char* name)
{
    T* child = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Window configurations go to a folder of the test's own.
class SpecialAudioFileDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_cache.isValid());
        SetCacheFolder(TPath(m_cache.path()));
    }
    void TearDown() override
    {
        SetCacheFolder(TPath());
        SetWaveOpenWithArguments(nullptr);
    }

    // Changes every control to a value other than its default and confirms.
    static void EditAndAccept(QWidget* window)
    {
        auto* dialog = qobject_cast<TOpenSpecialAudioFileDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        Child<QRadioButton>(dialog, "m_24bit")->click();
        Child<QRadioButton>(dialog, "m_bigEndian")->click();
        Child<QRadioButton>(dialog, "m_stereo")->click();
        Child<QSpinBox>(dialog, "m_sampleRate")->setValue(48000);
        Child<QSpinBox>(dialog, "m_headerSize")->setValue(44);
        Child<QSpinBox>(dialog, "m_tailSize")->setValue(12);
        Child<QLineEdit>(dialog, "m_fileExtension")->setText(QStringLiteral("pcm"));
        dialog->accept();
    }

    static void EditAndReject(QWidget* window)
    {
        auto* dialog = qobject_cast<TOpenSpecialAudioFileDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        Child<QRadioButton>(dialog, "m_32bitFloat")->click();
        Child<QSpinBox>(dialog, "m_sampleRate")->setValue(8000);
        dialog->reject();
    }

    static void ExpectEdited(const TSpecialAudioFileConfig& config)
    {
        EXPECT_EQ(config.sampleFormatIndex, TRawFileSettings::kInt24);
        EXPECT_FALSE(config.littleEndian);
        EXPECT_EQ(config.channelCount, 2);
        EXPECT_EQ(config.sampleRate, 48000);
        EXPECT_EQ(config.headerSize, 44);
        EXPECT_EQ(config.tailSize, 12);
        EXPECT_EQ(config.extension, QByteArray("pcm"));
    }

    QTemporaryDir m_cache;
};

TEST_F(SpecialAudioFileDialogTest, ControlsCarryTheirNamesTextsAndLimits)
{
    TOpenSpecialAudioFileDialog dialog(nullptr, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Special File Format"));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    EXPECT_TRUE(dialog.isSizeGripEnabled());

    auto* formats = Child<QGroupBox>(&dialog, "m_sampleFormat");
    for (const auto& button : kFormatButtons) {
        const QRadioButton* radio = Child<QRadioButton>(&dialog, button.name);
        ASSERT_NE(radio, nullptr);
        EXPECT_EQ(radio->text(), QString::fromLatin1(button.text));
        EXPECT_TRUE(formats->isAncestorOf(radio)) << button.name;
    }
    const struct
    {
        const char* name;
        const char* text;
        const char* group;
    } others[] = {
        {"m_littleEndian", "Little Endian (Intel)", "m_byteOrder"},
        {"m_bigEndian", "Big Endian (Motorola)", "m_byteOrder"},
        {"m_mono", "Mono", "m_channels"},
        {"m_stereo", "Stereo", "m_channels"},
    };
    for (const auto& other : others) {
        const QRadioButton* radio = Child<QRadioButton>(&dialog, other.name);
        ASSERT_NE(radio, nullptr);
        EXPECT_EQ(radio->text(), QString::fromLatin1(other.text));
        EXPECT_TRUE(Child<QGroupBox>(&dialog, other.group)->isAncestorOf(radio)) << other.name;
    }
    // The byte order sits inside the sample format box but is a group of its own.
    EXPECT_TRUE(formats->isAncestorOf(Child<QGroupBox>(&dialog, "m_byteOrder")));

    const QSpinBox* rate = Child<QSpinBox>(&dialog, "m_sampleRate");
    EXPECT_EQ(rate->minimum(), 1200);
    EXPECT_EQ(rate->maximum(), 384000);
    EXPECT_EQ(rate->suffix(), QStringLiteral("Hz"));
    for (const char* name : {"m_headerSize", "m_tailSize"}) {
        EXPECT_EQ(Child<QSpinBox>(&dialog, name)->minimum(), 0) << name;
        EXPECT_EQ(Child<QSpinBox>(&dialog, name)->maximum(), 1000000) << name;
    }
    const QWidget* box = Child<QWidget>(&dialog, "m_presetBox");
    EXPECT_EQ(box->property("CanRestoreFactorySettings"), QVariant(false));

    // Labels explain what their buddies explain.
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->buddy()) {
            EXPECT_EQ(label->whatsThis(), label->buddy()->whatsThis()) << label->text().toStdString();
        }
    }
}

TEST_F(SpecialAudioFileDialogTest, DefaultsAreShownWithoutInitialConfig)
{
    TOpenSpecialAudioFileDialog dialog(nullptr, nullptr);
    EXPECT_TRUE(Child<QRadioButton>(&dialog, "m_16bit")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(&dialog, "m_littleEndian")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(&dialog, "m_mono")->isChecked());
    EXPECT_EQ(Child<QSpinBox>(&dialog, "m_sampleRate")->value(), 44100);
    EXPECT_EQ(Child<QSpinBox>(&dialog, "m_headerSize")->value(), 0);
    EXPECT_EQ(Child<QSpinBox>(&dialog, "m_tailSize")->value(), 0);
    EXPECT_TRUE(Child<QLineEdit>(&dialog, "m_fileExtension")->text().isEmpty());
    EXPECT_TRUE(Child<QGroupBox>(&dialog, "m_byteOrder")->isEnabled());
}

TEST_F(SpecialAudioFileDialogTest, InitialConfigFillsTheControls)
{
    TSpecialAudioFileConfig initial;
    initial.sampleFormatIndex = TRawFileSettings::kUnsigned8;
    initial.littleEndian = false;
    initial.channelCount = 2;
    initial.sampleRate = 11025;
    initial.headerSize = 100;
    initial.tailSize = 7;
    initial.extension = "snd";
    TOpenSpecialAudioFileDialog dialog(nullptr, &initial);
    EXPECT_TRUE(Child<QRadioButton>(&dialog, "m_8bitUnsigned")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(&dialog, "m_bigEndian")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(&dialog, "m_stereo")->isChecked());
    EXPECT_EQ(Child<QSpinBox>(&dialog, "m_sampleRate")->value(), 11025);
    EXPECT_EQ(Child<QSpinBox>(&dialog, "m_headerSize")->value(), 100);
    EXPECT_EQ(Child<QSpinBox>(&dialog, "m_tailSize")->value(), 7);
    EXPECT_EQ(Child<QLineEdit>(&dialog, "m_fileExtension")->text(), QStringLiteral("snd"));
    EXPECT_FALSE(Child<QGroupBox>(&dialog, "m_byteOrder")->isEnabled());
}

TEST_F(SpecialAudioFileDialogTest, ByteOrderIsOfferedForMultiByteFormatsOnly)
{
    TOpenSpecialAudioFileDialog dialog(nullptr, nullptr);
    const QGroupBox* order = Child<QGroupBox>(&dialog, "m_byteOrder");
    for (int index = 0; index < int(std::size(kFormatButtons)); ++index) {
        Child<QRadioButton>(&dialog, kFormatButtons[index].name)->click();
        EXPECT_EQ(order->isEnabled(), index >= 4) << kFormatButtons[index].name;
    }
    // Back and forth, as the user would.
    Child<QRadioButton>(&dialog, "m_8bitSigned")->click();
    EXPECT_FALSE(order->isEnabled());
    Child<QRadioButton>(&dialog, "m_16bit")->click();
    EXPECT_TRUE(order->isEnabled());
}

TEST_F(SpecialAudioFileDialogTest, UnknownIndexShowsSixteenBit)
{
    TSpecialAudioFileConfig initial;
    initial.sampleFormatIndex = 77;
    TOpenSpecialAudioFileDialog dialog(nullptr, &initial);
    EXPECT_TRUE(Child<QRadioButton>(&dialog, "m_16bit")->isChecked());
}

TEST_F(SpecialAudioFileDialogTest, OkCopiesTheDialogValuesIntoTheResult)
{
    TSpecialAudioFileConfig initial;
    TSpecialAudioFileConfig result;
    result.sampleRate = 1234; // overwritten
    TModalScript script({&EditAndAccept});
    EXPECT_TRUE(RunSpecialAudioFileDialog(nullptr, &initial, result));
    EXPECT_EQ(script.unexpected, 0);
    ExpectEdited(result);
    // The caller's initial configuration is never touched.
    EXPECT_EQ(initial.differs(TSpecialAudioFileConfig()), 0);
}

TEST_F(SpecialAudioFileDialogTest, CancelLeavesTheResultAlone)
{
    TSpecialAudioFileConfig result;
    result.sampleRate = 22050;
    result.extension = "old";
    const TSpecialAudioFileConfig before = result;
    TModalScript script({&EditAndReject});
    EXPECT_FALSE(RunSpecialAudioFileDialog(nullptr, &result, result));
    EXPECT_EQ(script.shown(), 1);
    EXPECT_EQ(result.differs(before), 0);
    EXPECT_EQ(result.extension, QByteArray("old"));
}

TEST_F(SpecialAudioFileDialogTest, OkKeepsAChannelCountWithoutButton)
{
    TSpecialAudioFileConfig initial;
    initial.channelCount = 6;
    TSpecialAudioFileConfig result;
    TModalScript script({[](QWidget* window) {
        auto* dialog = qobject_cast<QDialog*>(window);
        EXPECT_FALSE(Child<QRadioButton>(dialog, "m_mono")->isChecked());
        EXPECT_FALSE(Child<QRadioButton>(dialog, "m_stereo")->isChecked());
        dialog->accept();
    }});
    ASSERT_TRUE(RunSpecialAudioFileDialog(nullptr, &initial, result));
    EXPECT_EQ(result.channelCount, 6);
}

TEST_F(SpecialAudioFileDialogTest, FileLayerAsksThroughTheInstalledDialog)
{
    auto& hook = AudioFileHooks().runRawSettingsDialog;
    const auto previous = hook;
    InstallSpecialAudioFileDialog();
    ASSERT_NE(hook, nullptr);
    TSpecialAudioFileConfig result;
    TModalScript script({&EditAndAccept});
    EXPECT_TRUE(hook(nullptr, nullptr, result));
    hook = previous;
    ExpectEdited(result);
}

TEST(WaveOpenArgumentsTest, WrappingCopiesTheRecordBitForBit)
{
    TSpecialAudioFileConfig config;
    TWaveOpenArguments arguments;
    EXPECT_EQ(arguments.value, 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(arguments.options), 4), QByteArray("\0\0\0\1", 4));
    EXPECT_EQ(arguments.extra, 0);
    arguments.rawConfig = &config;
    arguments.value = 7;

    TAny holder(QStringLiteral("previous"));
    WrapWaveOpenArguments(holder, arguments);
    const TWaveOpenArguments* held = holder.get<TWaveOpenArguments>();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(std::memcmp(held, &arguments, sizeof arguments), 0);
    // A copy of the holder carries its own copy.
    const TAny copy(holder);
    arguments.value = 8;
    EXPECT_EQ(copy.get<TWaveOpenArguments>()->value, 7);
    EXPECT_EQ(copy.get<TWaveOpenArguments>()->rawConfig, &config);
}

TEST_F(SpecialAudioFileDialogTest, OpeningPassesTheChosenConfigToTheDocumentType)
{
    QObject document;
    int calls = 0;
    SetWaveOpenWithArguments([&](QWidget*, const QString& path, const TAny& holder) -> QObject* {
        ++calls;
        EXPECT_EQ(path, QStringLiteral("/data/take.raw"));
        const TWaveOpenArguments* arguments = holder.get<TWaveOpenArguments>();
        EXPECT_NE(arguments, nullptr);
        if (!arguments || !arguments->rawConfig)
            return nullptr;
        ExpectEdited(*arguments->rawConfig);
        EXPECT_EQ(arguments->options[3], 1);
        return &document;
    });
    TModalScript script({&EditAndAccept, &EditAndReject});
    EXPECT_EQ(OpenSpecialAudioFile(nullptr, QStringLiteral("/data/take.raw")), &document);
    EXPECT_EQ(calls, 1);
    // Cancel opens nothing.
    EXPECT_EQ(OpenSpecialAudioFile(nullptr, QStringLiteral("/data/take.raw")), nullptr);
    EXPECT_EQ(calls, 1);
}

TEST_F(SpecialAudioFileDialogTest, OpeningWithoutDocumentTypeSaysWhy)
{
    TModalScript script({&EditAndAccept});
    TLogCapture capture;
    EXPECT_EQ(OpenSpecialAudioFile(nullptr, QStringLiteral("/data/take.raw")), nullptr);
    EXPECT_EQ(script.shown(), 1);
    bool logged = false;
    for (const TCapturedMessage& message : capture.take())
        logged |= message.type == QtWarningMsg && message.text.contains(QStringLiteral("take.raw"));
    EXPECT_TRUE(logged);
}

} // namespace

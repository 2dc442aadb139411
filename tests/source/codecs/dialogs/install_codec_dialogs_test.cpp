// The codec entries reach the installed dialogs through their hooks.

#include "source/codecs/dialogs/install_codec_dialogs.h"

#include "foundation/paths/path.h"
#include "foundation/settings/settings_folder.h"
#include "source/codecs/encoding_dialog_hooks.h"
#include "source/codecs/flac/flac_entry.h"
#include "source/codecs/mp2/mp2_entry.h"
#include "source/codecs/properties_fields.h"
#include "tests/support/modal_script.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QSlider>

#include <gtest/gtest.h>

namespace {

class InstallCodecDialogsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_cache.isValid());
        SetCacheFolder(TPath(m_cache.path()));
        m_flacBefore = EncodingDialogHooks().showFlacEncodingDialog;
        m_mp2Before = Mp2SettingsDialog();
        m_lastBefore = LastMp2Settings();
        EncodingDialogHooks().showFlacEncodingDialog = nullptr;
        Mp2SettingsDialog() = nullptr;
    }
    void TearDown() override
    {
        EncodingDialogHooks().showFlacEncodingDialog = m_flacBefore;
        Mp2SettingsDialog() = m_mp2Before;
        LastMp2Settings() = m_lastBefore;
        SetCacheFolder(TPath());
    }

    QTemporaryDir m_cache;
    decltype(TEncodingDialogHooks::showFlacEncodingDialog) m_flacBefore = nullptr;
    TMp2SettingsDialog m_mp2Before = nullptr;
    QByteArray m_lastBefore;
};

TEST_F(InstallCodecDialogsTest, EntriesRunTheInstalledDialogs)
{
    InstallCodecDialogs();
    ASSERT_NE(EncodingDialogHooks().showFlacEncodingDialog, nullptr);
    ASSERT_NE(Mp2SettingsDialog(), nullptr);

    TModalScript script({
        [](QWidget* window) {
            EXPECT_EQ(window->objectName(), QStringLiteral("FlacEncodingDialog"));
            window->findChild<QSlider*>(QStringLiteral("m_encodingLevel"))->setValue(8);
            qobject_cast<QDialog*>(window)->accept();
        },
        [](QWidget* window) {
            EXPECT_EQ(window->objectName(), QStringLiteral("Mp2Encoding"));
            auto* bitRate = window->findChild<QComboBox*>(QStringLiteral("m_bitRate"));
            bitRate->setCurrentIndex(bitRate->findData(320));
            qobject_cast<QDialog*>(window)->accept();
        },
    });

    TFIO_FileProperties flac;
    EXPECT_EQ(FlacEncoderSettings(nullptr, &flac, 0, nullptr), 0);
    TFlacEncoderSettings level;
    ASSERT_TRUE(TFlacEncoderSettings::fromBytes(Settings(flac), level));
    EXPECT_EQ(level.level, 8);

    TFIO_FileProperties mp2;
    mp2.channels = 2;
    mp2.sampleRate = 48000;
    EXPECT_EQ(Mp2EncoderSettings(nullptr, &mp2, 0, nullptr), 0);
    TMp2EncoderSettings settings;
    ASSERT_TRUE(Mp2SettingsFromBlock(Settings(mp2), settings));
    EXPECT_EQ(settings.bitRate, 320);
    EXPECT_EQ(script.shown(), 2);
    EXPECT_EQ(script.unexpected, 0);
}

} // namespace

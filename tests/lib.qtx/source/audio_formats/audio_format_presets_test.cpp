#include "lib.qtx/source/audio_formats/audio_file_format_preset.h"
#include "lib.qtx/source/audio_formats/multi_format_preset.h"
#include "lib.qtx/source/audio_formats/pseudo_config.h"

#include "source/audio_files/formats/file_format_registry.h"
#include "source/audio_files/output_formats/output_format_set.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "tests/support/qt_printers.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

int32_t InitMp3(int32_t index, const FIO_THostInfo*, FIO_TFormatInfo* format)
{
    if (index != 0)
        return 0;
    format->flags = kFioCanRead | kFioCanWrite;
    format->typeId = 8;
    format->key = "mp3";
    format->name = QStringLiteral("MPEG Layer-3");
    format->writeSuffixes = QStringLiteral("mp3");
    format->defaultSuffix = QStringLiteral("mp3");
    return 1;
}

class AudioFormatPresetsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SetFormatPresetLoader(nullptr, nullptr);
        DeleteFileFormatEntries();
    }
    QTemporaryDir m_folder;
};

TEST_F(AudioFormatPresetsTest, FormatPresetFilesRoundTrip)
{
    TAudioFileFormatPreset preset;
    preset.fileType = preset.audioFormat = 4;
    preset.channelMode = kChannelsStereo;
    preset.channelsAsSource = false;
    preset.bitDepth = 24;
    preset.bitDepthAsSource = false;
    preset.metadataSettings = "meta";
    preset.metadataPolicy = kMetadataSpecific;
    preset.updateDerived();
    const QString path = m_folder.filePath(QStringLiteral("Aiff 24.dat"));
    ASSERT_TRUE(preset.ap_save(nullptr, path, kLoadByUser, true, nullptr));
    TAudioFileFormatPreset loaded;
    ASSERT_TRUE(loaded.ap_load(path, true, kLoadByUser, false));
    EXPECT_EQ(loaded.ap_compare(preset, 0), 0);
    EXPECT_EQ(loaded.metadataSettings, QByteArray("meta"));
    EXPECT_EQ(loaded.fileExt, QByteArray("aif"));
    EXPECT_EQ(loaded.presetOrContentsTitle(true, true), QStringLiteral("Aiff 24"));
    TAudioFileFormatPreset other;
    EXPECT_EQ(other.ap_compare(preset, 0), 2);
}

TEST_F(AudioFormatPresetsTest, BoundSubPresetsFollowTheValue)
{
    TAudioFileFormatPreset preset;
    TPseudoConfig encoding(&preset, TPseudoConfig::kEncoding);
    TPseudoConfig metadata(&preset, TPseudoConfig::kMetadata);
    preset.bindSubPresets(&encoding, &metadata);
    TAudioFileFormatConfig value;
    value.encodingSettings = "enc";
    value.metadataSettings = "att";
    preset = value;
    EXPECT_EQ(encoding.bytes, QByteArray("enc"));
    EXPECT_EQ(metadata.bytes, QByteArray("att"));
    preset.bindSubPresets(nullptr, nullptr);
    const TAudioFileFormatPreset copy(preset);
    EXPECT_EQ(copy.encodingSubPreset(), nullptr);
}

TEST_F(AudioFormatPresetsTest, SubPresetIdentityFollowsTheOwnersTypes)
{
    LoadFileFormatEntries(&InitMp3, nullptr);
    TAudioFileFormatConfig owner;
    owner.fileType = owner.audioFormat = 8;
    owner.updateDerived();
    const TPseudoConfig metadata(&owner, TPseudoConfig::kMetadata);
    EXPECT_EQ(metadata.classKey(), QByteArray("attr_wav"));
    EXPECT_EQ(metadata.classFolder(0), QStringLiteral("Presets\\AudioFileFormat\\wav\\FileAttributes"));
    const TPseudoConfig encoding(&owner, TPseudoConfig::kEncoding);
    EXPECT_EQ(encoding.classKey(), QByteArray("enc_mp3"));
    EXPECT_EQ(encoding.classFolder(0), QStringLiteral("Presets\\AudioFileFormat\\mp3\\FileEncoding"));
}

TEST_F(AudioFormatPresetsTest, SubPresetValues)
{
    TAudioFileFormatConfig owner;
    owner.encodingSettings = "enc";
    owner.metadataSettings = "att";
    TPseudoConfig encoding(&owner, TPseudoConfig::kEncoding);
    TPseudoConfig other(nullptr, TPseudoConfig::kMetadata);
    other.bytes = "enc";
    EXPECT_EQ(encoding.ap_compare(other, 0), 0); // owner and kind do not count
    encoding.clearContents();
    EXPECT_TRUE(owner.encodingSettings.isEmpty());
    EXPECT_EQ(owner.metadataSettings, QByteArray("att"));

    // Empty bytes write an empty section that reads back empty.
    TArchiveSerializer writer(0, "Test");
    encoding.ap_writeTo(writer, "sub");
    TArchiveDeserializer reader(0, writer.data(), true, false);
    other.bytes = "x";
    ASSERT_TRUE(other.ap_readFrom(reader, "sub"));
    EXPECT_TRUE(other.bytes.isEmpty());

    TAudioFileFormatConfig wave;
    const TPseudoConfig waveMetadata(&wave, TPseudoConfig::kMetadata);
    EXPECT_TRUE(waveMetadata.isEmpty());
    wave.metadataSettings = "LIST";
    EXPECT_FALSE(waveMetadata.isEmpty());
    EXPECT_FALSE(TPseudoConfig(nullptr, TPseudoConfig::kEncoding).isEmpty());
}

TEST_F(AudioFormatPresetsTest, EntriesLoadTheirPresetFiles)
{
    InstallFormatPresetLoader();
    TAudioFileFormatPreset mp3;
    mp3.fileType = mp3.audioFormat = 8;
    mp3.sampleRate = 44100;
    mp3.sampleRateAsSource = false;
    const QString path = m_folder.filePath(QStringLiteral("mp3.dat"));
    ASSERT_TRUE(mp3.ap_save(nullptr, path, kLoadByUser, true, nullptr));

    TMultiAudioFileFormatPreset formats;
    TMultiFormatEntry entry;
    entry.presetPath = path;
    formats.appendFormat(entry);
    entry.presetPath = m_folder.filePath(QStringLiteral("missing.dat"));
    formats.appendFormat(entry);
    TOutputFormatSet set(formats);
    ASSERT_NE(set.formatAt(0), nullptr);
    EXPECT_EQ(set.formatAt(0)->audioFormat, 8);
    bool unloadable = false;
    EXPECT_EQ(set.formatAt(1, &unloadable), nullptr);
    EXPECT_TRUE(unloadable);
    EXPECT_EQ(formats.commonSampleRate(), 44100);

    const QString multiPath = m_folder.filePath(QStringLiteral("multi.dat"));
    ASSERT_TRUE(formats.ap_save(nullptr, multiPath, kLoadByUser, true, nullptr));
    TMultiAudioFileFormatPreset loaded;
    ASSERT_TRUE(loaded.ap_load(multiPath, true, kLoadByUser, false));
    EXPECT_EQ(loaded.ap_compare(formats, 0), 0);
}

TEST_F(AudioFormatPresetsTest, ShippedPairNamesTheShippedFormats)
{
    InstallFormatPresetLoader();
    LoadFileFormatEntries(&InitMp3, nullptr);
    TMultiAudioFileFormatPreset pair;
    ASSERT_TRUE(pair.ap_load(pair.resolvePresetPath(QStringLiteral("%factory%/Wav16 + Mp3")), true, kLoadByUser, false));
    ASSERT_EQ(pair.formatCount(), 2);
    TOutputFormatSet set(pair);
    const TAudioFileFormatConfig* wav = set.formatAt(0);
    const TAudioFileFormatConfig* mp3 = set.formatAt(1);
    ASSERT_NE(wav, nullptr);
    ASSERT_NE(mp3, nullptr);
    EXPECT_EQ(wav->fileType, 3);
    EXPECT_EQ(wav->bitDepth, 16);
    EXPECT_FALSE(wav->bitDepthAsSource);
    EXPECT_EQ(mp3->audioFormat, 8);
    EXPECT_EQ(mp3->fileExt, QByteArray("mp3"));
}

} // namespace

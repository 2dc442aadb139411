#include "source/audio_files/output_formats/audio_file_creation.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/audio_file_hooks.h"
#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "foundation/files/file.h"
#include "foundation/files/memory_file.h"
#include "foundation/system/exception.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_files.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

namespace {

class AudioFileCreationTest : public ::testing::Test
{
protected:
    static TAudioFileFormatConfig Preset(int32_t type, int32_t format)
    {
        TAudioFileFormatConfig preset;
        preset.fileType = type;
        preset.audioFormat = format;
        return preset;
    }

    QTemporaryDir m_folder;
    const TSamplePattern m_stereo16{kFormatInt16, 2, 44100};
};

TEST_F(AudioFileCreationTest, MissingFoldersAreCreated)
{
    const QString path = m_folder.filePath(QStringLiteral("one/two/take.raw"));
    TAudioFileCreation creation;
    const auto file = CreateAudioFileForWriting(path, Preset(1, 1), m_stereo16, creation.setSize(1000));
    ASSERT_TRUE(file);
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_EQ(file->frameCount(), 1000);
    EXPECT_EQ(creation.size, 1000);
    EXPECT_TRUE(file->createdForWriting);
    EXPECT_EQ(file->formatSpec.fileType, 1);
}

TEST_F(AudioFileCreationTest, WaveFromGivenHeaderBytes)
{
    const QString path = m_folder.filePath(QStringLiteral("given.wav"));
    TAudioFileCreation creation;
    creation.setHeaderBytes(QByteArray(44, '\0'));
    const auto file = CreateAudioFileForWriting(path, Preset(3, 3), m_stereo16, creation);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->dataOffset, 44);
    EXPECT_EQ(file->dataSizeFieldPosition, 40);
    EXPECT_EQ(QFileInfo(path).size(), 44);
}

TEST_F(AudioFileCreationTest, BuiltInWaveHeaderReadsBack)
{
    const struct
    {
        int32_t word;
        bool fact;
    } cases[] = {{kFormatInt16, false}, {kFormatInt24, false}, {kFormatFloat32, true}, {kFormatUInt8, false}};
    for (const auto& c : cases) {
        const QString path = m_folder.filePath(QStringLiteral("built_%1.wav").arg(c.word));
        const TSamplePattern pattern(c.word, 2, 48000);
        TAudioFileFormatConfig preset = Preset(3, 3);
        TAudioFileCreation creation;
        const auto file = CreateAudioFileForWriting(path, preset, pattern, creation.setSize(10));
        ASSERT_TRUE(file) << c.word;
        EXPECT_EQ(file->samplePattern, pattern) << c.word;
        EXPECT_EQ(file->dataOffset, creation.size) << c.word;
        EXPECT_EQ(file->dataSizeFieldPosition, file->dataOffset - 4);
        const QByteArray bytes = ReadAll(path);
        ASSERT_EQ(bytes.size(), creation.size);
        EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + file->dataSizeFieldPosition),
                  uint32_t(10 * pattern.bytesPerFrame()));
        EXPECT_EQ(bytes.contains("fact"), c.fact) << c.word;
    }
    // Words a WAV format record cannot carry are refused, and no file stays.
    const QString refused = m_folder.filePath(QStringLiteral("big.wav"));
    TAudioFileCreation creation;
    EXPECT_THROW(CreateAudioFileForWriting(refused, Preset(3, 3), TSamplePattern(kFormatInt16BigEndian, 2, 44100),
                                           creation),
                 TException);
    EXPECT_FALSE(QFileInfo::exists(refused));
}

TEST_F(AudioFileCreationTest, MetadataChunksGoIntoTheHeader)
{
    AudioFileHooks().buildWaveChunks = [](const TAudioFileFormatConfig&, const TMetadataChunkList* source,
                                          const void*, const QByteArray& text, int64_t, TMetadataChunkList& chunks) {
        EXPECT_EQ(chunks.value, source ? source->value : 0);
        chunks.chunks.append(MakeMetadataChunk("note", text));
    };
    TMetadataChunkList source;
    source.value = 7;
    TAudioFileCreation creation;
    creation.setSourceMetadata(&source).chunkText = "hello";
    const QString path = m_folder.filePath(QStringLiteral("chunks.wav"));
    const auto file = CreateAudioFileForWriting(path, Preset(3, 3), m_stereo16, creation);
    AudioFileHooks().buildWaveChunks = nullptr;
    ASSERT_TRUE(file);
    EXPECT_EQ(file->metadata.value, 7);
    EXPECT_EQ(FindMetadataChunk(file->formatSpec.properties.attributeBytes, "note"), QByteArray("hello"));

    // Policy 0 builds no chunks.
    TAudioFileFormatConfig none = Preset(3, 3);
    none.metadataPolicy = 0;
    bool built = false;
    static bool* s_built = nullptr;
    s_built = &built;
    AudioFileHooks().buildWaveChunks = [](const TAudioFileFormatConfig&, const TMetadataChunkList*, const void*,
                                          const QByteArray&, int64_t, TMetadataChunkList&) { *s_built = true; };
    TAudioFileCreation plain;
    EXPECT_TRUE(CreateAudioFileForWriting(m_folder.filePath(QStringLiteral("plain.wav")), none, m_stereo16, plain));
    AudioFileHooks().buildWaveChunks = nullptr;
    EXPECT_FALSE(built);
}

TEST_F(AudioFileCreationTest, PluginTypesReportTheByteSize)
{
    const QString path = m_folder.filePath(QStringLiteral("plugin.xyz"));
    TAudioFileCreation creation;
    const auto file = CreateAudioFileForWriting(path, Preset(950, 950), m_stereo16, creation.setSize(1000));
    ASSERT_TRUE(file);
    EXPECT_EQ(creation.size, 4000);
    EXPECT_EQ(file->frameCount(), 1000);
}

TEST_F(AudioFileCreationTest, TypesWithoutWritersFailWithoutLeavingAFile)
{
    for (const int32_t type : {4, 5}) {
        const QString path = m_folder.filePath(QStringLiteral("refused_%1").arg(type));
        TAudioFileCreation creation;
        EXPECT_THROW(CreateAudioFileForWriting(path, Preset(type, type), m_stereo16, creation), TException);
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST_F(AudioFileCreationTest, SmallBuffersStayInMemoryLargeOnesGoToATemporaryFile)
{
    const int32_t limitFrames = int32_t(TAudioFile::kMaxMemoryScratchBytes / 4);
    ASSERT_EQ(limitFrames, 16368);
    TSampleBuffer<float> buffer(2, limitFrames + 1);
    for (int32_t i = 0; i < limitFrames + 1; ++i) {
        buffer.channelPointers()[0][i] = 0.5f;
        buffer.channelPointers()[1][i] = -0.5f;
    }
    const auto small = MakeAudioFileFromFloatSamples(buffer, limitFrames, m_stereo16);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->storageMode(), kStorageMemory);
    EXPECT_EQ(small->frameCount(), limitFrames);
    ASSERT_TRUE(small->memoryFile());
    const QByteArray& bytes = small->memoryFile()->bytes;
    EXPECT_EQ(qFromLittleEndian<qint16>(bytes.constData()), 16384);
    EXPECT_EQ(qFromLittleEndian<qint16>(bytes.constData() + 2), -16384);

    auto large = MakeAudioFileFromFloatSamples(buffer, -1, m_stereo16);
    ASSERT_TRUE(large);
    EXPECT_EQ(large->storageMode(), kStorageDisk);
    EXPECT_EQ(large->frameCount(), limitFrames + 1);
    const QString path = large->pathText();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path));
    large.reset();
    EXPECT_FALSE(QFileInfo::exists(path));

    // More frames than the buffer holds are cut to it.
    TSampleBuffer<double> doubles(2, 10);
    const auto cut = MakeAudioFileFromDoubleSamples(doubles, 1000, m_stereo16);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->frameCount(), 10);
}

} // namespace

#include "source/metadata/metadata_hooks.h"

#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/chunk_records.h"
#include "source/audio_files/audio_file.h"
#include "source/audio_files/audio_file_hooks.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "audio_types/layout_registry.h"
#include "foundation/files/file.h"
#include "tests/source/metadata/riff_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_files.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

// Named: its using-directives stay inside, out of the other sources of a unity batch.
namespace file_layer_hooks_test {

using namespace RiffBytes;

// The file layer with the metadata layer's reader and finisher installed.
class FileLayerHooksTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { BuildLayoutRegistry(); }
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        TAudioFileHooks& hooks = AudioFileHooks();
        m_reader = hooks.readWaveInfo;
        m_finisher = hooks.finishWaveHeader;
        InstallMetaDataFileHooks();
    }
    void TearDown() override
    {
        TAudioFileHooks& hooks = AudioFileHooks();
        hooks.readWaveInfo = m_reader;
        hooks.finishWaveHeader = m_finisher;
    }

    std::shared_ptr<TAudioFile> open(const QByteArray& bytes)
    {
        const QString path = m_folder.filePath(QStringLiteral("f%1.wav").arg(m_count++));
        EXPECT_TRUE(WriteFile(path, bytes));
        TAudioFileOpenOptions options;
        options.path = path;
        TLogCapture quiet;
        return OpenAudioFile(options);
    }

    QTemporaryDir m_folder;
    int m_count = 0;
    decltype(TAudioFileHooks::readWaveInfo) m_reader = nullptr;
    decltype(TAudioFileHooks::finishWaveHeader) m_finisher = nullptr;
};

TEST_F(FileLayerHooksTest, OpeningReadsTheHeaderAndTheMetaData)
{
    const QByteArray samples = Le(0x1234, 2) + Le(0x5678, 2) + Le(0x0102, 2) + Le(0x0304, 2);
    const std::shared_ptr<TAudioFile> file = open(
        Riff(Chunk("fmt ", Format(1, 2, 22050, 16)) + Chunk("bext", "desc") + Chunk("cue ", "c")
             + Chunk("data", samples)));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->frameCount(), 2);
    EXPECT_EQ(file->samplePattern.sampleRate, 22050);
    EXPECT_EQ(file->dataOffset, 12 + 24 + 12 + 10 + 8);
    ASSERT_TRUE(file->waveHeader);
    EXPECT_EQ(file->waveHeader->formatTag, 1);
    EXPECT_EQ(FindChunk(file->formatSpec.properties.attributeBytes, "bext"), "desc");
    const TChunkRecords records = ChunkRecordsOf(*file);
    ASSERT_EQ(records.riffChunks.size(), 1);
    EXPECT_EQ(records.riffChunks[0].id, ChunkId("cue "));
}

TEST_F(FileLayerHooksTest, DamagedFilesDoNotOpen)
{
    EXPECT_FALSE(open(Riff(Chunk("fmt ", Format(1, 7, 22050, 16)) + Chunk("data", {}))));
    EXPECT_FALSE(open(Riff(LyingChunk("\x01xyz", 4, "abcd"))));
    EXPECT_FALSE(open(Riff(Chunk("data", QByteArray(4, '\0')))));
}

TEST_F(FileLayerHooksTest, FinishingThroughTheAudioFile)
{
    const QString path = m_folder.filePath(QStringLiteral("written.wav"));
    // A header as the writer leaves it, with 4 frames of audio behind it.
    ASSERT_TRUE(
        WriteFile(path, Riff(Chunk("fmt ", Format(1, 2, 44100, 16)) + Chunk("data", {})) + QByteArray(16, 'a')));
    TAudioFile file(3, 3, TSamplePattern(kFormatInt16, 2, 44100));
    auto* disk = new TFile(path, TFileOpenMode(EOpenFlag::ReadWrite));
    std::unique_ptr<TFile> owner(disk);
    EXPECT_TRUE(file.finishHeader(disk, 16, 4, nullptr, Chunk("iXML", "<x/>"), 0));
    const QByteArray bytes = ReadAll(path);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), uint32_t(bytes.size() - 8));
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 40), 16u);
    EXPECT_TRUE(bytes.endsWith(Chunk("iXML", "<x/>")));
}

} // namespace file_layer_hooks_test

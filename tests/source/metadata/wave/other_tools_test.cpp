// WAV files of other tools read back with every value, and ours read by
// theirs: ffmpeg writes bext, INFO and RF64 files, ffprobe reads ours. The
// chunks ffmpeg cannot write (iXML, aXML, cart, cue) are built byte by byte.

#include "source/metadata/wave/wave_reader.h"

#include "source/metadata/chunks/bext_chunk.h"
#include "source/metadata/chunks/cart_chunk.h"
#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/chunk_records.h"
#include "source/metadata/chunks/info_list.h"
#include "source/metadata/chunks/ixml_chunk.h"
#include "source/metadata/metadata_hooks.h"
#include "source/metadata/wave/wave_writer.h"
#include "source/audio_files/audio_file.h"
#include "audio_types/layout_registry.h"
#include "audio_types/sample_pattern.h"
#include "foundation/files/file.h"
#include "tests/source/metadata/riff_bytes.h"
#include "tests/source/metadata/tool_run.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_files.h"

#include <QtCore/QFile>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

// Named: its using-directives stay inside, out of the other sources of a unity batch.
namespace wave_other_tools_test {

using namespace RiffBytes;
using namespace ToolRun;

class OtherToolsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { BuildLayoutRegistry(); }
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_ffmpeg = FfmpegPath();
        m_ffprobe = FfprobePath();
        m_riff64 = MetaDataHooks().riff64.load();
    }
    void TearDown() override { MetaDataHooks().riff64 = m_riff64; }

    bool haveTools() const { return !m_ffmpeg.isEmpty() && !m_ffprobe.isEmpty(); }

    // ffmpeg renders a short sine into path with the further arguments.
    void ffmpegWave(const QString& path, const QString& source, const QStringList& arguments)
    {
        const TToolRun run = FfmpegFromLavfi(source, arguments, path);
        ASSERT_TRUE(run.ok) << run.failure.toStdString();
    }

    QJsonObject ffprobe(const QString& path)
    {
        QString failure;
        const QJsonObject probe = Probe(path, &failure);
        EXPECT_FALSE(probe.isEmpty()) << failure.toStdString();
        return probe;
    }

    std::unique_ptr<TAudioFile> read(const QString& path)
    {
        auto file = std::make_unique<TAudioFile>();
        TLogCapture quiet;
        ReadWaveInfo(*file, path, false, &file->waveHeader, false, false, nullptr);
        return file;
    }

    QTemporaryDir m_folder;
    QString m_ffmpeg;
    QString m_ffprobe;
    bool m_riff64 = true;
};

QString FieldText(const char* field, size_t width)
{
    return ReadFixedText(field, int(width));
}

TEST_F(OtherToolsTest, BextAndInfoWrittenByFfmpeg)
{
    if (!haveTools())
        GTEST_SKIP() << "ffmpeg is not installed";
    const QString path = m_folder.filePath(QStringLiteral("ffmpeg.wav"));
    ffmpegWave(path, QStringLiteral("sine=frequency=440:sample_rate=48000:duration=0.1"),
               {QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("pcm_s24le"),
                QStringLiteral("-write_bext"), QStringLiteral("1"),
                QStringLiteral("-metadata"), QStringLiteral("title=Song Title"),
                QStringLiteral("-metadata"), QStringLiteral("artist=The Artist"),
                QStringLiteral("-metadata"), QStringLiteral("comment=A comment \u00e9"),
                QStringLiteral("-metadata"), QStringLiteral("copyright=(c) 2024"),
                QStringLiteral("-metadata"), QStringLiteral("genre=Jazz"),
                QStringLiteral("-metadata"), QStringLiteral("date=2024-05-06"),
                QStringLiteral("-metadata"), QStringLiteral("description=Desc text"),
                QStringLiteral("-metadata"), QStringLiteral("originator=KZ Test"),
                QStringLiteral("-metadata"), QStringLiteral("originator_reference=USID1234567890"),
                QStringLiteral("-metadata"), QStringLiteral("origination_date=2024-05-06"),
                QStringLiteral("-metadata"), QStringLiteral("origination_time=12:34:56"),
                QStringLiteral("-metadata"), QStringLiteral("time_reference=96000"),
                QStringLiteral("-metadata"), QStringLiteral("coding_history=A=PCM,F=48000,W=24"),
                QStringLiteral("-metadata"),
                QStringLiteral("umid=0x060A2B3401010101010102130000000000000000000000000000000000000000")});

    const auto file = read(path);
    EXPECT_EQ(file->samplePattern.sampleFormat, kFormatInt24);
    EXPECT_EQ(file->samplePattern.channelLayout.channelCount, 2);
    EXPECT_EQ(file->samplePattern.sampleRate, 48000);
    EXPECT_EQ(file->frameCount(), 4800);
    EXPECT_EQ(file->declaredFrameCount(), 4800);
    EXPECT_EQ(QFile(path).size(), file->dataOffset + 4800 * 6);

    const QByteArray list = file->formatSpec.properties.attributeBytes;
    TInfoMap info;
    ParseInfoList(info, FindChunk(list, "LIST", "INFO"));
    EXPECT_EQ(info.value("INAM"), "Song Title");
    EXPECT_EQ(info.value("IART"), "The Artist");
    EXPECT_EQ(info.value("ICMT"), QStringLiteral("A comment \u00e9").toUtf8());
    EXPECT_EQ(info.value("ICOP"), "(c) 2024");
    EXPECT_EQ(info.value("ICRD"), "2024-05-06");
    EXPECT_EQ(info.value("IGNR"), "Jazz");
    EXPECT_TRUE(info.value("ISFT").startsWith("Lavf"));

    const QByteArray bextData = FindChunk(list, "bext");
    ASSERT_GE(bextData.size(), 602);
    TBextHeader bext;
    ParseBext(bextData, bext);
    EXPECT_EQ(FieldText(bext.description, 256), u"Desc text");
    EXPECT_EQ(FieldText(bext.originator, 32), u"KZ Test");
    EXPECT_EQ(FieldText(bext.originatorReference, 32), u"USID1234567890");
    EXPECT_EQ(FieldText(bext.originationDate, 10), u"2024-05-06");
    EXPECT_EQ(FieldText(bext.originationTime, 8), u"12:34:56");
    EXPECT_EQ(BextTimeReference(bext), 96000);
    EXPECT_EQ(bext.version, 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bext.umid), 13).toHex(), "060a2b34010101010101021300");
    EXPECT_EQ(GetCodingHistory(bextData), "A=PCM,F=48000,W=24");
    EXPECT_EQ(GetTimeReference(list), 96000);
}

TEST_F(OtherToolsTest, Rf64WithAPeakChunkWrittenByFfmpeg)
{
    if (!haveTools())
        GTEST_SKIP() << "ffmpeg is not installed";
    const QString path = m_folder.filePath(QStringLiteral("rf64.wav"));
    ffmpegWave(path, QStringLiteral("sine=frequency=440:sample_rate=44100:duration=0.05"),
               {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), QStringLiteral("-fflags"),
                QStringLiteral("+bitexact"), QStringLiteral("-rf64"), QStringLiteral("always"),
                QStringLiteral("-write_peak"), QStringLiteral("on"), QStringLiteral("-metadata"),
                QStringLiteral("title=T")});
    const QByteArray bytes = ReadAll(path);
    ASSERT_EQ(bytes.left(4), "RF64");
    const auto file = read(path);
    EXPECT_EQ(file->frameCount(), 2205);
    EXPECT_EQ(file->declaredFrameCount(), 2205);
    EXPECT_EQ(bytes.mid(int(file->dataOffset) - 8, 4), "data");
    EXPECT_TRUE(ChunkRecordsOf(*file).riffChunks.isEmpty()); // the peak chunk is not kept
    TInfoMap info;
    ParseInfoList(info, FindChunk(file->formatSpec.properties.attributeBytes, "LIST", "INFO"));
    EXPECT_EQ(info.value("INAM"), "T");
}

TEST_F(OtherToolsTest, FfprobeReadsOurFiles)
{
    if (!haveTools())
        GTEST_SKIP() << "ffmpeg is not installed";
    MetaDataHooks().riff64 = false;
    TChunkRecords records;
    records.setFileType(3);
    const TInfoMap info{{"INAM", "Our Title"}, {"IART", "Our Artist"}, {"ICOP", "(c) Us"}, {"IGNR", "Noise"}};
    records.riffChunks.append(ChunkRecordFromChunk(MakeChunk(MakeInfoList(info), "LIST", "INFO")));
    TBextHeader bext = DefaultBextHeader();
    WriteFixedBytes("Our description", bext.description, 256);
    WriteFixedBytes("Korvane", bext.originator, 32);
    WriteFixedBytes("CHOOO123456789012", bext.originatorReference, 32);
    WriteFixedBytes("2024-01-02", bext.originationDate, 10);
    WriteFixedBytes("03:04:05", bext.originationTime, 8);
    SetBextTimeReference(bext, 123456);
    records.riffChunks.append(ChunkRecordFromChunk(MakeChunk(MakeBext(bext, "A=PCM,F=44100,W=16"), "bext")));

    const QString path = m_folder.filePath(QStringLiteral("ours.wav"));
    const TSamplePattern pattern(kFormatInt16, 2, 44100);
    int64_t frames = 0;
    int64_t dataSizePosition = 0;
    WriteWaveHeader(path, records, pattern, &frames, &dataSizePosition, nullptr, nullptr);
    {
        QFile audio(path);
        ASSERT_TRUE(audio.open(QIODevice::Append));
        audio.write(QByteArray(1000 * 4, '\x01'));
    }
    {
        TFile target(path, TFileOpenMode(EOpenFlag::ReadWrite));
        ASSERT_TRUE(FinishWaveHeader(target, dataSizePosition, 0, 4000, 1000, {}, 0));
    }

    const QJsonObject probe = ffprobe(path);
    const QJsonObject stream = probe.value(u"streams").toArray().at(0).toObject();
    EXPECT_EQ(stream.value(u"codec_name").toString(), u"pcm_s16le");
    EXPECT_EQ(stream.value(u"sample_rate").toString(), u"44100");
    EXPECT_EQ(stream.value(u"channels").toInt(), 2);
    EXPECT_EQ(stream.value(u"duration_ts").toInt(), 1000);
    const QJsonObject tags = probe.value(u"format").toObject().value(u"tags").toObject();
    EXPECT_EQ(tags.value(u"title").toString(), u"Our Title");
    EXPECT_EQ(tags.value(u"artist").toString(), u"Our Artist");
    EXPECT_EQ(tags.value(u"copyright").toString(), u"(c) Us");
    EXPECT_EQ(tags.value(u"genre").toString(), u"Noise");
    EXPECT_EQ(tags.value(u"comment").toString(), u"Our description");
    EXPECT_EQ(tags.value(u"encoded_by").toString(), u"Korvane");
    EXPECT_EQ(tags.value(u"originator_reference").toString(), u"CHOOO123456789012");
    EXPECT_EQ(tags.value(u"date").toString(), u"2024-01-02");
    EXPECT_EQ(tags.value(u"creation_time").toString(), u"03:04:05");
    EXPECT_EQ(tags.value(u"time_reference").toString(), u"123456");
    EXPECT_EQ(tags.value(u"coding_history").toString(), u"A=PCM,F=44100,W=16");
}

TEST_F(OtherToolsTest, FfprobeReadsOurRf64FilesBeyond4GB)
{
    if (!haveTools())
        GTEST_SKIP() << "ffmpeg is not installed";
    MetaDataHooks().riff64 = true;
    const QString path = m_folder.filePath(QStringLiteral("huge.wav"));
    TChunkRecords records;
    int64_t frames = 0;
    int64_t dataSizePosition = 0;
    WriteWaveHeader(path, records, TSamplePattern(kFormatInt16, 2, 48000), &frames, &dataSizePosition, nullptr,
                    nullptr);
    const int64_t dataBytes = 5000000000LL;
    ASSERT_TRUE(QFile(path).resize(frames + dataBytes)); // sparse
    {
        TFile target(path, TFileOpenMode(EOpenFlag::ReadWrite));
        ASSERT_TRUE(FinishWaveHeader(target, dataSizePosition, 0, uint64_t(dataBytes), uint64_t(dataBytes / 4), {}, 0));
    }
    const QJsonObject probe = ffprobe(path);
    const QJsonObject stream = probe.value(u"streams").toArray().at(0).toObject();
    EXPECT_EQ(stream.value(u"sample_rate").toString(), u"48000");
    EXPECT_EQ(stream.value(u"duration_ts").toInteger(), dataBytes / 4);
    const auto file = read(path);
    EXPECT_EQ(file->frameCount(), dataBytes / 4);
}

TEST_F(OtherToolsTest, ChunksFfmpegCannotWrite)
{
    const QByteArray ixml = "<?xml version=\"1.0\"?><BWFXML><PROJECT>P</PROJECT></BWFXML>";
    const QByteArray axml = "<ebuCoreMain><title>A</title></ebuCoreMain>";
    TCartHeader cart;
    MakeDefaultCart(cart);
    WriteFixedBytes("0101", cart.version, 4);
    WriteFixedBytes("Cart Title", cart.title, 64);
    WriteFixedBytes("Cart Artist", cart.artist, 64);
    WriteFixedBytes("CUT-1", cart.cutId, 64);
    cart.levelReference = 32768;
    std::memcpy(cart.postTimers[0].usage, "SEG ", 4);
    cart.postTimers[0].value = 4410;
    const QByteArray cue = Le(1, 4) + Le(1, 4) + Le(0, 4) + "data" + Le(0, 4) + Le(0, 4) + Le(100, 4);
    const QByteArray labels = QByteArray("adtl") + Chunk("labl", Le(1, 4) + "First\0");

    const QString path = m_folder.filePath(QStringLiteral("bytes.wav"));
    ASSERT_TRUE(WriteFile(path, Riff(Chunk("fmt ", Format(1, 1, 44100, 16)) + Chunk("iXML", ixml)
                                     + Chunk("aXML", axml) + Chunk("cart", MakeCart(cart, "tag text"))
                                     + Chunk("data", QByteArray(200, '\0')) + Chunk("cue ", cue)
                                     + Chunk("LIST", labels))));
    const auto file = read(path);
    const QByteArray list = file->formatSpec.properties.attributeBytes;
    EXPECT_EQ(FindChunk(list, "iXML"), ixml);
    EXPECT_EQ(FindAxmlChunk(list), axml);
    const QByteArray cartData = FindChunk(list, "cart");
    TCartHeader read;
    ASSERT_TRUE(ParseCart(cartData, read));
    EXPECT_EQ(FieldText(read.title, 64), u"Cart Title");
    EXPECT_EQ(FieldText(read.artist, 64), u"Cart Artist");
    EXPECT_EQ(FieldText(read.cutId, 64), u"CUT-1");
    EXPECT_EQ(read.levelReference, 32768);
    EXPECT_EQ(QByteArray(read.postTimers[0].usage, 4), "SEG ");
    EXPECT_EQ(read.postTimers[0].value, 4410u);
    EXPECT_EQ(GetCartTagText(cartData), "tag text");

    // The marker chunks stay records, with every byte.
    const TChunkRecords records = ChunkRecordsOf(*file);
    ASSERT_EQ(records.riffChunks.size(), 3); // cart, cue, LIST/adtl
    EXPECT_EQ(records.riffChunks[1].data, cue);
    EXPECT_EQ(records.riffChunks[2].data.left(labels.size()), labels);
    EXPECT_EQ(records.riffChunks[2].listType, ChunkId("adtl"));
}

} // namespace wave_other_tools_test

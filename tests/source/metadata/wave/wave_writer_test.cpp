#include "source/metadata/wave/wave_writer.h"

#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/chunk_records.h"
#include "source/metadata/chunks/info_list.h"
#include "source/metadata/metadata_hooks.h"
#include "source/metadata/wave/wave_format.h"
#include "source/metadata/wave/wave_reader.h"
#include "source/audio_files/audio_file.h"
#include "audio_types/layout_registry.h"
#include "audio_types/sample_pattern.h"
#include "foundation/files/file.h"
#include "foundation/system/exception.h"
#include "tests/source/metadata/riff_bytes.h"
#include "tests/source/metadata/tool_run.h"
#include "tests/support/fresh_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/small_disk.h"
#include "tests/support/test_files.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

// Named: its using-directives stay inside, out of the other sources of a unity batch.
namespace wave_writer_test {

using namespace RiffBytes;

uint32_t U32(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

uint64_t U64(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint64>(bytes.constData() + offset);
}


TChunkRecord Record(const char* id, const QByteArray& payload)
{
    return ChunkRecordFromChunk(Chunk(id, payload));
}

QList<TException> reported;

void Report(const TException& exception, bool)
{
    reported.append(exception);
}

class WaveWriterTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { BuildLayoutRegistry(); }
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_riff64 = MetaDataHooks().riff64.load();
    }
    void TearDown() override { MetaDataHooks().riff64 = m_riff64; }

    QString path(const QString& name) const { return m_folder.filePath(name); }

    QTemporaryDir m_folder;
    bool m_riff64 = true;
};

struct THeaderCase
{
    const char* name;
    TSamplePattern pattern;
    const char* fileName;
    bool riff64;
    bool fact;
    int64_t frames;
    QList<TChunkRecord> records;
    // expected
    int64_t formatOffset; // of the "fmt " chunk
    QByteArray formatStart; // the first bytes of the record
    int formatSize;
    int64_t dataOffset;
};

TEST_F(WaveWriterTest, HeaderLayouts)
{
    const int32_t surround = LayoutFromWaveChannelMask(0x3F);
    ASSERT_GE(surround, 0);
    const TSamplePattern stereo16(kFormatInt16, 2, 44100);
    const TSamplePattern threePlain(kFormatInt16, TChannelLayout(EChannelLayout(kLayoutMultiMono1 + 2)), 48000);
    ASSERT_EQ(LayoutWaveChannelMask(threePlain.channelLayout.layout), 0u);
    const QByteArray pcmTag = Le(1, 2);
    const THeaderCase cases[] = {
        {"plain stereo", stereo16, "a.wav", false, false, 0, {}, 12, pcmTag + Le(2, 2) + Le(44100, 4), 16, 44},
        {"RF64 placeholder", stereo16, "a.wav", true, false, 0, {}, 48, pcmTag, 16, 80},
        {"8-bit mono, 3 frames", TSamplePattern(kFormatUInt8, 1, 8000), "a.wav", false, false, 3, {}, 12,
         pcmTag + Le(1, 2) + Le(8000, 4) + Le(8000, 4) + Le(1, 2) + Le(8, 2), 16, 44},
        {"float", TSamplePattern(kFormatFloat32, 2, 48000), "a.wav", false, false, 0, {}, 12,
         Le(3, 2) + Le(2, 2) + Le(48000, 4) + Le(384000, 4) + Le(8, 2) + Le(32, 2) + Le(0, 2), 18, 46},
        {"u-law", TSamplePattern(kFormatMuLaw, 1, 8000), "a.wav", false, false, 0, {}, 12, Le(7, 2), 18, 46},
        {"24-bit 5.1", TSamplePattern(kFormatInt24, TChannelLayout(EChannelLayout(surround)), 48000), "a.wav", false,
         false, 0, {}, 12,
         Le(0xFFFE, 2) + Le(6, 2) + Le(48000, 4) + Le(864000, 4) + Le(18, 2) + Le(24, 2) + Le(22, 2) + Le(0, 2)
             + Le(0x3F, 4) + QByteArray(reinterpret_cast<const char*>(kSubtypePcm.data()), 16),
         40, 68},
        {"3 channels without a mask", threePlain, "a.wav", false, false, 0, {}, 12, pcmTag + Le(3, 2), 16, 44},
        {"3 channels named .AMB", threePlain, "a.AMB", false, false, 0, {}, 12,
         Le(0xFFFE, 2) + Le(3, 2), 40, 68},
        {"fact: right after fmt, no placeholder", stereo16, "a.wav", true, true, 0, {}, 12, pcmTag, 16, 56},
        {"records between fmt and data", stereo16, "a.wav", false, false, 0,
         {Record("LIST", "INFO123456789"), Record("bext", "abcd")}, 12, pcmTag, 16, 44 + 22 + 12},
    };
    for (const THeaderCase& c : cases) {
        MetaDataHooks().riff64 = c.riff64;
        TChunkRecords records;
        records.setFileType(3);
        records.riffChunks = c.records;
        int64_t frames = c.frames;
        int64_t dataSizePosition = -1;
        int64_t factPosition = -1;
        const QString file = path(QString::fromLatin1(c.fileName));
        WriteWaveHeader(file, records, c.pattern, &frames, &dataSizePosition, c.fact ? &factPosition : nullptr,
                        nullptr);
        EXPECT_TRUE(records.riffChunks.isEmpty()) << c.name;
        const QByteArray bytes = ReadAll(file);
        ASSERT_EQ(bytes.size(), c.dataOffset) << c.name;
        const int64_t dataBytes = c.pattern.bytesForFrames(c.frames);
        EXPECT_EQ(dataSizePosition, c.dataOffset - 4) << c.name;
        EXPECT_EQ(frames, c.dataOffset + dataBytes + (dataBytes & 1)) << c.name;
        EXPECT_EQ(bytes.left(4), "RIFF") << c.name;
        EXPECT_EQ(U32(bytes, 4), uint32_t(frames - 8)) << c.name;
        EXPECT_EQ(U32(bytes, int(c.dataOffset - 4)), uint32_t(dataBytes)) << c.name;
        EXPECT_EQ(bytes.mid(int(c.formatOffset), 4), "fmt ") << c.name;
        EXPECT_EQ(U32(bytes, int(c.formatOffset + 4)), uint32_t(c.formatSize)) << c.name;
        EXPECT_EQ(bytes.mid(int(c.formatOffset + 8), c.formatStart.size()), c.formatStart) << c.name;
        if (c.riff64 && !c.fact) {
            EXPECT_EQ(bytes.mid(12, 8), QByteArray("JUNK") + Le(28, 4)) << c.name;
        }
        if (c.fact) {
            EXPECT_EQ(bytes.mid(36, 4), "fact") << c.name;
            EXPECT_EQ(factPosition, 44) << c.name;
        }

        // What was written reads back the same, strictly.
        TAudioFile readBack;
        TLogCapture quiet;
        ReadWaveInfo(readBack, file, true, &readBack.waveHeader, false, false, nullptr);
        EXPECT_EQ(readBack.dataOffset, c.dataOffset) << c.name;
        EXPECT_EQ(readBack.samplePattern.sampleFormat, c.pattern.sampleFormat) << c.name;
        EXPECT_EQ(readBack.samplePattern.channelLayout.channelCount, c.pattern.channelLayout.channelCount) << c.name;
        EXPECT_EQ(readBack.samplePattern.sampleRate, c.pattern.sampleRate) << c.name;
    }
}

TEST_F(WaveWriterTest, RecordsAreWrittenWithEvenSizesAndTheAmbisonicSubtype)
{
    MetaDataHooks().riff64 = false;
    TChunkRecords records;
    records.setFileType(3);
    records.riffChunks = {Record("LIST", "INFO123456789"), Record("cue ", "cues")};
    int64_t frames = 0;
    int64_t dataSizePosition = 0;
    const QString file = path(QStringLiteral("records.wav"));
    const TSamplePattern threePlain(kFormatInt16, TChannelLayout(EChannelLayout(kLayoutMultiMono1 + 2)), 48000);
    records.ambisonicRequest = 1;
    WriteWaveHeader(file, records, threePlain, &frames, &dataSizePosition, nullptr, nullptr);
    const QByteArray bytes = ReadAll(file);
    // The odd record's pad byte became part of its data.
    EXPECT_EQ(bytes.mid(12 + 48, 22), QByteArray("LIST") + Le(14, 4) + QByteArray("INFO123456789\0", 14));
    EXPECT_EQ(bytes.mid(12 + 48 + 22, 12), QByteArray("cue ") + Le(4, 4) + "cues");
    EXPECT_EQ(bytes.mid(12 + 8 + 24, 16), QByteArray(reinterpret_cast<const char*>(kSubtypeAmbisonicPcm.data()), 16));
    EXPECT_EQ(U32(bytes, 12 + 8 + 20), 0u); // no channel mask
}

TEST_F(WaveWriterTest, AnOverrideIsWrittenAsItIs)
{
    MetaDataHooks().riff64 = false;
    const QByteArray mp3 = Format(0x55, 2, 44100, 0) + Le(12, 2) + QByteArray(12, '\x05');
    const TWaveFormatHeaderPtr override = CopyWaveFormatHeader(mp3.constData(), size_t(mp3.size()));
    TChunkRecords records;
    int64_t frames = 0;
    int64_t dataSizePosition = 0;
    int64_t factPosition = 0;
    const QString file = path(QStringLiteral("override.wav"));
    WriteWaveHeader(file, records, TSamplePattern(kFormatInt16, 6, 44100), &frames, &dataSizePosition,
                    &factPosition, override.get());
    const QByteArray bytes = ReadAll(file);
    EXPECT_EQ(bytes.mid(12, 8 + mp3.size()), Chunk("fmt ", mp3));
    EXPECT_EQ(factPosition, 12 + 8 + mp3.size() + 8);
}

TEST_F(WaveWriterTest, AFileThatCannotBeCreatedRaisesAndLeavesNothing)
{
    TChunkRecords records;
    int64_t frames = 0;
    int64_t dataSizePosition = 0;
    const QString file = path(QStringLiteral("missing/folder/x.wav"));
    TLogCapture quiet;
    EXPECT_THROW(WriteWaveHeader(file, records, TSamplePattern(kFormatInt16, 2, 44100), &frames, &dataSizePosition,
                                 nullptr, nullptr),
                 TException);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(WaveWriterTest, AHeaderThatDoesNotFitOnTheDiskIsReportedAndDeleted)
{
    if (!PrivateMountsAvailable())
        GTEST_SKIP() << "mount namespaces are not available to this user";
    const QString mountPoint = path(QStringLiteral("small"));
    ExpectInFreshProcess([mountPoint]() -> std::string {
        if (!MountSmallDisk(mountPoint, "size=16k"))
            return "cannot mount the small file system";
        TChunkRecords records;
        records.riffChunks = {ChunkRecordFromChunk(Chunk("iXML", QByteArray(64 * 1024, 'x')))};
        int64_t frames = 0;
        int64_t dataSizePosition = 0;
        const QString file = mountPoint + QStringLiteral("/full.wav");
        std::string failure;
        try {
            WriteWaveHeader(file, records, TSamplePattern(kFormatInt16, 2, 44100), &frames, &dataSizePosition,
                            nullptr, nullptr);
            failure = "nothing was raised";
        } catch (const TException&) {
        }
        if (QFile::exists(file))
            failure += " / the half-written file is still there";
        return failure;
    });
}

// A header made by WriteWaveHeader, then grown (sparsely) to length bytes.
QString GrownFile(const QString& path, bool placeholder, int64_t length, bool fact = false)
{
    MetaDataHooks().riff64 = placeholder;
    TChunkRecords records;
    int64_t frames = 0;
    int64_t dataSizePosition = 0;
    int64_t factPosition = 0;
    WriteWaveHeader(path, records, TSamplePattern(kFormatInt16, 2, 44100), &frames, &dataSizePosition,
                    fact ? &factPosition : nullptr, nullptr);
    QFile file(path);
    EXPECT_TRUE(file.resize(length));
    return path;
}

TEST_F(WaveWriterTest, FinishingSetsTheSizesOrSwitchesToRf64)
{
    const struct
    {
        const char* name;
        bool placeholder;
        int64_t length;
        int64_t margin;
        bool result;
        QByteArray id;
    } cases[] = {
        {"3 GB with the placeholder", true, 3000000000, 0, true, "RF64"},
        {"3 GB without it stays RIFF", false, 3000000000, 0, true, "RIFF"},
        {"5 GB without it is too large", false, 5000000000, 0, false, "RIFF"},
        {"2.1 GB within the margin", true, 2100000000, 100000000, true, "RF64"},
        {"2.1 GB without a margin", true, 2100000000, 0, true, "RIFF"},
    };
    const TErrorHook savedHook = ErrorHook();
    SetErrorHook(&Report);
    for (const auto& c : cases) {
        reported.clear();
        const QString file = GrownFile(path(QStringLiteral("big.wav")), c.placeholder, c.length);
        const int64_t headerLength = c.placeholder ? 80 : 44;
        const uint64_t dataBytes = uint64_t(c.length - headerLength);
        {
            TFile target(file, TFileOpenMode(EOpenFlag::ReadWrite));
            TLogCapture quiet;
            EXPECT_EQ(FinishWaveHeader(target, headerLength - 4, 0, dataBytes, dataBytes / 4, {}, c.margin),
                      c.result)
                << c.name;
        }
        QFile read(file);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        const QByteArray header = read.read(headerLength);
        EXPECT_EQ(read.size(), c.length) << c.name;
        EXPECT_EQ(header.left(4), c.id) << c.name;
        EXPECT_EQ(reported.size(), c.result ? 0 : 1) << c.name;
        if (!c.result) {
            EXPECT_TRUE(reported[0].message.startsWith(u"The file has become too large")) << c.name;
            EXPECT_EQ(U32(header, 4), 36u) << c.name; // left as it was
        } else if (c.id == "RF64") {
            EXPECT_EQ(U32(header, 4), 0xFFFFFFFFu) << c.name;
            EXPECT_EQ(header.mid(12, 8), QByteArray("ds64") + Le(28, 4)) << c.name;
            EXPECT_EQ(U64(header, 20), uint64_t(c.length - 8)) << c.name;
            EXPECT_EQ(U64(header, 28), dataBytes) << c.name;
            EXPECT_EQ(U64(header, 36), dataBytes / 4) << c.name;
            EXPECT_EQ(U32(header, 44), 0u) << c.name;
            EXPECT_EQ(U32(header, 76), 0xFFFFFFFFu) << c.name;
        } else {
            EXPECT_EQ(U32(header, 4), uint32_t(c.length - 8)) << c.name;
            EXPECT_EQ(U32(header, int(headerLength - 4)), uint32_t(dataBytes)) << c.name;
        }
        read.close();
        QFile::remove(file);
    }
    SetErrorHook(savedHook);
}

TEST_F(WaveWriterTest, AnRf64FileBeyond4GBReadsBack)
{
    const QString file = GrownFile(path(QStringLiteral("huge.wav")), true, 80 + 5000000000LL);
    {
        TFile target(file, TFileOpenMode(EOpenFlag::ReadWrite));
        ASSERT_TRUE(FinishWaveHeader(target, 76, 0, 5000000000ULL, 1250000000ULL, Chunk("bext", "abc"), 0));
    }
    TAudioFile audio;
    TLogCapture quiet;
    ReadWaveInfo(audio, file, false, &audio.waveHeader, false, false, nullptr);
    EXPECT_EQ(audio.dataOffset, 80);
    EXPECT_EQ(audio.frameCount(), 1250000000);
    EXPECT_EQ(audio.declaredFrameCount(), 1250000000);
    EXPECT_EQ(FindChunk(audio.formatSpec.properties.attributeBytes, "bext"), "abc"); // after 5 GB of audio
}

TEST_F(WaveWriterTest, FinishingSmallFiles)
{
    // Shorter than a header block: the length stays; the fact count is set
    // only for frames above 0; trailing chunks go to the end.
    const struct
    {
        uint64_t frames;
        uint32_t factCount;
    } cases[] = {{0, 0}, {3, 3}};
    for (const auto& c : cases) {
        const QString file = GrownFile(path(QStringLiteral("small.wav")), true, 56 + 12, true);
        {
            TFile target(file, TFileOpenMode(EOpenFlag::ReadWrite));
            ASSERT_TRUE(FinishWaveHeaderForFileLayer(target, 12, int64_t(c.frames), Chunk("cue ", "cues"), 0));
        }
        const QByteArray bytes = ReadAll(file);
        ASSERT_EQ(bytes.size(), 56 + 12 + 12);
        EXPECT_EQ(U32(bytes, 4), uint32_t(bytes.size() - 8));
        EXPECT_EQ(U32(bytes, 52), 12u);
        EXPECT_EQ(U32(bytes, 44), c.factCount);
        EXPECT_EQ(bytes.right(12), Chunk("cue ", "cues"));
        QFile::remove(file);
    }
}

TEST_F(WaveWriterTest, OddAudioGetsItsPadByteBeforeTheTrailingChunks)
{
    // 8-bit mono: the data chunk holds as many bytes as frames.
    const QByteArray info = MakeChunk(MakeInfoList({{"INAM", "Odd"}}), "LIST", "INFO");
    const struct
    {
        const char* name;
        bool placeholder;
        int64_t frames;
        QByteArray trailing;
        int64_t margin; // the whole range: RF64 at once
        bool fileLayer;
        // expected
        int pad;
        QByteArray id;
    } cases[] = {
        {"odd audio, a trailing chunk", false, 3, info, 0, false, 1, "RIFF"},
        {"odd audio, nothing trailing", false, 3, {}, 0, false, 1, "RIFF"},
        {"odd audio through the file layer", false, 5, info, 0, true, 1, "RIFF"},
        {"odd audio turned RF64", true, 3, info, 0x7FFFFFFF, false, 1, "RF64"},
        {"even audio", false, 4, info, 0, false, 0, "RIFF"},
    };
    const TSamplePattern pattern(kFormatUInt8, 1, 8000);
    for (const auto& c : cases) {
        MetaDataHooks().riff64 = c.placeholder;
        const QString file = path(QStringLiteral("odd.wav"));
        TChunkRecords records;
        int64_t dataOffset = 0;
        int64_t dataSizePosition = 0;
        WriteWaveHeader(file, records, pattern, &dataOffset, &dataSizePosition, nullptr, nullptr);
        {
            QFile audio(file);
            ASSERT_TRUE(audio.open(QIODevice::Append)) << c.name;
            audio.write(QByteArray(qsizetype(c.frames), '\x80'));
        }
        {
            TFile target(file, TFileOpenMode(EOpenFlag::ReadWrite));
            if (c.fileLayer) {
                ASSERT_TRUE(FinishWaveHeaderForFileLayer(target, c.frames, c.frames, c.trailing, c.margin)) << c.name;
            } else {
                ASSERT_TRUE(FinishWaveHeader(target, dataSizePosition, 0, uint64_t(c.frames), uint64_t(c.frames),
                                             c.trailing, c.margin))
                    << c.name;
            }
        }
        const QByteArray bytes = ReadAll(file);
        const int64_t dataEnd = dataOffset + c.frames;
        EXPECT_EQ(bytes.size(), dataEnd + c.pad + c.trailing.size()) << c.name;
        if (c.pad && bytes.size() > dataEnd) {
            EXPECT_EQ(bytes.at(qsizetype(dataEnd)), '\0') << c.name;
        }
        EXPECT_EQ(bytes.right(c.trailing.size()), c.trailing) << c.name;
        EXPECT_EQ(bytes.left(4), c.id) << c.name;
        if (c.id == "RF64") {
            EXPECT_EQ(U64(bytes, 20), uint64_t(bytes.size() - 8)) << c.name;
            EXPECT_EQ(U64(bytes, 28), uint64_t(c.frames)) << c.name;
        } else {
            EXPECT_EQ(U32(bytes, 4), uint32_t(bytes.size() - 8)) << c.name;
            EXPECT_EQ(U32(bytes, int(dataSizePosition)), uint32_t(c.frames)) << c.name;
        }

        TAudioFile audio;
        {
            TLogCapture quiet;
            ReadWaveInfo(audio, file, false, &audio.waveHeader, false, false, nullptr);
        }
        EXPECT_EQ(audio.frameCount(), c.frames) << c.name;
        TInfoMap read;
        ParseInfoList(read, FindChunk(audio.formatSpec.properties.attributeBytes, "LIST", "INFO"));
        EXPECT_EQ(read.value("INAM"), c.trailing.isEmpty() ? "" : "Odd") << c.name;

        if (!ToolRun::FfprobePath().isEmpty()) {
            QString failure;
            const QJsonObject probe = ToolRun::Probe(file, &failure);
            ASSERT_FALSE(probe.isEmpty()) << c.name << ": " << failure.toStdString();
            EXPECT_EQ(probe.value(u"streams").toArray().at(0).toObject().value(u"duration_ts").toInt(), c.frames)
                << c.name;
            const QJsonObject tags = probe.value(u"format").toObject().value(u"tags").toObject();
            EXPECT_EQ(tags.value(u"title").toString(), QString::fromLatin1(c.trailing.isEmpty() ? "" : "Odd")) << c.name;
        }
        QFile::remove(file);
    }
}

TEST_F(WaveWriterTest, TheFileLayerHookNeedsADataChunk)
{
    const QString file = path(QStringLiteral("nodata.wav"));
    ASSERT_TRUE(WriteFile(file, Riff(Chunk("fmt ", Format(1, 2, 44100, 16)))));
    TFile target(file, TFileOpenMode(EOpenFlag::ReadWrite));
    EXPECT_FALSE(FinishWaveHeaderForFileLayer(target, 0, 0, {}, 0));
}

} // namespace wave_writer_test

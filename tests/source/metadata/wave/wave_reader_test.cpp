#include "source/metadata/wave/wave_reader.h"

#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/chunk_records.h"
#include "source/metadata/metadata_hooks.h"
#include "source/metadata/wave/wave_format.h"
#include "source/audio_files/audio_file.h"
#include "source/audio_files/formats/file_type_ids.h"
#include "audio_types/layout_registry.h"
#include "foundation/system/exception.h"
#include "tests/source/metadata/riff_bytes.h"
#include "tests/support/log_capture.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Named: its using-directives stay inside, out of the other sources of a unity batch.
namespace wave_reader_test {

using namespace RiffBytes;

const QString kDamaged = QStringLiteral("This Audio File seems to contain corrupted or damaged data.");
const QString kWrongFormat = QStringLiteral("There seems to be something wrong with the format of this WAVE file.");

int headerWarnings = 0;

void CountWarning(const QString&)
{
    ++headerWarnings;
}

struct TReadResult
{
    std::unique_ptr<TAudioFile> file = std::make_unique<TAudioFile>();
    QString error; // empty when the read succeeded
    bool stopped = false;
    int64_t id3Position = -2;
};

class WaveReaderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { BuildLayoutRegistry(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_savedWarning = MetaDataHooks().showHeaderWarning;
        MetaDataHooks().showHeaderWarning = &CountWarning;
        headerWarnings = 0;
    }
    void TearDown() override { MetaDataHooks().showHeaderWarning = m_savedWarning; }

    QString put(const QByteArray& bytes)
    {
        const QString path = m_folder.filePath(QStringLiteral("f%1.wav").arg(m_count++));
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }

    TReadResult read(const QByteArray& bytes, bool strict = false, bool stopAtOverrun = false, bool keepFormat = false)
    {
        TReadResult result;
        TLogCapture quiet;
        try {
            // The format record goes where the file layer puts it.
            ReadWaveInfo(*result.file, put(bytes), strict, &result.file->waveHeader, stopAtOverrun, keepFormat,
                         &result.id3Position);
        } catch (const TException& failure) {
            result.error = failure.message;
            if (result.error.isEmpty())
                result.error = QStringLiteral("<untitled>");
        } catch (const TWaveReadStopped&) {
            result.stopped = true;
        }
        return result;
    }

    QTemporaryDir m_folder;
    int m_count = 0;
    void (*m_savedWarning)(const QString&) = nullptr;
};

QList<QByteArray> RecordIds(const TAudioFile& file)
{
    QList<QByteArray> ids;
    for (const TChunkRecord& record : ChunkRecordsOf(file).riffChunks)
        ids.append(ChunkIdText(record.id));
    return ids;
}

const QByteArray kStereo16 = Format(1, 2, 44100, 16);

TEST_F(WaveReaderTest, HeadersAndCounts)
{
    QByteArray rf64Chunks = Chunk("ds64", Le(6000000100ULL, 8) + Le(6000000000ULL, 8) + Le(1500000000ULL, 8) + Le(0, 4))
        + Chunk("fmt ", kStereo16) + LyingChunk("data", 0xFFFFFFFF, QByteArray(64, '\0'));
    QByteArray rf64 = QByteArray("RF64") + Le(0xFFFFFFFF, 4) + "WAVE" + rf64Chunks;

    const QByteArray fmtDataTrailer = Chunk("fmt ", kStereo16) + Chunk("data", QByteArray(8, '\0'));
    const struct
    {
        const char* name;
        QByteArray bytes;
        int64_t dataOffset;
        int64_t frames;
        int64_t declared;
        QList<QByteArray> records;
        int warnings;
    } cases[] = {
        {"canonical 44 bytes", Riff(Chunk("fmt ", kStereo16) + Chunk("data", {})), 44, 0, 0, {}, 0},
        {"RF64 sizes from ds64", rf64, 80, 1500000000, 1500000000, {}, 0},
        {"fact gives the declared count",
         Riff(Chunk("fmt ", kStereo16) + Chunk("fact", Le(77, 4)) + Chunk("data", QByteArray(8, '\0'))), 56, 2, 77,
         {}, 0},
        {"RIFF size 8 too small: the last chunk is read with a warning",
         Riff(fmtDataTrailer + Chunk("junk", "abcd"), fmtDataTrailer.size() + 4 + 12 - 8), 44, 2, 2, {"junk"}, 1},
        {"a last chunk 10 bytes past the form is ignored quietly",
         Riff(fmtDataTrailer + Chunk("junk", "abcdef"), fmtDataTrailer.size() + 4 + 14 - 10), 44, 2, 2, {}, 0},
        {"a data size past the end of the file is trusted with a warning",
         Riff(Chunk("fmt ", kStereo16) + LyingChunk("data", 4000, QByteArray(8, '\0'))), 44, 1000, 1000, {}, 1},
        {"a chunk of size 0 leaves no record, a 0x7F id after data ends the walk",
         Riff(Chunk("fmt ", kStereo16) + Chunk("zero", {}) + Chunk("data", QByteArray(4, '\0'))
              + LyingChunk("ab\x7F" "c", 4, "xxxx")),
         52, 1, 1, {}, 0},
        {"an odd LIST keeps its size and its list type",
         Riff(Chunk("fmt ", kStereo16) + Chunk("LIST", "adtl123456789") + Chunk("data", {})), 66, 0, 0, {"LIST"},
         0},
        {"a foreign header in front", QByteArray("OSQ ") + QByteArray(52, 'q') + Riff(fmtDataTrailer), 100, 2, 2, {},
         0},
        {"JUNK, PAD, ADGD and levl are not kept",
         Riff(Chunk("JUNK", "12") + Chunk("PAD ", "1") + Chunk("ADGD", "x") + Chunk("levl", "y") + fmtDataTrailer),
         84, 2, 2, {}, 0},
    };
    for (const auto& c : cases) {
        headerWarnings = 0;
        const TReadResult result = read(c.bytes);
        ASSERT_EQ(result.error, QString()) << c.name;
        const TAudioFile& file = *result.file;
        EXPECT_EQ(file.dataOffset, c.dataOffset) << c.name;
        EXPECT_EQ(file.dataSizeFieldPosition, c.dataOffset - 4) << c.name;
        EXPECT_EQ(file.frameCount(), c.frames) << c.name;
        EXPECT_EQ(file.declaredFrameCount(), c.declared) << c.name;
        EXPECT_EQ(file.samplePattern.channelLayout.channelCount, 2) << c.name;
        EXPECT_EQ(file.samplePattern.sampleFormat, kFormatInt16) << c.name;
        EXPECT_EQ(RecordIds(file), c.records) << c.name;
        EXPECT_EQ(headerWarnings, c.warnings) << c.name;
        ASSERT_TRUE(result.file->waveHeader) << c.name;
        EXPECT_EQ(result.file->waveHeader->formatTag, 1) << c.name;
    }
}

TEST_F(WaveReaderTest, TheOddListRecord)
{
    const TReadResult result =
        read(Riff(Chunk("fmt ", kStereo16) + Chunk("LIST", "adtl123456789") + Chunk("data", {})));
    const TChunkRecords records = ChunkRecordsOf(*result.file);
    ASSERT_EQ(records.riffChunks.size(), 1);
    const TChunkRecord& record = records.riffChunks[0];
    EXPECT_EQ(record.size, 13u);
    EXPECT_EQ(record.listType, ChunkId("adtl"));
    EXPECT_EQ(record.level, 1);
    EXPECT_EQ(record.data, QByteArray("adtl123456789\0", 14));
}

TEST_F(WaveReaderTest, SampleFormats)
{
    const struct
    {
        const char* name;
        QByteArray fmt;
        int32_t word;
        int32_t encoding;
        int channels;
        int32_t layout; // -2: not checked
    } cases[] = {
        {"float 32", Format(3, 1, 48000, 32), kFormatFloat32, kFileTypeWave, 1, -2},
        {"float 64", Format(3, 2, 48000, 64), kFormatFloat64, kFileTypeWave, 2, -2},
        {"24-bit PCM", Format(1, 2, 48000, 24), kFormatInt24, kFileTypeWave, 2, -2},
        {"8-bit PCM is unsigned", Format(1, 1, 8000, 8), kFormatUInt8, kFileTypeWave, 1, -2},
        {"u-law", Format(7, 1, 8000, 8), kFormatMuLaw, kFileTypeMuLaw, 1, -2},
        {"a-law", Format(6, 1, 8000, 8), kFormatALaw, kFileTypeALaw, 1, -2},
        {"ADPCM decodes to 16 bits", Format(2, 1, 8000, 4), kFormatInt16, kFileTypeMsAdpcm, 1, -2},
        {"MPEG layer 3", Format(0x55, 2, 44100, 0), kFormatInt16, kFileTypeMpegLayer3, 2, -2},
        {"MPEG layer field 2", Format(0x50, 2, 44100, 0) + Le(2, 2) + Le(2, 2), kFormatInt16, kFileTypeMpegLayer2,
         2, -2},
        {"extensible float", ExtensibleFormat(2, 48000, 32, 3, 3), kFormatFloat32, kFileTypeWave, 2, kLayoutStereo},
        {"extensible 4 channels, mask 0x33", ExtensibleFormat(4, 48000, 16, 0x33, 1), kFormatInt16, kFileTypeWave, 4,
         LayoutFromWaveChannelMask(0x33)},
        {"extensible 4 channels, mask of 3 speakers", ExtensibleFormat(4, 48000, 16, 0x7, 1), kFormatInt16,
         kFileTypeWave, 4, BestSurroundLayoutForWave(4, 0x7)},
        {"12 bits read from the bit depth", Format(1, 1, 8000, 12), kFormatInt16, kFileTypeWave, 1, -2},
    };
    for (const auto& c : cases) {
        const TReadResult result = read(Riff(Chunk("fmt ", c.fmt) + Chunk("data", QByteArray(12, '\0'))));
        ASSERT_EQ(result.error, QString()) << c.name;
        const TAudioFile& file = *result.file;
        EXPECT_EQ(file.samplePattern.sampleFormat, c.word) << c.name;
        EXPECT_EQ(file.formatSpec.encodingType, c.encoding) << c.name;
        EXPECT_EQ(file.samplePattern.channelLayout.channelCount, c.channels) << c.name;
        if (c.layout != -2) {
            EXPECT_EQ(file.samplePattern.channelLayout.layout, c.layout) << c.name;
        }
    }
    // A compressed format counts bytes for its decoder.
    const TReadResult mp3 = read(Riff(Chunk("fmt ", Format(0x55, 2, 44100, 0)) + Chunk("data", QByteArray(12, 'x'))));
    EXPECT_EQ(mp3.file->frameCount(), 12);
    EXPECT_EQ(mp3.file->declaredFrameCount(), 0);
    // Ambisonic B-format is flagged for the writer.
    const TReadResult amb = read(Riff(Chunk("fmt ", ExtensibleFormat(4, 48000, 16, 0, 1, true)) + Chunk("data", {})));
    EXPECT_EQ(ChunkRecordsOf(*amb.file).ambisonicRead, 1);
}

TEST_F(WaveReaderTest, StrictReadingRefusesFormatsThatNeedADecoder)
{
    const QByteArray twelveBits = Riff(Chunk("fmt ", Format(1, 1, 8000, 12)) + Chunk("data", {}));
    EXPECT_EQ(read(twelveBits, false).error, QString());
    EXPECT_EQ(read(twelveBits, true).error, u"This file format cannot be opened by $APP_NAME$.");
}

TEST_F(WaveReaderTest, RepeatedChunksAndTheId3Position)
{
    const QByteArray id3a = Chunk("id3 ", "ID3first");
    const QByteArray prefix = Chunk("fmt ", Format(1, 1, 8000, 8)) + id3a + Chunk("fmt ", kStereo16);
    const TReadResult result = read(Riff(prefix + Chunk("ID32", "ID3second") + Chunk("data", {})));
    ASSERT_EQ(result.error, QString());
    EXPECT_EQ(result.file->samplePattern.channelLayout.channelCount, 2); // the second fmt wins
    EXPECT_EQ(result.id3Position, 12 + prefix.size() + 8);
    EXPECT_EQ(RecordIds(*result.file), (QList<QByteArray>{"id3 ", "ID32"}));
    EXPECT_EQ(FindChunk(result.file->formatSpec.properties.attributeBytes, "ID32"), "ID3second");
}

TEST_F(WaveReaderTest, MetaDataChunksMoveIntoTheList)
{
    const QByteArray info = Chunk("LIST", QByteArray("INFOINAM\x04\0\0\0abc\0", 16));
    const TReadResult result = read(Riff(Chunk("fmt ", kStereo16) + Chunk("bext", "b") + info + Chunk("cue ", "c")
                                         + Chunk("data", {}) + Chunk("cart", "cartdata")));
    ASSERT_EQ(result.error, QString());
    EXPECT_EQ(result.file->formatSpec.properties.attributeBytes,
              Chunk("bext", "b") + info + Chunk("cart", "cartdata"));
    EXPECT_EQ(RecordIds(*result.file), (QList<QByteArray>{"cue ", "cart"}));
}

TEST_F(WaveReaderTest, SamplerChunksBecomeSamplerData)
{
    QByteArray smpl(36 + 24, '\0');
    smpl.replace(12, 4, Le(64, 4));
    smpl.replace(28, 4, Le(1, 4));
    smpl.replace(36 + 8, 8, Le(100, 4) + Le(199, 4));
    const TReadResult result = read(Riff(Chunk("fmt ", kStereo16) + Chunk("smpl", smpl)
                                         + Chunk("inst", QByteArray("\x40\0\x03\x01\x70\x02\x7E", 7))
                                         + Chunk("data", {})));
    ASSERT_EQ(result.error, QString());
    ASSERT_TRUE(result.file->samplerData);
    EXPECT_EQ(result.file->samplerData->unityNote, 64);
    EXPECT_EQ(result.file->samplerData->loops[0].end, 200);
    EXPECT_EQ(result.file->samplerData->gain, 3);
    EXPECT_EQ(result.file->samplerData->highVelocity, 126);
    EXPECT_TRUE(RecordIds(*result.file).isEmpty());
}

TEST_F(WaveReaderTest, DamagedFilesGiveTheirMessageAndNeverReadOutside)
{
    const QByteArray fmt = Chunk("fmt ", kStereo16);
    QByteArray lyingCbSize = kStereo16 + Le(2000, 2) + "ab"; // cbSize claims 2000 extra bytes
    const QByteArray lyingExtensible = ExtensibleFormat(2, 44100, 16, 3, 1).left(26); // cut inside the sub-format
    const struct
    {
        const char* name;
        QByteArray bytes;
        QString error; // a prefix; empty: the read succeeds
    } cases[] = {
        {"empty file", {}, QStringLiteral("This seems to be a RIFF file, but not a WAVE file.")},
        {"header cut short", QByteArray("RIFF\x10\0"), QStringLiteral("This seems to be a RIFF file")},
        {"no fmt", Riff(Chunk("data", QByteArray(4, '\0'))), kWrongFormat},
        {"no data", Riff(fmt), kWrongFormat},
        {"data before fmt", Riff(Chunk("data", {}) + fmt), kWrongFormat},
        {"fmt shorter than 16", Riff(Chunk("fmt ", kStereo16.left(14)) + Chunk("data", {})), kDamaged},
        {"garbage id before fmt", Riff(LyingChunk("\x01\x02\x03\x04", 4, "abcd") + fmt + Chunk("data", {})),
         kDamaged},
        {"chunk far past the form before data", Riff(fmt + LyingChunk("bext", 5000, "short") + Chunk("data", {})),
         kDamaged},
        {"a chunk past the form after data only", Riff(fmt + Chunk("data", {}) + LyingChunk("bext", 5000, "x")),
         QString()},
        {"payload size past the end of the file",
         Riff(fmt + Chunk("data", {}) + LyingChunk("bext", 300, "short"), 52 + 300), QString()},
        {"payload with nothing left to read", Riff(fmt + Chunk("data", {}) + LyingChunk("bext", 300, ""), 52 + 300),
         kDamaged},
        {"huge chunk is skipped", Riff(fmt + LyingChunk("huge", 0x7FFFFFF0, "x"), 0xFFFFFFF0), kWrongFormat},
        {"fmt with a lying cbSize", Riff(Chunk("fmt ", lyingCbSize) + Chunk("data", {})), QString()},
        {"an odd last chunk without its pad byte", Riff(fmt + Chunk("data", {}) + LyingChunk("bext", 5, "abcde")),
         QString()},
        {"a sampler chunk with a lying loop count",
         Riff(fmt + Chunk("smpl", QByteArray(28, '\0') + Le(0xFFFFFFFF, 4) + QByteArray(4, '\0'))
              + Chunk("data", {})),
         QString()},
        {"extensible cut inside its sub-format", Riff(Chunk("fmt ", lyingExtensible) + Chunk("data", {})),
         QString()},
        {"7 channels", Riff(Chunk("fmt ", Format(1, 7, 44100, 16)) + Chunk("data", {})),
         QStringLiteral("This audio file has too many channels (7) to be opened by $APP_NAME$.")},
        {"MPEG with an unknown layer", Riff(Chunk("fmt ", Format(0x50, 2, 44100, 0) + Le(2, 2) + Le(3, 2))),
         QStringLiteral("This audio format is not recognized by $APP_NAME$.")},
        {"0 bits", Riff(Chunk("fmt ", Format(0x11, 2, 44100, 0)) + Chunk("data", {})),
         QStringLiteral("This audio format is not recognized by $APP_NAME$.")},
    };
    for (const auto& c : cases) {
        const TReadResult result = read(c.bytes);
        if (c.error.isEmpty()) {
            EXPECT_EQ(result.error, QString()) << c.name;
            continue;
        }
        EXPECT_TRUE(result.error.startsWith(c.error)) << c.name << ": " << result.error.toStdString();
        EXPECT_TRUE(ChunkRecordsOf(*result.file).riffChunks.isEmpty()) << c.name;
        EXPECT_FALSE(result.file->samplerData) << c.name;
    }
}

TEST_F(WaveReaderTest, FormatCopiesAreBoundedByThePayload)
{
    // cbSize claims 2000 bytes; two are there.
    const TReadResult result = read(Riff(Chunk("fmt ", kStereo16 + Le(2000, 2) + "ab") + Chunk("data", {})));
    ASSERT_TRUE(result.file->waveHeader);
    EXPECT_EQ(result.file->waveHeader->extraSize, 2);
    const TWaveFormatHeaderPtr copy = CopyWaveFormat(result.file->waveHeader.get());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(copy.get()), 20),
              QByteArray(reinterpret_cast<const char*>(result.file->waveHeader.get()), 20));
    EXPECT_FALSE(CopyWaveFormat(nullptr));
}

TEST_F(WaveReaderTest, MetaDataSavingReadsOnlyTheChunks)
{
    const QByteArray bytes =
        Riff(Chunk("fmt ", kStereo16) + Chunk("data", QByteArray(8, '\0')) + Chunk("id3 ", "ID3x"));
    TReadResult kept = read(bytes, false, true, true);
    ASSERT_EQ(kept.error, QString());
    EXPECT_EQ(kept.file->dataOffset, 0); // the format fields stay as they were
    EXPECT_EQ(kept.id3Position, 12 + 24 + 16 + 8);
    EXPECT_EQ(RecordIds(*kept.file), (QList<QByteArray>{"id3 "}));

    const TReadResult stopped = read(Riff(Chunk("fmt ", kStereo16) + LyingChunk("data", 100, "")), false, true, true);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(headerWarnings, 0);
}

TEST_F(WaveReaderTest, SupportedFormats)
{
    const struct
    {
        QByteArray fmt;
        bool supported;
    } cases[] = {
        {Format(1, 2, 44100, 20), true},
        {Format(1, 2, 44100, 12), false},
        {Format(3, 2, 44100, 32), true},
        {Format(3, 2, 44100, 16), false},
        {Format(6, 1, 8000, 8), true},
        {Format(6, 1, 8000, 16), false},
        {ExtensibleFormat(2, 44100, 24, 3, 1), true},
        {ExtensibleFormat(2, 44100, 12, 3, 1), false},
        {ExtensibleFormat(2, 44100, 64, 3, 3), true},
        {ExtensibleFormat(2, 44100, 16, 3, 7), true},
        {ExtensibleFormat(4, 44100, 13, 0, 3, true), true},
        {ExtensibleFormat(2, 44100, 16, 3, 9), false},
        {Format(0x55, 2, 44100, 0), false},
    };
    TLogCapture quiet;
    for (const auto& c : cases) {
        const TWaveFormatHeaderPtr format = CopyWaveFormatHeader(c.fmt.constData(), size_t(c.fmt.size()));
        int bits = -1;
        EXPECT_EQ(IsSupportedWaveFormat(format.get(), &bits, true), c.supported) << c.fmt.toHex().constData();
        EXPECT_EQ(bits, c.supported ? format->bitsPerSample : 0);
    }
}

} // namespace wave_reader_test

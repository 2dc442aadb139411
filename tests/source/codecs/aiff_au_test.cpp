// AIFF, AIFC and AU headers: the extended float, reading made-up and
// FFmpeg-made files (formats, rate repair, loops, kept chunks, damage with
// its messages), building and updating headers, and files written here that
// FFmpeg decodes to the same samples.

#include "codec_test_files.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/formats/file_type_ids.h"
#include "source/audio_files/sampler_meta_data.h"
#include "source/codecs/aiff_au/aiff_header.h"
#include "source/codecs/aiff_au/au_header.h"
#include "source/codecs/aiff_au/extended_float.h"
#include "audio_types/sample_pattern.h"
#include "foundation/system/exception.h"
#include "tests/support/test_files.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray Be16(uint16_t value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian<quint16>(value, bytes.data());
    return bytes;
}

QByteArray Rate(double rate)
{
    uint8_t bytes[10];
    WriteExtended80(rate, bytes);
    return QByteArray(reinterpret_cast<const char*>(bytes), 10);
}

QByteArray Chunk(const QByteArray& id, const QByteArray& data)
{
    QByteArray chunk = id + Be32(uint32_t(data.size())) + data;
    if (data.size() & 1)
        chunk.append('\0');
    return chunk;
}

QByteArray Comm(int channels, uint32_t frames, int bits, const QByteArray& rate, const QByteArray& compression = {})
{
    return Chunk("COMM", Be16(uint16_t(channels)) + Be32(frames) + Be16(uint16_t(bits)) + rate + compression);
}

QByteArray Sound(const QByteArray& samples, uint32_t offset = 0)
{
    return Chunk("SSND", Be32(offset) + Be32(0) + QByteArray(qsizetype(offset), 'o') + samples);
}

QByteArray Form(const char* type, const QByteArray& chunks)
{
    return "FORM" + Be32(uint32_t(chunks.size() + 4)) + type + chunks;
}

// The message of the TException the call raises, or "<none>".
QString Raised(const std::function<void()>& call)
{
    try {
        call();
    } catch (const TException& exception) {
        return exception.message;
    }
    return QStringLiteral("<none>");
}

TEST(Extended80, ConversionsBothWays)
{
    struct TCase
    {
        double value;
        QByteArray bytes;
    };
    const TCase cases[] = {
        {44100.0, QByteArray("\x40\x0e\xac\x44\0\0\0\0\0\0", 10)},
        {8000.0, QByteArray("\x40\x0b\xfa\0\0\0\0\0\0\0", 10)},
        {1.0, QByteArray("\x3f\xff\x80\0\0\0\0\0\0\0", 10)},
        {-1.5, QByteArray("\xbf\xff\xc0\0\0\0\0\0\0\0", 10)},
        {0.0, QByteArray(10, '\0')},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Rate(c.value), c.bytes) << c.value;
        EXPECT_DOUBLE_EQ(ReadExtended80(reinterpret_cast<const uint8_t*>(c.bytes.constData())), c.value);
    }
    for (const double special : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
        const QByteArray bytes = Rate(special);
        EXPECT_EQ(uint8_t(bytes[0]) & 0x7F, 0x7F);
        EXPECT_EQ(uint8_t(bytes[1]), 0xFF);
        EXPECT_EQ(bytes.mid(2), QByteArray(8, '\0'));
    }
    EXPECT_TRUE(std::isinf(ReadExtended80(reinterpret_cast<const uint8_t*>(QByteArray("\x7f\xff\x12\x34\0\0\0\0\0\0", 10).constData()))));
    for (const double value : {4.9e-324, 1e-310, 3.25e300, 96000.0, 11025.0, 0.1}) {
        const QByteArray bytes = Rate(value);
        EXPECT_DOUBLE_EQ(ReadExtended80(reinterpret_cast<const uint8_t*>(bytes.constData())), value) << value;
    }
}

class AiffHeaders : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString put(const QByteArray& bytes, const char* name = "test.aif")
    {
        const QString file = m_dir.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(Put(file, bytes));
        return file;
    }
    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir m_dir;
};

TEST_F(AiffHeaders, FormatsFromTheCompressionType)
{
    const QByteArray samples(400, 's');
    QByteArray swapped = Rate(22050);
    std::swap(swapped[0], swapped[1]);
    struct TCase
    {
        const char* name;
        QByteArray file;
        int32_t format;
        int32_t rate;
    };
    const TCase cases[] = {
        {"AIFF 16", Form("AIFF", Comm(2, 100, 16, Rate(44100)) + Sound(samples)), kFormatInt16BigEndian, 44100},
        {"AIFF 8", Form("AIFF", Comm(1, 400, 8, Rate(8000)) + Sound(samples)), kFormatInt8, 8000},
        {"AIFF 20", Form("AIFF", Comm(1, 100, 20, Rate(96000)) + Sound(samples)), kFormatInt20BigEndian, 96000},
        {"NONE in capitals", Form("AIFC", Comm(2, 100, 16, Rate(48000), "NONE" + QByteArray(1, '\0')) + Sound(samples)),
         kFormatInt16BigEndian, 48000},
        {"FL32 in capitals", Form("AIFC", Comm(1, 100, 32, Rate(48000), QByteArray("FL32\x00", 5)) + Sound(samples)), kFormatFloat32BigEndian,
         48000},
        {"fl64", Form("AIFC", Comm(1, 50, 64, Rate(48000), QByteArray("fl64\x00", 5)) + Sound(samples)), kFormatFloat64BigEndian, 48000},
        {"sowt", Form("AIFC", Comm(2, 100, 16, Rate(44100), QByteArray("sowt\x00", 5)) + Sound(samples)), kFormatInt16, 44100},
        {"ulaw", Form("AIFC", Comm(1, 400, 16, Rate(8000), QByteArray("ulaw\x00", 5)) + Sound(samples)), kFormatMuLaw, 8000},
        {"alaw", Form("AIFC", Comm(1, 400, 16, Rate(8000), QByteArray("alaw\x00", 5)) + Sound(samples)), kFormatALaw, 8000},
        {"18-byte COMM in AIFC", Form("AIFC", Comm(2, 100, 24, Rate(44100)) + Sound(samples.left(600))),
         kFormatInt24BigEndian, 44100},
        {"swapped rate bytes", Form("AIFF", Comm(2, 100, 16, swapped) + Sound(samples)), kFormatInt16BigEndian, 22050},
        {"500 Hz", Form("AIFF", Comm(2, 100, 16, Rate(500)) + Sound(samples)), kFormatInt16BigEndian, 44100},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TAudioFile file;
        ReadAiffHeader(file, put(c.file));
        EXPECT_EQ(file.samplePattern.sampleFormat, c.format);
        EXPECT_EQ(file.samplePattern.sampleRate, c.rate);
        EXPECT_EQ(file.formatSpec.fileType, kFileTypeAiff);
        EXPECT_EQ(file.formatSpec.encodingType, kFileTypeAiff);
        EXPECT_EQ(QByteArray(c.file.constData() + file.dataOffset, 4), QByteArray("ssss"));
    }
}

TEST_F(AiffHeaders, DamageAndRefusalsRaiseTheirMessages)
{
    const QByteArray samples(400, 's');
    const QString disk = QStringLiteral("The program was unable to read");
    const QString wrongFormat = QStringLiteral("There seems to be something wrong with the format of this AIFF file");
    const QString damaged = QStringLiteral("This Audio File seems to contain corrupted or damaged data");
    const QString noData = QStringLiteral("This Audio File seems to be corrupted. No data could be found");
    const QString notRecognized = QStringLiteral("This audio format is not recognized by $APP_NAME$");
    QByteArray controlId = Form("AIFF", Comm(2, 100, 16, Rate(44100)));
    controlId += Chunk(QByteArray("N\x01ME", 4), "x") + Sound(samples);
    struct TCase
    {
        const char* name;
        QByteArray file;
        QString message;
    };
    const TCase cases[] = {
        {"eleven bytes", QByteArray("FORM\0\0\0\4AIF", 11), disk},
        {"RIFF", "RIFF" + Be32(4) + "WAVE", wrongFormat},
        {"other form", Form("8SVX", Comm(2, 100, 16, Rate(44100))), wrongFormat},
        {"COMM only", Form("AIFF", Comm(2, 100, 16, Rate(44100))), noData},
        {"SSND only", Form("AIFF", Sound(samples)), damaged},
        {"control character before both", controlId, damaged},
        {"three channels", Form("AIFF", Comm(3, 100, 16, Rate(44100)) + Sound(samples)),
         QStringLiteral("This audio file has too many channels (3)")},
        {"twelve bits", Form("AIFF", Comm(1, 100, 12, Rate(44100)) + Sound(samples)), notRecognized},
        {"unknown compression", Form("AIFC", Comm(1, 100, 16, Rate(44100), QByteArray("ima4\x00", 5)) + Sound(samples)), notRecognized},
        {"COMM too short", Form("AIFF", Chunk("COMM", QByteArray(10, '\1')) + Sound(samples)), damaged},
        {"no channels", Form("AIFF", Comm(0, 100, 16, Rate(44100)) + Sound(samples)), damaged},
        {"samples start beyond the sound data", Form("AIFF", Comm(1, 100, 16, Rate(44100)) + Chunk("SSND", Be32(9000) + Be32(0))),
         damaged},
        {"sound chunk cut in its fields", Form("AIFF", Comm(1, 100, 16, Rate(44100))) + "SSND" + Be32(100) + Be32(0), damaged},
    };
    for (const TCase& c : cases) {
        TAudioFile file;
        const QString file_ = put(c.file);
        const QString message = Raised([&] { ReadAiffHeader(file, file_); });
        EXPECT_TRUE(message.startsWith(c.message)) << c.name << ": " << message.toStdString();
    }
    // A control character after COMM and SSND merely ends the chunks.
    QByteArray trailing = Form("AIFF", Comm(2, 100, 16, Rate(44100)) + Sound(samples));
    trailing += QByteArray("\x01\x02\x03\x04\0\0\0\0", 8);
    TAudioFile file;
    EXPECT_EQ(Raised([&] { ReadAiffHeader(file, put(trailing)); }), QStringLiteral("<none>"));
}

TEST_F(AiffHeaders, FramesAreClampedToTheSoundData)
{
    struct TCase
    {
        const char* name;
        QByteArray file;
        int64_t frames;
    };
    const QByteArray samples(400, 's');
    const QByteArray whole = Form("AIFF", Comm(2, 1000000, 16, Rate(44100)) + Sound(samples));
    const TCase cases[] = {
        {"COMM claims more", whole, 100},
        {"sound data cut by the end of the file", whole.left(whole.size() - 200), 50},
        {"COMM claims less", Form("AIFF", Comm(2, 60, 16, Rate(44100)) + Sound(samples)), 60},
        {"offset inside the chunk", Form("AIFF", Comm(2, 1000, 16, Rate(44100)) + Sound(samples, 40)), 100},
    };
    for (const TCase& c : cases) {
        TAudioFile file;
        ReadAiffHeader(file, put(c.file));
        EXPECT_EQ(file.frameCount(), c.frames) << c.name;
    }
}

TEST_F(AiffHeaders, LoopsComeFromInstAndMark)
{
    // Sustain loop forward-backward between markers 7 and 9; release loop without markers.
    const QByteArray inst = QByteArray("\x3c\xfe\x00\x7f\x01\x7f", 6) + Be16(uint16_t(-3)) + Be16(2) + Be16(7)
        + Be16(9) + Be16(0) + Be16(0) + Be16(0);
    const QByteArray mark = Be16(3) + Be16(7) + Be32(100) + "\x05Start" + Be16(9) + Be32(uint32_t(-2)) + "\x03" "End"
        + QByteArray(1, '\0') + Be16(4) + Be32(5) + "\x05Other";
    const QByteArray samples(400, 's');
    TAudioFile file;
    ReadAiffHeader(file, put(Form("AIFF", Comm(2, 100, 16, Rate(44100)) + Chunk("INST", inst) + Chunk("MARK", mark)
                                              + Sound(samples))));
    ASSERT_TRUE(file.samplerData);
    const TSampleAttributes attributes = AttributesOf(*file.samplerData);
    EXPECT_EQ(attributes.sustain.mode, 3);
    EXPECT_EQ(attributes.sustain.begin, 100);
    EXPECT_EQ(attributes.sustain.end, -2); // sign-extended
    EXPECT_EQ(attributes.sustain.beginName, QStringLiteral("Start"));
    EXPECT_EQ(attributes.sustain.endName, QStringLiteral("End"));
    EXPECT_EQ(attributes.release.mode, 0);
    EXPECT_EQ(attributes.baseNote, 60);
    EXPECT_EQ(attributes.detune, -2);
    EXPECT_EQ(attributes.highVelocity, 127);
    EXPECT_EQ(attributes.gain, -3);
    // MARK is kept for writing back; INST is not.
    const TStoredChunkSet kept = StoredChunksOf(file);
    ASSERT_EQ(kept.aiffChunks.size(), 1);
    EXPECT_EQ(kept.aiffChunks[0].id, QByteArray("MARK"));

    // Without a MARK chunk the loops are dropped.
    TAudioFile noMarks;
    ReadAiffHeader(noMarks, put(Form("AIFF", Comm(2, 100, 16, Rate(44100)) + Chunk("INST", inst) + Sound(samples))));
    EXPECT_FALSE(noMarks.samplerData);

    // A marker list that runs past its chunk and an INST too short are read no further.
    QByteArray lying = Be16(50) + Be16(7) + Be32(1) + "\x40name";
    TAudioFile damaged;
    ReadAiffHeader(damaged, put(Form("AIFF", Comm(2, 100, 16, Rate(44100)) + Chunk("INST", inst)
                                                 + Chunk("MARK", lying) + Sound(samples))));
    ASSERT_TRUE(damaged.samplerData);
    EXPECT_EQ(AttributesOf(*damaged.samplerData).sustain.begin, -1);
    TAudioFile shortInst;
    ReadAiffHeader(shortInst, put(Form("AIFF", Comm(2, 100, 16, Rate(44100)) + Chunk("INST", inst.left(12))
                                                   + Chunk("MARK", mark) + Sound(samples))));
    EXPECT_FALSE(shortInst.samplerData);
}

TEST_F(AiffHeaders, ChunksKeptAndSkipped)
{
    const QByteArray samples(400, 's');
    const QByteArray big(2000000, 'a');
    const QByteArray file = Form("AIFF", Comm(2, 100, 16, Rate(44100)) + Chunk("NAME", "Odd") + Chunk("DGDA", "data")
                                             + Chunk("APPL", big) + Sound(samples) + Chunk("ANNO", "After"));
    TAudioFile read;
    ReadAiffHeader(read, put(file));
    const TStoredChunkSet kept = StoredChunksOf(read);
    ASSERT_EQ(kept.aiffChunks.size(), 2);
    EXPECT_EQ(kept.aiffChunks[0].id, QByteArray("NAME"));
    EXPECT_EQ(kept.aiffChunks[0].size, 3u);
    EXPECT_EQ(kept.aiffChunks[0].data, QByteArray("Odd\0", 4));
    EXPECT_EQ(kept.aiffChunks[1].id, QByteArray("ANNO"));

    // Written back behind COMM, with the pad byte of the odd size.
    int64_t total = 100;
    const QByteArray header = BuildAiffHeader(read.samplePattern, &kept, total, nullptr);
    EXPECT_EQ(header.mid(38, 12), QByteArray("NAME\0\0\0\3Odd\0", 12));
    EXPECT_FALSE(header.contains("APPL"));
    EXPECT_FALSE(header.contains("DGDA"));
    // A RIFF source's chunks are not carried over.
    TStoredChunkSet riff = kept;
    riff.kind = EStoredChunkKind::RiffWave;
    total = 100;
    EXPECT_FALSE(BuildAiffHeader(read.samplePattern, &riff, total, nullptr).contains("NAME"));
}

TEST_F(AiffHeaders, HeadersAreBuiltAsTheFormatAsks)
{
    struct TCase
    {
        const char* name;
        TSamplePattern format;
        int64_t frames;
        QByteArray form;
        uint32_t commSize;
        int64_t headerSize, total;
    };
    const TCase cases[] = {
        {"mono 16 bit", TSamplePattern(kFormatInt16BigEndian, 1, 44100), 1000, "AIFF", 18, 54, 2054},
        {"stereo 24 bit", TSamplePattern(kFormatInt24BigEndian, 2, 48000), 100, "AIFF", 18, 54, 654},
        {"float", TSamplePattern(kFormatFloat32BigEndian, 2, 96000), 10, "AIFC", 44, 80, 160},
        {"odd data", TSamplePattern(kFormatInt8, 1, 8000), 3, "AIFF", 18, 54, 58},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        int64_t total = c.frames;
        const QByteArray header = BuildAiffHeader(c.format, nullptr, total, nullptr);
        EXPECT_EQ(header.size(), c.headerSize);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(header.mid(8, 4), c.form);
        EXPECT_EQ(qFromBigEndian<quint32>(header.constData() + 4), quint32(c.total - 8));
        EXPECT_EQ(qFromBigEndian<quint32>(header.constData() + 16), c.commSize);
        EXPECT_EQ(qFromBigEndian<quint32>(header.constData() + 22), quint32(c.frames));
        EXPECT_EQ(header.right(16).left(4), QByteArray("SSND"));
    }
    int64_t total = 10;
    const QByteArray floats = BuildAiffHeader(TSamplePattern(kFormatFloat32BigEndian, 2, 96000), nullptr, total, nullptr);
    EXPECT_EQ(floats.mid(38, 26), QByteArray("fl32\x15" "32-bit Floating Point", 26));
    total = 10;
    EXPECT_TRUE(Raised([&] { BuildAiffHeader(TSamplePattern(kFormatMuLaw, 1, 8000), nullptr, total, nullptr); })
                    .startsWith(QStringLiteral("This file has a format that is not currently supported")));
}

TEST_F(AiffHeaders, AttributesBecomeMarkAndInst)
{
    TSampleAttributes attributes;
    attributes.release.begin = 10;
    attributes.release.end = 2000;
    attributes.release.beginName = QStringLiteral("Rel");
    attributes.release.endName = QStringLiteral("Ende");
    attributes.release.mode = 3;
    attributes.baseNote = 60;
    attributes.gain = -6;
    int64_t total = 100;
    const TSamplePattern format(kFormatInt16BigEndian, 1, 44100);
    const QByteArray header = BuildAiffHeader(format, nullptr, total, &attributes);
    EXPECT_EQ(attributes.release.beginMarker, 1);
    EXPECT_EQ(attributes.release.endMarker, 2);
    EXPECT_EQ(attributes.sustain.beginMarker, -1);
    const qsizetype mark = header.indexOf("MARK");
    ASSERT_GT(mark, 0);
    const QByteArray expectedMark = Be16(2) + Be16(1) + Be32(10) + "\x03Rel" + Be16(2) + Be32(2000) + "\x04" "Ende"
        + QByteArray(1, '\0');
    EXPECT_EQ(qFromBigEndian<quint32>(header.constData() + mark + 4), quint32(expectedMark.size()));
    EXPECT_EQ(header.mid(mark + 8, expectedMark.size()), expectedMark);
    const qsizetype inst = header.indexOf("INST");
    ASSERT_GT(inst, mark);
    const QByteArray instData = header.mid(inst + 8, 20);
    EXPECT_EQ(instData[0], 60);
    EXPECT_EQ(qFromBigEndian<qint16>(instData.constData() + 6), -6);
    EXPECT_EQ(qFromBigEndian<quint16>(instData.constData() + 8), 0); // no sustain loop
    EXPECT_EQ(qFromBigEndian<quint16>(instData.constData() + 14), 2); // forward-backward kept
    EXPECT_EQ(qFromBigEndian<quint16>(instData.constData() + 16), 1);
    EXPECT_EQ(qFromBigEndian<quint16>(instData.constData() + 18), 2);

    // Written and read back: the same loop.
    const QString file = path("loops.aif");
    total = 100;
    WriteAiffHeader(file, format, nullptr, total, &attributes);
    QFile append(file);
    ASSERT_TRUE(append.open(QIODevice::Append));
    append.write(QByteArray(200, '\0'));
    append.close();
    TAudioFile read;
    ReadAiffHeader(read, file);
    ASSERT_TRUE(read.samplerData);
    const TSampleAttributes back = AttributesOf(*read.samplerData);
    EXPECT_EQ(back.release.begin, attributes.release.begin);
    EXPECT_EQ(back.release.end, attributes.release.end);
    EXPECT_EQ(back.release.beginName, attributes.release.beginName);
    EXPECT_EQ(back.release.endName, attributes.release.endName);
    EXPECT_EQ(back.release.mode, 3);
    EXPECT_FALSE(back.sustain.present());
    EXPECT_EQ(read.frameCount(), 100);
}

TEST_F(AiffHeaders, UpdatesInPlaceOnlyWithTheSameLength)
{
    const TSamplePattern format(kFormatInt16BigEndian, 2, 44100);
    const QString file = path("update.aif");
    int64_t total = 0;
    WriteAiffHeader(file, format, nullptr, total, nullptr);
    EXPECT_EQ(total, 54);
    {
        QFile append(file);
        ASSERT_TRUE(append.open(QIODevice::Append));
        append.write(QByteArray(4000, 'x'));
    }
    TAudioFile written;
    ReadAiffHeader(written, file);
    EXPECT_EQ(written.frameCount(), 0); // COMM still says 0
    {
        TFile open(file, TFileOpenMode(EOpenFlag::ReadWrite));
        ASSERT_TRUE(UpdateAiffHeader(written, open, 4000, nullptr));
    }
    EXPECT_EQ(QFileInfo(file).size(), 4054); // shorter than a block: the length stays
    TAudioFile updated;
    ReadAiffHeader(updated, file);
    EXPECT_EQ(updated.frameCount(), 1000);
    EXPECT_EQ(ReadAll(file).right(4000), QByteArray(4000, 'x'));

    // Loops where there were none would move the samples: refused, nothing written.
    const QByteArray before = ReadAll(file);
    TSampleAttributes attributes;
    attributes.sustain.begin = 1;
    attributes.sustain.end = 2;
    {
        TFile open(file, TFileOpenMode(EOpenFlag::ReadWrite));
        EXPECT_FALSE(UpdateAiffHeader(updated, open, 4000, &attributes));
    }
    EXPECT_EQ(ReadAll(file), before);

    // The file layer's finish reads the header back from the file itself.
    {
        TFile open(file, TFileOpenMode(EOpenFlag::ReadWrite));
        EXPECT_TRUE(FinishAiffFile(open, 2000));
    }
    TAudioFile finished;
    ReadAiffHeader(finished, file);
    EXPECT_EQ(finished.frameCount(), 500);
}

TEST_F(AiffHeaders, FilesOfFFmpegAndForFFmpeg)
{
    if (FFmpeg::ExecutablePath().isEmpty())
        GTEST_SKIP() << "no ffmpeg program";
    struct TCase
    {
        const char* name;
        QStringList options;
        int32_t format;
        const char* raw; // FFmpeg's name of the sample layout
    };
    const TCase cases[] = {
        {"s16.aiff", {"-c:a", "pcm_s16be"}, kFormatInt16BigEndian, "s16be"},
        {"s24.aiff", {"-c:a", "pcm_s24be"}, kFormatInt24BigEndian, "s24be"},
        {"f32.aifc", {"-c:a", "pcm_f32be"}, kFormatFloat32BigEndian, "f32be"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        ASSERT_TRUE(MakeFileWithFFmpeg(file, c.options + QStringList{"-write_id3v2", "0"}, 0.5, 48000, 2));
        TAudioFile read;
        ReadAiffHeader(read, file);
        EXPECT_EQ(read.samplePattern.sampleFormat, c.format);
        EXPECT_EQ(read.samplePattern.sampleRate, 48000);
        EXPECT_EQ(read.samplePattern.channelLayout.channelCount, 2);
        EXPECT_EQ(read.frameCount(), 24000);
        const QByteArray bytes = ReadAll(file);
        const QByteArray samples = bytes.mid(qsizetype(read.dataOffset), qsizetype(read.samplePattern.bytesForFrames(24000)));
        const TProcessOutput decoded = RunProcessCapture(
            FFmpeg::ExecutablePath(), {"-nostdin", "-loglevel", "error", "-i", file, "-f", c.raw, "-"});
        EXPECT_TRUE(samples == decoded.standardOutput);

        // Our header in front of the same samples: FFmpeg reads the same file.
        const QString ours = path("ours.aif");
        int64_t total = 24000;
        WriteAiffHeader(ours, read.samplePattern, nullptr, total, nullptr);
        QFile append(ours);
        ASSERT_TRUE(append.open(QIODevice::Append));
        append.write(samples);
        append.close();
        EXPECT_EQ(QFileInfo(ours).size(), total);
        const TProcessOutput again = RunProcessCapture(
            FFmpeg::ExecutablePath(), {"-nostdin", "-loglevel", "error", "-i", ours, "-f", c.raw, "-"});
        EXPECT_TRUE(again.standardOutput == samples);
    }
}

class AuHeaders : public AiffHeaders
{
};

QByteArray AuHeader(int32_t offset, int32_t size, int32_t encoding, int32_t rate, int32_t channels)
{
    return ".snd" + Be32(uint32_t(offset)) + Be32(uint32_t(size)) + Be32(uint32_t(encoding)) + Be32(uint32_t(rate))
        + Be32(uint32_t(channels));
}

TEST_F(AuHeaders, ReadingAndItsRefusals)
{
    struct TCase
    {
        const char* name;
        QByteArray file;
        bool checkSize;
        QString message; // empty: read
        int32_t format;
        int64_t frames, dataStart;
    };
    const QString damaged = QStringLiteral("This Audio File seems to contain corrupted or damaged data");
    const QString notForReading = QStringLiteral("This file has a format that is not currently supported by $APP_NAME$ for reading.");
    const TCase cases[] = {
        {"annotated", AuHeader(28, 1000, 3, 44100, 2) + "note" + QByteArray(1000, 'd'), true, {}, kFormatInt16BigEndian, 250, 28},
        {"odd size", AuHeader(24, 1001, 3, 44100, 2) + QByteArray(1001, 'd'), true, {}, kFormatInt16BigEndian, 250, 24},
        {"u-law", AuHeader(24, 100, 1, 8000, 1) + QByteArray(100, 'd'), true, {}, kFormatMuLaw, 100, 24},
        {"24 bit", AuHeader(24, 60, 4, 48000, 2) + QByteArray(60, 'd'), true, {}, kFormatInt24BigEndian, 10, 24},
        {"size beyond the file, unchecked", AuHeader(24, 0x7FFFFFFF, 3, 44100, 2), false, {}, kFormatInt16BigEndian,
         0x7FFFFFFF / 4, 24},
        {"size beyond the file", AuHeader(24, 0x7FFFFFFF, 3, 44100, 2), true, damaged, 0, 0, 0},
        {"offset below 24", AuHeader(20, 4, 3, 44100, 1) + "dddd", true, damaged, 0, 0, 0},
        {"negative size", AuHeader(24, -1, 3, 44100, 1), true,
         QStringLiteral("This Audio File seems to be corrupted. No data could be found"), 0, 0, 0},
        {"8-bit linear", AuHeader(24, 4, 2, 8000, 1) + "dddd", true, notForReading, 0, 0, 0},
        {"32-bit float", AuHeader(24, 4, 6, 8000, 1) + "dddd", true, notForReading, 0, 0, 0},
        {"three channels", AuHeader(24, 6, 3, 8000, 3) + "dddddd", true, notForReading, 0, 0, 0},
        {"no channels", AuHeader(24, 4, 3, 8000, 0) + "dddd", true, damaged, 0, 0, 0},
        {"no rate", AuHeader(24, 4, 3, 0, 1) + "dddd", true, damaged, 0, 0, 0},
        {"other magic", "RIFF" + AuHeader(24, 4, 3, 8000, 1).mid(4), true,
         QStringLiteral("There seems to be something wrong with the format of this AU file"), 0, 0, 0},
        {"short", QByteArray(".snd\0\0\0\x18", 8), true, QStringLiteral("The program was unable to read"), 0, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TAudioFile file;
        const QString name = put(c.file, "test.au");
        const QString message = Raised([&] { ReadAuHeader(file, name, c.checkSize); });
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(message.startsWith(c.message)) << message.toStdString();
            continue;
        }
        EXPECT_EQ(message, QStringLiteral("<none>"));
        EXPECT_EQ(file.samplePattern.sampleFormat, c.format);
        EXPECT_EQ(file.frameCount(), c.frames);
        EXPECT_EQ(file.dataOffset, c.dataStart);
        EXPECT_EQ(file.dataSizeFieldPosition, 8);
        EXPECT_EQ(file.formatSpec.fileType, kFileTypeAu);
    }
}

TEST_F(AuHeaders, WritingUpdatingAndFFmpeg)
{
    int64_t total = 100;
    const QString file = path("written.au");
    WriteAuHeader(file, TSamplePattern(kFormatInt24BigEndian, 2, 44100), total);
    EXPECT_EQ(total, 632);
    const QByteArray header = ReadAll(file);
    EXPECT_EQ(header, AuHeader(32, 600, 4, 44100, 2) + QByteArray(8, '\0'));
    for (const int32_t format : {kFormatInt32BigEndian, kFormatFloat32BigEndian, kFormatInt8}) {
        int64_t frames = 10;
        EXPECT_TRUE(Raised([&] { WriteAuHeader(path("refused.au"), TSamplePattern(format, 1, 8000), frames); })
                        .startsWith(QStringLiteral("This file has a format that is not currently supported by $APP_NAME$ "
                                                   "for writing.")))
            << format;
    }

    // The data size patched in place; the file keeps its length.
    {
        QFile append(file);
        ASSERT_TRUE(append.open(QIODevice::Append));
        append.write(QByteArray(90, 'a'));
    }
    {
        TFile open(file, TFileOpenMode(EOpenFlag::ReadWrite));
        EXPECT_TRUE(FinishAuFile(open, 90));
    }
    EXPECT_EQ(QFileInfo(file).size(), 122);
    TAudioFile read;
    ReadAuHeader(read, file, true);
    EXPECT_EQ(read.frameCount(), 15);

    if (FFmpeg::ExecutablePath().isEmpty())
        GTEST_SKIP() << "no ffmpeg program";
    for (const auto& [codec, raw, format] : {std::tuple{"pcm_s16be", "s16be", kFormatInt16BigEndian},
                                             std::tuple{"pcm_mulaw", "mulaw", kFormatMuLaw},
                                             std::tuple{"pcm_s24be", "s24be", kFormatInt24BigEndian}}) {
        SCOPED_TRACE(codec);
        const QString made = path("made.au");
        ASSERT_TRUE(MakeFileWithFFmpeg(made, {"-c:a", codec}, 0.25, 8000, 1));
        TAudioFile fromFFmpeg;
        ReadAuHeader(fromFFmpeg, made, true);
        EXPECT_EQ(fromFFmpeg.samplePattern.sampleFormat, format);
        EXPECT_EQ(fromFFmpeg.frameCount(), 2000);
        const QByteArray samples = ReadAll(made).mid(qsizetype(fromFFmpeg.dataOffset));
        const QString ours = path("ours.au");
        int64_t frames = 2000;
        WriteAuHeader(ours, fromFFmpeg.samplePattern, frames);
        QFile append(ours);
        ASSERT_TRUE(append.open(QIODevice::Append));
        append.write(samples);
        append.close();
        const TProcessOutput decoded = RunProcessCapture(
            FFmpeg::ExecutablePath(), {"-nostdin", "-loglevel", "error", "-i", ours, "-f", raw, "-"});
        EXPECT_TRUE(decoded.standardOutput == samples);
    }
}

} // namespace

// The host's reading and writing order through an entry, with a small codec
// of the test's own: a 32-byte header ("KZTCODEC", channels u16, rate u32,
// bits i16, frames u64, zeros), then 16-bit samples with every byte
// inverted, so that nothing can read them in place.

#include "source/codecs/builtin_entries.h"
#include "source/codecs/codec_entry.h"
#include "source/codecs/entry_reading.h"
#include "source/codecs/entry_writing.h"
#include "source/audio_files/audio_file.h"
#include "source/audio_files/audio_file_hooks.h"
#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_format_registry.h"
#include "source/audio_files/formats/file_runtime_format.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "foundation/files/file.h"
#include "foundation/paths/file_name_generation.h"
#include "foundation/paths/path.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_files.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

// Named: the test codec's generic names (Probe, Read, TDecoder...) stay out of the other sources of a unity batch.
namespace entry_order_test {

constexpr char kMagic[] = "KZTCODEC";
constexpr int kHeader = 32;
constexpr int32_t kTestFormatId = 960;

// How the test codec behaves.
struct TCodecScript
{
    bool readsByPath = false;
    bool decodesToFile = false;
    int32_t failReadAfter = -1; // the read call (from 0) that answers -1
    bool overDeliver = false; // answers more frames than asked for
    int32_t maxFramesPerRead = 1000;
    // Writing
    bool writesByPath = true;
    bool failOpen = false;
    QString openError;
    bool failWrite = false;
    int32_t finishResult = 0;
    int32_t externalResult = 0;
    bool reportFramesDone = true;
};

struct TCodecLog
{
    int closeReads = 0;
    int reads = 0;
    QString openedWith; // "path" or "file"
    int externalCalls = 0;
    int finishCalls = 0;
    int64_t finishedFrames = -1;
    std::vector<int16_t> written;
    QString nameText;
    QString pathText;
};

TCodecScript g_script;
TCodecLog g_log;
FIO_THostInfo g_host;

QByteArray MakeFile(int channels, int rate, const std::vector<int16_t>& samples)
{
    QByteArray bytes(kHeader, '\0');
    std::memcpy(bytes.data(), kMagic, 8);
    qToLittleEndian<quint16>(quint16(channels), bytes.data() + 8);
    qToLittleEndian<quint32>(quint32(rate), bytes.data() + 10);
    qToLittleEndian<qint16>(16, bytes.data() + 14);
    qToLittleEndian<quint64>(quint64(samples.size() / size_t(channels)), bytes.data() + 16);
    for (int16_t sample : samples) {
        char le[2];
        qToLittleEndian<qint16>(sample, le);
        bytes.append(char(~le[0]));
        bytes.append(char(~le[1]));
    }
    return bytes;
}

struct TDecoder : TOwnHandle
{
    QByteArray data; // inverted samples
    int64_t position = 0;
    int32_t frameBytes = 2;
};

int32_t Probe(FIO_HostFile*, const uint8_t* head, int32_t length, const char*)
{
    return length >= kHeader && std::memcmp(head, kMagic, 8) == 0 ? 1 : 0;
}

int32_t GetProperties(FIO_HostFile* file, TFIO_FileProperties* out, const TRiffStreamInfo*)
{
    uint8_t header[kHeader];
    if (g_host.readFile(file, 0, header, kHeader) != 0)
        return 1;
    out->channels = qFromLittleEndian<quint16>(header + 8);
    out->sampleRate = int32_t(qFromLittleEndian<quint32>(header + 10));
    out->bitsPerSample = qFromLittleEndian<qint16>(header + 14);
    out->frameCount = int64_t(qFromLittleEndian<quint64>(header + 16));
    out->decodesToFile = g_script.decodesToFile ? 1 : 0;
    return 0;
}

void* OpenRead(const void* pathOrFile, TFIO_FileProperties* properties, intptr_t)
{
    QByteArray bytes;
    if (g_script.readsByPath) {
        g_log.openedWith = QStringLiteral("path");
        QFile file(QString::fromUtf8(static_cast<const char*>(pathOrFile)));
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        bytes = file.readAll();
    } else {
        g_log.openedWith = QStringLiteral("file");
        auto* file = const_cast<IFile*>(static_cast<const IFile*>(pathOrFile));
        bytes.resize(file->size());
        if (g_host.readFile(reinterpret_cast<FIO_HostFile*>(file), 0, bytes.data(), int32_t(bytes.size())) != 0)
            return nullptr;
    }
    auto* decoder = new TDecoder;
    decoder->data = bytes.mid(kHeader);
    decoder->frameBytes = 2 * properties->channels;
    return decoder;
}

int32_t Read(void* handle, char* buffer, uint32_t frames, double* progress, int32_t)
{
    auto* decoder = static_cast<TDecoder*>(handle);
    const int call = g_log.reads++;
    if (call == g_script.failReadAfter)
        return -1;
    const int64_t left = (decoder->data.size() - decoder->position) / decoder->frameBytes;
    int64_t n = std::min<int64_t>({left, frames, g_script.maxFramesPerRead});
    if (g_script.overDeliver && n > 0)
        return int32_t(frames) + 1;
    for (int64_t i = 0; i < n * decoder->frameBytes; ++i)
        buffer[i] = char(~decoder->data[qsizetype(decoder->position + i)]);
    decoder->position += n * decoder->frameBytes;
    *progress = double(decoder->position) / double(std::max<qsizetype>(decoder->data.size(), 1));
    return int32_t(n);
}

int32_t CloseRead(void* handle)
{
    ++g_log.closeReads;
    delete static_cast<TDecoder*>(handle);
    return 0;
}

// Writes the float samples of the source's 16-bit data as a raw float file.
bool DecodeToFile(const QString& source, const QString& target, AExecutor*, double)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = in.readAll().mid(kHeader);
    QByteArray out;
    for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
        const char le[2] = {char(~data[i]), char(~data[i + 1])};
        const float value = float(qFromLittleEndian<qint16>(le)) / 32768.0f;
        out.append(reinterpret_cast<const char*>(&value), 4);
    }
    return Put(target, out);
}

struct TEncoder : TOwnHandle
{
};

void* OpenWrite(const void*, TFIO_FileProperties* properties, QString* error, void*)
{
    g_log.nameText = properties->textValues[1];
    g_log.pathText = properties->textValues[2];
    if (g_script.failOpen) {
        *error = g_script.openError;
        return nullptr;
    }
    return new TEncoder;
}

int32_t Write(void*, const void* samples, int32_t frames, int32_t* framesDone, int64_t* bytes, QString* error)
{
    if (g_script.failWrite) {
        *error = QStringLiteral("disk on fire");
        return 1;
    }
    const auto* values = static_cast<const int16_t*>(samples);
    g_log.written.insert(g_log.written.end(), values, values + frames * 2);
    if (g_script.reportFramesDone)
        *framesDone = frames;
    *bytes += frames * 4;
    return 0;
}

int32_t FinishExternal(void*, void*)
{
    ++g_log.externalCalls;
    return g_script.externalResult;
}

int32_t FinishWrite(void* handle, int64_t totalFrames, int64_t*, QString*)
{
    ++g_log.finishCalls;
    g_log.finishedFrames = totalFrames;
    delete static_cast<TEncoder*>(handle);
    return g_script.finishResult;
}

int32_t TestCodecEntry(int32_t index, const FIO_THostInfo* host, TFIO_PluginInfo* info)
{
    if (index != 0)
        return 0;
    KeepHostInfo(g_host, host);
    info->flags = uint32_t(kFioCanRead | kFioCanWrite | kFioCompressed);
    if (g_script.readsByPath)
        info->flags |= kFioDecoderOpensPath;
    if (g_script.writesByPath)
        info->flags |= kFioEncoderWritesPath;
    info->declaredValue = 2; // 16-bit interleaved
    info->typeId = kTestFormatId;
    info->key = "kztcodec";
    info->name = QStringLiteral("Test Codec");
    info->readSuffixes = QStringLiteral("ktc");
    info->writeSuffixes = QStringLiteral("ktc");
    info->probe = &Probe;
    info->readProperties = &GetProperties;
    info->openDecoder = &OpenRead;
    SetRead(*info, &Read);
    SetCloseRead(*info, &CloseRead);
    info->openEncoder = &OpenWrite;
    SetWrite(*info, &Write);
    SetFinishWrite(*info, &FinishWrite);
    SetFinishExternal(*info, &FinishExternal);
    info->fileDecoder = &DecodeToFile;
    return 1;
}

class EntryOrderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_script = TCodecScript();
        g_log = TCodecLog();
        ASSERT_TRUE(m_dir.isValid());
        m_savedDecoder = AudioFileHooks().decodeThroughPlugin;
    }
    void TearDown() override
    {
        AudioFileHooks().decodeThroughPlugin = m_savedDecoder;
        SetBuiltInFormatRegistration(nullptr);
        DeleteFileFormatEntries();
    }

    TFileFormatEntry* registerCodec() { return RegisterFileFormatEntries(&TestCodecEntry); }

    QString writeCodecFile(const std::vector<int16_t>& samples)
    {
        const QString path = m_dir.filePath(QStringLiteral("take.ktc"));
        EXPECT_TRUE(Put(path, MakeFile(2, 48000, samples)));
        return path;
    }

    // The spec the file layer hands over after getProperties.
    TFileFormatSpec specOf(TFileFormatEntry* entry, const QString& path)
    {
        TFileFormatSpec spec(entry);
        TFile file(path, TFileOpenMode(EOpenFlag::Read));
        IFile* host = &file;
        EXPECT_EQ(entry->info.readProperties(reinterpret_cast<FIO_HostFile*>(host), &spec.properties, nullptr), 0);
        return spec;
    }

    static std::vector<int16_t> Ramp(int frames)
    {
        std::vector<int16_t> samples;
        for (int i = 0; i < frames; ++i) {
            samples.push_back(int16_t(i * 7 - 5000));
            samples.push_back(int16_t(-i * 3));
        }
        return samples;
    }

    static QByteArray Contents(const TAudioFile& file)
    {
        TFile* disk = file.diskFile();
        QByteArray bytes(disk->size(), '\0');
        EXPECT_TRUE(disk->readAt(0, bytes.data(), int(bytes.size()), false));
        return bytes;
    }

    QTemporaryDir m_dir;

private:
    decltype(TAudioFileHooks::decodeThroughPlugin) m_savedDecoder = nullptr;
};

TEST_F(EntryOrderTest, ReadingDeliversTheDecodedSamplesInTheRecordsFormat)
{
    const std::vector<int16_t> samples = Ramp(2500); // three reads of at most 1000 frames
    for (const bool byPath : {false, true}) {
        g_script.readsByPath = byPath;
        g_log = TCodecLog();
        TFileFormatEntry* entry = registerCodec();
        const QString path = writeCodecFile(samples);
        std::shared_ptr<TAudioFile> decoded =
            DecodeThroughEntry(nullptr, path, specOf(entry, path), true, nullptr);
        ASSERT_TRUE(decoded) << byPath;
        EXPECT_EQ(g_log.openedWith, byPath ? QStringLiteral("path") : QStringLiteral("file"));
        EXPECT_EQ(g_log.closeReads, 1);
        EXPECT_EQ(decoded->frameCount(), 2500);
        EXPECT_EQ(decoded->samplePattern.sampleFormat, kFormatInt16);
        EXPECT_EQ(decoded->samplePattern.sampleRate, 48000);
        const QByteArray bytes = Contents(*decoded);
        ASSERT_EQ(bytes.size(), qsizetype(samples.size() * 2));
        EXPECT_EQ(std::memcmp(bytes.constData(), samples.data(), size_t(bytes.size())), 0);
        // The decoded copy is a temporary file: it goes with the audio file.
        const QString copy = decoded->diskFile()->path();
        decoded.reset();
        EXPECT_FALSE(QFile::exists(copy));
        DeleteFileFormatEntries();
    }
}

TEST_F(EntryOrderTest, AFailingOrLyingReadGivesNothingAndLeavesNoFile)
{
    const struct
    {
        int32_t failReadAfter;
        bool overDeliver;
    } cases[] = {{0, false}, {2, false}, {-1, true}};
    for (const auto& c : cases) {
        g_script = TCodecScript();
        g_log = TCodecLog();
        g_script.failReadAfter = c.failReadAfter;
        g_script.overDeliver = c.overDeliver;
        TFileFormatEntry* entry = registerCodec();
        const QString path = writeCodecFile(Ramp(2500));
        const QString rawFolder = UsableTempFolder().toSystemPath();
        const QStringList before = Entries(rawFolder);
        EXPECT_FALSE(DecodeThroughEntry(nullptr, path, specOf(entry, path), true, nullptr)) << c.failReadAfter;
        EXPECT_EQ(g_log.closeReads, 1);
        EXPECT_EQ(Entries(rawFolder), before) << "a raw file was left behind";
        DeleteFileFormatEntries();
    }
}

TEST_F(EntryOrderTest, AnExternalDecoderFillsARawFloatFile)
{
    g_script.decodesToFile = true;
    TFileFormatEntry* entry = registerCodec();
    const std::vector<int16_t> samples = Ramp(300);
    const QString path = writeCodecFile(samples);
    std::shared_ptr<TAudioFile> decoded = DecodeThroughEntry(nullptr, path, specOf(entry, path), true, nullptr);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(g_log.reads, 0);
    EXPECT_EQ(g_log.closeReads, 1);
    EXPECT_EQ(decoded->samplePattern.sampleFormat, kFormatFloat32);
    // The length in frames is the file size over channels × 4.
    EXPECT_EQ(decoded->frameCount(), 300);
    const QByteArray bytes = Contents(*decoded);
    float second;
    std::memcpy(&second, bytes.constData() + 4, 4);
    EXPECT_FLOAT_EQ(second, float(samples[1]) / 32768.0f);
}

TEST_F(EntryOrderTest, RecordsWithoutAUsableFormatAreRefused)
{
    TFileFormatEntry* entry = registerCodec();
    const QString path = writeCodecFile(Ramp(10));
    const struct
    {
        int32_t channels;
        int32_t rate;
        int32_t bits;
    } cases[] = {{0, 48000, 16}, {65, 48000, 16}, {2, 0, 16}, {2, 48000, 0}, {2, 48000, 12}};
    for (const auto& c : cases) {
        TFileFormatSpec spec = specOf(entry, path);
        spec.properties.channels = c.channels;
        spec.properties.sampleRate = c.rate;
        spec.properties.bitsPerSample = c.bits;
        g_log.closeReads = 0;
        EXPECT_FALSE(DecodeThroughEntry(nullptr, path, spec, true, nullptr)) << c.channels << " " << c.rate;
    }
}

TEST_F(EntryOrderTest, OpeningAFileOfTheFormatDecodesItThroughTheInstalledProtocol)
{
    InstallCodecEntries();
    registerCodec();
    const std::vector<int16_t> samples = Ramp(700);
    TAudioFileOpenOptions options;
    options.path = writeCodecFile(samples);
    std::shared_ptr<TAudioFile> file = OpenAudioFile(options);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->frameCount(), 700);
    EXPECT_EQ(Contents(*file).left(8), QByteArray(reinterpret_cast<const char*>(samples.data()), 8));
}

class EntryWriterTest : public EntryOrderTest
{
protected:
    TFIO_FileProperties stereo16() const
    {
        TFIO_FileProperties properties;
        properties.channels = 2;
        properties.sampleRate = 44100;
        properties.bitsPerSample = 16;
        return properties;
    }
};

TEST_F(EntryWriterTest, BlocksReachTheEntryInItsLayoutAndFinishOnce)
{
    TFileFormatEntry* entry = registerCodec();
    const QString path = m_dir.filePath(QStringLiteral("out/render.ktc"));
    {
        TEntryWriter writer(*entry, stereo16());
        ASSERT_TRUE(writer.open(path, nullptr));
        EXPECT_EQ(g_log.nameText, QStringLiteral("render.ktc"));
        EXPECT_TRUE(g_log.pathText.endsWith(QStringLiteral("/out/render.ktc")));
        const double left[] = {0.5, -1.0, 0.0};
        const double right[] = {-0.25, 1.5, 1.0 / 32768.0};
        const double* channels[] = {left, right};
        ASSERT_TRUE(writer.write(channels, 3));
        ASSERT_TRUE(writer.write(channels, 1));
        ASSERT_TRUE(writer.finish());
        EXPECT_EQ(writer.framesWritten(), 4);
        EXPECT_FALSE(writer.isOpen());
    }
    EXPECT_EQ(g_log.externalCalls, 1);
    EXPECT_EQ(g_log.finishCalls, 1);
    EXPECT_EQ(g_log.finishedFrames, 4);
    const std::vector<int16_t> expected = {16384, -8192, -32768, 32767, 0, 1, 16384, -8192};
    EXPECT_EQ(g_log.written, expected);
}

TEST_F(EntryWriterTest, FramesNotReportedByTheEntryCountAsTaken)
{
    g_script.reportFramesDone = false;
    TFileFormatEntry* entry = registerCodec();
    TEntryWriter writer(*entry, stereo16());
    ASSERT_TRUE(writer.open(m_dir.filePath(QStringLiteral("a.ktc")), nullptr));
    const double zeros[5] = {};
    const double* channels[] = {zeros, zeros};
    ASSERT_TRUE(writer.write(channels, 5));
    EXPECT_EQ(writer.framesWritten(), 5);
}

TEST_F(EntryWriterTest, FailuresCarryTheEntrysTextOrTheHostsMessage)
{
    const QString path = m_dir.filePath(QStringLiteral("fail.ktc"));
    const QString openText = QStringLiteral("An error has occurred. The file could not be written successfully.\n\n\"%1\"")
                                 .arg(QDir::toNativeSeparators(path));
    const QString encoderText = QStringLiteral("An error has occurred in the encoder.");
    const struct
    {
        const char* what;
        TCodecScript script;
        QString presetName;
        QString expected;
    } cases[] = {
        {"open, no text", [] { TCodecScript s; s.failOpen = true; return s; }(), {}, openText},
        {"open, preset", [] { TCodecScript s; s.failOpen = true; return s; }(), QStringLiteral("Podcast"),
         openText + QStringLiteral("\nAudio file format preset name:\nPodcast")},
        {"open, entry text", [] { TCodecScript s; s.failOpen = true; s.openError = QStringLiteral("no licence"); return s; }(),
         {}, QStringLiteral("no licence")},
        {"write", [] { TCodecScript s; s.failWrite = true; return s; }(), {}, QStringLiteral("disk on fire")},
        {"finish", [] { TCodecScript s; s.finishResult = 3; return s; }(), {}, encoderText},
        {"external", [] { TCodecScript s; s.externalResult = 1; return s; }(), {}, encoderText},
    };
    for (const auto& c : cases) {
        g_script = c.script;
        g_log = TCodecLog();
        TFileFormatEntry* entry = registerCodec();
        TEntryWriter writer(*entry, stereo16());
        const double zeros[4] = {};
        const double* channels[] = {zeros, zeros};
        const bool ok = writer.open(path, nullptr, c.presetName) && writer.write(channels, 4) && writer.finish();
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(writer.errorText(), c.expected) << c.what;
        DeleteFileFormatEntries();
    }
}

TEST_F(EntryWriterTest, AWriterLeftOpenStillFreesItsHandle)
{
    TFileFormatEntry* entry = registerCodec();
    {
        TEntryWriter writer(*entry, stereo16());
        ASSERT_TRUE(writer.open(m_dir.filePath(QStringLiteral("b.ktc")), nullptr));
    }
    EXPECT_EQ(g_log.finishCalls, 1);
}

} // namespace entry_order_test

#include "source/audio_files/opening/audio_file_opener.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/audio_file_hooks.h"
#include "source/audio_files/buffers/multi_file_buffer.h"
#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_format_registry.h"
#include "source/audio_files/formats/file_type_ids.h"
#include "source/audio_files/open_file_registry.h"
#include "source/audio_files/opening/raw_audio_file_config.h"
#include "source/audio_files/segments/channel_segment_reader.h"
#include "foundation/files/file.h"
#include "foundation/folders/file_times.h"
#include "foundation/paths/path.h"
#include "foundation/system/exception.h"
#include "foundation/system/run_mode.h"
#include "foundation/tasks/task_scope.h"
#include "tests/source/audio_files/fio_test_plugin/fio_test_plugin.h"
#include "tests/source/audio_files/wave_test_files.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace WaveTest;

std::vector<QString> g_reports;

void CollectReport(const TException& failure, bool)
{
    g_reports.push_back(failure.message);
}

// Everything the opener installs or learns globally is put back after each test.
class OpenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_reports.clear();
        m_previousHook = ErrorHook();
        SetErrorHook(&CollectReport);
        AudioFileHooks().cacheFolder = &CacheFolder;
        s_cacheFolder = m_folder.filePath(QStringLiteral("cache"));
        QDir().mkpath(s_cacheFolder);
    }

    void TearDown() override
    {
        SetErrorHook(m_previousHook);
        TAudioFileHooks& hooks = AudioFileHooks();
        hooks.cacheFolder = nullptr;
        hooks.runRawSettingsDialog = nullptr;
        hooks.decodeThroughPlugin = nullptr;
        hooks.decodeMp3File = nullptr;
        EndFioPlugins();
        DeleteFileFormatEntries();
        SetRunModeFromFirstArgument(u"");
    }

    static QString CacheFolder() { return s_cacheFolder; }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_folder.filePath(name);
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }

    static std::shared_ptr<TAudioFile> open(const QString& path, bool reportErrors = true)
    {
        TAudioFileOpenOptions options;
        options.path = path;
        options.reportErrors = reportErrors;
        return OpenAudioFile(options);
    }

    // The bytes of the file's sample data, read through a buffer set.
    static QByteArray ReadThroughBuffers(TAudioFile& file)
    {
        const int64_t length = file.samplePattern.bytesForFrames(file.frameCount());
        TAudioFileReadBuffer buffers(1, TFileReadSpec(), 0, true);
        buffers.setFile(0, *file.diskFile(), file.dataOffset, length, file.samplePattern.channelLayout.channelCount,
                        file.samplePattern.bytesPerSample(), 0x8000, false);
        QByteArray bytes;
        int64_t position = file.dataOffset;
        while (position < file.dataOffset + length) {
            const uint8_t* data = buffers.getBuffer(position, 0, true);
            if (!data)
                return bytes + "<null>";
            const int64_t n = std::min<int64_t>(buffers.view(0).dataEnd - data, file.dataOffset + length - position);
            bytes.append(reinterpret_cast<const char*>(data), qsizetype(n));
            position += n;
        }
        return bytes;
    }

    static inline QString s_cacheFolder;
    TErrorHook m_previousHook = nullptr;
    QTemporaryDir m_folder;
};

QByteArray PluginFile(const char* magic, int channels, int rate, int bits, uint64_t frames, const QByteArray& data)
{
    QByteArray bytes(magic, 8);
    AppendLe(bytes, uint64_t(channels), 2);
    AppendLe(bytes, uint64_t(rate), 4);
    AppendLe(bytes, uint16_t(int16_t(bits)), 2);
    AppendLe(bytes, frames, 8);
    bytes.append(QByteArray(FioTestPlugin::kHeaderSize - bytes.size(), '\0'));
    return bytes + data;
}

TEST_F(OpenerTest, WaveFilesOpenAndReadBitExactly)
{
    bool soxUsed = false;
    const QString soxPath = m_folder.filePath(QStringLiteral("made.wav"));
    ASSERT_TRUE(MakePcm16Wave(soxPath, 30000, 2, 48000, &soxUsed));
    const QByteArray pcm24 = QByteArray("\x01\x02\x03\xFF\xFE\x80\x7F\x00\x00", 9).repeated(1000);
    const QByteArray float32 = QByteArray("\x00\x00\x80\x3F\x00\x00\x80\xBF", 8).repeated(700);
    const QByteArray unsigned8 = QByteArray("\x00\x80\xFF\x7F", 4).repeated(333);
    const QByteArray ixml = Chunk("iXML", "<BWFXML><Note>n</Note></BWFXML>") + Chunk("LIST", "INFOx");
    const struct
    {
        QString path;
        int32_t word;
        int32_t channels;
        int32_t rate;
        int64_t frames;
        QByteArray data; // empty: the sox-made file
    } cases[] = {
        {soxPath, kFormatInt16, 2, 48000, 30000, Pcm16Data(30000, 2)},
        {write("pcm24.wav", WaveFile(FormatContent(1, 1, 96000, 24), pcm24, ixml)), kFormatInt24, 1, 96000, 3000,
         pcm24},
        {write("float.wav", WaveFile(FormatContent(3, 2, 44100, 32), float32)), kFormatFloat32, 2, 44100, 700,
         float32},
        {write("u8.wav", WaveFile(FormatContent(1, 1, 8000, 8), unsigned8)), kFormatUInt8, 1, 8000, 1332, unsigned8},
    };
    for (const auto& c : cases) {
        const std::shared_ptr<TAudioFile> file = open(c.path);
        ASSERT_TRUE(file) << c.path.toStdString() << (g_reports.empty() ? "" : g_reports.back().toStdString());
        EXPECT_EQ(file->samplePattern.sampleFormat, c.word);
        EXPECT_EQ(file->channelCount(), uint32_t(c.channels));
        EXPECT_EQ(file->samplePattern.sampleRate, c.rate);
        EXPECT_EQ(file->frameCount(), c.frames);
        EXPECT_EQ(file->formatSpec.fileType, kFileTypeWave);
        EXPECT_EQ(file->formatSpec.key, QByteArray("wav"));
        EXPECT_TRUE(file->registered);
        EXPECT_FALSE(file->shadowCopy);
        EXPECT_TRUE(ReadThroughBuffers(*file) == c.data) << c.path.toStdString();
    }
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(OpenerTest, SamplesOfAWaveFileReadThroughASegmentList)
{
    const QString path = m_folder.filePath(QStringLiteral("segments.wav"));
    ASSERT_TRUE(MakePcm16Wave(path, 50000, 2, 44100));
    const std::shared_ptr<TAudioFile> file = open(path);
    ASSERT_TRUE(file);
    TChannelLists lists;
    for (int channel = 0; channel < 2; ++channel) {
        lists.append(TAudioSegmentList::create());
        lists.last()->insertSegment(new TAudioFileSegment(file, file->frameCount(), channel), 0);
    }
    TChannelSegmentReader reader(0x3, TFileReadSpec());
    std::vector<float> left(4096);
    std::vector<float> right(4096);
    float* buffers[] = {left.data(), right.data()};
    for (int64_t position = 0; position < 50000; position += 4096) {
        const int32_t count = int32_t(std::min<int64_t>(4096, 50000 - position));
        reader.read(lists, buffers, 0, position, count, true, TChannelReadOptions(), 0, 0, false);
        for (int32_t i = 0; i < count; ++i) {
            ASSERT_EQ(left[size_t(i)], float(Sample16(position + i, 0)) / 32768.0f) << position + i;
            ASSERT_EQ(right[size_t(i)], float(Sample16(position + i, 1)) / 32768.0f) << position + i;
        }
    }
}

TEST_F(OpenerTest, TypeDetection)
{
    QByteArray au(".snd", 4);
    for (const uint32_t value : {24u, 100u, 2u, 44100u, 1u}) // offset, size, encoding 2, rate, channels
        au += QByteArray(reinterpret_cast<const char*>(&value), 4);
    const auto bigEndianAu = [](uint32_t encoding) {
        QByteArray bytes(".snd", 4);
        for (const uint32_t value : {24u, 100u, encoding, 44100u, 1u})
            bytes += QByteArray(1, char(value >> 24)) + char(value >> 16) + char(value >> 8) + char(value);
        return bytes + QByteArray(100, '\0');
    };
    const QByteArray descriptor =
        QByteArray("\x14\x6B\x96\x8E\x45\xFF\x46\xB3\x99\x5F\x78\x01\x83\xDF\x0E\x49", 16) + QByteArray(1008, '\0');
    const TSamplePattern little(kFormatInt16, 2, 44100);
    const TSamplePattern big(kFormatInt16BigEndian, 2, 44100);
    const struct
    {
        const char* name;
        QByteArray bytes;
        const TSamplePattern* pattern;
        int32_t type;
    } cases[] = {
        {"take.raw", QByteArray(20, 'x'), &little, kFileTypeRawLittleEndian}, // too short for a header test
        {"take.raw", QByteArray(20, 'x'), nullptr, kFileTypeRawLittleEndian}, // by the raw suffix
        {"take.xyz", QByteArray(20, 'x'), nullptr, kFileTypeUnknown},
        {"take.xyz", QByteArray(200, 'x'), &big, kFileTypeRawBigEndian},
        {"a.au", bigEndianAu(3), nullptr, kFileTypeAu},
        {"a.au", bigEndianAu(2), nullptr, kFileTypeUnknown}, // 8-bit linear is not read as AU
        {"v.avi", QByteArray("RIFF\x10\x00\x00\x00" "AVI LIST", 16) + QByteArray(40, '\0'), nullptr, kFileTypeAvi},
        {"w.wav", QByteArray("RIFF\x10\x00\x00\x00WAVEfmt ", 16) + QByteArray(40, '\0'), nullptr, kFileTypeWave},
        {"r.wav", QByteArray("RF64\xFF\xFF\xFF\xFFWAVEds64", 16) + QByteArray(40, '\0'), nullptr, kFileTypeWave},
        {"s.aif", QByteArray("FORM\x00\x00\x00\x40" "AIFC", 12) + QByteArray(40, '\0'), nullptr, kFileTypeAiff},
        {"d.ds", descriptor, nullptr, kFileTypeDescriptor},
        {"x.ULAW", QByteArray(100, '\x7F'), nullptr, kFileTypeMuLaw},
        {"x.alaw", QByteArray(100, '\x55'), nullptr, kFileTypeALaw},
    };
    for (const auto& c : cases) {
        const QString path = write(QString::fromUtf8(c.name), c.bytes);
        TFileFormatEntry* entry = reinterpret_cast<TFileFormatEntry*>(1);
        EXPECT_EQ(DetectAudioFileType(path, &entry, c.pattern), c.type) << c.name;
        EXPECT_EQ(entry, nullptr) << c.name;
        QFile::remove(path);
    }
    EXPECT_EQ(DetectAudioFileType(m_folder.filePath(QStringLiteral("missing.raw")), nullptr, nullptr), 0);
}

int32_t InitClaimAll(int32_t index, const FIO_THostInfo*, FIO_TFormatInfo* format)
{
    if (index != 0)
        return 0;
    format->flags = kFioCanRead;
    format->typeId = 960;
    format->key = "all";
    format->probe = [](FIO_HostFile*, const uint8_t*, int32_t, const char*) -> int32_t { return 1; };
    return 1;
}

TEST_F(OpenerTest, PluginsAreAskedAfterTheNativeTypesOnly)
{
    LoadFioPlugins(FioTestPlugin::LoadableFolder());
    const QString pcm = write("a.kzp", PluginFile(FioTestPlugin::kPcmMagic, 2, 44100, 16, 10, QByteArray(40, '\0')));
    TFileFormatEntry* entry = nullptr;
    EXPECT_EQ(DetectAudioFileType(pcm, &entry, nullptr), FioTestPlugin::kPcmType);
    EXPECT_EQ(entry, FindFileFormatEntry(FioTestPlugin::kPcmType));
    // A plug-in that claims every file still comes after the native types,
    // and is not asked about AU files it cannot have.
    LoadFileFormatEntries(&InitClaimAll, nullptr);
    QByteArray au(".snd\0\0\0\x18\0\0\0\x64\0\0\0\x02", 16);
    const QString auPath = write("eight.au", au + QByteArray(100, '\0'));
    EXPECT_EQ(DetectAudioFileType(auPath, &entry, nullptr), kFileTypeUnknown);
    EXPECT_EQ(entry, nullptr);
    const QString other = write("other.bin", QByteArray(100, 'z'));
    EXPECT_EQ(DetectAudioFileType(other, &entry, nullptr), 960);
}

TEST_F(OpenerTest, DamagedFilesGiveAClearErrorAndNoFile)
{
    const QByteArray pcm = Pcm16Data(100, 2);
    QByteArray badFormatLength = WaveFile(FormatContent(1, 2, 44100, 16), pcm);
    badFormatLength[16] = 8; // "fmt " claims 8 bytes
    QByteArray noChannels = WaveFile(FormatContent(1, 2, 44100, 16), pcm);
    noChannels[22] = 0;
    QByteArray noBlock = WaveFile(FormatContent(1, 2, 44100, 16), pcm);
    noBlock[32] = 0;
    QByteArray hugeFormat = WaveFile(FormatContent(1, 2, 44100, 16), pcm);
    hugeFormat[19] = char(0x7F);
    const QByteArray noData =
        QByteArray("RIFF\x24\x00\x00\x00WAVE", 12) + Chunk("fmt ", FormatContent(1, 2, 44100, 16));
    const QByteArray noFormat = QByteArray("RIFF\x24\x00\x00\x00WAVE", 12) + Chunk("data", pcm);
    const QString damaged = QStringLiteral("The file is damaged (or it is of the wrong format).");
    const struct
    {
        const char* name;
        QByteArray bytes;
        QString message; // empty: the unknown-format text naming the file
    } cases[] = {
        {"short.wav", QByteArray("RIFF\x04\x00\x00\x00WAVE", 12), {}}, // too short to be told apart
        {"garbage.wav", QByteArray(5000, '\xA5'), {}},
        {"format.wav", badFormatLength, damaged},
        {"channels.wav", noChannels, damaged},
        {"block.wav", noBlock, damaged},
        {"hugeformat.wav", hugeFormat, damaged},
        {"nodata.wav", noData, damaged},
        {"noformat.wav", noFormat, damaged},
        {"compressed.aif", QByteArray("FORM\x00\x00\x00\x40" "AIFF", 12) + QByteArray(40, '\0'), {}},
    };
    for (const auto& c : cases) {
        g_reports.clear();
        const QString path = write(QString::fromUtf8(c.name), c.bytes);
        EXPECT_FALSE(open(path)) << c.name;
        ASSERT_EQ(g_reports.size(), 1u) << c.name;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(g_reports[0].startsWith(QStringLiteral("The file cannot be opened. The format is unknown")))
                << c.name;
            EXPECT_TRUE(g_reports[0].contains(QDir::toNativeSeparators(path))) << c.name;
        } else {
            EXPECT_EQ(g_reports[0], c.message) << c.name;
        }
        // Without the report nothing reaches the user.
        g_reports.clear();
        EXPECT_FALSE(open(path, false));
        EXPECT_TRUE(g_reports.empty()) << c.name;
    }
}

TEST_F(OpenerTest, DataThatEndsEarlyIsCutToWhatThereIs)
{
    QByteArray bytes = WaveFile(FormatContent(1, 2, 44100, 16), Pcm16Data(100, 2));
    bytes.chop(40); // 10 frames less than the data chunk declares
    const std::shared_ptr<TAudioFile> file = open(write("cut.wav", bytes));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->frameCount(), 90);
}

TEST_F(OpenerTest, TwoRequestsForOnePathShareOneFile)
{
    const QString path = m_folder.filePath(QStringLiteral("shared.wav"));
    ASSERT_TRUE(MakePcm16Wave(path, 100, 2, 44100));
    bool opened = false;
    const std::shared_ptr<TAudioFile> first = OpenOrReuseAudioFile(nullptr, path, &opened, TReuseOptions());
    ASSERT_TRUE(first);
    EXPECT_TRUE(opened);
    const std::shared_ptr<TAudioFile> second =
        OpenOrReuseAudioFile(nullptr, m_folder.filePath(QStringLiteral("./shared.wav")), &opened, TReuseOptions());
    EXPECT_EQ(second, first);
    EXPECT_FALSE(opened);
    TReuseOptions forceNew;
    forceNew.forceNew = true;
    const std::shared_ptr<TAudioFile> third = OpenOrReuseAudioFile(nullptr, path, &opened, forceNew);
    ASSERT_TRUE(third);
    EXPECT_NE(third, first);
    EXPECT_TRUE(opened);
}

TEST_F(OpenerTest, FilesOfAWorkstationProjectOpenAsShadowCopies)
{
    const QByteArray ixml = Chunk("iXML", "<BWFXML><PendrakProjectPath>/p/song.spr</PendrakProjectPath></BWFXML>");
    const QString source = write("project.wav", WaveFile(FormatContent(1, 2, 44100, 16), Pcm16Data(200, 2), ixml));
    bool opened = false;
    std::shared_ptr<TAudioFile> first = OpenOrReuseAudioFile(nullptr, source, &opened, TReuseOptions());
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->shadowCopy);
    EXPECT_TRUE(first->freshShadowCopy);
    EXPECT_EQ(first->frameCount(), 200);
    const QString copy = first->filePath();
    EXPECT_TRUE(copy.startsWith(QDir::toNativeSeparators(s_cacheFolder))) << copy.toStdString();

    // The source changes while the copy is open: a second, uniquely named
    // copy, gone when it closes.
    const QDateTime later = QDateTime::currentDateTime().addSecs(3600);
    ASSERT_TRUE(SetFileTimes(TPath(source), nullptr, nullptr, &later));
    TReuseOptions forceNew;
    forceNew.forceNew = true;
    std::shared_ptr<TAudioFile> second = OpenOrReuseAudioFile(nullptr, source, &opened, forceNew);
    ASSERT_TRUE(second);
    const QString secondCopy = second->filePath();
    EXPECT_NE(secondCopy, copy);
    EXPECT_TRUE(second->freshShadowCopy);
    second.reset();
    EXPECT_FALSE(QFileInfo::exists(secondCopy));

    // A copy that is not older than its source is opened as it is, and it
    // stays in the cache when it closes.
    first.reset();
    const QDateTime earlier = QDateTime::currentDateTime().addSecs(-3600);
    ASSERT_TRUE(SetFileTimes(TPath(source), nullptr, nullptr, &earlier));
    std::shared_ptr<TAudioFile> reused = OpenOrReuseAudioFile(nullptr, source, &opened, forceNew);
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->filePath(), copy);
    EXPECT_FALSE(reused->freshShadowCopy);
    reused.reset();
    EXPECT_TRUE(QFileInfo::exists(copy));
}

TEST_F(OpenerTest, HeaderlessTelephonyFiles)
{
    AudioFileHooks().defaultSampleRate = 8000;
    const std::shared_ptr<TAudioFile> file = open(write("x.ULAW", QByteArray(100, '\x7F')));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->channelCount(), 1u);
    EXPECT_EQ(file->samplePattern.sampleRate, 8000);
    EXPECT_EQ(file->samplePattern.sampleFormat, kFormatMuLaw);
    EXPECT_EQ(file->frameCount(), 100);
    EXPECT_EQ(file->formatSpec.encodingType, kFileTypeMuLaw);
    EXPECT_EQ(file->formatSpec.properties.bitsPerSample, 8);
}

TEST_F(OpenerTest, RawSettingsByTheirOrigin)
{
    const QString wave = write("really.wav", WaveFile(FormatContent(1, 2, 44100, 16), Pcm16Data(100, 2)));
    const QString unknown = write("data.xyz", QByteArray(4000, '\x11'));
    TSpecialAudioFileConfig settings;
    settings.channelCount = 2;
    settings.sampleRate = 22050;
    settings.headerSize = 100;

    // Origin 1: used without looking at the file.
    settings.origin = TSpecialAudioFileConfig::kFromUser;
    TAudioFileOpenOptions options;
    options.path = wave;
    options.rawSettings = &settings;
    options.reportErrors = true;
    std::shared_ptr<TAudioFile> file = OpenAudioFile(options);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->formatSpec.fileType, kFileTypeRawLittleEndian);
    EXPECT_EQ(file->dataOffset, 100);

    // Origin 2: only when nothing recognises the file.
    settings.origin = TSpecialAudioFileConfig::kFromPattern;
    file = OpenAudioFile(options);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->formatSpec.fileType, kFileTypeWave);
    options.path = unknown;
    file = OpenAudioFile(options);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->samplePattern.sampleRate, 22050);
    EXPECT_EQ(file->frameCount(), (4000 - 100) / 4);

    // Damaged settings are refused: the unknown file stays unknown.
    settings.channelCount = 0;
    g_reports.clear();
    EXPECT_FALSE(OpenAudioFile(options));
    EXPECT_EQ(g_reports.size(), 1u);
}

TEST_F(OpenerTest, TheRawSettingsQuestion)
{
    const QString unknown = write("data.xyz", QByteArray(4000, '\x11'));
    static int asked = 0;
    static bool confirm = true;
    asked = 0;
    AudioFileHooks().runRawSettingsDialog = [](QWidget*, const TSpecialAudioFileConfig* initial,
                                               TSpecialAudioFileConfig& result) {
        ++asked;
        if (initial)
            result = *initial;
        result.channelCount = 1;
        result.sampleFormatIndex = TRawFileSettings::kUnsigned8;
        return confirm;
    };
    TAudioFileOpenOptions options;
    options.path = unknown;
    options.mayAsk = true;
    options.reportErrors = true;
    std::shared_ptr<TAudioFile> file = OpenAudioFile(options);
    ASSERT_TRUE(file);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(file->frameCount(), 4000);

    // A cancelled question is a quiet failure.
    confirm = false;
    g_reports.clear();
    EXPECT_FALSE(OpenAudioFile(options));
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(g_reports.empty());
    confirm = true;

    // Test runs never ask.
    SetRunModeFromFirstArgument(u"--unit_test");
    EXPECT_FALSE(OpenAudioFile(options));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(g_reports.size(), 1u);
}

TEST_F(OpenerTest, MissingMontageFilesOpenImageDataAsRawStereo)
{
    const QString image = write("IMAGE.DAT", QByteArray(400, '\0'));
    const QString other = write("other.dat", QByteArray(400, '\0'));
    EXPECT_FALSE(open(image, false));
    TTaskScope scope(EditMissingMontageFilesScopeKey());
    const std::shared_ptr<TAudioFile> file = open(image, false);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->samplePattern.sampleFormat, kFormatInt16);
    EXPECT_EQ(file->channelCount(), 2u);
    EXPECT_EQ(file->frameCount(), 100);
    EXPECT_FALSE(open(other, false));
}

TEST_F(OpenerTest, PluginFormatsReadInPlaceOrThroughADecoder)
{
    LoadFioPlugins(FioTestPlugin::LoadableFolder());
    const QByteArray samples = Pcm16Data(10, 2);
    const QString inPlace = write("a.kzp", PluginFile(FioTestPlugin::kPcmMagic, 2, 32000, 16, 10, samples));
    std::shared_ptr<TAudioFile> file = open(inPlace);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->formatSpec.encodingType, FioTestPlugin::kPcmType);
    EXPECT_EQ(file->formatSpec.key, QByteArray("kzpcm"));
    EXPECT_EQ(file->dataOffset, FioTestPlugin::kHeaderSize);
    EXPECT_EQ(file->samplePattern.sampleRate, 32000);
    EXPECT_TRUE(ReadThroughBuffers(*file) == samples);

    // 32 bits are not read in place by that format, and no decoder is there.
    g_reports.clear();
    EXPECT_FALSE(open(write("b.kzp", PluginFile(FioTestPlugin::kPcmMagic, 2, 32000, 32, 10, samples))));
    // More than six channels to decode: nothing, and no message.
    g_reports.clear();
    EXPECT_FALSE(open(write("c.kze", PluginFile(FioTestPlugin::kEncodedMagic, 8, 44100, 16, 10, samples))));
    EXPECT_TRUE(g_reports.empty());
    // Properties without channels are damaged: the file is unknown.
    EXPECT_FALSE(open(write("d.kzp", PluginFile(FioTestPlugin::kPcmMagic, 0, 44100, 16, 10, samples))));
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_TRUE(g_reports[0].startsWith(QStringLiteral("The file cannot be opened.")));

    // With a decoder the decoded copy is the result.
    static QString decodedPath;
    AudioFileHooks().decodeThroughPlugin = [](QWidget*, const QString& path, const TFileFormatSpec& spec, bool,
                                              AExecutor*) -> std::shared_ptr<TAudioFile> {
        decodedPath = path;
        EXPECT_EQ(spec.encodingType, FioTestPlugin::kEncodedType);
        return MakeScratchAudioFile(QString(), TSamplePattern(kFormatFloat32, 2, 44100), 80);
    };
    const QString encoded = write("e.kze", PluginFile(FioTestPlugin::kEncodedMagic, 2, 44100, 16, 10, samples));
    TAudioFileOpenOptions options;
    options.path = encoded;
    file = OpenAudioFile(options);
    ASSERT_TRUE(file);
    EXPECT_EQ(decodedPath, encoded);
    EXPECT_EQ(file->frameCount(), 10);
    options.noDecoding = true;
    EXPECT_FALSE(OpenAudioFile(options));
}

TEST_F(OpenerTest, CompressedWaveDataNeedsItsDecoder)
{
    QByteArray mpeg = FormatContent(kWaveFormatMpegLayer3, 2, 44100, 0);
    const QString path = write("mp3.wav", WaveFile(mpeg, QByteArray(1000, '\x55')));
    g_reports.clear();
    EXPECT_FALSE(open(path));
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_TRUE(g_reports[0].startsWith(QStringLiteral("This audio format is not recognized")))
        << g_reports[0].toStdString();

    const QString empty = write("empty.wav", WaveFile(mpeg, QByteArray()));
    g_reports.clear();
    EXPECT_FALSE(open(empty));
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], QStringLiteral("Unknown error. The decoding could not be performed."));

    AudioFileHooks().decodeMp3File = [](QWidget*, const QString&, const TSamplePattern& pattern,
                                        const TWaveFormatHeader*, bool) -> std::shared_ptr<TAudioFile> {
        EXPECT_EQ(pattern.sampleFormat, kFormatInt16);
        EXPECT_EQ(pattern.channelLayout.channelCount, 2);
        return MakeScratchAudioFile(QString(), pattern, 400);
    };
    const std::shared_ptr<TAudioFile> decoded = open(path);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->formatSpec.fileType, kFileTypeWave);
    EXPECT_EQ(decoded->formatSpec.encodingType, kFileTypeMpegLayer3);
    ASSERT_TRUE(decoded->waveHeader);
    EXPECT_EQ(decoded->waveHeader->formatTag, kWaveFormatMpegLayer3);
}

TEST_F(OpenerTest, ProbingFormats)
{
    const QString raw = write("probe.raw", QByteArray(400, '\0'));
    TProbedFormat probed = ProbeAudioFormat(raw, true);
    ASSERT_TRUE(probed.pattern);
    EXPECT_EQ(probed.pattern->channelLayout.channelCount, 2);
    EXPECT_EQ(probed.frameCount, 100);
    EXPECT_EQ(ProbeAudioFormat(write("odd.raw", QByteArray(401, '\0')), true).frameCount, -1);
    const QString wave = write("probe.wav", WaveFile(FormatContent(1, 1, 22050, 24), QByteArray(300, '\0')));
    probed = ProbeAudioFormat(wave, false);
    ASSERT_TRUE(probed.pattern);
    EXPECT_EQ(probed.pattern->sampleFormat, kFormatInt24);
    EXPECT_EQ(probed.frameCount, 100);
    probed = ProbeAudioFormat(write("junk.xyz", QByteArray(300, '\x01')), false);
    EXPECT_FALSE(probed.pattern);
    EXPECT_EQ(probed.frameCount, -1);
}

TEST_F(OpenerTest, ReopeningWrittenFilesWithTheirSamplerData)
{
    EXPECT_FALSE(OpenAudioFileWithPattern(QString(), nullptr, 0, kOpenInPlace, nullptr));
    const QString path = write("written.wav", WaveFile(FormatContent(1, 2, 44100, 16), Pcm16Data(10, 2)));
    auto sampler = std::make_shared<TSamplerMetaData>();
    sampler->unityNote = 60;
    const std::shared_ptr<TAudioFile> file = OpenAudioFileWithPattern(path, nullptr, 0, kOpenDeleteOnClose, sampler);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->samplerData, sampler);
    EXPECT_FALSE(file->shadowCopy);
}

} // namespace

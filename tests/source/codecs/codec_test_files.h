#pragma once

// What the codec tests share: a host sink over a file (the part of a
// rendering task that an entry sees), the host information of the file
// layer, the record an encoder gets, generated signals and levels,
// damaged copies and big-endian bytes for made-up headers, and the FFmpeg
// program as the outside tool that makes and checks files, with the
// fixtures of the tests that need it.

#include "source/audio_files/formats/fio_interface.h"
#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_format_registry.h"
#include "source/codecs/codec_entry.h"
#include "source/codecs/entry_writing.h"
#include "source/codecs/ffmpeg/ffmpeg_runner.h"
#include "source/codecs/properties_fields.h"
#include "foundation/files/file.h"
#include "foundation/system/process_runner.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

class TFileSink final : public IFioOutputStream
{
public:
    explicit TFileSink(const QString& path)
        : m_file(path)
    {
        m_file.open(QIODevice::ReadWrite | QIODevice::Truncate);
    }

    int64_t write(int64_t position, const void* data, int64_t count) override
    {
        ++writes;
        if (failWrites || !m_file.seek(position))
            return -1;
        return m_file.write(static_cast<const char*>(data), count) == count ? 0 : -1;
    }
    int64_t readBack(int64_t position, void* buffer, int64_t count) override
    {
        const int64_t kept = m_file.pos();
        if (!m_file.seek(position))
            return 0;
        const int64_t got = m_file.read(static_cast<char*>(buffer), count);
        m_file.seek(kept);
        return got < 0 ? 0 : got;
    }
    int64_t flush(int64_t, int64_t) override { return m_file.flush() ? 0 : -1; }
    void close() { m_file.close(); }

    bool failWrites = false;
    int writes = 0;

private:
    QFile m_file;
};

inline FIO_HostStream* AsHostStream(IFioOutputStream* sink)
{
    return reinterpret_cast<FIO_HostStream*>(sink);
}

// The record the host hands an encoder: the source's channels and rate,
// the settings block and the tags.
inline TFIO_FileProperties EncoderProperties(int32_t channels, int32_t sampleRate, const QByteArray& settings,
                                             const QByteArray& metadata)
{
    TFIO_FileProperties properties;
    properties.channels = channels;
    properties.sampleRate = sampleRate;
    Settings(properties) = settings;
    Metadata(properties) = metadata;
    return properties;
}

// Interleaved sine of amplitude at frequency, the same in every channel
// except that channel c is shifted by c quarter periods.
inline std::vector<float> Sine(int channels, int frames, double rate, double frequency, double amplitude)
{
    std::vector<float> samples(size_t(channels) * size_t(frames));
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c)
            samples[size_t(i) * channels + c] =
                float(amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / rate + c * std::numbers::pi / 2));
    }
    return samples;
}

// A sine with a little deterministic noise beside it, so that lossy
// encoders spend enough bits to fill several pages or packets.
inline std::vector<float> NoisySine(int channels, int frames, double rate, double frequency, double amplitude)
{
    std::vector<float> samples = Sine(channels, frames, rate, frequency, amplitude);
    uint32_t state = 12345;
    for (float& sample : samples) {
        state = state * 1664525u + 1013904223u;
        sample += float((double(state >> 8) / double(1 << 24) - 0.5) * 0.1);
    }
    return samples;
}

// A damaged copy of a file's bytes: every step-th byte from the first one
// on flipped by the mask.
inline QByteArray Scrambled(QByteArray bytes, qsizetype first, qsizetype step, char mask)
{
    for (qsizetype i = first; i < bytes.size(); i += step)
        bytes[i] = char(bytes[i] ^ mask);
    return bytes;
}

// The four bytes of a size or count in an AIFF chunk or an MP4 atom.
inline QByteArray Be32(uint32_t value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(value, bytes.data());
    return bytes;
}

inline double Rms(const float* samples, size_t count)
{
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return count ? std::sqrt(sum / double(count)) : 0.0;
}

inline bool RunFFmpeg(const QStringList& arguments)
{
    QStringList all{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                    QStringLiteral("error")};
    all += arguments;
    return RunProcessCapture(FFmpeg::ExecutablePath(), all).exitCode == 0;
}

// A file decoded by FFmpeg into interleaved floats (empty on failure).
inline std::vector<float> DecodeWithFFmpeg(const QString& path, int channels)
{
    const TProcessOutput output = RunProcessCapture(
        FFmpeg::ExecutablePath(),
        {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-i"), path,
         QStringLiteral("-ac"), QString::number(channels), QStringLiteral("-f"), QStringLiteral("f32le"),
         QStringLiteral("-")});
    if (output.exitCode != 0)
        return {};
    std::vector<float> samples(size_t(output.standardOutput.size()) / sizeof(float));
    std::memcpy(samples.data(), output.standardOutput.constData(), samples.size() * sizeof(float));
    return samples;
}

// A file decoded by FFmpeg into interleaved samples of the layout the
// entries deliver for that depth (8-bit unsigned, 16/24/32-bit little-endian
// integers, 32-bit float); empty on failure.
inline QByteArray DecodeRawWithFFmpeg(const QString& path, int32_t bitsPerSample)
{
    const char* format = bitsPerSample == 8 ? "u8"
        : bitsPerSample == 16               ? "s16le"
        : bitsPerSample == 24               ? "s24le"
        : bitsPerSample == 32               ? "s32le"
                                            : "f32le";
    const TProcessOutput output = RunProcessCapture(
        FFmpeg::ExecutablePath(), {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                   QStringLiteral("-i"), path, QStringLiteral("-f"), QString::fromLatin1(format),
                                   QStringLiteral("-")});
    return output.exitCode == 0 ? output.standardOutput : QByteArray();
}

// An entry outside the registry, filled by its entry function with the
// file layer's host information.
inline std::unique_ptr<TFileFormatEntry> MakeEntry(FIO_InitFunction function, int32_t index = 0)
{
    auto entry = std::make_unique<TFileFormatEntry>();
    const FIO_THostInfo host = MakeFioHostInfo();
    if (function(index, &host, &entry->info) == 0)
        return nullptr;
    return entry;
}

// Interleaved samples of any decoded layout as floats of full scale 1.
inline std::vector<float> DecodedToFloat(const std::vector<char>& bytes, int32_t bitsPerSample)
{
    std::vector<float> samples;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    switch (bitsPerSample) {
    case 8:
        for (size_t i = 0; i < bytes.size(); ++i)
            samples.push_back((float(data[i]) - 128.0f) / 128.0f);
        break;
    case 16:
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            samples.push_back(float(int16_t(data[i] | (data[i + 1] << 8))) / 32768.0f);
        break;
    case 24:
        for (size_t i = 0; i + 2 < bytes.size(); i += 3) {
            const int32_t value = int32_t(uint32_t(data[i]) << 8 | uint32_t(data[i + 1]) << 16
                                          | uint32_t(data[i + 2]) << 24) >> 8;
            samples.push_back(float(value) / 8388608.0f);
        }
        break;
    case 32:
        for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
            int32_t value;
            std::memcpy(&value, data + i, 4);
            samples.push_back(float(double(value) / 2147483648.0));
        }
        break;
    case -32:
        samples.resize(bytes.size() / 4);
        std::memcpy(samples.data(), data, samples.size() * 4);
        break;
    default:
        break;
    }
    return samples;
}

inline int32_t BytesPerSampleOf(int32_t bitsPerSample)
{
    return bitsPerSample < 0 ? -bitsPerSample / 8 : (bitsPerSample + 7) / 8;
}

// What the host's reading order through an entry gave.
struct TDecodedFile
{
    int32_t propertiesResult = -1;
    TFIO_FileProperties properties;
    bool opened = false;
    int32_t lastRead = 0; // 0 at a clean end, negative after an error
    double progress = -1.0;
    int32_t largestRead = 0;
    std::vector<float> samples; // interleaved
    QByteArray raw; // the bytes as the entry delivered them
};

// getProperties on a host file, then openRead (by path or host file),
// read until 0 or an error, closeRead.
inline TDecodedFile DecodeThroughEntrySlots(const TFileFormatEntry& entry, const QString& path,
                                            uint32_t framesPerCall = 4096)
{
    TDecodedFile result;
    TFile host(path, TFileOpenMode(EOpenFlag::Read));
    IFile* hostFile = &host;
    TRiffStreamInfo stream;
    result.propertiesResult =
        entry.info.readProperties(reinterpret_cast<FIO_HostFile*>(hostFile), &result.properties, &stream);
    if (result.propertiesResult != 0)
        return result;
    const QByteArray utf8 = path.toUtf8();
    void* handle = entry.opensByPath() ? entry.info.openDecoder(utf8.constData(), &result.properties, 0)
                                       : entry.info.openDecoder(hostFile, &result.properties, 0);
    result.opened = handle != nullptr;
    if (!handle)
        return result;
    const int32_t frameBytes = BytesPerSampleOf(result.properties.bitsPerSample) * result.properties.channels;
    std::vector<char> block(size_t(framesPerCall) * size_t(std::max(frameBytes, 1)));
    std::vector<char> all;
    for (int guard = 0; guard < 10000000; ++guard) {
        const int32_t got = ReadSlot(entry.info)(handle, block.data(), framesPerCall, &result.progress, INT_MAX);
        result.lastRead = got;
        if (got <= 0)
            break;
        result.largestRead = std::max(result.largestRead, got);
        all.insert(all.end(), block.begin(), block.begin() + int64_t(got) * frameBytes);
    }
    CloseReadSlot(entry.info)(handle);
    result.samples = DecodedToFloat(all, result.properties.bitsPerSample);
    result.raw = QByteArray(all.data(), qsizetype(all.size()));
    return result;
}

// The host's writing order (the file output task's TEntryWriter) over
// interleaved floats in blocks; false with the writer's message on failure.
inline bool WriteThroughHost(const TFileFormatEntry& entry, const TFIO_FileProperties& properties, const QString& path,
                             const std::vector<float>& interleaved, int32_t blockFrames, QString* error = nullptr)
{
    const int32_t channels = properties.channels;
    // Entries that write by path open the file themselves.
    std::unique_ptr<TFileSink> sink;
    if (!FIO_WritesByPath(entry, &properties))
        sink = std::make_unique<TFileSink>(path);
    TEntryWriter writer(entry, properties);
    bool ok = writer.open(path, sink.get());
    const int64_t frames = channels > 0 ? int64_t(interleaved.size()) / channels : 0;
    std::vector<std::vector<double>> planar(size_t(std::max(channels, 0)));
    std::vector<const double*> pointers(planar.size());
    for (int64_t done = 0; ok && done < frames;) {
        const int32_t count = int32_t(std::min<int64_t>(blockFrames, frames - done));
        for (int32_t c = 0; c < channels; ++c) {
            planar[size_t(c)].resize(size_t(count));
            for (int32_t i = 0; i < count; ++i)
                planar[size_t(c)][size_t(i)] = interleaved[size_t((done + i) * channels + c)];
            pointers[size_t(c)] = planar[size_t(c)].data();
        }
        ok = writer.write(pointers.data(), count);
        done += count;
    }
    if (ok)
        ok = writer.finish();
    if (sink)
        sink->close();
    if (error)
        *error = writer.errorText();
    return ok;
}

// The largest difference between two runs of samples over their common
// length.
inline double LargestDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double largest = 0.0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, double(std::abs(a[i] - b[i])));
    return largest;
}

// Signal-to-noise ratio in dB of decoded against the input over the middle
// half (away from the codec's edges).
inline double MiddleSnr(const std::vector<float>& input, const std::vector<float>& decoded)
{
    const size_t from = input.size() / 4;
    const size_t to = std::min(decoded.size(), input.size() * 3 / 4);
    if (to <= from)
        return -1000.0;
    double signal = 0.0, error = 0.0;
    for (size_t i = from; i < to; ++i) {
        signal += double(input[i]) * input[i];
        error += double(decoded[i] - input[i]) * (decoded[i] - input[i]);
    }
    return 10 * std::log10(signal / std::max(error, 1e-30));
}

// FFmpeg's text about a file (its tags among it).
inline QString MediaInfo(const QString& path)
{
    return FFmpeg::GetMediaInfoText(path);
}

// A test signal made by FFmpeg into a file: a sine of that frequency at
// -6 dBFS, channels and rate given, with the codec options after it.
inline bool MakeFileWithFFmpeg(const QString& path, const QStringList& codecOptions, double seconds = 1.0,
                               int rate = 44100, int channels = 2, double frequency = 1000.0)
{
    QStringList arguments{"-f",
                          "lavfi",
                          "-i",
                          QStringLiteral("sine=frequency=%1:sample_rate=%2:duration=%3").arg(frequency).arg(rate).arg(seconds),
                          "-af",
                          "volume=-6dB",
                          "-ac",
                          QString::number(channels)};
    arguments += codecOptions;
    arguments << "-y" << path;
    return RunFFmpeg(arguments);
}

// A temporary folder for the tests that make or check files with FFmpeg;
// skipped where the program is missing.
class TFFmpegFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        if (FFmpeg::ExecutablePath().isEmpty())
            GTEST_SKIP() << "no ffmpeg program";
    }
    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir m_dir;
};

// The same with a fresh entry of one format.
template <FIO_InitFunction EntryFunction>
class TEntryFilesTest : public TFFmpegFilesTest
{
protected:
    void SetUp() override
    {
        TFFmpegFilesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_entry = MakeEntry(EntryFunction);
        ASSERT_TRUE(m_entry);
    }

    std::unique_ptr<TFileFormatEntry> m_entry;
};

// ---- Debian's reference programs of the lossless and Xiph codecs (flac,
// wavpack, vorbis-tools, opus-tools) as the outside tools that make and
// check files, and the Wave files they read and write.

#include <QtCore/QStandardPaths>

#include <initializer_list>
#include <string>

// Where a reference program is; empty when it is not installed.
inline QString ReferenceToolPath(const QString& program)
{
    return QStandardPaths::findExecutable(program);
}

// Runs a reference program directly with its arguments; a failure names the
// command and carries the program's exit code and error output.
inline ::testing::AssertionResult RunReferenceTool(const QString& program, const QStringList& arguments)
{
    const QString executable = ReferenceToolPath(program);
    if (executable.isEmpty())
        return ::testing::AssertionFailure() << program.toStdString() << " is not installed";
    const TProcessOutput output = RunProcessCapture(executable, arguments);
    if (output.exitCode == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (program + u' ' + arguments.join(u' ')).toStdString() << " ended with "
                                         << output.exitCode << ": " << output.standardError.toStdString();
}

// The samples of a Wave file, in the layout the entries deliver for the
// depth (8-bit unsigned, 16/24/32-bit little-endian integers, -32 for
// 32-bit floats).
struct TWaveData
{
    int32_t channels = 0; // 0: not a Wave file this reader understands
    int32_t sampleRate = 0;
    int32_t bitsPerSample = 0;
    QByteArray samples;

    int64_t frames() const
    {
        const int64_t frameBytes = int64_t(BytesPerSampleOf(bitsPerSample)) * channels;
        return frameBytes > 0 ? samples.size() / frameBytes : 0;
    }
};

// Interleaved floats as samples of a depth in that layout, rounded to the
// nearest step and kept inside full scale.
inline QByteArray SamplesOfDepth(const std::vector<float>& interleaved, int32_t bitsPerSample)
{
    QByteArray bytes;
    if (bitsPerSample == -32) {
        bytes.resize(qsizetype(interleaved.size() * 4));
        std::memcpy(bytes.data(), interleaved.data(), size_t(bytes.size()));
        return bytes;
    }
    const int32_t width = BytesPerSampleOf(bitsPerSample);
    const double scale = std::ldexp(1.0, bitsPerSample - 1);
    bytes.reserve(qsizetype(interleaved.size()) * width);
    for (const float sample : interleaved) {
        int64_t value = std::clamp<int64_t>(std::llround(double(sample) * scale), int64_t(-scale), int64_t(scale) - 1);
        if (bitsPerSample == 8)
            value += 128;
        for (int32_t b = 0; b < width; ++b)
            bytes.append(char(uint64_t(value) >> (8 * b)));
    }
    return bytes;
}

// A Wave file of the samples: the plain header for mono and stereo up to
// 16 bits, the extensible one (with the usual speaker mask) otherwise, as
// the reference programs expect.
inline QByteArray WaveFileBytes(const TWaveData& wave)
{
    const auto le = [](QByteArray& bytes, uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
    };
    const bool isFloat = wave.bitsPerSample < 0;
    const uint32_t bits = uint32_t(BytesPerSampleOf(wave.bitsPerSample) * 8);
    const uint32_t align = uint32_t(BytesPerSampleOf(wave.bitsPerSample) * wave.channels);
    const bool extensible = wave.channels > 2 || bits > 16;
    const uint32_t formatTag = isFloat ? 3 : 1;
    QByteArray format;
    le(format, extensible ? 0xFFFE : formatTag, 2);
    le(format, uint32_t(wave.channels), 2);
    le(format, uint32_t(wave.sampleRate), 4);
    le(format, uint32_t(wave.sampleRate) * align, 4);
    le(format, align, 2);
    le(format, bits, 2);
    if (extensible) {
        le(format, 22, 2);
        le(format, bits, 2);
        const uint32_t masks[] = {0, 0x4, 0x3, 0x7, 0x33, 0x37, 0x3F, 0x13F, 0x63F};
        le(format, wave.channels < 9 ? masks[wave.channels] : 0, 4);
        le(format, formatTag, 2);
        format += QByteArray::fromHex("000000001000800000aa00389b71");
    }
    QByteArray bytes("RIFF");
    le(bytes, uint32_t(4 + 8 + format.size() + 8 + wave.samples.size() + (wave.samples.size() & 1)), 4);
    bytes += "WAVEfmt ";
    le(bytes, uint32_t(format.size()), 4);
    bytes += format;
    bytes += "data";
    le(bytes, uint32_t(wave.samples.size()), 4);
    bytes += wave.samples;
    if (wave.samples.size() & 1)
        bytes.append('\0');
    return bytes;
}

// The format and samples of a Wave file a reference program wrote;
// channels 0 when it is not one.
inline TWaveData ReadWaveFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const auto le = [&bytes](qsizetype at, int size) {
        uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | uint8_t(bytes[at + i]);
        return value;
    };
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return {};
    TWaveData wave;
    bool formatSeen = false;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = std::min<qsizetype>(le(at + 4, 4), bytes.size() - at - 8);
        if (id == "fmt " && size >= 16) {
            uint32_t tag = le(at + 8, 2);
            if (tag == 0xFFFE && size >= 26)
                tag = le(at + 8 + 24, 2);
            const int32_t bits = int32_t(le(at + 8 + 14, 2));
            wave.channels = int32_t(le(at + 8 + 2, 2));
            wave.sampleRate = int32_t(le(at + 8 + 4, 4));
            wave.bitsPerSample = tag == 3 ? -bits : bits;
            formatSeen = tag == 1 || (tag == 3 && bits == 32);
        } else if (id == "data") {
            wave.samples = bytes.mid(at + 8, size);
        }
        at += 8 + size + (size & 1);
    }
    return formatSeen ? wave : TWaveData();
}

// A reference program a test needs and the Debian package that holds it.
struct TReferenceTool
{
    const char* program;
    const char* package;
};

// A temporary folder and a fresh entry of one format for the tests that
// make or check files with reference programs. The programs are part of
// the test set-up (tools/install-deps.sh installs them): a missing one
// fails the test and names its package, so no check goes quietly unrun.
template <FIO_InitFunction EntryFunction>
class TReferenceToolFilesTest : public ::testing::Test
{
protected:
    explicit TReferenceToolFilesTest(std::initializer_list<TReferenceTool> tools)
        : m_tools(tools)
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const TReferenceTool& tool : m_tools) {
            ASSERT_FALSE(ReferenceToolPath(QString::fromUtf8(tool.program)).isEmpty())
                << "the program " << tool.program << " is missing: install the Debian package " << tool.package
                << " (tools/install-deps.sh does)";
        }
        m_entry = MakeEntry(EntryFunction);
        ASSERT_TRUE(m_entry);
    }

    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    // The samples written as a Wave file in the folder, for a program to read.
    QString sourceWave(const TWaveData& wave, const char* name = "source.wav") const
    {
        QFile file(path(name));
        const QByteArray bytes = WaveFileBytes(wave);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return file.fileName();
    }

    std::vector<TReferenceTool> m_tools;
    QTemporaryDir m_dir;
    std::unique_ptr<TFileFormatEntry> m_entry;
};

// The normalised correlation of decoded against the input over the middle
// half: near 1 for the same waveform at any level, near 0 for a swapped
// channel or a shift of a quarter period.
inline double MiddleCorrelation(const std::vector<float>& input, const std::vector<float>& decoded)
{
    const size_t from = input.size() / 4;
    const size_t to = std::min(decoded.size(), input.size() * 3 / 4);
    double both = 0.0, inputEnergy = 0.0, decodedEnergy = 0.0;
    for (size_t i = from; i < to; ++i) {
        both += double(input[i]) * decoded[i];
        inputEnergy += double(input[i]) * input[i];
        decodedEnergy += double(decoded[i]) * decoded[i];
    }
    return to > from && inputEnergy > 0 && decodedEnergy > 0 ? both / std::sqrt(inputEnergy * decodedEnergy) : 0.0;
}

inline double LevelDb(const std::vector<float>& samples)
{
    return 20 * std::log10(std::max(Rms(samples.data(), samples.size()), 1e-12));
}

// The samples of a Wave file as interleaved floats of full scale 1.
inline std::vector<float> FloatsOfWave(const TWaveData& wave)
{
    return DecodedToFloat(std::vector<char>(wave.samples.cbegin(), wave.samples.cend()), wave.bitsPerSample);
}

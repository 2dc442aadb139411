// MP3 encoding and decoding through the entry against the libraries' own
// direct calls on the same signal (lame_encode_buffer, mpg123 feed and
// read) and against the lame and mpg123 programs on the same file, and the
// program's Layer II encoder against FFmpeg's and the twolame program. The
// programs run in a process of their own per iteration, so their wall time
// includes the start; the entry's times are the ones beside them.

#include "source/audio_files/formats/file_format_registry.h"
#include "source/codecs/ffmpeg/ffmpeg_runner.h"
#include "source/codecs/mp2/mp2_codec_entries.h"
#include "source/codecs/mp3/mp3_encoder_backends.h"
#include "source/codecs/mp3/mp3_entry.h"
#include "source/codecs/mp3/mp3_reading.h"
#include "source/codecs/mp3/mp3_settings.h"
#include "source/codecs/mp3/mp3_writing.h"
#include "source/codecs/properties_fields.h"
#include "foundation/files/file.h"
#include "foundation/system/process_runner.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <benchmark/benchmark.h>
#include <lame/lame.h>
#include <mpg123.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 5;

std::vector<float> Signal()
{
    std::vector<float> samples(size_t(kRate) * kSeconds * 2);
    for (size_t i = 0; i < samples.size() / 2; ++i) {
        const double t = double(i) / kRate;
        samples[2 * i] = float(0.3 * std::sin(2 * std::numbers::pi * 440 * t) + 0.1 * std::sin(2 * std::numbers::pi * 5000 * t));
        samples[2 * i + 1] = float(0.3 * std::sin(2 * std::numbers::pi * 660 * t));
    }
    return samples;
}

// A folder for the files the programs read and write, beside this program
// rather than in the system's temporary folder.
QString BenchFolderTemplate()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/kz-mpeg-bench-XXXXXX");
}

// The signal as a 16-bit Wave file, the input the programs take.
bool WriteWave(const QString& path, const std::vector<float>& samples)
{
    const auto le = [](QByteArray& bytes, uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
    };
    QByteArray bytes("RIFF");
    le(bytes, uint32_t(36 + samples.size() * 2), 4);
    bytes += "WAVEfmt ";
    le(bytes, 16, 4);
    le(bytes, 1, 2);
    le(bytes, 2, 2);
    le(bytes, kRate, 4);
    le(bytes, kRate * 4, 4);
    le(bytes, 4, 2);
    le(bytes, 16, 2);
    bytes += "data";
    le(bytes, uint32_t(samples.size() * 2), 4);
    for (const float sample : samples)
        le(bytes, uint32_t(uint16_t(int16_t(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f)))), 2);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool WriteBytes(const QString& path, const std::vector<uint8_t>& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly)
           && file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
}

// Runs one of Debian's reference programs per iteration on the same file;
// skipped with the package's name when it is not installed. The work is
// another process's, so its benchmarks count wall time (UseRealTime).
void RunProgramLoop(benchmark::State& state, const char* program, const char* package, const QStringList& arguments,
                    int64_t frames)
{
    const QString executable = QStandardPaths::findExecutable(QString::fromLatin1(program));
    if (executable.isEmpty()) {
        state.SkipWithError((std::string(program) + " is missing: install the Debian package " + package).c_str());
        return;
    }
    for (auto _ : state) {
        const TProcessOutput output = RunProcessCapture(executable, arguments);
        if (output.exitCode != 0) {
            state.SkipWithError((std::string(program) + " failed: " + output.standardError.toStdString()).c_str());
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}

// Runs an encoder program per iteration on the signal written as a Wave
// file; the options come before the input and output paths.
void RunEncoderProgramLoop(benchmark::State& state, const char* program, const char* package, QStringList options,
                           const QString& outputName)
{
    QTemporaryDir dir(BenchFolderTemplate());
    const std::vector<float> samples = Signal();
    const QString wave = dir.filePath(QStringLiteral("in.wav"));
    if (!dir.isValid() || !WriteWave(wave, samples)) {
        state.SkipWithError("no folder for the files");
        return;
    }
    options << wave << dir.filePath(outputName);
    RunProgramLoop(state, program, package, options, int64_t(samples.size() / 2));
}

// A sink that keeps the bytes in memory.
class TMemorySink final : public IFioOutputStream
{
public:
    int64_t write(int64_t position, const void* data, int64_t count) override
    {
        if (bytes.size() < size_t(position + count))
            bytes.resize(size_t(position + count));
        std::memcpy(bytes.data() + position, data, size_t(count));
        return 0;
    }
    int64_t readBack(int64_t position, void* buffer, int64_t count) override
    {
        std::memcpy(buffer, bytes.data() + position, size_t(count));
        return count;
    }
    int64_t flush(int64_t, int64_t) override { return 0; }
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> EncodeThroughEntry(const std::vector<float>& samples)
{
    TFIO_FileProperties properties;
    properties.channels = 2;
    properties.sampleRate = kRate;
    Settings(properties) = TMp3EncoderSettings().toBytes();
    TMemorySink sink;
    void* writer = Mp3OpenWrite(&sink, &properties, nullptr, &sink);
    if (!writer)
        return {};
    int32_t done = 0;
    Mp3Write(writer, samples.data(), int32_t(samples.size() / 2), &done, nullptr, nullptr);
    int64_t bytes = 0;
    CB_EndEncoding(writer, int64_t(samples.size() / 2), &bytes, nullptr);
    return sink.bytes;
}

void Mp3EncodeThroughEntry(benchmark::State& state)
{
    FIO_THostInfo host = MakeFioHostInfo();
    TFIO_PluginInfo info;
    Mp3FileFormatEntry(0, &host, &info);
    const std::vector<float> samples = Signal();
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeThroughEntry(samples));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(samples.size() / 2));
}
BENCHMARK(Mp3EncodeThroughEntry)->Unit(benchmark::kMillisecond);

void Mp3EncodeLameDirect(benchmark::State& state)
{
    const std::vector<float> samples = Signal();
    std::vector<short> left(samples.size() / 2), right(samples.size() / 2);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = short(samples[2 * i] * 32767);
        right[i] = short(samples[2 * i + 1] * 32767);
    }
    std::vector<unsigned char> output(left.size() * 5 / 4 + 7200);
    for (auto _ : state) {
        lame_global_flags* flags = lame_init();
        lame_set_in_samplerate(flags, kRate);
        lame_set_brate(flags, 128);
        lame_set_quality(flags, 5);
        lame_init_params(flags);
        int bytes = lame_encode_buffer(flags, left.data(), right.data(), int(left.size()), output.data(),
                                       int(output.size()));
        bytes += lame_encode_flush(flags, output.data() + bytes, int(output.size()) - bytes);
        benchmark::DoNotOptimize(bytes);
        lame_close(flags);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(left.size()));
}
BENCHMARK(Mp3EncodeLameDirect)->Unit(benchmark::kMillisecond);

void Mp3DecodeMpg123Direct(benchmark::State& state)
{
    const std::vector<uint8_t> file = EncodeThroughEntry(Signal());
    mpg123_init();
    std::vector<float> output(1152 * 2 * 4);
    for (auto _ : state) {
        mpg123_handle* handle = mpg123_new(nullptr, nullptr);
        mpg123_param(handle, MPG123_FLAGS, MPG123_QUIET, 0.0);
        mpg123_format_none(handle);
        mpg123_format(handle, kRate, MPG123_STEREO, MPG123_ENC_FLOAT_32);
        mpg123_open_feed(handle);
        mpg123_feed(handle, file.data(), file.size());
        size_t done = 0;
        size_t total = 0;
        int result = MPG123_OK;
        while (result != MPG123_NEED_MORE && result != MPG123_DONE && result != MPG123_ERR) {
            result = mpg123_read(handle, reinterpret_cast<unsigned char*>(output.data()), output.size() * 4, &done);
            total += done;
        }
        benchmark::DoNotOptimize(total);
        mpg123_delete(handle);
    }
}
BENCHMARK(Mp3DecodeMpg123Direct)->Unit(benchmark::kMillisecond);

// The lame program on the signal as a Wave file, at the entry's default
// 128 kbit/s constant rate.
void Mp3EncodeLameProgram(benchmark::State& state)
{
    RunEncoderProgramLoop(state, "lame", "lame", {"--quiet", "--noreplaygain", "-b", "128"},
                          QStringLiteral("out.mp3"));
}
BENCHMARK(Mp3EncodeLameProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

// The entry's reading order over the file our writer made, the same file
// the mpg123 program decodes below.
void Mp3DecodeThroughEntry(benchmark::State& state)
{
    FIO_THostInfo host = MakeFioHostInfo();
    TFIO_PluginInfo info;
    Mp3FileFormatEntry(0, &host, &info);
    QTemporaryDir dir(BenchFolderTemplate());
    const QString path = dir.filePath(QStringLiteral("ours.mp3"));
    if (!dir.isValid() || !WriteBytes(path, EncodeThroughEntry(Signal()))) {
        state.SkipWithError("no folder for the files");
        return;
    }
    std::vector<float> block(4096 * 2);
    int64_t frames = 0;
    for (auto _ : state) {
        TFile file(path, TFileOpenMode(EOpenFlag::Read));
        IFile* hostFile = &file;
        auto* handle = reinterpret_cast<FIO_HostFile*>(hostFile);
        TFIO_FileProperties properties;
        if (Mp3GetProperties(handle, &properties, nullptr) != 0) {
            state.SkipWithError("the entry cannot read its own file");
            return;
        }
        void* reader = Mp3OpenRead(handle, &properties, 0);
        double progress = 0.0;
        frames = 0;
        for (int32_t got = 1; reader && got > 0;) {
            got = Mp3Read(reader, reinterpret_cast<char*>(block.data()), 4096, &progress, INT_MAX);
            frames += std::max(got, 0);
        }
        if (reader)
            Mp3CloseRead(reader);
        benchmark::DoNotOptimize(frames);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}
BENCHMARK(Mp3DecodeThroughEntry)->Unit(benchmark::kMillisecond);

void Mp3DecodeMpg123Program(benchmark::State& state)
{
    QTemporaryDir dir(BenchFolderTemplate());
    const std::vector<float> samples = Signal();
    const QString path = dir.filePath(QStringLiteral("ours.mp3"));
    if (!dir.isValid() || !WriteBytes(path, EncodeThroughEntry(samples))) {
        state.SkipWithError("no folder for the files");
        return;
    }
    RunProgramLoop(state, "mpg123", "mpg123", {"--quiet", "-w", dir.filePath(QStringLiteral("out.wav")), path},
                   int64_t(samples.size() / 2));
}
BENCHMARK(Mp3DecodeMpg123Program)->Unit(benchmark::kMillisecond)->UseRealTime();

void Mp2EncodeOwn(benchmark::State& state)
{
    const std::vector<float> samples = Signal();
    TMp2EncoderSettings settings;
    std::vector<uint8_t> output(18432);
    for (auto _ : state) {
        TMp2EncoderState* encoder = Mp2Enc_Create(2, kRate, settings);
        const int32_t bytes = int32_t(samples.size() * 4);
        int32_t offset = 0;
        while (offset < bytes) {
            int32_t consumed = 0;
            Mp2Enc_Encode(encoder, samples.data() + offset / 4, bytes - offset, &consumed, output.data(), 18432);
            offset += consumed;
        }
        int32_t consumed = 0;
        while (Mp2Enc_Encode(encoder, nullptr, 0, &consumed, output.data(), 18432) > 0) {
        }
        Mp2Enc_Free(encoder);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(samples.size() / 2));
}
BENCHMARK(Mp2EncodeOwn)->Unit(benchmark::kMillisecond);

// FFmpeg's Layer II encoder on the same signal, process start included.
void Mp2EncodeFFmpegProcess(benchmark::State& state)
{
    const QString program = FFmpeg::ExecutablePath();
    QTemporaryDir dir(BenchFolderTemplate());
    if (program.isEmpty() || !dir.isValid()) {
        state.SkipWithError("no ffmpeg program");
        return;
    }
    const std::vector<float> samples = Signal();
    const QString raw = dir.filePath(QStringLiteral("in.raw"));
    QFile file(raw);
    file.open(QIODevice::WriteOnly);
    file.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * 4));
    file.close();
    const QStringList arguments{"-nostdin", "-loglevel", "error", "-f", "f32le", "-ar", QString::number(kRate),
                                "-ac", "2", "-i", raw, "-c:a", "mp2", "-b:a", "192k", "-y",
                                dir.filePath(QStringLiteral("out.mp2"))};
    for (auto _ : state)
        benchmark::DoNotOptimize(RunProcessCapture(program, arguments).exitCode);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(samples.size() / 2));
}
BENCHMARK(Mp2EncodeFFmpegProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// The twolame program on the same signal as a Wave file, at the 192 kbit/s
// of our encoder's default settings.
void Mp2EncodeTwolameProgram(benchmark::State& state)
{
    RunEncoderProgramLoop(state, "twolame", "twolame", {"--quiet", "-b", "192"}, QStringLiteral("out.mp2"));
}
BENCHMARK(Mp2EncodeTwolameProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

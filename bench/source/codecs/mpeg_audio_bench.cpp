// MP3 encoding and decoding through the entry against the libraries' own
// direct calls on the same signal (lame_encode_buffer, mpg123 feed and
// read), and the program's Layer II encoder against FFmpeg's, which encodes
// the same signal in a process of its own.

#include "source/audio_files/formats/file_format_registry.h"
#include "source/codecs/ffmpeg/ffmpeg_runner.h"
#include "source/codecs/mp2/mp2_codec_entries.h"
#include "source/codecs/mp3/mp3_encoder_backends.h"
#include "source/codecs/mp3/mp3_entry.h"
#include "source/codecs/mp3/mp3_settings.h"
#include "source/codecs/mp3/mp3_writing.h"
#include "source/codecs/properties_fields.h"
#include "foundation/system/process_runner.h"

#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>
#include <lame/lame.h>
#include <mpg123.h>

#include <cmath>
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
    QTemporaryDir dir;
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
BENCHMARK(Mp2EncodeFFmpegProcess)->Unit(benchmark::kMillisecond);

} // namespace

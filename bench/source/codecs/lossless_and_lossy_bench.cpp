// FLAC, WavPack, Ogg Vorbis and Opus encoding and decoding through the
// entries (the host's writing order, the reading slots) beside the
// libraries' own direct calls, FFmpeg's program and the reference programs
// (flac, wavpack/wvunpack, oggenc/oggdec, opusenc/opusdec) on the same
// signal: stereo at 44.1 kHz, one minute of it unless KZ_BENCH_CODEC_SECONDS
// says otherwise (3600 for an hour). The programs' runs are timed on the
// wall clock, their start included.

#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_format_registry.h"
#include "source/codecs/codec_entry.h"
#include "source/codecs/entry_writing.h"
#include "source/codecs/ffmpeg/ffmpeg_runner.h"
#include "source/codecs/flac/flac_entry.h"
#include "source/codecs/ogg/ogg_vorbis_entry.h"
#include "source/codecs/opus/opus_entry.h"
#include "source/codecs/properties_fields.h"
#include "source/codecs/wavpack/wavpack_entry.h"
#include "foundation/files/file.h"
#include "foundation/system/process_runner.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>
#include <benchmark/benchmark.h>
#include <opusenc.h>
#include <opusfile.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>
#include <wavpack/wavpack.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kRate = 44100;
// At most three hours: the sample counts stay within int and the Wave
// file of the reference encoders within its 4 GiB.
const int kFrames = [] {
    const int seconds = qEnvironmentVariableIntValue("KZ_BENCH_CODEC_SECONDS");
    return kRate * (seconds > 0 ? std::min(seconds, 3 * 3600) : 60);
}();
constexpr int kBlock = 4096;

// Two tones and a little noise, interleaved.
const std::vector<float>& Signal()
{
    static const std::vector<float> samples = [] {
        std::vector<float> s(size_t(kFrames) * 2);
        uint32_t state = 1;
        for (int i = 0; i < kFrames; ++i) {
            const double t = double(i) / kRate;
            state = state * 1664525u + 1013904223u;
            const float noise = float((double(state >> 8) / double(1 << 24) - 0.5) * 0.02);
            s[size_t(2 * i)] = float(0.3 * std::sin(2 * std::numbers::pi * 440 * t)) + noise;
            s[size_t(2 * i + 1)] = float(0.25 * std::sin(2 * std::numbers::pi * 660 * t)) - noise;
        }
        return s;
    }();
    return samples;
}

std::vector<int32_t> SignalAsInt(int bits)
{
    const std::vector<float>& s = Signal();
    std::vector<int32_t> out(s.size());
    const double scale = double(1 << (bits - 1));
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = int32_t(std::lround(s[i] * (scale - 1)));
    return out;
}

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString PathOf(const char* name)
{
    return Folder().filePath(QString::fromUtf8(name));
}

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
        return m_file.seek(position) && m_file.write(static_cast<const char*>(data), count) == count ? 0 : -1;
    }
    int64_t readBack(int64_t, void*, int64_t) override { return 0; }
    int64_t flush(int64_t, int64_t) override { return 0; }

private:
    QFile m_file;
};

std::unique_ptr<TFileFormatEntry> EntryOf(FIO_InitFunction function)
{
    auto entry = std::make_unique<TFileFormatEntry>();
    const FIO_THostInfo host = MakeFioHostInfo();
    function(0, &host, &entry->info);
    return entry;
}

// The host's writing order over the signal, in blocks.
bool EncodeThroughEntry(FIO_InitFunction function, const QByteArray& settings, int32_t bits, const QString& path)
{
    const std::unique_ptr<TFileFormatEntry> entry = EntryOf(function);
    TFIO_FileProperties properties;
    properties.channels = 2;
    properties.sampleRate = kRate;
    properties.bitsPerSample = bits;
    Settings(properties) = settings;
    std::unique_ptr<TFileSink> sink;
    if (!FIO_WritesByPath(*entry, &properties))
        sink = std::make_unique<TFileSink>(path);
    TEntryWriter writer(*entry, properties);
    if (!writer.open(path, sink.get()))
        return false;
    const std::vector<float>& s = Signal();
    std::vector<double> left(kBlock), right(kBlock);
    const double* channels[] = {left.data(), right.data()};
    for (int done = 0; done < kFrames; done += kBlock) {
        const int count = std::min(kBlock, kFrames - done);
        for (int i = 0; i < count; ++i) {
            left[size_t(i)] = s[size_t(2 * (done + i))];
            right[size_t(i)] = s[size_t(2 * (done + i) + 1)];
        }
        if (!writer.write(channels, count))
            return false;
    }
    return writer.finish();
}

// getProperties, then every frame through the reading slots.
int64_t DecodeThroughEntry(FIO_InitFunction function, const QString& path)
{
    const std::unique_ptr<TFileFormatEntry> entry = EntryOf(function);
    TFile host(path, TFileOpenMode(EOpenFlag::Read));
    IFile* hostFile = &host;
    TFIO_FileProperties properties;
    TRiffStreamInfo stream;
    if (entry->info.readProperties(reinterpret_cast<FIO_HostFile*>(hostFile), &properties, &stream) != 0)
        return -1;
    const QByteArray utf8 = path.toUtf8();
    void* handle = entry->opensByPath() ? entry->info.openDecoder(utf8.constData(), &properties, 0)
                                        : entry->info.openDecoder(hostFile, &properties, 0);
    if (!handle)
        return -1;
    std::vector<char> buffer(size_t(kBlock) * 8 * size_t(properties.channels));
    int64_t frames = 0;
    double progress = 0.0;
    for (int32_t got; (got = ReadSlot(entry->info)(handle, buffer.data(), kBlock, &progress, INT_MAX)) > 0;)
        frames += got;
    CloseReadSlot(entry->info)(handle);
    return frames;
}

const QString& RawSignal()
{
    static const QString path = [] {
        const QString raw = PathOf("signal.raw");
        QFile file(raw);
        file.open(QIODevice::WriteOnly);
        file.write(reinterpret_cast<const char*>(Signal().data()), qint64(Signal().size() * 4));
        return raw;
    }();
    return path;
}

// The signal as a 16-bit Wave file, the input of the reference encoders.
const QString& SignalWave()
{
    static const QString path = [] {
        const auto le = [](QByteArray& bytes, uint32_t value, int size) {
            for (int i = 0; i < size; ++i)
                bytes.append(char((value >> (8 * i)) & 0xFF));
        };
        const std::vector<int32_t> samples = SignalAsInt(16);
        QByteArray bytes("RIFF");
        le(bytes, uint32_t(36 + samples.size() * 2), 4);
        bytes += "WAVEfmt ";
        const std::pair<int, int> format[] = {{16, 4}, {1, 2}, {2, 2}, {kRate, 4}, {kRate * 4, 4}, {4, 2}, {16, 2}};
        for (const auto& [value, size] : format)
            le(bytes, uint32_t(value), size);
        bytes += "data";
        le(bytes, uint32_t(samples.size() * 2), 4);
        bytes.reserve(bytes.size() + qsizetype(samples.size()) * 2);
        for (const int32_t sample : samples)
            le(bytes, uint32_t(sample), 2);
        const QString wave = PathOf("signal.wav");
        QFile file(wave);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return wave;
    }();
    return path;
}

// A reference program run directly inside the loop, as the user would run it.
void RunTool(benchmark::State& state, const char* program, const QStringList& arguments)
{
    const QString executable = QStandardPaths::findExecutable(QString::fromUtf8(program));
    if (executable.isEmpty()) {
        state.SkipWithError((std::string(program) + " is not installed").c_str());
        return;
    }
    for (auto _ : state) {
        if (RunProcessCapture(executable, arguments).exitCode != 0) {
            state.SkipWithError((std::string(program) + " failed").c_str());
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

void RunFFmpeg(benchmark::State& state, const QStringList& arguments)
{
    const QString program = FFmpeg::ExecutablePath();
    if (program.isEmpty()) {
        state.SkipWithError("no ffmpeg program");
        return;
    }
    QStringList all{"-nostdin", "-loglevel", "error"};
    all += arguments;
    for (auto _ : state)
        benchmark::DoNotOptimize(RunProcessCapture(program, all).exitCode);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

void FFmpegEncode(benchmark::State& state, const QStringList& codec, const char* output)
{
    QStringList arguments{"-f", "f32le", "-ar", QString::number(kRate), "-ac", "2", "-i", RawSignal()};
    arguments += codec;
    arguments << "-y" << PathOf(output);
    RunFFmpeg(state, arguments);
}

void FFmpegDecode(benchmark::State& state, const QString& input)
{
    RunFFmpeg(state, {"-i", input, "-f", "f32le", "-y", PathOf("decoded.raw")});
}

void EntryEncode(benchmark::State& state, FIO_InitFunction function, const QByteArray& settings, int32_t bits,
                 const char* output)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeThroughEntry(function, settings, bits, PathOf(output)));
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

void EntryDecode(benchmark::State& state, FIO_InitFunction function, const QString& input)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeThroughEntry(function, input));
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

// Files made once by the entries for the decoding runs.
QString Encoded(FIO_InitFunction function, const QByteArray& settings, int32_t bits, const char* name)
{
    const QString path = PathOf(name);
    if (!QFile::exists(path))
        EncodeThroughEntry(function, settings, bits, path);
    return path;
}

QString FlacFile()
{
    return Encoded(&FlacEntry, TFlacEncoderSettings().toBytes(), 16, "in.flac");
}
QString WavPackFile()
{
    return Encoded(&WavPackEntry, TWavPackSettings().toBytes(), 16, "in.wv");
}
QString VorbisFile()
{
    return Encoded(&OggVorbisEntry, TOggVorbisSettings().toBytes(), 16, "in.ogg");
}
QString OpusFile()
{
    return Encoded(&OpusEntry, TOpusSettings().toBytes(), 16, "in.opus");
}

// ---- FLAC

void FlacEncodeEntry(benchmark::State& state)
{
    EntryEncode(state, &FlacEntry, TFlacEncoderSettings().toBytes(), 16, "out.flac");
}
BENCHMARK(FlacEncodeEntry)->Unit(benchmark::kMillisecond);

void FlacEncodeLibrary(benchmark::State& state)
{
    const std::vector<int32_t> samples = SignalAsInt(16);
    const QByteArray path = PathOf("direct.flac").toUtf8();
    for (auto _ : state) {
        FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
        FLAC__stream_encoder_set_channels(encoder, 2);
        FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
        FLAC__stream_encoder_set_sample_rate(encoder, kRate);
        FLAC__stream_encoder_set_compression_level(encoder, 5);
        FLAC__stream_encoder_init_file(encoder, path.constData(), nullptr, nullptr);
        FLAC__stream_encoder_process_interleaved(encoder, samples.data(), kFrames);
        FLAC__stream_encoder_finish(encoder);
        FLAC__stream_encoder_delete(encoder);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(FlacEncodeLibrary)->Unit(benchmark::kMillisecond);

void FlacEncodeFFmpeg(benchmark::State& state)
{
    FFmpegEncode(state, {"-c:a", "flac", "-sample_fmt", "s16"}, "ffmpeg.flac");
}
BENCHMARK(FlacEncodeFFmpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void FlacEncodeTool(benchmark::State& state)
{
    RunTool(state, "flac", {"-s", "-f", "-5", "-o", PathOf("tool.flac"), SignalWave()});
}
BENCHMARK(FlacEncodeTool)->Unit(benchmark::kMillisecond)->UseRealTime();

void FlacDecodeEntry(benchmark::State& state)
{
    EntryDecode(state, &FlacEntry, FlacFile());
}
BENCHMARK(FlacDecodeEntry)->Unit(benchmark::kMillisecond);

FLAC__StreamDecoderWriteStatus CountFlacFrames(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                               const FLAC__int32* const[], void* client)
{
    *static_cast<int64_t*>(client) += frame->header.blocksize;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void FlacDecodeLibrary(benchmark::State& state)
{
    const QByteArray path = FlacFile().toUtf8();
    for (auto _ : state) {
        int64_t frames = 0;
        FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
        FLAC__stream_decoder_init_file(decoder, path.constData(), &CountFlacFrames, nullptr,
                                       [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {},
                                       &frames);
        FLAC__stream_decoder_process_until_end_of_stream(decoder);
        FLAC__stream_decoder_delete(decoder);
        benchmark::DoNotOptimize(frames);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(FlacDecodeLibrary)->Unit(benchmark::kMillisecond);

void FlacDecodeFFmpeg(benchmark::State& state)
{
    FFmpegDecode(state, FlacFile());
}
BENCHMARK(FlacDecodeFFmpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void FlacDecodeTool(benchmark::State& state)
{
    RunTool(state, "flac", {"-d", "-s", "-f", "-o", PathOf("decoded.wav"), FlacFile()});
}
BENCHMARK(FlacDecodeTool)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- WavPack

void WavPackEncodeEntry(benchmark::State& state)
{
    EntryEncode(state, &WavPackEntry, TWavPackSettings().toBytes(), 16, "out.wv");
}
BENCHMARK(WavPackEncodeEntry)->Unit(benchmark::kMillisecond);

int WriteWavPackBlock(void* id, void* data, int32_t count)
{
    return std::fwrite(data, 1, size_t(count), static_cast<FILE*>(id)) == size_t(count);
}

void WavPackEncodeLibrary(benchmark::State& state)
{
    std::vector<int32_t> samples = SignalAsInt(16);
    const QByteArray path = PathOf("direct.wv").toUtf8();
    for (auto _ : state) {
        FILE* file = std::fopen(path.constData(), "wb");
        WavpackContext* context = WavpackOpenFileOutput(&WriteWavPackBlock, file, nullptr);
        WavpackConfig config{};
        config.bits_per_sample = 16;
        config.bytes_per_sample = 2;
        config.num_channels = 2;
        config.channel_mask = 3;
        config.sample_rate = kRate;
        config.flags = CONFIG_HIGH_FLAG;
        WavpackSetConfiguration(context, &config, kFrames);
        WavpackPackInit(context);
        WavpackPackSamples(context, samples.data(), kFrames);
        WavpackFlushSamples(context);
        WavpackCloseFile(context);
        std::fclose(file);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(WavPackEncodeLibrary)->Unit(benchmark::kMillisecond);

void WavPackEncodeFFmpeg(benchmark::State& state)
{
    FFmpegEncode(state, {"-c:a", "wavpack", "-sample_fmt", "s16p"}, "ffmpeg.wv");
}
BENCHMARK(WavPackEncodeFFmpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

// -h: the high mode the entry's default settings choose.
void WavPackEncodeTool(benchmark::State& state)
{
    RunTool(state, "wavpack", {"-q", "-y", "-h", SignalWave(), "-o", PathOf("tool.wv")});
}
BENCHMARK(WavPackEncodeTool)->Unit(benchmark::kMillisecond)->UseRealTime();

void WavPackDecodeEntry(benchmark::State& state)
{
    EntryDecode(state, &WavPackEntry, WavPackFile());
}
BENCHMARK(WavPackDecodeEntry)->Unit(benchmark::kMillisecond);

void WavPackDecodeLibrary(benchmark::State& state)
{
    const QByteArray path = WavPackFile().toUtf8();
    std::vector<int32_t> buffer(size_t(kBlock) * 2);
    for (auto _ : state) {
        char error[80];
        WavpackContext* context = WavpackOpenFileInput(path.constData(), error, 0, 0);
        int64_t frames = 0;
        for (uint32_t got; (got = WavpackUnpackSamples(context, buffer.data(), kBlock)) > 0;)
            frames += got;
        WavpackCloseFile(context);
        benchmark::DoNotOptimize(frames);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(WavPackDecodeLibrary)->Unit(benchmark::kMillisecond);

void WavPackDecodeFFmpeg(benchmark::State& state)
{
    FFmpegDecode(state, WavPackFile());
}
BENCHMARK(WavPackDecodeFFmpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void WavPackDecodeTool(benchmark::State& state)
{
    RunTool(state, "wvunpack", {"-q", "-y", WavPackFile(), "-o", PathOf("decoded.wav")});
}
BENCHMARK(WavPackDecodeTool)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Ogg Vorbis

void VorbisEncodeEntry(benchmark::State& state)
{
    EntryEncode(state, &OggVorbisEntry, TOggVorbisSettings().toBytes(), 16, "out.ogg");
}
BENCHMARK(VorbisEncodeEntry)->Unit(benchmark::kMillisecond);

void VorbisEncodeLibrary(benchmark::State& state)
{
    const std::vector<float>& s = Signal();
    const QByteArray path = PathOf("direct.ogg").toUtf8();
    for (auto _ : state) {
        FILE* file = std::fopen(path.constData(), "wb");
        vorbis_info info;
        vorbis_info_init(&info);
        vorbis_encode_init_vbr(&info, 2, kRate, 0.6f);
        vorbis_comment comment;
        vorbis_comment_init(&comment);
        vorbis_dsp_state dsp;
        vorbis_block block;
        vorbis_analysis_init(&dsp, &info);
        vorbis_block_init(&dsp, &block);
        ogg_stream_state stream;
        ogg_stream_init(&stream, 1);
        ogg_packet header[3];
        vorbis_analysis_headerout(&dsp, &comment, &header[0], &header[1], &header[2]);
        for (ogg_packet& packet : header)
            ogg_stream_packetin(&stream, &packet);
        ogg_page page;
        while (ogg_stream_flush(&stream, &page)) {
            std::fwrite(page.header, 1, size_t(page.header_len), file);
            std::fwrite(page.body, 1, size_t(page.body_len), file);
        }
        const auto drain = [&] {
            while (vorbis_analysis_blockout(&dsp, &block) == 1) {
                vorbis_analysis(&block, nullptr);
                vorbis_bitrate_addblock(&block);
                ogg_packet packet;
                while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                    ogg_stream_packetin(&stream, &packet);
                    while (ogg_stream_pageout(&stream, &page)) {
                        std::fwrite(page.header, 1, size_t(page.header_len), file);
                        std::fwrite(page.body, 1, size_t(page.body_len), file);
                    }
                }
            }
        };
        for (int done = 0; done < kFrames; done += kBlock) {
            const int count = std::min(kBlock, kFrames - done);
            float** buffer = vorbis_analysis_buffer(&dsp, count);
            for (int i = 0; i < count; ++i) {
                buffer[0][i] = s[size_t(2 * (done + i))];
                buffer[1][i] = s[size_t(2 * (done + i) + 1)];
            }
            vorbis_analysis_wrote(&dsp, count);
            drain();
        }
        vorbis_analysis_wrote(&dsp, 0);
        drain();
        ogg_stream_clear(&stream);
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
        std::fclose(file);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(VorbisEncodeLibrary)->Unit(benchmark::kMillisecond);

void VorbisEncodeFFmpeg(benchmark::State& state)
{
    FFmpegEncode(state, {"-c:a", "libvorbis", "-q:a", "6"}, "ffmpeg.ogg");
}
BENCHMARK(VorbisEncodeFFmpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void VorbisEncodeTool(benchmark::State& state)
{
    RunTool(state, "oggenc", {"-Q", "-q", "6", "-o", PathOf("tool.ogg"), SignalWave()});
}
BENCHMARK(VorbisEncodeTool)->Unit(benchmark::kMillisecond)->UseRealTime();

void VorbisDecodeEntry(benchmark::State& state)
{
    EntryDecode(state, &OggVorbisEntry, VorbisFile());
}
BENCHMARK(VorbisDecodeEntry)->Unit(benchmark::kMillisecond);

void VorbisDecodeLibrary(benchmark::State& state)
{
    const QByteArray path = VorbisFile().toUtf8();
    std::vector<char> buffer(16384);
    for (auto _ : state) {
        OggVorbis_File file;
        ov_fopen(path.constData(), &file);
        int section = 0;
        int64_t bytes = 0;
        for (long got; (got = ov_read(&file, buffer.data(), int(buffer.size()), 0, 2, 1, &section)) > 0;)
            bytes += got;
        ov_clear(&file);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(VorbisDecodeLibrary)->Unit(benchmark::kMillisecond);

void VorbisDecodeFFmpeg(benchmark::State& state)
{
    FFmpegDecode(state, VorbisFile());
}
BENCHMARK(VorbisDecodeFFmpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void VorbisDecodeTool(benchmark::State& state)
{
    RunTool(state, "oggdec", {"-Q", "-o", PathOf("decoded.wav"), VorbisFile()});
}
BENCHMARK(VorbisDecodeTool)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Opus

void OpusEncodeEntry(benchmark::State& state)
{
    EntryEncode(state, &OpusEntry, TOpusSettings().toBytes(), 16, "out.opus");
}
BENCHMARK(OpusEncodeEntry)->Unit(benchmark::kMillisecond);

void OpusEncodeLibrary(benchmark::State& state)
{
    const std::vector<float>& s = Signal();
    const QByteArray path = PathOf("direct.opus").toUtf8();
    for (auto _ : state) {
        OggOpusComments* comments = ope_comments_create();
        int error = 0;
        OggOpusEnc* encoder = ope_encoder_create_file(path.constData(), comments, kRate, 2, 0, &error);
        ope_encoder_ctl(encoder, OPUS_SET_BITRATE(128000));
        ope_encoder_ctl(encoder, OPUS_SET_COMPLEXITY(6));
        ope_encoder_write_float(encoder, s.data(), kFrames);
        ope_encoder_drain(encoder);
        ope_encoder_destroy(encoder);
        ope_comments_destroy(comments);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(OpusEncodeLibrary)->Unit(benchmark::kMillisecond);

void OpusEncodeFFmpeg(benchmark::State& state)
{
    FFmpegEncode(state, {"-c:a", "libopus", "-b:a", "128k"}, "ffmpeg.opus");
}
BENCHMARK(OpusEncodeFFmpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void OpusEncodeTool(benchmark::State& state)
{
    RunTool(state, "opusenc", {"--quiet", "--bitrate", "128", "--comp", "6", SignalWave(), PathOf("tool.opus")});
}
BENCHMARK(OpusEncodeTool)->Unit(benchmark::kMillisecond)->UseRealTime();

void OpusDecodeEntry(benchmark::State& state)
{
    EntryDecode(state, &OpusEntry, OpusFile());
}
BENCHMARK(OpusDecodeEntry)->Unit(benchmark::kMillisecond);

void OpusDecodeLibrary(benchmark::State& state)
{
    const QByteArray path = OpusFile().toUtf8();
    std::vector<float> buffer(size_t(kBlock) * 2);
    for (auto _ : state) {
        int error = 0;
        OggOpusFile* file = op_open_file(path.constData(), &error);
        int64_t frames = 0;
        for (int got; (got = op_read_float(file, buffer.data(), int(buffer.size()), nullptr)) > 0;)
            frames += got;
        op_free(file);
        benchmark::DoNotOptimize(frames);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(OpusDecodeLibrary)->Unit(benchmark::kMillisecond);

void OpusDecodeFFmpeg(benchmark::State& state)
{
    FFmpegDecode(state, OpusFile());
}
BENCHMARK(OpusDecodeFFmpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

// At 48 kHz in floats, as the entry decodes: opusdec would otherwise
// resample back to the source's rate.
void OpusDecodeTool(benchmark::State& state)
{
    RunTool(state, "opusdec", {"--quiet", "--rate", "48000", "--float", OpusFile(), PathOf("decoded.wav")});
}
BENCHMARK(OpusDecodeTool)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

#include "source/codecs/wma/wm_runtime.h"

#include "source/codecs/ffmpeg/av_frames.h"
#include "source/codecs/wma/wm_attributes.h"
#include "source/codecs/wma/wm_reader.h"
#include "foundation/files/file.h"
#include "foundation/folders/temp_folders.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/path.h"
#include "foundation/text/any_string_view.h"

#include <QtCore/QFile>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

struct TWmWriterContext
{
    QString temporaryFolder;
    QString temporaryPath; // the first pass's PCM, for two passes
    int32_t passes = 1;
    bool preprocessingDone = false;
    std::unique_ptr<TFile> temporaryFile;
    int32_t largestBlock = 0;
    bool error = false;
    int32_t inputChannels = 0;
    int32_t inputBits = 16;
    int32_t blockAlign = 0;
    int64_t averageBytesPerSecond = 0;
    int64_t bytesWritten = 0; // PCM bytes of the current pass
    int64_t firstPassBytes = 0;

    AVFormatContext* format = nullptr;
    TAvCodecContextPtr codec;
    AVStream* stream = nullptr;
    SwrContext* resampler = nullptr;
    TAvFramePtr frame{av_frame_alloc()};
    TAvPacketPtr packet{av_packet_alloc()};
    std::vector<float> converted; // interleaved input as floats
    std::vector<std::vector<float>> pending; // output planes, less than one codec frame
    int64_t pts = 0;

    ~TWmWriterContext()
    {
        if (resampler)
            swr_free(&resampler);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

namespace {

struct TFFmpegWmaCodec
{
    AVCodecID id;
    int32_t formatTag;
    const char* name;
};

// The Windows Media Audio encoders of FFmpeg, the default (0x161) first.
constexpr TFFmpegWmaCodec kCodecs[] = {
    {AV_CODEC_ID_WMAV2, 0x161, "Windows Media Audio 2 (FFmpeg)"},
    {AV_CODEC_ID_WMAV1, 0x160, "Windows Media Audio 1 (FFmpeg)"},
};
constexpr int32_t kWmRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
constexpr int32_t kWmBitRates[] = {24000, 32000, 40000, 48000, 64000, 80000, 96000, 128000, 160000, 192000, 256000, 320000};

std::mutex g_mutex;
bool g_initialised = false;
TWmEntryPoints g_entryPoints;
QList<TWmCodecInfo> g_wmCodecs;

const TFFmpegWmaCodec* CodecOfTag(int32_t formatTag)
{
    for (const TFFmpegWmaCodec& codec : kCodecs) {
        if (codec.formatTag == formatTag)
            return &codec;
    }
    return nullptr;
}

bool WriteWmPackets(TWmWriterContext& context)
{
    for (;;) {
        const int result = avcodec_receive_packet(context.codec.get(), context.packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0)
            return false;
        av_packet_rescale_ts(context.packet.get(), context.codec->time_base, context.stream->time_base);
        context.packet->stream_index = context.stream->index;
        if (av_interleaved_write_frame(context.format, context.packet.get()) < 0)
            return false;
    }
}

// Sends whole codec frames of the pending planes (a shorter last one when
// flushing, padded with silence: the encoders take fixed frames).
bool SendPendingWm(TWmWriterContext& context, bool last)
{
    const int frameSize = context.codec->frame_size > 0 ? context.codec->frame_size : 2048;
    const int channels = context.codec->ch_layout.nb_channels;
    while (!context.pending.empty() && (context.pending[0].size() >= size_t(frameSize) || (last && !context.pending[0].empty()))) {
        const int count = int(std::min<size_t>(frameSize, context.pending[0].size()));
        av_frame_unref(context.frame.get());
        context.frame->nb_samples = frameSize;
        context.frame->format = context.codec->sample_fmt;
        context.frame->sample_rate = context.codec->sample_rate;
        if (av_channel_layout_copy(&context.frame->ch_layout, &context.codec->ch_layout) < 0
            || av_frame_get_buffer(context.frame.get(), 0) < 0)
            return false;
        for (int c = 0; c < channels; ++c) {
            auto* plane = reinterpret_cast<float*>(context.frame->extended_data[c]);
            std::copy(context.pending[size_t(c)].begin(), context.pending[size_t(c)].begin() + count, plane);
            std::fill(plane + count, plane + frameSize, 0.0f);
            context.pending[size_t(c)].erase(context.pending[size_t(c)].begin(),
                                             context.pending[size_t(c)].begin() + count);
        }
        context.frame->pts = context.pts;
        context.pts += frameSize;
        if (avcodec_send_frame(context.codec.get(), context.frame.get()) < 0 || !WriteWmPackets(context))
            return false;
    }
    return true;
}

// Input PCM (interleaved 16 or 24-bit) through the resampler into the
// pending planes of the output format.
bool EncodeBlock(TWmWriterContext& context, const uint8_t* bytes, int32_t count)
{
    const int32_t samples = count / (context.inputBits / 8);
    const int32_t frames = samples / context.inputChannels;
    context.converted.resize(size_t(samples));
    for (int32_t i = 0; i < samples; ++i) {
        if (context.inputBits == 16) {
            int16_t value;
            std::memcpy(&value, bytes + 2 * i, 2);
            context.converted[size_t(i)] = float(value) / 32768.0f;
        } else {
            const int32_t value = int32_t(uint32_t(bytes[3 * i]) << 8 | uint32_t(bytes[3 * i + 1]) << 16
                                          | uint32_t(bytes[3 * i + 2]) << 24)
                >> 8;
            context.converted[size_t(i)] = float(value) / 8388608.0f;
        }
    }
    const int outputChannels = context.codec->ch_layout.nb_channels;
    const int room = swr_get_out_samples(context.resampler, frames);
    if (room < 0)
        return false;
    std::vector<std::vector<float>> planes(static_cast<size_t>(outputChannels),
                                           std::vector<float>(static_cast<size_t>(room)));
    std::vector<uint8_t*> outputs(static_cast<size_t>(outputChannels));
    for (int c = 0; c < outputChannels; ++c)
        outputs[size_t(c)] = reinterpret_cast<uint8_t*>(planes[size_t(c)].data());
    const uint8_t* input[] = {reinterpret_cast<const uint8_t*>(context.converted.data())};
    const int produced = swr_convert(context.resampler, outputs.data(), room, frames > 0 ? input : nullptr, frames);
    if (produced < 0)
        return false;
    for (int c = 0; c < outputChannels; ++c)
        context.pending[size_t(c)].insert(context.pending[size_t(c)].end(), planes[size_t(c)].begin(),
                                          planes[size_t(c)].begin() + produced);
    return SendPendingWm(context, false);
}

// The ASF metadata of the request's tags: the attribute names FFmpeg's ASF
// muxer knows under its own names go by those.
AVDictionary* TagDictionary(const TWmWriteRequest& request)
{
    AVDictionary* dictionary = nullptr;
    for (qsizetype i = 0; i < request.tagKeys.size() && i < request.tagValues.size(); ++i) {
        if (request.tagValues[i].isEmpty())
            continue;
        const QByteArray key = WmAttributeStorageName(request.tagKeys[i]).toUtf8();
        av_dict_set(&dictionary, key.constData(), request.tagValues[i].toUtf8().constData(), 0);
    }
    return dictionary;
}

bool ReadFileInfoEntry(const QString& path, TFIO_FileProperties* properties, std::span<const TTagFieldRow> attributes)
{
    return WmReadFileInfo(path, properties, attributes);
}

} // namespace

int64_t WmPresentationTime(int64_t bytesWritten, int64_t averageBytesPerSecond)
{
    return averageBytesPerSecond > 0 ? bytesWritten * 10000000 / averageBytesPerSecond : 0;
}

bool WmInitRuntime(bool report)
{
    std::lock_guard lock(g_mutex);
    if (g_initialised)
        return true; // also after a failed first attempt: it is not repeated
    g_initialised = true;
    g_entryPoints.openWriter = &WmOpenWriter;
    g_entryPoints.closeWriter = &WmCloseWriter;
    g_entryPoints.writeSamples = &WmWriteSamples;
    g_entryPoints.openReader = &WmOpenReader;
    g_entryPoints.closeReader = &WmCloseReader;
    g_entryPoints.readFrames = &WmReadFrames;
    g_entryPoints.readFileInfo = &ReadFileInfoEntry;
    g_entryPoints.enumerateCodecs = &WmEnumerateCodecs;
    if (!WmEnumerateCodecs(g_wmCodecs)) {
        g_wmCodecs.clear();
        if (report)
            qCWarning(LogAudioFileFormat) << "The Windows Media codecs could not be listed.";
        return false;
    }
    return true;
}

void WmExitRuntime()
{
    std::lock_guard lock(g_mutex);
    g_wmCodecs.clear();
}

const TWmEntryPoints& WmEntryPoints()
{
    return g_entryPoints;
}

const QList<TWmCodecInfo>& WmCodecTable()
{
    return g_wmCodecs;
}

bool WmEnumerateCodecs(QList<TWmCodecInfo>& table)
{
    QuietFFmpegLibraries();
    table.clear();
    for (const TFFmpegWmaCodec& codec : kCodecs) {
        if (!avcodec_find_encoder(codec.id))
            continue;
        TWmCodecInfo info;
        info.name = QString::fromUtf8(codec.name);
        info.codecIndex = int32_t(table.size());
        for (const int32_t rate : kWmRates) {
            for (const int32_t channels : {1, 2}) {
                for (const int32_t bitRate : kWmBitRates) {
                    // Up to 4 bits a sample: more buys nothing at low rates.
                    if (int64_t(bitRate) > int64_t(rate) * channels * 4)
                        continue;
                    TWmCodecFormat format;
                    format.codecIndex = info.codecIndex;
                    format.formatIndex = int32_t(info.formats.size());
                    format.formatTag = codec.formatTag;
                    format.sampleRate = rate;
                    format.channels = channels;
                    format.bitsPerSample = 16;
                    format.bitRate = bitRate;
                    info.formats.append(format);
                    info.formatTag = codec.formatTag;
                }
            }
        }
        table.append(info);
    }
    return !table.isEmpty();
}

TWmWriterContext* WmOpenWriter(const QString& path, const QString& temporaryFolder, const TWmWriteRequest& request,
                               int32_t* failure)
{
    const auto fail = [failure](int32_t step) -> TWmWriterContext* {
        if (failure)
            *failure = step;
        return nullptr;
    };
    if (failure)
        *failure = 0;
    QuietFFmpegLibraries();
    auto context = std::make_unique<TWmWriterContext>();
    context->temporaryFolder = temporaryFolder;
    context->passes = request.passes;
    if (!context->frame || !context->packet)
        return fail(1);
    if (avformat_alloc_output_context2(&context->format, nullptr, "asf", nullptr) < 0 || !context->format)
        return fail(1);
    // The chosen format of the codec table.
    const QList<TWmCodecInfo>& table = WmCodecTable();
    if (request.codecIndex < 0 || request.codecIndex >= table.size())
        return fail(3);
    const TWmCodecInfo& info = table[request.codecIndex];
    const TWmCodecFormat* chosen = nullptr;
    for (const TWmCodecFormat& format : info.formats) {
        if (format.formatIndex == request.formatIndex)
            chosen = &format;
    }
    const TFFmpegWmaCodec* ffmpegCodec = chosen ? CodecOfTag(chosen->formatTag) : nullptr;
    const AVCodec* codec = ffmpegCodec ? avcodec_find_encoder(ffmpegCodec->id) : nullptr;
    if (!codec)
        return fail(3);
    context->codec.reset(avcodec_alloc_context3(codec));
    if (!context->codec)
        return fail(3);
    AVCodecContext* c = context->codec.get();
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = chosen->sampleRate;
    av_channel_layout_default(&c->ch_layout, chosen->channels);
    c->bit_rate = chosen->bitRate;
    c->time_base = AVRational{1, chosen->sampleRate};
    if (context->format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(c, codec, nullptr) != 0)
        return fail(3);
    context->stream = avformat_new_stream(context->format, nullptr);
    if (!context->stream || avcodec_parameters_from_context(context->stream->codecpar, c) < 0)
        return fail(10);
    context->stream->time_base = c->time_base;
    // The PCM input: 16 or 24-bit at the source's rate and channels.
    if (request.inputChannels < 1 || request.inputSampleRate <= 0
        || (request.bitsPerSample != 16 && request.bitsPerSample != 24))
        return fail(15);
    context->inputChannels = request.inputChannels;
    context->inputBits = request.bitsPerSample;
    context->blockAlign = request.inputChannels * request.bitsPerSample / 8;
    context->averageBytesPerSecond = int64_t(request.inputSampleRate) * context->blockAlign;
    AVChannelLayout inputLayout{};
    av_channel_layout_default(&inputLayout, request.inputChannels);
    const int configured = swr_alloc_set_opts2(&context->resampler, &c->ch_layout, AV_SAMPLE_FMT_FLTP, c->sample_rate,
                                               &inputLayout, AV_SAMPLE_FMT_FLT, request.inputSampleRate, 0, nullptr);
    av_channel_layout_uninit(&inputLayout);
    if (configured < 0 || swr_init(context->resampler) < 0)
        return fail(15);
    context->pending.resize(size_t(chosen->channels));
    context->format->metadata = TagDictionary(request);
    const QByteArray file = QFile::encodeName(path);
    if (avio_open(&context->format->pb, file.constData(), AVIO_FLAG_WRITE) < 0)
        return fail(17);
    // From here on a failure takes the file it made away again.
    const auto failWithFile = [&](int32_t step) {
        avio_closep(&context->format->pb);
        QFile::remove(path);
        return fail(step);
    };
    if (avformat_write_header(context->format, nullptr) < 0)
        return failWithFile(18);
    if (request.passes == 2) {
        context->temporaryPath = GetTempFilePath(TPath(temporaryFolder), QString(), TAnyStringView("pcm")).toSystemPath();
        context->temporaryFile = std::make_unique<TFile>();
        if (!context->temporaryFile->open(context->temporaryPath,
                                          TFileOpenMode(EOpenFlag::Create | EOpenFlag::ReadWrite
                                                        | EOpenFlag::DeleteOnClose | EOpenFlag::NoThrow)))
            return failWithFile(19);
    }
    return context.release();
}

int32_t WmWriteSamples(TWmWriterContext* context, const void* bytes, int32_t count)
{
    if (!context || count < 0 || (count > 0 && !bytes) || (context->blockAlign > 0 && count % context->blockAlign))
        return kWmWriteFailed;
    int32_t result = 0;
    if (context->passes == 2 && !context->preprocessingDone) {
        try {
            context->temporaryFile->write(bytes, uint32_t(count));
            context->largestBlock = std::max(context->largestBlock, count);
            context->firstPassBytes += count;
        } catch (...) {
            result = kWmTemporaryFileFailed;
        }
    } else if (!EncodeBlock(*context, static_cast<const uint8_t*>(bytes), count)) {
        result = kWmWriteFailed;
    }
    if (result != 0)
        context->error = true;
    else
        context->bytesWritten += count;
    return result;
}

int32_t WmCloseWriter(TWmWriterContext* context)
{
    std::unique_ptr<TWmWriterContext> owned(context);
    if (!context)
        return 0;
    int32_t result = 0;
    try {
        if (!context->error) {
            if (context->passes == 2 && !context->preprocessingDone) {
                // The second pass: the kept PCM again, this time to the encoder.
                context->preprocessingDone = true;
                context->bytesWritten = 0;
                if (context->temporaryFile->seek(0, 0, false) != 0)
                    result = kWmCloseFailed;
                std::vector<uint8_t> block(size_t(std::max(context->largestBlock, 1)));
                int64_t left = context->firstPassBytes;
                while (result == 0 && left > 0) {
                    const int32_t count = int32_t(std::min<int64_t>(left, context->largestBlock));
                    if (!context->temporaryFile->readExact(block.data(), count, false)) {
                        result = kWmCloseFailed;
                        break;
                    }
                    result = WmWriteSamples(context, block.data(), count);
                    left -= count;
                }
            }
            // The end of writing: what the resampler and the encoder still hold.
            if (result == 0) {
                const bool ended = EncodeBlock(*context, nullptr, 0) && SendPendingWm(*context, true)
                    && avcodec_send_frame(context->codec.get(), nullptr) == 0 && WriteWmPackets(*context)
                    && av_write_trailer(context->format) == 0;
                if (!ended)
                    result = kWmCloseFailed;
            }
        }
    } catch (...) {
        result = kWmCloseFailed;
    }
    if (context->temporaryFile)
        context->temporaryFile->close(); // and so deleted
    return result;
}

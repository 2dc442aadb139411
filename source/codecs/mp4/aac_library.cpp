#include "source/codecs/mp4/aac_library.h"

#include "source/codecs/ffmpeg/av_frames.h"
#include "source/codecs/host_file.h"
#include "source/codecs/mp4/aac_settings.h"
#include "source/codecs/properties_fields.h"
#include "foundation/folders/temp_folders.h"
#include "foundation/paths/path.h"
#include "foundation/text/any_string_view.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kIoBufferSize = 32768;
constexpr std::array<int32_t, 12> kAacRates{8000, 11025, 12000, 16000, 22050, 24000,
                                         32000, 44100, 48000, 64000, 88200, 96000};

// ---- Reading through the host's readFile

struct THostInput
{
    const FIO_THostInfo* host = nullptr;
    FIO_HostFile* file = nullptr;
    int64_t size = 0;
    int64_t position = 0;
};

int ReadHostPacket(void* opaque, uint8_t* buffer, int size)
{
    auto* input = static_cast<THostInput*>(opaque);
    const int64_t count = std::min<int64_t>(size, input->size - input->position);
    if (count <= 0)
        return AVERROR_EOF;
    if (!ReadHostFile(*input->host, input->file, input->position, buffer, int32_t(count)))
        return AVERROR(EIO);
    input->position += count;
    return int(count);
}

int64_t SeekHost(void* opaque, int64_t offset, int whence)
{
    auto* input = static_cast<THostInput*>(opaque);
    if (whence & AVSEEK_SIZE)
        return input->size;
    int64_t target = offset;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        target += input->position;
        break;
    case SEEK_END:
        target += input->size;
        break;
    default:
        return -1;
    }
    if (target < 0 || target > input->size)
        return -1;
    input->position = target;
    return target;
}

// An input over the host file with its own I/O context.
struct TAacInput
{
    THostInput host;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    int stream = -1;

    ~TAacInput()
    {
        if (format)
            avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    // Opens the input and finds its AAC stream.
    bool open(const FIO_THostInfo& hostInfo, FIO_HostFile* file)
    {
        QuietFFmpegLibraries();
        host.host = &hostInfo;
        host.file = file;
        host.size = HostFileSize(file);
        if (host.size <= 0)
            return false;
        auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
        if (!buffer)
            return false;
        io = avio_alloc_context(buffer, kIoBufferSize, 0, &host, &ReadHostPacket, nullptr, &SeekHost);
        if (!io) {
            av_free(buffer);
            return false;
        }
        format = avformat_alloc_context();
        if (!format)
            return false;
        format->pb = io;
        if (avformat_open_input(&format, nullptr, nullptr, nullptr) != 0) {
            format = nullptr; // freed by the failed open
            return false;
        }
        if (avformat_find_stream_info(format, nullptr) < 0)
            return false;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (stream < 0 || format->streams[stream]->codecpar->codec_id != AV_CODEC_ID_AAC)
            return false;
        const AVCodecParameters* parameters = format->streams[stream]->codecpar;
        return parameters->ch_layout.nb_channels >= 1 && parameters->ch_layout.nb_channels <= 8
            && parameters->sample_rate > 0;
    }
};

struct TAacDecoder
{
    TAacInput input;
    TAvCodecContextPtr codec;
    TAvPacketPtr packet{av_packet_alloc()};
    TAvFramePtr frame{av_frame_alloc()};
    int32_t channels = 0;
    std::vector<uint8_t> buffer; // interleaved floats not yet handed out
    size_t offset = 0;
    bool flushed = false;
    bool ended = false;
};

void ReceiveFrames(TAacDecoder& decoder)
{
    while (avcodec_receive_frame(decoder.codec.get(), decoder.frame.get()) == 0) {
        // A frame of another channel count (a damaged stream) adds nothing.
        AppendInterleaved(*decoder.frame, decoder.channels, -32, decoder.buffer);
        av_frame_unref(decoder.frame.get());
    }
}

// ---- Writing

struct TSinkOutput
{
    const FIO_THostInfo* host = nullptr;
    void* sink = nullptr;
    int64_t position = 0;
    int64_t size = 0;
    bool failed = false;
};

int WriteSinkPacket(void* opaque, uint8_t* buffer, int size)
{
    auto* output = static_cast<TSinkOutput*>(opaque);
    if (!WriteHostSink(*output->host, output->sink, output->position, buffer, size)) {
        output->failed = true;
        return AVERROR(EIO);
    }
    output->position += size;
    output->size = std::max(output->size, output->position);
    return size;
}

int64_t SeekSink(void* opaque, int64_t offset, int whence)
{
    auto* output = static_cast<TSinkOutput*>(opaque);
    if (whence & AVSEEK_SIZE)
        return output->size;
    int64_t target = offset;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        target += output->position;
        break;
    case SEEK_END:
        target += output->size;
        break;
    default:
        return -1;
    }
    if (target < 0)
        return -1;
    output->position = target;
    return target;
}

struct TAacEncoder
{
    AVFormatContext* format = nullptr;
    AVIOContext* sinkIo = nullptr;
    TSinkOutput sink;
    AVStream* stream = nullptr;
    TAvCodecContextPtr codec;
    TAvFramePtr frame{av_frame_alloc()};
    TAvPacketPtr packet{av_packet_alloc()};
    std::vector<float> pending; // interleaved, less than one frame
    int32_t channels = 0;
    int64_t pts = 0;
    QString path; // empty when writing through the sink
    bool mp4 = false;
    bool headerWritten = false;
    bool failed = false;
    TMp4ItemList items;

    ~TAacEncoder()
    {
        if (format) {
            if (format->pb && !sinkIo)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
        if (sinkIo) {
            av_freep(&sinkIo->buffer);
            avio_context_free(&sinkIo);
        }
    }
};

// The muxer of a destination's extension.
const char* MuxerOf(const QString& destination, bool& mp4)
{
    const QString suffix = QFileInfo(destination).suffix().toLower();
    mp4 = false;
    if (suffix == QLatin1String("m4a") || suffix == QLatin1String("m4b") || suffix == QLatin1String("m4r")) {
        mp4 = true;
        return "ipod";
    }
    if (suffix == QLatin1String("mp4")) {
        mp4 = true;
        return "mp4";
    }
    if (suffix == QLatin1String("3gp"))
        return "3gp";
    if (suffix == QLatin1String("latm"))
        return "latm";
    return "adts";
}

bool WriteAacPackets(TAacEncoder& encoder)
{
    for (;;) {
        const int result = avcodec_receive_packet(encoder.codec.get(), encoder.packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0)
            return false;
        av_packet_rescale_ts(encoder.packet.get(), encoder.codec->time_base, encoder.stream->time_base);
        encoder.packet->stream_index = encoder.stream->index;
        if (av_interleaved_write_frame(encoder.format, encoder.packet.get()) < 0)
            return false;
    }
}

// Sends frames of the codec's frame size (a shorter last one when flushing).
bool SendPendingAac(TAacEncoder& encoder, bool last)
{
    const int frameSize = encoder.codec->frame_size > 0 ? encoder.codec->frame_size : 1024;
    size_t offset = 0;
    const size_t available = encoder.pending.size() / size_t(encoder.channels);
    while (available - offset >= size_t(frameSize) || (last && available > offset)) {
        const int count = int(std::min<size_t>(frameSize, available - offset));
        av_frame_unref(encoder.frame.get());
        encoder.frame->nb_samples = count;
        encoder.frame->format = encoder.codec->sample_fmt;
        encoder.frame->sample_rate = encoder.codec->sample_rate;
        if (av_channel_layout_copy(&encoder.frame->ch_layout, &encoder.codec->ch_layout) < 0
            || av_frame_get_buffer(encoder.frame.get(), 0) < 0)
            return false;
        for (int c = 0; c < encoder.channels; ++c) {
            auto* plane = reinterpret_cast<float*>(encoder.frame->extended_data[c]);
            for (int i = 0; i < count; ++i)
                plane[i] = encoder.pending[(offset + size_t(i)) * size_t(encoder.channels) + size_t(c)];
        }
        encoder.frame->pts = encoder.pts;
        encoder.pts += count;
        offset += size_t(count);
        if (avcodec_send_frame(encoder.codec.get(), encoder.frame.get()) < 0 || !WriteAacPackets(encoder))
            return false;
    }
    encoder.pending.erase(encoder.pending.begin(),
                          encoder.pending.begin() + ptrdiff_t(offset * size_t(encoder.channels)));
    return true;
}

// The bit rate for the settings: the set rate, or in variable mode one of
// four steps per channel for the quality.
int64_t BitRateFor(const TAacSettings& settings, int32_t channels)
{
    if (settings.bitRateMode == 1) {
        static constexpr int32_t kPerChannel[] = {48000, 64000, 96000, 128000};
        return int64_t(kPerChannel[std::clamp(settings.vbrQuality, 0, 3)]) * channels;
    }
    return settings.bitRate > 0 ? settings.bitRate : 128000;
}

} // namespace

QString HeAacUnavailableText()
{
    return QCoreApplication::translate("Audio", "HE-AAC encoding is not available.");
}

bool AAC_GetFileProperties(const FIO_THostInfo& host, FIO_HostFile* file, TFIO_FileProperties* properties,
                           TMp4ItemList& items)
{
    if (!file || !properties)
        return false;
    TAacInput input;
    if (!input.open(host, file))
        return false;
    const AVStream* stream = input.format->streams[input.stream];
    const AVCodecParameters* parameters = stream->codecpar;
    properties->channels = parameters->ch_layout.nb_channels;
    properties->sampleRate = parameters->sample_rate;
    int64_t frames = 0;
    if (stream->duration > 0)
        frames = av_rescale_q(stream->duration, stream->time_base, AVRational{1, parameters->sample_rate});
    else if (input.format->duration > 0)
        frames = av_rescale(input.format->duration, parameters->sample_rate, AV_TIME_BASE);
    SetFrameCount(*properties, frames);
    const int64_t bitRate = parameters->bit_rate > 0 ? parameters->bit_rate : input.format->bit_rate;
    BitRate(*properties) = int32_t(std::clamp<int64_t>(bitRate, 0, INT32_MAX));
    properties->bitsPerSample = -32;
    items = ReadMp4ItemsFromPath(HostFilePath(file));
    return true;
}

void* AAC_InitDecoding(const FIO_THostInfo& host, FIO_HostFile* file, TFIO_FileProperties*)
{
    auto decoder = std::make_unique<TAacDecoder>();
    if (!decoder->packet || !decoder->frame || !decoder->input.open(host, file))
        return nullptr;
    const AVCodecParameters* parameters = decoder->input.format->streams[decoder->input.stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        return nullptr;
    decoder->codec.reset(avcodec_alloc_context3(codec));
    if (!decoder->codec || avcodec_parameters_to_context(decoder->codec.get(), parameters) < 0
        || avcodec_open2(decoder->codec.get(), codec, nullptr) != 0)
        return nullptr;
    decoder->channels = parameters->ch_layout.nb_channels;
    return decoder.release();
}

int32_t AAC_Decode(void* handle, char* buffer, int32_t frames, double* progress, int32_t)
{
    auto* decoder = static_cast<TAacDecoder*>(handle);
    if (!decoder || !buffer || frames < 0)
        return -1;
    const size_t frameBytes = size_t(decoder->channels) * 4;
    const size_t wanted = size_t(frames) * frameBytes;
    while (decoder->buffer.size() - decoder->offset < wanted && !decoder->ended) {
        const int result = av_read_frame(decoder->input.format, decoder->packet.get());
        if (result < 0) {
            // The end (or a read error): what the decoder still holds comes out.
            if (!decoder->flushed) {
                avcodec_send_packet(decoder->codec.get(), nullptr);
                decoder->flushed = true;
                ReceiveFrames(*decoder);
            }
            decoder->ended = true;
            break;
        }
        if (decoder->packet->stream_index == decoder->input.stream
            && avcodec_send_packet(decoder->codec.get(), decoder->packet.get()) == 0)
            ReceiveFrames(*decoder);
        av_packet_unref(decoder->packet.get());
    }
    const size_t count = std::min(decoder->buffer.size() - decoder->offset, wanted) / frameBytes * frameBytes;
    std::memcpy(buffer, decoder->buffer.data() + decoder->offset, count);
    decoder->offset += count;
    if (decoder->offset == decoder->buffer.size()) {
        decoder->buffer.clear();
        decoder->offset = 0;
    }
    if (progress) {
        const THostInput& input = decoder->input.host;
        *progress = decoder->ended ? 1.0 : input.size > 0 ? double(input.position) / double(input.size) : 1.0;
    }
    return int32_t(count / frameBytes);
}

void AAC_EndDecoding(void* handle)
{
    delete static_cast<TAacDecoder*>(handle);
}

void* AAC_InitEncoding(const FIO_THostInfo& host, const void* destination, TFIO_FileProperties* properties,
                       const TMp4ItemList& items, QString* error)
{
    TAacSettings settings;
    if (!destination || !properties || !TAacSettings::fromBytes(Settings(*properties), settings)
        || properties->channels < 1 || properties->channels > 6 || properties->sampleRate <= 0)
        return nullptr;
    if (settings.type != int32_t(EAacType::LowComplexity)) {
        if (error)
            *error = HeAacUnavailableText();
        return nullptr;
    }
    QuietFFmpegLibraries();
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    auto encoder = std::make_unique<TAacEncoder>();
    if (!codec || !encoder->frame || !encoder->packet)
        return nullptr;
    encoder->channels = properties->channels;
    encoder->items = items;
    const bool byPath = settings.fileKind == 1;
    if (byPath)
        encoder->path = QString::fromUtf8(static_cast<const char*>(destination));
    // Through the sink, the output path the host names says the container.
    const char* muxer = MuxerOf(byPath ? encoder->path : properties->textValues[2], encoder->mp4);
    if (avformat_alloc_output_context2(&encoder->format, nullptr, muxer, nullptr) < 0 || !encoder->format)
        return nullptr;
    encoder->codec.reset(avcodec_alloc_context3(codec));
    if (!encoder->codec)
        return nullptr;
    AVCodecContext* context = encoder->codec.get();
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->sample_rate = properties->sampleRate;
    av_channel_layout_default(&context->ch_layout, properties->channels);
    context->bit_rate = BitRateFor(settings, properties->channels);
    context->profile = FF_PROFILE_AAC_LOW;
    context->time_base = AVRational{1, properties->sampleRate};
    if (encoder->format->oformat->flags & AVFMT_GLOBALHEADER)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(context, codec, nullptr) != 0)
        return nullptr;
    encoder->stream = avformat_new_stream(encoder->format, nullptr);
    if (!encoder->stream || avcodec_parameters_from_context(encoder->stream->codecpar, context) < 0)
        return nullptr;
    encoder->stream->time_base = context->time_base;
    if (byPath) {
        const QByteArray path = QFile::encodeName(encoder->path);
        if (avio_open(&encoder->format->pb, path.constData(), AVIO_FLAG_WRITE) < 0)
            return nullptr;
    } else {
        encoder->sink.host = &host;
        encoder->sink.sink = const_cast<void*>(destination);
        auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
        if (!buffer)
            return nullptr;
        encoder->sinkIo = avio_alloc_context(buffer, kIoBufferSize, 1, &encoder->sink, nullptr, &WriteSinkPacket,
                                             &SeekSink);
        if (!encoder->sinkIo) {
            av_free(buffer);
            return nullptr;
        }
        encoder->format->pb = encoder->sinkIo;
        encoder->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    AVDictionary* options = nullptr;
    if (QByteArray(muxer) == "mp4")
        av_dict_set(&options, "brand", "mp42", 0); // a brand the tag reader knows
    const int written = avformat_write_header(encoder->format, &options);
    av_dict_free(&options);
    if (written < 0)
        return nullptr;
    encoder->headerWritten = true;
    return encoder.release();
}

int32_t AAC_Encode(void* handle, const void* samples, int32_t frames, int32_t* framesDone, int64_t* bytesSoFar,
                   QString*)
{
    auto* encoder = static_cast<TAacEncoder*>(handle);
    if (!encoder || frames < 0 || (frames > 0 && !samples) || encoder->failed)
        return -1;
    const auto* floats = static_cast<const float*>(samples);
    encoder->pending.insert(encoder->pending.end(), floats, floats + size_t(frames) * size_t(encoder->channels));
    if (!SendPendingAac(*encoder, false)) {
        encoder->failed = true;
        return -1;
    }
    if (framesDone)
        *framesDone = frames;
    if (bytesSoFar)
        *bytesSoFar = encoder->format->pb ? avio_tell(encoder->format->pb) : 0;
    return 0;
}

int32_t AAC_EndEncoding(void* handle, int64_t, int64_t* bytesWritten, QString*)
{
    std::unique_ptr<TAacEncoder> encoder(static_cast<TAacEncoder*>(handle));
    if (!encoder)
        return -1;
    bool ok = !encoder->failed && SendPendingAac(*encoder, true)
        && avcodec_send_frame(encoder->codec.get(), nullptr) == 0 && WriteAacPackets(*encoder)
        && av_write_trailer(encoder->format) == 0;
    if (encoder->format->pb)
        avio_flush(encoder->format->pb);
    ok = ok && !encoder->sink.failed;
    if (!encoder->sinkIo)
        avio_closep(&encoder->format->pb);
    if (ok && encoder->mp4 && !encoder->path.isEmpty() && !encoder->items.isEmpty()) {
        const QFileInfo info(encoder->path);
        const QString temporary =
            GetTempFilePath(TPath(info.absolutePath()), info.completeBaseName(), TAnyStringView("tmp")).toSystemPath();
        ok = WriteMp4Items(encoder->path, temporary, encoder->items);
    }
    if (bytesWritten)
        *bytesWritten = encoder->path.isEmpty() ? encoder->sink.size : QFileInfo(encoder->path).size();
    return ok ? 0 : -1;
}

int32_t AAC_EncoderCan(int32_t* sampleRate, int32_t* channels)
{
    int32_t result = 1;
    if (channels) {
        const int32_t kept = std::clamp(*channels, 1, 6);
        if (kept != *channels) {
            *channels = kept;
            result = 0;
        }
    }
    if (sampleRate) {
        int32_t nearest = 44100;
        if (*sampleRate > 0) {
            nearest = kAacRates[0];
            for (const int32_t rate : kAacRates) {
                if (std::abs(int64_t(rate) - *sampleRate) < std::abs(int64_t(nearest) - *sampleRate))
                    nearest = rate;
            }
        }
        if (nearest != *sampleRate) {
            *sampleRate = nearest;
            result = 0;
        }
    }
    return result;
}

QList<int32_t> PossibleBitRates(EAacType type, int32_t sampleRate, int32_t channels)
{
    QList<int32_t> rates;
    if (type != EAacType::LowComplexity || sampleRate <= 0 || channels < 1)
        return rates;
    // The encoder's ceiling: 6144 bits per channel and frame of 1024 samples.
    const int64_t highest = int64_t(channels) * 6144 * sampleRate / 1024;
    for (const int32_t rate : {16000, 24000, 32000, 48000, 64000, 80000, 96000, 112000, 128000, 160000, 192000,
                               224000, 256000, 320000, 384000, 448000, 512000}) {
        if (rate >= 8000 * channels && rate <= highest)
            rates.append(rate);
    }
    return rates;
}

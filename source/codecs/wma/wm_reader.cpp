#include "source/codecs/wma/wm_reader.h"

#include "source/codecs/ffmpeg/av_frames.h"
#include "source/codecs/properties_fields.h"
#include "source/codecs/wma/wm_attributes.h"
#include "foundation/archives/tag_string_list.h"

#include <QtCore/QFileInfo>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

struct TWmReaderContext
{
    TAvInputPtr format;
    TAvCodecContextPtr codec;
    int stream = 0xFFFF; // the selected audio stream; 0xFFFF while none was found
    TAvPacketPtr packet{av_packet_alloc()};
    TAvFramePtr frame{av_frame_alloc()};
    std::vector<uint8_t> pending; // the decoded block not yet used up
    size_t offset = 0;
    int32_t channels = 0;
    int32_t bitsPerSample = 16;
    int32_t bytesPerFrame = 0;
    bool flushed = false;
};

namespace {

// The file opened for reading by FFmpeg, as a local file only.
TAvInputPtr OpenWmInput(const QString& path)
{
    QuietFFmpegLibraries();
    const QByteArray url = QByteArrayLiteral("file:") + QFileInfo(path).absoluteFilePath().toUtf8();
    AVFormatContext* format = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&format, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened != 0)
        return {};
    TAvInputPtr input(format);
    if (avformat_find_stream_info(format, nullptr) < 0)
        return {};
    return input;
}

int FirstAudioStream(const AVFormatContext& format)
{
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        if (format.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            return int(i);
    }
    return -1;
}

QString AttributeValue(const AVFormatContext& format, int stream, const QString& attribute)
{
    const AVDictionary* sources[] = {format.metadata, stream >= 0 ? format.streams[stream]->metadata : nullptr};
    for (const QString& key : {attribute, WmAttributeStorageName(attribute)}) {
        const QByteArray name = key.toUtf8();
        for (const AVDictionary* source : sources) {
            if (const AVDictionaryEntry* entry = av_dict_get(source, name.constData(), nullptr, 0))
                return QString::fromUtf8(entry->value);
        }
    }
    return {};
}

// Decodes until a block is pending or the stream has ended; false on a read
// failure other than the end.
bool DecodeNextBlock(TWmReaderContext& context)
{
    while (context.pending.size() == context.offset) {
        context.pending.clear();
        context.offset = 0;
        const int received = avcodec_receive_frame(context.codec.get(), context.frame.get());
        if (received == 0) {
            // A block of another channel count (a damaged stream) adds nothing.
            AppendInterleaved(*context.frame, context.channels, context.bitsPerSample, context.pending);
            av_frame_unref(context.frame.get());
            continue;
        }
        if (received == AVERROR_EOF || context.flushed)
            return true;
        const int read = av_read_frame(context.format.get(), context.packet.get());
        if (read == AVERROR_EOF) {
            avcodec_send_packet(context.codec.get(), nullptr);
            context.flushed = true;
            continue;
        }
        if (read < 0)
            return false;
        if (context.packet->stream_index == context.stream)
            avcodec_send_packet(context.codec.get(), context.packet.get()); // refused packets add nothing
        av_packet_unref(context.packet.get());
    }
    return true;
}

} // namespace

bool WmReadFileInfo(const QString& path, TFIO_FileProperties* properties, std::span<const TTagFieldRow> attributes)
{
    if (!properties)
        return false;
    const TAvInputPtr input = OpenWmInput(path);
    const int stream = input ? FirstAudioStream(*input) : -1;
    if (stream < 0)
        return false;
    const AVCodecParameters* parameters = input->streams[stream]->codecpar;
    if (parameters->ch_layout.nb_channels < 1 || parameters->sample_rate <= 0)
        return false;
    properties->channels = parameters->ch_layout.nb_channels;
    properties->sampleRate = parameters->sample_rate;
    properties->dataOffset = 0;
    DataSize(*properties) = QFileInfo(path).size();
    const int64_t bitRate = std::clamp<int64_t>(parameters->bit_rate, 0, INT32_MAX);
    BitRate(*properties) = int32_t(bitRate);
    properties->formatValues[1] = 0;
    properties->formatValues[5] = 0;
    // The length the bit rate gives, and the one the file declares.
    properties->decodedFrameCount =
        bitRate > 0 ? int64_t(double(properties->sampleRate) * double(DataSize(*properties)) * 8.0 / double(bitRate)) : 0;
    const int64_t duration = input->duration > 0 ? input->duration * 10 : 0; // in 100-nanosecond units
    properties->frameCount = int64_t(double(properties->sampleRate) * double(duration) / 1e7);
    properties->bitsPerSample = 16;
    Settings(*properties).clear();
    Metadata(*properties).clear();
    Metadata2(*properties).clear();
    TTagStringList tags;
    for (const TTagFieldRow& row : attributes) {
        if (row.key.isEmpty())
            break;
        if (row.type != "s")
            continue;
        const QString name = QString::fromUtf8(row.key);
        const QString value = AttributeValue(*input, stream, name);
        if (!value.isEmpty() && value.front() != QChar(0))
            tags.set(name, value);
    }
    if (tags.count() > 0)
        Metadata(*properties) = tags.toByteArray();
    return true;
}

TWmReaderContext* WmOpenReader(const QString& path, const TFIO_FileProperties& properties)
{
    auto context = std::make_unique<TWmReaderContext>();
    context->format = OpenWmInput(path);
    if (!context->format || !context->packet || !context->frame)
        return nullptr;
    const int stream = FirstAudioStream(*context->format);
    if (stream < 0)
        return nullptr; // no audio stream: the number stays 0xFFFF
    context->stream = stream;
    const AVCodecParameters* parameters = context->format->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        return nullptr;
    context->codec.reset(avcodec_alloc_context3(codec));
    if (!context->codec || avcodec_parameters_to_context(context->codec.get(), parameters) < 0
        || avcodec_open2(context->codec.get(), codec, nullptr) != 0)
        return nullptr;
    // Only the selected stream is demuxed.
    for (unsigned i = 0; i < context->format->nb_streams; ++i)
        context->format->streams[i]->discard = int(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    context->channels = properties.channels;
    context->bitsPerSample = properties.bitsPerSample;
    context->bytesPerFrame = properties.bitsPerSample / 8 * properties.channels;
    if (context->channels < 1 || context->bytesPerFrame <= 0
        || (context->bitsPerSample != 8 && context->bitsPerSample != 16 && context->bitsPerSample != 24
            && context->bitsPerSample != 32))
        return nullptr;
    return context.release();
}

int32_t WmReadFrames(TWmReaderContext* context, void* destination, int32_t capacity)
{
    if (!context || !destination || capacity < 0)
        return -1;
    if (context->pending.size() == context->offset && !DecodeNextBlock(*context))
        return -1;
    const size_t left = context->pending.size() - context->offset;
    const size_t count = std::min(left, size_t(capacity)) / size_t(context->bytesPerFrame)
        * size_t(context->bytesPerFrame);
    std::memcpy(destination, context->pending.data() + context->offset, count);
    context->offset += count;
    return int32_t(count / size_t(context->bytesPerFrame));
}

int32_t WmCloseReader(TWmReaderContext* context)
{
    delete context;
    return 0;
}

#include "source/codecs/mp3/mp3_writing.h"

#include "source/audio_files/formats/fio_interface.h"
#include "source/audio_files/formats/metadata_chunks.h"
#include "source/codecs/codec_hooks.h"
#include "source/codecs/mp3/mp3_encoder_backends.h"
#include "source/codecs/mp3/mp3_entry.h"
#include "source/codecs/mp3/mp3_settings.h"
#include "source/codecs/mp3/mpeg_audio_scanner.h"
#include "source/codecs/properties_fields.h"
#include "dsp/vector/vector_conversion.h"
#include "foundation/logging/log_categories.h"
#include "foundation/system/exception.h"

#include <algorithm>
#include <array>
#include <optional>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kVbrHeaderCapacity = 8192;

struct TMp3WriteContext
{
    IFioOutputStream* sink = nullptr;
    TFIO_FileProperties* properties = nullptr;
    void* handle = nullptr;
    EMp3EncoderKind kind = EMp3EncoderKind::Lame;
    const TMp3EncoderBackend* backend = nullptr;
    uint8_t shortFrames = 1;
    int64_t writePosition = 0;
    int64_t bytesWritten = 0;
    std::vector<uint8_t> output;
    std::vector<uint8_t> vbrHeader;
    std::vector<int16_t> samples16;
    std::vector<float> samplesFloat;
    int32_t bytesPerInputFrame = 0;
    bool constantBitRate = true;
    bool vbrHeaderOption = false;
    bool lengthCompensation = false;
    bool vbrHeaderWritten = false;
    bool flushed = false;
    int64_t firstAudioPosition = -1;
    int64_t vbrHeaderPosition = -1;
    int32_t vbrHeaderSize = 0;
    QByteArray id3v1;
    QByteArray id3v2;

    ~TMp3WriteContext()
    {
        if (handle && backend && backend->close)
            backend->close(handle);
    }
};

TSinkIsOutputTask g_isOutputTask = nullptr;

bool Mp3SinkWrite(TMp3WriteContext& context, int64_t position, const void* data, int64_t count)
{
    const FIO_THostInfo& host = Mp3HostInfo();
    return host.writeStream
        && host.writeStream(reinterpret_cast<FIO_HostStream*>(context.sink), position, data, count) == 0;
}

bool IsOutputTask(IFioOutputStream* sink)
{
    return g_isOutputTask && sink && g_isOutputTask(sink);
}

// The ID3v2 tag of a chunk list: "id3 ", else "ID3 ", else "ID32".
QByteArray Id3v2Chunk(const QByteArray& metadata)
{
    for (const char* id : {"id3 ", "ID3 ", "ID32"}) {
        const QByteArray data = FindMetadataChunk(metadata, id);
        if (!data.isEmpty())
            return data;
    }
    return {};
}

// Encodes one stretch of input (or flushes when bytes is 0 and flushing).
int32_t EncodeBytes(TMp3WriteContext& context, const uint8_t* input, int64_t bytes, bool flushing)
{
    const TMp3EncoderBackend& backend = *context.backend;
    for (;;) {
        if (!flushing && bytes <= 0)
            return 0;
        int32_t consumedBytes = 0;
        int32_t produced = 0;
        if (context.kind == EMp3EncoderKind::Fraunhofer) {
            const int32_t count = int32_t(std::min<int64_t>(bytes / 4, 1 << 20));
            context.samplesFloat.resize(size_t(std::max(count, 1)));
            if (count > 0)
                std::memcpy(context.samplesFloat.data(), input, size_t(count) * 4);
            int32_t consumed = 0;
            produced = backend.encode(context.handle, count > 0 ? context.samplesFloat.data() : nullptr, count,
                                      &consumed, context.output.data(), int32_t(context.output.size()));
            consumedBytes = consumed * 4;
            if (produced > 0 && context.vbrHeaderOption && !context.constantBitRate && !context.vbrHeaderWritten
                && backend.vbrIndexTable) {
                const int32_t size =
                    backend.vbrIndexTable(context.handle, context.vbrHeader.data(), int32_t(context.vbrHeader.size()));
                context.vbrHeaderWritten = true;
                if (size > 0) {
                    if (!Mp3SinkWrite(context, context.writePosition, context.vbrHeader.data(), size))
                        throw TException(QStringLiteral("The VBR header could not be written."), 0);
                    context.vbrHeaderPosition = context.writePosition;
                    context.vbrHeaderSize = size;
                    context.writePosition += size;
                    context.bytesWritten += size;
                }
            }
        } else {
            const int32_t count = int32_t(std::min<int64_t>(bytes / 4, 1 << 20));
            context.samples16.resize(size_t(std::max(count, 1)));
            if (count > 0) {
                context.samplesFloat.resize(size_t(count));
                std::memcpy(context.samplesFloat.data(), input, size_t(count) * 4);
                VectorFloatToInt16(context.samplesFloat.data(), context.samples16.data(), count);
            }
            int32_t consumed16 = 0;
            produced = backend.encode(context.handle, context.samples16.data(), count * 2, &consumed16,
                                      context.output.data(), int32_t(context.output.size()));
            consumedBytes = consumed16 * 2;
        }
        if (produced < 0)
            return -1;
        if (produced > 0) {
            if (context.firstAudioPosition < 0)
                context.firstAudioPosition = context.writePosition;
            if (!Mp3SinkWrite(context, context.writePosition, context.output.data(), produced))
                return -1;
            context.writePosition += produced;
            context.bytesWritten += produced;
        }
        if (flushing) {
            if (produced == 0)
                return 0;
            continue;
        }
        // An encoder that takes nothing and gives nothing would loop forever.
        if (consumedBytes <= 0 && produced == 0)
            return -1;
        input += consumedBytes;
        bytes -= consumedBytes;
    }
}

// ReplayGain values go into the placeholders of the file's ID3v2 tags, in
// place, and only when that leaves their length as it was: a longer tag
// would overwrite the first frames.
void WriteReplayGainTags(TMp3WriteContext& context)
{
    const TCodecHooks& hooks = CodecHooks();
    if (!IsOutputTask(context.sink) || !hooks.loudnessTagValues || !hooks.writeReplayGainValues)
        return;
    if (!context.properties->textValues[2].endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive))
        return;
    try {
        const std::optional<std::array<double, 6>> loudness = hooks.loudnessTagValues(context.sink);
        if (!loudness || std::all_of(loudness->begin(), loudness->end(), [](double v) { return v == -1000.0; }))
            return;
        const FIO_THostInfo& host = Mp3HostInfo();
        if (!host.readBackStream)
            return;
        TByteSource source;
        source.size = context.writePosition;
        IFioOutputStream* sink = context.sink;
        source.read = [&host, sink](int64_t position, void* buffer, int32_t count) {
            return host.readBackStream(reinterpret_cast<FIO_HostStream*>(sink), position, buffer, count) == count;
        };
        const int64_t start = context.properties->dataOffset;
        const TMpegScanResult scan = ScanMpegAudioFile(source, true, start, 0);
        QByteArray tags;
        for (const QByteArray& tag : scan.tags) {
            if (IsId3v2Header(reinterpret_cast<const uint8_t*>(tag.constData()), tag.size(), nullptr))
                tags += tag;
        }
        if (tags.isEmpty())
            return;
        const QByteArray filled = hooks.writeReplayGainValues(tags, *loudness);
        if (filled.size() == tags.size() && filled != tags)
            Mp3SinkWrite(context, start, filled.constData(), filled.size());
    } catch (...) {
        // The file is complete without the values.
    }
}

} // namespace

TSinkIsOutputTask& Mp3SinkIsOutputTask()
{
    return g_isOutputTask;
}

void* Mp3OpenWrite(const void* sink, TFIO_FileProperties* properties, QString*, void*)
{
    if (!properties || properties->channels < 1 || properties->sampleRate <= 0 || !LoadMp3Encoders())
        return nullptr;
    try {
        auto context = std::make_unique<TMp3WriteContext>();
        context->sink = static_cast<IFioOutputStream*>(const_cast<void*>(sink));
        context->properties = properties;
        TMp3EncoderSettings settings;
        TMp3EncoderSettings::fromBytes(Settings(*properties), settings);
        BitRate(*properties) = settings.bitRate;
        context->id3v1 = FindMetadataChunk(Metadata(*properties), "id31");
        context->id3v2 = Id3v2Chunk(Metadata(*properties));
        context->kind = AvailableMp3EncoderKind(EMp3EncoderKind(settings.encoder));
        context->backend = &Mp3EncoderBackend(context->kind);
        const TMp3EncoderBackend& backend = *context->backend;
        if (!backend.open || !backend.finalise || !backend.encode)
            return nullptr;
        context->constantBitRate = settings.constantBitRate != 0;
        context->vbrHeaderOption = settings.vbrHeader != 0;
        context->lengthCompensation = settings.lengthCompensation != 0;
        context->shortFrames = settings.shortFrames;

        TMp3OpenRequest request;
        request.sampleRate = properties->sampleRate;
        request.bitRate = settings.bitRate;
        request.channels = properties->channels;
        request.method = settings.method;
        request.vbrQuality = context->constantBitRate ? 0 : settings.vbrQuality;
        request.floatInput = false;
        request.name = properties->textValues[2];
        context->handle = backend.open(request);
        if (!context->handle)
            return nullptr;
        if (context->kind == EMp3EncoderKind::Lame) {
            TMp3EncoderFlags* flags = backend.flags(context->handle);
            *flags = TMp3EncoderFlags{settings.method,     settings.intensityStereo, settings.stereoSwitch2,
                                      settings.stereoSwitch3, 0,                     settings.checksum,
                                      settings.reserved,   settings.privateBit,      settings.copyright,
                                      settings.original};
            const int32_t format[5] = {properties->sampleRate, settings.stereoMode, 2,
                                       context->constantBitRate ? settings.bitRate : 0,
                                       context->constantBitRate ? 0 : settings.vbrQuality};
            if (backend.applyFlags(context->handle, *flags, settings.shortFrames) == 0
                || backend.applyFormat(context->handle, format) == 0)
                return nullptr;
        }
        int32_t rate = properties->sampleRate;
        int32_t channels = properties->channels;
        const int32_t largest = backend.finalise(context->handle, &rate, &channels, context->lengthCompensation);
        if (largest < 1)
            return nullptr;
        // The flush call may hand back a whole chunk and the encoder's tail at once.
        context->output.assign(size_t((int64_t(largest) * 2 + 4095) / 4096 * 4096), 0);
        context->vbrHeader.assign(kVbrHeaderCapacity, 0);
        context->bytesPerInputFrame = properties->channels * 4;
        context->writePosition = properties->dataOffset;
        if (!context->id3v2.isEmpty()) {
            if (!Mp3SinkWrite(*context, context->writePosition, context->id3v2.constData(), context->id3v2.size()))
                return nullptr;
            context->writePosition += context->id3v2.size();
        }
        return context.release();
    } catch (const TException& failure) {
        RaiseExceptionFrom(TErrorPolicy{true}, failure);
    } catch (...) {
    }
    return nullptr;
}

int32_t Mp3Write(void* handle, const void* samples, int32_t frames, int32_t* framesDone, int64_t*, QString*)
{
    auto* context = static_cast<TMp3WriteContext*>(handle);
    if (!context || frames < 0)
        return -1;
    try {
        if (frames == 0 && !framesDone) {
            if (context->flushed)
                return 0;
            context->flushed = true;
            return EncodeBytes(*context, nullptr, 0, true);
        }
        if (context->flushed || (frames > 0 && !samples))
            return -1;
        const int64_t bytes = int64_t(frames) * context->bytesPerInputFrame;
        if (EncodeBytes(*context, static_cast<const uint8_t*>(samples), bytes, false) != 0)
            return -1;
        if (framesDone)
            *framesDone = frames;
        return 0;
    } catch (...) {
        return -1;
    }
}

int32_t CB_EndEncoding(void* handle, int64_t totalFrames, int64_t* bytesWritten, QString*)
{
    std::unique_ptr<TMp3WriteContext> context(static_cast<TMp3WriteContext*>(handle));
    if (bytesWritten)
        *bytesWritten = 0;
    if (!context)
        return -1;
    try {
        // What the encoder still holds would be lost without the flush.
        if (!context->flushed) {
            context->flushed = true;
            if (EncodeBytes(*context, nullptr, 0, true) != 0)
                return -1;
        }
        const TMp3EncoderBackend& backend = *context->backend;
        if (totalFrames >= 1) {
            if (IsOutputTask(context->sink) && context->id3v1.size() == 128) {
                if (!Mp3SinkWrite(*context, context->writePosition, context->id3v1.constData(), 128))
                    return -1;
                context->writePosition += 128;
                context->bytesWritten += 128;
            }
            if (context->vbrHeaderPosition >= 0 && backend.vbrIndexTable) {
                const int32_t size = backend.vbrIndexTable(context->handle, context->vbrHeader.data(),
                                                           int32_t(context->vbrHeader.size()));
                if (size > 0 && !Mp3SinkWrite(*context, context->vbrHeaderPosition, context->vbrHeader.data(), size))
                    return -1;
            }
            // LAME's tag frame takes the place of the empty frame it began with.
            if (backend.tagFrame && context->firstAudioPosition >= 0) {
                const QByteArray frame = backend.tagFrame(context->handle);
                if (!frame.isEmpty()
                    && !Mp3SinkWrite(*context, context->firstAudioPosition, frame.constData(), frame.size()))
                    return -1;
            }
            if (bytesWritten)
                *bytesWritten = context->bytesWritten;
        }
        if (context->kind == EMp3EncoderKind::Fraunhofer && totalFrames >= 1 && context->lengthCompensation
            && backend.lengthCompensation) {
            // Offsets counted from the first byte of MP3 audio.
            const int64_t base = context->firstAudioPosition < 0 ? context->writePosition : context->firstAudioPosition;
            struct TAccess
            {
                TMp3WriteContext* context;
                int64_t base;
            } access{context.get(), base};
            backend.lengthCompensation(
                context->handle,
                [](void* buffer, int64_t offset, int32_t size, void* user) -> int32_t {
                    auto* a = static_cast<TAccess*>(user);
                    const FIO_THostInfo& host = Mp3HostInfo();
                    return host.readBackStream
                            && host.readBackStream(reinterpret_cast<FIO_HostStream*>(a->context->sink),
                                                   a->base + offset, buffer, size)
                                == size
                        ? 0
                        : -1;
                },
                [](const void* buffer, int64_t offset, int32_t size, void* user) -> int32_t {
                    auto* a = static_cast<TAccess*>(user);
                    return Mp3SinkWrite(*a->context, a->base + offset, buffer, size) ? 0 : -1;
                },
                &access);
        }
        backend.close(context->handle);
        context->handle = nullptr;
        WriteReplayGainTags(*context);
    } catch (...) {
        return -1;
    }
    return 0;
}

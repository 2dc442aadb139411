#include "source/codecs/flac/flac_wrapper.h"

#include "foundation/folders/library_path.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_forms.h"
#include "foundation/text/any_string_view.h"
#include "foundation/threads/global_context_mutex.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLibrary>
#include <QtCore/QMutexLocker>

#include <FLAC/metadata.h>
#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<QLibrary> g_library;
TInitOrEndFlacWrapper g_initOrEnd = nullptr;
const TFlacWrapperTable* g_flacTable = nullptr;

// The sample size the host reads for a file's depth.
int32_t ContainerBits(uint32_t bits)
{
    if (bits <= 8)
        return 8;
    if (bits <= 16)
        return 16;
    if (bits <= 24)
        return 24;
    return 32;
}

char* CopyText(const char* text, size_t length)
{
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy) {
        std::memcpy(copy, text, length);
        copy[length] = '\0';
    }
    return copy;
}

// ---- Decoding

struct TDecoder
{
    FLAC__StreamDecoder* decoder = nullptr;
    int32_t channels = 0;
    int32_t containerBits = 16;
    std::vector<int32_t> pending; // interleaved, at the container's scale
    size_t pendingOffset = 0;
    uint64_t total = 0;
    uint64_t delivered = 0;

    ~TDecoder()
    {
        if (decoder) {
            FLAC__stream_decoder_finish(decoder);
            FLAC__stream_decoder_delete(decoder);
        }
    }
};

FLAC__StreamDecoderWriteStatus WriteDecoded(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                            const FLAC__int32* const buffer[], void* client)
{
    auto* d = static_cast<TDecoder*>(client);
    // A frame with another channel count or a depth beyond 32 bits is damage.
    if (int32_t(frame->header.channels) != d->channels || frame->header.bits_per_sample == 0
        || frame->header.bits_per_sample > 32)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    const int shift = d->containerBits - int(frame->header.bits_per_sample);
    const uint32_t frames = frame->header.blocksize;
    if (d->pendingOffset > 0) {
        d->pending.erase(d->pending.begin(), d->pending.begin() + ptrdiff_t(d->pendingOffset));
        d->pendingOffset = 0;
    }
    const size_t start = d->pending.size();
    d->pending.resize(start + size_t(frames) * size_t(d->channels));
    int32_t* out = d->pending.data() + start;
    for (uint32_t i = 0; i < frames; ++i) {
        for (int32_t c = 0; c < d->channels; ++c) {
            const int32_t value = buffer[c][i];
            *out++ = shift >= 0 ? int32_t(uint32_t(value) << shift) : value >> -shift;
        }
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void DecodedMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* client)
{
    if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO)
        static_cast<TDecoder*>(client)->total = metadata->data.stream_info.total_samples;
}

void DecodeError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*)
{
    // Damaged frames are passed over; the stream goes on with the next one.
}

bool ReadProperties(const char* path, TFlacStreamFormat* format, char*** tags)
{
    if (tags)
        *tags = nullptr;
    if (!path || !format)
        return false;
    FLAC__StreamMetadata info{};
    if (!FLAC__metadata_get_streaminfo(path, &info))
        return false;
    const FLAC__StreamMetadata_StreamInfo& stream = info.data.stream_info;
    if (stream.channels < 1 || stream.sample_rate == 0 || stream.bits_per_sample < 4)
        return false;
    format->channels = int32_t(stream.channels);
    format->sampleRate = int32_t(stream.sample_rate);
    format->bitsPerSample = ContainerBits(stream.bits_per_sample);
    format->containerFrames = int64_t(stream.total_samples);
    format->frameCount = int64_t(stream.total_samples);
    FLAC__StreamMetadata* comments = nullptr;
    if (tags && FLAC__metadata_get_tags(path, &comments) && comments) {
        const FLAC__StreamMetadata_VorbisComment& vorbis = comments->data.vorbis_comment;
        auto* array = static_cast<char**>(std::calloc(size_t(vorbis.num_comments) + 1, sizeof(char*)));
        if (array) {
            uint32_t kept = 0;
            for (uint32_t i = 0; i < vorbis.num_comments; ++i) {
                const FLAC__StreamMetadata_VorbisComment_Entry& entry = vorbis.comments[i];
                if (entry.entry && entry.length > 0) {
                    if (char* text = CopyText(reinterpret_cast<const char*>(entry.entry), entry.length))
                        array[kept++] = text;
                }
            }
            *tags = array;
        }
        FLAC__metadata_object_delete(comments);
    }
    return true;
}

void* OpenDecoder(const char* path, int32_t channels, int32_t bitsPerSample)
{
    if (!path || channels < 1)
        return nullptr;
    auto d = std::make_unique<TDecoder>();
    d->channels = channels;
    d->containerBits = ContainerBits(uint32_t(std::max(bitsPerSample, 1)));
    d->decoder = FLAC__stream_decoder_new();
    if (!d->decoder
        || FLAC__stream_decoder_init_file(d->decoder, path, &WriteDecoded, &DecodedMetadata, &DecodeError, d.get())
            != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return nullptr;
    return d.release();
}

void CloseDecoder(void* decoder)
{
    delete static_cast<TDecoder*>(decoder);
}

int32_t Decode(void* decoder, void* buffer, int32_t frames, double* progress)
{
    auto* d = static_cast<TDecoder*>(decoder);
    if (!d || !buffer || frames <= 0)
        return 0;
    const size_t wanted = size_t(frames) * size_t(d->channels);
    while (d->pending.size() - d->pendingOffset < wanted) {
        // End of stream, and every error state after it, stop the decoding.
        if (FLAC__stream_decoder_get_state(d->decoder) >= FLAC__STREAM_DECODER_END_OF_STREAM)
            break;
        if (!FLAC__stream_decoder_process_single(d->decoder))
            break;
    }
    const size_t available = d->pending.size() - d->pendingOffset;
    const size_t count = std::min(available, wanted) / size_t(d->channels) * size_t(d->channels);
    const int32_t* in = d->pending.data() + d->pendingOffset;
    auto* out = static_cast<uint8_t*>(buffer);
    switch (d->containerBits) {
    case 8:
        for (size_t i = 0; i < count; ++i)
            out[i] = uint8_t(in[i] + 128);
        break;
    case 16:
        for (size_t i = 0; i < count; ++i) {
            out[2 * i] = uint8_t(in[i]);
            out[2 * i + 1] = uint8_t(in[i] >> 8);
        }
        break;
    case 24:
        for (size_t i = 0; i < count; ++i) {
            out[3 * i] = uint8_t(in[i]);
            out[3 * i + 1] = uint8_t(in[i] >> 8);
            out[3 * i + 2] = uint8_t(in[i] >> 16);
        }
        break;
    default:
        std::memcpy(out, in, count * 4);
        break;
    }
    d->pendingOffset += count;
    if (d->pendingOffset == d->pending.size()) {
        d->pending.clear();
        d->pendingOffset = 0;
    }
    const int32_t delivered = int32_t(count / size_t(d->channels));
    d->delivered += uint64_t(delivered);
    if (progress)
        *progress = d->total > 0 ? double(d->delivered) / double(d->total) : 1.0;
    return delivered;
}

// ---- Encoding

struct TEncoder
{
    FLAC__StreamEncoder* encoder = nullptr;
    FLAC__StreamMetadata* comments = nullptr;
    int32_t channels = 0;
    int32_t bits = 16;
    std::vector<FLAC__int32> words;
    QString path;

    ~TEncoder()
    {
        if (encoder)
            FLAC__stream_encoder_delete(encoder);
        if (comments)
            FLAC__metadata_object_delete(comments);
    }
};

void* OpenEncoder(const char* path, TFlacStreamFormat* format, int32_t level, const char* const* tags)
{
    if (!path || !format || format->channels < 1 || format->channels > 8 || format->sampleRate <= 0)
        return nullptr;
    auto e = std::make_unique<TEncoder>();
    e->channels = format->channels;
    // The samples come as 24-bit values; 8 and 16-bit files keep their depth.
    e->bits = format->bitsPerSample == 8 ? 8 : format->bitsPerSample == 16 ? 16 : 24;
    format->bitsPerSample = e->bits;
    e->path = QString::fromUtf8(path);
    e->encoder = FLAC__stream_encoder_new();
    if (!e->encoder)
        return nullptr;
    FLAC__stream_encoder_set_channels(e->encoder, uint32_t(e->channels));
    FLAC__stream_encoder_set_bits_per_sample(e->encoder, uint32_t(e->bits));
    FLAC__stream_encoder_set_sample_rate(e->encoder, uint32_t(format->sampleRate));
    FLAC__stream_encoder_set_compression_level(e->encoder, uint32_t(std::clamp(level, 0, 8)));
    if (format->frameCount > 0)
        FLAC__stream_encoder_set_total_samples_estimate(e->encoder, uint64_t(format->frameCount));
    if (tags && tags[0]) {
        e->comments = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
        if (!e->comments)
            return nullptr;
        for (const char* const* tag = tags; *tag; ++tag) {
            const char* equals = std::strchr(*tag, '=');
            if (!equals || equals == *tag)
                continue;
            const std::string name(*tag, size_t(equals - *tag));
            FLAC__StreamMetadata_VorbisComment_Entry entry{};
            if (FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, name.c_str(), equals + 1))
                FLAC__metadata_object_vorbiscomment_append_comment(e->comments, entry, false);
        }
        FLAC__stream_encoder_set_metadata(e->encoder, &e->comments, 1);
    }
    if (FLAC__stream_encoder_init_file(e->encoder, path, nullptr, nullptr) != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        return nullptr;
    return e.release();
}

void CloseEncoder(void* encoder, int64_t, int64_t* fileSize)
{
    std::unique_ptr<TEncoder> e(static_cast<TEncoder*>(encoder));
    if (!e)
        return;
    // The last frame and the final stream information are written here.
    const bool finished = FLAC__stream_encoder_finish(e->encoder);
    if (fileSize)
        *fileSize = finished ? QFileInfo(e->path).size() : -1;
}

bool Encode(void* encoder, const void* samples, int32_t frames, int32_t* framesDone)
{
    auto* e = static_cast<TEncoder*>(encoder);
    if (!e || frames < 0 || (frames > 0 && !samples))
        return false;
    const size_t count = size_t(frames) * size_t(e->channels);
    e->words.resize(count);
    const auto* bytes = static_cast<const uint8_t*>(samples);
    const int shift = 24 - e->bits;
    for (size_t i = 0; i < count; ++i) {
        const int32_t value =
            int32_t(uint32_t(bytes[3 * i]) << 8 | uint32_t(bytes[3 * i + 1]) << 16 | uint32_t(bytes[3 * i + 2]) << 24)
            >> 8;
        e->words[i] = value >> shift;
    }
    if (frames > 0 && !FLAC__stream_encoder_process_interleaved(e->encoder, e->words.data(), uint32_t(frames)))
        return false;
    if (framesDone)
        *framesDone = frames;
    return true;
}

const TFlacWrapperTable kBuiltInTable{&ReadProperties, &OpenDecoder, &CloseDecoder, &Decode,
                                      &OpenEncoder,    &CloseEncoder, &Encode};

} // namespace

void BuiltInInitOrEndFlacWrapper(const TFlacWrapperTable** table)
{
    if (!table)
        return;
    *table = *table ? nullptr : &kBuiltInTable;
}

bool EnsureFlacWrapper()
{
    QMutexLocker lock(&GlobalContextMutex());
    if (g_flacTable)
        return true;
    if (!g_initOrEnd) {
        const QString path =
            AbsoluteFromProgramFolder(LibraryFilePath(TAnyStringView(SystemFolderPath("Flac")), false).toSystemPath())
                .toSystemPath();
        if (QFileInfo(path).isFile()) {
            auto library = std::make_unique<QLibrary>(path);
            if (library->load()) {
                g_initOrEnd = reinterpret_cast<TInitOrEndFlacWrapper>(library->resolve("InitOrEndFlacWrapper"));
                if (g_initOrEnd)
                    g_library = std::move(library);
                else
                    library->unload();
            }
        }
        if (!g_initOrEnd)
            g_initOrEnd = &BuiltInInitOrEndFlacWrapper;
    }
    g_initOrEnd(&g_flacTable);
    return g_flacTable != nullptr;
}

void EndFlacWrapper()
{
    QMutexLocker lock(&GlobalContextMutex());
    if (g_initOrEnd && g_flacTable)
        g_initOrEnd(&g_flacTable);
    g_flacTable = nullptr;
    g_initOrEnd = nullptr;
    if (g_library)
        g_library->unload();
    g_library.reset();
}

const TFlacWrapperTable* FlacWrapper()
{
    return g_flacTable;
}

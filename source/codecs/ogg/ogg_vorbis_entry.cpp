#include "source/codecs/ogg/ogg_vorbis_entry.h"

#include "source/codecs/builtin_entries.h"
#include "source/codecs/encoding_dialog_hooks.h"
#include "source/codecs/host_file.h"
#include "source/codecs/ogg/vorbis_library.h"
#include "source/codecs/properties_fields.h"
#include "source/codecs/sample_interleaving.h"
#include "source/codecs/tags/vorbis_comments.h"
#include "audio_types/sample_pattern.h"
#include "foundation/system/exception.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRandomGenerator>
#include <QtCore/QtEndian>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kOggFormatId = 16;
constexpr int32_t kChunkBytes = 4096;

FIO_THostInfo g_vorbisHost;

const TVorbisFunctions& F()
{
    return VorbisFunctions();
}

struct TOggReadHandle
{
    FIO_HostFile* file = nullptr;
    int64_t size = 0;
    int64_t position = 0;
    ogg_sync_state sync{};
    ogg_stream_state stream{};
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_page page{};
    ogg_packet packet{};
    bool syncReady = false;
    bool streamReady = false;
    bool infoReady = false;
    bool dspReady = false;
    bool blockReady = false;
    bool ended = false;
    bool lastPage = false; // the end-of-stream page went into the stream
    // Decoded frames not yet handed out, one array per channel.
    std::vector<std::vector<float>> decoded;
    int64_t offset = 0;
    int64_t held = 0;

    ~TOggReadHandle()
    {
        if (streamReady)
            F().ogg_stream_clear(&stream);
        if (blockReady)
            F().vorbis_block_clear(&block);
        if (dspReady)
            F().vorbis_dsp_clear(&dsp);
        if (infoReady) {
            F().vorbis_comment_clear(&comment);
            F().vorbis_info_clear(&info);
        }
        if (syncReady)
            F().ogg_sync_clear(&sync);
    }
};

struct TOggWriteHandle
{
    vorbis_info info{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    vorbis_comment comment{};
    ogg_stream_state stream{};
    ogg_page page{};
    void* sink = nullptr;
    int32_t channels = 0;
    int64_t position = 0;
    bool infoReady = false;
    bool commentReady = false;
    bool dspReady = false;
    bool blockReady = false;
    bool streamReady = false;
    bool endRequested = false; // vorbis_analysis_wrote(0) was called
    bool ended = false; // the end-of-stream page is written

    ~TOggWriteHandle()
    {
        if (streamReady)
            F().ogg_stream_clear(&stream);
        if (blockReady)
            F().vorbis_block_clear(&block);
        if (dspReady)
            F().vorbis_dsp_clear(&dsp);
        if (commentReady)
            F().vorbis_comment_clear(&comment);
        if (infoReady)
            F().vorbis_info_clear(&info);
    }
};

// Reads the next min(4096, left, limit) bytes into the sync layer: the
// count, 0 at the end of the file, -1 when the file cannot be read.
int32_t ReadChunk(TOggReadHandle& h, int32_t limit)
{
    const int64_t left = h.size - h.position;
    if (left <= 0)
        return 0;
    const int32_t count = int32_t(std::min<int64_t>({left, kChunkBytes, std::max(limit, 1)}));
    char* buffer = F().ogg_sync_buffer(&h.sync, count);
    if (!buffer || !ReadHostFile(g_vorbisHost, h.file, h.position, buffer, count))
        return -1;
    F().ogg_sync_wrote(&h.sync, count);
    h.position += count;
    return count;
}

// The three Vorbis headers; with properties, the stream values and the
// comments go into them.
bool ReadHeaders(TOggReadHandle& h, TFIO_FileProperties* properties)
{
    const TVorbisFunctions& f = F();
    f.ogg_sync_init(&h.sync);
    h.syncReady = true;
    if (ReadChunk(h, kChunkBytes) <= 0 || f.ogg_sync_pageout(&h.sync, &h.page) != 1)
        return false;
    f.ogg_stream_init(&h.stream, f.ogg_page_serialno(&h.page));
    h.streamReady = true;
    f.vorbis_info_init(&h.info);
    f.vorbis_comment_init(&h.comment);
    h.infoReady = true;
    if (f.ogg_stream_pagein(&h.stream, &h.page) < 0 || f.ogg_stream_packetout(&h.stream, &h.packet) != 1
        || f.vorbis_synthesis_headerin(&h.info, &h.comment, &h.packet) < 0)
        return false;
    int headers = 1;
    while (headers < 3) {
        const int pageResult = f.ogg_sync_pageout(&h.sync, &h.page);
        if (pageResult < 0)
            continue; // bytes skipped to the next capture pattern
        if (pageResult == 0) {
            if (ReadChunk(h, kChunkBytes) <= 0)
                return false;
            continue;
        }
        // Pages of other logical streams are refused here and passed over.
        f.ogg_stream_pagein(&h.stream, &h.page);
        while (headers < 3) {
            const int packetResult = f.ogg_stream_packetout(&h.stream, &h.packet);
            if (packetResult == 0)
                break;
            if (packetResult < 0 || f.vorbis_synthesis_headerin(&h.info, &h.comment, &h.packet) < 0)
                return false;
            ++headers;
        }
    }
    if (h.info.channels < 1 || h.info.rate <= 0)
        return false;
    if (properties) {
        Metadata(*properties).clear();
        Metadata2(*properties).clear();
        std::vector<const char*> comments;
        for (int i = 0; i < h.comment.comments && h.comment.user_comments; ++i) {
            if (h.comment.user_comments[i])
                comments.push_back(h.comment.user_comments[i]);
        }
        comments.push_back(nullptr);
        ReadVorbisComments(properties, comments.data());
        properties->channels = h.info.channels;
        properties->sampleRate = int32_t(h.info.rate);
        BitRate(*properties) = int32_t(std::clamp<long>(h.info.bitrate_nominal, 0, INT32_MAX));
        properties->bitsPerSample = 16;
    }
    return true;
}

void AppendDecoded(TOggReadHandle& h, float** pcm, int count)
{
    for (int c = 0; c < h.info.channels; ++c)
        h.decoded[size_t(c)].insert(h.decoded[size_t(c)].end(), pcm[c], pcm[c] + count);
    h.held += count;
}

// Decodes the packets the stream holds into the buffer, until it holds
// wanted frames: the rest waits for the next call, so that a page of many
// packets does not decode into memory at once.
void DecodePendingPackets(TOggReadHandle& h, int64_t wanted)
{
    const TVorbisFunctions& f = F();
    while (h.held < wanted) {
        const int packetResult = f.ogg_stream_packetout(&h.stream, &h.packet);
        if (packetResult == 0)
            return;
        if (packetResult < 0)
            continue; // a gap in the stream: the next packet goes on
        if (f.vorbis_synthesis(&h.block, &h.packet) == 0)
            f.vorbis_synthesis_blockin(&h.dsp, &h.block);
        float** pcm = nullptr;
        int count = 0;
        while ((count = f.vorbis_synthesis_pcmout(&h.dsp, &pcm)) > 0) {
            AppendDecoded(h, pcm, count);
            f.vorbis_synthesis_read(&h.dsp, count);
        }
    }
}

bool WritePage(TOggWriteHandle& h)
{
    if (!WriteHostSink(g_vorbisHost, h.sink, h.position, h.page.header, h.page.header_len))
        return false;
    h.position += h.page.header_len;
    if (!WriteHostSink(g_vorbisHost, h.sink, h.position, h.page.body, h.page.body_len))
        return false;
    h.position += h.page.body_len;
    return true;
}

// Encodes what the analysis holds and writes every finished page.
bool DrainEncoder(TOggWriteHandle& h)
{
    const TVorbisFunctions& f = F();
    while (f.vorbis_analysis_blockout(&h.dsp, &h.block) == 1) {
        f.vorbis_analysis(&h.block, nullptr);
        f.vorbis_bitrate_addblock(&h.block);
        ogg_packet packet{};
        while (f.vorbis_bitrate_flushpacket(&h.dsp, &packet) == 1) {
            f.ogg_stream_packetin(&h.stream, &packet);
            while (!h.ended && f.ogg_stream_pageout(&h.stream, &h.page) != 0) {
                if (!WritePage(h))
                    return false;
                if (f.ogg_page_eos(&h.page))
                    h.ended = true;
            }
        }
    }
    return true;
}

QString IncompatibleSettingsText()
{
    return QCoreApplication::translate(
        "Audio", "The encoding settings are not compatible with the sample rate and number of channels.");
}

} // namespace

QByteArray TOggVorbisSettings::toBytes() const
{
    QByteArray bytes(kSize, '\0');
    qToLittleEndian<qint32>(mode, bytes.data());
    qToLittleEndian<qint32>(bitRate, bytes.data() + 4);
    qToLittleEndian<qint32>(quality, bytes.data() + 8);
    for (size_t i = 0; i < reserved.size(); ++i)
        qToLittleEndian<qint32>(reserved[i], bytes.data() + 12 + 4 * i);
    return bytes;
}

bool TOggVorbisSettings::fromBytes(const QByteArray& bytes, TOggVorbisSettings& settings)
{
    if (bytes.size() != kSize)
        return false;
    settings.mode = qFromLittleEndian<qint32>(bytes.constData());
    settings.bitRate = qFromLittleEndian<qint32>(bytes.constData() + 4);
    settings.quality = qFromLittleEndian<qint32>(bytes.constData() + 8);
    for (size_t i = 0; i < settings.reserved.size(); ++i)
        settings.reserved[i] = qFromLittleEndian<qint32>(bytes.constData() + 12 + 4 * i);
    return true;
}

int32_t OggVorbisEntry(int32_t index, const FIO_THostInfo* host, TFIO_PluginInfo* info)
{
    if (index != 0 || !info)
        return 0;
    KeepHostInfo(g_vorbisHost, host);
    FillEntryDescription(*info, *FindBuiltInEntryDescription(kOggFormatId));
    SetAdjustFormat(*info, &OggVorbisAdjustFormat);
    info->probe = &OggVorbisProbe;
    info->readProperties = &OggVorbisGetProperties;
    info->encodingSettings = &OggVorbisEncoderSettings;
    info->encoderQuery = &OggVorbisEstimate;
    SetEditMetadata(*info, &EditVorbisComments);
    info->openDecoder = &OggVorbisOpenRead;
    SetRead(*info, &OggVorbisRead);
    SetCloseRead(*info, &OggVorbisCloseRead);
    info->openEncoder = &OggVorbisOpenWrite;
    SetWrite(*info, &OggVorbisWrite);
    SetFinishWrite(*info, &OggVorbisFinishWrite);
    return 1;
}

void RegisterOggVorbis()
{
    RegisterFileFormatEntries(&OggVorbisEntry);
}

int32_t OggVorbisAdjustFormat(int32_t* sampleRate, int32_t* channels)
{
    return LimitChannelsAndRate(sampleRate, channels, 6, {16000, 22050, 24000, 32000, 44100, 48000});
}

int32_t OggVorbisProbe(FIO_HostFile*, const uint8_t*, int32_t, const char* extension)
{
    return ProbeByExtension(extension, "ogg");
}

double OggVorbisEstimate(int32_t what, const TFIO_FileProperties* properties)
{
    TOggVorbisSettings settings;
    if (what != 0 || !properties || properties->sampleRate == 0 || properties->channels == 0
        || !TOggVorbisSettings::fromBytes(Settings(*properties), settings))
        return 0.0;
    return settings.bitRate * 0.125 / (double(properties->sampleRate) * properties->channels * 2.0);
}

int32_t OggVorbisEncoderSettings(QWidget* parent, TFIO_FileProperties* properties, int32_t mode, QString* text)
{
    if (!properties)
        return -1;
    TOggVorbisSettings settings;
    const bool valid = TOggVorbisSettings::fromBytes(Settings(*properties), settings);
    if (mode == 1) {
        if (!valid)
            Settings(*properties) = TOggVorbisSettings().toBytes();
        return 0;
    }
    if (mode == 2) {
        if (valid && text)
            *text = settings.mode != 0 ? QStringLiteral("VBR") : QStringLiteral("CBR %1 kbps").arg(settings.bitRate / 1000);
        return 0;
    }
    TSamplePattern pattern = kDefaultSamplePattern;
    if (properties->channels > 0 && properties->sampleRate > 0)
        properties->toSamplePattern(pattern);
    TOggVorbisSettings result = settings;
    const auto dialog = EncodingDialogHooks().showOggEncodingDialog;
    if (!dialog || !dialog(parent, pattern, settings, result))
        return -1;
    Settings(*properties) = result.toBytes();
    return 0;
}

void* OggVorbisOpenRead(const void* hostFile, TFIO_FileProperties*, intptr_t)
{
    if (!hostFile || !LoadVorbisLibraries())
        return nullptr;
    try {
        auto handle = std::make_unique<TOggReadHandle>();
        handle->file = reinterpret_cast<FIO_HostFile*>(const_cast<void*>(hostFile));
        handle->size = HostFileSize(handle->file);
        if (handle->size <= 0 || !ReadHeaders(*handle, nullptr))
            return nullptr;
        if (F().vorbis_synthesis_init(&handle->dsp, &handle->info) != 0)
            return nullptr;
        handle->dspReady = true;
        if (F().vorbis_block_init(&handle->dsp, &handle->block) != 0)
            return nullptr;
        handle->blockReady = true;
        handle->decoded.resize(size_t(handle->info.channels));
        return handle.release();
    } catch (...) {
        return nullptr;
    }
}

int32_t OggVorbisGetProperties(FIO_HostFile* file, TFIO_FileProperties* properties, const TRiffStreamInfo*)
{
    if (!file || !properties || !LoadVorbisLibraries())
        return -1;
    try {
        TOggReadHandle handle;
        handle.file = file;
        handle.size = HostFileSize(file);
        return handle.size > 0 && ReadHeaders(handle, properties) ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

int32_t OggVorbisRead(void* handle, char* buffer, uint32_t frames, double* progress, int32_t limit)
{
    auto* h = static_cast<TOggReadHandle*>(handle);
    if (!h || !buffer)
        return -1;
    try {
        const TVorbisFunctions& f = F();
        while (h->held == 0 && !h->ended) {
            DecodePendingPackets(*h, frames);
            if (h->held > 0)
                break;
            if (h->lastPage) {
                h->ended = true;
                break;
            }
            const int pageResult = f.ogg_sync_pageout(&h->sync, &h->page);
            if (pageResult < 0)
                continue;
            if (pageResult == 0) {
                const int32_t count = ReadChunk(*h, limit);
                if (count < 0)
                    return -1;
                if (count == 0)
                    h->ended = true;
                continue;
            }
            f.ogg_stream_pagein(&h->stream, &h->page);
            // After the last page only its packets are left to decode.
            if (f.ogg_page_eos(&h->page))
                h->lastPage = true;
        }
        const int64_t count = std::min<int64_t>(frames, h->held);
        InterleaveFloatToInt16(h->decoded, h->offset, count, reinterpret_cast<int16_t*>(buffer));
        h->offset += count;
        h->held -= count;
        if (h->held == 0) {
            for (std::vector<float>& channel : h->decoded)
                channel.clear();
            h->offset = 0;
        }
        if (progress)
            *progress = h->size > 0 ? double(h->position) / double(h->size) : 1.0;
        return int32_t(count);
    } catch (...) {
        return -1;
    }
}

int32_t OggVorbisCloseRead(void* handle)
{
    delete static_cast<TOggReadHandle*>(handle);
    return 0;
}

void* OggVorbisOpenWrite(const void* sink, TFIO_FileProperties* properties, QString* error, void* outputTask)
{
    if (!sink || !properties || properties->channels < 1 || properties->sampleRate <= 0 || !LoadVorbisLibraries())
        return nullptr;
    if (Settings(*properties).isNull())
        return nullptr;
    const TVorbisFunctions& f = F();
    try {
        TOggVorbisSettings settings;
        TOggVorbisSettings::fromBytes(Settings(*properties), settings);
        auto h = std::make_unique<TOggWriteHandle>();
        h->sink = const_cast<void*>(sink);
        h->channels = properties->channels;
        f.vorbis_info_init(&h->info);
        h->infoReady = true;
        const int result = settings.mode != 0
            ? f.vorbis_encode_init_vbr(&h->info, properties->channels, properties->sampleRate,
                                       float(settings.quality) / 1000.0f)
            : f.vorbis_encode_init(&h->info, properties->channels, properties->sampleRate, -1, settings.bitRate, -1);
        if (result != 0) {
            if (error)
                *error = IncompatibleSettingsText();
            return nullptr;
        }
        f.vorbis_comment_init(&h->comment);
        h->commentReady = true;
        for (const auto& [key, value] :
             PrepareVorbisCommentsForWriting(*properties, static_cast<IFioOutputStream*>(outputTask)))
            f.vorbis_comment_add_tag(&h->comment, key.constData(), value.constData());
        if (f.vorbis_analysis_init(&h->dsp, &h->info) != 0)
            return nullptr;
        h->dspReady = true;
        if (f.vorbis_block_init(&h->dsp, &h->block) != 0)
            return nullptr;
        h->blockReady = true;
        // A new serial for every file, so that chained files stay distinct.
        f.ogg_stream_init(&h->stream, int(QRandomGenerator::global()->generate()));
        h->streamReady = true;
        ogg_packet headers[3]{};
        if (f.vorbis_analysis_headerout(&h->dsp, &h->comment, &headers[0], &headers[1], &headers[2]) != 0)
            return nullptr;
        for (ogg_packet& header : headers)
            f.ogg_stream_packetin(&h->stream, &header);
        bool any = false;
        while (f.ogg_stream_flush(&h->stream, &h->page) != 0) {
            if (!WritePage(*h))
                return nullptr;
            any = true;
        }
        if (!any)
            return nullptr;
        return h.release();
    } catch (const TException& failure) {
        RaiseExceptionFrom(TErrorPolicy{}, failure);
    } catch (...) {
    }
    return nullptr;
}

int32_t OggVorbisWrite(void* handle, const void* samples, int32_t frames, int32_t* framesDone, int64_t* bytesSoFar,
                       QString*)
{
    auto* h = static_cast<TOggWriteHandle*>(handle);
    if (!h || frames < 0 || (frames > 0 && (!samples || h->endRequested)))
        return -1;
    const TVorbisFunctions& f = F();
    try {
        if (frames > 0) {
            float** buffer = f.vorbis_analysis_buffer(&h->dsp, frames);
            const auto* const* channels = static_cast<const float* const*>(samples);
            for (int32_t c = 0; c < h->channels; ++c)
                std::copy(channels[c], channels[c] + frames, buffer[c]);
            f.vorbis_analysis_wrote(&h->dsp, frames);
        }
        if (!framesDone && !h->endRequested) {
            f.vorbis_analysis_wrote(&h->dsp, 0);
            h->endRequested = true;
        }
        if (!DrainEncoder(*h))
            return -1;
        if (framesDone)
            *framesDone = frames;
        if (bytesSoFar)
            *bytesSoFar = h->position;
        return 0;
    } catch (...) {
        return -1;
    }
}

int32_t OggVorbisFinishWrite(void* handle, int64_t, int64_t* bytesWritten, QString*)
{
    std::unique_ptr<TOggWriteHandle> h(static_cast<TOggWriteHandle*>(handle));
    if (!h)
        return -1;
    int32_t result = 0;
    // A host that never made the ending call would leave the stream without
    // its last pages: end it here.
    if (!h->endRequested) {
        F().vorbis_analysis_wrote(&h->dsp, 0);
        h->endRequested = true;
        if (!DrainEncoder(*h))
            result = -1;
    }
    if (bytesWritten)
        *bytesWritten = h->position;
    return result;
}

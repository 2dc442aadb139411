#include "source/codecs/mp4/alac_entry.h"

#include "source/codecs/builtin_entries.h"
#include "source/codecs/ffmpeg/av_frames.h"
#include "source/codecs/host_file.h"
#include "source/codecs/mp4/mp4_atoms.h"
#include "source/codecs/properties_fields.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int32_t kAlacFormatId = 29;
constexpr qsizetype kConfigSize = 24;
constexpr qsizetype kMaxCookie = 4096;

FIO_THostInfo g_alacHost;

// From the start of the file to the inside of the first track's "stbl".
bool WalkToSampleTable(QIODevice& device, TMp4AtomHeader& stbl)
{
    TMp4AtomHeader moov, trak, mdia, minf;
    return device.seek(0) && FindMp4Atom(device, "ftyp", EMp4HeaderRule::Navigation, -1, nullptr, true)
        && FindMp4Atom(device, "moov", EMp4HeaderRule::Navigation, -1, &moov)
        && FindMp4Atom(device, "trak", EMp4HeaderRule::Navigation, moov.end(), &trak)
        && FindMp4Atom(device, "mdia", EMp4HeaderRule::Navigation, trak.end(), &mdia)
        && FindMp4Atom(device, "minf", EMp4HeaderRule::Navigation, mdia.end(), &minf)
        && FindMp4Atom(device, "stbl", EMp4HeaderRule::Navigation, minf.end(), &stbl);
}

// The first sample entry of "stsd": its start, its size and its 36 bytes.
bool ReadFirstSampleEntry(QIODevice& device, int64_t& entryStart, int64_t& entryEnd, QByteArray& prefix)
{
    TMp4AtomHeader stbl, stsd;
    if (!WalkToSampleTable(device, stbl) || !FindMp4Atom(device, "stsd", EMp4HeaderRule::Navigation, stbl.end(), &stsd))
        return false;
    const QByteArray counts = device.read(8); // version and flags, entry count
    if (counts.size() != 8 || Mp4U32(counts, 4) == 0)
        return false;
    entryStart = device.pos();
    prefix = device.read(36);
    if (prefix.size() != 36)
        return false;
    const uint32_t entrySize = Mp4U32(prefix, 0);
    entryEnd = entryStart + entrySize;
    return prefix.mid(4, 4) == "alac" && entrySize >= 36 && entryEnd <= stsd.end();
}

// Reads a whole full atom's content (behind version and flags) of the
// sample table, or empty.
QByteArray ReadTableAtom(QIODevice& device, const TMp4AtomHeader& stbl, const char* type)
{
    TMp4AtomHeader atom;
    if (!device.seek(stbl.contentStart()) || !FindMp4Atom(device, type, EMp4HeaderRule::Navigation, stbl.end(), &atom))
        return {};
    const int64_t length = int64_t(atom.size) - atom.headerSize;
    if (length < 8)
        return {};
    QByteArray content = device.read(length);
    return content.size() == length ? content : QByteArray();
}

struct TAlacReader
{
    QFile file;
    TAlacConfig config;
    TAlacPacketTable table;
    uint32_t next = 0;
    int32_t bits = 16;
    int32_t bytesPerFrame = 0;
    std::vector<uint8_t> buffer;
    size_t bufferOffset = 0;
    TAvCodecContextPtr codec;
    TAvPacketPtr packet{av_packet_alloc()};
    TAvFramePtr frame{av_frame_alloc()};
};

TAvCodecContextPtr OpenAlacDecoder(const QByteArray& cookie, const TAlacConfig& config)
{
    QuietFFmpegLibraries();
    const QByteArray specific = AlacSpecificConfig(cookie);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ALAC);
    if (specific.size() != kConfigSize || !codec)
        return {};
    TAvCodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        return {};
    // FFmpeg takes the configuration inside its "alac" atom.
    const int size = 12 + int(kConfigSize);
    context->extradata = static_cast<uint8_t*>(av_mallocz(size_t(size) + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!context->extradata)
        return {};
    context->extradata_size = size;
    qToBigEndian<quint32>(quint32(size), context->extradata);
    std::memcpy(context->extradata + 4, "alac", 4);
    std::memcpy(context->extradata + 12, specific.constData(), size_t(kConfigSize));
    context->sample_rate = int(config.sampleRate);
    av_channel_layout_default(&context->ch_layout, config.channels);
    if (avcodec_open2(context.get(), codec, nullptr) != 0)
        return {};
    return context;
}

// Open steps 1 and 2: the file opens and its cookie starts a decoder.
bool OpenAndConfigure(QFile& file, const QString& path, QByteArray& cookie, TAlacConfig& config,
                      TAvCodecContextPtr& codec)
{
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    cookie = ReadAlacCookie(file);
    if (cookie.isEmpty() || !ParseAlacConfig(cookie, config))
        return false;
    codec = OpenAlacDecoder(cookie, config);
    return codec != nullptr;
}

void DecodePacket(TAlacReader& reader, const QByteArray& bytes)
{
    if (av_new_packet(reader.packet.get(), int(bytes.size())) != 0)
        return;
    std::memcpy(reader.packet->data, bytes.constData(), size_t(bytes.size()));
    // A packet the decoder refuses adds no audio; decoding goes on.
    if (avcodec_send_packet(reader.codec.get(), reader.packet.get()) == 0) {
        while (avcodec_receive_frame(reader.codec.get(), reader.frame.get()) == 0) {
            AppendInterleaved(*reader.frame, reader.config.channels, reader.bits, reader.buffer);
            av_frame_unref(reader.frame.get());
        }
    }
    av_packet_unref(reader.packet.get());
}

} // namespace

QByteArray AlacSpecificConfig(const QByteArray& cookie)
{
    qsizetype offset = 0;
    if (cookie.size() >= 12 && cookie.mid(4, 4) == "frma")
        offset += 12;
    if (cookie.size() >= offset + 12 && cookie.mid(offset + 4, 4) == "alac")
        offset += 12; // the atom header, then version and flags
    return cookie.size() >= offset + kConfigSize ? cookie.mid(offset, kConfigSize) : QByteArray();
}

bool ParseAlacConfig(const QByteArray& cookie, TAlacConfig& config)
{
    const QByteArray bytes = AlacSpecificConfig(cookie);
    if (bytes.size() != kConfigSize)
        return false;
    config.frameLength = Mp4U32(bytes, 0);
    config.bitDepth = uint8_t(bytes[5]);
    config.channels = uint8_t(bytes[9]);
    config.maxFrameBytes = Mp4U32(bytes, 12);
    config.averageBitRate = Mp4U32(bytes, 16);
    config.sampleRate = Mp4U32(bytes, 20);
    return config.channels >= 1 && config.channels <= 8 && config.sampleRate > 0 && config.frameLength > 0
        && (config.bitDepth == 16 || config.bitDepth == 20 || config.bitDepth == 24 || config.bitDepth == 32);
}

int32_t AlacDeliveredBits(int32_t bitDepth)
{
    return bitDepth == 20 ? 24 : bitDepth;
}

bool IsAlacSampleDescription(QIODevice& device)
{
    int64_t start = 0, end = 0;
    QByteArray prefix;
    return ReadFirstSampleEntry(device, start, end, prefix);
}

QByteArray ReadAlacCookie(QIODevice& device)
{
    int64_t start = 0, end = 0;
    QByteArray prefix;
    if (!ReadFirstSampleEntry(device, start, end, prefix))
        return {};
    // Sound descriptions of versions 1 and 2 carry 16 and 36 more bytes.
    const uint16_t version = Mp4U16(prefix, 16);
    const int64_t children = start + 36 + (version == 1 ? 16 : version == 2 ? 36 : 0);
    TMp4AtomHeader alac;
    if (!device.seek(children) || !FindMp4Atom(device, "alac", EMp4HeaderRule::Navigation, end, &alac))
        return {};
    const int64_t length = int64_t(alac.size) - alac.headerSize - 4;
    if (length <= 0 || length > kMaxCookie || !device.seek(alac.contentStart() + 4))
        return {};
    QByteArray cookie = device.read(length);
    return cookie.size() == length ? cookie : QByteArray();
}

bool ReadAlacPacketTable(QIODevice& device, TAlacPacketTable& table)
{
    table = {};
    TMp4AtomHeader stbl;
    if (!WalkToSampleTable(device, stbl))
        return false;
    const int64_t fileSize = device.size();
    const QByteArray stsz = ReadTableAtom(device, stbl, "stsz");
    const QByteArray stsc = ReadTableAtom(device, stbl, "stsc");
    QByteArray chunkTable = ReadTableAtom(device, stbl, "stco");
    int offsetWidth = 4;
    if (chunkTable.isEmpty()) {
        chunkTable = ReadTableAtom(device, stbl, "co64");
        offsetWidth = 8;
    }
    if (stsz.size() < 12 || stsc.size() < 8 || chunkTable.size() < 8)
        return false;
    // Every count must fit the bytes its atom holds.
    const uint32_t uniform = Mp4U32(stsz, 4);
    const uint64_t packets = Mp4U32(stsz, 8);
    const uint64_t chunks = Mp4U32(chunkTable, 4);
    const uint64_t runs = Mp4U32(stsc, 4);
    if (packets == 0 || chunks == 0 || runs == 0 || (uniform == 0 && packets > uint64_t(stsz.size() - 12) / 4)
        || (uniform != 0 && packets > uint64_t(fileSize) / uniform)
        || chunks > uint64_t(chunkTable.size() - 8) / uint64_t(offsetWidth) || runs > uint64_t(stsc.size() - 8) / 12)
        return false;
    table.sizes.resize(size_t(packets));
    for (uint64_t i = 0; i < packets; ++i)
        table.sizes[i] = uniform != 0 ? uniform : Mp4U32(stsz, qsizetype(12 + 4 * i));
    table.offsets.reserve(size_t(packets));
    uint64_t run = 0;
    uint64_t packet = 0;
    for (uint64_t chunk = 1; chunk <= chunks && packet < packets; ++chunk) {
        while (run + 1 < runs && Mp4U32(stsc, qsizetype(8 + 12 * (run + 1))) <= chunk)
            ++run;
        if (Mp4U32(stsc, qsizetype(8 + 12 * run)) > chunk)
            return false; // the first run must start at chunk 1
        const uint64_t perChunk = Mp4U32(stsc, qsizetype(8 + 12 * run + 4));
        uint64_t offset = offsetWidth == 4 ? Mp4U32(chunkTable, qsizetype(8 + 4 * (chunk - 1)))
                                           : Mp4U64(chunkTable, qsizetype(8 + 8 * (chunk - 1)));
        for (uint64_t i = 0; i < perChunk && packet < packets; ++i, ++packet) {
            const uint64_t size = table.sizes[packet];
            if (size == 0 || offset > uint64_t(fileSize) || size > uint64_t(fileSize) - offset)
                return false;
            table.offsets.push_back(offset);
            offset += size;
        }
    }
    return packet == packets;
}

int32_t AlacEntry(int32_t index, const FIO_THostInfo* host, TFIO_PluginInfo* info)
{
    if (!info)
        return -1;
    if (index != 0)
        return 0;
    KeepHostInfo(g_alacHost, host);
    FillEntryDescription(*info, *FindBuiltInEntryDescription(kAlacFormatId));
    info->probe = &AlacProbe;
    info->readProperties = &AlacGetProperties;
    info->openDecoder = &AlacOpenRead;
    SetRead(*info, &AlacRead);
    SetCloseRead(*info, &AlacCloseRead);
    return 1;
}

void RegisterAlac()
{
    RegisterFileFormatEntries(&AlacEntry);
}

int32_t AlacProbe(FIO_HostFile* file, const uint8_t*, int32_t, const char* extension)
{
    if (!extension)
        return 0;
    const QString suffix = QString::fromUtf8(extension).toLower();
    if (suffix != QLatin1String("m4a") && suffix != QLatin1String("m4p") && suffix != QLatin1String("alac"))
        return 0;
    QFile device(HostFilePath(file));
    return device.open(QIODevice::ReadOnly) && IsAlacSampleDescription(device) ? 1 : 0;
}

int32_t AlacGetProperties(FIO_HostFile* file, TFIO_FileProperties* properties, const TRiffStreamInfo*)
{
    if (!file || !properties)
        return -1;
    QFile device;
    QByteArray cookie;
    TAlacConfig config;
    TAvCodecContextPtr codec;
    if (!OpenAndConfigure(device, HostFilePath(file), cookie, config, codec))
        return -1;
    properties->sampleRate = int32_t(config.sampleRate);
    properties->channels = config.channels;
    properties->bitsPerSample = AlacDeliveredBits(config.bitDepth);
    BitRate(*properties) = int32_t(std::min<uint32_t>(config.averageBitRate, INT32_MAX));
    return 0;
}

void* AlacOpenRead(const void* path, TFIO_FileProperties*, intptr_t)
{
    if (!path)
        return nullptr;
    auto reader = std::make_unique<TAlacReader>();
    QByteArray cookie;
    if (!reader->packet || !reader->frame
        || !OpenAndConfigure(reader->file, QString::fromUtf8(static_cast<const char*>(path)), cookie, reader->config,
                             reader->codec))
        return nullptr;
    // The packets are found through the chunk offsets, wherever the media data lies.
    if (!ReadAlacPacketTable(reader->file, reader->table))
        return nullptr;
    reader->bits = AlacDeliveredBits(reader->config.bitDepth);
    reader->bytesPerFrame = reader->bits / 8 * reader->config.channels;
    reader->buffer.reserve(8192);
    return reader.release();
}

int32_t AlacRead(void* handle, char* buffer, uint32_t frames, double* progress, int32_t)
{
    auto* reader = static_cast<TAlacReader*>(handle);
    if (!reader || !buffer)
        return -1;
    const size_t wanted = size_t(frames) * size_t(reader->bytesPerFrame);
    const size_t packets = reader->table.sizes.size();
    while (reader->buffer.size() - reader->bufferOffset < wanted && reader->next < packets) {
        const uint32_t index = reader->next++;
        QByteArray bytes;
        if (reader->file.seek(int64_t(reader->table.offsets[index])))
            bytes = reader->file.read(reader->table.sizes[index]);
        if (bytes.size() != qsizetype(reader->table.sizes[index])) {
            reader->next = uint32_t(packets); // a short read ends the decoding
            break;
        }
        DecodePacket(*reader, bytes);
    }
    const size_t count = std::min(reader->buffer.size() - reader->bufferOffset, wanted);
    std::memcpy(buffer, reader->buffer.data() + reader->bufferOffset, count);
    reader->bufferOffset += count;
    if (reader->bufferOffset == reader->buffer.size()) {
        reader->buffer.clear();
        reader->bufferOffset = 0;
    } else if (reader->bufferOffset > (1u << 20)) {
        reader->buffer.erase(reader->buffer.begin(), reader->buffer.begin() + ptrdiff_t(reader->bufferOffset));
        reader->bufferOffset = 0;
    }
    if (progress)
        *progress = packets > 0 ? double(reader->next) / double(packets) : 1.0;
    return int32_t(count / size_t(reader->bytesPerFrame));
}

int32_t AlacCloseRead(void* handle)
{
    delete static_cast<TAlacReader*>(handle);
    return 0;
}

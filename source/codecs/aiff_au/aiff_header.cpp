#include "source/codecs/aiff_au/aiff_header.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/formats/file_type_ids.h"
#include "source/audio_files/formats/metadata_chunks.h"
#include "source/audio_files/sampler_meta_data.h"
#include "source/codecs/aiff_au/extended_float.h"
#include "source/codecs/aiff_au/file_messages.h"
#include "source/codecs/output_names/output_file_checks.h"
#include "audio_types/sample_pattern.h"
#include "foundation/files/file.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <tuple>

namespace {

constexpr int kFoundComm = 1;
constexpr int kFoundSound = 2;
constexpr uint32_t kLargestReadChunk = 1000000;
constexpr int64_t kAiffUpdateBlock = 4096;

int16_t I16(const QByteArray& data, qsizetype at)
{
    return qFromBigEndian<qint16>(data.constData() + at);
}

uint16_t U16(const QByteArray& data, qsizetype at)
{
    return qFromBigEndian<quint16>(data.constData() + at);
}

uint32_t U32(const QByteArray& data, qsizetype at)
{
    return qFromBigEndian<quint32>(data.constData() + at);
}

void Put16(QByteArray& out, uint16_t value)
{
    char bytes[2];
    qToBigEndian<quint16>(value, bytes);
    out.append(bytes, 2);
}

void Put32(QByteArray& out, uint32_t value)
{
    char bytes[4];
    qToBigEndian<quint32>(value, bytes);
    out.append(bytes, 4);
}

bool IsChunkId(const uint8_t* id)
{
    for (int i = 0; i < 4; ++i) {
        if (id[i] < 32 || id[i] > 126)
            return false;
    }
    return true;
}

int32_t PlayModeToLoopMode(uint16_t playMode)
{
    if (playMode == 0)
        return 0;
    return playMode == 2 ? 3 : 1;
}

// A counted string: count byte, text, a pad byte when both together are odd.
QByteArray CountedString(const QByteArray& text)
{
    const QByteArray cut = text.left(255);
    QByteArray counted(1, char(uint8_t(cut.size())));
    counted += cut;
    if (counted.size() & 1)
        counted.append('\0');
    return counted;
}

// Gives the loop points their positions and names from the markers of a
// MARK chunk; a marker list that runs past the data ends the walk.
void ApplyMarkers(const QByteArray& mark, TSampleAttributes& attributes)
{
    if (mark.size() < 2)
        return;
    const int count = U16(mark, 0);
    qsizetype at = 2;
    for (int i = 0; i < count; ++i) {
        if (at + 7 > mark.size())
            return;
        const int32_t id = I16(mark, at);
        const int64_t position = int32_t(U32(mark, at + 2)); // sign-extended
        const int length = uint8_t(mark[at + 6]);
        if (at + 7 + length > mark.size())
            return;
        const QString name = QString::fromUtf8(mark.constData() + at + 7, length);
        at += 7 + length + ((1 + length) & 1);
        TSampleLoopPoints& sustain = attributes.sustain;
        TSampleLoopPoints& release = attributes.release;
        if (id == sustain.beginMarker) {
            sustain.begin = position;
            sustain.beginName = name;
        } else if (id == sustain.endMarker) {
            sustain.end = position;
            sustain.endName = name;
        } else if (id == release.beginMarker) {
            release.begin = position;
            release.beginName = name;
        } else if (id == release.endMarker) {
            release.end = position;
            release.endName = name;
        }
    }
}

// The start of the samples in the first bytes of a written AIFF file: behind
// the SSND chunk's offset and block size, plus the offset; -1 when those
// bytes do not reach it.
int64_t SampleStartIn(const QByteArray& bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("FORM"))
        return -1;
    int64_t at = 12;
    while (at + 16 <= bytes.size()) {
        const uint32_t size = U32(bytes, qsizetype(at + 4));
        if (bytes.mid(qsizetype(at), 4) == "SSND")
            return at + 16 + U32(bytes, qsizetype(at + 8));
        at += 8 + int64_t(size) + (size & 1);
    }
    return -1;
}

struct TCommValues
{
    TSamplePattern pattern = kDefaultSamplePattern;
    int64_t frames = 0;
};

TCommValues ReadComm(const QByteArray& comm, const QString& path)
{
    if (comm.size() < 18)
        RaiseFileMessage(DamagedDataText());
    const int32_t channels = U16(comm, 0);
    if (channels > 2)
        RaiseFileMessage(TooManyChannelsText(channels, path));
    if (channels < 1)
        RaiseFileMessage(DamagedDataText());
    const int32_t bits = I16(comm, 6);
    int32_t format = 0;
    bool integer = true;
    bool littleEndian = false;
    if (comm.size() >= 22) {
        const QByteArray type = comm.mid(18, 4).toLower();
        if (type == "fl32") {
            format = kFormatFloat32BigEndian;
            integer = false;
        } else if (type == "fl64") {
            format = kFormatFloat64BigEndian;
            integer = false;
        } else if (type == "sowt") {
            littleEndian = true;
        } else if (type == "ulaw") {
            format = kFormatMuLaw;
            integer = false;
        } else if (type == "alaw") {
            format = kFormatALaw;
            integer = false;
        } else if (type != "twos" && type != "in24" && type != "in32" && type != "none" && type != "enon") {
            RaiseFileMessage(UnsupportedAudioFormatText(path));
        }
    }
    if (integer) {
        // Integer PCM of 64 bits has no sample format here.
        if (bits != 8 && bits != 16 && bits != 20 && bits != 24 && bits != 32)
            RaiseFileMessage(UnsupportedAudioFormatText(path));
        if (littleEndian)
            format = bits == 8 ? kFormatInt8LittleEndian : TSamplePattern::formatFromBits(bits, kLittleEndian);
        else
            format = TSamplePattern::formatFromBits(bits, kBigEndian);
    }
    // The sample rate; a rate whose first two bytes were swapped is repaired.
    uint8_t extended[10];
    std::memcpy(extended, comm.constData() + 8, 10);
    const auto rateOf = [&] {
        const double rate = ReadExtended80(extended);
        return std::isfinite(rate) && rate >= 0 && rate < 1e9 ? int32_t(rate) : 0;
    };
    int32_t rate = rateOf();
    if (rate < 1000 || rate > 384000) {
        if (extended[0] != 0x40 && extended[1] == 0x40) {
            std::swap(extended[0], extended[1]);
            rate = rateOf();
        }
        if (rate < 1000 || rate > 384000)
            rate = 44100;
    }
    TCommValues values;
    values.pattern = TSamplePattern(format, channels, rate);
    values.frames = U32(comm, 2);
    return values;
}

std::optional<TSampleAttributes> ReadInst(const QByteArray& inst)
{
    if (inst.size() < 20)
        return std::nullopt; // too short to hold its fields: passed over
    TSampleAttributes attributes;
    attributes.baseNote = int8_t(inst[0]);
    attributes.detune = int8_t(inst[1]);
    attributes.lowNote = int8_t(inst[2]);
    attributes.highNote = int8_t(inst[3]);
    attributes.lowVelocity = int8_t(inst[4]);
    attributes.highVelocity = int8_t(inst[5]);
    attributes.gain = I16(inst, 6);
    attributes.sustain.mode = PlayModeToLoopMode(U16(inst, 8));
    attributes.sustain.beginMarker = I16(inst, 10);
    attributes.sustain.endMarker = I16(inst, 12);
    attributes.release.mode = PlayModeToLoopMode(U16(inst, 14));
    attributes.release.beginMarker = I16(inst, 16);
    attributes.release.endMarker = I16(inst, 18);
    return attributes;
}

QByteArray ChunkBytes(const QByteArray& id, uint32_t size, const QByteArray& data)
{
    QByteArray chunk = id;
    Put32(chunk, size);
    QByteArray content = data.left(qsizetype(size)).leftJustified(qsizetype(size), '\0');
    if (size & 1)
        content.append('\0');
    return chunk + content;
}

} // namespace

TSamplerMetaData SamplerDataOf(const TSampleAttributes& attributes)
{
    TSamplerMetaData data;
    const TSampleLoopPoints* loops[] = {&attributes.sustain, &attributes.release};
    for (int i = 0; i < 2; ++i) {
        const TSampleLoopPoints& points = *loops[i];
        TSamplerLoop& loop = data.loops[size_t(i)];
        loop.type = points.mode == 1 ? 0 : points.mode == 3 ? 1 : -1;
        loop.identifier = points.beginMarker;
        loop.name = points.beginName;
        loop.comment = points.endName;
        loop.start = points.begin;
        loop.end = points.end;
    }
    data.unityNote = attributes.baseNote;
    data.fineTuneCents = attributes.detune;
    data.lowNote = attributes.lowNote;
    data.highNote = attributes.highNote;
    data.lowVelocity = attributes.lowVelocity;
    data.highVelocity = attributes.highVelocity;
    data.gain = attributes.gain;
    return data;
}

TSampleAttributes AttributesOf(const TSamplerMetaData& data)
{
    TSampleAttributes attributes;
    TSampleLoopPoints* loops[] = {&attributes.sustain, &attributes.release};
    for (int i = 0; i < 2; ++i) {
        const TSamplerLoop& loop = data.loops[size_t(i)];
        TSampleLoopPoints& points = *loops[i];
        points.mode = loop.type == 0 ? 1 : loop.type == 1 ? 3 : 0;
        points.beginMarker = loop.identifier;
        points.beginName = loop.name;
        points.endName = loop.comment;
        points.begin = loop.start;
        points.end = loop.end;
    }
    attributes.baseNote = data.unityNote;
    attributes.detune = data.fineTuneCents;
    attributes.lowNote = data.lowNote;
    attributes.highNote = data.highNote;
    attributes.lowVelocity = data.lowVelocity;
    attributes.highVelocity = data.highVelocity;
    attributes.gain = data.gain;
    return attributes;
}

void TStoredChunkSet::setKind(EStoredChunkKind newKind)
{
    kind = newKind;
    if (kind != EStoredChunkKind::Aiff)
        aiffChunks.clear();
}

TStoredChunkSet StoredChunksOf(const TAudioFile& file)
{
    TStoredChunkSet set;
    if (file.formatSpec.fileType != kFileTypeAiff) {
        set.setKind(file.formatSpec.fileType == kFileTypeWave ? EStoredChunkKind::RiffWave : EStoredChunkKind::None);
        return set;
    }
    set.setKind(EStoredChunkKind::Aiff);
    for (const QByteArray& chunk : file.metadata.chunks) {
        if (chunk.size() < 8)
            continue;
        TStoredChunk stored;
        stored.id = chunk.left(4);
        stored.size = std::min<uint32_t>(qFromLittleEndian<quint32>(chunk.constData() + 4), uint32_t(chunk.size() - 8));
        stored.formType = "AIFF";
        stored.data = chunk.mid(8, qsizetype(stored.size) + (stored.size & 1)).leftJustified(
            qsizetype(stored.size) + (stored.size & 1), '\0');
        set.aiffChunks.append(stored);
    }
    return set;
}

void StoreChunks(TAudioFile& file, const TStoredChunkSet& set)
{
    file.metadata.chunks.clear();
    for (const TStoredChunk& chunk : set.aiffChunks)
        file.metadata.chunks.append(MakeMetadataChunk(chunk.id.constData(), chunk.data.left(qsizetype(chunk.size))));
}

namespace {

// The reading of ReadAiffHeader on a file that is open already.
void ParseAiffHeader(TAudioFile& file, TFile& input, const QString& path)
{
    TStoredChunkSet set;
    set.setKind(EStoredChunkKind::Aiff);
    file.samplerData.reset();
    const int64_t fileSize = input.size();
    uint8_t head[12];
    if (!input.readAt(0, head, 12, false))
        input.readExact(head, 12, true); // raises the disk message
    const QByteArray formType(reinterpret_cast<const char*>(head) + 8, 4);
    if (std::memcmp(head, "FORM", 4) != 0 || (formType != "AIFF" && formType != "AIFC"))
        RaiseFileMessage(AiffWrongFormatText());

    int found = 0;
    std::optional<TCommValues> comm;
    std::optional<TSampleAttributes> attributes;
    int64_t dataStart = -1;
    int64_t soundEnd = -1;
    int64_t position = 12;
    for (;;) {
        uint8_t header[8];
        if (position < 0 || position > fileSize - 8 || !input.readAt(position, header, 8, false)) {
            if (found == (kFoundComm | kFoundSound))
                break;
            RaiseFileMessage(found == kFoundComm ? NoDataText() : DamagedDataText());
        }
        if (!IsChunkId(header)) {
            if (found == (kFoundComm | kFoundSound))
                break;
            RaiseFileMessage(DamagedDataText());
        }
        const QByteArray id(reinterpret_cast<const char*>(header), 4);
        const uint32_t size = qFromBigEndian<quint32>(header + 4);
        const int64_t rounded = int64_t(size) + (size & 1);
        const int64_t content = position + 8;
        if (id == "SSND") {
            uint8_t fields[8];
            if (size < 8 || !input.readAt(content, fields, 8, false))
                RaiseFileMessage(DamagedDataText());
            dataStart = content + 8 + qFromBigEndian<quint32>(fields);
            soundEnd = content + size;
            found |= kFoundSound;
        } else if (id != "DGDA" && rounded <= kLargestReadChunk) {
            // Only what the file holds is read: a chunk cut by the end of the file stays short.
            const int64_t available = std::clamp<int64_t>(fileSize - content, 0, rounded);
            QByteArray data(qsizetype(available), '\0');
            if (available > 0 && !input.readAt(content, data.data(), int(available), false))
                RaiseFileMessage(DamagedDataText());
            if (id == "COMM") {
                comm = ReadComm(data, path);
                found |= kFoundComm;
            } else if (id == "INST") {
                if (std::optional<TSampleAttributes> read = ReadInst(data))
                    attributes = read;
            } else {
                TStoredChunk chunk;
                chunk.id = id;
                chunk.size = available < rounded ? uint32_t(available) : size;
                chunk.formType = formType;
                chunk.data = data;
                if (chunk.data.size() & 1)
                    chunk.data.append('\0');
                set.aiffChunks.append(chunk);
            }
        }
        position = content + rounded;
    }

    // Loops without markers are not kept.
    if (attributes) {
        const auto mark = std::find_if(set.aiffChunks.begin(), set.aiffChunks.end(),
                                       [](const TStoredChunk& chunk) { return chunk.id == "MARK"; });
        if (mark != set.aiffChunks.end())
            ApplyMarkers(mark->data.left(qsizetype(mark->size)), *attributes);
        else
            attributes.reset();
    }

    // The frames the sound data holds, whatever COMM claims.
    const int64_t soundLimit = std::min(soundEnd, fileSize);
    const int32_t frameSize = comm->pattern.bytesPerFrame();
    if (dataStart > soundLimit || frameSize <= 0)
        RaiseFileMessage(DamagedDataText());
    const int64_t frames = std::min(comm->frames, (soundLimit - dataStart) / frameSize);

    file.samplePattern = comm->pattern;
    file.dataOffset = dataStart;
    file.setFrameCount(frames);
    file.formatSpec.fileType = kFileTypeAiff;
    file.formatSpec.encodingType = kFileTypeAiff;
    StoreChunks(file, set);
    if (attributes)
        file.samplerData = std::make_shared<TSamplerMetaData>(SamplerDataOf(*attributes));
}

} // namespace

void ReadAiffHeader(TAudioFile& file, const QString& path)
{
    TFile input(path, TFileOpenMode(EOpenFlag::Read));
    ParseAiffHeader(file, input, path);
}

QByteArray BuildAiffHeader(const TSamplePattern& format, const TStoredChunkSet* source,
                           int64_t& frameCountInTotalLengthOut, TSampleAttributes* attributes)
{
    if (format.sampleFormat == kFormatMuLaw || format.sampleFormat == kFormatALaw)
        RaiseFileMessage(NotSupportedForWritingText());
    QList<TStoredChunk> chunks;
    if (source && source->kind == EStoredChunkKind::Aiff)
        chunks = source->aiffChunks;
    if (attributes) {
        chunks.removeIf([](const TStoredChunk& chunk) { return chunk.id == "INST" || chunk.id == "MARK"; });
        QByteArray markers;
        int16_t count = 0;
        int32_t nextId = 1;
        for (TSampleLoopPoints* loop : {&attributes->sustain, &attributes->release}) {
            if (!loop->present())
                continue;
            loop->beginMarker = nextId++;
            loop->endMarker = nextId++;
            for (const auto& [id, point, name] : {std::tuple{loop->beginMarker, loop->begin, loop->beginName},
                                                  std::tuple{loop->endMarker, loop->end, loop->endName}}) {
                Put16(markers, uint16_t(id));
                Put32(markers, uint32_t(point)); // the low 32 bits
                markers += CountedString(name.toUtf8());
                ++count;
            }
        }
        QByteArray mark;
        Put16(mark, uint16_t(count));
        mark += markers;
        chunks.append({"MARK", uint32_t(mark.size()), "AIFF", mark});
        QByteArray inst;
        for (const int32_t value : {attributes->baseNote, attributes->detune, attributes->lowNote,
                                    attributes->highNote, attributes->lowVelocity, attributes->highVelocity})
            inst.append(char(value & 0xFF));
        Put16(inst, uint16_t(attributes->gain));
        for (const TSampleLoopPoints* loop : {&attributes->sustain, &attributes->release}) {
            // Forward-backward loops keep their play mode.
            const uint16_t playMode = loop->beginMarker >= 0 ? (loop->mode == 3 ? 2 : 1) : 0;
            Put16(inst, playMode);
            Put16(inst, uint16_t(loop->beginMarker));
            Put16(inst, uint16_t(loop->endMarker));
        }
        chunks.append({"INST", 20, "AIFF", inst});
    }

    const bool floats = format.sampleFormat == kFormatFloat32 || format.sampleFormat == kFormatFloat32BigEndian
        || format.sampleFormat == kFormatFloat64 || format.sampleFormat == kFormatFloat64BigEndian;
    const bool doubles = format.sampleFormat == kFormatFloat64 || format.sampleFormat == kFormatFloat64BigEndian;
    QByteArray header;
    header.reserve(10240);
    header += "FORM";
    Put32(header, 0);
    header += floats ? "AIFC" : "AIFF";
    const int64_t frames = frameCountInTotalLengthOut;
    header += "COMM";
    Put32(header, floats ? 44 : 18);
    Put16(header, uint16_t(format.channelLayout.channelCount));
    Put32(header, uint32_t(std::clamp<int64_t>(frames, 0, UINT32_MAX)));
    Put16(header, uint16_t(format.bitsPerSample));
    uint8_t rate[10];
    WriteExtended80(double(format.sampleRate), rate);
    header.append(reinterpret_cast<const char*>(rate), 10);
    if (floats) {
        header += doubles ? "fl64" : "fl32";
        header += CountedString(doubles ? "64-bit Floating Point" : "32-bit Floating Point");
    }
    for (const TStoredChunk& chunk : chunks)
        header += ChunkBytes(chunk.id, chunk.size, chunk.data);
    const int64_t dataBytes = std::max<int64_t>(frames, 0) * format.channelLayout.channelCount * format.bytesPerSample();
    header += "SSND";
    Put32(header, uint32_t(std::min<int64_t>(dataBytes + 8, UINT32_MAX)));
    Put32(header, 0);
    Put32(header, 0);
    const int64_t total = header.size() + dataBytes + (dataBytes & 1);
    qToBigEndian<quint32>(quint32(std::min<int64_t>(total - 8, UINT32_MAX)), header.data() + 4);
    frameCountInTotalLengthOut = total;
    return header;
}

void WriteAiffHeader(const QString& path, const TSamplePattern& format, const TStoredChunkSet* source,
                     int64_t& frameCountInTotalLengthOut, TSampleAttributes* attributes)
{
    const QByteArray header = BuildAiffHeader(format, source, frameCountInTotalLengthOut, attributes);
    TFile output(path, TFileOpenMode(EOpenFlag::Create | EOpenFlag::ReadWrite));
    output.writeByteArray(header);
}

bool UpdateAiffHeader(const TAudioFile& file, TFile& open, int64_t sampleDataBytes, TSampleAttributes* attributes)
{
    const int32_t frameSize = file.samplePattern.bytesPerFrame();
    if (frameSize <= 0 || sampleDataBytes < 0)
        return false;
    int64_t frames = sampleDataBytes / frameSize;
    const TStoredChunkSet chunks = StoredChunksOf(file);
    const QByteArray header = BuildAiffHeader(file.samplePattern, &chunks, frames, attributes);
    const int64_t length = (header.size() + kAiffUpdateBlock - 1) / kAiffUpdateBlock * kAiffUpdateBlock;
    QByteArray block(qsizetype(length), '\0');
    if (open.seek(0, 0, false) != 0)
        return false;
    const int read = open.read(block.data(), uint32_t(length), false);
    if (read < 0)
        return false;
    // A header of another length would overwrite samples or leave a gap.
    if (SampleStartIn(block.left(read)) != header.size())
        return false;
    std::memcpy(block.data(), header.constData(), size_t(header.size()));
    // Written back as read: a file shorter than the block keeps its length.
    open.seek(0, 0, true);
    open.write(block.constData(), uint32_t(read));
    return true;
}

bool FinishAiffFile(TFile& open, int64_t sampleDataBytes)
{
    try {
        TAudioFile written;
        ParseAiffHeader(written, open, open.path());
        std::optional<TSampleAttributes> attributes;
        if (written.samplerData)
            attributes = AttributesOf(*written.samplerData);
        return UpdateAiffHeader(written, open, sampleDataBytes, attributes ? &*attributes : nullptr);
    } catch (...) {
        return false;
    }
}

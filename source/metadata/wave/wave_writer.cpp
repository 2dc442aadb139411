#include "source/metadata/wave/wave_writer.h"

#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/chunk_records.h"
#include "source/metadata/metadata_hooks.h"
#include "source/metadata/wave/riff_writer.h"
#include "source/metadata/wave/wave_exceptions.h"
#include "source/metadata/wave/wave_format.h"
#include "source/audio_files/audio_file.h"
#include "source/audio_files/formats/file_type_ids.h"
#include "audio_types/layout_registry.h"
#include "audio_types/sample_pattern.h"
#include "foundation/files/file.h"
#include "foundation/system/exception.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int64_t kHeaderBlock = 4096;
constexpr int kJunkSize = 28; // room for the "ds64" chunk of an RF64 header
// Header positions beyond this, or more chunks, are not a header the writer made.
constexpr int64_t kMaxHeaderLength = 64 * 1024 * 1024;
constexpr int kMaxHeaderChunks = 65536;

QString ChunkSaveFailedText()
{
    return QCoreApplication::translate("Audio", "An error occurred! A data chunk could not be saved correctly.");
}

TChunkRecord MakeRecord(const char* id, const QByteArray& data, uint32_t listType = 0, uint16_t level = 1)
{
    TChunkRecord record;
    record.id = ChunkIdAt(id);
    record.size = uint32_t(data.size());
    record.listType = listType;
    record.level = level;
    record.data = data;
    return record;
}

void Put16(char* at, uint64_t value)
{
    qToLittleEndian<quint16>(quint16(value), at);
}

void Put32(char* at, uint64_t value)
{
    qToLittleEndian<quint32>(quint32(value), at);
}

void Put64(char* at, uint64_t value)
{
    qToLittleEndian<quint64>(value, at);
}

int64_t WriteU32(TRiffWriter& writer, uint64_t value)
{
    char bytes[4];
    Put32(bytes, value);
    return writer.write(bytes, 4);
}

struct TFreeBlock
{
    void operator()(char* block) const noexcept { std::free(block); }
};

// Reads exactly what the file holds from position 0 up to count bytes.
int64_t ReadFromStart(TFile& file, char* buffer, int64_t count)
{
    file.seek(0, 0, true);
    int64_t done = 0;
    while (done < count) {
        const int got = file.read(buffer + done, uint32_t(count - done), true);
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

} // namespace

QByteArray MakeWaveFormatRecord(const TSamplePattern& pattern, bool ambisonic)
{
    const int channels = pattern.channelLayout.channelCount;
    const uint32_t mask = LayoutWaveChannelMask(pattern.channelLayout.layout);
    const bool extensible = channels >= 3 && (mask != 0 || ambisonic);
    const bool floating = (pattern.sampleFormat & kFloat) != 0;
    const bool muLaw = pattern.sampleFormat == kFormatMuLaw;
    const bool aLaw = pattern.sampleFormat == kFormatALaw;
    const int size = extensible ? 40 : floating || muLaw || aLaw ? 18 : 16;
    const uint16_t tag = extensible ? kWaveFormatExtensible
        : floating                  ? kWaveFormatFloat
        : muLaw                     ? kWaveFormatMuLaw
        : aLaw                      ? kWaveFormatALaw
                                    : kWaveFormatPcm;
    const int64_t frameSize = pattern.bytesPerFrame();

    QByteArray record(size, '\0');
    char* bytes = record.data();
    Put16(bytes, tag);
    Put16(bytes + 2, uint64_t(channels));
    Put32(bytes + 4, uint64_t(pattern.sampleRate));
    Put32(bytes + 8, uint64_t(frameSize * pattern.sampleRate));
    Put16(bytes + 12, uint64_t(frameSize));
    Put16(bytes + 14, uint64_t(pattern.bitsPerSample));
    if (extensible) {
        Put16(bytes + 16, kExtensibleExtraSize);
        // wValidBitsPerSample stays 0.
        Put32(bytes + 20, mask);
        const TWaveGuid& subtype = floating ? (ambisonic ? kSubtypeAmbisonicFloat : kSubtypeFloat)
            : muLaw                         ? kSubtypeMuLaw
            : aLaw                          ? kSubtypeALaw
            : ambisonic                     ? kSubtypeAmbisonicPcm
                                            : kSubtypePcm;
        std::memcpy(bytes + 24, subtype.data(), subtype.size());
    }
    return record;
}

void WriteChunkRecords(TRiffWriter& writer, const QList<TChunkRecord>& records, int64_t& dataPosition,
                       int64_t* dataSizePosition, int64_t* factPosition, int* index)
{
    while (*index < records.size()) {
        const TChunkRecord& record = records[*index];
        TChunkInfo chunk;
        chunk.id = record.id;
        chunk.size = record.size;
        chunk.listType = record.listType;
        if (record.id == ChunkId("fact") && !record.data.isEmpty() && factPosition)
            *factPosition = writer.position() + 8;
        if (const int result = writer.createChunk(chunk, record.id == ChunkId("RIFF")); result != 0)
            Raise(QCoreApplication::translate("Audio", "An error occurred! A data chunk could not be created when "
                                                       "saving to disk! Try saving to another drive or partition."),
                  result);
        if (record.id == ChunkId("data")) {
            if (dataSizePosition)
                *dataSizePosition = writer.position() - 4;
            dataPosition += writer.position();
        }
        if (record.size > 0 && !record.data.isEmpty()
            && writer.write(record.data.constData(), record.data.size()) != record.data.size())
            Raise(ChunkSaveFailedText());

        ++*index;
        if (*index < records.size()) {
            if (record.id == ChunkId("RIFF"))
                WriteChunkRecords(writer, records, dataPosition, dataSizePosition, factPosition, index);
            if (writer.ascend(chunk) != 0)
                Raise(ChunkSaveFailedText());
            if (*index < records.size() && records[*index].level < record.level)
                return;
        } else {
            if (writer.ascend(chunk) != 0)
                Raise(ChunkSaveFailedText());
        }
    }
}

void WriteWaveHeader(const QString& path, TChunkRecords& records, const TSamplePattern& pattern, int64_t* frames,
                     int64_t* dataSizePosition, int64_t* factPosition, const TWaveFormatHeader* formatOverride)
{
    TChunkRecords copy = records;
    records.riffChunks.clear();
    records.otherChunks.clear();
    if (copy.ambisonicRequest == TChunkRecords::kAmbisonicUndecided)
        copy.ambisonicRequest = QFileInfo(path).suffix().compare(u"amb", Qt::CaseInsensitive) == 0 ? 1 : 0;
    const int64_t frameCount = *frames;
    *frames = 0;

    QList<TChunkRecord>& list = copy.riffChunks;
    if (factPosition)
        list.prepend(MakeRecord("fact", QByteArray(4, '\0')));
    const QByteArray format = formatOverride
        ? QByteArray(reinterpret_cast<const char*>(formatOverride), qsizetype(WaveFormatHeaderSize(*formatOverride)))
        : MakeWaveFormatRecord(pattern, copy.ambisonicRequest == 1);
    list.prepend(MakeRecord("fmt ", format));
    if (MetaDataHooks().riff64.load(std::memory_order_relaxed) && !factPosition)
        list.prepend(MakeRecord("JUNK", QByteArray(kJunkSize, '\0')));
    list.prepend(MakeRecord("RIFF", {}, ChunkId("WAVE"), 0));
    list.append(MakeRecord("data", {}));

    TRiffWriter writer(path);
    int index = 0;
    WriteChunkRecords(writer, list, *frames, dataSizePosition, factPosition, &index);

    const uint64_t dataBytes = uint64_t(pattern.bytesForFrames(frameCount));
    const auto seekTo = [&](int64_t position) {
        if (writer.seek(position, false) != position)
            Raise(QCoreApplication::translate("Audio", "The program was unable to seek properly in the file. If "
                                                       "this problem persists, please check the integrity of the "
                                                       "disk, it might be damaged."));
    };
    const auto writeSize = [&](uint64_t value) {
        if (WriteU32(writer, value) != 4)
            Raise(QCoreApplication::translate("Audio", "The program was unable to write properly to this "
                                                       "drive/partition. If this problem persists, please check the "
                                                       "integrity of the disk, it might be damaged."));
    };
    const int64_t dataPosition = *frames;
    seekTo(dataPosition - 4);
    writeSize(dataBytes);
    *frames = dataPosition + int64_t(dataBytes + (dataBytes & 1));
    seekTo(4);
    writeSize(uint64_t(*frames - 8));
    writer.commit();
}

bool FinishWaveHeader(TFile& file, int64_t dataSizeFieldPosition, int64_t factFieldPosition, uint64_t dataBytes,
                      uint64_t frames, const QByteArray& trailing, int64_t margin)
{
    if (dataSizeFieldPosition < 8 || dataSizeFieldPosition > kMaxHeaderLength)
        return false;
    // RIFF pads odd chunk data to even; without the byte after odd audio,
    // every chunk that follows stands where other readers do not look.
    if (file.seek(0, 2, true) & 1) {
        const char pad = 0;
        file.write(&pad, 1);
    }
    if (!trailing.isEmpty())
        file.writeByteArray(trailing);
    const int64_t headerLength = (dataSizeFieldPosition + 4 + kHeaderBlock - 1) / kHeaderBlock * kHeaderBlock;
    std::unique_ptr<char, TFreeBlock> block(static_cast<char*>(std::aligned_alloc(kHeaderBlock, size_t(headerLength))));
    if (!block)
        throw std::bad_alloc();
    char* header = block.get();
    std::memset(header, 0, size_t(headerLength));

    file.flushWrites();
    const int64_t count = ReadFromStart(file, header, headerLength);
    const int64_t length = file.size();
    const auto patch32 = [&](int64_t position, uint64_t value) {
        if (position >= 0 && position + 4 <= headerLength)
            Put32(header + position, value);
    };

    if (length >= 0x7FFFFFFF - margin && count >= 48 && std::memcmp(header + 12, "JUNK", 4) == 0) {
        std::memcpy(header, "RF64", 4);
        Put32(header + 4, 0xFFFFFFFF);
        patch32(dataSizeFieldPosition, 0xFFFFFFFF);
        std::memcpy(header + 12, "ds64", 4);
        Put64(header + 20, uint64_t(length - 8));
        Put64(header + 28, dataBytes);
        Put64(header + 36, frames);
    } else if (length > 0xFFFFFFFF) {
        RaiseException(TErrorPolicy{true},
                       QCoreApplication::translate("Audio", "The file has become too large: it is not possible to "
                                                            "write files larger than 2 Gigabytes!"),
                       0);
        return false;
    } else {
        Put32(header + 4, uint64_t(length - 8));
        patch32(dataSizeFieldPosition, dataBytes);
        if (factFieldPosition != 0 && frames > 0)
            patch32(factFieldPosition, frames);
    }

    file.seek(0, 0, true);
    file.write(header, uint32_t(headerLength));
    if (count < headerLength)
        file.resize(count);
    return true;
}

bool FinishWaveHeader(const TAudioFile& audioFile, TFile& file, uint64_t dataBytes, uint64_t frames,
                      const QByteArray& trailing, int64_t margin)
{
    return FinishWaveHeader(file, audioFile.dataSizeFieldPosition, audioFile.factPosition, dataBytes, frames,
                            trailing, margin);
}

bool FinishWaveHeaderForFileLayer(TFile& file, int64_t dataBytes, int64_t frameCount, const QByteArray& trailing,
                                  int64_t reserve)
{
    // The chunks before the audio, as WriteWaveHeader laid them out.
    const int64_t length = file.size();
    int64_t dataSizeField = -1;
    int64_t factField = 0;
    char head[12];
    if (!file.readAt(0, head, 12, false)
        || (std::memcmp(head, "RIFF", 4) != 0 && std::memcmp(head, "RF64", 4) != 0)
        || std::memcmp(head + 8, "WAVE", 4) != 0)
        return false;
    int64_t position = 12;
    for (int chunks = 0; chunks < kMaxHeaderChunks && position + 8 <= std::min(length, kMaxHeaderLength); ++chunks) {
        char chunk[8];
        if (!file.readAt(position, chunk, 8, false))
            return false;
        if (std::memcmp(chunk, "data", 4) == 0) {
            dataSizeField = position + 4;
            break;
        }
        if (std::memcmp(chunk, "fact", 4) == 0)
            factField = position + 8;
        const uint32_t size = qFromLittleEndian<quint32>(chunk + 4);
        position += 8 + int64_t(size) + (size & 1);
    }
    if (dataSizeField < 0)
        return false;
    return FinishWaveHeader(file, dataSizeField, factField, uint64_t(std::max<int64_t>(dataBytes, 0)),
                            uint64_t(std::max<int64_t>(frameCount, 0)), trailing, reserve);
}

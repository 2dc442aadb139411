// Feeds arbitrary bytes to the WAV chunk reader, as a file, and to the
// ID3v2 container, the ID3v1 tag, the ID3 tag model, the marker chunks
// ("cue ", "LIST"/"adtl", "r64m", cart post timers) and the MP4 items, then
// reads through whatever metadata they found. Any read outside the data is
// caught by the sanitizers.
#include "source/metadata/chunks/bext_chunk.h"
#include "source/metadata/chunks/cart_chunk.h"
#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/chunk_records.h"
#include "source/metadata/chunks/info_list.h"
#include "source/metadata/chunks/sampler_chunks.h"
#include "source/metadata/id3/id3_frame_body.h"
#include "source/metadata/id3/id3_tag.h"
#include "source/metadata/id3/id3_tag_model.h"
#include "source/metadata/id3/id3v1_tag.h"
#include "source/metadata/marker_chunks/bwf_marker_chunks.h"
#include "source/metadata/marker_chunks/marker_note.h"
#include "source/metadata/marker_chunks/riff_marker_chunks.h"
#include "source/metadata/metadata_hooks.h"
#include "source/metadata/mp4/mp4_items.h"
#include "source/metadata/wave/wave_reader.h"
#include "source/audio_files/audio_file.h"
#include "foundation/system/exception.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QtEndian>
#include <QtCore/QtGlobal>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

void Silent(QtMsgType, const QMessageLogContext&, const QString&)
{
}

void NoWarning(const QString&)
{
}

// One in-memory file, rewritten for every input.
int memoryFile = -1;

void ReadMetaData(const QByteArray& list)
{
    TInfoMap info;
    ParseInfoList(info, FindChunk(list, "LIST", "INFO"));
    MakeInfoList(info);
    TBextHeader bext;
    const QByteArray bextData = FindChunk(list, "bext");
    ParseBext(bextData, bext);
    GetCodingHistory(bextData);
    TCartHeader cart;
    const QByteArray cartData = FindChunk(list, "cart");
    ParseCart(cartData, cart);
    GetCartTagText(cartData);
    QByteArray changed = list;
    SetChunk("x", changed, "iXML");
    SetTimeReference(changed, 5);
    MakeMetaDataSnapshot(changed);
}

void ReadId3(const QByteArray& bytes)
{
    const Id3FrameMap frames = ExtractId3Frames(bytes);
    for (auto it = frames.cbegin(); it != frames.cend(); ++it) {
        QString description;
        Id3FrameValue(it.key(), it.value(), &description);
    }
    BuildId3v2Tag(frames, {});

    const TId3TagModel model = ReadId3TagModel(bytes);
    WriteId3TagModel(model);
    Id3TagModelToMp4Items(model);
    GetId3Isrc(bytes);
}

// The block at the start, as a chunk holds it, and at the end, as an MP3 file does.
void ReadId3v1(const QByteArray& bytes)
{
    for (const QByteArray& block : {bytes.left(128), bytes.right(128)}) {
        TId3v1Tag tag;
        Id3v1TagFromBytes(block, tag);
        IsId3v1TagEmpty(tag);
        ReadId3v1Text(tag.title, 30);
        ReadId3v1Text(tag.comment, 30);
        Id3v1GenreName(tag.genre);
        QString text;
        QMap<QString, QString> values;
        Id3v1ToRichText(block, text, &values);
    }
}

// Items as the codec layer hands them over: a key of up to 7 bytes and a
// payload of up to 65535, each behind its length.
void ReadMp4Items(const QByteArray& bytes)
{
    TMp4ItemList items;
    for (qsizetype at = 0; bytes.size() - at >= 3;) {
        const qsizetype keyLength = uchar(bytes[at]) & 7;
        const qsizetype payloadLength = qFromLittleEndian<quint16>(bytes.constData() + at + 1);
        at += 3;
        const QByteArray key = bytes.mid(at, keyLength);
        at += key.size();
        const QByteArray payload = bytes.mid(at, payloadLength);
        at += payload.size();
        Mp4ItemToId3FrameId(key);
        items.append({key, payload});
    }
    const QByteArray list = Mp4ItemsToId3Chunk(items);
    Id3TagToMp4Items(list);
    Id3TagToMp4Items(MakeChunk(bytes, "id3 "));
}

// The markers of the records, written again by both writers and read back.
void ReadMarkers(TChunkRecords records, bool skipExisting)
{
    TRetainPtr<TMarkerSequence> sequence;
    {
        TEditableMarkers target(sequence);
        ReadMarkerChunks(records, target, skipExisting);
    }
    if (!sequence)
        return;
    TChunkRecords written;
    written.setFileType(3);
    for (const QByteArray& chunk : WriteRiffMarkerChunks(*sequence) + WriteBwfMarkerChunk(*sequence))
        written.riffChunks.append(ChunkRecordFromChunk(chunk));
    TRetainPtr<TMarkerSequence> again;
    TEditableMarkers target(again);
    ReadMarkerChunks(written, target, false);
}

TChunkRecord Record(const char* id, const QByteArray& data, uint32_t size)
{
    TChunkRecord record;
    record.id = ChunkIdAt(id);
    record.level = 1;
    record.size = size;
    record.data = data;
    if (record.data.size() & 1)
        record.data.append('\0');
    return record;
}

// The bytes as each marker record, once with their true size and once with
// a size near it that their first four bytes choose (records are made whole
// from their size, so a far larger one only costs memory); and walked as a
// list of chunks.
void ReadMarkerRecords(const QByteArray& bytes)
{
    const uint32_t claimed =
        bytes.size() >= 4 ? qFromLittleEndian<quint32>(bytes.constData()) % uint32_t(bytes.size() + 64) : 0;
    const QByteArray adtl = "adtl" + bytes;
    for (const uint32_t trueSize : {uint32_t(bytes.size()), claimed}) {
        const uint32_t listSize = trueSize == claimed ? claimed : uint32_t(adtl.size());
        TChunkRecords records;
        records.setFileType(3);
        records.riffChunks = {Record("cue ", bytes, trueSize), Record("LIST", adtl, listSize),
                              Record("r64m", bytes, trueSize), Record("cart", bytes, trueSize)};
        records.riffChunks[1].listType = ChunkId("adtl");
        ReadMarkers(records, trueSize == claimed);

        TRetainPtr<TMarkerSequence> sequence;
        TEditableMarkers target(sequence);
        bool listRemoved = false;
        QList<TChunkRecord> lists = {records.riffChunks[1]};
        ReadCuePoints(records.riffChunks[0], target, lists, listRemoved, false);
        ReadBwfMarkerChunk(records.riffChunks[2], target, true);
        ReadCartPostTimers(records.riffChunks[3], target, false);
    }

    TChunkRecords walked;
    walked.setFileType(3);
    for (qsizetype at = 0; bytes.size() - at >= 8;) {
        const qsizetype size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const qsizetype length = std::min(8 + size, bytes.size() - at);
        walked.riffChunks.append(ChunkRecordFromChunk(bytes.mid(at, length)));
        at += length + (length & 1);
    }
    ReadMarkers(walked, false);
}

void ReadMarkerTexts(const QByteArray& bytes)
{
    TMarker marker({}, {}, 100, 0, 0, 0);
    TRetainPtr<TMarker> partner;
    ApplyMarkerNoteText(bytes, marker, partner);
    MakeMarkerNoteText(marker, partner.get());
    QString label = DecodeMarkerText(ReadMarkerText(bytes.constData(), bytes.size()));
    int32_t type = 0;
    TakeMarkerTypePrefix(label, type);
    // The label escaping must give back every name it is handed.
    if (UnescapeLabelText(EscapeLabelText(bytes)) != bytes)
        __builtin_trap();
    UnescapeLabelText(bytes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(Silent);
    MetaDataHooks().showHeaderWarning = &NoWarning;
    memoryFile = memfd_create("wave", 0);
    return memoryFile >= 0 ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    if (ftruncate(memoryFile, 0) != 0 || pwrite(memoryFile, data, size, 0) != ssize_t(size))
        return 0;
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(memoryFile);
    for (const bool keepFormat : {false, true}) {
        TAudioFile file;
        int64_t id3Position = -1;
        try {
            ReadWaveInfo(file, path, false, &file.waveHeader, keepFormat, keepFormat, &id3Position);
        } catch (const TException&) {
        } catch (const TWaveReadStopped&) {
        }
        const QByteArray list = file.formatSpec.properties.attributeBytes;
        ReadMetaData(list);
        Id3TagToMp4Items(list);
        const TChunkRecords records = ChunkRecordsOf(file);
        for (const TChunkRecord& record : records.riffChunks)
            MakeChunkFromRecord(record);
        ReadMarkers(records, keepFormat);
        if (file.samplerData)
            MakeSamplerChunks(*file.samplerData, file.samplePattern.sampleRate);
    }

    ReadMetaData(bytes);
    ReadId3(bytes);
    ReadId3v1(bytes);
    ReadMp4Items(bytes);
    ReadMarkerRecords(bytes);
    ReadMarkerTexts(bytes);
    ReadSmplChunk(nullptr, bytes);
    ReadInstChunk(nullptr, bytes);
    return 0;
}

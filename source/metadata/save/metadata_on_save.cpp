#include "source/metadata/save/metadata_on_save.h"

#include "source/metadata/chunks/bext_chunk.h"
#include "source/metadata/chunks/cart_chunk.h"
#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/chunk_records.h"
#include "source/metadata/chunks/ixml_chunk.h"
#include "source/metadata/chunks/private_chunks.h"
#include "source/metadata/chunks/sampler_chunks.h"
#include "source/metadata/id3/replay_gain.h"
#include "source/metadata/marker_chunks/bwf_marker_chunks.h"
#include "source/metadata/marker_chunks/riff_marker_chunks.h"
#include "source/metadata/merge/merge_chunk_lists.h"
#include "source/metadata/metadata_hooks.h"
#include "source/metadata/save/format_preset_metadata.h"
#include "source/metadata/variables/metadata_variables.h"
#include "source/metadata/wave/wave_reader.h"
#include "source/audio_files/audio_file.h"
#include "source/audio_files/formats/file_type_ids.h"
#include "audio_types/sample_pattern.h"
#include "foundation/files/file.h"
#include "foundation/logging/error_report_scope.h"
#include "foundation/logging/log_categories.h"
#include "foundation/system/exception.h"
#include "foundation/system/system_error.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QtEndian>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace {

constexpr int kSaveHeaderSize = 48;
constexpr int64_t kMaxRiffLength = 0x7FFFFFFF;

std::atomic<bool> invalidSaveListWarned{false};

QByteArray GroupKey(const char* group, int index, const QByteArray& chunk)
{
    return QByteArray(group) + QByteArray::number(index) + chunk.left(4);
}

// A chunk's key: its id, "LIST" with its list type.
QByteArray ChunkKey(const QByteArray& chunk)
{
    if (chunk.startsWith("LIST") && chunk.size() >= 12)
        return chunk.left(4) + chunk.mid(8, 4);
    return chunk.left(4);
}

void PutGroup(TChunkMap& map, const char* group, const QList<QByteArray>& chunks)
{
    for (int i = 0; i < chunks.size(); ++i)
        map.insert(GroupKey(group, i, chunks[i]), chunks[i]);
}

void WarnUser(const QString& text)
{
    if (const auto warn = MetaDataHooks().warnUser) {
        warn(text);
        CurrentErrorReportScope().reported = true;
    } else {
        qCWarning(LogRiff).noquote() << text;
    }
}

// Without the broadcast marker chunk, markers beyond 32 bits have no place
// in the file; the log says so rather than leaving it unseen.
void LogMarkersBeyondCuePoints(const TMarkerSequence& markers)
{
    const auto beyond = std::count_if(markers.markers().cbegin(), markers.markers().cend(),
                                      [](const TRetainPtr<TMarker>& marker) {
                                          return IsMarkerSavedToFile(*marker) && !FitsCuePoint(marker->position());
                                      });
    if (beyond > 0)
        qCWarning(LogRiff).noquote() << "Markers beyond 32-bit positions not saved (no r64m chunk):" << beyond;
}

// The data of the file's last ID3 chunk and where it stands; empty when
// there is none.
QByteArray FindFileId3Chunk(const QString& path, int64_t& position)
{
    TAudioFile file;
    ReadWaveInfo(file, path, false, nullptr, false, false, &position);
    const TChunkRecords records = ChunkRecordsOf(file);
    for (qsizetype i = records.riffChunks.size() - 1; i >= 0; --i) {
        const TChunkRecord& record = records.riffChunks[i];
        char id[4];
        qToLittleEndian<quint32>(record.id, id);
        if (IsId3ChunkId(id))
            return record.data.left(qsizetype(record.size));
    }
    return {};
}

// Shown once for the operation: through the application's error report,
// else in the log. An empty message is the user's cancel: nothing to show.
void ReportAppendFailure(const TException& failure)
{
    if (failure.message.isEmpty())
        return;
    const TException shown(QCoreApplication::translate("Audio", "Could not save all metadata.") + QStringLiteral("\n\n")
                               + failure.message,
                           failure.code);
    if (const TErrorHook hook = ErrorHook()) {
        hook(shown, true);
        CurrentErrorReportScope().reported = true;
    } else {
        qCWarning(LogRiff).noquote() << shown.message;
    }
}

// What goes back over the file's ID3 chunk: the measured ReplayGain values
// in place of their placeholders, and no placeholder left, since players
// would read it as a real value. Same length as the old chunk data.
struct TId3Update
{
    int64_t position = -1; // of the chunk data; -1: nothing to write
    QByteArray data;
    bool toJunk = false; // no frame stays: the chunk becomes padding
};

TId3Update UpdateReplayGain(const QString& path, const std::array<float, 6>& loudness)
{
    TId3Update update;
    int64_t position = -1;
    const QByteArray original = FindFileId3Chunk(path, position);
    if (original.isEmpty() || position < 8)
        return update;
    QByteArray tag = original;
    WriteReplayGainValues(tag, loudness);
    tag = RemoveReplayGainPlaceholders(tag);
    if (tag == original)
        return update;
    update.position = position;
    update.toJunk = tag.isEmpty();
    update.data = update.toJunk ? QByteArray(original.size(), '\0') : tag;
    return update;
}

// Cuts the file back to its audio unless the append went through, so that
// a failed write leaves no half chunk behind the RIFF form.
class TAppendRollback
{
public:
    TAppendRollback(TFile& file, int64_t length)
        : m_file(file)
        , m_length(length)
    {
    }
    ~TAppendRollback()
    {
        if (m_done)
            return;
        try {
            m_file.resize(m_length);
        } catch (const TException&) {
            // The failure that brought us here is the one reported.
        }
    }
    TAppendRollback(const TAppendRollback&) = delete;
    TAppendRollback& operator=(const TAppendRollback&) = delete;
    void commit() { m_done = true; }

private:
    TFile& m_file;
    int64_t m_length;
    bool m_done = false;
};

// False when the metadata could not go in and the user was told why;
// raises what the file layer raises.
bool AppendChunks(const QString& path, const TMetaDataSaveInfo& info, const TSamplePattern& pattern,
                  TMetaDataProcessOptions& options)
{
    const TChunkMap map = MakeAppendedChunks(info, pattern, options);
    const bool replayGain = HasOption(options, kOptionReplayGain);
    const TId3Update id3 = replayGain ? UpdateReplayGain(path, info.loudness) : TId3Update();
    if (map.isEmpty() && !replayGain)
        return true;

    TFile file(path, TFileOpenMode(EOpenFlag::ReadWrite));
    char header[kSaveHeaderSize];
    if (!file.readAt(0, header, kSaveHeaderSize, false))
        throw TException(QCoreApplication::translate("Audio", "The file is not a complete WAV file.")
                             + QStringLiteral("\n\n") + QDir::toNativeSeparators(path),
                         0);
    const bool rf64 = std::memcmp(header + 12, "ds64", 4) == 0;
    int64_t length = file.size();
    bool complete = true;
    TAppendRollback rollback(file, length);
    if (!map.isEmpty()) {
        int64_t total = length + (length & 1);
        for (const QByteArray& chunk : map)
            total += chunk.size();
        if (!rf64 && total > kMaxRiffLength) {
            WarnUser(QCoreApplication::translate("Audio", "Could not save all metadata because the file is too "
                                                          "large. We recommend to activate RF64 in the Audio "
                                                          "File Preferences and to save the file again."));
            complete = false;
        } else {
            file.seek(0, 2, true);
            // Chunks start at even offsets: odd audio data gets its pad byte first.
            if (length & 1)
                file.write("", 1);
            for (const QByteArray& chunk : map)
                file.writeByteArray(chunk);
            length = file.size();
        }
    }
    if (rf64)
        qToLittleEndian<quint64>(quint64(length - 8), header + 20);
    else
        qToLittleEndian<quint32>(quint32(length - 8), header + 4);
    file.seek(0, 0, true);
    file.write(header, kSaveHeaderSize);
    rollback.commit();
    if (id3.position >= 0) {
        if (id3.toJunk) {
            file.seek(id3.position - 8, 0, true);
            file.write("JUNK", 4);
        }
        file.seek(id3.position, 0, true);
        file.writeByteArray(id3.data);
    }
    return complete;
}

} // namespace

bool CarriesRiffMetaData(int32_t fileType)
{
    return fileType == kFileTypeWave || fileType == kFileTypeMpegLayer3
        || (fileType == kFileTypeAac && MetaDataHooks().aacCarriesRiffMetaData.load(std::memory_order_relaxed));
}

bool UpdateChunkListWithEditableMetaData(const QByteArray& list, TChunkRecords& trailing, TChunkRecords& kept,
                                         const QList<TTextVariable>& variables)
{
    if (list.isEmpty())
        return false;
    if (!IsChunkList(list)) {
        WarnNoGoZoneOnce(invalidSaveListWarned, "UpdateChunkListWithEditableMetaData", 929);
        return false;
    }
    const QByteArray expanded = ReplaceVariablesInMetaData(list, variables);
    if (expanded.isEmpty())
        return false;
    try {
        qsizetype position = 0;
        while (expanded.size() - position >= 8) {
            const char* header = expanded.constData() + position;
            const uint32_t size = qFromLittleEndian<quint32>(header + 4);
            const qsizetype padded = qsizetype(size) + (size & 1);
            if (qsizetype(size) > expanded.size() - position - 8)
                break; // a size past the list ends the walk
            TChunkRecord record;
            record.id = ChunkIdAt(header);
            record.size = size;
            // Level 1: inside the RIFF form, where the writer puts its records.
            record.level = 1;
            record.data = expanded.mid(position + 8, padded);
            record.data.resize(padded, '\0');
            // An ID3v2 chunk replaces one under any of its ids: a file never gets two tags.
            const bool id3 = IsId3ChunkId(header);
            const auto replaced = [&](const TChunkRecord& old) {
                if (old.id == record.id)
                    return true;
                char oldId[4];
                qToLittleEndian<quint32>(old.id, oldId);
                return id3 && IsId3ChunkId(oldId);
            };
            trailing.riffChunks.removeIf(replaced);
            kept.riffChunks.removeIf(replaced);
            (id3 ? trailing : kept).riffChunks.append(record);
            position += 8 + padded;
        }
    } catch (const std::bad_alloc&) {
        // The records made so far stay.
    }
    return true;
}

void PrepareMetaDataForWriting(TFormatPresetMetaData& preset, TChunkRecords& trailing, TChunkRecords& kept,
                               const QList<TTextVariable>* variables, bool wantDefault, const QByteArray& source,
                               double timeReferenceFactor)
{
    if (kept.fileType() != preset.fileType) {
        kept.riffChunks.clear();
        trailing.riffChunks.clear();
    }
    kept.setFileType(kFileTypeWave);
    trailing.setFileType(kFileTypeWave);

    // Unknown policies act as "no metadata".
    const bool withMetaData = preset.metadataPolicy == kSourceMetaData || preset.metadataPolicy == kPresetMetaData;
    if (wantDefault && withMetaData && kept.riffChunks.isEmpty() && trailing.riffChunks.isEmpty()
        && preset.chunkList.isEmpty())
        preset.chunkList = DefaultMetaDataChunkList(preset.fileType);

    if (!FindChunk(preset.chunkList, "$mp$").isEmpty())
        preset.processOptions = ReadMetaDataProcessOptions(preset.chunkList);
    if (!FindChunk(source, "$mp$").isEmpty())
        CombineProcessOptions(preset.processOptions, ReadMetaDataProcessOptions(source));

    if (withMetaData) {
        RemoveChunkRecords(kept.riffChunks, "cart");
        RemoveDrovarnPath(preset.chunkList);
        if (timeReferenceFactor != 1.0)
            ScaleTimeReference(preset.chunkList, timeReferenceFactor);
        if (variables && !source.isEmpty()) {
            const QByteArray expanded = ReplaceVariablesInMetaData(source, *variables);
            if (!expanded.isEmpty())
                preset.chunkList = MergeChunkLists(preset.chunkList, expanded);
        }
        // The tag the ReplayGain patch looks for after the audio is written.
        if (HasOption(preset.processOptions, kOptionReplayGain))
            SetChunk(AddReplayGainPlaceholders(FindId3Chunk(preset.chunkList)), preset.chunkList, "id3 ");
        // Without a variables registry the preset's own metadata still goes in.
        if (CarriesRiffMetaData(preset.fileType))
            UpdateChunkListWithEditableMetaData(preset.chunkList, trailing, kept,
                                                variables ? *variables : QList<TTextVariable>());
    } else {
        kept.riffChunks.clear();
        trailing.riffChunks.clear();
    }

    RemoveChunkRecords(kept.riffChunks, "LIST", "adtl");
    RemoveChunkRecords(kept.riffChunks, "cue ");
    RemoveChunkRecords(kept.riffChunks, "r64m");
    RemoveSamplerChunkRecords(kept.riffChunks);
}

TChunkMap MakeAppendedChunks(const TMetaDataSaveInfo& info, const TSamplePattern& pattern,
                             TMetaDataProcessOptions& options)
{
    TChunkMap map;
    const bool haveDigest = !info.md5Digest.isEmpty();
    for (const TChunkRecord& record : info.chunkRecords) {
        const QByteArray chunk = MakeChunkFromRecord(record);
        if (record.id == ChunkId("MD5 ") && haveDigest)
            continue;
        if (record.id == ChunkId("$mp$")) {
            options = ReadMetaDataProcessOptions(chunk);
            continue;
        }
        if (record.id == ChunkId("id3 ") || record.id == ChunkId("id31"))
            continue;
        map.insert(ChunkKey(chunk), chunk);
    }
    UpdateBextForSave(map, info, options);
    if (HasOption(options, kOptionIxml))
        UpdateIxmlForSave(map);
    if (info.samplerData) {
        const TSamplerChunks sampler = MakeSamplerChunks(*info.samplerData, pattern.sampleRate);
        PutGroup(map, "SampleLoop", {sampler.smpl, sampler.inst});
    }
    if (info.markers) {
        const TMetaDataHooks& hooks = MetaDataHooks();
        const bool bwf = hooks.writeBwfMarkers.load(std::memory_order_relaxed);
        if (hooks.writeRiffMarkers.load(std::memory_order_relaxed)) {
            PutGroup(map, "Markers", WriteRiffMarkerChunks(*info.markers));
            if (!bwf)
                LogMarkersBeyondCuePoints(*info.markers);
        }
        if (bwf)
            PutGroup(map, "BwfMarkers", WriteBwfMarkerChunk(*info.markers));
    }
    UpdateCartForSave(map, info, pattern, options);
    if (haveDigest) {
        QByteArray digest = info.md5Digest;
        std::reverse(digest.begin(), digest.end());
        map.insert("MD5 ", MakeChunk(digest, "MD5 "));
    }
    return map;
}

bool AppendMetaDataToFile(const QString& path, const TMetaDataSaveInfo& info, const TSamplePattern& pattern,
                          TMetaDataProcessOptions options)
{
    try {
        return AppendChunks(path, info, pattern, options);
    } catch (const TException& failure) {
        ReportAppendFailure(failure);
    } catch (const std::bad_alloc&) {
        ReportAppendFailure(TException(QCoreApplication::translate("QFile", "Out of memory"), kErrorNotEnoughMemory));
    }
    return false;
}

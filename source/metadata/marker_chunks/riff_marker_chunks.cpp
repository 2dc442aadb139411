#include "source/metadata/marker_chunks/riff_marker_chunks.h"

#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/little_endian_fields.h"
#include "source/metadata/marker_chunks/bwf_marker_chunks.h"
#include "source/metadata/marker_chunks/dropped_markers.h"
#include "source/metadata/marker_chunks/marker_note.h"
#include "source/markers/quick_markers.h"

#include <QtCore/QHash>
#include <QtCore/QtEndian>

#include <cstring>

namespace {

constexpr qsizetype kRiffInitialRoom = 10000;
constexpr qsizetype kCuePointSize = 24;
// Markers that open a range with their partner: 2, 6, 8, 11, 13 and 15.
constexpr uint32_t kRangeStartTypes = 0xA944;

void PatchU32(QByteArray& bytes, qsizetype offset, uint32_t value)
{
    qToLittleEndian<quint32>(value, bytes.data() + offset);
}

// "labl" and "note": cue id, text, a zero byte and one more to reach an
// even length; the size counts both.
void AppendTextSubChunk(QByteArray& list, const char* id, uint32_t cueId, const QByteArray& text)
{
    const qsizetype size = 4 + ((text.size() + 2) & ~qsizetype(1));
    list.append(id, 4);
    AppendU32(list, uint32_t(size));
    AppendU32(list, cueId);
    list += text;
    list.append(QByteArray(size - 4 - text.size(), '\0'));
}

QByteArray Utf8UpToZero(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    utf8.truncate(qsizetype(strnlen(utf8.constData(), size_t(utf8.size()))));
    return utf8;
}

} // namespace

bool FitsCuePoint(int64_t position)
{
    return position >= 0 && position <= int64_t(UINT32_MAX);
}

QList<QByteArray> WriteRiffMarkerChunks(const TMarkerSequence& sequence)
{
    TQuickMarkers quick;
    UpdateQuickMarkers(quick, sequence);

    QByteArray cue;
    cue.reserve(kRiffInitialRoom);
    cue.append("cue ", 4);
    AppendU32(cue, 0);
    AppendU32(cue, 0);
    QByteArray list;
    list.reserve(kRiffInitialRoom);
    list.append("LIST", 4);
    AppendU32(list, 0);
    list.append("adtl", 4);

    uint32_t cueId = 1;
    for (qsizetype i = 0; i < quick.count(); ++i) {
        const TMarker& marker = quick.at(i);
        // Beyond 32 bits a cue point would name another position: such a
        // marker lives in the broadcast marker chunk alone.
        if (!IsMarkerSavedToFile(marker) || !FitsCuePoint(marker.position()))
            continue;
        TRetainPtr<TMarker> partner;
        if (MarkerTypeBit(marker.type()) & kRangeStartTypes)
            partner = quick.findRightPartner(marker).marker;
        // The note and "ltxt" place the partner by an unsigned 32-bit length;
        // a range that does not fit leaves the partner to its own entries.
        if (partner
            && (partner->position() < marker.position() || !FitsCuePoint(partner->position() - marker.position())))
            partner = nullptr;
        const auto position = uint32_t(marker.position());
        AppendU32(cue, cueId);
        AppendU32(cue, position);
        cue.append("data", 4);
        AppendU32(cue, 0);
        AppendU32(cue, 0);
        AppendU32(cue, position);

        AppendTextSubChunk(list, "labl", cueId, EscapeLabelText(Utf8UpToZero(marker.name())));
        const QByteArray note = MakeMarkerNoteText(marker, partner.get());
        if (!note.isEmpty())
            AppendTextSubChunk(list, "note", cueId, note);
        if (partner) {
            list.append("ltxt", 4);
            AppendU32(list, 20);
            AppendU32(list, cueId);
            AppendU32(list, uint32_t(partner->position() - marker.position()));
            list.append("rgn ", 4);
            list.append(QByteArray(8, '\0')); // country, language, dialect, code page
        }
        ++cueId;
    }
    if (cueId == 1)
        return {};
    PatchU32(cue, 4, uint32_t(cue.size() - 8));
    PatchU32(cue, 8, cueId - 1);
    PatchU32(list, 4, uint32_t(list.size() - 8));
    return {cue, list};
}

TChunkRecord TakeChunkRecord(QList<TChunkRecord>& records, qsizetype index)
{
    return records.takeAt(index);
}

bool TakeMarkerTypePrefix(QString& label, int32_t& type)
{
    static const struct
    {
        const char* prefix;
        int32_t type;
    } kPrefixes[] = {{"[t-start]", 2}, {"[t-end]", 3}, {"[t-splice]", 4}, {"[t-index]", 5}};
    for (const auto& entry : kPrefixes) {
        const QString prefix = QLatin1String(entry.prefix);
        if (label.contains(prefix, Qt::CaseInsensitive)) {
            label.remove(prefix, Qt::CaseInsensitive);
            type = entry.type;
            return true;
        }
    }
    return false;
}

namespace {

// The sub-chunks of the "adtl" lists, found once. Reading a cue point marks
// the sub-chunks it takes; commit cuts them out of their lists afterwards,
// so that reading many cue points walks and moves the lists only once. The
// result is that of walking the lists anew for every cue point.
class TAssociatedData
{
public:
    explicit TAssociatedData(QList<TChunkRecord>& records)
        : m_records(records)
    {
        for (qsizetype index = 0; index < records.size(); ++index)
            indexList(index);
    }

    // Applies the label, note and range length of the cue id to the marker.
    TRetainPtr<TMarker> apply(TMarker& marker, uint32_t cueId)
    {
        TCuePointData found;
        applyTo(marker, cueId, found);
        // The program's own label (its note has "type") may hold escaped line breaks.
        if (found.ownNote && found.label.contains('%')) {
            QString name = DecodeMarkerText(UnescapeLabelText(found.label));
            int32_t ignored = 0;
            TakeMarkerTypePrefix(name, ignored);
            marker.setName(name);
        }
        return found.partner;
    }

    // Cuts the taken sub-chunks out; a list left with nothing but "adtl"
    // goes. True when a list went.
    bool commit()
    {
        bool listRemoved = false;
        for (qsizetype l = m_lists.size() - 1; l >= 0; --l) {
            const TList& list = m_lists[l];
            if (!list.taken)
                continue;
            TChunkRecord& record = m_records[list.record];
            QByteArray kept = record.data.left(4);
            qsizetype from = 4;
            uint32_t removed = 0;
            for (int index = list.first; index < list.last; ++index) {
                const TSubChunk& sub = m_subChunks[index];
                if (!sub.taken)
                    continue;
                kept += record.data.mid(from, sub.offset - from);
                from = sub.offset + sub.length;
                removed += uint32_t(sub.length);
            }
            kept += record.data.mid(from);
            record.data = kept;
            record.size -= removed;
            if (record.size <= 4) {
                m_records.removeAt(list.record);
                listRemoved = true;
            }
        }
        m_lists.clear();
        m_subChunks.clear();
        m_byCue.clear();
        return listRemoved;
    }

private:
    struct TCuePointData
    {
        TRetainPtr<TMarker> partner;
        QByteArray label; // as stored, of the last label taken
        bool ownNote = false; // a note with "type" was applied
    };

    void applyTo(TMarker& marker, uint32_t cueId, TCuePointData& found)
    {
        int taken = 0;
        int list = -1;
        for (const int index : m_byCue.value(cueId)) {
            TSubChunk& sub = m_subChunks[index];
            if (sub.list != list) {
                // Between lists: three taken end the walk, and so does a damaged list.
                if (taken > 2 || (list >= 0 && m_lists[list].damaged))
                    break;
                for (int skipped = list + 1; skipped < sub.list; ++skipped) {
                    if (m_lists[skipped].damaged)
                        return;
                }
                list = sub.list;
            }
            if (!sub.taken && takes(marker, found, sub)) {
                sub.taken = true;
                m_lists[sub.list].taken = true;
                ++taken;
            }
        }
    }

    struct TSubChunk
    {
        int list = 0;
        qsizetype offset = 0; // of the header in the record's data
        qsizetype length = 0; // header, data and pad byte, as far as the list holds them
        uint32_t id = 0;
        uint32_t size = 0;
        bool taken = false;
    };
    struct TList
    {
        qsizetype record = 0;
        int first = 0; // its sub-chunks in m_subChunks
        int last = 0;
        bool damaged = false; // a sub-chunk runs past the list: nothing after it is read
        bool taken = false;
    };

    void indexList(qsizetype index)
    {
        const TChunkRecord& record = m_records[index];
        if (record.id != ChunkId("LIST") || record.data.size() < 4
            || std::memcmp(record.data.constData(), "adtl", 4) != 0)
            return;
        TList list;
        list.record = index;
        list.first = int(m_subChunks.size());
        const qsizetype end = std::min<qsizetype>(qsizetype(record.size), record.data.size());
        for (qsizetype offset = 4; end - offset >= 8;) {
            const char* header = record.data.constData() + offset;
            const uint32_t size = LittleU32(header + 4);
            if (size > uint64_t(end - offset - 8)) {
                list.damaged = true;
                break;
            }
            const qsizetype step = 8 + qsizetype(size) + (size & 1);
            TSubChunk sub;
            sub.list = int(m_lists.size());
            sub.offset = offset;
            sub.length = std::min(step, end - offset);
            sub.id = ChunkIdAt(header);
            sub.size = size;
            if (size >= 4)
                m_byCue[LittleU32(header + 8)].append(int(m_subChunks.size()));
            m_subChunks.append(sub);
            offset += step;
        }
        list.last = int(m_subChunks.size());
        m_lists.append(list);
    }

    // The sub-chunk applied to the marker; true when it is taken out.
    bool takes(TMarker& marker, TCuePointData& found, const TSubChunk& sub) const
    {
        const char* bytes = m_records[m_lists[sub.list].record].data.constData() + sub.offset + 8;
        const qsizetype textLength = std::max<qsizetype>(qsizetype(sub.size) - 5, 0);
        if (sub.id == ChunkId("labl")) {
            found.label = ReadMarkerText(bytes + 4, textLength);
            marker.setName(DecodeMarkerText(found.label));
            QString name = marker.name();
            int32_t type = marker.type();
            if (TakeMarkerTypePrefix(name, type))
                marker.setType(type);
            marker.setName(name);
            return true;
        }
        if (sub.id == ChunkId("note")) {
            const bool typeSeen = ApplyMarkerNoteText(ReadMarkerText(bytes + 4, textLength), marker, found.partner);
            found.ownNote = found.ownNote || typeSeen;
            return typeSeen;
        }
        if (sub.id == ChunkId("ltxt") && sub.size >= 12 && std::memcmp(bytes + 8, "rgn ", 4) == 0) {
            const int64_t length = LittleU32(bytes + 4);
            if (found.partner)
                found.partner->moveBy(length);
            else
                found.partner = TRetainPtr<TMarker>(new TMarker({}, {}, marker.position() + length, 0, 0, 0));
            return true;
        }
        return false;
    }

    QList<TChunkRecord>& m_records;
    QList<TList> m_lists;
    QList<TSubChunk> m_subChunks;
    QHash<uint32_t, QList<int>> m_byCue; // sub-chunks by cue id, in list order
};

int ReadCuePointsWith(const TChunkRecord& cue, TEditableMarkers& target, TAssociatedData& associated,
                      bool skipExisting)
{
    const qsizetype size = std::min<qsizetype>(qsizetype(cue.size), cue.data.size());
    if (size < 4)
        return 0;
    const char* data = cue.data.constData();
    const qsizetype present = (size - 4) / kCuePointSize;
    const qsizetype count = std::min<qsizetype>(LittleU32(data), present);
    int inserted = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const char* point = data + 4 + i * kCuePointSize;
        if (LittleU32(point + 12) != 0 || LittleU32(point + 16) != 0)
            continue; // a cue point into another chunk than "data"
        const uint32_t sampleOffset = LittleU32(point + 20);
        const int64_t position = sampleOffset != 0 ? sampleOffset : LittleU32(point + 4);
        TRetainPtr<TMarker> marker(new TMarker({}, {}, position, 0, 0, 0));
        TRetainPtr<TMarker> partner = associated.apply(*marker, LittleU32(point));
        if (IsDropped(target, *marker, skipExisting))
            continue;
        target.insertMarker(marker.get());
        ++inserted;
        if (partner && !IsDropped(target, *partner, skipExisting)) {
            target.insertMarker(partner.get());
            ++inserted;
        }
    }
    return inserted;
}

} // namespace

TRetainPtr<TMarker> ReadAssociatedData(TMarker& marker, uint32_t cueId, QList<TChunkRecord>& records,
                                       bool& listRemoved)
{
    TAssociatedData associated(records);
    TRetainPtr<TMarker> partner = associated.apply(marker, cueId);
    if (associated.commit())
        listRemoved = true;
    return partner;
}

int ReadCuePoints(const TChunkRecord& cue, TEditableMarkers& target, QList<TChunkRecord>& records,
                  bool& listRemoved, bool skipExisting)
{
    TAssociatedData associated(records);
    const int inserted = ReadCuePointsWith(cue, target, associated, skipExisting);
    if (associated.commit())
        listRemoved = true;
    return inserted;
}

void ReadMarkerChunks(TChunkRecords& records, TEditableMarkers& target, bool skipExisting)
{
    QList<TChunkRecord>& list = records.riffChunks;
    // Every "cue " record in list order; their labels and notes are found
    // in the lists once for all of them.
    QList<TChunkRecord> cues;
    for (qsizetype index = 0; index < list.size();) {
        if (list[index].id == ChunkId("cue "))
            cues.append(TakeChunkRecord(list, index));
        else
            ++index;
    }
    bool fromCue = false;
    if (!cues.isEmpty()) {
        TAssociatedData associated(list);
        for (const TChunkRecord& cue : std::as_const(cues)) {
            if (ReadCuePointsWith(cue, target, associated, skipExisting) > 0)
                fromCue = true;
        }
        associated.commit();
    }
    bool fromBwf = false;
    for (qsizetype index = 0; index < list.size();) {
        if (list[index].id != ChunkId("r64m")) {
            ++index;
            continue;
        }
        const TChunkRecord r64m = TakeChunkRecord(list, index);
        if (ReadBwfMarkerChunk(r64m, target, fromCue || skipExisting) > 0)
            fromBwf = true;
    }
    for (qsizetype index = 0; index < list.size();) {
        if (list[index].id != ChunkId("cart")) {
            ++index;
            continue;
        }
        ReadCartPostTimers(TakeChunkRecord(list, index), target, fromCue || fromBwf || skipExisting);
    }
}

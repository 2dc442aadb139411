#pragma once

// TMarkerSequence: the ordered, copy-on-write list of markers that every
// audio-file version and montage model holds. Copying a sequence shares
// the list and the markers; a holder makes its sequence private (Detach)
// before it changes it, and changes a marker only through a private node.
// Shared sequences are read-only and may be read from several threads.

#include "source/markers/marker.h"
#include "source/shared/retain_ptr.h"
#include "source/shared/rich_hash_map.h"

#include <QtCore/QList>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class TMarkerIdSelection;
struct TMarkerChanges;
struct TModelChangeSet;

// The result of every search: the index and a new reference to the
// marker; not found is {-1, null}.
struct TMarkerHandle
{
    int32_t index = -1;
    TRetainPtr<TMarker> marker;

    explicit operator bool() const { return index >= 0; }
};

// findDuplicate: a marker of the same type stands at the position, and it
// also has the same name.
struct TMarkerDuplicate
{
    bool exists = false;
    bool sameName = false;
};

class TMarkerSequence : public ATreeNode, public TRefCounted<TAtomicReferenceCounter>
{
public:
    // A range of frames, first and last inclusive; {0, -1} is empty.
    using TRange = std::pair<int64_t, int64_t>;

    TMarkerSequence() = default;
    explicit TMarkerSequence(qsizetype capacity);
    // Shares the list (not copying the markers) and the sort mode.
    TMarkerSequence(const TMarkerSequence& other);
    TMarkerSequence& operator=(const TMarkerSequence&) = delete;
    ~TMarkerSequence() override;

    std::string typeName() const override { return "class TMarkerSequence"; }
    int32_t nodeKind() const override { return kRegistryNode; }
    TFlexVector<const ATreeNode*> children() const override;

    // The process-wide empty sequence, never freed; documents and models
    // without markers point to it.
    static TMarkerSequence* sharedEmpty();
    // Makes the holder's sequence private: a copy replaces it when others
    // hold it too; a null holder gets a new empty one, sorted.
    static void Detach(TRetainPtr<TMarkerSequence>& holder);

    qsizetype count() const { return m_markers.size(); }
    bool isEmpty() const { return m_markers.isEmpty(); }
    const TMarker& at(qsizetype index) const { return *m_markers[index]; }
    TMarkerHandle markerAt(qsizetype index) const;
    const QList<TRetainPtr<TMarker>>& markers() const { return m_markers; }
    // 1 when the list is known to be in MarkerLess order.
    uint8_t sortMode() const { return m_sortMode; }

    // Stable sort by MarkerLess; sortMode 1.
    void sort();
    // Positions non-decreasing (sortMode 1 only).
    bool isSortedByPosition() const;
    // Not before its predecessor and not after its successor; false outside.
    bool isInOrderAt(qsizetype index) const;
    // Sets the timeline position of a private node; true when the caller
    // must sort now.
    bool setTimelinePositionAt(qsizetype index, int64_t position);

    // Places the marker after every marker equal to it (binary search when
    // sorted, else before the first marker it precedes); returns the index.
    qsizetype insertSorted(TRetainPtr<TMarker> marker);
    // Null for null. A marker with uid 0 first gets a fresh uid (this
    // changes the given marker); the sequence then holds the marker itself.
    TRetainPtr<TMarker> insertMarker(TMarker* marker);
    TRetainPtr<TMarker> insertMarker(const TRetainPtr<TMarker>& marker) { return insertMarker(marker.get()); }
    qsizetype insert(TRetainPtr<TMarker> marker) { return insertSorted(std::move(marker)); }
    // At the end, for lists built in bulk and sorted afterwards (sortMode 0).
    void append(TRetainPtr<TMarker> marker)
    {
        m_markers.append(std::move(marker));
        m_sortMode = 0;
    }

    TMarkerHandle findById(TMarkerId id) const;
    // The first marker at the timeline position.
    TMarkerHandle findAtPosition(int64_t position) const;
    // Whether a marker of the type may join every marker already at the
    // position (MarkerTypesCanCoexist against each, not only the first).
    bool admitsTypeAt(int64_t position, int32_t type) const;
    // The marker at the position whose type passes both masks and, with a
    // channel filter, whose channel mask equals it.
    TMarkerHandle findAtPosition(int64_t position, uint32_t typeMask, uint32_t typeMask2,
                                 std::optional<uint64_t> channelFilter) const;
    // The first marker at the position with exactly the type; -1 none.
    qsizetype indexOf(int64_t position, int32_t type) const;
    // Type-filtered scans from the first marker at or after the position,
    // the first after it, the last before it, the last at or before it.
    TMarkerHandle firstAtOrAfter(int64_t position, uint32_t typeMask, uint32_t typeMask2) const;
    TMarkerHandle nextMarkerAfter(int64_t position, uint32_t typeMask, uint32_t typeMask2) const;
    TMarkerHandle lastBefore(int64_t position, uint32_t typeMask, uint32_t typeMask2) const;
    TMarkerHandle lastAtOrBefore(int64_t position, uint32_t typeMask, uint32_t typeMask2) const;
    // The closer of firstAtOrAfter and lastBefore; a tie goes to the later.
    TMarkerHandle nearest(int64_t position, uint32_t typeMask, uint32_t typeMask2) const;
    TMarkerHandle nearestAmongIds(const QList<TMarkerId>& ids, int64_t position, uint32_t typeMask) const;
    TMarkerHandle lastOfTypes(uint32_t typeMask, uint32_t typeMask2) const;
    // Counting from 0 in list order.
    TMarkerHandle nthOfTypes(int32_t n, uint32_t typeMask) const;
    TMarkerHandle nthStartOfTypes(int32_t n, uint32_t typeMask) const;
    qsizetype indexOfFirstType(uint32_t typeMask) const;
    qsizetype indexOfLastType(uint32_t typeMask) const;
    bool containsTypes(uint32_t typeMask) const;
    bool referencesClip(int64_t clipId) const;
    TMarkerDuplicate findDuplicate(const TMarker& marker) const;
    // -1 for an empty sequence.
    int64_t lastPosition() const;
    void forEachMarker(const std::function<void(const TMarker&)>& visit) const;
    // The range between the last opening marker at or before the position
    // and the next closing marker of the matching types; {0, -1} start,
    // defaultEnd when nothing closes it.
    TRange regionAround(int64_t position, int64_t defaultEnd, uint32_t typeMask) const;
    // The range partner of a marker. Titles take part only withTitles;
    // splicesAsBounds lets Title Splices close and open title ranges.
    TMarkerHandle findPartner(TMarkerId id, bool withTitles, bool splicesAsBounds) const;
    TMarkerHandle partnerAt(int32_t type, int64_t position, bool withTitles, bool splicesAsBounds) const;

    // Removes the entry and hands its marker over.
    TRetainPtr<TMarker> takeAt(qsizetype index);
    void removeAt(qsizetype index);
    TRetainPtr<TMarker> takeById(TMarkerId id);
    void removeById(TMarkerId id);
    // The markers of the ids, in id order, in a new sequence (sortMode 0);
    // missing ids are skipped.
    TRetainPtr<TMarkerSequence> takeMarkers(const QList<TMarkerId>& ids);
    void removeMarkers(const QList<TMarkerId>& ids) { takeMarkers(ids); }
    // Every marker at the position; the number removed.
    int32_t removeAllAt(int64_t position);
    int32_t removeTypes(uint32_t typeMask);
    // The marker and the partners its link ids name; Title Splices are
    // never removed as partners.
    void removeWithPartners(TMarkerId id);
    // Puts a copy of the marker in place of the one with its uid when they
    // differ; sorts again when the position broke the order.
    void replaceMarker(const TMarker& marker);
    void clear();
    // Shares the other's list and sort mode.
    void assign(const TMarkerSequence& other);

    // Selections by id.
    void invertSelection(TMarkerIdSelection& selection) const;
    // Every marker from first to last + 1 (so the end markers of a range
    // count); true when the selection was non-empty before or got an id.
    bool selectInRange(TMarkerIdSelection& selection, int64_t first, int64_t last) const;
    // The markers in list order between the two, both included.
    void selectBetween(TMarkerIdSelection& selection, TMarkerId a, TMarkerId b) const;
    TMarkerHandle firstSelected(const TMarkerIdSelection& selection) const;

    // Without allMarkers, markers that are not persistent are skipped in both.
    bool equals(const TMarkerSequence& other, bool allMarkers) const;
    bool hasSameIds(const TMarkerSequence& other) const;
    // A model comparison: the uid lists go under (15, 0), each changed
    // marker as (5, uid).
    void collectChanges(const TMarkerSequence& other, TModelChangeSet& changes) const;
    // The streamer's record; markers that share their data blocks index by
    // index differ only in position and are not reported as changed.
    void collectStreamingChanges(const TMarkerSequence& other, TMarkerChanges& record) const;

    // False when there is no such marker or it is locked (the user is told
    // through the error hook); a negative position moves it to 0.
    bool moveMarker(TMarkerId id, int64_t position);

    // The node of entry i made private for a change (the list must be private).
    TMarker& writableMarkerAt(qsizetype index);

    // --- edits that follow the audio (the sequence is private; it ends
    // in the marker order). Ranges are inclusive; callers that move or
    // delete audio pass its last frame + 1 as last, so that end markers
    // just after the audio follow it. ---

    // The copies of the source markers in [first, last], moved by
    // destination - first and unbound from clips; with FreshIdentity the
    // links among the copies follow them (others become 0). A Title Splice
    // copied last loses its name.
    TMarkerSequence(const TMarkerSequence& source, TRange range, int64_t destination, TMarker::ECopyMode mode);
    // Markers of deleted audio go, later ones move back. With keepAtStart a
    // marker at first stays unless it opens a range.
    void removeRange(TRange range, bool keepAtStart);
    // The audio a..b (inclusive) taken out and put in again at destination.
    void moveRange(int64_t a, int64_t b, int64_t destination);
    // The range stretched to newLength frames (ratio 0: newLength / length);
    // both 0: removeRange.
    void stretchRange(TRange range, int64_t newLength, double ratio);
    // Every position times the ratio, rounded half away from zero.
    void scalePositions(double ratio);
    // Markers after the position (strictly) move by delta, but the spared one.
    void shiftAfter(int64_t position, int64_t delta, TMarkerId spared);
    // Timeline positions back to the stored ones.
    void resetTimelinePositions();
    // Clip-bound markers take their place from their clip (none found, or no
    // lookup: the stored position).
    void refreshClipPositions(const IClipLookup* clips);
    // Every marker unbound from its clip; the marker count.
    qsizetype unbindAll();
    // The destination's markers in [b, b + c] replaced by fresh copies of the
    // source's markers in [a, a + c], moved by b - a.
    void replaceRangeFrom(const TMarkerSequence& source, int64_t a, int64_t b, int64_t c);
    // Independent copies (fresh uids, links kept as they are) of the other's markers.
    void merge(const TMarkerSequence& other);
    // The audio of every exclusion zone cut out, the exclusion markers removed.
    void applyExclusions();
    // The region marker dropped while recording (ownership passes); see the
    // rules in the code.
    void addRecordingRegionMarker(TMarker* marker, const QString& name);
    // After a montage was read: the old clip indexes of markers (by uid) become
    // clip ids (an index not known: 0).
    void remapClipIds(const TMarkerClipIndexes& clipIndexes,
                      const TRichHashMap<int32_t, int64_t>& clipIds);

    // --- range pairs ---
    // Whether every link points back, starts lie before their ends and the
    // unpaired flag marks exactly the range markers without a partner; an
    // unsorted list is not consistent.
    bool checkRangePairs() const;
    // Links and flags made consistent (the list is sorted first); markers
    // are never removed or moved, and pairs the check accepts stay.
    void repairRangePairs();
    // The number of the title (spans between title markers in list order)
    // that holds the position, -1 for none; its bounding markers go out.
    int32_t titleIndexAt(int64_t position, TMarkerHandle* start, TMarkerHandle* end) const;
    // {start index, end index} of the title that spans exactly the range; {0, -1} none.
    TRange findTitleByRange(TRange range) const;
    // Whether an edit of the range leaves every title whole; a range that is
    // exactly one title passes only with allowWholeTitle (and is refused
    // silently otherwise). Other refusals tell the user when warn is set.
    bool isRangeTitleSafe(TRange range, bool allowWholeTitle, bool warn) const;

    // The list under a section of the key, within a section of the same key.
    void writeTo(TArchiveSerializer& writer, TArchiveKey key) const;
    // Reads until the first missing entry, keeps what was read and sorts;
    // whether the section existed.
    bool readFrom(TArchiveDeserializer& reader, TArchiveKey key, TMarkerClipIndexes* clipIndexes = nullptr);

protected:
    qsizetype firstIndexAtOrAfter(int64_t position) const;
    qsizetype firstIndexAfter(int64_t position) const;
    qsizetype startIndex(int64_t position, bool forward, bool inclusive) const;
    TMarkerHandle scan(qsizetype start, bool forward, uint32_t typeMask, uint32_t typeMask2) const;

    QList<TRetainPtr<TMarker>> m_markers; // never a null entry
    uint8_t m_sortMode = 0;
};

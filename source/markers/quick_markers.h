#pragma once

// TQuickMarkers: a marker sequence that mirrors another and answers the
// question "which marker has this id" without scanning: a one-entry cache
// in front of an id index that checks its answers and is rebuilt when they
// are stale. No locking: its owner serialises access.

#include "source/markers/marker_sequence.h"
#include "source/markers/range_index.h"
#include "source/shared/rich_hash_map.h"

#include <cstdint>

class TQuickMarkers : public TMarkerSequence
{
public:
    TQuickMarkers() = default;
    ~TQuickMarkers() override;

    // How RangeAt answers when nothing contains the position.
    enum class ERangeMode : int32_t {
        Containing = 0, // the empty range {0, -1}
        ContainingOrFirst = 1, // the first stored range
        First = 2, // always the first stored range
    };

    // 0 is never found.
    TMarkerHandle findById(TMarkerId id);
    // findById of the only id; nothing for any other count.
    TMarkerHandle findBySingleId(const QList<TMarkerId>& ids);
    TMarkerHandle findStartPartner(const TMarker& marker) { return findById(marker.leftLinkId()); }
    TMarkerHandle findEndPartner(const TMarker& marker) { return findById(marker.rightLinkId()); }
    // The marker whose id is the marker's right link id; none for 0 or an
    // id not present.
    TMarkerHandle findRightPartner(const TMarker& marker);
    TMarkerHandle findLeftPartner(const TMarker& marker);

    bool rangesOutOfDate() const { return m_rangesOutOfDate; }

    // The ranges of linked start and end markers ({start, end - 1}), by kind;
    // each question rebuilds the indexes first when the list changed.
    const TRangeIndex& allRanges();
    const TRangeIndex& regions();
    const TRangeIndex& loops();
    const TRangeIndex& titles();
    const TRangeIndex& exclusions();
    const TRangeIndex& errors();
    const TRangeIndex& corrections();
    // Loops by last frame (then first frame, descending). With a range,
    // loops ending after its last frame are dropped from the kept list
    // until the next rebuild.
    const std::vector<TMarkerRange>& loopsEndingBy(int64_t first, int64_t last);
    // The families of the range kinds present; titles count unlinked too.
    uint32_t presentRangeTypes();

    TMarkerSequence::TRange regionAt(int64_t position, ERangeMode mode) { return RangeAt(regions(), position, mode); }
    TMarkerSequence::TRange loopAt(int64_t position, ERangeMode mode) { return RangeAt(loops(), position, mode); }
    TMarkerSequence::TRange exclusionAt(int64_t position, ERangeMode mode)
    {
        return RangeAt(exclusions(), position, mode);
    }
    static TMarkerSequence::TRange RangeAt(const TRangeIndex& index, int64_t position, ERangeMode mode);

    // Builds the indexes now.
    void rebuild();

private:
    friend TQuickMarkers& UpdateQuickMarkers(TQuickMarkers& quick, const TMarkerSequence& sequence);

    void rebuildIdIndex();
    void forgetLookups();

    void rebuildIfNeeded()
    {
        if (m_rangesOutOfDate)
            rebuild();
    }

    bool m_rangesOutOfDate = true;
    TRangeIndex m_all;
    TRangeIndex m_regions;
    TRangeIndex m_loops;
    TRangeIndex m_titles;
    TRangeIndex m_exclusions;
    TRangeIndex m_errors;
    TRangeIndex m_corrections;
    std::vector<TMarkerRange> m_loopsByEnd;
    TRichHashMap<int64_t, int32_t> m_idIndex;
    // The list the index was built for; another one makes it stale.
    const void* m_indexedList = nullptr;
    qsizetype m_indexedCount = -1;
    int32_t m_lastIdIndex = -1;
    int64_t m_lastId = 0;
};

// Takes over the sequence's markers when the quick markers hold another
// list or another count, and marks their lookups out of date.
TQuickMarkers& UpdateQuickMarkers(TQuickMarkers& quick, const TMarkerSequence& sequence);

#pragma once

// TQuickMarkers: a marker sequence that mirrors another and answers the
// question "which marker has this id" without scanning: a one-entry cache
// in front of an id index that checks its answers and is rebuilt when they
// are stale. No locking: its owner serialises access.

#include "source/markers/marker_sequence.h"
#include "source/shared/rich_hash_map.h"

#include <cstdint>

class TQuickMarkers : public TMarkerSequence
{
public:
    TQuickMarkers() = default;
    ~TQuickMarkers() override;

    // 0 is never found.
    TMarkerHandle findById(TMarkerId id);
    // The marker whose id is the marker's right link id; none for 0 or an
    // id not present.
    TMarkerHandle findRightPartner(const TMarker& marker);
    TMarkerHandle findLeftPartner(const TMarker& marker);

    bool rangesOutOfDate() const { return m_rangesOutOfDate; }

private:
    friend TQuickMarkers& UpdateQuickMarkers(TQuickMarkers& quick, const TMarkerSequence& sequence);

    void rebuildIdIndex();
    void forgetLookups();

    bool m_rangesOutOfDate = true;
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

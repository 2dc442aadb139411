#pragma once

// TMarkerIdMap: old marker uid -> new marker uid, filled while markers are
// copied with new ids, so that the copies' start/end links can be pointed
// at the copied partners afterwards.

#include "source/markers/marker.h"
#include "source/shared/rich_hash_map.h"

class TEditableMarkers;
class TMarkerSequence;

class TMarkerIdMap
{
public:
    explicit TMarkerIdMap(qsizetype reserve = 0);

    // Inserts, or overwrites the value of an existing key.
    void add(TMarkerId oldId, TMarkerId newId) { m_ids[oldId] = newId; }
    bool isEmpty() const { return m_ids.empty(); }
    // 0 when the id was not copied.
    TMarkerId value(TMarkerId oldId) const { return m_ids.value(oldId, 0); }

    // A private copy of the marker with a fresh uid and its links as they
    // are, recorded under the marker's uid; remapCopy points its links at
    // the copied partners once every copy is made.
    TRetainPtr<TMarker> copyWithNewId(const TMarker& marker);
    // The copy's non-zero links become the mapped uids, or 0. The copy must
    // not be shared yet.
    void remapCopy(TMarker& copy) const;

    // The map holds ids and some marker of the list has a link.
    bool hasLinksToRemap(const TMarkerSequence& markers) const;
    // Every non-zero link of the list becomes the mapped uid, or 0 when its
    // partner was not copied. The list must be private; each rewritten
    // marker is detached first.
    void remapLinks(TMarkerSequence& markers) const;
    // remapLinks on the view's writable list, only when there is something
    // to remap (the list is not made writable otherwise).
    void remapLinksIn(TEditableMarkers& view) const;

private:
    TRichHashMap<TMarkerId, TMarkerId> m_ids;
};

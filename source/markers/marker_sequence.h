#pragma once

// TMarkerSequence: the ordered, copy-on-write list of markers that every
// audio-file version and montage model holds. Copying a sequence shares
// the list and the markers; a holder makes its sequence private (Detach)
// before it changes it, and changes a marker only through a private node.
// Shared sequences are read-only and may be read from several threads.

#include "source/markers/marker.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QList>

#include <cstdint>
#include <optional>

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

class TMarkerSequence : public TRefCounted<TAtomicReferenceCounter>
{
public:
    TMarkerSequence() = default;
    explicit TMarkerSequence(qsizetype capacity);
    // Shares the list (not copying the markers) and the sort mode.
    TMarkerSequence(const TMarkerSequence& other);
    TMarkerSequence& operator=(const TMarkerSequence&) = delete;
    virtual ~TMarkerSequence();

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

    // Places the marker after every marker equal to it (binary search when
    // sorted, else before the first marker it precedes); returns the index.
    qsizetype insertSorted(TRetainPtr<TMarker> marker);
    // Null for null. A marker with uid 0 first gets a fresh uid (this
    // changes the given marker); the sequence then holds the marker itself.
    TRetainPtr<TMarker> insertMarker(TMarker* marker);
    TRetainPtr<TMarker> insertMarker(const TRetainPtr<TMarker>& marker) { return insertMarker(marker.get()); }

    TMarkerHandle findById(TMarkerId id) const;
    // The first marker at the timeline position.
    TMarkerHandle findAtPosition(int64_t position) const;
    // The marker at the position whose type passes both masks and, with a
    // channel filter, whose channel mask equals it.
    TMarkerHandle findAtPosition(int64_t position, uint32_t typeMask, uint32_t typeMask2,
                                 std::optional<uint64_t> channelFilter) const;
    TMarkerDuplicate findDuplicate(const TMarker& marker) const;
    bool containsTypes(uint32_t typeMask) const;
    // -1 for an empty sequence.
    int64_t lastPosition() const;

    void removeAt(qsizetype index);
    // Every marker at the position; the number removed.
    int32_t removeAllAt(int64_t position);
    void clear();
    // Shares the other's list and sort mode.
    void assign(const TMarkerSequence& other);

protected:
    qsizetype firstIndexAtOrAfter(int64_t position) const;

    QList<TRetainPtr<TMarker>> m_markers; // never a null entry
    uint8_t m_sortMode = 0;
};

#pragma once

// TEditableMarkers: an editable view of one marker list held by a document
// or a reader. It reads a copy of the list taken at construction (sharing
// the markers) and obtains the writable list only when the first change is
// made, so that a view that changes nothing never copies a shared list. It
// must not outlive the owner or list it was built on.
//
// TScopedEditableMarker: a copy of one marker that is changed freely and
// written back (by uid) into its list when it goes out of scope, only when
// it was changed.

#include "source/markers/marker_sequence.h"
#include "source/shared/rich_hash_map.h"

#include <functional>
#include <optional>

// What owns a current marker list that only it may make writable (the
// audio documents).
class IMarkerOwner
{
public:
    virtual TMarkerSequence& writableMarkers() = 0;
    virtual TRetainPtr<TMarkerSequence> rawMarkers() const = 0;

protected:
    ~IMarkerOwner() = default;
};

class TEditableMarkers
{
public:
    // Reads the owner's current list; the owner makes it writable.
    explicit TEditableMarkers(IMarkerOwner& owner);
    // The list itself is the writable list.
    explicit TEditableMarkers(TMarkerSequence& list);
    // Reads the holder's list itself. The holder may be null: the first
    // change then gives it a new list.
    explicit TEditableMarkers(TRetainPtr<TMarkerSequence>& holder);
    TEditableMarkers(const TEditableMarkers&) = delete;
    TEditableMarkers& operator=(const TEditableMarkers&) = delete;

    // The writable list once obtained, else the copy taken at construction.
    const TMarkerSequence& markers() const { return m_writable ? *m_writable : *m_reading; }
    TMarkerSequence& writableMarkers();
    const TMarkerSequence& sequence() const { return markers(); }
    TMarkerSequence& writableSequence() { return writableMarkers(); }

    TMarkerDuplicate findDuplicate(const TMarker& marker) const { return markers().findDuplicate(marker); }
    TRetainPtr<TMarker> insertMarker(TMarker* marker) { return writableMarkers().insertMarker(marker); }

    // Every marker whose type bit is in the mask, locked ones included;
    // nothing is made writable when none matches.
    void removeMarkersOfTypes(uint32_t typeMask);
    // Copies with new ids of the source's markers bound to the clip; links
    // between the copies follow them, others become 0.
    void copyClipMarkers(const TMarkerSequence& source, int64_t clipId);

private:
    TMarkerSequence m_snapshot;
    const TMarkerSequence* m_reading = &m_snapshot; // the holder's own list, for a holder
    TMarkerSequence* m_writable = nullptr;
    std::function<TMarkerSequence&()> m_getter;
};

class TScopedEditableMarker : public TMarker
{
public:
    TScopedEditableMarker(IMarkerOwner& owner, qsizetype index);
    TScopedEditableMarker(TEditableMarkers& view, qsizetype index);
    TScopedEditableMarker(TMarkerSequence& list, qsizetype index);
    TScopedEditableMarker(TMarkerSequence& list, const TMarker& marker);
    ~TScopedEditableMarker() override;

    TEditableMarkers& editableMarkers() { return m_external ? *m_external : *m_own; }

private:
    TEditableMarkers* m_external = nullptr;
    std::optional<TEditableMarkers> m_own;
    TMarker m_baseline;
};

// Split of a montage clip: copies with new ids of the source markers on one
// side of the split (at or before it, or after it), bound to the clip.
void CopyMarkersToClip(TEditableMarkers& destination, const TMarkerSequence& source, bool atOrBefore,
                       int64_t splitPosition, const TClipPosition& clip);
// A copy with a fresh uid at max(position, 0); false when anything threw.
bool InsertMarkerCopy(TEditableMarkers& destination, const TMarker& marker, int64_t position);

#pragma once

// TEditableMarkers: an editable view of one marker list held by a document
// or a reader. It reads the list as it is and makes it private only when
// the first change is made, so that a view that changes nothing never
// copies a shared list. It must not outlive the holder it was built on.

#include "source/markers/marker_sequence.h"

class TEditableMarkers
{
public:
    // The holder may be null: the first change then gives it a new list.
    explicit TEditableMarkers(TRetainPtr<TMarkerSequence>& holder);

    // The list to read; the shared empty list while the holder has none.
    const TMarkerSequence& sequence() const;
    TMarkerSequence& writableSequence();

    TMarkerDuplicate findDuplicate(const TMarker& marker) const { return sequence().findDuplicate(marker); }
    TRetainPtr<TMarker> insertMarker(TMarker* marker) { return writableSequence().insertMarker(marker); }

private:
    TRetainPtr<TMarkerSequence>& m_holder;
    bool m_writable = false;
};

#pragma once

// Which markers read from a file are left out when they join a sequence: a
// duplicate when existing ones are kept, and always one of the same name.

#include "source/markers/editable_markers.h"

inline bool IsDropped(const TEditableMarkers& target, const TMarker& marker, bool skipExisting)
{
    const TMarkerDuplicate duplicate = target.findDuplicate(marker);
    return (skipExisting && duplicate.exists) || duplicate.sameName;
}

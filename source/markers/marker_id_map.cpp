#include "source/markers/marker_id_map.h"

#include "source/markers/editable_markers.h"
#include "source/markers/marker_sequence.h"

#include "foundation/containers/object_id.h"

TMarkerIdMap::TMarkerIdMap(qsizetype reserve)
{
    if (reserve > 0)
        m_ids.reserve(size_t(reserve));
}

TRetainPtr<TMarker> TMarkerIdMap::copyWithNewId(const TMarker& marker)
{
    TRetainPtr<TMarker> copy = CloneMarker(marker);
    copy->setId(GenerateObjectId());
    add(marker.id(), copy->id());
    return copy;
}

void TMarkerIdMap::remapCopy(TMarker& copy) const
{
    if (copy.leftLinkId() != 0)
        copy.setLeftLinkId(value(copy.leftLinkId()));
    if (copy.rightLinkId() != 0)
        copy.setRightLinkId(value(copy.rightLinkId()));
}

bool TMarkerIdMap::hasLinksToRemap(const TMarkerSequence& markers) const
{
    if (isEmpty())
        return false;
    for (const TRetainPtr<TMarker>& marker : markers.markers()) {
        if (marker->leftLinkId() != 0 || marker->rightLinkId() != 0)
            return true;
    }
    return false;
}

void TMarkerIdMap::remapLinks(TMarkerSequence& markers) const
{
    if (isEmpty())
        return;
    for (qsizetype i = 0; i < markers.count(); ++i) {
        const TMarker& marker = markers.at(i);
        if (marker.leftLinkId() == 0 && marker.rightLinkId() == 0)
            continue;
        TMarker& writable = markers.writableMarkerAt(i);
        if (writable.leftLinkId() != 0)
            writable.setLeftLinkId(value(writable.leftLinkId()));
        if (writable.rightLinkId() != 0)
            writable.setRightLinkId(value(writable.rightLinkId()));
    }
}

void TMarkerIdMap::remapLinksIn(TEditableMarkers& view) const
{
    if (hasLinksToRemap(view.markers()))
        remapLinks(view.writableMarkers());
}

#include "source/markers/editable_markers.h"

#include "source/markers/marker_id_map.h"

#include <algorithm>
#include <vector>

TEditableMarkers::TEditableMarkers(IMarkerOwner& owner)
    : m_snapshot(*owner.rawMarkers())
    , m_getter([&owner]() -> TMarkerSequence& { return owner.writableMarkers(); })
{
}

TEditableMarkers::TEditableMarkers(TMarkerSequence& list)
    : m_snapshot(list)
    , m_writable(&list)
{
}

TEditableMarkers::TEditableMarkers(TRetainPtr<TMarkerSequence>& holder)
    : m_reading(holder ? holder.get() : TMarkerSequence::sharedEmpty())
    , m_getter([&holder]() -> TMarkerSequence& {
        TMarkerSequence::Detach(holder);
        return *holder;
    })
{
}

TMarkerSequence& TEditableMarkers::writableMarkers()
{
    if (!m_writable)
        m_writable = &m_getter();
    return *m_writable;
}

void TEditableMarkers::removeMarkersOfTypes(uint32_t typeMask)
{
    QList<TMarkerId> ids;
    for (const TRetainPtr<TMarker>& marker : markers().markers()) {
        if (typeMask & MarkerTypeBit(marker->type()))
            ids.append(marker->id());
    }
    if (!ids.isEmpty())
        writableMarkers().removeMarkers(ids);
}

void TEditableMarkers::copyClipMarkers(const TMarkerSequence& source, int64_t clipId)
{
    TMarkerIdMap ids(source.count());
    std::vector<TRetainPtr<TMarker>> copies;
    for (const TRetainPtr<TMarker>& marker : source.markers()) {
        if (marker->clipId() == clipId)
            copies.push_back(ids.copyWithNewId(*marker));
    }
    for (TRetainPtr<TMarker>& copy : copies) {
        ids.remapCopy(*copy);
        writableMarkers().insertMarker(copy);
    }
}

void CopyMarkersToClip(TEditableMarkers& destination, const TMarkerSequence& source, bool atOrBefore,
                       int64_t splitPosition, const TClipPosition& clip)
{
    TMarkerIdMap ids(source.count());
    std::vector<TRetainPtr<TMarker>> copies;
    for (const TRetainPtr<TMarker>& marker : source.markers()) {
        if ((splitPosition >= marker->position()) == atOrBefore)
            copies.push_back(ids.copyWithNewId(*marker));
    }
    for (TRetainPtr<TMarker>& copy : copies) {
        ids.remapCopy(*copy);
        copy->bindToClip(clip, copy->bindingMode(), true);
        destination.writableMarkers().insertMarker(copy);
    }
}

bool InsertMarkerCopy(TEditableMarkers& destination, const TMarker& marker, int64_t position)
{
    try {
        TRetainPtr<TMarker> copy = CloneMarkerWithNewId(marker);
        copy->setPosition(std::max<int64_t>(position, 0));
        destination.writableMarkers().insertMarker(copy);
        return true;
    } catch (...) {
        return false;
    }
}

TScopedEditableMarker::TScopedEditableMarker(IMarkerOwner& owner, qsizetype index)
    : TMarker(owner.rawMarkers()->at(index))
    , m_own(std::in_place, owner)
    , m_baseline(*this)
{
}

TScopedEditableMarker::TScopedEditableMarker(TEditableMarkers& view, qsizetype index)
    : TMarker(view.markers().at(index))
    , m_external(&view)
    , m_baseline(*this)
{
}

TScopedEditableMarker::TScopedEditableMarker(TMarkerSequence& list, qsizetype index)
    : TMarker(list.at(index))
    , m_own(std::in_place, list)
    , m_baseline(*this)
{
}

TScopedEditableMarker::TScopedEditableMarker(TMarkerSequence& list, const TMarker& marker)
    : TMarker(marker)
    , m_own(std::in_place, list)
    , m_baseline(*this)
{
}

TScopedEditableMarker::~TScopedEditableMarker()
{
    if (static_cast<const TMarker&>(*this) == m_baseline)
        return;
    editableMarkers().writableMarkers().replaceMarker(*this);
}

void TMarkerSequence::remapClipIds(const TMarkerClipIndexes& clipIndexes,
                                   const TRichHashMap<int32_t, int64_t>& clipIds)
{
    for (qsizetype i = 0; i < count(); ++i) {
        TScopedEditableMarker marker(*this, i);
        const int32_t index = clipIndexes.value(marker.id(), 0);
        if (index != 0)
            marker.setClipId(clipIds.value(index, 0));
    }
}

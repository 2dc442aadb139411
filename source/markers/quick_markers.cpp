#include "source/markers/quick_markers.h"

TQuickMarkers::~TQuickMarkers() = default;

void TQuickMarkers::forgetLookups()
{
    m_idIndex.clear();
    m_indexedList = nullptr;
    m_indexedCount = -1;
    m_lastIdIndex = -1;
    m_lastId = 0;
}

void TQuickMarkers::rebuildIdIndex()
{
    m_idIndex.clear();
    m_idIndex.reserve(size_t(m_markers.size()));
    for (qsizetype i = 0; i < m_markers.size(); ++i)
        m_idIndex.try_emplace(m_markers[i]->id(), int32_t(i)); // the first of equal ids wins
    m_indexedList = m_markers.constData();
    m_indexedCount = m_markers.size();
}

TMarkerHandle TQuickMarkers::findById(TMarkerId id)
{
    if (id == 0)
        return {};
    const auto answer = [&](int32_t index) -> TMarkerHandle {
        if (index >= 0 && index < m_markers.size() && m_markers[index]->id() == id) {
            m_lastIdIndex = index;
            m_lastId = id;
            return {index, m_markers[index]};
        }
        return {};
    };
    if (id == m_lastId) {
        if (TMarkerHandle cached = answer(m_lastIdIndex))
            return cached;
    }
    const bool current = m_indexedList == m_markers.constData() && m_indexedCount == m_markers.size();
    const int32_t indexed = m_idIndex.value(id, -1);
    if (TMarkerHandle found = answer(indexed))
        return found;
    if (current && indexed < 0)
        return {}; // not in the list: no rebuild for every missing id
    // Stale: the list changed since the index was built.
    rebuildIdIndex();
    return answer(m_idIndex.value(id, -1));
}

TMarkerHandle TQuickMarkers::findRightPartner(const TMarker& marker)
{
    return findById(marker.rightLinkId());
}

TMarkerHandle TQuickMarkers::findLeftPartner(const TMarker& marker)
{
    return findById(marker.leftLinkId());
}

TQuickMarkers& UpdateQuickMarkers(TQuickMarkers& quick, const TMarkerSequence& sequence)
{
    const QList<TRetainPtr<TMarker>>& markers = sequence.markers();
    if (quick.m_markers.constData() != markers.constData() || quick.m_markers.size() != markers.size()) {
        quick.assign(sequence);
        quick.m_rangesOutOfDate = true;
        quick.forgetLookups();
    }
    return quick;
}

#include "source/markers/quick_markers.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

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

TMarkerHandle TQuickMarkers::findBySingleId(const QList<TMarkerId>& ids)
{
    return ids.size() == 1 ? findById(ids.front()) : TMarkerHandle();
}

namespace {

uint64_t Finalised(uint64_t value)
{
    // MurmurHash3's 64-bit finaliser.
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ULL;
    value ^= value >> 33;
    return value;
}

struct TPairHash
{
    size_t operator()(const std::pair<int64_t, int64_t>& pair) const
    {
        const uint64_t a = Finalised(uint64_t(pair.first));
        const uint64_t b = Finalised(uint64_t(pair.second));
        return size_t(a ^ ((a ^ b) >> 33) ^ b);
    }
};

} // namespace

void TQuickMarkers::rebuild()
{
    std::vector<TMarkerRange> all, regions, loops, titles, exclusions, errors, corrections;
    std::unordered_set<std::pair<int64_t, int64_t>, TPairHash> pairs;
    pairs.reserve(size_t(m_markers.size()));
    for (qsizetype i = 0; i < m_markers.size(); ++i) {
        const TMarker& marker = *m_markers[i];
        const TMarkerId uid = marker.id();
        TMarkerRange range;
        int32_t startType = -1;
        if (marker.rightLinkId() != 0) {
            const TMarkerHandle end = findById(marker.rightLinkId());
            if (!end || end.marker->leftLinkId() != uid || !pairs.insert({uid, marker.rightLinkId()}).second)
                continue;
            range = {marker.position(), end.marker->position() - 1, uid, marker.rightLinkId()};
            startType = marker.type();
        } else if (marker.leftLinkId() != 0) {
            const TMarkerHandle start = findById(marker.leftLinkId());
            if (!start || start.marker->rightLinkId() != uid || !pairs.insert({marker.leftLinkId(), uid}).second)
                continue;
            range = {start.marker->position(), marker.position() - 1, marker.leftLinkId(), uid};
            startType = start.marker->type();
        } else {
            continue;
        }
        all.push_back(range);
        switch (startType) {
        case kMarkerTitleStart:
        case kMarkerTitleSplice:
            titles.push_back(range);
            break;
        case kMarkerLoopStart:
            loops.push_back(range);
            break;
        case kMarkerExclusionStart:
            exclusions.push_back(range);
            break;
        case kMarkerRegionStart:
            regions.push_back(range);
            break;
        case kMarkerErrorStart:
            errors.push_back(range);
            break;
        case kMarkerCorrectionStart:
            corrections.push_back(range);
            break;
        default:
            break;
        }
    }
    m_rangesOutOfDate = false;
    m_all.build(std::move(all));
    m_regions.build(std::move(regions));
    m_loops.build(std::move(loops));
    m_titles.build(std::move(titles));
    m_exclusions.build(std::move(exclusions));
    m_errors.build(std::move(errors));
    m_corrections.build(std::move(corrections));
    m_loopsByEnd = m_loops.ranges();
    std::sort(m_loopsByEnd.begin(), m_loopsByEnd.end(), [](const TMarkerRange& a, const TMarkerRange& b) {
        return a.last != b.last ? a.last < b.last : a.first > b.first;
    });
}

const TRangeIndex& TQuickMarkers::allRanges()
{
    rebuildIfNeeded();
    return m_all;
}

const TRangeIndex& TQuickMarkers::regions()
{
    rebuildIfNeeded();
    return m_regions;
}

const TRangeIndex& TQuickMarkers::loops()
{
    rebuildIfNeeded();
    return m_loops;
}

const TRangeIndex& TQuickMarkers::titles()
{
    rebuildIfNeeded();
    return m_titles;
}

const TRangeIndex& TQuickMarkers::exclusions()
{
    rebuildIfNeeded();
    return m_exclusions;
}

const TRangeIndex& TQuickMarkers::errors()
{
    rebuildIfNeeded();
    return m_errors;
}

const TRangeIndex& TQuickMarkers::corrections()
{
    rebuildIfNeeded();
    return m_corrections;
}

const std::vector<TMarkerRange>& TQuickMarkers::loopsEndingBy(int64_t first, int64_t last)
{
    rebuildIfNeeded();
    if (first <= last)
        std::erase_if(m_loopsByEnd, [last](const TMarkerRange& range) { return range.last > last; });
    return m_loopsByEnd;
}

uint32_t TQuickMarkers::presentRangeTypes()
{
    rebuildIfNeeded();
    uint32_t mask = 0;
    if (!m_exclusions.isEmpty())
        mask |= 0x300;
    if (!m_loops.isEmpty())
        mask |= 0xc0;
    if (!m_regions.isEmpty())
        mask |= 0x1800;
    if (!m_errors.isEmpty())
        mask |= 0x6000;
    if (!m_corrections.isEmpty())
        mask |= 0x18000;
    const uint32_t titleMarkers = MarkerTypeBit(kMarkerTitleStart) | MarkerTypeBit(kMarkerTitleEnd)
        | MarkerTypeBit(kMarkerTitleSplice);
    if (containsTypes(titleMarkers))
        mask |= 0x1c;
    return mask;
}

TMarkerSequence::TRange TQuickMarkers::RangeAt(const TRangeIndex& index, int64_t position, ERangeMode mode)
{
    if (mode != ERangeMode::First) {
        const int32_t place = index.find(position);
        if (place >= 0) {
            const TMarkerRange& range = index.rangeAtPlace(place);
            return {range.first, range.last};
        }
        if (mode == ERangeMode::Containing)
            return {0, -1};
    }
    if (index.isEmpty())
        return {0, -1};
    const TMarkerRange& range = index.ranges().front();
    return {range.first, range.last};
}

#include "source/markers/marker_sequence.h"

#include "foundation/containers/object_id.h"

#include <algorithm>

namespace {

bool Passes(const TMarker& marker, uint32_t typeMask, uint32_t typeMask2, std::optional<uint64_t> channelFilter)
{
    const uint32_t bit = MarkerTypeBit(marker.type());
    return (typeMask & bit) != 0 && (typeMask2 & bit) != 0
        && (!channelFilter || marker.channelMask() == *channelFilter);
}

bool Less(const TRetainPtr<TMarker>& a, const TRetainPtr<TMarker>& b)
{
    return MarkerLess(*a, *b);
}

} // namespace

TMarkerSequence::TMarkerSequence(qsizetype capacity)
{
    m_markers.reserve(capacity);
}

TMarkerSequence::TMarkerSequence(const TMarkerSequence& other)
    : TRefCounted(other)
    , m_markers(other.m_markers)
    , m_sortMode(other.m_sortMode)
{
}

TMarkerSequence::~TMarkerSequence() = default;

TMarkerSequence* TMarkerSequence::sharedEmpty()
{
    static TMarkerSequence* const empty = [] {
        auto* sequence = new TMarkerSequence();
        sequence->retain();
        sequence->retain(); // pinned: never freed
        return sequence;
    }();
    return empty;
}

void TMarkerSequence::Detach(TRetainPtr<TMarkerSequence>& holder)
{
    if (!holder) {
        // Empty, so in order: insertions and searches may use binary search.
        holder = TRetainPtr<TMarkerSequence>(new TMarkerSequence());
        holder->sort();
    } else if (holder->referenceCount() > 1)
        holder = TRetainPtr<TMarkerSequence>(new TMarkerSequence(*holder));
}

TMarkerHandle TMarkerSequence::markerAt(qsizetype index) const
{
    if (index < 0 || index >= m_markers.size())
        return {};
    return {int32_t(index), m_markers[index]};
}

void TMarkerSequence::sort()
{
    std::stable_sort(m_markers.begin(), m_markers.end(), &Less);
    m_sortMode = 1;
}

bool TMarkerSequence::isSortedByPosition() const
{
    if (m_sortMode != 1)
        return false;
    return std::is_sorted(m_markers.cbegin(), m_markers.cend(), [](const auto& a, const auto& b) {
        return a->position() < b->position();
    });
}

qsizetype TMarkerSequence::insertSorted(TRetainPtr<TMarker> marker)
{
    qsizetype index = m_markers.size();
    if (m_sortMode == 1) {
        index = std::upper_bound(m_markers.cbegin(), m_markers.cend(), marker, &Less) - m_markers.cbegin();
    } else {
        // Unsorted: before the entry that comes first among those it precedes.
        for (qsizetype i = 0; i < m_markers.size(); ++i) {
            if (MarkerLess(*marker, *m_markers[i]) && (index == m_markers.size() || Less(m_markers[i], m_markers[index])))
                index = i;
        }
    }
    m_markers.insert(index, std::move(marker));
    return index;
}

TRetainPtr<TMarker> TMarkerSequence::insertMarker(TMarker* marker)
{
    if (!marker)
        return {};
    if (marker->id() == 0)
        marker->setId(GenerateObjectId());
    TRetainPtr<TMarker> held(marker);
    insertSorted(held);
    return held;
}

TMarkerHandle TMarkerSequence::findById(TMarkerId id) const
{
    for (qsizetype i = 0; i < m_markers.size(); ++i) {
        if (m_markers[i]->id() == id)
            return {int32_t(i), m_markers[i]};
    }
    return {};
}

qsizetype TMarkerSequence::firstIndexAtOrAfter(int64_t position) const
{
    return std::partition_point(m_markers.cbegin(), m_markers.cend(),
                                [position](const auto& marker) { return marker->position() < position; })
        - m_markers.cbegin();
}

TMarkerHandle TMarkerSequence::findAtPosition(int64_t position) const
{
    if (m_sortMode == 1) {
        const qsizetype index = firstIndexAtOrAfter(position);
        if (index < m_markers.size() && m_markers[index]->position() == position)
            return {int32_t(index), m_markers[index]};
        return {};
    }
    for (qsizetype i = 0; i < m_markers.size(); ++i) {
        if (m_markers[i]->position() == position)
            return {int32_t(i), m_markers[i]};
    }
    return {};
}

TMarkerHandle TMarkerSequence::findAtPosition(int64_t position, uint32_t typeMask, uint32_t typeMask2,
                                              std::optional<uint64_t> channelFilter) const
{
    const TMarkerHandle found = findAtPosition(position);
    if (!found)
        return {};
    if (Passes(*found.marker, typeMask, typeMask2, channelFilter))
        return found;
    for (qsizetype i = found.index - 1; i >= 0 && m_markers[i]->position() == position; --i) {
        if (Passes(*m_markers[i], typeMask, typeMask2, channelFilter))
            return {int32_t(i), m_markers[i]};
    }
    for (qsizetype i = found.index + 1; i < m_markers.size(); ++i) {
        if (m_markers[i]->position() != position) {
            if (m_sortMode == 1)
                break;
            continue;
        }
        if (Passes(*m_markers[i], typeMask, typeMask2, channelFilter))
            return {int32_t(i), m_markers[i]};
    }
    return {};
}

TMarkerDuplicate TMarkerSequence::findDuplicate(const TMarker& marker) const
{
    const TMarkerHandle found = findAtPosition(marker.position(), MarkerTypeBit(marker.type()), uint32_t(-1), {});
    if (!found)
        return {};
    return {true, found.marker->name() == marker.name()};
}

bool TMarkerSequence::containsTypes(uint32_t typeMask) const
{
    return std::any_of(m_markers.cbegin(), m_markers.cend(),
                       [typeMask](const auto& marker) { return (MarkerTypeBit(marker->type()) & typeMask) != 0; });
}

int64_t TMarkerSequence::lastPosition() const
{
    return m_markers.isEmpty() ? -1 : m_markers.last()->position();
}

void TMarkerSequence::removeAt(qsizetype index)
{
    m_markers.removeAt(index);
}

int32_t TMarkerSequence::removeAllAt(int64_t position)
{
    return int32_t(m_markers.removeIf([position](const auto& marker) { return marker->position() == position; }));
}

void TMarkerSequence::clear()
{
    m_markers.clear();
}

void TMarkerSequence::assign(const TMarkerSequence& other)
{
    m_markers = other.m_markers;
    m_sortMode = other.m_sortMode;
}

#include "source/markers/marker_sequence.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/containers/object_id.h"
#include "foundation/system/exception.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// Room reserved up front for an archived list, whatever its count says.
constexpr qint32 kMaxReservedMarkers = 4096;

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
    : ATreeNode(other)
    , TRefCounted(other)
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

bool TMarkerSequence::admitsTypeAt(int64_t position, int32_t type) const
{
    if (m_sortMode == 1) {
        for (qsizetype i = firstIndexAtOrAfter(position); i < m_markers.size(); ++i) {
            if (m_markers[i]->position() != position)
                break;
            if (!MarkerTypesCanCoexist(m_markers[i]->type(), type))
                return false;
        }
        return true;
    }
    for (const TRetainPtr<TMarker>& marker : m_markers) {
        if (marker->position() == position && !MarkerTypesCanCoexist(marker->type(), type))
            return false;
    }
    return true;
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

TFlexVector<const ATreeNode*> TMarkerSequence::children() const
{
    TFlexVector<const ATreeNode*> nodes;
    nodes.reserve(m_markers.size());
    for (const TRetainPtr<TMarker>& marker : m_markers)
        nodes.emplaceBack(marker.get());
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

bool TMarkerSequence::isInOrderAt(qsizetype index) const
{
    if (index < 0 || index >= m_markers.size())
        return false;
    const int64_t position = m_markers[index]->position();
    if (index > 0 && position < m_markers[index - 1]->position())
        return false;
    return index + 1 >= m_markers.size() || position <= m_markers[index + 1]->position();
}

bool TMarkerSequence::setTimelinePositionAt(qsizetype index, int64_t position)
{
    if (index < 0 || index >= m_markers.size())
        return false;
    TRetainPtr<TMarker>& entry = m_markers[index];
    DetachMarker(entry);
    entry->setTimelinePosition(position);
    return !isInOrderAt(index);
}

qsizetype TMarkerSequence::firstIndexAfter(int64_t position) const
{
    return std::partition_point(m_markers.cbegin(), m_markers.cend(),
                                [position](const auto& marker) { return marker->position() <= position; })
        - m_markers.cbegin();
}

qsizetype TMarkerSequence::startIndex(int64_t position, bool forward, bool inclusive) const
{
    if (m_sortMode == 1) {
        if (forward)
            return inclusive ? firstIndexAtOrAfter(position) : firstIndexAfter(position);
        return (inclusive ? firstIndexAfter(position) : firstIndexAtOrAfter(position)) - 1;
    }
    // Unsorted: the marker with the nearest qualifying position; ties go to
    // the first in list order going forward, to the last going backward.
    qsizetype best = -1;
    for (qsizetype i = 0; i < m_markers.size(); ++i) {
        const int64_t at = m_markers[i]->position();
        const bool qualifies = forward ? (inclusive ? at >= position : at > position)
                                       : (inclusive ? at <= position : at < position);
        if (!qualifies)
            continue;
        if (best < 0) {
            best = i;
            continue;
        }
        const int64_t bestAt = m_markers[best]->position();
        if (forward ? at < bestAt : at >= bestAt)
            best = i;
    }
    if (best < 0)
        return forward ? m_markers.size() : -1;
    return best;
}

TMarkerHandle TMarkerSequence::scan(qsizetype start, bool forward, uint32_t typeMask, uint32_t typeMask2) const
{
    const qsizetype step = forward ? 1 : -1;
    for (qsizetype i = start; i >= 0 && i < m_markers.size(); i += step) {
        if (Passes(*m_markers[i], typeMask, typeMask2, {}))
            return {int32_t(i), m_markers[i]};
    }
    return {};
}

qsizetype TMarkerSequence::indexOf(int64_t position, int32_t type) const
{
    const TMarkerHandle found = findAtPosition(position);
    if (!found)
        return -1;
    for (qsizetype i = found.index; i < m_markers.size(); ++i) {
        const TMarker& marker = *m_markers[i];
        if (marker.position() != position) {
            if (m_sortMode == 1)
                break;
            continue;
        }
        if (marker.type() == type)
            return i;
    }
    return -1;
}

TMarkerHandle TMarkerSequence::firstAtOrAfter(int64_t position, uint32_t typeMask, uint32_t typeMask2) const
{
    return scan(startIndex(position, true, true), true, typeMask, typeMask2);
}

TMarkerHandle TMarkerSequence::nextMarkerAfter(int64_t position, uint32_t typeMask, uint32_t typeMask2) const
{
    return scan(startIndex(position, true, false), true, typeMask, typeMask2);
}

TMarkerHandle TMarkerSequence::lastBefore(int64_t position, uint32_t typeMask, uint32_t typeMask2) const
{
    return scan(startIndex(position, false, false), false, typeMask, typeMask2);
}

TMarkerHandle TMarkerSequence::lastAtOrBefore(int64_t position, uint32_t typeMask, uint32_t typeMask2) const
{
    return scan(startIndex(position, false, true), false, typeMask, typeMask2);
}

TMarkerHandle TMarkerSequence::nearest(int64_t position, uint32_t typeMask, uint32_t typeMask2) const
{
    TMarkerHandle after = firstAtOrAfter(position, typeMask, typeMask2);
    TMarkerHandle before = lastBefore(position, typeMask, typeMask2);
    if (!after || !before)
        return after ? after : before;
    const int64_t toAfter = after.marker->position() - position;
    const int64_t toBefore = position - before.marker->position();
    return toBefore < toAfter ? before : after;
}

TMarkerHandle TMarkerSequence::nearestAmongIds(const QList<TMarkerId>& ids, int64_t position,
                                               uint32_t typeMask) const
{
    TMarkerHandle best;
    int64_t bestDistance = 0;
    for (const TMarkerId id : ids) {
        TMarkerHandle found = findById(id);
        if (!found || (MarkerTypeBit(found.marker->type()) & typeMask) == 0)
            continue;
        const int64_t distance = std::abs(found.marker->position() - position);
        if (!best || distance < bestDistance) {
            best = std::move(found);
            bestDistance = distance;
            if (distance == 0)
                break;
        }
    }
    return best;
}

TMarkerHandle TMarkerSequence::lastOfTypes(uint32_t typeMask, uint32_t typeMask2) const
{
    return scan(m_markers.size() - 1, false, typeMask, typeMask2);
}

TMarkerHandle TMarkerSequence::nthOfTypes(int32_t n, uint32_t typeMask) const
{
    for (qsizetype i = 0; i < m_markers.size(); ++i) {
        if ((MarkerTypeBit(m_markers[i]->type()) & typeMask) != 0 && n-- == 0)
            return {int32_t(i), m_markers[i]};
    }
    return {};
}

TMarkerHandle TMarkerSequence::nthStartOfTypes(int32_t n, uint32_t typeMask) const
{
    return nthOfTypes(n, typeMask & kStartMarkerTypes);
}

qsizetype TMarkerSequence::indexOfFirstType(uint32_t typeMask) const
{
    const TMarkerHandle found = scan(0, true, typeMask, uint32_t(-1));
    return found.index;
}

qsizetype TMarkerSequence::indexOfLastType(uint32_t typeMask) const
{
    return lastOfTypes(typeMask, uint32_t(-1)).index;
}

bool TMarkerSequence::referencesClip(int64_t clipId) const
{
    return std::any_of(m_markers.cbegin(), m_markers.cend(),
                       [clipId](const auto& marker) { return marker->clipId() == clipId; });
}

void TMarkerSequence::forEachMarker(const std::function<void(const TMarker&)>& visit) const
{
    for (const TRetainPtr<TMarker>& marker : m_markers)
        visit(*marker);
}

namespace {

// The types that close a range opened by a marker of the type.
uint32_t ClosingTypes(int32_t openingType)
{
    switch (openingType) {
    case kMarkerTitleStart:
    case kMarkerTitleSplice:
        return MarkerTypeBit(kMarkerTitleEnd) | MarkerTypeBit(kMarkerTitleSplice);
    case kMarkerTitleEnd:
        return MarkerTypeBit(kMarkerTitleStart) | MarkerTypeBit(kMarkerTitleSplice);
    case kMarkerTitleIndex:
        return MarkerTypeBit(kMarkerTitleEnd) | MarkerTypeBit(kMarkerTitleSplice) | MarkerTypeBit(kMarkerTitleIndex);
    case kMarkerGeneric:
    case kMarkerTemporary:
    case kMarkerPlaybackStart:
        return MarkerTypeBit(openingType);
    default:
        return MarkerTypeBit(PartnerMarkerType(openingType));
    }
}

} // namespace

TMarkerSequence::TRange TMarkerSequence::regionAround(int64_t position, int64_t defaultEnd, uint32_t typeMask) const
{
    TRange range{0, -1};
    TMarkerHandle opening = lastAtOrBefore(position, kStartMarkerTypes & typeMask, uint32_t(-1));
    if (!opening)
        opening = lastAtOrBefore(position, typeMask, uint32_t(-1));
    range.first = opening ? opening.marker->position() : 0;
    const uint32_t closing = opening ? ClosingTypes(opening.marker->type()) : uint32_t(-1);
    const TMarkerHandle next = nextMarkerAfter(range.first, closing & typeMask, uint32_t(-1));
    range.second = next ? next.marker->position() - 1 : defaultEnd;
    return range;
}

TMarkerHandle TMarkerSequence::findPartner(TMarkerId id, bool withTitles, bool splicesAsBounds) const
{
    const TMarkerHandle found = findById(id);
    if (!found)
        return {};
    return partnerAt(found.marker->type(), found.marker->position(), withTitles, splicesAsBounds);
}

TMarkerHandle TMarkerSequence::partnerAt(int32_t type, int64_t position, bool withTitles, bool splicesAsBounds) const
{
    const uint32_t all = uint32_t(-1);
    const bool splices = splicesAsBounds && withTitles && type >= kMarkerTitleStart && type <= kMarkerTitleSplice;
    if (splices && type == kMarkerTitleSplice)
        type = kMarkerTitleStart;
    switch (type) {
    case kMarkerTitleStart: {
        if (!withTitles)
            return {};
        if (splices)
            return nextMarkerAfter(position, MarkerTypeBit(kMarkerTitleEnd) | MarkerTypeBit(kMarkerTitleSplice), all);
        TMarkerHandle end = nextMarkerAfter(position, MarkerTypeBit(kMarkerTitleEnd), all);
        const TMarkerHandle splice = nextMarkerAfter(position, MarkerTypeBit(kMarkerTitleSplice), all);
        if (end && splice && splice.marker->position() < end.marker->position())
            return {};
        return end;
    }
    case kMarkerTitleEnd: {
        if (!withTitles)
            return {};
        if (splices)
            return lastBefore(position, MarkerTypeBit(kMarkerTitleStart) | MarkerTypeBit(kMarkerTitleSplice), all);
        TMarkerHandle start = lastBefore(position, MarkerTypeBit(kMarkerTitleStart), all);
        const TMarkerHandle splice = lastBefore(position, MarkerTypeBit(kMarkerTitleSplice), all);
        if (start && splice && splice.marker->position() > start.marker->position())
            return {};
        return start;
    }
    case kMarkerLoopStart:
    case kMarkerExclusionStart:
    case kMarkerRegionStart:
    case kMarkerErrorStart:
    case kMarkerCorrectionStart:
        return nextMarkerAfter(position, MarkerTypeBit(type + 1), all);
    case kMarkerLoopEnd:
    case kMarkerExclusionEnd:
    case kMarkerRegionEnd:
    case kMarkerErrorEnd:
    case kMarkerCorrectionEnd:
        return lastBefore(position, MarkerTypeBit(type - 1), all);
    default:
        return {};
    }
}

TRetainPtr<TMarker> TMarkerSequence::takeAt(qsizetype index)
{
    if (index < 0 || index >= m_markers.size())
        return {};
    TRetainPtr<TMarker> taken = std::move(m_markers[index]);
    m_markers.removeAt(index);
    return taken;
}

TRetainPtr<TMarker> TMarkerSequence::takeById(TMarkerId id)
{
    const TMarkerHandle found = findById(id);
    return found ? takeAt(found.index) : TRetainPtr<TMarker>();
}

void TMarkerSequence::removeById(TMarkerId id)
{
    const TMarkerHandle found = findById(id);
    if (found)
        removeAt(found.index);
}

TRetainPtr<TMarkerSequence> TMarkerSequence::takeMarkers(const QList<TMarkerId>& ids)
{
    TRetainPtr<TMarkerSequence> taken(new TMarkerSequence());
    for (const TMarkerId id : ids) {
        if (TRetainPtr<TMarker> marker = takeById(id))
            taken->insertSorted(std::move(marker));
    }
    return taken;
}

int32_t TMarkerSequence::removeTypes(uint32_t typeMask)
{
    return int32_t(m_markers.removeIf(
        [typeMask](const auto& marker) { return (MarkerTypeBit(marker->type()) & typeMask) != 0; }));
}

void TMarkerSequence::removeWithPartners(TMarkerId id)
{
    const TMarkerHandle found = findById(id);
    if (!found)
        return;
    if (found.marker->type() != kMarkerTitleSplice) {
        for (const TMarkerId partnerId : {found.marker->rightLinkId(), found.marker->leftLinkId()}) {
            if (partnerId == 0)
                continue;
            const TMarkerHandle partner = findById(partnerId);
            if (partner && partner.marker->type() != kMarkerTitleSplice)
                removeAt(partner.index);
        }
    }
    removeById(id);
}

void TMarkerSequence::replaceMarker(const TMarker& marker)
{
    const TMarkerHandle found = findById(marker.id());
    if (!found || *found.marker == marker)
        return;
    const bool moved = found.marker->position() != marker.position();
    m_markers[found.index] = CloneMarker(marker);
    if (moved && m_sortMode == 1 && !isInOrderAt(found.index))
        sort();
}

bool TMarkerSequence::moveMarker(TMarkerId id, int64_t position)
{
    const TMarkerHandle found = findById(id);
    if (!found)
        return false;
    if (found.marker->isLocked()) {
        RaiseException(TErrorPolicy{true},
                       QCoreApplication::translate("Audio", "To move this marker, you must first unlock it."), 0);
        return false;
    }
    TRetainPtr<TMarker> marker = takeAt(found.index);
    DetachMarker(marker);
    marker->setPosition(std::max<int64_t>(position, 0));
    insertSorted(std::move(marker));
    return true;
}

void TMarkerSequence::writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    TArchiveWriteSection outer(writer, key);
    TArchiveWriteSection inner(writer, key);
    writer.writeInt(qint32(m_markers.size()), "Siz");
    for (qsizetype i = 0; i < m_markers.size(); ++i)
        m_markers[i]->writeTo(writer, TArchiveKey("E", qint32(i)));
}

bool TMarkerSequence::readFrom(TArchiveDeserializer& reader, TArchiveKey key, TMarkerClipIndexes* clipIndexes)
{
    TArchiveReadSection outer(reader, key);
    if (!outer.exists())
        return false;
    TArchiveReadSection inner(reader, key);
    // The count is only a hint: a damaged archive may announce any number.
    const qint32 announced = reader.readInt(0, "Siz");
    m_markers.reserve(m_markers.size() + std::clamp<qint32>(announced, 0, kMaxReservedMarkers));
    for (qint32 i = 0; i < std::numeric_limits<qint32>::max(); ++i) {
        TRetainPtr<TMarker> marker(new TMarker());
        if (!marker->readFrom(reader, TArchiveKey("E", i), clipIndexes))
            break;
        m_markers.append(std::move(marker));
    }
    sort();
    return true;
}

#include "source/markers/range_pairing.h"

#include "foundation/system/exception.h"

#include <QtCore/QCoreApplication>

#include <array>

namespace {

constexpr uint32_t kPairingStartTypes = 0xA954; // 2, 4, 6, 8, 11, 13, 15
constexpr uint32_t kPairingEndTypes = 0x15298; // 3, 4, 7, 9, 12, 14, 16

bool PairingHasType(uint32_t mask, int32_t type)
{
    return (mask & MarkerTypeBit(type)) != 0;
}

// Range markers are the types 2 to 16 except Title Index and Playback Start.
bool PairingIsRangeType(int32_t type)
{
    return type >= kMarkerTitleStart && type <= kMarkerCorrectionEnd && type != kMarkerTitleIndex
        && type != kMarkerPlaybackStart;
}

bool PairingIsUnpaired(const TMarker& marker)
{
    return (marker.flags() & kMarkerUnpaired) != 0;
}

const TMarker* PairingFind(const TMarkerSequence& markers, const TMarkerIdIndex& index, TMarkerId id)
{
    if (id == 0)
        return nullptr;
    const int32_t at = index.value(id, -1);
    return at >= 0 ? &markers.at(at) : nullptr;
}

// The private node of entry i; the list itself is already private.
TMarker& PairingWritable(QList<TRetainPtr<TMarker>>& list, qsizetype i)
{
    DetachMarker(list[i]);
    return *list[i];
}

} // namespace

bool CollectValidRangePairs(const TMarkerSequence& markers, TMarkerIdIndex& idIndex, TMarkerIdSet& valid,
                            bool& titleChainBroken)
{
    titleChainBroken = false;
    if (markers.isEmpty())
        return true;
    idIndex.reserve(markers.count());
    valid.reserve(markers.count());
    for (qsizetype i = 0; i < markers.count(); ++i)
        idIndex.try_emplace(markers.at(i).id(), int32_t(i));

    for (qsizetype i = 0; i < markers.count() && !titleChainBroken; ++i) {
        const TMarker& splice = markers.at(i);
        if (splice.type() != kMarkerTitleSplice)
            continue;
        const TMarkerId id = splice.id();
        bool rightLinked = false;
        bool leftLinked = false;
        if (const TMarker* end = PairingFind(markers, idIndex, splice.rightLinkId());
            end && (end->type() == kMarkerTitleEnd || end->type() == kMarkerTitleSplice) && end->leftLinkId() == id) {
            if (splice.position() >= end->position())
                titleChainBroken = true;
            else if (end->type() == kMarkerTitleEnd)
                valid.insert(end->id());
            rightLinked = true;
        }
        if (const TMarker* start = PairingFind(markers, idIndex, splice.leftLinkId()); start
            && (start->type() == kMarkerTitleStart || start->type() == kMarkerTitleSplice)
            && start->rightLinkId() == id) {
            if (start->position() >= splice.position())
                titleChainBroken = true;
            else if (start->type() == kMarkerTitleStart)
                valid.insert(start->id());
            leftLinked = true;
        }
        if (!rightLinked || !leftLinked)
            titleChainBroken = true;
        valid.insert(id);
    }
    if (titleChainBroken)
        valid.clear();

    for (qsizetype i = 0; i < markers.count(); ++i) {
        const TMarker& start = markers.at(i);
        const int32_t type = start.type();
        const bool isStart = type == kMarkerLoopStart || type == kMarkerExclusionStart || type == kMarkerRegionStart
            || type == kMarkerErrorStart || type == kMarkerCorrectionStart
            || (type == kMarkerTitleStart && !titleChainBroken);
        if (!isStart || valid.contains(start.id()) || start.rightLinkId() == 0 || valid.contains(start.rightLinkId()))
            continue;
        const TMarker* end = PairingFind(markers, idIndex, start.rightLinkId());
        if (end && end->leftLinkId() == start.id() && start.position() < end->position()) {
            valid.insert(start.id());
            valid.insert(end->id());
        }
    }
    if (titleChainBroken)
        return false;

    for (qsizetype i = 0; i < markers.count(); ++i) {
        const TMarker& marker = markers.at(i);
        if (valid.contains(marker.id()))
            continue;
        const bool unpaired = PairingIsUnpaired(marker);
        if ((marker.leftLinkId() != 0 || marker.rightLinkId() != 0) && !unpaired)
            return false;
        if (PairingIsRangeType(marker.type()) != unpaired)
            return false;
    }
    return true;
}

TMarkerIdSet CollectUnchainedRangeIds(const TMarkerSequence& markers)
{
    TMarkerIdSet result;
    for (qsizetype i = 0; i < markers.count(); ++i) {
        const int32_t kind = MarkerRangeKind(markers.at(i).type());
        if (kind >= 0 && kind <= 3)
            result.insert(markers.at(i).id());
    }
    if (result.empty())
        return result;
    std::array<const TMarker*, 4> open{};
    for (qsizetype i = 0; i < markers.count(); ++i) {
        const TMarker& marker = markers.at(i);
        const int32_t kind = MarkerRangeKind(marker.type());
        if (kind < 0 || kind > 3)
            continue;
        const TMarker* previous = open[size_t(kind)];
        if (!previous) {
            open[size_t(kind)] = &marker;
        } else if (PairingHasType(kPairingStartTypes, previous->type())
                   && PairingHasType(kPairingEndTypes, marker.type()) && previous->rightLinkId() == marker.id()
                   && marker.leftLinkId() == previous->id()) {
            result.erase(previous->id());
            result.erase(marker.id());
            open[size_t(kind)] = marker.type() == kMarkerTitleSplice ? &marker : nullptr;
        } else {
            open[size_t(kind)] = nullptr;
        }
    }
    return result;
}

bool TMarkerSequence::checkRangePairs() const
{
    if (isEmpty())
        return true;
    if (m_sortMode != 1)
        return false;
    TMarkerIdIndex index;
    TMarkerIdSet valid;
    bool titleChainBroken = false;
    return CollectValidRangePairs(*this, index, valid, titleChainBroken);
}

// Pairs that the check accepts are left as they are, nested ones included:
// only markers outside the valid set are linked again.
void TMarkerSequence::repairRangePairs()
{
    if (m_sortMode != 1)
        sort();
    TMarkerIdIndex index;
    TMarkerIdSet valid;
    bool titleChainBroken = false;
    CollectValidRangePairs(*this, index, valid, titleChainBroken);

    QList<TRetainPtr<TMarker>>& list = m_markers;
    auto pos = [&](qsizetype i) { return list[i]->position(); };

    if (titleChainBroken) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            const TMarker& marker = *list[i];
            const int32_t type = marker.type();
            if (type < kMarkerTitleStart || type > kMarkerTitleSplice)
                continue;
            if (marker.rightLinkId() == 0 && marker.leftLinkId() == 0)
                continue;
            TMarker& writable = PairingWritable(list, i);
            writable.setRightLinkId(0);
            writable.setLeftLinkId(0);
        }
    }

    std::array<qsizetype, kMarkerTypeCount> open;
    open.fill(-1);
    auto link = [&](qsizetype s, qsizetype e) {
        if (pos(s) >= pos(e)) {
            if (list[s]->rightLinkId() != 0)
                PairingWritable(list, s).setRightLinkId(0);
            if (list[e]->leftLinkId() != 0)
                PairingWritable(list, e).setLeftLinkId(0);
            return;
        }
        if (list[s]->rightLinkId() != list[e]->id())
            PairingWritable(list, s).setRightLinkId(list[e]->id());
        if (list[e]->leftLinkId() != list[s]->id())
            PairingWritable(list, e).setLeftLinkId(list[s]->id());
        open[size_t(list[s]->type())] = -1;
        for (const qsizetype i : {s, e}) {
            const TMarker& marker = *list[i];
            if (marker.type() != kMarkerTitleSplice || (marker.leftLinkId() != 0 && marker.rightLinkId() != 0))
                valid.insert(marker.id());
        }
    };

    for (qsizetype m = 0; m < list.size(); ++m) {
        if (valid.contains(list[m]->id()))
            continue;
        const int32_t type = list[m]->type();
        switch (type) {
        case kMarkerTitleEnd: {
            const qsizetype c = open[kMarkerTitleStart];
            const qsizetype x = open[kMarkerTitleSplice];
            if (c < 0) {
                if (x >= 0 && x != m)
                    link(x, m);
            } else if (x < 0 || x == m || pos(m) - pos(c) < pos(m) - pos(x)) {
                link(c, m);
            } else {
                link(x, m);
            }
            break;
        }
        case kMarkerTitleSplice: {
            const TMarkerId left = list[m]->leftLinkId();
            if (left == 0 || index.value(left, -1) < 0) {
                const qsizetype c = open[kMarkerTitleStart];
                const qsizetype x = open[kMarkerTitleSplice];
                if (c < 0) {
                    if (x >= 0 && x != m)
                        link(x, m);
                } else if (x >= 0 && x != m && pos(m) - pos(x) <= pos(m) - pos(c)) {
                    link(x, m);
                } else {
                    link(c, m);
                }
            }
            open[kMarkerTitleSplice] = m;
            break;
        }
        case kMarkerTitleStart:
        case kMarkerLoopStart:
        case kMarkerExclusionStart:
        case kMarkerRegionStart:
        case kMarkerErrorStart:
        case kMarkerCorrectionStart:
            open[size_t(type)] = m;
            break;
        case kMarkerLoopEnd:
        case kMarkerExclusionEnd:
        case kMarkerRegionEnd:
        case kMarkerErrorEnd:
        case kMarkerCorrectionEnd: {
            const qsizetype c = open[size_t(PartnerMarkerType(type))];
            if (c >= 0)
                link(c, m);
            break;
        }
        default:
            break;
        }
    }

    // The id index may be stale for links made above; look partners up by uid anew.
    TMarkerIdIndex current;
    current.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        current.try_emplace(list[i]->id(), int32_t(i));
    auto linksBack = [&](TMarkerId target, bool leftOfTarget, TMarkerId self) {
        const int32_t at = current.value(target, -1);
        if (at < 0)
            return false;
        return leftOfTarget ? list[at]->leftLinkId() == self : list[at]->rightLinkId() == self;
    };

    for (qsizetype i = 0; i < list.size(); ++i) {
        const TMarker& marker = *list[i];
        const TMarkerId id = marker.id();
        const int32_t type = marker.type();
        const bool isValid = valid.contains(id);
        TMarkerId rid = marker.rightLinkId();
        TMarkerId lid = marker.leftLinkId();
        bool unpaired = false;
        switch (type) {
        case kMarkerTitleStart:
        case kMarkerLoopStart:
        case kMarkerExclusionStart:
        case kMarkerRegionStart:
        case kMarkerErrorStart:
        case kMarkerCorrectionStart:
            if (rid == 0 || !isValid) {
                unpaired = true;
                rid = 0;
            }
            break;
        case kMarkerTitleEnd:
        case kMarkerLoopEnd:
        case kMarkerExclusionEnd:
        case kMarkerRegionEnd:
        case kMarkerErrorEnd:
        case kMarkerCorrectionEnd:
            if (lid == 0 || !isValid) {
                unpaired = true;
                lid = 0;
            }
            break;
        case kMarkerTitleSplice:
            if (rid == 0 && lid == 0) {
                unpaired = true;
            } else if (rid != 0 && lid != 0 && isValid) {
                unpaired = false;
            } else {
                unpaired = rid != 0 && lid != 0;
                if (rid != 0 && !linksBack(rid, true, id))
                    rid = 0;
                if (lid != 0 && !linksBack(lid, false, id))
                    lid = 0;
            }
            break;
        default:
            rid = 0;
            lid = 0;
            break;
        }
        const int32_t flags = unpaired ? marker.flags() | kMarkerUnpaired : marker.flags() & ~kMarkerUnpaired;
        if (rid == marker.rightLinkId() && lid == marker.leftLinkId() && flags == marker.flags())
            continue;
        TMarker& writable = PairingWritable(list, i);
        if (rid != writable.rightLinkId())
            writable.setRightLinkId(rid);
        if (lid != writable.leftLinkId())
            writable.setLeftLinkId(lid);
        if (flags != writable.flags())
            writable.setFlags(flags);
    }
}

int32_t TMarkerSequence::titleIndexAt(int64_t position, TMarkerHandle* start, TMarkerHandle* end) const
{
    qsizetype open = -1;
    int32_t count = 0;
    for (qsizetype i = 0; i < m_markers.size(); ++i) {
        const TMarker& marker = *m_markers[i];
        const int32_t type = marker.type();
        if (type == kMarkerTitleStart) {
            open = i;
            if (start)
                *start = markerAt(i);
            continue;
        }
        if (type != kMarkerTitleEnd && type != kMarkerTitleSplice)
            continue;
        if (open >= 0) {
            if (position >= m_markers[open]->position() && position < marker.position()) {
                if (end)
                    *end = markerAt(i);
                return count;
            }
            ++count;
            open = -1;
        }
        if (type == kMarkerTitleSplice) {
            open = i;
            if (start)
                *start = markerAt(i);
        }
    }
    return -1;
}

TMarkerSequence::TRange TMarkerSequence::findTitleByRange(TRange range) const
{
    qsizetype start = -1;
    for (qsizetype i = 0; i < m_markers.size(); ++i) {
        const TMarker& marker = *m_markers[i];
        const int32_t type = marker.type();
        if (start < 0) {
            if ((type == kMarkerTitleStart || type == kMarkerTitleSplice) && marker.position() == range.first)
                start = i;
            continue;
        }
        if ((type == kMarkerTitleEnd || type == kMarkerTitleSplice) && marker.position() == range.second + 1)
            return {start, i};
    }
    return {0, -1};
}

bool TMarkerSequence::isRangeTitleSafe(TRange range, bool allowWholeTitle, bool warn) const
{
    const auto refuse = [warn] {
        if (warn)
            RaiseException(TErrorPolicy{true},
                           QCoreApplication::translate(
                               "Cd", "The audio range contains a start or end title marker. This is not allowed."),
                           0);
        return false;
    };
    const auto [first, last] = range;
    if (first > last)
        return refuse();
    bool inside = false;
    bool opensAtFirst = false;
    for (const TRetainPtr<TMarker>& marker : m_markers) {
        const int32_t type = marker->type();
        if (type < kMarkerTitleStart || type > kMarkerTitleSplice)
            continue;
        const int64_t p = marker->position();
        if (p <= first) {
            inside = type != kMarkerTitleEnd;
            opensAtFirst = inside && p == first;
            continue;
        }
        if (p <= last)
            return inside && opensAtFirst ? true : refuse();
        if (!inside)
            continue;
        if (p == last + 1 && opensAtFirst) {
            if (type == kMarkerTitleStart)
                return refuse();
            return allowWholeTitle;
        }
        return true;
    }
    return inside ? refuse() : true;
}

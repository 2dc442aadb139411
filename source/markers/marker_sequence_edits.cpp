#include "source/markers/marker_sequence.h"

#include "source/markers/editable_markers.h"
#include "source/markers/marker_id_map.h"
#include "source/markers/quick_markers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Title End, Loop End, Exclusion End, Region End, Error End, Correction End.
bool EditsIsPureEnd(int32_t type)
{
    return (kEndMarkerTypes & MarkerTypeBit(type)) != 0;
}

// Title Start, Loop Start, Exclusion Start, Region Start, Error Start, Correction Start.
bool EditsIsNarrowStart(int32_t type)
{
    return type == kMarkerTitleStart || type == kMarkerLoopStart || type == kMarkerExclusionStart
        || type == kMarkerRegionStart || type == kMarkerErrorStart || type == kMarkerCorrectionStart;
}

int64_t EditsScaled(int64_t offset, double ratio)
{
    return std::llround(double(offset) * ratio); // half away from zero
}

} // namespace

TMarker& TMarkerSequence::writableMarkerAt(qsizetype index)
{
    DetachMarker(m_markers[index]);
    return *m_markers[index];
}

TMarkerSequence::TMarkerSequence(const TMarkerSequence& source, TRange range, int64_t destination,
                                 TMarker::ECopyMode mode)
{
    m_markers.reserve(source.count());
    TMarkerIdMap ids(mode == TMarker::ECopyMode::FreshIdentity ? source.count() : 0);
    qsizetype lastTitle = -1;
    for (const TRetainPtr<TMarker>& marker : source.markers()) {
        if (marker->position() < range.first || marker->position() > range.second)
            continue;
        TRetainPtr<TMarker> copy =
            mode == TMarker::ECopyMode::FreshIdentity ? ids.copyWithNewId(*marker) : CloneMarker(*marker);
        copy->unbind();
        copy->moveBy(destination - range.first);
        if (copy->type() >= kMarkerTitleStart && copy->type() <= kMarkerTitleSplice)
            lastTitle = m_markers.size();
        m_markers.append(std::move(copy));
    }
    if (!ids.isEmpty()) {
        for (TRetainPtr<TMarker>& copy : m_markers)
            ids.remapCopy(*copy);
    }
    if (lastTitle >= 0 && m_markers[lastTitle]->type() == kMarkerTitleSplice)
        m_markers[lastTitle]->setName(QString());
    sort();
}

void TMarkerSequence::removeRange(TRange range, bool keepAtStart)
{
    const auto [first, last] = range;
    if (last < first)
        return;
    if (m_sortMode != 1)
        sort();
    bool moved = false;
    for (qsizetype i = m_markers.size() - 1; i >= 0; --i) {
        const TMarker& marker = *m_markers[i];
        const int64_t position = marker.position();
        const int32_t type = marker.type();
        if (position < first)
            continue;
        if (position > last) {
            if (EditsIsPureEnd(type) && position == last + 1) {
                m_markers.removeAt(i);
            } else {
                writableMarkerAt(i).moveBy(first - last - 1);
                moved = true;
            }
            continue;
        }
        if (position == first && (EditsIsPureEnd(type) || (keepAtStart && !EditsIsNarrowStart(type))))
            continue;
        m_markers.removeAt(i);
    }
    if (moved)
        sort();
}

// Moved markers keep their nodes, uids and links: they are put back, not
// merged in as new markers.
void TMarkerSequence::moveRange(int64_t a, int64_t b, int64_t destination)
{
    if (m_sortMode != 1)
        sort();
    TMarkerSequence taken;
    bool moved = false;
    for (qsizetype i = 0; i < m_markers.size();) {
        const int64_t position = m_markers[i]->position();
        if (position >= a && position <= b) {
            TRetainPtr<TMarker> marker = takeAt(i);
            DetachMarker(marker);
            marker->moveBy(destination - a);
            taken.insertSorted(std::move(marker));
            continue;
        }
        if (position > b) {
            writableMarkerAt(i).moveBy(a - b);
            moved = true;
        }
        if (m_markers[i]->position() >= destination) {
            writableMarkerAt(i).moveBy(b - a);
            moved = true;
        }
        ++i;
    }
    if (!taken.isEmpty()) {
        for (const TRetainPtr<TMarker>& marker : taken.markers())
            m_markers.append(marker);
        sort();
    } else if (moved) {
        sort();
    }
}

void TMarkerSequence::stretchRange(TRange range, int64_t newLength, double ratio)
{
    const auto [first, last] = range;
    if (newLength == 0 && ratio == 0) {
        removeRange(range, false);
        return;
    }
    if (m_sortMode != 1)
        sort();
    const int64_t length = last - first + 1;
    if (ratio == 0)
        ratio = length > 0 ? double(newLength) / double(length) : 1.0;
    if (ratio == 1.0)
        return;
    for (qsizetype i = 0; i < m_markers.size(); ++i) {
        const int64_t position = m_markers[i]->position();
        if (position > first && position <= last + 1)
            writableMarkerAt(i).setPosition(first + EditsScaled(position - first, ratio));
        else if (position > last + 1 && newLength != 0)
            writableMarkerAt(i).moveBy(newLength - length);
    }
    sort();
}

void TMarkerSequence::scalePositions(double ratio)
{
    if (ratio == 1.0)
        return;
    for (qsizetype i = 0; i < m_markers.size(); ++i)
        writableMarkerAt(i).setPosition(EditsScaled(m_markers[i]->position(), ratio));
    sort();
}

void TMarkerSequence::shiftAfter(int64_t position, int64_t delta, TMarkerId spared)
{
    if (m_sortMode != 1)
        sort();
    bool moved = false;
    for (qsizetype i = 0; i < m_markers.size(); ++i) {
        if (m_markers[i]->position() > position && m_markers[i]->id() != spared) {
            writableMarkerAt(i).moveBy(delta);
            moved = true;
        }
    }
    if (moved)
        sort();
}

void TMarkerSequence::resetTimelinePositions()
{
    for (qsizetype i = 0; i < m_markers.size(); ++i) {
        if (m_markers[i]->position() != m_markers[i]->data().position)
            writableMarkerAt(i).refreshPosition(nullptr);
    }
    sort();
}

void TMarkerSequence::refreshClipPositions(const IClipLookup* clips)
{
    for (qsizetype i = 0; i < m_markers.size(); ++i) {
        const TMarker& marker = *m_markers[i];
        const TClipPosition* clip = clips && marker.isClipBound() ? clips->findClip(marker.clipId()) : nullptr;
        if (marker.resolvedPosition(clip) != marker.position())
            writableMarkerAt(i).refreshPosition(clip);
    }
    sort();
}

qsizetype TMarkerSequence::unbindAll()
{
    for (qsizetype i = m_markers.size() - 1; i >= 0; --i) {
        TScopedEditableMarker marker(*this, i);
        marker.unbind();
    }
    return m_markers.size();
}

void TMarkerSequence::replaceRangeFrom(const TMarkerSequence& source, int64_t a, int64_t b, int64_t c)
{
    QList<TMarkerId> replaced;
    for (const TRetainPtr<TMarker>& marker : m_markers) {
        if (marker->position() >= b && marker->position() <= b + c)
            replaced.append(marker->id());
    }
    removeMarkers(replaced);
    TMarkerIdMap ids(source.count());
    std::vector<TRetainPtr<TMarker>> copies;
    for (const TRetainPtr<TMarker>& marker : source.markers()) {
        if (marker->position() < a || marker->position() > a + c)
            continue;
        TRetainPtr<TMarker> copy = ids.copyWithNewId(*marker);
        copy->setPosition(b + marker->position() - a);
        copies.push_back(std::move(copy));
    }
    for (TRetainPtr<TMarker>& copy : copies) {
        ids.remapCopy(*copy);
        insertMarker(copy);
    }
}

void TMarkerSequence::merge(const TMarkerSequence& other)
{
    if (other.isEmpty())
        return;
    TMarkerIdMap ids;
    for (const TRetainPtr<TMarker>& marker : other.markers())
        m_markers.append(ids.copyWithNewId(*marker));
    sort();
}

void TMarkerSequence::applyExclusions()
{
    if (!containsTypes(MarkerTypeBit(kMarkerExclusionStart)))
        return;
    TQuickMarkers quick;
    UpdateQuickMarkers(quick, *this);
    std::vector<TMarkerRange> ranges = quick.exclusions().ranges();
    std::sort(ranges.begin(), ranges.end(),
              [](const TMarkerRange& x, const TMarkerRange& y) { return x.first > y.first; });
    for (const TMarkerRange& range : ranges)
        quick.removeRange({range.first, range.last}, false);
    quick.removeTypes(MarkerTypeBit(kMarkerExclusionStart) | MarkerTypeBit(kMarkerExclusionEnd));
    assign(quick);
}

void TMarkerSequence::addRecordingRegionMarker(TMarker* marker, const QString& name)
{
    TRetainPtr<TMarker> added(marker);
    if (!added)
        return;
    const bool isRegion = added->type() == kMarkerRegionStart || added->type() == kMarkerRegionEnd;
    const TMarkerHandle last =
        lastOfTypes(MarkerTypeBit(kMarkerRegionStart) | MarkerTypeBit(kMarkerRegionEnd), uint32_t(-1));
    if (last && !isRegion)
        return;
    if (last && last.marker->type() == added->type()) {
        removeAt(last.index);
        if (!name.isEmpty())
            added->setName(name);
    } else if (!last && added->type() != kMarkerRegionStart) {
        return;
    }
    insertMarker(added);
}

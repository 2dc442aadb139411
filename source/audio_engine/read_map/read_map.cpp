#include "source/audio_engine/read_map/read_map.h"

#include "foundation/containers/object_id.h"

#include <algorithm>

namespace {

TReadMapEntry Segment(int64_t start, int64_t end, int64_t id, int32_t count)
{
    return TReadMapEntry{start, end, id, count};
}

} // namespace

// ---------------------------------------------------------------------------
// Position pairs

void TPositionPairSink::offer(int64_t streamPosition, int64_t documentPosition)
{
    if (m_hasLast && streamPosition - documentPosition == m_last.key - m_last.value)
        return;
    m_last = TPositionPair{streamPosition, documentPosition};
    m_hasLast = true;
    m_ring.push(TPositionPair{streamPosition, documentPosition}); // a full ring drops it
}

// ---------------------------------------------------------------------------
// The map

TRetainPtr<TReadMap> TReadMap::sharedEmpty()
{
    // One reference more than any holder gives back, so no release frees it.
    static TReadMap* const empty = [] {
        auto* map = new TReadMap;
        map->retain();
        return map;
    }();
    return TRetainPtr<TReadMap>(empty);
}

void TReadMap::appendSegment(int64_t start, int64_t end)
{
    m_entries.append(Segment(start, end, NewUniqueId(), 0));
}

bool TReadMap::split(int32_t index, int64_t frame)
{
    if (index < 0 || index >= size())
        return false;
    const TReadMapEntry entry = m_entries[index];
    if (entry.isLoop() || frame <= entry.first || frame >= entry.second)
        return false;
    m_entries[index].second = frame;
    m_entries.insert(index + 1, Segment(frame, entry.second, entry.id, entry.count));
    return true;
}

void TReadMap::cutOut(int32_t index, int64_t start, int64_t end)
{
    if (index < 0 || index >= size())
        return;
    TReadMapEntry& entry = m_entries[index];
    if (start == entry.first) {
        entry.first = end;
    } else if (end == entry.second) {
        entry.second = start;
    } else {
        const TReadMapEntry tail = Segment(end, entry.second, entry.id, entry.count);
        entry.second = start;
        m_entries.insert(index + 1, tail);
    }
}

void TReadMap::trim(int64_t start, int64_t end)
{
    split(segmentIndexOf(start), start);
    while (!m_entries.isEmpty()) {
        const TReadMapEntry& front = m_entries.first();
        const bool plain = !front.isLoop() && front.count == 0;
        if (front.first < start || (front.first == start && !plain))
            m_entries.removeFirst();
        else
            break;
    }
    split(segmentIndexOf(end), end);
    while (!m_entries.isEmpty() && m_entries.last().endFrame() > end)
        m_entries.removeLast();
}

bool TReadMap::insertLoop(int64_t target, int64_t jump, int32_t count)
{
    if (count < 1)
        return false; // no repetition, nothing to insert
    int32_t index = segmentIndexOf(jump);
    if (index >= 0 && m_entries[index].first == jump) {
        // The loop stands after the segment that ends at its jump frame.
        index = segmentIndexForEnd(jump);
        if (index < 0)
            return false;
    } else if (index < 0) {
        index = segmentIndexOf(jump - 1);
        if (index < 0)
            return false;
        jump = m_entries[index].second;
    }
    if (target >= jump)
        return false;
    split(index, jump);
    m_entries.insert(index + 1, TReadMapEntry{jump, target, NewUniqueId(), count});
    return true;
}

void TReadMap::endAt(int64_t frame)
{
    for (int32_t i = 0; i < size(); ++i) {
        TReadMapEntry& entry = m_entries[i];
        if (entry.isLoop() || entry.first > frame || frame > entry.second)
            continue;
        if (frame < entry.second) {
            if (frame > entry.first)
                split(i, frame);
            else
                m_entries[i].second = frame; // ends where it starts: nothing of it plays
        }
        m_entries[i].count = -1;
        return;
    }
    for (int32_t i = size() - 1; i >= 0; --i) {
        if (!m_entries[i].isLoop() && m_entries[i].first <= frame) {
            m_entries[i].count = -1;
            return;
        }
    }
}

void TReadMap::appendTail(int64_t frame)
{
    if (m_entries.isEmpty())
        return;
    const int64_t end = m_entries.last().endFrame();
    if (end < frame)
        m_entries.append(Segment(end, frame, NewUniqueId(), -1));
}

void TReadMap::openEnd()
{
    if (m_entries.isEmpty())
        return;
    TReadMapEntry& last = m_entries.last();
    if (last.isLoop())
        m_entries.append(Segment(last.first, kOpenEnd, NewUniqueId(), 0));
    else
        last.second = kOpenEnd;
}

int32_t TReadMap::segmentIndexOf(int64_t frame) const
{
    for (int32_t i = 0; i < size(); ++i) {
        const TReadMapEntry& entry = m_entries[i];
        if (!entry.isLoop() && entry.first <= frame && frame < entry.second)
            return i;
    }
    return -1;
}

int32_t TReadMap::segmentIndexForEnd(int64_t frame) const
{
    for (int32_t i = 0; i < size(); ++i) {
        const TReadMapEntry& entry = m_entries[i];
        if (!entry.isLoop() && entry.first < frame && frame <= entry.second)
            return i;
    }
    return -1;
}

TFrameRange TReadMap::loopRange(int32_t n, int32_t* entryBefore) const
{
    int32_t seen = 0;
    for (int32_t i = 0; i < size(); ++i) {
        const TReadMapEntry& entry = m_entries[i];
        if (!entry.isLoop())
            continue;
        if (seen++ == n) {
            if (entryBefore)
                *entryBefore = i - 1;
            return {entry.second, entry.first - 1};
        }
    }
    if (entryBefore)
        *entryBefore = -1;
    return {0, -1};
}

int32_t TReadMap::loopNumberOf(int64_t frame) const
{
    int32_t number = 0;
    for (const TReadMapEntry& entry : m_entries) {
        if (!entry.isLoop())
            continue;
        if (entry.second <= frame && frame <= entry.first - 1)
            return number;
        ++number;
    }
    return -1;
}

int32_t TReadMap::nearestLoopIndex(int64_t frame) const
{
    int32_t best = -1;
    int64_t bestDistance = 0;
    for (int32_t i = 0; i < size(); ++i) {
        const TReadMapEntry& entry = m_entries[i];
        if (!entry.isLoop())
            continue;
        const int64_t first = entry.second;
        const int64_t last = entry.first - 1;
        if (first <= frame && frame <= last)
            return i;
        const int64_t distance = frame < first ? first - frame : frame - last;
        if (best < 0 || distance <= bestDistance) { // the later loop wins a tie
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int64_t TReadMap::lastEnd() const
{
    return m_entries.isEmpty() ? 0 : m_entries.last().endFrame();
}

void TReadMap::placeInLoop(TReadMapSystem& position, int32_t loop) const
{
    int32_t before = -1;
    const TFrameRange range = loopRange(loop, &before);
    if (range.second >= range.first && before >= 0) {
        position.entryIndex = before;
        if (position.frame < range.first || position.frame > range.second)
            position.frame = range.first;
        return;
    }
    const int32_t index = segmentIndexOf(position.frame);
    if (index >= 0) {
        position.entryIndex = index;
    } else {
        position.entryIndex = 0;
        if (!m_entries.isEmpty())
            position.frame = m_entries.first().first;
    }
}

int64_t TReadMap::locate(TReadMapSystem& position, int64_t frame, bool searchLoops, bool resetCounters) const
{
    if (m_entries.isEmpty()) {
        position.entryIndex = 0;
        position.frame = frame;
    } else if (const int32_t index = segmentIndexOf(frame); index >= 0) {
        position.entryIndex = index;
        position.frame = frame;
    } else if (searchLoops) {
        const int32_t loop = nearestLoopIndex(frame);
        const int32_t target = loop >= 0 ? segmentIndexOf(m_entries[loop].second) : -1;
        if (target >= 0) {
            position.entryIndex = target;
            position.frame = m_entries[loop].second;
        } else {
            position.entryIndex = 0;
            position.frame = m_entries.first().first;
        }
    } else {
        position.entryIndex = size() - 1;
        position.frame = m_entries.last().first;
    }
    if (resetCounters)
        position.clearLoopCounters();
    return position.frame;
}

bool TReadMap::stepOn(TReadMapSystem& position) const
{
    const int32_t last = size() - 1;
    while (position.entryIndex < last) {
        ++position.entryIndex;
        const TReadMapEntry& entry = m_entries[position.entryIndex];
        if (!entry.isLoop()) {
            position.frame = entry.first;
            return true;
        }
        const int32_t done = position.loopCounter(entry.id);
        if (done < entry.count) {
            position.setLoopCounter(entry.id, done + 1);
            locate(position, entry.second, false, false);
            return true;
        }
        position.setLoopCounter(entry.id, 0);
    }
    return false;
}

int64_t TReadMap::read(TReadMapSystem& position, int64_t maxFrames, int64_t& outFrame, TPositionPairSink* sink) const
{
    outFrame = position.frame;
    if (m_entries.isEmpty() || maxFrames <= 0)
        return 0;
    int64_t n = 0;
    TReadMapEntry entry;
    // Zero-length passes are stepped over; the bound keeps a map whose
    // loops only lead to empty passes from holding the reader for ever.
    for (int32_t guard = 0;; ++guard) {
        if (position.entryIndex < 0 || position.entryIndex >= size())
            return 0;
        entry = m_entries[position.entryIndex];
        if (entry.isLoop())
            return 0;
        n = std::min(entry.second - position.frame, maxFrames);
        if (n > 0)
            break;
        if (entry.isFinal() || position.entryIndex == size() - 1 || guard > 2 * size() + 2)
            return 0;
        if (!stepOn(position))
            return 0;
        outFrame = position.frame;
    }
    position.frame += n;
    if (position.frame == entry.second && !entry.isFinal() && position.entryIndex != size() - 1)
        stepOn(position);
    if (sink)
        sink->offer(position.streamedFrames, outFrame);
    position.streamedFrames += n;
    return n;
}

int64_t TReadMap::playableLength(int64_t frame) const
{
    for (const TReadMapEntry& entry : m_entries) {
        if (entry.isLoop() && entry.count == kEndlessLoop)
            return -1; // no end to measure
    }
    TReadMapSystem position;
    position.entryIndex = 0;
    position.frame = frame;
    int64_t total = 0;
    int64_t at = 0;
    while (const int64_t n = read(position, kEndlessLoop, at, nullptr))
        total += n;
    return total;
}

// ---------------------------------------------------------------------------
// Play mode settings

TPlayModeSettings::TPlayModeSettings(const TPlayModeSettings& other, int64_t start, int64_t end)
    : startMode(other.startMode)
    , stopMode(other.stopMode)
    , skipMode(other.skipMode)
    , contextValue(other.contextValue)
    , loopCount(other.loopCount)
    , rangeStart(start)
    , rangeEnd(end)
{
}

// ---------------------------------------------------------------------------
// The system

TReadMapSystem::TReadMapSystem()
    : m_map(TReadMap::sharedEmpty())
{
}

TReadMapSystem::TReadMapSystem(int64_t start, int64_t end)
    : m_map(new TReadMap)
{
    m_map->appendSegment(start, end);
    locate(start, true, true);
    firstFlag = 1;
}

TReadMapSystem::TReadMapSystem(TReadMapSystem&& other) noexcept
    : entryIndex(other.entryIndex)
    , frame(other.frame)
    , streamedFrames(other.streamedFrames)
    , loopCounters(std::move(other.loopCounters))
    , firstFlag(other.firstFlag)
    , secondFlag(other.secondFlag)
    , m_map(std::exchange(other.m_map, TReadMap::sharedEmpty()))
{
}

TReadMapSystem& TReadMapSystem::operator=(TReadMapSystem&& other) noexcept
{
    if (this != &other) {
        entryIndex = other.entryIndex;
        frame = other.frame;
        streamedFrames = other.streamedFrames;
        loopCounters = std::move(other.loopCounters);
        firstFlag = other.firstFlag;
        secondFlag = other.secondFlag;
        m_map = std::exchange(other.m_map, TReadMap::sharedEmpty());
    }
    return *this;
}

void TReadMapSystem::setMap(TRetainPtr<TReadMap> map)
{
    m_map = map ? std::move(map) : TReadMap::sharedEmpty();
}

TReadMap& TReadMapSystem::detachMap()
{
    if (m_map->referenceCount() > 1)
        m_map = TRetainPtr<TReadMap>(new TReadMap(*m_map));
    return *m_map;
}

void TReadMapSystem::copyPositionFrom(const TReadMapSystem& other)
{
    entryIndex = other.entryIndex;
    frame = other.frame;
    streamedFrames = other.streamedFrames;
    loopCounters = other.loopCounters;
}

int32_t TReadMapSystem::loopCounter(int64_t loopId) const noexcept
{
    for (const auto& counter : loopCounters) {
        if (counter.first == loopId)
            return counter.second;
    }
    return 0;
}

void TReadMapSystem::setLoopCounter(int64_t loopId, int32_t count)
{
    int index = 0;
    while (index < loopCounters.size() && loopCounters[index].first < loopId)
        ++index;
    if (index < loopCounters.size() && loopCounters[index].first == loopId)
        loopCounters[index].second = count;
    else
        loopCounters.insert(index, {loopId, count});
}

#pragma once

// Read maps: which frames of a document a play or render pass reads, and in
// which order - a list of segments of the document and loop jumps between
// them with repeat counts. TReadMapSystem is a read map with the read
// position of one reader and its loop counters.
//
// A map never changes once shared: builds and edits work on a detached copy
// before it is published, so a queue thread and the main thread may hold the
// same map. The position part of a system belongs to one reader.

#include "source/audio_engine/audio_queue_interface.h"
#include "source/audio_engine/events/spsc_bounded_queue.h"
#include "source/shared/inline_array.h"
#include "source/shared/ref_counted.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QList>

#include <cstdint>
#include <utility>

// One entry. A plain segment (count 0, or -1 for a final segment at whose
// end reading stops) reads [first, second); a loop jump (count >= 1) sends
// the reader from first (the jump frame) back to second (the target),
// count times (2147483647: endlessly). The id keys the loop counter; the
// parts of a split segment share it.
struct TReadMapEntry
{
    int64_t first = 0;
    int64_t second = 0;
    int64_t id = 0;
    int32_t count = 0;

    bool isLoop() const noexcept { return count >= 1; }
    bool isFinal() const noexcept { return count < 0; }
    // The end of a segment, the jump frame of a loop.
    int64_t endFrame() const noexcept { return isLoop() ? first : second; }

    friend bool operator==(const TReadMapEntry&, const TReadMapEntry&) = default;
};

inline constexpr int32_t kEndlessLoop = 2147483647;
// A pair of frames: a range's first and second frame (which one is
// inclusive says the user).
using TFrameRange = std::pair<int64_t, int64_t>;
// The end of an open map: reading never reaches it.
inline constexpr int64_t kOpenEnd = 4611686018427387902; // 2^62 - 2

class TReadMapSystem;

// The (stream position, document position) pairs that a reader reports
// when its read map jumps; a ring from the reading thread to the main thread.
class TPositionPairSink
{
public:
    explicit TPositionPairSink(int32_t capacity = 256)
        : m_ring(capacity)
    {
    }

    // Producer. Offers the pair of a read: pushed only when its difference
    // differs from the last one offered (dropped when the ring is full).
    // real-time: no locks, no allocation
    void offer(int64_t streamPosition, int64_t documentPosition);
    // Consumer.
    bool take(TPositionPair& pair) { return m_ring.pop(pair); }
    // Producer: forgets the last pair, so that the next read reports again.
    void resetLast() noexcept { m_hasLast = false; }

private:
    LockFree::TSpScBoundedQueue<TPositionPair> m_ring;
    TPositionPair m_last;
    bool m_hasLast = false;
};

class TReadMap final : public TRefCounted<>
{
public:
    TReadMap() = default;
    TReadMap(const TReadMap& other) = default;
    TReadMap& operator=(const TReadMap&) = delete;

    // The process-wide empty map; no release frees it.
    static TRetainPtr<TReadMap> sharedEmpty();

    const QList<TReadMapEntry>& entries() const noexcept { return m_entries; }
    int32_t size() const noexcept { return int32_t(m_entries.size()); }
    bool isEmpty() const noexcept { return m_entries.isEmpty(); }
    const TReadMapEntry& at(int32_t index) const { return m_entries[index]; }

    // Edits; only on a map that nobody else holds.
    void appendSegment(int64_t start, int64_t end);
    bool split(int32_t index, int64_t frame);
    void cutOut(int32_t index, int64_t start, int64_t end);
    void trim(int64_t start, int64_t end);
    // Refuses a loop whose target is not before its jump frame: a loop over
    // nothing would never let the reader go on.
    bool insertLoop(int64_t target, int64_t jump, int32_t count);
    void endAt(int64_t frame);
    void appendTail(int64_t frame);
    void openEnd();
    void clear() { m_entries.clear(); }

    // Queries.
    int32_t segmentIndexOf(int64_t frame) const;
    int32_t segmentIndexForEnd(int64_t frame) const;
    bool contains(int64_t frame) const { return segmentIndexOf(frame) >= 0; }
    // [target, jump - 1] of the n-th loop and the index of the entry before
    // it; {0, -1} and -1 when there is none.
    TFrameRange loopRange(int32_t n, int32_t* entryBefore = nullptr) const;
    TFrameRange firstLoopRange() const { return loopRange(0); }
    int32_t loopNumberOf(int64_t frame) const;
    int32_t nearestLoopIndex(int64_t frame) const;
    // The end of the last entry (its jump frame for a loop); 0 when empty.
    int64_t lastEnd() const;

    // Reading through a system's position.
    void placeInLoop(TReadMapSystem& position, int32_t loop) const;
    int64_t locate(TReadMapSystem& position, int64_t frame, bool searchLoops, bool resetCounters) const;
    // Up to maxFrames frames of one segment; out frame: where they start in
    // the document. 0 at the end. real-time: no locks, no allocation
    int64_t read(TReadMapSystem& position, int64_t maxFrames, int64_t& outFrame, TPositionPairSink* sink) const;
    // The frames a fresh reader at the frame reads until the end; only for
    // maps without endless loops.
    int64_t playableLength(int64_t frame) const;

private:
    bool stepOn(TReadMapSystem& position) const;

    QList<TReadMapEntry> m_entries;
};

// The settings of how a document plays.
class TPlayModeSettings
{
public:
    TPlayModeSettings() = default;
    // The three modes, contextValue and loopCount of other; the range from
    // the arguments; every other field 0.
    TPlayModeSettings(const TPlayModeSettings& other, int64_t rangeStart, int64_t rangeEnd);
    TPlayModeSettings(const TPlayModeSettings&) = default;
    TPlayModeSettings& operator=(const TPlayModeSettings&) = default;

    void setStartMode(int32_t mode) noexcept { startMode = mode; }
    void setStopMode(int32_t mode) noexcept { stopMode = mode; }
    void setSkipMode(int32_t mode) noexcept { skipMode = mode; }
    // Stop modes 5, 6 and 7.
    bool hasLoopStopMode() const noexcept { return stopMode >= 5 && stopMode <= 7; }

    friend bool operator==(const TPlayModeSettings&, const TPlayModeSettings&) = default;

    int32_t startMode = 1;
    int32_t stopMode = 1;
    int32_t skipMode = 0; // 0 none, 1 the selection, 2 exclusion ranges, 3 the explicit range
    int32_t contextValue = 0;
    int32_t loopCount = kEndlessLoop;
    int64_t startFrame = 0;
    int64_t rangeStart = 0;
    int64_t rangeEnd = 0; // exclusive; above 0 it also limits the map
    int64_t reserved[2] = {0, 0};
    int64_t preRoll = 0;
    int64_t postRoll = 0;
    intptr_t streamerValue = 0;
    int32_t otherPlayback = 0;
};

class TReadMapSystem
{
public:
    // The shared empty map, at frame 0.
    TReadMapSystem();
    // A new map of the one segment [start, end), located at start.
    TReadMapSystem(int64_t start, int64_t end);
    TReadMapSystem(const TReadMapSystem&) = default;
    TReadMapSystem& operator=(const TReadMapSystem&) = default;
    // The source keeps the shared empty map.
    TReadMapSystem(TReadMapSystem&& other) noexcept;
    TReadMapSystem& operator=(TReadMapSystem&& other) noexcept;

    const TReadMap& map() const noexcept { return *m_map; }
    const TRetainPtr<TReadMap>& mapHandle() const noexcept { return m_map; }
    void setMap(TRetainPtr<TReadMap> map);
    // The map for a change: copied first when shared.
    TReadMap& detachMap();
    // Takes the other's read position (entry, frame, streamed frames,
    // counters), keeping its own map.
    void copyPositionFrom(const TReadMapSystem& other);

    // Shorthands for the map's reading operations on this system.
    int64_t locate(int64_t frame, bool searchLoops, bool resetCounters)
    {
        return m_map->locate(*this, frame, searchLoops, resetCounters);
    }
    // real-time: no locks, no allocation
    int64_t read(int64_t maxFrames, int64_t& outFrame, TPositionPairSink* sink = nullptr)
    {
        return m_map->read(*this, maxFrames, outFrame, sink);
    }

    int32_t loopCounter(int64_t loopId) const noexcept;
    void setLoopCounter(int64_t loopId, int32_t count);
    void clearLoopCounters() noexcept { loopCounters.clear(); }

    int32_t entryIndex = 0;
    int64_t frame = 0;
    int64_t streamedFrames = 0;
    TInlineArray<std::pair<int64_t, int32_t>, 8> loopCounters; // sorted by loop id
    uint8_t firstFlag = 0;
    uint8_t secondFlag = 0;

private:
    TRetainPtr<TReadMap> m_map;
};

#pragma once

// The taps of a queue: consumers that read the played signal (recorders of
// the output and the like), served by the room-correction element at the
// end of a playback chain. The device layer adds and fills taps; the queue
// hands its list to the element that serves it.
//
// Threads: taps are served on the queue thread; a tap's own ring belongs to
// the device layer.

#include "audio_types/speaker_map.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class IQueueTap
{
public:
    virtual ~IQueueTap() = default;

    virtual bool isActive() const = 0;
    // Frames that fit. real-time
    virtual int32_t freeSpace() const = 0;
    // Writes the frames of every channel through the speaker map. real-time
    virtual void write(const double* const* channels, const TSpeakerMap::Ptr& speakers, int32_t offset,
                       int32_t frames) = 0;
    virtual void advance(int32_t frames) = 0;

    std::atomic<int32_t> misses{0};
};

class TQueueTapList
{
public:
    static constexpr int32_t kMostMisses = 9;

    void add(std::shared_ptr<IQueueTap> tap) { m_taps.push_back(std::move(tap)); }
    bool isEmpty() const noexcept { return m_taps.empty(); }
    int32_t size() const noexcept { return int32_t(m_taps.size()); }
    IQueueTap& at(int32_t index) const { return *m_taps[std::size_t(index)]; }
    // Removes the taps that missed more than kMostMisses blocks in a row.
    // real-time: no allocation (the last reference of a tap may free it)
    void cleanUp()
    {
        std::erase_if(m_taps, [](const std::shared_ptr<IQueueTap>& tap) { return tap->misses.load() > kMostMisses; });
    }

private:
    std::vector<std::shared_ptr<IQueueTap>> m_taps;
};

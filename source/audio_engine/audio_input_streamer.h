#pragma once

// AAudioInputStreamer: the streaming reader of a document that the playback
// and render sources read block by block. The documents above the engine
// derive their readers from it (audio files, montages); the engine keeps
// what every reader shares: the read map system it reads through, the ring
// of position pairs that tells the main thread where the stream is in the
// document, and the end-of-material report.
//
// Threads: reads run on the queue thread of the pass. The read map system
// is changed elsewhere only while a controller holds that queue; the pair
// ring goes from the reading thread to the main thread.

#include "source/audio_engine/read_map/read_map.h"

#include <atomic>
#include <cstdint>
#include <memory>

class TSpectrumPluginSettings;
template <typename T>
class TSampleBuffer;

// What a read is given besides the target channels.
struct TStreamerReadOptions
{
    void* logChannel = nullptr;
    const uint8_t* passState = nullptr; // the block's audible flag and the bytes after it
    double* tempo = nullptr;
    bool live = false;
    uint8_t* meterSelector = nullptr;
    int32_t monitoredChannel = 0;
    const TSpectrumPluginSettings* spectralSettings = nullptr; // null: plain read
    TSampleBuffer<float>* spectralBuffer = nullptr;
};

template <typename TSample>
class AAudioInputStreamer
{
public:
    virtual ~AAudioInputStreamer() = default;

    // Up to frames frames into the channels from the offset; position: the
    // document frame of the first frame read. The frames read, 0 at the end
    // of the material, negative on failure. real-time: the reader's own rules
    virtual int32_t read(TSample* const* channels, int32_t offset, int32_t frames, int64_t& position,
                         const TStreamerReadOptions& options) = 0;

    // What the sources forward of their reader.
    virtual bool sourceState() { return false; }
    virtual int32_t sourceLead() { return 0; }
    // Cached state that a new streamer of the same document takes over from
    // the one before it (a render pass after the previous one).
    virtual std::shared_ptr<void> takeCachedState() { return {}; }
    virtual void giveBackCachedState(std::shared_ptr<void> /*state*/) {}

    // The owner's reset of the loop counters and the streamed frames.
    void resetCounters()
    {
        m_readMap.clearLoopCounters();
        m_readMap.streamedFrames = 0;
        m_pairs.resetLast();
    }

    TReadMapSystem& readMapSystem() noexcept { return m_readMap; }
    const TReadMapSystem& readMapSystem() const noexcept { return m_readMap; }
    void setReadMapSystem(const TReadMapSystem& system) { m_readMap = system; }
    // Takes a new map for the running stream: the stream position goes on,
    // the document position is the new system's.
    void replaceReadMapSystem(const TReadMapSystem& system)
    {
        const int64_t streamed = m_readMap.streamedFrames;
        m_readMap = system;
        m_readMap.streamedFrames = streamed;
        m_pairs.resetLast();
    }
    TPositionPairSink& positionPairs() noexcept { return m_pairs; }

    // Set by a read that found the end; cleared by the source before a read.
    bool endReached() const noexcept { return m_endReached.load(std::memory_order_relaxed); }
    void setEndReached(bool reached) noexcept { m_endReached.store(reached, std::memory_order_relaxed); }
    // The document frame at which the material ended.
    int64_t endPosition() const noexcept { return m_endPosition.load(std::memory_order_relaxed); }
    void setEndPosition(int64_t position) noexcept { m_endPosition.store(position, std::memory_order_relaxed); }
    int32_t leadingSilence() const noexcept { return m_leadingSilence; }
    void setLeadingSilence(int32_t frames) noexcept { m_leadingSilence = frames; }

protected:
    TReadMapSystem m_readMap;
    TPositionPairSink m_pairs{256};
    std::atomic<bool> m_endReached{false};
    std::atomic<int64_t> m_endPosition{-1};
    int32_t m_leadingSilence = 0;
};

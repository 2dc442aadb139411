#pragma once

// AAudioObjectStreamer: the base of the streaming readers of audio
// documents (audio files, montages), in a double instance for the engine
// and offline processes and a float one for analyses and encoders. It adds
// to the engine's reader what every document reader keeps: its identity,
// the delivered channels, the read options, an inbox from the main thread,
// and the one rule that makes it safe on a real-time thread: it never drops
// the last reference of a read map or a read map system on its own thread,
// but hands it to the main thread (TPendingReleases).
//
// Threads: built and destroyed on the main thread (or by a tool's worker);
// readBlock, adoptReadMapSystem and the inbox's consumer run on the one
// streaming thread.

#include "source/audio_engine/audio_input_streamer.h"
#include "source/audio_engine/events/spsc_bounded_queue.h"
#include "source/audio_engine/read_map/read_map.h"
#include "source/audio_objects/main_thread_orders.h"

#include "foundation/containers/object_id.h"
#include "foundation/logging/log_categories.h"

#include <QtCore/QLoggingCategory>

#include <cstdint>
#include <limits>
#include <memory>

// The subclass's read options (for audio files: block size, purpose, a
// value); the base only keeps them.
struct TStreamerReadSpec
{
    int32_t blockSize = 0;
    int32_t purpose = 0;
    int64_t value = 0;
};
static_assert(sizeof(TStreamerReadSpec) == 16);

// A value the main thread hands to the streaming thread between reads.
struct TStreamerInboxValue
{
    int64_t kind = 0;
    int64_t value = 0;
};

// What a block read is given besides the buffers.
struct TReadBlockRequest
{
    // One-shot readers of a known range: announce each stretch before reading it.
    bool readAhead = false;
    // Applied to the channels after reading (0: none).
    int32_t channelMode = 0;
    // Receives the document position of the first frame delivered.
    int64_t* position = nullptr;
    // A new read map system, consumed before reading (adoptReadMapSystem).
    std::shared_ptr<TReadMapSystem>* newReadMapSystem = nullptr;
    // With a new system: keep reading at the same document frame.
    bool keepPosition = false;
    // 1: deliver silence without reading.
    int32_t queueMode = 0;
    // Set to true by readers that ran.
    bool* ran = nullptr;
    // Channels delivered as silence when no channel mode is given.
    uint64_t silentChannels = 0;
    // The engine's options of the block, when the engine reads.
    const TStreamerReadOptions* engineOptions = nullptr;
};

template <typename TSample>
class AAudioObjectStreamer : public AAudioInputStreamer<TSample>
{
public:
    // The state one pass hands to the next (the montage keeps its caches).
    class IPassState
    {
    public:
        virtual ~IPassState() = default;
    };

    // The read state starts where the given system stands, with its running
    // count at 0 and no loop counters.
    AAudioObjectStreamer(uint64_t channelMask, const TStreamerReadSpec& readSpec, const TReadMapSystem& readMap)
        : m_streamerId(NewUniqueId())
        , m_ownReadMap(0, kUnboundedEnd)
        , m_channelMask(channelMask)
        , m_channelCount(PopCount64(channelMask))
        , m_readSpec(readSpec)
        , m_inbox(kInboxCapacity)
    {
        this->m_readMap = readMap;
        this->m_readMap.streamedFrames = 0;
        this->m_readMap.clearLoopCounters();
    }

    ~AAudioObjectStreamer() override
    {
        qCInfo(LogAudioQueue) << "~AAudioInputStreamer";
        m_inbox.clear();
    }

    AAudioObjectStreamer(const AAudioObjectStreamer&) = delete;
    AAudioObjectStreamer& operator=(const AAudioObjectStreamer&) = delete;

    // Fills the planar buffers (one per delivered channel) from offset on
    // with up to frames frames; the frames read, 0 when the read map is
    // exhausted, negative on failure.
    virtual int32_t readBlock(TSample* const* channels, int32_t offset, int32_t frames,
                              const TReadBlockRequest& request) = 0;

    // The engine's entry. real-time: no locks, no allocation
    int32_t read(TSample* const* channels, int32_t offset, int32_t frames, int64_t& position,
                 const TStreamerReadOptions& options) override
    {
        TReadBlockRequest request;
        request.position = &position;
        request.engineOptions = &options;
        return readBlock(channels, offset, frames, request);
    }

    virtual std::unique_ptr<IPassState> takePassState() { return {}; }
    virtual void restorePassState(std::unique_ptr<IPassState> state) { state.reset(); }
    virtual int32_t activityCount() const { return 0; }
    virtual bool activityFlag() const { return false; }
    virtual int32_t activityLimit() const { return std::numeric_limits<int32_t>::max(); }

    int64_t streamerId() const noexcept { return m_streamerId; }
    uint64_t channelMask() const noexcept { return m_channelMask; }
    int32_t channelCount() const noexcept { return m_channelCount; }
    const TStreamerReadSpec& readSpec() const noexcept { return m_readSpec; }
    const TReadMapSystem& ownReadMapSystem() const noexcept { return m_ownReadMap; }

    // Main thread: false when the inbox is full.
    bool postToStreamer(const TStreamerInboxValue& value) { return m_inbox.emplace(value); }

    // Takes a new read map system for the running stream. The old map, when
    // this reader held it alone, and the system's owner go to the main
    // thread. real-time: no locks, no allocation (beyond loop counters past eight)
    void adoptReadMapSystem(std::shared_ptr<TReadMapSystem>&& system, bool keepPosition)
    {
        if (!system)
            return;
        TReadMapSystem& current = this->m_readMap;
        const int64_t keptFrame = current.frame;
        const int64_t streamed = current.streamedFrames;
        if (current.mapHandle() && current.mapHandle()->referenceCount() == 1) {
            m_releases.post(TAny(current.mapHandle()));
            current.setMap(TReadMap::sharedEmpty());
        }
        const bool takeState = system->firstFlag != 0 || !system->map().contains(current.frame);
        if (takeState)
            current = *system;
        else
            current.setMap(system->mapHandle());
        if (keepPosition && current.map().contains(keptFrame))
            current.locate(keptFrame, false, false);
        current.streamedFrames = streamed;
        this->m_pairs.resetLast();
        m_releases.post(TAny(std::move(system)));
    }

    // Consumer side of the inbox. real-time: no locks, no allocation
    bool takeInboxValue(TStreamerInboxValue& value) { return m_inbox.pop(value); }

    // Releases still waiting for room in the main thread's queue.
    TPendingReleases& pendingReleases() noexcept { return m_releases; }

protected:
    // Consumes the request's new system, if any. real-time: as adoptReadMapSystem
    void adoptFrom(const TReadBlockRequest& request)
    {
        m_releases.flush();
        if (request.newReadMapSystem && *request.newReadMapSystem)
            adoptReadMapSystem(std::move(*request.newReadMapSystem), request.keepPosition);
    }

private:
    static constexpr int32_t kInboxCapacity = 50;
    static constexpr int64_t kUnboundedEnd = 4611686018427387903; // reads [0, 2^62 - 1)

    const int64_t m_streamerId;
    TReadMapSystem m_ownReadMap;
    const uint64_t m_channelMask;
    const int32_t m_channelCount;
    const TStreamerReadSpec m_readSpec;
    LockFree::TSpScBoundedQueue<TStreamerInboxValue> m_inbox;
    TPendingReleases m_releases;
};

extern template class AAudioObjectStreamer<double>;
extern template class AAudioObjectStreamer<float>;

#pragma once

// OutputAudioStream: the device layer's record of one stream of audio
// blocks - a ring of counted blocks from an audio buffer pool, which speaker
// each channel of the blocks carries, and the pool the writer takes its
// blocks from. The record sits at this level because the spontaneous
// pipelines of the playback queue hold one each.
//
// One thread at a time (the thread that owns the stream).

#include "audio_types/audio_buffer_pool.h"
#include "audio_types/speaker_map.h"
#include "source/shared/inline_array.h"
#include "source/shared/retain_ptr.h"

#include <cstdint>

// A ring of blocks in arrival order.
class TAudioBlockRing
{
public:
    using TBlock = TRetainPtr<TAudioBufferRecord>;

    // Empty: no slots, length 0, consumed blocks released later.
    TAudioBlockRing() noexcept = default;
    // Room for length + spareSlots blocks, reserved at once. Throws
    // TBadAllocation when the room cannot be had.
    TAudioBlockRing(int32_t length, int32_t spareSlots, bool releaseConsumedAtOnce, bool growable);
    TAudioBlockRing(TAudioBlockRing&& other) noexcept;
    // Releases the blocks held here, then takes the other ring, which is left empty.
    TAudioBlockRing& operator=(TAudioBlockRing&& other) noexcept;
    TAudioBlockRing(const TAudioBlockRing&) = delete;
    TAudioBlockRing& operator=(const TAudioBlockRing&) = delete;
    ~TAudioBlockRing();

    // Adds a block at the write position. A ring whose entries fill its
    // slots first drops its oldest tenth (at least one block) and logs
    // "HandleRingOverflow"; a growable ring grows its length up to its
    // slots; a ring without slots drops the block. Returns the number of
    // blocks dropped.
    int32_t push(TBlock&& block) noexcept;
    // The index-th oldest block (0 to entries - 1).
    const TBlock& at(int32_t index) const noexcept;
    // Releases every block.
    void clear() noexcept;

    int32_t entries() const noexcept { return m_entries; }
    int32_t length() const noexcept { return m_length; }
    int32_t slotCount() const noexcept { return m_slotCount; }
    int32_t writeIndex() const noexcept { return m_writeIndex; }
    bool releasesConsumedAtOnce() const noexcept { return m_releaseConsumedAtOnce; }
    bool growable() const noexcept { return m_growable; }

private:
    int32_t oldestIndex() const noexcept;
    void swap(TAudioBlockRing& other) noexcept;

    TBlock* m_slots = nullptr;
    int32_t m_entries = 0;
    int32_t m_length = 0;
    int32_t m_slotCount = 0;
    int32_t m_writeIndex = 0;
    bool m_releaseConsumedAtOnce = false;
    bool m_growable = false;
};

// The channel of the blocks that carries a speaker.
struct TSpeakerChannel
{
    ESpeaker speaker = kSpeakerNone;
    uint16_t channel = 0;
};

struct OutputAudioStream
{
    // An empty stream: no ring, no speakers, no pool.
    OutputAudioStream() noexcept;
    // A fixed ring of ringLength blocks with room for spareSlots more; the
    // blocks are released once consumed. Throws TBadAllocation.
    OutputAudioStream(int64_t id, int32_t ringLength, int32_t spareSlots, TAudioBufferPool* pool);
    OutputAudioStream(OutputAudioStream&& other) noexcept;
    // The source keeps an empty ring, no speaker index and the shared empty
    // speaker map; id, pool and flag are copied.
    OutputAudioStream& operator=(OutputAudioStream&& other) noexcept;
    OutputAudioStream(const OutputAudioStream&) = delete;
    OutputAudioStream& operator=(const OutputAudioStream&) = delete;
    ~OutputAudioStream() = default;

    void push(TAudioBlockRing::TBlock&& block) noexcept { blocks.push(std::move(block)); }

    int64_t id = 0;
    TAudioBlockRing blocks;
    TInlineArray<TSpeakerChannel, 6> speakerIndex;
    TSpeakerMap::Ptr speakers;
    TAudioBufferPool* pool = nullptr; // where the writer takes its blocks from
    bool flag = false;
};

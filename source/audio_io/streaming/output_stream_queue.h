#pragma once

// TOutputStreamQueue: the audio of one bus between the thread that produces
// it and the thread that sends it on - a ring of sample blocks, each stamped
// with the stream position of its first frame and its play session.
// Producers append samples; the consumer reads a channel by stream position
// (which survives jumps and gaps) or in sequence from its read point, then
// advances. The ring starts with room for the first number of its sizing
// pair and grows a block at a time up to both numbers together, its storage
// limit; a write that finds the limit reached drops the oldest tenth first.
//
// One writer thread and one reader, in the order write, read, advance; no
// lock. Blocks come from a buffer pool sized in advance, so writing does not
// allocate while the pool has blocks, and reading never does.

#include "audio_types/audio_buffer_pool.h"
#include "source/audio_io/connections/bus_types.h"

#include <cstdint>
#include <memory>
#include <vector>

// The bus channel numbers of a queue's blocks, in bus order; shared.
using TChannelList = std::shared_ptr<const std::vector<uint8_t>>;
TChannelList MakeChannelList(std::vector<uint8_t> channels);
// The shared list that holds channel 0 alone.
const TChannelList& SingleChannelList();

enum class EQueueReadOperation : int32_t {
    Copy = 1,
    Add = 3,
};

class TOutputStreamQueue
{
public:
    // The room the ring starts with and how far it may grow beyond it.
    struct TSizing
    {
        int32_t capacity = 0;
        int32_t growth = 0;
    };

    // A queue of a bus: its channel-to-port map and channel list.
    TOutputStreamQueue(int64_t busId, const TChannelPortMap& ports, TSizing sizing, TAudioBufferPool* pool,
                       bool ignoreGaps);
    // A queue of no bus: an empty channel list and map.
    TOutputStreamQueue(TSizing sizing, TAudioBufferPool* pool);
    ~TOutputStreamQueue();
    TOutputStreamQueue(const TOutputStreamQueue&) = delete;
    TOutputStreamQueue& operator=(const TOutputStreamQueue&) = delete;

    // Appends frames of each source channel (channel i carries channels[i]),
    // continuing the newest block when it has room, the same session and,
    // positioned, the next position; otherwise in new blocks.
    void writeSamples(const double* const* source, const TChannelList& channels, int32_t offset, int32_t frames,
                      bool positioned, int64_t position, uint8_t session, bool newBlock);
    // Appends a filled block (its position and filled frames set by the caller).
    void pushBlock(TRetainPtr<TAudioBufferRecord> block, const TChannelList& channels, uint8_t session);

    // Frames of channel at position .. position + frames - 1 into destination;
    // in copy mode the rest of zeroFill frames is zeroed. The frames delivered.
    int32_t readAt(double* destination, int64_t position, uint8_t channel, int32_t frames, int32_t zeroFill,
                   EQueueReadOperation operation) const;
    // The frames after skip frames past the read point, across blocks.
    int32_t readNext(double* destination, int32_t skip, uint8_t channel, int32_t frames, int32_t zeroFill,
                     EQueueReadOperation operation) const;
    // Advances to the position (at most maximum frames counted in whole
    // blocks); blocks of a stream that went back are dropped. Frames consumed.
    int32_t consumeTo(int64_t position, int32_t maximum);
    int32_t consume(int32_t frames);

    // Unread frames from the oldest block, counted until they reach n.
    int64_t availableFrames(int64_t n) const;
    // Filled frames of block i (0 the oldest); 0 when there is none.
    int32_t blockFrames(int32_t index) const;
    int32_t blockCount() const noexcept { return m_fill; }
    int32_t capacity() const noexcept { return m_capacity; }
    int32_t storageLimit() const noexcept { return m_limit; }
    void ensureCapacity(int32_t blocks);
    // Calls visit(device port, channel) for each channel in bus order.
    template <typename Visit>
    void visitAssignments(Visit visit) const
    {
        for (const uint8_t channel : *m_channels)
            visit(m_ports.portOf(channel), channel);
    }
    void reset();

    int64_t busId() const noexcept { return m_busId; }
    bool ignoresGaps() const noexcept { return m_ignoreGaps; }
    const TChannelList& channels() const noexcept { return m_channels; }

private:
    struct TBlock
    {
        TRetainPtr<TAudioBufferRecord> buffer; // position and filled frames live in it
        TChannelList channels;
        int32_t consumed = 0;
        uint8_t session = 0;

        int32_t filled() const { return int32_t(buffer->filledFrames); }
        int64_t position() const { return buffer->position; }
        // The block's array of the bus channel, or null.
        const double* samplesOf(uint8_t channel) const;
    };

    TBlock& at(int32_t index) { return m_slots[std::size_t((m_head + index) % int32_t(m_slots.size()))]; }
    const TBlock& at(int32_t index) const { return m_slots[std::size_t((m_head + index) % int32_t(m_slots.size()))]; }
    // Makes room for one more block: drops the oldest tenth at the limit, grows at the capacity.
    void makeRoom();
    void append(TBlock&& block);
    void dropOldest();
    void resizeStorage(int32_t slotCount);

    int64_t m_busId = 0;
    std::vector<TBlock> m_slots; // the storage: one slot per block up to the limit
    int32_t m_head = 0; // slot of the oldest block
    int32_t m_fill = 0;
    int32_t m_capacity = 0;
    int32_t m_limit = 0;
    TChannelPortMap m_ports;
    TChannelList m_channels;
    TAudioBufferPool* m_pool;
    bool m_ignoreGaps = false;
};

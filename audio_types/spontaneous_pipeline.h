#pragma once

// Spontaneous pipelines: audio that other parts of the program send to the
// playback queue at any moment, block by block. Each sender is known by a
// 64-bit owner value; its blocks wait in the ring of its pipeline until the
// mixing element of the playback chain adds them to its output. The list of
// pipelines belongs to the playback queue thread and is used on that thread
// only; other threads reach it by posting events into the thread's queue.
// No lock.

#include "audio_types/output_audio_stream.h"

#include <cstdint>

class TAudioBufferPool;

struct TSpontaneousPipeline
{
    // A pipeline holds at most about this many frames of pending audio.
    static constexpr int32_t kPendingFrames = 192000;

    // queueBlockSize: the frames per processing block of the running engine
    // (the device mediator's queue block size); pool: the engine's real-time
    // buffer pool. The ring has kPendingFrames / queueBlockSize slots, all
    // reserved now; a block size of 0 or less gives a ring without slots
    // (the list makes no pipeline then, see deliverBlock). Throws
    // TBadAllocation, undoing what was built.
    TSpontaneousPipeline(int64_t owner, int32_t queueBlockSize, TAudioBufferPool* pool);
    TSpontaneousPipeline(TSpontaneousPipeline&& other) noexcept = default;
    // Takes over the other's ring, speakers and map (see OutputAudioStream);
    // owner and idlePasses are copied.
    TSpontaneousPipeline& operator=(TSpontaneousPipeline&& other) noexcept = default;

    static int32_t ringLength(int32_t queueBlockSize) noexcept;

    OutputAudioStream stream;
    int64_t owner = 0; // the list is ordered by it, as a signed value
    int32_t idlePasses = 0; // passes that found the ring empty since it was last mixed from
};

class TSpontaneousPipelineList
{
public:
    // Up to this many pipelines live inside the list without heap storage.
    static constexpr int32_t kInlinePipelines = 16;
    // A pipeline idle for this many passes is removed.
    static constexpr int32_t kIdlePassLimit = 10;

    TSpontaneousPipelineList() noexcept;
    ~TSpontaneousPipelineList();
    TSpontaneousPipelineList(const TSpontaneousPipelineList&) = delete;
    TSpontaneousPipelineList& operator=(const TSpontaneousPipelineList&) = delete;

    int32_t size() const noexcept { return m_count; }
    int32_t capacity() const noexcept { return m_capacity; }
    bool isEmpty() const noexcept { return m_count == 0; }
    TSpontaneousPipeline& operator[](int32_t index) noexcept { return m_items[index]; }
    const TSpontaneousPipeline& operator[](int32_t index) const noexcept { return m_items[index]; }
    TSpontaneousPipeline* begin() noexcept { return m_items; }
    TSpontaneousPipeline* end() noexcept { return m_items + m_count; }

    // The owner's pipeline, or null: a scan up to kInlinePipelines, a
    // bisection over the owner order beyond.
    TSpontaneousPipeline* findOwner(int64_t owner) noexcept;
    // Puts the pipeline at its place in the owner order, replacing one of
    // the same owner. Growing beyond the inline room may throw
    // TBadAllocation, leaving the list as it was.
    TSpontaneousPipeline& insertOrReplace(TSpontaneousPipeline&& pipeline);
    // Stable removals; the list's storage is neither allocated nor freed.
    // The removed pipelines release their blocks.
    int64_t removeIdle() noexcept; // idlePasses of kIdlePassLimit or more
    int64_t removeOwner(int64_t owner) noexcept;

    // A block of an owner: into the owner's pipeline, made for it when it
    // has none. While the engine has no block size yet (0 or less) no
    // pipeline is made and the block is dropped (false).
    bool deliverBlock(int64_t owner, TAudioBlockRing::TBlock&& block, int32_t queueBlockSize, TAudioBufferPool* pool);

private:
    template <typename Test>
    int64_t removeIf(Test test) noexcept;
    void grow(int32_t capacity);
    TSpontaneousPipeline* inlineItems() noexcept { return reinterpret_cast<TSpontaneousPipeline*>(m_inline); }

    TSpontaneousPipeline* m_items;
    int32_t m_count = 0;
    int32_t m_capacity = kInlinePipelines;
    alignas(TSpontaneousPipeline) unsigned char m_inline[kInlinePipelines * sizeof(TSpontaneousPipeline)];
};

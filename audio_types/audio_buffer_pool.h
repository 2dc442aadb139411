#pragma once

// TAudioBufferPool hands out reference-counted multi-channel blocks of a
// fixed length to the real-time and streaming threads and takes them back
// when the last reference goes, without allocating on those threads. It
// keeps two value pools: single-channel sample arrays, and buffer records
// with the spare containers of their channels. A block is assembled on the
// taking thread from one record and one array per channel, and taken apart
// again when it is released.
//
// A block released after its pool began to be destroyed is freed instead of
// recycled; the small shared state that tells it so outlives the pool, so
// outstanding blocks may be released at any time.

#include "audio_types/raw_buffer.h"
#include "audio_types/sample_buffer.h"
#include "audio_types/value_pool.h"
#include "source/shared/flex_vector.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QByteArray>

#include <atomic>
#include <cstdint>
#include <memory>

class TAudioBufferPool;
struct TAudioBufferPoolState;

// One pooled block.
class TAudioBufferRecord final
{
public:
    TAudioBufferRecord(const TAudioBufferRecord&) = delete;
    TAudioBufferRecord& operator=(const TAudioBufferRecord&) = delete;

    void retain() noexcept { m_refCount.fetch_add(1); }
    // The release that drops the count to 0 gives the block back to its pool.
    static void release(TAudioBufferRecord* record) noexcept;
    int32_t referenceCount() const noexcept { return m_refCount.load(); }

    // The pool the block goes back to; null once that pool is being destroyed.
    TAudioBufferPool* pool() const noexcept;

private:
    std::atomic<int32_t> m_refCount{0};

public:
    // Frames written so far by the producer; 0 after a take.
    int64_t filledFrames = 0;
    // The channels; the take sets channel count and length, reserve 0.
    TSampleBuffer<double> buffer;
    // Stream position of the first frame and a mark; users set both after a take.
    int64_t position = -1;
    bool flag = false;

private:
    friend class TAudioBufferPool;
    explicit TAudioBufferRecord(std::shared_ptr<TAudioBufferPoolState> state) noexcept;
    ~TAudioBufferRecord();

    std::shared_ptr<TAudioBufferPoolState> m_state;
};

// The value of the parts pool: a resting record and the containers the
// block adopts at the next take.
struct TAudioBufferParts
{
    TRetainPtr<TAudioBufferRecord> record;
    TFlexVector<TRawBuffer<double, 64>> arrays; // arrays inside are empty
    TChannelPointerList<double> pointers;
};

class TAudioBufferPool
{
public:
    using TArrayPool = LockFree::TValuePool<TRawBuffer<double, 64>>;
    using TPartsPool = LockFree::TValuePool<TAudioBufferParts>;

    // Channels a new parts value has room for.
    static constexpr int32_t kInitialChannels = 6;

    // Main thread.
    TAudioBufferPool(const QByteArray& name, int32_t framesPerBlock);
    // Main thread, when no thread takes blocks any more. Blocks still held
    // elsewhere are freed when their last reference goes.
    ~TAudioBufferPool();
    TAudioBufferPool(const TAudioBufferPool&) = delete;
    TAudioBufferPool& operator=(const TAudioBufferPool&) = delete;

    const QByteArray& name() const noexcept { return m_name; }
    int32_t framesPerBlock() const noexcept { return m_framesPerBlock; }

    // Fills the stock with n parts values and 2n arrays and asks for more
    // (n / 5 and 2n / 5) when the stocks run that low. Main thread, before use.
    void prefill(int32_t n);
    // Makes the calling thread's stacks; threads that take blocks call it when they start.
    void prepareCurrentThread();

    // A block of channels x framesPerBlock frames (a negative count counts as 0).
    // real-time: no locks waited for; no allocation unless the pools are
    // empty (logged) or the block has more channels than any before it.
    TRetainPtr<TAudioBufferRecord> takeBuffer(int32_t channels);

    TArrayPool& arrayPool() noexcept { return m_arrays; }
    TPartsPool& partsPool() noexcept { return m_parts; }

private:
    friend class TAudioBufferRecord;

    TRawBuffer<double, 64> makeArray() const;
    TAudioBufferParts makeParts() const;
    // The last reference of a record is gone (any thread).
    static void recycle(TAudioBufferRecord* record) noexcept;
    void recycleInto(TAudioBufferRecord* record) noexcept;

    TArrayPool m_arrays;
    TPartsPool m_parts;
    QByteArray m_name;
    int32_t m_framesPerBlock;
    std::shared_ptr<TAudioBufferPoolState> m_state;
};

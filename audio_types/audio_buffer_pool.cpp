#include "audio_types/audio_buffer_pool.h"

#include <algorithm>
#include <thread>

// Shared by the pool and every record it made, so that a record released
// after the pool is gone still finds out that it must free itself.
struct TAudioBufferPoolState
{
    std::atomic<bool> shuttingDown{false};
    // Releases between their look at shuttingDown and the end of recycling;
    // the destructor waits for them before it empties the pools.
    std::atomic<int32_t> releasesInFlight{0};
    std::atomic<TAudioBufferPool*> pool{nullptr};
};

TAudioBufferRecord::TAudioBufferRecord(std::shared_ptr<TAudioBufferPoolState> state) noexcept
    : m_state(std::move(state))
{
}

TAudioBufferRecord::~TAudioBufferRecord() = default;

void TAudioBufferRecord::release(TAudioBufferRecord* record) noexcept
{
    if (record != nullptr && record->m_refCount.fetch_sub(1) == 1)
        TAudioBufferPool::recycle(record);
}

TAudioBufferPool* TAudioBufferRecord::pool() const noexcept
{
    return m_state->pool.load();
}

TAudioBufferPool::TAudioBufferPool(const QByteArray& name, int32_t framesPerBlock)
    : m_arrays(name + "-rawBuffer")
    , m_parts(name + "-audioBufferPart")
    , m_name(name)
    , m_framesPerBlock(framesPerBlock)
    , m_state(std::make_shared<TAudioBufferPoolState>())
{
    m_state->pool.store(this);
    m_arrays.setCreator([this](MpMcObjectPool::EObjectCreationContext) { return makeArray(); });
    m_parts.setCreator([this](MpMcObjectPool::EObjectCreationContext) { return makeParts(); });
    m_arrays.createSpareStacks();
    m_parts.createSpareStacks();
}

TAudioBufferPool::~TAudioBufferPool()
{
    m_state->shuttingDown.store(true);
    while (m_state->releasesInFlight.load() != 0)
        std::this_thread::yield();
    m_state->pool.store(nullptr);
    // The records the parts values hold are freed, not recycled.
    m_arrays.clear();
    m_parts.clear();
}

TRawBuffer<double, 64> TAudioBufferPool::makeArray() const
{
    return TRawBuffer<double, 64>(m_framesPerBlock, false);
}

TAudioBufferParts TAudioBufferPool::makeParts() const
{
    TAudioBufferParts parts;
    parts.record = TRetainPtr<TAudioBufferRecord>(new TAudioBufferRecord(m_state));
    for (int32_t i = 0; i < kInitialChannels; ++i)
        parts.arrays.emplaceBack();
    parts.pointers.setSize(kInitialChannels);
    return parts;
}

void TAudioBufferPool::prefill(int32_t n)
{
    while (m_parts.stockCount() < n)
        m_parts.pushStock(makeParts());
    m_parts.setLowStockCompensation({}, n / 5);
    while (m_arrays.stockCount() < 2 * n)
        m_arrays.pushStock(makeArray());
    m_arrays.setLowStockCompensation({}, 2 * n / 5);
}

void TAudioBufferPool::prepareCurrentThread()
{
    m_parts.currentThreadStack();
    m_arrays.currentThreadStack();
}

TRetainPtr<TAudioBufferRecord> TAudioBufferPool::takeBuffer(int32_t channels)
{
    channels = std::max(channels, 0);
    TAudioBufferParts parts;
    m_parts.takeOne(parts);
    TArrayPool::TStack& arrayStack = m_arrays.currentThreadStack();
    TRetainPtr<TAudioBufferRecord> record = std::move(parts.record);
    TSampleBuffer<double>& buffer = record->buffer;
    buffer.setupFromPool(channels, m_framesPerBlock + buffer.m_reserve, parts.arrays, parts.pointers,
        [&](TRawBuffer<double, 64>& channel) { m_arrays.takeOne(channel, arrayStack); });
    buffer.m_channelCount = channels;
    buffer.m_length = m_framesPerBlock;
    record->filledFrames = 0;
    return record;
}

void TAudioBufferPool::recycle(TAudioBufferRecord* record) noexcept
{
    TAudioBufferPoolState& state = *record->m_state;
    state.releasesInFlight.fetch_add(1);
    if (state.shuttingDown.load()) {
        state.releasesInFlight.fetch_sub(1);
        delete record; // may drop the last reference of the state
        return;
    }
    state.pool.load()->recycleInto(record);
    state.releasesInFlight.fetch_sub(1);
}

// real-time: nothing is allocated; what the pools decline is freed.
void TAudioBufferPool::recycleInto(TAudioBufferRecord* record) noexcept
{
    TSampleBuffer<double>& buffer = record->buffer;
    buffer.m_channelCount = 0;
    buffer.m_length = 0;
    buffer.m_reserve = 0;
    TSampleBufferBase<double> base(std::move(static_cast<TSampleBufferBase<double>&>(buffer)));

    TArrayPool::TStack& arrayStack = m_arrays.currentThreadStack();
    // Declined arrays stay in the container; the next take frees them.
    for (TRawBuffer<double, 64>& array : base.channelArrays()) {
        if (array.isAllocated())
            m_arrays.giveBack(array, arrayStack);
    }
    base.pointerList().fillNull();

    // The parts value carries the record's one resting reference. Counting
    // it before the give-back keeps a taker on another thread from seeing
    // the record with a count that is not its own.
    record->m_refCount.store(1);
    TAudioBufferParts parts;
    parts.record = TRetainPtr<TAudioBufferRecord>::adopt(record);
    parts.arrays = std::move(base.channelArrays());
    parts.pointers = std::move(base.pointerList());
    if (!m_parts.giveBack(parts)) {
        // The pool is full: the record and its containers go.
        delete parts.record.detach();
    }
}

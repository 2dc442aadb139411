// The memory of shared buffers: aligned allocation, lengths within the
// capacity, allocation for a pool, and taking a sole buffer out of its holder.

#include "foundation/containers/shared_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using Buffer = TRetainPtr<TSharedBuffer>;

bool Aligned(const void* data)
{
    return reinterpret_cast<uintptr_t>(data) % 64 == 0;
}

// Takes buffers back and counts them.
class TKeepingPool : public ASharedBufferAllocator
{
public:
    TSharedBuffer* allocateBuffer(int32_t size) override
    {
        Buffer buffer;
        TSharedBuffer::allocate(buffer, size, this, false);
        return buffer.detach();
    }
    void recycleBuffer(TSharedBuffer* buffer) noexcept override
    {
        ++recycled;
        TSharedBuffer::destroy(buffer);
    }
    int recycled = 0;
};

TEST(SharedBufferMemory, ResizeKeepsTheMemoryWhileTheLengthFitsTheCapacity)
{
    Buffer buffer = TSharedBuffer::create(1000);
    ASSERT_TRUE(Aligned(buffer->data));
    uint8_t* const data = buffer->data;
    EXPECT_EQ(buffer->size, 1000);
    EXPECT_EQ(buffer->capacity, 1000);

    EXPECT_EQ(buffer->resizeMemory(1000, false), data);
    EXPECT_EQ(buffer->resizeMemory(10, false), data);
    EXPECT_EQ(buffer->size, 10);
    EXPECT_EQ(buffer->capacity, 1000);
    EXPECT_EQ(buffer->resizeMemory(1000, false), data);

    // Beyond the capacity: new memory, zeroed on request.
    uint8_t* grown = buffer->resizeMemory(5000, true);
    EXPECT_TRUE(Aligned(grown));
    EXPECT_EQ(buffer->size, 5000);
    EXPECT_EQ(buffer->capacity, 5000);
    int nonZero = 0;
    for (int i = 0; i < 5000; ++i)
        nonZero += grown[i] != 0;
    EXPECT_EQ(nonZero, 0);
}

TEST(SharedBufferMemory, CreateOfNothingHasNoMemory)
{
    const Buffer buffer = TSharedBuffer::create(0);
    EXPECT_EQ(buffer->data, nullptr);
    EXPECT_EQ(buffer->allocation, nullptr);
    EXPECT_EQ(buffer->size, 0);
    EXPECT_EQ(buffer->tag, -1);
}

TEST(SharedBufferMemory, AllocateMakesTheBufferPrivateAndGivesItToThePool)
{
    TKeepingPool pool;
    {
        Buffer holder = TSharedBuffer::sharedEmpty();
        TSharedBuffer* const empty = holder.get();
        uint8_t* data = TSharedBuffer::allocate(holder, 300, &pool, true);
        EXPECT_NE(holder.get(), empty); // the shared empty buffer stays as it was
        EXPECT_EQ(empty->size, 0);
        EXPECT_TRUE(Aligned(data));
        EXPECT_EQ(holder->size, 300);
        EXPECT_EQ(holder->allocator, &pool);
        EXPECT_EQ(data[299], 0);
    }
    EXPECT_EQ(pool.recycled, 1);
}

TEST(SharedBufferMemory, TakeOnlyFromTheSoleHolder)
{
    Buffer holder = TSharedBuffer::create(64);
    TSharedBuffer* const raw = holder.get();
    Buffer second = holder;
    EXPECT_EQ(TSharedBuffer::take(holder), nullptr);
    EXPECT_EQ(holder.get(), raw);
    second.reset();
    TSharedBuffer* taken = TSharedBuffer::take(holder);
    EXPECT_EQ(taken, raw);
    EXPECT_EQ(taken->referenceCount(), 0);
    EXPECT_EQ(holder.get(), TSharedBuffer::sharedEmpty().get());
    TSharedBuffer::destroy(taken);
}

TEST(SharedBufferMemory, DetachCopiesTheTagWithTheBytes)
{
    Buffer a = TSharedBuffer::create(40);
    a->tag = 9;
    a->data[39] = 5;
    Buffer b = a;
    uint8_t* const data = TSharedBuffer::writableData(b);
    ASSERT_NE(b.get(), a.get());
    EXPECT_EQ(data, b->data);
    EXPECT_EQ(b->tag, 9);
    EXPECT_EQ(b->data[39], 5);
    EXPECT_TRUE(Aligned(b->data));
}

} // namespace

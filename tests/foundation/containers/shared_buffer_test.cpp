#include "foundation/containers/shared_buffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Counts what it hands out and takes back.
class TCountingAllocator : public ASharedBufferAllocator
{
public:
    TSharedBuffer* allocateBuffer(int32_t size) override
    {
        ++allocated;
        auto* buffer = new TSharedBuffer(static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1)), size, this);
        buffer->retain();
        return buffer;
    }
    void recycleBuffer(TSharedBuffer* buffer) noexcept override
    {
        ++recycled;
        std::free(buffer->data);
        delete buffer;
    }
    int allocated = 0;
    int recycled = 0;
};

TEST(SharedBufferTest, SharedEmptyIsNeverFreed)
{
    TRetainPtr<TSharedBuffer> a = TSharedBuffer::sharedEmpty();
    const int32_t count = a->referenceCount();
    EXPECT_GE(count, 3);
    {
        TRetainPtr<TSharedBuffer> b = TSharedBuffer::sharedEmpty();
        EXPECT_EQ(a.get(), b.get());
        EXPECT_EQ(a->referenceCount(), count + 1);
    }
    EXPECT_EQ(a->referenceCount(), count);
    EXPECT_EQ(a->size, 0);
    EXPECT_EQ(a->data, nullptr);
}

TEST(SharedBufferTest, TakeMovesTheReference)
{
    TRetainPtr<TSharedBuffer> source = TSharedBuffer::create(16);
    TSharedBuffer* raw = source.get();
    TRetainPtr<TSharedBuffer> target = TSharedBuffer::create(8);
    TSharedBuffer::take(target, source);
    EXPECT_EQ(target.get(), raw);
    EXPECT_EQ(raw->referenceCount(), 1);
    EXPECT_EQ(source.get(), TSharedBuffer::sharedEmpty().get());
    TSharedBuffer::take(target, target);
    EXPECT_EQ(target.get(), raw);
}

TEST(SharedBufferTest, DetachCopiesOnlyASharedBuffer)
{
    TRetainPtr<TSharedBuffer> a = TSharedBuffer::create(4);
    std::memcpy(a->data, "abcd", 4);
    TSharedBuffer* original = a.get();
    TSharedBuffer::detach(a);
    EXPECT_EQ(a.get(), original); // not shared: unchanged

    TRetainPtr<TSharedBuffer> b = a;
    TSharedBuffer::detach(b);
    ASSERT_NE(b.get(), original);
    EXPECT_EQ(std::memcmp(b->data, "abcd", 4), 0);
    EXPECT_EQ(a->referenceCount(), 1);
    EXPECT_EQ(b->referenceCount(), 1);
}

TEST(SharedBufferTest, AllocatorMakesCopiesAndTakesBuffersBack)
{
    TCountingAllocator allocator;
    {
        TRetainPtr<TSharedBuffer> a = TRetainPtr<TSharedBuffer>::adopt(allocator.allocateBuffer(8));
        TRetainPtr<TSharedBuffer> b = a;
        TSharedBuffer::detach(b);
        EXPECT_EQ(allocator.allocated, 2);
        EXPECT_EQ(b->allocator, &allocator);
    }
    EXPECT_EQ(allocator.recycled, 2);
}

TEST(SharedBufferTest, DefaultFileBufferCanBeReplaced)
{
    TRetainPtr<TSharedBuffer> standard = DefaultFileBuffer();
    EXPECT_NE(standard.get(), nullptr);
    EXPECT_EQ(DefaultFileBuffer().get(), standard.get());
    TRetainPtr<TSharedBuffer> own = TSharedBuffer::create(0);
    SetDefaultFileBufferOverride(own);
    EXPECT_EQ(DefaultFileBuffer().get(), own.get());
    SetDefaultFileBufferOverride({});
    EXPECT_EQ(DefaultFileBuffer().get(), standard.get());
}

} // namespace

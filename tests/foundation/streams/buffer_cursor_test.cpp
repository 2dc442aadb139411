#include "foundation/streams/buffer_cursor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TRetainPtr<TSharedBuffer> BufferWith(const char* bytes)
{
    const auto size = int32_t(std::strlen(bytes));
    TRetainPtr<TSharedBuffer> buffer = TSharedBuffer::create(size);
    std::memcpy(buffer->data, bytes, std::size_t(size));
    return buffer;
}

void ExpectEmpty(const TBufferCursor& cursor)
{
    EXPECT_EQ(cursor.data(), nullptr);
    EXPECT_EQ(cursor.position(), 0);
    EXPECT_EQ(cursor.last(), -1);
    EXPECT_EQ(cursor.size(), 0);
    EXPECT_FALSE(cursor.isWritable());
    EXPECT_NE(cursor.buffer().get(), nullptr); // never without a buffer
}

TEST(BufferCursorTest, DefaultIsEmptyOnTheSharedEmptyBuffer)
{
    TBufferCursor cursor;
    ExpectEmpty(cursor);
    EXPECT_EQ(cursor.buffer().get(), TSharedBuffer::sharedEmpty().get());
}

TEST(BufferCursorTest, ExternalMemoryIsReadOnlyAndNeverCopied)
{
    uint8_t memory[100] = {};
    TBufferCursor cursor(memory, 100);
    EXPECT_EQ(cursor.position(), 0);
    EXPECT_EQ(cursor.last(), 99);
    EXPECT_EQ(cursor.size(), 100);
    EXPECT_FALSE(cursor.isWritable());
    EXPECT_EQ(cursor.buffer().get(), DefaultFileBuffer().get());
    EXPECT_EQ(cursor.writePointer(), memory);

    ExpectEmpty(TBufferCursor(memory, 0));
    ExpectEmpty(TBufferCursor(memory, -5));
}

TEST(BufferCursorTest, OverABufferTakesItsReference)
{
    TRetainPtr<TSharedBuffer> buffer = BufferWith("abcdef");
    TSharedBuffer* raw = buffer.get();
    TBufferCursor cursor(buffer);
    EXPECT_EQ(buffer.get(), TSharedBuffer::sharedEmpty().get());
    EXPECT_EQ(cursor.buffer().get(), raw);
    EXPECT_EQ(raw->referenceCount(), 1);
    EXPECT_EQ(cursor.data(), raw->data);
    EXPECT_EQ(cursor.last(), 5);
    EXPECT_EQ(cursor.size(), 6);
    EXPECT_TRUE(cursor.isWritable());
}

TEST(BufferCursorTest, PositionWordIsHeldInsideTheBuffer)
{
    struct TCase
    {
        int32_t position;
        int32_t last;
        int32_t expectedPosition;
        int32_t expectedLast;
    };
    const TCase cases[] = {
        {2, 4, 2, 4},
        {0, 5, 0, 5},
        {6, 5, 6, 5}, // at the end of the window
        {3, 99, 3, 5}, // a window past the buffer ends at its last byte
        {50, 99, 6, 5},
        {-4, 3, 0, 3},
        {0, -7, 0, -1},
    };
    for (const TCase& c : cases) {
        TRetainPtr<TSharedBuffer> buffer = BufferWith("abcdef");
        const uint64_t word = (uint64_t(uint32_t(c.last)) << 32) | uint32_t(c.position);
        TBufferCursor cursor(buffer, word);
        EXPECT_EQ(cursor.position(), c.expectedPosition) << c.position << "," << c.last;
        EXPECT_EQ(cursor.last(), c.expectedLast) << c.position << "," << c.last;
        EXPECT_EQ(cursor.size(), 6);
    }
}

TEST(BufferCursorTest, MoveLeavesTheSourceEmpty)
{
    TRetainPtr<TSharedBuffer> buffer = BufferWith("xyz");
    TSharedBuffer* raw = buffer.get();
    TBufferCursor source(buffer);
    TBufferCursor target;
    target = std::move(source);
    ExpectEmpty(source);
    EXPECT_EQ(target.buffer().get(), raw);
    EXPECT_EQ(target.last(), 2);
    EXPECT_EQ(raw->referenceCount(), 1);

    TBufferCursor constructed(std::move(target));
    ExpectEmpty(target);
    EXPECT_EQ(constructed.size(), 3);
}

TEST(BufferCursorTest, WritePointerCopiesASharedBuffer)
{
    TRetainPtr<TSharedBuffer> buffer = BufferWith("abcd");
    TRetainPtr<TSharedBuffer> otherHolder = buffer;
    TBufferCursor cursor(buffer, uint64_t(3) << 32 | 1);
    uint8_t* write = cursor.writePointer();
    ASSERT_NE(cursor.buffer().get(), otherHolder.get());
    EXPECT_EQ(write, cursor.buffer()->data + 1);
    EXPECT_EQ(cursor.data(), cursor.buffer()->data);
    *write = 'X';
    EXPECT_EQ(std::memcmp(otherHolder->data, "abcd", 4), 0);
    EXPECT_EQ(std::memcmp(cursor.data(), "aXcd", 4), 0);
    // Now private: no second copy.
    EXPECT_EQ(cursor.writePointer(), write);
}

TEST(BufferCursorTest, RewindReleaseDetach)
{
    TRetainPtr<TSharedBuffer> buffer = BufferWith("abcdef");
    TSharedBuffer* raw = buffer.get();
    TBufferCursor cursor(buffer, uint64_t(2) << 32 | 1);
    cursor.rewind();
    EXPECT_EQ(cursor.position(), 0);
    EXPECT_EQ(cursor.last(), 5);

    TRetainPtr<TSharedBuffer> out;
    cursor.detachBuffer(out);
    EXPECT_EQ(out.get(), raw);
    EXPECT_EQ(raw->referenceCount(), 1);
    ExpectEmpty(cursor);

    TBufferCursor again(out);
    again.release();
    ExpectEmpty(again);
    EXPECT_EQ(again.buffer().get(), TSharedBuffer::sharedEmpty().get());
}

} // namespace

#include "foundation/streams/buffer_cursor.h"

#include <algorithm>
#include <utility>

TBufferCursor::TBufferCursor()
    : m_buffer(TSharedBuffer::sharedEmpty())
{
}

TBufferCursor::TBufferCursor(uint8_t* data, int32_t size)
    : m_buffer(DefaultFileBuffer())
{
    if (size <= 0 || !data)
        return;
    m_data = data;
    m_last = size - 1;
    m_size = size;
}

TBufferCursor::TBufferCursor(TRetainPtr<TSharedBuffer>& buffer)
    : m_buffer(TSharedBuffer::sharedEmpty())
{
    TSharedBuffer::take(m_buffer, buffer);
    setWholeBuffer();
}

TBufferCursor::TBufferCursor(TRetainPtr<TSharedBuffer>& buffer, uint64_t positionWord)
    : TBufferCursor(buffer)
{
    // The word comes from another cursor's state; a window past the end of
    // this buffer would let reads run off it, so it is held inside.
    const auto position = int32_t(uint32_t(positionWord));
    const auto last = int32_t(uint32_t(positionWord >> 32));
    m_last = std::clamp(last, int32_t(-1), m_size - 1);
    m_position = std::clamp(position, int32_t(0), m_last + 1);
}

TBufferCursor::TBufferCursor(TBufferCursor&& other) noexcept
    : m_buffer(TSharedBuffer::sharedEmpty())
{
    *this = std::move(other);
}

TBufferCursor& TBufferCursor::operator=(TBufferCursor&& other) noexcept
{
    if (this == &other)
        return *this;
    TSharedBuffer::take(m_buffer, other.m_buffer);
    m_data = other.m_data;
    m_position = other.m_position;
    m_last = other.m_last;
    m_size = other.m_size;
    m_writable = other.m_writable;
    other.clearWindow();
    return *this;
}

void TBufferCursor::release()
{
    m_buffer = TSharedBuffer::sharedEmpty();
    clearWindow();
}

void TBufferCursor::rewind()
{
    m_position = 0;
    m_last = m_size - 1;
}

void TBufferCursor::detachBuffer(TRetainPtr<TSharedBuffer>& out)
{
    TSharedBuffer::take(out, m_buffer);
    clearWindow();
}

uint8_t* TBufferCursor::writePointer()
{
    if (m_writable && m_buffer->referenceCount() > 1) {
        TSharedBuffer::detach(m_buffer);
        m_data = m_buffer->data;
    }
    return m_data + m_position;
}

void TBufferCursor::setWholeBuffer()
{
    m_data = m_buffer->data;
    m_size = m_buffer->size;
    m_position = 0;
    m_last = m_size - 1;
    m_writable = true;
}

void TBufferCursor::clearWindow() noexcept
{
    m_data = nullptr;
    m_position = 0;
    m_last = -1;
    m_size = 0;
    m_writable = false;
}

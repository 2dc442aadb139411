#pragma once

// TBufferCursor: a window on a reference-counted byte buffer, the buffer of
// the buffered file classes. It always refers to some buffer (the shared
// empty one when it has none). The window runs from data to data + last;
// position is the current offset in it. One thread at a time (the owning
// file's lock).

#include "foundation/containers/shared_buffer.h"

#include <cstdint>

class TBufferCursor
{
public:
    // Empty: data null, position 0, last -1, size 0, not writable.
    TBufferCursor();
    // External memory, read through the default file buffer; not writable.
    // A negative size gives an empty window.
    TBufferCursor(uint8_t* data, int32_t size);
    // Takes over buffer's reference (buffer then refers to the shared empty
    // buffer); the window is the whole buffer; writable.
    explicit TBufferCursor(TRetainPtr<TSharedBuffer>& buffer);
    // As above with the window given as one word: position in the low half,
    // last in the high half. Both are held inside the buffer.
    TBufferCursor(TRetainPtr<TSharedBuffer>& buffer, uint64_t positionWord);

    TBufferCursor(const TBufferCursor&) = delete;
    TBufferCursor& operator=(const TBufferCursor&) = delete;
    // The other cursor is left empty.
    TBufferCursor(TBufferCursor&& other) noexcept;
    TBufferCursor& operator=(TBufferCursor&& other) noexcept;
    ~TBufferCursor() = default;

    // Refers to the shared empty buffer again and empties the window.
    void release();
    // Position 0 and the whole buffer as the window.
    void rewind();
    // Empties the cursor and hands its buffer reference to out.
    void detachBuffer(TRetainPtr<TSharedBuffer>& out);
    // data + position; a writable cursor first gets a private copy of a
    // shared buffer, so that other holders keep their bytes.
    uint8_t* writePointer();

    const TRetainPtr<TSharedBuffer>& buffer() const noexcept { return m_buffer; }
    uint8_t* data() const noexcept { return m_data; }
    int32_t position() const noexcept { return m_position; }
    int32_t last() const noexcept { return m_last; }
    int32_t size() const noexcept { return m_size; }
    bool isWritable() const noexcept { return m_writable; }

private:
    void setWholeBuffer();
    void clearWindow() noexcept;

    TRetainPtr<TSharedBuffer> m_buffer;
    uint8_t* m_data = nullptr;
    int32_t m_position = 0;
    int32_t m_last = -1;
    int32_t m_size = 0;
    bool m_writable = false;
};

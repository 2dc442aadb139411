#pragma once

#include "base/text_codec.h"
#include "base/types.h"

// A growable block of raw bytes on the C heap with a fill position (how much
// of the block is in use, also the read position of `get`) and a growth step
// by which appends enlarge the block. Invariant: fillSize <= memSize, and
// memSize is 0 whenever there is no block.
namespace Halvorn {

class String;
class StringRef;

class ByteBuffer
{
public:
    static constexpr uint32 kDefaultDelta = 4096;

    ByteBuffer() = default;
    explicit ByteBuffer(uint32 size);
    ByteBuffer(uint32 size, uint8 byte);
    ByteBuffer(const void* bytes, uint32 size);
    ByteBuffer(const ByteBuffer& other);
    ByteBuffer& operator=(const ByteBuffer& other);
    virtual ~ByteBuffer();

    // Narrow text in `codePage` to UTF-16, and back; an empty buffer is done at once.
    virtual bool toWideString(uint32 codePage);
    virtual bool toMultibyteString(uint32 codePage);

    // Equal block sizes and equal bytes over the whole block.
    bool operator==(const ByteBuffer& other) const;

    uint8* data() { return m_data; }
    const uint8* data() const { return m_data; }
    uint32 getSize() const { return m_memSize; }
    uint32 getFill() const { return m_fillSize; }
    uint32 getDelta() const { return m_delta; }
    void setDelta(uint32 delta) { m_delta = delta; }

    // Resizes the block to exactly n bytes; true when it now has n bytes. A
    // failed resize keeps the block and its contents.
    bool setSize(uint32 n);
    bool grow(uint32 n);
    bool setFillSize(uint32 n);
    bool truncateToFillSize();
    void fillUp(uint8 byte);

    bool put(const void* bytes, uint32 n);
    bool put(char8 c);
    bool put(uint8 c);
    bool put(char16 c);
    bool put(const char8* text);
    bool put(const char16* text);
    // The wide text of `text` with its terminating zero (length * 2 + 2 bytes).
    bool put(const StringRef& text);

    bool prepend(char8 c);
    bool prepend(char16 c);
    bool prependString(const char8* text);
    bool prependString(const char16* text);

    // n > 0 inserts n bytes at the start; n < 0 removes -n bytes from the start.
    bool shiftStart(int32 n);
    bool shiftAt(uint32 position, int32 n);
    // Moves the whole block by n bytes and sets the vacated bytes to `byte`.
    void shiftBytes(int32 n, uint8 byte);
    bool copy(uint32 from, uint32 to, uint32 n);
    // Reads from the fill position on and advances it; returns the bytes copied.
    uint32 get(void* destination, uint32 n);
    // Byte `index`, or a shared zero byte past the block.
    const uint8* at(uint32 index) const;

    // Reverses the byte order inside every whole unit of 2, 4 or 8 bytes.
    bool swap(int16 unitSize);
    static bool swap(void* items, int32 count, int16 unitSize);

    void take(ByteBuffer& other);
    // Hands the block to the caller (free it with free()) and leaves the buffer empty.
    void* detach();

    bool toHexString(String& result) const;
    bool fromHexString(const char8* text);

private:
    uint32 effectiveDelta();
    // Makes room for `added` more bytes after the fill position.
    bool reserveForAppend(uint32 added);
    bool insertAt(uint32 position, const void* bytes, uint32 n);

    uint8* m_data = nullptr;
    uint32 m_memSize = 0;
    uint32 m_fillSize = 0;
    uint32 m_delta = kDefaultDelta;
};

} // namespace Halvorn

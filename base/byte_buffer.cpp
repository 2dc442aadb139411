#include "base/byte_buffer.h"

#include "base/string.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Halvorn {

namespace {

const uint8 kSharedZero = 0;

uint32 wideLength(const char16* text)
{
    uint32 n = 0;
    while (text[n])
        ++n;
    return n;
}

int hexValue(char8 c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

char8 hexDigit(uint32 nibble)
{
    return nibble < 10 ? char8('0' + nibble) : char8('A' + nibble - 10);
}

} // namespace

ByteBuffer::ByteBuffer(uint32 size)
{
    setSize(size);
}

ByteBuffer::ByteBuffer(uint32 size, uint8 byte)
{
    if (setSize(size) && m_data)
        std::memset(m_data, byte, m_memSize);
}

ByteBuffer::ByteBuffer(const void* bytes, uint32 size)
{
    if (bytes && setSize(size) && m_data) {
        std::memcpy(m_data, bytes, size);
        m_fillSize = size;
    } else {
        setSize(0);
    }
}

ByteBuffer::ByteBuffer(const ByteBuffer& other) : m_delta(other.m_delta)
{
    if (setSize(other.m_memSize) && m_data) {
        std::memcpy(m_data, other.m_data, m_memSize);
        m_fillSize = other.m_fillSize;
    }
}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other)
{
    if (this == &other)
        return *this;
    if (setSize(other.m_memSize)) {
        if (m_data)
            std::memcpy(m_data, other.m_data, m_memSize);
        m_fillSize = other.m_fillSize;
        m_delta = other.m_delta;
    }
    return *this;
}

ByteBuffer::~ByteBuffer()
{
    std::free(m_data);
}

bool ByteBuffer::operator==(const ByteBuffer& other) const
{
    return m_memSize == other.m_memSize && (m_memSize == 0 || std::memcmp(m_data, other.m_data, m_memSize) == 0);
}

uint32 ByteBuffer::effectiveDelta()
{
    if (m_delta == 0)
        m_delta = kDefaultDelta;
    return m_delta;
}

bool ByteBuffer::setSize(uint32 n)
{
    if (n == m_memSize)
        return true;
    if (n == 0) {
        std::free(m_data);
        m_data = nullptr;
        m_memSize = 0;
        m_fillSize = 0;
        return true;
    }
    uint8* block = nullptr;
    if (!m_data) {
        block = static_cast<uint8*>(std::malloc(n));
    } else {
        block = static_cast<uint8*>(std::realloc(m_data, n));
        if (!block) {
            block = static_cast<uint8*>(std::malloc(n));
            if (block) {
                std::memcpy(block, m_data, std::min(m_memSize, n));
                std::free(m_data);
            }
        }
    }
    if (!block)
        return false; // the old block, if any, is still ours
    m_data = block;
    m_memSize = n;
    m_fillSize = std::min(m_fillSize, m_memSize);
    return true;
}

bool ByteBuffer::grow(uint32 n)
{
    if (m_memSize >= n)
        return true;
    const uint64 step = effectiveDelta();
    const uint64 rounded = (uint64(n) + step - 1) / step * step;
    if (rounded > std::numeric_limits<uint32>::max())
        return false;
    return setSize(uint32(rounded));
}

bool ByteBuffer::reserveForAppend(uint32 added)
{
    if (added > std::numeric_limits<uint32>::max() - m_fillSize)
        return false;
    return grow(m_fillSize + added);
}

bool ByteBuffer::setFillSize(uint32 n)
{
    if (n > m_memSize)
        return false;
    m_fillSize = n;
    return true;
}

bool ByteBuffer::truncateToFillSize()
{
    return m_memSize > m_fillSize ? setSize(m_fillSize) : true;
}

void ByteBuffer::fillUp(uint8 byte)
{
    if (m_data && m_memSize > m_fillSize)
        std::memset(m_data + m_fillSize, byte, m_memSize - m_fillSize);
}

bool ByteBuffer::put(const void* bytes, uint32 n)
{
    if (!bytes || !reserveForAppend(n))
        return false;
    if (n > 0) {
        std::memcpy(m_data + m_fillSize, bytes, n);
        m_fillSize += n;
    }
    return true;
}

bool ByteBuffer::put(char8 c)
{
    return put(&c, 1);
}

bool ByteBuffer::put(uint8 c)
{
    return put(&c, 1);
}

bool ByteBuffer::put(char16 c)
{
    return put(&c, 2);
}

bool ByteBuffer::put(const char8* text)
{
    return text && put(static_cast<const void*>(text), uint32(std::strlen(text)));
}

bool ByteBuffer::put(const char16* text)
{
    return text && put(static_cast<const void*>(text), wideLength(text) * 2);
}

bool ByteBuffer::put(const StringRef& text)
{
    // A narrow view has no wide buffer to copy from: go through a wide copy.
    String wide(text);
    const char16* units = wide.wideText();
    const uint32 n = uint32(wide.isWide() ? wide.length() : 0);
    return put(static_cast<const void*>(units), n * 2 + 2);
}

bool ByteBuffer::insertAt(uint32 position, const void* bytes, uint32 n)
{
    if (position > m_fillSize || !reserveForAppend(n))
        return false;
    std::memmove(m_data + position + n, m_data + position, m_fillSize - position);
    if (bytes)
        std::memcpy(m_data + position, bytes, n);
    m_fillSize += n;
    return true;
}

bool ByteBuffer::prepend(char8 c)
{
    return insertAt(0, &c, 1);
}

bool ByteBuffer::prepend(char16 c)
{
    return insertAt(0, &c, 2);
}

bool ByteBuffer::prependString(const char8* text)
{
    if (!text || !*text)
        return false;
    return insertAt(0, text, uint32(std::strlen(text)));
}

bool ByteBuffer::prependString(const char16* text)
{
    if (!text || !*text)
        return false;
    return insertAt(0, text, wideLength(text) * 2);
}

bool ByteBuffer::shiftStart(int32 n)
{
    return shiftAt(0, n);
}

bool ByteBuffer::shiftAt(uint32 position, int32 n)
{
    if (position > m_fillSize)
        return false;
    if (n > 0)
        return insertAt(position, nullptr, uint32(n));
    if (n == 0)
        return true;
    const uint32 removed = uint32(-int64(n));
    // Only bytes that are there can be removed.
    if (removed >= m_fillSize || removed > m_fillSize - position)
        return false;
    std::memmove(m_data + position, m_data + position + removed, m_fillSize - position - removed);
    m_fillSize -= removed;
    return true;
}

void ByteBuffer::shiftBytes(int32 n, uint8 byte)
{
    if (!m_data || n == 0)
        return;
    const uint64 distance = n > 0 ? uint64(n) : uint64(-int64(n));
    if (distance >= m_memSize) {
        std::memset(m_data, byte, m_memSize);
        return;
    }
    const uint32 d = uint32(distance);
    if (n > 0) {
        std::memmove(m_data + d, m_data, m_memSize - d);
        std::memset(m_data, byte, d);
    } else {
        std::memmove(m_data, m_data + d, m_memSize - d);
        std::memset(m_data + m_memSize - d, byte, d);
    }
}

bool ByteBuffer::copy(uint32 from, uint32 to, uint32 n)
{
    if (n == 0 || from > m_memSize || n > m_memSize - from)
        return false;
    if (uint64(to) + n > std::numeric_limits<uint32>::max())
        return false;
    if (to + n > m_memSize && !setSize(to + n))
        return false;
    // memmove copies overlapping ranges as through a temporary block.
    std::memmove(m_data + to, m_data + from, n);
    return true;
}

uint32 ByteBuffer::get(void* destination, uint32 n)
{
    if (!destination || !m_data)
        return 0;
    const uint32 count = std::min(n, m_memSize - m_fillSize);
    if (count > 0) {
        std::memcpy(destination, m_data + m_fillSize, count);
        m_fillSize += count;
    }
    return count;
}

const uint8* ByteBuffer::at(uint32 index) const
{
    return index < m_memSize ? m_data + index : &kSharedZero;
}

bool ByteBuffer::swap(int16 unitSize)
{
    if (unitSize != 2 && unitSize != 4 && unitSize != 8)
        return false;
    return swap(m_data, int32(m_memSize / uint32(unitSize)), unitSize);
}

bool ByteBuffer::swap(void* items, int32 count, int16 unitSize)
{
    if (unitSize != 2 && unitSize != 4 && unitSize != 8)
        return false;
    if (!items || count <= 0)
        return true;
    auto* bytes = static_cast<uint8*>(items);
    for (int32 i = 0; i < count; ++i, bytes += unitSize)
        std::reverse(bytes, bytes + unitSize);
    return true;
}

void ByteBuffer::take(ByteBuffer& other)
{
    if (this == &other)
        return;
    std::free(m_data);
    m_data = other.m_data;
    m_memSize = other.m_memSize;
    m_fillSize = other.m_fillSize;
    other.m_data = nullptr;
    other.m_memSize = 0;
    other.m_fillSize = 0;
}

void* ByteBuffer::detach()
{
    void* block = m_data;
    m_data = nullptr;
    m_memSize = 0;
    m_fillSize = 0;
    return block;
}

bool ByteBuffer::toHexString(String& result) const
{
    if (!m_data || m_memSize == 0 || m_memSize > (std::numeric_limits<uint32>::max() - 1) / 2)
        return false;
    auto* text = static_cast<char8*>(std::malloc(size_t(m_memSize) * 2 + 1));
    if (!text)
        return false;
    for (uint32 i = 0; i < m_memSize; ++i) {
        text[2 * i] = hexDigit(m_data[i] >> 4);
        text[2 * i + 1] = hexDigit(m_data[i] & 0x0F);
    }
    text[size_t(m_memSize) * 2] = 0;
    result.adoptBuffer(text, false);
    return true;
}

bool ByteBuffer::fromHexString(const char8* text)
{
    m_fillSize = 0;
    const size_t length = text ? std::strlen(text) : 0;
    if (length == 0 || length % 2 != 0 || length / 2 > std::numeric_limits<uint32>::max())
        return false;
    const uint32 count = uint32(length / 2);
    for (size_t i = 0; i < length; ++i) {
        if (hexValue(text[i]) < 0)
            return false;
    }
    if (!setSize(count))
        return false;
    for (uint32 i = 0; i < count; ++i)
        m_data[i] = uint8(hexValue(text[2 * i]) << 4 | hexValue(text[2 * i + 1]));
    m_fillSize = count;
    return true;
}

bool ByteBuffer::toWideString(uint32 codePage)
{
    if (m_fillSize == 0)
        return true;
    if (m_data[m_fillSize - 1] != 0 && !put(char8(0)))
        return false;
    const int32 units = int32(m_fillSize); // narrow units, terminator included
    auto* wide = static_cast<char16*>(std::malloc(size_t(units) * 2));
    if (!wide)
        return false;
    const int32 converted = convertNarrowToWide(codePage, reinterpret_cast<const char8*>(m_data), units, wide, units);
    if (converted <= 0) {
        std::free(wide);
        return false;
    }
    std::free(m_data);
    m_data = reinterpret_cast<uint8*>(wide);
    m_memSize = uint32(units) * 2;
    m_fillSize = uint32(converted - 1) * 2;
    return true;
}

bool ByteBuffer::toMultibyteString(uint32 codePage)
{
    if (m_fillSize == 0)
        return true;
    m_fillSize &= ~1u; // whole UTF-16 units only
    const auto* units = reinterpret_cast<const char16*>(m_data);
    if ((m_fillSize == 0 || units[m_fillSize / 2 - 1] != 0) && !put(char16(0)))
        return false;
    units = reinterpret_cast<const char16*>(m_data);
    const int32 count = int32(m_fillSize / 2);
    // UTF-8 may need more bytes than the UTF-16 block holds: ask first.
    const int32 needed = convertWideToNarrow(codePage, units, count, nullptr, 0);
    if (needed <= 0)
        return false;
    const uint32 size = std::max(m_memSize, uint32(needed));
    auto* narrow = static_cast<char8*>(std::malloc(size));
    if (!narrow)
        return false;
    const int32 converted = convertWideToNarrow(codePage, units, count, narrow, needed);
    if (converted <= 0) {
        std::free(narrow);
        return false;
    }
    std::free(m_data);
    m_data = reinterpret_cast<uint8*>(narrow);
    m_memSize = size;
    m_fillSize = uint32(converted - 1);
    return true;
}

} // namespace Halvorn

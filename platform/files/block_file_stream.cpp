#include "platform/files/block_file_stream.h"

#include <algorithm>
#include <cstring>

namespace Halvorn::FS {

BlockFileStream::BlockFileStream(std::shared_ptr<IFileStream> inner, uint64_t blockSize)
    : m_inner(std::move(inner))
    , m_data(blockSize, 0)
    , m_blockSize(blockSize)
    , m_writable(m_inner->openMode() & Write)
    , m_readable(m_inner->openMode() & Read)
{
    if (!m_inner->isGood())
        return;
    const int64_t remembered = m_inner->tell();
    if (!m_inner->seek(0, 2))
        return;
    const int64_t end = m_inner->tell();
    if (end == -1 || !m_inner->seekTo(static_cast<uint64_t>(remembered)))
        return;
    m_size = static_cast<uint64_t>(end);
    m_innerAt = remembered;
}

bool BlockFileStream::placeInner(uint64_t position, InnerUse use)
{
    const bool sameDirection =
        m_innerUse == InnerUse::Placed || (m_innerUse == use && use != InnerUse::Placed);
    if (m_innerAt == static_cast<int64_t>(position) && sameDirection) {
        if (use != InnerUse::Placed)
            m_innerUse = use;
        return true;
    }
    m_innerAt = -1;
    if (!m_inner->seekTo(position))
        return false;
    m_innerAt = static_cast<int64_t>(position);
    m_innerUse = use;
    return true;
}

BlockFileStream::~BlockFileStream()
{
    close();
}

void BlockFileStream::load()
{
    if (m_prepared)
        return;
    m_prepared = true;
    m_valid = 0;
    // A write-only stream cannot read; asking would only set its error flag.
    if (m_readable && blockStart() < m_size && placeInner(blockStart(), InnerUse::Reading)) {
        m_valid = m_inner->read(m_data.data(), std::min(m_blockSize, m_size - blockStart()));
        m_innerAt = m_inner->isGood() ? static_cast<int64_t>(blockStart() + m_valid) : -1;
    }
    // What lies past the file's data reads as zeros, as a hole in the file would.
    std::fill(m_data.begin() + static_cast<ptrdiff_t>(m_valid), m_data.end(), 0);
}

bool BlockFileStream::writeBack()
{
    bool good = true;
    if (m_dirty) {
        const uint64_t count = m_dirtyEnd - m_dirtyBegin;
        good = placeInner(blockStart() + m_dirtyBegin, InnerUse::Writing) &&
               m_inner->write(m_data.data() + m_dirtyBegin, count) == count && m_inner->isGood();
        // Appending streams write at the end whatever the position.
        m_innerAt = good && !(m_inner->openMode() & Append) ? static_cast<int64_t>(blockStart() + m_dirtyEnd) : -1;
    }
    m_valid = 0;
    m_dirty = false;
    m_prepared = false;
    return good;
}

void BlockFileStream::endOfBlock()
{
    if (m_offset != m_blockSize)
        return;
    writeBack();
    ++m_blockIndex;
    m_offset = 0;
}

void BlockFileStream::growSize()
{
    if (m_writable && m_position > m_size)
        m_size = m_position;
}

int32_t BlockFileStream::getChar()
{
    load();
    if (m_offset >= m_valid)
        return -1;
    const uint8_t byte = m_data[m_offset];
    ++m_offset;
    ++m_position;
    endOfBlock();
    growSize();
    return byte;
}

bool BlockFileStream::ungetChar(uint8_t byte)
{
    if (m_valid == 0 || m_offset == 0)
        return false;
    --m_offset;
    --m_position;
    m_data[m_offset] = byte;
    return true;
}

uint64_t BlockFileStream::read(void* destination, uint64_t count)
{
    auto* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    while (done < count) {
        load();
        const uint64_t available = m_valid > m_offset ? m_valid - m_offset : 0;
        if (available == 0)
            break;
        const uint64_t n = std::min(count - done, available);
        std::memcpy(out + done, m_data.data() + m_offset, n);
        done += n;
        m_offset += n;
        m_position += n;
        endOfBlock();
    }
    growSize();
    return done;
}

uint64_t BlockFileStream::write(const void* source, uint64_t count)
{
    const auto* in = static_cast<const uint8_t*>(source);
    uint64_t done = 0;
    while (done < count) {
        load();
        const uint64_t n = std::min(count - done, m_blockSize - m_offset);
        std::memcpy(m_data.data() + m_offset, in + done, n);
        m_dirtyBegin = m_dirty ? std::min(m_dirtyBegin, m_offset) : m_offset;
        m_dirtyEnd = m_dirty ? std::max(m_dirtyEnd, m_offset + n) : m_offset + n;
        m_dirty = true;
        done += n;
        m_offset += n;
        m_position += n;
        m_valid = std::max(m_valid, m_offset);
        endOfBlock();
        growSize();
    }
    return count;
}

bool BlockFileStream::putChar(uint8_t byte)
{
    write(&byte, 1);
    return true;
}

bool BlockFileStream::seekTo(uint64_t p)
{
    bool good = true;
    if (p / m_blockSize != m_blockIndex) {
        good = writeBack();
        m_blockIndex = p / m_blockSize;
        good = placeInner(blockStart(), InnerUse::Placed) && good;
    }
    m_position = p;
    m_offset = p % m_blockSize;
    growSize();
    return good;
}

bool BlockFileStream::seek(int64_t offset, int32_t origin)
{
    const int64_t base = origin == 0 ? 0 : origin == 1 ? static_cast<int64_t>(m_position) : static_cast<int64_t>(m_size);
    const int64_t target = base + offset;
    if (target < 0)
        return false;
    return seekTo(static_cast<uint64_t>(target));
}

bool BlockFileStream::atEnd() const
{
    return m_inner->atEnd() || (!m_writable && m_position >= m_size);
}

int32_t BlockFileStream::flush()
{
    writeBack();
    return m_inner->flush();
}

void BlockFileStream::close()
{
    if (!m_inner->isOpen())
        return;
    writeBack();
    m_inner->flush();
    m_inner->close();
}

} // namespace Halvorn::FS

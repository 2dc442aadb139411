#pragma once

#include "platform/files/file_stream.h"

#include <memory>
#include <vector>

namespace Halvorn::FS {

// Reads and writes a file in whole blocks of a multiple of the sector size.
// Invariant: blockIndex == position / blockSize, offset == position % blockSize.
// Only the bytes actually written in a block go back to the file, so a byte
// pushed back with ungetChar or a part of the block that a write-only stream
// could not read never overwrites the file.
class BlockFileStream final : public IFileStream
{
public:
    BlockFileStream(std::shared_ptr<IFileStream> inner, uint64_t blockSize);
    ~BlockFileStream() override;
    BlockFileStream(const BlockFileStream&) = delete;
    BlockFileStream& operator=(const BlockFileStream&) = delete;

    int32_t getChar() override;
    bool ungetChar(uint8_t byte) override;
    uint64_t read(void* destination, uint64_t count) override;
    bool putChar(uint8_t byte) override;
    uint64_t write(const void* source, uint64_t count) override;
    bool seek(int64_t offset, int32_t origin) override;
    bool seekTo(uint64_t offset) override;
    int64_t tell() override { return static_cast<int64_t>(m_position); }
    int openMode() const override { return m_inner->openMode(); }
    bool isOpen() const override { return m_inner->isOpen(); }
    bool atEnd() const override;
    bool isGood() const override { return m_inner->isGood(); }
    int32_t flush() override;
    void close() override;

    uint64_t blockSize() const noexcept { return m_blockSize; }

private:
    uint64_t blockStart() const noexcept { return m_blockIndex * m_blockSize; }
    void load();
    bool writeBack();
    void endOfBlock();
    void growSize();
    enum class InnerUse { Placed, Reading, Writing };
    bool placeInner(uint64_t position, InnerUse use);

    std::shared_ptr<IFileStream> m_inner;
    std::vector<uint8_t> m_data;
    uint64_t m_blockSize;
    uint64_t m_valid = 0;  // bytes at the block's start that hold file data
    uint64_t m_offset = 0; // position inside the block
    bool m_dirty = false;
    uint64_t m_dirtyBegin = 0; // written bytes of the block: [begin, end)
    uint64_t m_dirtyEnd = 0;
    bool m_prepared = false; // the block was loaded (or found past the end)
    bool m_writable;
    bool m_readable;
    uint64_t m_position = 0;
    uint64_t m_size = 0;
    uint64_t m_blockIndex = 0;
    // Where the inner stream stands, so that sequential blocks need no seek
    // (a seek drops the runtime's read buffer); -1 when not known.
    int64_t m_innerAt = -1;
    // The runtime needs a seek between reading and writing, so a change of
    // direction always seeks.
    InnerUse m_innerUse = InnerUse::Placed;
};

} // namespace Halvorn::FS

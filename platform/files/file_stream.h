#pragma once

// Byte streams over local files. One thread at a time uses a stream.

#include <cstdint>

namespace Halvorn::FS {

enum OpenMode : int {
    Append = 1,
    Read = 8,
    Write = 16,
    Truncate = 32,
};

class IFileStream
{
public:
    virtual ~IFileStream() = default; // closes the stream

    // The next byte as 0 to 255, or -1 at the end or on error.
    virtual int32_t getChar() = 0;
    virtual bool ungetChar(uint8_t byte) = 0;
    virtual uint64_t read(void* destination, uint64_t count) = 0;
    virtual bool putChar(uint8_t byte) = 0;
    virtual uint64_t write(const void* source, uint64_t count) = 0;
    // origin 0 start, 1 current position, anything else the end.
    virtual bool seek(int64_t offset, int32_t origin) = 0;
    virtual bool seekTo(uint64_t offset) = 0;
    // -1 on failure.
    virtual int64_t tell() = 0;
    virtual int openMode() const = 0;
    virtual bool isOpen() const = 0;
    virtual bool atEnd() const = 0;
    // Open and no error recorded.
    virtual bool isGood() const = 0;
    // 0 on success.
    virtual int32_t flush() = 0;
    virtual void close() = 0;
};

} // namespace Halvorn::FS

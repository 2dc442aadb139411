#pragma once

#include "platform/files/file_stream.h"

#include <cstdio>
#include <string>

namespace Halvorn::FS {

// A stream over the C runtime's buffered file.
class StdioFileStream final : public IFileStream
{
public:
    // mode: OpenMode bits; a combination outside the mode table opens nothing.
    StdioFileStream(const std::string& nativePath, int mode);
    ~StdioFileStream() override;
    StdioFileStream(const StdioFileStream&) = delete;
    StdioFileStream& operator=(const StdioFileStream&) = delete;

    int32_t getChar() override;
    bool ungetChar(uint8_t byte) override;
    uint64_t read(void* destination, uint64_t count) override;
    bool putChar(uint8_t byte) override;
    uint64_t write(const void* source, uint64_t count) override;
    bool seek(int64_t offset, int32_t origin) override;
    bool seekTo(uint64_t offset) override;
    int64_t tell() override;
    int openMode() const override { return m_mode; }
    bool isOpen() const override { return m_file != nullptr; }
    bool atEnd() const override;
    bool isGood() const override;
    int32_t flush() override;
    void close() override;

    // The runtime mode text of a mode value; empty when the value is not one
    // of the seven accepted combinations.
    static const char* modeText(int mode);

private:
    std::FILE* m_file = nullptr;
    int m_mode;
};

} // namespace Halvorn::FS

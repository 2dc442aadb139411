#include "platform/files/stdio_file_stream.h"

#include <map>

namespace Halvorn::FS {

namespace {

constexpr size_t kRuntimeBufferSize = 16384;

} // namespace

const char* StdioFileStream::modeText(int mode)
{
    static const std::map<int, const char*> table {
        {Read, "rb"},
        {Read | Write, "r+b"},
        {Read | Write | Truncate, "w+b"},
        {Read | Write | Append, "a+b"},
        {Write, "wb"},
        {Write | Truncate, "wb"},
        {Write | Append, "ab"},
    };
    const auto it = table.find(mode);
    return it == table.end() ? "" : it->second;
}

StdioFileStream::StdioFileStream(const std::string& nativePath, int mode) : m_mode(mode)
{
    const char* text = modeText(mode);
    if (*text == '\0')
        return;
    m_file = std::fopen(nativePath.c_str(), text);
    if (m_file && !std::ferror(m_file))
        std::setvbuf(m_file, nullptr, _IOFBF, kRuntimeBufferSize);
}

StdioFileStream::~StdioFileStream()
{
    close();
}

int32_t StdioFileStream::getChar()
{
    return m_file ? std::fgetc(m_file) : -1;
}

bool StdioFileStream::ungetChar(uint8_t byte)
{
    return m_file && std::ungetc(byte, m_file) != EOF;
}

uint64_t StdioFileStream::read(void* destination, uint64_t count)
{
    return m_file ? std::fread(destination, 1, count, m_file) : 0;
}

bool StdioFileStream::putChar(uint8_t byte)
{
    return m_file && std::fputc(byte, m_file) != EOF;
}

uint64_t StdioFileStream::write(const void* source, uint64_t count)
{
    return m_file ? std::fwrite(source, 1, count, m_file) : 0;
}

bool StdioFileStream::seek(int64_t offset, int32_t origin)
{
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    return m_file && ::fseeko(m_file, offset, whence) == 0;
}

bool StdioFileStream::seekTo(uint64_t offset)
{
    return seek(static_cast<int64_t>(offset), 0);
}

int64_t StdioFileStream::tell()
{
    return m_file ? ::ftello(m_file) : -1;
}

bool StdioFileStream::atEnd() const
{
    return m_file && std::feof(m_file);
}

bool StdioFileStream::isGood() const
{
    return m_file && !std::ferror(m_file);
}

int32_t StdioFileStream::flush()
{
    return m_file ? std::fflush(m_file) : EOF;
}

void StdioFileStream::close()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

} // namespace Halvorn::FS

#include "foundation/streams/memory_stream.h"

#include "foundation/memory/allocation_check.h"
#include "foundation/text/text_split.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Units are read byte by byte: the cursor of a byte stream need not be
// aligned for 16-bit access.
char16_t UnitAt(const char* p)
{
    char16_t unit;
    std::memcpy(&unit, p, 2);
    return unit;
}

} // namespace

// ---------------------------------------------------------------------------
// TMemoryStream

void TMemoryStream::reset()
{
    begin = nullptr;
    cursor = nullptr;
    size = 0;
}

void TMemoryStream::allocate(quint32 bytes)
{
    if (bytes == 0) {
        reset();
        return;
    }
    auto* buffer = static_cast<char*>(std::malloc(bytes));
    if (!buffer) {
        RaiseOutOfMemory();
        return;
    }
    begin = buffer;
    cursor = buffer;
    size = bytes;
}

void TMemoryStream::shrinkToFit()
{
    if (!begin)
        return;
    // A cursor sought past the buffer keeps only the bytes the buffer has.
    const quint32 length = std::min(offset(), size);
    if (length == 0) {
        std::free(begin);
        reset();
        return;
    }
    auto* buffer = static_cast<char*>(std::realloc(begin, length));
    if (!buffer) {
        RaiseOutOfMemory();
        return;
    }
    begin = buffer;
    cursor = buffer + length;
    size = length;
}

void TMemoryStream::removeBytes(quint32 at, quint32 count)
{
    at = std::min(at, size);
    count = std::min(count, size - at);
    if (count > 0)
        std::memmove(begin + at, begin + at + count, size - at - count);
    size -= count;
    cursor = begin + at;
}

// ---------------------------------------------------------------------------
// TInputMemoryStream

TInputMemoryStream::TInputMemoryStream(const void* data, quint32 size)
{
    swapBytes = 0;
    attach(data, size);
}

void TInputMemoryStream::attach(const void* data, quint32 bytes)
{
    // The stream writes only through removeBytes, on buffers its owner loaded.
    begin = static_cast<char*>(const_cast<void*>(data));
    cursor = begin;
    size = bytes;
}

char* TInputMemoryStream::seek(quint32 to)
{
    cursor = begin + to;
    return cursor;
}

quint32 TInputMemoryStream::read(void* destination, quint32 length)
{
    const quint32 n = std::min(length, remaining());
    if (n > 0) {
        std::memcpy(destination, cursor, n);
        cursor += n;
    }
    return offset();
}

void TInputMemoryStream::readLine(QByteArray& line, qint32 maxBytes, bool* atEnd)
{
    line.clear();
    const quint32 available = remaining();
    if (available == 0) {
        // The end of the data ends the text like its NUL would.
        if (atEnd)
            *atEnd = true;
        return;
    }
    if (maxBytes <= 0)
        return;

    const char* start = cursor;
    const char* stop = start + std::min(available, quint32(maxBytes));
    const char* p = start;
    while (p < stop && *p != '\0' && *p != '\n' && *p != '\r')
        ++p;
    line.append(start, p - start);

    if (p == stop) {
        // Limit reached: the terminator stays for the next call.
        cursor = const_cast<char*>(p);
        if (p == end() && atEnd)
            *atEnd = true;
        return;
    }
    const char terminator = *p++;
    if (terminator == '\0') {
        if (atEnd)
            *atEnd = true;
    } else if (terminator == '\r' && p < end() && *p == '\n') {
        ++p;
    }
    cursor = const_cast<char*>(p);
}

void TInputMemoryStream::readUtf16Line(QString& line, qint32 maxBytes, bool* atEnd)
{
    line.clear();
    const quint32 availableUnits = remaining() / 2;
    if (availableUnits == 0) {
        if (atEnd)
            *atEnd = true;
        return;
    }
    if (maxBytes <= 0)
        return;
    const quint32 limit = std::min(availableUnits, quint32(maxBytes) / 2);

    quint32 taken = 0;
    for (; taken < limit; ++taken) {
        const char16_t unit = UnitAt(cursor + 2 * taken);
        if (unit == 0 || unit == u'\n' || unit == u'\r')
            break;
    }
    line.resize(taken);
    std::memcpy(line.data(), cursor, 2 * size_t(taken));

    if (taken == limit) {
        cursor += 2 * taken;
        if (taken == availableUnits && atEnd)
            *atEnd = true;
        return;
    }
    const char16_t terminator = UnitAt(cursor + 2 * taken);
    cursor += 2 * (taken + 1);
    if (terminator == 0 && atEnd)
        *atEnd = true;
}

qint64 TInputMemoryStream::peekStringLength() const
{
    const quint32 available = remaining();
    if (available == 0)
        return 0;
    const void* nul = std::memchr(cursor, 0, available);
    return nul ? static_cast<const char*>(nul) - cursor : qint64(available);
}

qint64 TInputMemoryStream::peekUtf16StringLength() const
{
    const quint32 availableUnits = remaining() / 2;
    quint32 n = 0;
    while (n < availableUnits && UnitAt(cursor + 2 * n) != 0)
        ++n;
    return n;
}

quint32 TInputMemoryStream::readString(char* buffer)
{
    const auto length = quint32(peekStringLength());
    if (length > 0)
        std::memcpy(buffer, cursor, length);
    // Terminated even when the data ends without its NUL.
    buffer[length] = '\0';
    cursor += std::min<quint64>(quint64(length) + 1, remaining());
    return offset();
}

quint32 TInputMemoryStream::readString(QByteArray& text)
{
    const auto length = quint32(peekStringLength());
    text = QByteArray(cursor, length);
    cursor += std::min<quint64>(quint64(length) + 1, remaining());
    return offset();
}

quint32 TInputMemoryStream::readUtf16String(char16_t* buffer)
{
    const auto length = quint32(peekUtf16StringLength());
    if (length > 0)
        std::memcpy(buffer, cursor, 2 * size_t(length));
    buffer[length] = 0;
    cursor += std::min<quint64>(2 * (quint64(length) + 1), remaining() & ~1u);
    return offset();
}

quint32 TInputMemoryStream::readUtf16String(QString& text)
{
    const auto length = quint32(peekUtf16StringLength());
    text.resize(length);
    if (length > 0)
        std::memcpy(text.data(), cursor, 2 * size_t(length));
    cursor += std::min<quint64>(2 * (quint64(length) + 1), remaining() & ~1u);
    return length;
}

QList<QByteArray> TInputMemoryStream::readSplitString(const char* separators)
{
    QByteArray text;
    readString(text);
    if (text.isEmpty())
        return {};
    // Without separators there is nothing to split at; the splitter would
    // read the text as a block of strings and run past this one.
    if (!separators || !*separators)
        return {text};
    return SplitToByteArrays(text.constData(), separators, false, true);
}

quint32 TInputMemoryStream::alignTo4()
{
    const quint32 misalignment = offset() % 4;
    if (misalignment != 0)
        cursor += 4 - misalignment;
    return offset();
}

// ---------------------------------------------------------------------------
// TOutputMemoryStream

TOutputMemoryStream::TOutputMemoryStream(quint32 growBy, qint32 ownsBuffer)
    : ownsBuffer(ownsBuffer)
    , growBy(std::max<quint32>(growBy, 32))
{
    swapBytes = 0;
    reset();
}

TOutputMemoryStream::~TOutputMemoryStream()
{
    if (ownsBuffer)
        std::free(begin);
}

char* TOutputMemoryStream::seek(quint32 to)
{
    cursor = begin + to;
    return cursor;
}

quint32 TOutputMemoryStream::write(const void* source, quint32 length)
{
    if (length == 0)
        return offset();
    const quint64 used = offset();
    const quint64 needed = used + length;
    if (needed > 0xFFFFFFFFu) {
        // Positions are 32-bit: the stream cannot hold more.
        RaiseOutOfMemory();
        return offset();
    }
    if (needed > size) {
        quint64 capacity = quint64(size) + growBy;
        if (capacity < needed || capacity > 0xFFFFFFFFu)
            capacity = needed;
        auto* buffer = static_cast<char*>(begin ? std::realloc(begin, capacity) : std::malloc(capacity));
        if (!buffer) {
            RaiseOutOfMemory();
            return offset();
        }
        begin = buffer;
        cursor = buffer + used;
        size = quint32(capacity);
    }
    if (source)
        std::memcpy(cursor, source, length);
    else
        std::memset(cursor, 0, length);
    cursor += length;
    return offset();
}

quint32 TOutputMemoryStream::padTo(qint32 alignment)
{
    if (alignment <= 1)
        return offset();
    const quint32 misalignment = offset() % quint32(alignment);
    if (misalignment != 0)
        writeFill(0, quint32(alignment) - misalignment);
    return offset();
}

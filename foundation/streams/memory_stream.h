#pragma once

// Streams over memory. They do no file input or output: the owner loads or
// saves the bytes. Buffers live on the C heap (malloc, realloc, free).

#include "foundation/streams/stream.h"

// Second base of both memory streams; owners read begin and the position
// directly to take the data.
class TMemoryStream
{
public:
    // No buffer: begin and cursor null, size 0.
    void reset();
    // A new buffer of size bytes (none for 0); a buffer held before is not
    // freed, so this is for fresh streams whose buffer the owner takes over.
    void allocate(quint32 bytes);
    // Reallocates the buffer to the bytes before the cursor.
    void shrinkToFit();
    // Cuts count bytes out at offset, moves the rest down and leaves the
    // cursor at offset; works in place, so the buffer must be writable.
    void removeBytes(quint32 offset, quint32 count);

    char* begin = nullptr;
    char* cursor = nullptr;
    // Input: bytes of data. Output: allocated capacity.
    quint32 size = 0;

protected:
    TMemoryStream() = default;
    ~TMemoryStream() = default;

    quint32 offset() const { return quint32(cursor - begin); }
    // Bytes between the cursor and the end of the buffer; 0 after a seek past it.
    quint32 remaining() const
    {
        const quint32 at = offset();
        return at < size ? size - at : 0;
    }
};

// Reads memory that its owner keeps alive; never owns it. Reads stop at the
// end of the data whatever length is asked, so a damaged count cannot make
// them touch memory outside the buffer.
class TInputMemoryStream : public AInputStream, public TMemoryStream
{
public:
    TInputMemoryStream(const void* data = nullptr, quint32 size = 0);

    // Restarts the stream on another buffer.
    void attach(const void* data, quint32 size);

    quint32 position() const override { return offset(); }
    char* seek(quint32 offset) override;

    quint32 read(void* destination, quint32 length) override;
    // Ends at CR, LF, CR LF or NUL; a NUL or the end of the data sets *atEnd.
    // At most maxBytes are appended; the next call then continues the line.
    void readLine(QByteArray& line, qint32 maxBytes, bool* atEnd = nullptr) override;
    // The same on 16-bit units (CR LF counts as two line ends), at most
    // maxBytes / 2 units.
    void readUtf16Line(QString& line, qint32 maxBytes, bool* atEnd = nullptr) override;
    // Copies the string at the cursor and its terminator into buffer, which
    // must hold peekUtf16StringLength() + 1 units; returns the new position.
    quint32 readUtf16String(char16_t* buffer) override;
    // Returns the length in units.
    quint32 readUtf16String(QString& text) override;
    // buffer must hold peekStringLength() + 1 bytes; returns the new position.
    quint32 readString(char* buffer) override;
    quint32 readString(QByteArray& text) override;
    // Units before the next NUL, or before the end of the data.
    qint64 peekStringLength() const override;
    qint64 peekUtf16StringLength() const override;
    // Reads a string and splits it at any of the separators; parts are not
    // trimmed and empty parts stay (also one after a final separator).
    QList<QByteArray> readSplitString(const char* separators) override;

    // Skips forward to the next multiple of 4; returns the position.
    quint32 alignTo4();

private:
    const char* end() const { return begin + size; }
};

class TOutputMemoryStream : public AOutputStream, public TMemoryStream
{
public:
    // growBy: bytes added each time the buffer grows (at least 32). Growth
    // is linear; owners choose an increment that fits what they write.
    // With ownsBuffer 0 the owner takes begin and frees it.
    TOutputMemoryStream(quint32 growBy, qint32 ownsBuffer);
    ~TOutputMemoryStream() override;
    TOutputMemoryStream(const TOutputMemoryStream&) = delete;
    TOutputMemoryStream& operator=(const TOutputMemoryStream&) = delete;

    quint32 position() const override { return offset(); }
    char* seek(quint32 offset) override;

    // Raises "Out of memory" when the buffer cannot grow; the old buffer stays.
    quint32 write(const void* source, quint32 length) override;
    // Zero bytes up to the next multiple of alignment; returns the position.
    quint32 padTo(qint32 alignment);

    qint32 ownsBuffer;
    quint32 growBy;
};

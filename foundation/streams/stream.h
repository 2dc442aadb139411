#pragma once

// Abstract byte streams. Positions, lengths and sizes are 32-bit: a stream
// holds less than 4 GiB. The typed reads and writes store values in the
// machine's order (least significant byte first) unless swapBytes is set.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <type_traits>

struct TArchiveKey;

class AStream
{
public:
    virtual ~AStream() = default;

    // Offset of the cursor from the first byte.
    virtual quint32 position() const = 0;
    // Moves the cursor to the offset and returns its address; the offset is
    // not checked, so writers can go back to patch a placeholder.
    virtual char* seek(quint32 offset) = 0;

    // Nonzero: multi-byte values are byte-reversed on their way in and out.
    qint32 swapBytes = 0;
};

class AInputStream : public AStream
{
public:
    // Copies up to length bytes from the cursor and advances past them;
    // returns the new position. Never reads past the end of the data.
    virtual quint32 read(void* destination, quint32 length) = 0;
    virtual void readUtf16Line(QString& line, qint32 maxBytes, bool* atEnd = nullptr) = 0;
    virtual void readLine(QByteArray& line, qint32 maxBytes, bool* atEnd = nullptr) = 0;
    virtual quint32 readUtf16String(char16_t* buffer) = 0;
    virtual quint32 readUtf16String(QString& text) = 0;
    virtual quint32 readString(char* buffer) = 0;
    virtual quint32 readString(QByteArray& text) = 0;
    virtual qint64 peekStringLength() const = 0;
    virtual qint64 peekUtf16StringLength() const = 0;
    virtual QList<QByteArray> readSplitString(const char* separators) = 0;

    // Fixed-width values; a short read leaves the bytes that were not read
    // as they were. Doubles are read through readInt64.
    template <typename T>
    quint32 readInt16(T* value)
    {
        return readSwapped<2>(value);
    }
    template <typename T>
    quint32 readInt32(T* value)
    {
        return readSwapped<4>(value);
    }
    template <typename T>
    quint32 readInt64(T* value)
    {
        return readSwapped<8>(value);
    }

private:
    template <int N, typename T>
    quint32 readSwapped(T* value)
    {
        static_assert(sizeof(T) == N && std::is_trivially_copyable_v<T>, "value of the wrong width");
        const quint32 result = read(value, N);
        if (swapBytes)
            ReverseBytes(value, N);
        return result;
    }
    static void ReverseBytes(void* bytes, int count);
};

class AOutputStream : public AStream
{
public:
    // Appends length bytes at the cursor (zeros for a null source);
    // returns the new position.
    virtual quint32 write(const void* source, quint32 length) = 0;

    // count copies of the byte, written in pieces of at most 128 bytes.
    quint32 writeFill(quint8 value, quint32 count);
    // The bytes of a NUL-terminated text; the NUL too when withTerminator is set.
    quint32 writeText(const char* text, bool withTerminator);
    quint32 writeCString(const char* text, bool withTerminator)
    {
        return writeText(text, withTerminator);
    }
    quint32 writeBytes(const QByteArray& bytes);
    // The bytes followed by CR LF.
    quint32 writeLine(const QByteArray& bytes);
    quint32 writeLine(const char* text);

    // Markup of the XML archives. indent TABs, "<", "/" for a closing tag, the
    // key's tag name (ArchiveKeyTagName), ">", then CR LF when lineBreak is set.
    quint32 writeTag(TArchiveKey key, bool closing, int indent, bool lineBreak);
    // The opening tag (indented), the text unchanged and the closing tag with
    // CR LF; a key without a name writes the text alone.
    quint32 writeElement(TArchiveKey key, const char* text, int indent);
    // The same with the bytes as Base64 text.
    quint32 writeElement(TArchiveKey key, const void* data, quint32 length, int indent);

    quint32 writeInt16(qint16 value);
    quint32 writeInt32(qint32 value);
    quint32 writeInt64(qint64 value);
    // Written as the integer with the same bits.
    quint32 writeFloat(float value);
    quint32 writeDouble(double value);

private:
    quint32 writeSwapped(const void* value, int count);
};

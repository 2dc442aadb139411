#include "foundation/streams/stream.h"

#include "foundation/text/base64.h"
#include "foundation/archives/archive_key.h"

#include <algorithm>
#include <cstring>

void AInputStream::ReverseBytes(void* bytes, int count)
{
    auto* p = static_cast<unsigned char*>(bytes);
    std::reverse(p, p + count);
}

quint32 AOutputStream::writeFill(quint8 value, quint32 count)
{
    // Small pieces keep the source on the stack whatever the count.
    constexpr quint32 kPiece = 128;
    unsigned char piece[kPiece];
    std::memset(piece, value, std::min(count, kPiece));
    quint32 result = position();
    while (count > 0) {
        const quint32 n = std::min(count, kPiece);
        result = write(piece, n);
        count -= n;
    }
    return result;
}

quint32 AOutputStream::writeText(const char* text, bool withTerminator)
{
    if (!text)
        text = "";
    const size_t length = std::strlen(text) + (withTerminator ? 1 : 0);
    if (length == 0)
        return position();
    return write(text, quint32(length));
}

quint32 AOutputStream::writeBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return position();
    return write(bytes.constData(), quint32(bytes.size()));
}

quint32 AOutputStream::writeLine(const QByteArray& bytes)
{
    writeBytes(bytes);
    return write("\r\n", 2);
}

quint32 AOutputStream::writeLine(const char* text)
{
    writeText(text, false);
    return write("\r\n", 2);
}

quint32 AOutputStream::writeTag(TArchiveKey key, bool closing, int indent, bool lineBreak)
{
    writeFill('\t', quint32(std::max(indent, 0)));
    write(closing ? "</" : "<", closing ? 2 : 1);
    writeBytes(ArchiveKeyTagName(key));
    const quint32 result = write(">", 1);
    return lineBreak ? write("\r\n", 2) : result;
}

quint32 AOutputStream::writeElement(TArchiveKey key, const char* text, int indent)
{
    if (key.length <= 0 || !key.name)
        return writeText(text, false);
    writeTag(key, false, indent, false);
    writeText(text, false);
    return writeTag(key, true, 0, true);
}

quint32 AOutputStream::writeElement(TArchiveKey key, const void* data, quint32 length, int indent)
{
    const QByteArray text = ToBase64(data, qint32(length));
    return writeElement(key, text.constData(), indent);
}

quint32 AOutputStream::writeSwapped(const void* value, int count)
{
    unsigned char bytes[8];
    std::memcpy(bytes, value, size_t(count));
    if (swapBytes)
        std::reverse(bytes, bytes + count);
    return write(bytes, quint32(count));
}

quint32 AOutputStream::writeInt16(qint16 value)
{
    return writeSwapped(&value, 2);
}

quint32 AOutputStream::writeInt32(qint32 value)
{
    return writeSwapped(&value, 4);
}

quint32 AOutputStream::writeInt64(qint64 value)
{
    return writeSwapped(&value, 8);
}

quint32 AOutputStream::writeFloat(float value)
{
    return writeSwapped(&value, 4);
}

quint32 AOutputStream::writeDouble(double value)
{
    return writeSwapped(&value, 8);
}

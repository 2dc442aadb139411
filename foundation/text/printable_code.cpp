#include "foundation/text/printable_code.h"

namespace {

constexpr qint32 kLineBytes = 60;
constexpr int kOffset = 33;

char Code(quint32 sixBits)
{
    return char((sixBits & 63) + kOffset);
}

int Value(char c)
{
    return (static_cast<unsigned char>(c) - kOffset) & 63;
}

qint32 LineChars(qint32 lineBytes)
{
    return 4 * ((lineBytes + 2) / 3) + 1;
}

} // namespace

qint32 PrintableEncodedSize(qint32 n)
{
    if (n <= 0)
        return 0;
    qint32 size = LineChars(kLineBytes) * (n / kLineBytes);
    if (n % kLineBytes != 0)
        size += LineChars(n % kLineBytes);
    return size;
}

qint32 PrintableEncode(const void* bytes, char* out, qint32 n)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    qint32 written = 0;
    for (qint32 at = 0; at < n; at += kLineBytes) {
        const qint32 line = qMin(kLineBytes, n - at);
        out[written++] = char(line + kOffset);
        for (qint32 i = 0; i < line; i += 3) {
            // A final group of 1 or 2 bytes is completed with zeros.
            const quint32 b0 = p[at + i];
            const quint32 b1 = i + 1 < line ? p[at + i + 1] : 0;
            const quint32 b2 = i + 2 < line ? p[at + i + 2] : 0;
            const quint32 group = b0 << 16 | b1 << 8 | b2;
            out[written++] = Code(group >> 18);
            out[written++] = Code(group >> 12);
            out[written++] = Code(group >> 6);
            out[written++] = Code(group);
        }
    }
    return written;
}

qint32 PrintableDecodedSize(const char* text, qint32 length)
{
    if (!text)
        return 0;
    qint32 size = 0;
    for (qint32 at = 0; at < length;) {
        const qint32 line = Value(text[at]);
        const qint32 chars = LineChars(line);
        if (chars > length - at)
            break;
        size += line;
        at += chars;
    }
    return size;
}

qint32 PrintableDecode(const char* text, char* out, qint32 length)
{
    if (!text)
        return 0;
    qint32 written = 0;
    for (qint32 at = 0; at < length;) {
        const qint32 line = Value(text[at]);
        const qint32 chars = LineChars(line);
        if (chars > length - at)
            break;
        const char* group = text + at + 1;
        for (qint32 i = 0; i < line; i += 3, group += 4) {
            const quint32 bits = quint32(Value(group[0])) << 18 | quint32(Value(group[1])) << 12
                | quint32(Value(group[2])) << 6 | quint32(Value(group[3]));
            out[written++] = char(bits >> 16);
            if (i + 1 < line)
                out[written++] = char(bits >> 8);
            if (i + 2 < line)
                out[written++] = char(bits);
        }
        at += chars;
    }
    return written;
}

#include "foundation/text/base64.h"

#include "foundation/streams/stream.h"

#include <array>
#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of each character, or -1 for characters outside the alphabet.
constexpr std::array<qint8, 256> MakeDecodeTable()
{
    std::array<qint8, 256> table{};
    for (auto& entry : table)
        entry = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = qint8(i);
    return table;
}

constexpr std::array<qint8, 256> kDecode = MakeDecodeTable();

// Writes up to n bytes of the group, never more than the room left.
qint32 EmitGroup(const quint32 group, qint32 n, char* out, qint32 written, qint32 capacity)
{
    for (qint32 i = 0; i < n && written < capacity; ++i)
        out[written++] = char((group >> (16 - 8 * i)) & 0xFF);
    return written;
}

} // namespace

qint32 Base64EncodedSize(qint32 byteCount)
{
    return byteCount <= 0 ? 0 : 4 * ((byteCount + 2) / 3);
}

qint32 Base64DecodedSize(const char* text, qint32 length)
{
    if (!text || length <= 0)
        return 0;
    qint32 size = 3 * (length / 4);
    if (text[length - 1] == '=') {
        --size;
        if (length >= 2 && text[length - 2] == '=')
            --size;
    }
    return size < 0 ? 0 : size;
}

qint32 Base64Encode(const void* bytes, qint32 count, char* out)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    qint32 written = 0;
    qint32 i = 0;
    for (; i + 3 <= count; i += 3) {
        const quint32 group = quint32(p[i]) << 16 | quint32(p[i + 1]) << 8 | p[i + 2];
        out[written++] = kAlphabet[(group >> 18) & 63];
        out[written++] = kAlphabet[(group >> 12) & 63];
        out[written++] = kAlphabet[(group >> 6) & 63];
        out[written++] = kAlphabet[group & 63];
    }
    const qint32 rest = count - i;
    if (rest > 0) {
        const quint32 group = quint32(p[i]) << 16 | (rest == 2 ? quint32(p[i + 1]) << 8 : 0);
        out[written++] = kAlphabet[(group >> 18) & 63];
        out[written++] = kAlphabet[(group >> 12) & 63];
        out[written++] = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        out[written++] = '=';
    }
    return written;
}

QByteArray ToBase64(const void* bytes, qint32 count)
{
    QByteArray text(Base64EncodedSize(count), Qt::Uninitialized);
    if (!text.isEmpty())
        Base64Encode(bytes, count, text.data());
    return text;
}

QByteArray ToBase64(const QByteArray& bytes)
{
    return ToBase64(bytes.constData(), qint32(bytes.size()));
}

QByteArray DoubleToBase64(double value)
{
    return ToBase64(&value, sizeof value);
}

QByteArray FloatToBase64(float value)
{
    return ToBase64(&value, sizeof value);
}

qint32 Base64Decode(const char* text, char* out, qint32 capacity)
{
    if (!text || !out || capacity <= 0)
        return 0;
    qint32 written = 0;
    quint32 group = 0;
    int accepted = 0; // characters of the current group, "=" included
    bool isPad[4] = {};
    for (const char* p = text; *p && written < capacity; ++p) {
        const char c = *p;
        int value = 0;
        if (c != '=') {
            value = kDecode[static_cast<unsigned char>(c)];
            if (value < 0)
                continue;
        }
        isPad[accepted] = c == '=';
        group = group << 6 | quint32(value);
        if (++accepted == 4) {
            const int bytes = !isPad[3] ? 3 : isPad[2] ? 1 : 2;
            written = EmitGroup(group, bytes, out, written, capacity);
            group = 0;
            accepted = 0;
        }
    }
    // A final group cut short still carries whole bytes: 2 characters give 1,
    // 3 give 2; padding inside it ends it.
    if (accepted >= 2 && written < capacity) {
        int digits = 0;
        while (digits < accepted && !isPad[digits])
            ++digits;
        group <<= 6 * (4 - accepted);
        if (digits >= 2)
            written = EmitGroup(group, digits - 1, out, written, capacity);
    }
    return written;
}

QByteArray FromBase64(const char* text)
{
    if (!text)
        return {};
    const auto length = qint32(std::strlen(text));
    // Skipped characters can only shorten the result; a cut final group adds at most 2.
    QByteArray bytes(3 * (length / 4) + 2, Qt::Uninitialized);
    bytes.resize(Base64Decode(text, bytes.data(), qint32(bytes.size())));
    return bytes;
}

void Base64ListValue(const QList<QByteArray>& texts, qsizetype index, double* value)
{
    double result = 0;
    if (index >= 0 && index < texts.size()) {
        char bytes[sizeof result] = {};
        if (Base64Decode(texts[index].constData(), bytes, sizeof bytes) == sizeof bytes)
            std::memcpy(&result, bytes, sizeof result);
    }
    *value = result;
}

void Base64ListValue(const QList<QByteArray>& texts, qsizetype index, qint32* value)
{
    qint32 result = 0;
    if (index >= 0 && index < texts.size()) {
        char bytes[sizeof result] = {};
        if (Base64Decode(texts[index].constData(), bytes, sizeof bytes) == sizeof bytes)
            std::memcpy(&result, bytes, sizeof result);
    }
    *value = result;
}

void WriteFloatBase64(AOutputStream& stream, float value, char separator)
{
    stream.writeBytes(FloatToBase64(value));
    if (separator)
        stream.write(&separator, 1);
}

void WriteDoubleBase64(AOutputStream& stream, double value, char separator)
{
    stream.writeBytes(DoubleToBase64(value));
    if (separator)
        stream.write(&separator, 1);
}

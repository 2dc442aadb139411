#pragma once

// RIFF files byte by byte for the metadata tests: chunks whose size fields
// may lie, format records of any kind, and whole WAV files.

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QtEndian>

#include <cstdint>

namespace RiffBytes {

inline void AppendLe(QByteArray& bytes, uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

inline QByteArray Le(uint64_t value, int size)
{
    QByteArray bytes;
    AppendLe(bytes, value, size);
    return bytes;
}

// The little-endian 32-bit value at offset, as the chunks store their numbers.
inline uint32_t U32At(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// A chunk with its true size, padded to even.
inline QByteArray Chunk(const char* id, const QByteArray& data)
{
    QByteArray chunk = QByteArray(id, 4) + Le(uint64_t(data.size()), 4) + data;
    if (data.size() & 1)
        chunk.append('\0');
    return chunk;
}

// A chunk whose size field says size, whatever the data holds (no pad byte).
inline QByteArray LyingChunk(const char* id, uint32_t size, const QByteArray& data)
{
    return QByteArray(id, 4) + Le(size, 4) + data;
}

// WAVEFORMATEX of 16 bytes (cbSize absent) for a plain tag.
inline QByteArray Format(uint16_t tag, int channels, int rate, int bits)
{
    const int block = channels * ((bits + 7) / 8);
    return Le(tag, 2) + Le(uint64_t(channels), 2) + Le(uint64_t(rate), 4) + Le(uint64_t(rate) * uint64_t(block), 4)
        + Le(uint64_t(block), 2) + Le(uint64_t(bits), 2);
}

// WAVEFORMATEXTENSIBLE (40 bytes) with the sub-format given as its first
// four GUID bytes and the tail of the media sub-types (or the ambisonic one).
inline QByteArray ExtensibleFormat(int channels, int rate, int bits, uint32_t mask, uint32_t subtype,
                                   bool ambisonic = false)
{
    static const char media[] = "\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
    static const char amb[] = "\x21\x07\xD3\x11\x86\x44\xC8\xC1\xCA\x00\x00\x00";
    return Format(0xFFFE, channels, rate, bits) + Le(22, 2) + Le(0, 2) + Le(mask, 4) + Le(subtype, 4)
        + QByteArray(ambisonic ? amb : media, 12);
}

// "RIFF", the size of what follows (or riffSize), "WAVE" and the chunks.
inline QByteArray Riff(const QByteArray& chunks, int64_t riffSize = -1)
{
    const uint64_t size = riffSize >= 0 ? uint64_t(riffSize) : uint64_t(chunks.size() + 4);
    return QByteArray("RIFF") + Le(size, 4) + "WAVE" + chunks;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace RiffBytes

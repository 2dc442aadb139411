#include "source/codecs/mp4/mp4_atoms.h"

#include <QtCore/QIODevice>
#include <QtCore/QtEndian>

#include <cstring>

TMp4AtomHeader ReadMp4AtomHeader(QIODevice& device, EMp4HeaderRule rule)
{
    TMp4AtomHeader header;
    const int64_t start = device.pos();
    char bytes[8];
    if (device.read(bytes, 8) != 8)
        return {};
    for (int i = 4; i < 8; ++i) {
        const auto byte = uint8_t(bytes[i]);
        if (byte >= 0x80 && !(i == 4 && byte == 0xA9))
            return {};
    }
    uint64_t size = qFromBigEndian<quint32>(bytes);
    int32_t headerSize = 8;
    if (rule == EMp4HeaderRule::Metadata) {
        if (size == 0 || (size & 0x80000000u))
            return {};
    } else if (size == 1) {
        char large[8];
        if (device.read(large, 8) != 8)
            return {};
        size = qFromBigEndian<quint64>(large);
        headerSize = 16;
    }
    if (size < uint64_t(headerSize) || size > uint64_t(INT64_MAX))
        return {};
    // The atom must end inside the device.
    if (int64_t(size) > device.size() - start)
        return {};
    header.type = QByteArray(bytes + 4, 4);
    header.size = size;
    header.headerSize = headerSize;
    header.start = start;
    return header;
}

bool SkipMp4Atom(QIODevice& device, const TMp4AtomHeader& header)
{
    return header.valid() && device.seek(header.end());
}

bool FindMp4Atom(QIODevice& device, const char* type, EMp4HeaderRule rule, int64_t end, TMp4AtomHeader* found,
                 bool skip)
{
    const int64_t limit = end < 0 ? device.size() : end;
    while (device.pos() + 8 <= limit) {
        const TMp4AtomHeader header = ReadMp4AtomHeader(device, rule);
        if (!header.valid() || header.end() > limit)
            return false;
        if (std::memcmp(header.type.constData(), type, 4) == 0) {
            if (found)
                *found = header;
            return !skip || SkipMp4Atom(device, header);
        }
        if (!SkipMp4Atom(device, header))
            return false;
    }
    return false;
}

uint32_t Mp4U32(const QByteArray& bytes, qsizetype offset)
{
    return offset >= 0 && offset + 4 <= bytes.size() ? qFromBigEndian<quint32>(bytes.constData() + offset) : 0;
}

uint64_t Mp4U64(const QByteArray& bytes, qsizetype offset)
{
    return offset >= 0 && offset + 8 <= bytes.size() ? qFromBigEndian<quint64>(bytes.constData() + offset) : 0;
}

uint16_t Mp4U16(const QByteArray& bytes, qsizetype offset)
{
    return offset >= 0 && offset + 2 <= bytes.size() ? qFromBigEndian<quint16>(bytes.constData() + offset) : 0;
}

QByteArray Mp4MajorBrandPrefix(QIODevice& device)
{
    if (!device.seek(0))
        return {};
    TMp4AtomHeader ftyp;
    if (!FindMp4Atom(device, "ftyp", EMp4HeaderRule::Navigation, -1, &ftyp) || ftyp.size < uint64_t(ftyp.headerSize) + 3)
        return {};
    return device.read(3).toLower();
}

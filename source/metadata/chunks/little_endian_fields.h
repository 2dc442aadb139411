#pragma once

// The 32-bit fields of RIFF chunks, which are little-endian.

#include <QtCore/QByteArray>
#include <QtCore/QtEndian>

#include <cstdint>

inline void AppendU32(QByteArray& bytes, uint32_t value)
{
    char field[4];
    qToLittleEndian<quint32>(value, field);
    bytes.append(field, 4);
}

inline uint32_t LittleU32(const char* at)
{
    return qFromLittleEndian<quint32>(at);
}

#pragma once

// ID3 tags byte by byte for the metadata tests: version-2 to version-4
// frames and tags whose sizes may lie, and ISO-8859-1 and UTF-16 bodies.

#include "source/metadata/id3/id3_tag.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtEndian>

#include <initializer_list>

namespace Id3Bytes {

// The bytes as listed, one value each.
inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values)
        bytes.append(char(value));
    return bytes;
}

// A tag of the version around the frames as they are (headers included).
inline QByteArray Tag(int version, const QByteArray& frames, int flags = 0)
{
    return QByteArray("ID3") + char(version) + '\0' + char(flags) + MakeSyncsafeSize(uint32_t(frames.size())) + frames;
}

// A version-3 frame (plain size) or version-4 frame (syncsafe size).
inline QByteArray Frame(const char* id, const QByteArray& body, int version = 3, int formatFlags = 0)
{
    char size[4];
    qToBigEndian<quint32>(quint32(body.size()), size);
    const QByteArray sizeBytes = version > 3 ? MakeSyncsafeSize(uint32_t(body.size())) : QByteArray(size, 4);
    return QByteArray(id, 4) + sizeBytes + '\0' + char(formatFlags) + body;
}

// An ISO-8859-1 text body.
inline QByteArray Text(const char* text)
{
    return QByteArray(1, '\0') + text;
}

// An ISO-8859-1 "TXXX" or "COMM" body with its description.
inline QByteArray Described(const char* description, const char* text)
{
    return QByteArray(1, '\0') + QByteArray(description) + '\0' + text;
}

inline QByteArray Comment(const char* description, const char* text)
{
    return QByteArray(1, '\0') + "eng" + QByteArray(description) + '\0' + text;
}

// A version-3 tag of id and ISO-8859-1 text pairs.
inline QByteArray TextTag(std::initializer_list<std::pair<const char*, const char*>> frames)
{
    QByteArray bytes;
    for (const auto& [id, text] : frames)
        bytes += Frame(id, Text(text));
    return Tag(3, bytes);
}

} // namespace Id3Bytes

#pragma once

// What the file layer keeps of a file's metadata for the metadata layer:
// raw chunks in RIFF form (four-character id, 32-bit little-endian length,
// the bytes, a pad byte after an odd length), the chunk list of an open
// file, and the nine metadata option flags of a format.

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <array>
#include <cstdint>

// The content of the first chunk with that id in a run of chunks, or empty.
// A chunk whose length runs past the bytes ends the search.
QByteArray FindMetadataChunk(const QByteArray& chunks, const char* id);
// One chunk in RIFF form.
QByteArray MakeMetadataChunk(const char* id, const QByteArray& content);

// The metadata chunks of an open file, filled and read by the metadata layer.
struct TMetadataChunkList
{
    QList<QByteArray> chunks;
    QList<QByteArray> trailingChunks;
    int16_t value = 0;
    uint8_t state = 255;
};

// The nine flags of a format preset's metadata options, in their stored
// order ("128", "RPG", "md5", "ixm", "cmk", "usi", "umi", "oot", "otm"); the
// metadata writers give them their meaning.
struct TMetadataOptions
{
    static constexpr int kCount = 9;
    static constexpr int kCueMarkers = 4; // the one set by default

    TMetadataOptions() { flags[kCueMarkers] = true; }
    bool operator==(const TMetadataOptions&) const = default;

    std::array<bool, kCount> flags{};
};

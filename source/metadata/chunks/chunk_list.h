#pragma once

// The metadata chunk list: the RIFF chunks that carry a file's metadata,
// back to back as they stand in a WAV file (four-character id, 32-bit
// little-endian size, data, a zero pad byte after an odd size), in one
// QByteArray without header or count. Every chunk of the subsystem is found,
// made, replaced and removed through these functions; ids and list types are
// four characters ("LIST", "INFO").
//
// Free functions without shared state; any thread.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <atomic>
#include <cstdint>

// The 32-bit value of a chunk id as it is compared: its four bytes read
// little-endian, so ChunkId("fmt ") equals the id bytes of a file in memory.
constexpr uint32_t ChunkId(const char (&id)[5]) noexcept
{
    return uint32_t(uint8_t(id[0])) | uint32_t(uint8_t(id[1])) << 8 | uint32_t(uint8_t(id[2])) << 16
        | uint32_t(uint8_t(id[3])) << 24;
}
uint32_t ChunkIdAt(const char* bytes) noexcept;
// The four bytes of the id, cut at a zero byte (for log lines).
QByteArray ChunkIdText(uint32_t id);

// At least 8 bytes, a first id of bytes 0x20..0x7F and a first size above 0
// that fits the array. Only the first chunk is checked.
bool IsChunkList(const QByteArray& list);
// "id3 ", "ID3 " and "ID32": three names of the one ID3v2 chunk.
bool IsId3ChunkId(const char* id);

// The data of the first chunk with the id (and, when given, whose data
// begins with the list type; the result then starts after it). Exactly the
// declared size, no pad byte; empty for an invalid list or no match. A chunk
// whose size runs past the array ends the search.
QByteArray FindChunk(const QByteArray& list, const char* id, const char* listType = nullptr);
// One chunk: id, size (plus 4 with a list type), list type, data, pad byte.
QByteArray MakeChunk(const QByteArray& data, const char* id, const char* listType = nullptr);
// Replaces the first matching chunk (any ID3 id matches an ID3 id) with
// MakeChunk of the data, or removes it when the data is empty; a new chunk
// without a match goes to the end. The list is not tested for validity.
void SetChunk(const QByteArray& data, QByteArray& list, const char* id, const char* listType = nullptr);

// The data of a whole chunk (the bytes after its header, as many as its size
// says and the array holds).
QByteArray WholeChunkData(const QByteArray& chunk);

// The eight metadata parts of a list that decide whether two lists carry
// the same metadata: "INFO", "bext", "iXML", "axml", "cart", "MD5", "id3"
// (the "id31" chunk) and "id2" (the ID3v2 chunk), sorted by name.
using TMetaDataSnapshot = QList<QPair<QByteArray, QByteArray>>;
TMetaDataSnapshot MakeMetaDataSnapshot(const QByteArray& list);
bool MetaDataChunksEqual(const QByteArray& a, const QByteArray& b);

// Fixed-width text fields of the bext and cart headers: UTF-8, zero-filled,
// no terminator when full.
QString ReadFixedText(const char* field, int width);
// The field zero-filled, then the text's UTF-8 bytes up to the width or a
// zero byte (a character at the end may be cut). True when the field's first
// byte is not zero afterwards.
bool WriteFixedText(const QString& text, char* field, int width);
bool WriteFixedBytes(const QByteArray& bytes, char* field, int width);

// The warning in "Log.NoGoZone" of a value that should never occur (an
// invalid list handed to an operation that changes it, a damaged ID3 frame):
// the operation's name and its number, once per run and flag.
void WarnNoGoZoneOnce(std::atomic<bool>& flag, const char* operation, int number);

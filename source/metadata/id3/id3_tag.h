#pragma once

// The ID3v2 tag container: finding tags in bytes, checking their headers,
// walking their frames in versions 2, 3 and 4 (undoing unsynchronisation,
// converting version-2 frames to version 3) into a frame map, and building
// one version-3 tag from frame bodies. Nothing throws: damage leaves a
// smaller frame map.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMultiMap>

#include <cstdint>

// Frame id to body (after the header, unsynchronisation undone, a
// version-4 data length indicator dropped). Ids in byte order; bodies of
// one id in their order of appearance when added with AddId3Frame.
using Id3FrameMap = QMultiMap<QByteArray, QByteArray>;
// Adds the body after the bodies the id already has.
void AddId3Frame(Id3FrameMap& map, const QByteArray& id, const QByteArray& body);

// The big-endian value of the first n bytes (n up to 4); with syncsafe 7
// bits a byte, unless a byte has bit 7 set: then plain 8 bits a byte.
int32_t ReadId3Number(const char* bytes, int n, bool syncsafe);
// Every FF 00 becomes FF.
QByteArray ResyncId3Data(const QByteArray& bytes);
// Four bytes of 7 bits, most significant first.
QByteArray MakeSyncsafeSize(uint32_t value);

// "ID3", version and revision not 0xFF, a syncsafe size above 0 that fits
// the bytes available; tagLength, when given, receives size + 10. A tag
// longer than what is available logs "Badly formatted ID3v2 Metadata.
// Information is ignored" in "Log.AudioFileFormat".
bool CheckId3v2Header(const char* bytes, int64_t available, int64_t* tagLength = nullptr);
bool IsId3v24Tag(const char* bytes, int64_t available, int64_t* tagLength = nullptr);
bool IsId3v23Tag(const char* bytes, int64_t available, int64_t* tagLength = nullptr);
bool IsId3v22Tag(const char* bytes, int64_t available, int64_t* tagLength = nullptr);
// Four characters 'A'..'Z' or '0'..'9'.
bool IsId3FrameId(const char* id);

// Every ID3v2 tag in the bytes, in order, each with its header; 128-byte
// "TAG" blocks (ID3v1) are passed over.
QList<QByteArray> FindId3v2Tags(const QByteArray& bytes);
QByteArray ConcatId3v2Tags(const QByteArray& bytes);
// All frames of all tags in the bytes.
Id3FrameMap ExtractId3Frames(const QByteArray& bytes);

// Appends one version-3 frame to tag bytes being built (10 header bytes are
// reserved first); nothing for an empty body, or for a known frame whose
// shown value is empty.
void AppendId3Frame(const QByteArray& id, const QByteArray& body, QByteArray& tag);
// One version-3 tag: the pictures as "APIC" frames, then the map's frames;
// empty when no frame was written.
QByteArray BuildId3v2Tag(const Id3FrameMap& frames, const QList<QByteArray>& pictures);

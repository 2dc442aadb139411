#pragma once

// Archive helpers for values that settings and documents store together:
// a byte string with a file path, and a 64-bit number read in place.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <utility>

class TArchiveDeserializer;
class TArchiveSerializer;
struct TArchiveKey;

using TBytesAndPath = std::pair<QByteArray, QString>;

// A section under the key with the bytes (8-bit text) under "Lrt" and the
// path under "sfd".
void ArchiveWriteBytesAndPath(const TBytesAndPath& value, TArchiveSerializer& writer, TArchiveKey key);
// False, leaving value unchanged, when the section is absent; otherwise reads
// the bytes (empty default) and the path (the current one as default,
// normalised as a TPath).
bool ArchiveReadBytesAndPath(TBytesAndPath& value, TArchiveDeserializer& reader, TArchiveKey key);

// Reads the number with its current content as the default.
void ArchiveReadInt64InPlace(int64_t& value, TArchiveDeserializer& reader, TArchiveKey key);

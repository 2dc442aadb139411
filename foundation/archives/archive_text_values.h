#pragma once

// Text values in archives that keep their bytes as 8-bit strings.

#include <QtCore/QByteArray>
#include <QtCore/QString>

class TArchiveDeserializer;
class TArchiveSerializer;
struct TArchiveKey;

// A section under the key holding the bytes as an 8-bit text under "s"; the
// bytes end at their first NUL.
void ArchiveWriteTextBytes(const QByteArray& bytes, TArchiveSerializer& writer, TArchiveKey key);
// Fills bytes from such a section (empty when "s" is absent) and returns
// whether the section exists; an absent section leaves bytes unchanged.
bool ArchiveReadTextBytes(QByteArray& bytes, TArchiveDeserializer& reader, TArchiveKey key);

// The UTF-8 bytes of the text as an 8-bit text under the key.
void ArchiveWriteUtf8String(const QString& text, TArchiveSerializer& writer, TArchiveKey key);
// Reads such a text with the current one as the default; returns true.
bool ArchiveReadUtf8String(QString& text, TArchiveDeserializer& reader, TArchiveKey key);

#pragma once

// Common Qt values in the tagged archive, under the keys that settings,
// presets, dialog and window configurations have always used. Missing
// entries never raise: readers keep or return defaults and say what they
// found. Damaged data reads as absent.

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QDateTime;
class QPoint;
class QRect;
class QSize;
class QVariant;
class TArchiveDeserializer;
class TArchiveSerializer;
struct TArchiveKey;

// One binary entry under the key (Base64 text in XML archives).
void ArchiveWriteBlob(const QByteArray& bytes, TArchiveSerializer& writer, TArchiveKey key);
// False, with bytes cleared, when the entry is absent or empty.
bool ArchiveReadBlob(QByteArray& bytes, TArchiveDeserializer& reader, TArchiveKey key);

// The variant's QDataStream form: in XML archives a section under the key
// with the Base64 text under "s", in binary archives a blob under the key.
void ArchiveWriteVariant(const QVariant& value, TArchiveSerializer& writer, TArchiveKey key);
// Binary: false, with value cleared, for an absent or empty entry. XML:
// always true; an absent entry gives an invalid variant. Data that does
// not decode gives an invalid variant and false.
bool ArchiveReadVariant(QVariant& value, TArchiveDeserializer& reader, TArchiveKey key);

// A blob of the date-time's QDataStream form.
void ArchiveWriteDateTime(const QDateTime& value, TArchiveSerializer& writer, TArchiveKey key);
// False, value unchanged, when the entry is absent or does not decode.
bool ArchiveReadDateTime(QDateTime& value, TArchiveDeserializer& reader, TArchiveKey key);

// Sections with "L", "T", "R", "B" / "w", "h" / "x", "y". Readers start
// from QRect(0, 0, -1, -1 as left, top, right, bottom), QSize(-1, -1) and
// QPoint(0, 0), so a missing field keeps its default; they return whether
// the section exists.
void ArchiveWriteRect(const QRect& value, TArchiveSerializer& writer, TArchiveKey key);
bool ArchiveReadRect(QRect& value, TArchiveDeserializer& reader, TArchiveKey key);
void ArchiveWriteSize(const QSize& value, TArchiveSerializer& writer, TArchiveKey key);
bool ArchiveReadSize(QSize& value, TArchiveDeserializer& reader, TArchiveKey key);
void ArchiveWritePoint(const QPoint& value, TArchiveSerializer& writer, TArchiveKey key);
bool ArchiveReadPoint(QPoint& value, TArchiveDeserializer& reader, TArchiveKey key);

// A section with the count under "num" and string i under "S" i.
void ArchiveWriteStringList(const QStringList& list, TArchiveSerializer& writer, TArchiveKey key);
// Empties the list only when the section exists, then reads "S" i (or the
// older UTF-8 "s" i) up to the count, an absent one as empty; a damaged
// count stops at 65536 strings. Returns whether the section exists.
bool ArchiveReadStringList(QStringList& list, TArchiveDeserializer& reader, TArchiveKey key);

// A section with the count under "cnt", key i under "K" i and value i
// under "S" i, in the map's order. An empty map writes nothing at all.
void ArchiveWriteStringMap(const QMap<QString, QString>& map, TArchiveSerializer& writer, TArchiveKey key);
// Keys from "K" i (older "k" i), values from "S" i (older "s" i), in index
// order up to the count (at most 65536).
QMap<QString, QString> ArchiveReadStringMap(TArchiveDeserializer& reader, TArchiveKey key);

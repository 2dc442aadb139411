#pragma once

// The RIFF INFO list: the "LIST" chunk of list type "INFO", short texts
// under four-character ids ("INAM", "IART"), each stored with its size
// (text plus terminating zero), the text, the zero and a pad byte after an
// odd size. Texts are stored in Latin-1 when every character fits, else as
// UTF-8 behind the byte-order mark EF BB BF; in memory they are UTF-8.

#include <QtCore/QByteArray>
#include <QtCore/QMap>

class TOutputMemoryStream;

// Key: the 4-byte id; value: UTF-8 text without terminator. Ordered by the
// ids' bytes, which is the order entries are written in.
using TInfoMap = QMap<QByteArray, QByteArray>;

// Fills the map (emptied first) from the data of a "LIST"/"INFO" chunk as
// FindChunk returns it (without "INFO"). A size of 0 or less, or one past
// the end of the data, ends the parse; a later id replaces an earlier one.
void ParseInfoList(TInfoMap& map, const QByteArray& data);
// The entries of the map that have text, ready for SetChunk(data, list,
// "LIST", "INFO"); empty when no value has text.
QByteArray MakeInfoList(const TInfoMap& map);
// One entry; nothing (0) for an empty text; else the bytes written.
int WriteInfoEntry(TOutputMemoryStream& stream, const QByteArray& text, const char* id);

// Latin-1 bytes when every character of the UTF-8 text is U+0001..U+00FF;
// else the UTF-8 bytes behind the byte-order mark (added only once).
QByteArray EncodeInfoText(const QByteArray& utf8);
// Whether the bytes up to the first zero byte are valid UTF-8 (true for none).
bool IsValidUtf8Text(const char* bytes, qsizetype length);

// The 23 INFO ids the program knows, in their display order.
const QList<QByteArray>& KnownInfoIds();

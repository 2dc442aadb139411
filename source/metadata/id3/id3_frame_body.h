#pragma once

// ID3v2 frame bodies (the bytes after a frame header): the texts a body
// shows (a value and, for some frames, a description), pictures, and the
// bodies built from edited texts. Encoding bytes: 0 ISO-8859-1, 1 UTF-16
// with byte-order mark, 2 UTF-16 big-endian, 3 UTF-8; the program writes 0
// and 1 only.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

class QPixmap;

// The text up to its terminator or the end (an odd last UTF-16 byte is
// ignored); empty for an unknown encoding.
QString DecodeId3Text(uint8_t encoding, const QByteArray& bytes);
// The string at offset with its terminator; rest, when given, receives the
// bytes after it. A string without terminator runs to the end.
QString ReadId3String(uint8_t encoding, const QByteArray& body, qsizetype offset, QByteArray* rest);
// The value shown for a frame; description, when given, receives the
// description of "TXXX", "WXXX", "COMM" and "USLT". Empty for pictures,
// unknown ids and empty bodies. "POPM" gives the rating on a 0..10 scale.
QString Id3FrameValue(const QByteArray& id, const QByteArray& body, QString* description = nullptr);
// The picture of an "APIC" body (null when unreadable) and its fields.
QPixmap DecodeId3Picture(const QByteArray& body, int* pictureType, QString* description, QByteArray* mimeType,
                         QByteArray* pictureBytes = nullptr);

// Whether the text has a character outside 7-bit ASCII.
bool NeedsUnicode(const QString& text);
// 1 when either text needs Unicode, else 0.
uint8_t ChooseId3Encoding(const QString& description, const QString& text);
// The text with its terminator in the encoding (characters outside Latin-1
// become "?" in encoding 0).
QByteArray EncodeId3Text(const QString& text, uint8_t encoding);

QByteArray MakeId3PictureBody(const QByteArray& mimeType, uint8_t pictureType, const QString& description,
                              const QByteArray& pictureBytes);
// "COMM" and "USLT": language "eng", the description and the text without
// carriage returns, trimmed; empty when the text is.
QByteArray MakeId3CommentBody(const QString& description, const QString& text);
QByteArray MakeId3PlainCommentBody(const QString& text);
// The body of any other frame; normalised, when given, receives the text as
// stored ("POPM" clamps its rating to 0..10).
QByteArray MakeId3FrameBody(const QByteArray& id, const QString& description, const QString& text,
                            QString* normalised = nullptr);
// "TXXX", "WXXX" and the editor's "TCOMM": entries whose description is edited.
bool HasId3Description(const QByteArray& id);

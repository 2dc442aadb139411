#pragma once

// Base64 with the standard alphabet ("+", "/") and "=" padding, without line
// breaks: the text form of floats, doubles, byte blocks and ids in XML archives.

#include <QtCore/QByteArray>
#include <QtCore/QList>

class AOutputStream;

// 4 characters for every started group of 3 bytes.
qint32 Base64EncodedSize(qint32 byteCount);
// 3 bytes for every 4 characters, less one per trailing "=" (at most two).
qint32 Base64DecodedSize(const char* text, qint32 length);

// Writes Base64EncodedSize(count) characters (no NUL) to out; returns that count.
qint32 Base64Encode(const void* bytes, qint32 count, char* out);
QByteArray ToBase64(const void* bytes, qint32 count);
QByteArray ToBase64(const QByteArray& bytes);
// The bytes of the value in memory order: 12 and 8 characters.
QByteArray DoubleToBase64(double value);
QByteArray FloatToBase64(float value);

// Decodes the NUL-terminated text into out, writing at most capacity bytes;
// returns the bytes written. Characters outside the alphabet are skipped; a
// final group of 2 or 3 characters gives 1 or 2 bytes.
qint32 Base64Decode(const char* text, char* out, qint32 capacity);
QByteArray FromBase64(const char* text);

// The value coded by the text at index; 0 when the index is outside the list
// or the text is too short.
void Base64ListValue(const QList<QByteArray>& texts, qsizetype index, double* value);
void Base64ListValue(const QList<QByteArray>& texts, qsizetype index, qint32* value);

// The Base64 text of the value, then the separator unless it is 0.
void WriteFloatBase64(AOutputStream& stream, float value, char separator);
void WriteDoubleBase64(AOutputStream& stream, double value, char separator);

#pragma once

// A printable line coding in the manner of uuencode with the character
// offset 33, used for binary values in the configuration key text file.
// Each line of at most 60 bytes is one length character followed by four
// characters per group of 3 bytes; lines follow without separators.

#include <QtCore/QtGlobal>

qint32 PrintableEncodedSize(qint32 byteCount);
// Writes PrintableEncodedSize(n) characters (no NUL); returns that count.
qint32 PrintableEncode(const void* bytes, char* out, qint32 n);

// Bytes held by the complete lines within the first length characters; a
// line cut off by the end of the text is left out.
qint32 PrintableDecodedSize(const char* text, qint32 length);
// Writes exactly PrintableDecodedSize(text, length) bytes; returns that count.
qint32 PrintableDecode(const char* text, char* out, qint32 length);

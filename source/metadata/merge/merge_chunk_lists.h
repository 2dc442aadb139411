#pragma once

// Merging a metadata template (the overlay) into existing metadata (the
// base). One rule decides every text: the base keeps its text, a plain
// overlay text only fills an empty base text, "#Source#" in an overlay text
// stands for the base's text and "#Remove#" for nothing. Only INFO, bext,
// aXML, cart and the two ID3 chunks take part; every other chunk of the
// overlay is ignored and every other chunk of the base stays.

#include <QtCore/QByteArray>
#include <QtCore/QString>

// The base with the overlay merged in; a chunk the base lacks is appended,
// one it has is replaced in its place. Neither input changes.
QByteArray MergeChunkLists(const QByteArray& base, const QByteArray& overlay);

// The rule; true when base changed.
bool MergeTextValue(QString& base, QString overlay);
// The rule on UTF-8 texts.
bool MergeUtf8Value(QByteArray& base, const QByteArray& overlay);
// The rule on fixed-width UTF-8 fields (zero-filled, no terminator when
// full; a character at the end may be cut).
bool MergeFixedText(char* base, const char* overlay, int width);
// The overlay tag's frames merged into the base tag frame by frame; the
// base bytes are rebuilt only when something changed.
bool MergeId3Tags(QByteArray& base, const QByteArray& overlay);

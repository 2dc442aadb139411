#pragma once

// Splitting text at a set of separator characters.

#include <QtCore/QByteArray>
#include <QtCore/QList>

// The parts of a NUL-terminated text between any of the separator bytes, in
// order. trim removes blanks and tabs at both ends of each part; keepEmpty
// keeps empty parts (and one after a final separator), otherwise they are
// dropped. With no separators (null or empty) the text is a block of
// NUL-terminated strings that ends with an empty one. A null text gives none.
QList<QByteArray> SplitToByteArrays(const char* text, const char* separators, bool trim, bool keepEmpty);

#pragma once

// Small edits of 8-bit texts that build number texts such as sample rates.

#include <QtCore/QByteArray>

// Blanks between groups of three digits from the right, for texts of more
// than three characters: "1234567" gives "1 234 567".
QByteArray GroupDigits(const QByteArray& text);
// Fills with "0" up to a display width (a tab moves to the next multiple of
// four columns), in front or at the end.
void PadWithZeros(QByteArray& text, qsizetype width, bool atFront);
// Removes the characters of the NUL-terminated set (" \t" when null or
// empty) from the start (TrimStart) and/or the end (TrimEnd, string_edit.h).
void TrimCharacters(QByteArray& text, const char* characters, int flags);
// count copies of c at position; a negative position or one beyond the end
// means the end. Nothing for a count of 0 or less.
void InsertRepeatedChar(QByteArray& text, qsizetype position, char c, qsizetype count);
void AppendRepeatedChar(QByteArray& text, char c, qsizetype count);
void PrependRepeatedChar(QByteArray& text, char c, qsizetype count);

#pragma once

// Small edits and searches on UTF-16 text, and conversions to QString.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <utility>

// Flags of TrimCharacters and TrimRange.
enum ETrimFlags : int {
    TrimStart = 1,
    TrimEnd = 4,
};

// Removes characters of the NUL-terminated set (" \t" when null) from the
// start and/or end of text. Text that keeps all its characters is untouched.
void TrimCharacters(QString& text, const char16_t* characters, int flags);

// The inclusive index range (first, last) that trimming would keep; a
// negative length means chars is NUL-terminated. When every character is
// trimmed, last is first - 1.
std::pair<qsizetype, qsizetype> TrimRange(const char16_t* chars, qsizetype length, const char16_t* characters, int flags);

// Index of the last character of text that is in the NUL-terminated set, or -1.
qsizetype FindLastOf(QStringView text, const char16_t* characters);
// Index of the last "." of a NUL-terminated text, or -1.
qsizetype FindLastDot(const char16_t* chars);

void AppendCharacterIfMissing(QString& text, QChar c);
// A negative position or one beyond the end means the end.
void InsertCharacters(QString& text, qsizetype position, QChar c, qsizetype count);
// Up to count characters from index; a negative count means to the end.
void RemoveCharacters(QString& text, qsizetype index, qsizetype count);
// Removes everything from index on; a negative index or one beyond the
// length removes nothing.
void TruncateAt(QString& text, qsizetype index);
// The last UTF-16 unit, or 0 for an empty text.
char16_t LastCharacter(QStringView text);

// The first occurrence of needle in haystack (both NUL-terminated), each
// unit compared in upper case; an empty needle gives haystack, no
// occurrence gives null.
const char16_t* FindCaseInsensitive(const char16_t* haystack, const char16_t* needle);

QString QByteArrayToQString(const QByteArray& bytes);
// text = the NUL-terminated UTF-16 chars (null gives an empty text).
void AssignQStringFromUtf16(QString& text, const char16_t* chars);

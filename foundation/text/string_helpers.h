#pragma once

// Small text routines shared by dialogs, views, file readers and start-up:
// lenient time and date parsing, case-insensitive and natural ordering,
// line-break escaping, HTML links of rich-text labels and the
// length-prefixed strings of audio file formats. Any thread.

#include <QtCore/QByteArray>
#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTime>

#include <cstdint>

class QRegularExpression;

// --- times and dates typed by users or found in metadata ---
// The separators "-", "_", ":", " ", ".", "/" and "\" are all accepted.
// "12.30.15" and "07-45" read; an empty text gives an invalid time.
QTime ParseTime(const QString& text);
// Day first or year first with any one separator, then the ISO, Qt text
// and the locales' short forms. An empty text gives a null date.
QDate ParseDate(const QString& text);

// --- text ---
// a when n is below 1, else b.
QString ChooseText(const QString& a, const QString& b, int64_t n);
bool LessCaseInsensitive(const QString& a, const QString& b);
void SortCaseInsensitive(QStringList& list);
// FileName becomes file_name; XMLFile becomes xmlfile.
QString CamelToSnake(const QString& text);
// Digit runs compare by value ("file2" before "file10"), white space is
// skipped, letters compare without case; ties go to the case-insensitive
// comparison of the whole texts. -1, 0 or 1; the third argument is ignored.
int NaturalCompare(const QString& a, const QString& b, int unused = 0);
// n LF characters; empty for 0 or less.
QString LineFeeds(int n);
// CR becomes the two characters \r, LF \n; and back.
QString EscapeLineBreaks(const QString& text);
QString UnescapeLineBreaks(const QString& text);
QString TrimmedOr(const QString& text, const QString& fallback);
QString TrimmedOrUntitled(const QString& text);
// The expression matches and the text ends with the text of its last match.
bool EndsWithLastMatch(const QString& text, const QRegularExpression& expression);
// Without CR LF pairs and then without the remaining LFs.
QString RemoveLineBreaks(const QString& text);
// The UTF-8 of the longest prefix of at most maxBytes characters whose
// UTF-8 fits maxBytes bytes; a surrogate pair is never split.
QByteArray Utf8Truncated(const QString& text, int32_t maxBytes);
// 0 lower case, 1 upper case, 2 first character upper and the rest lower;
// other modes change nothing.
void ChangeCase(QString& text, int mode);
// Up to 80 characters unchanged; longer: the first 40, "..." and the last 40.
QString ElideMiddle(const QString& text);
// prefix + arrow + suffix for Home, End, the four cursor keys, Page Up and
// Page Down (Qt key codes); empty for any other key.
QString KeyArrowText(int key, const QString& prefix, const QString& suffix);
// Drops entries from the end or appends empty ones until the list has n.
void ResizeStringList(QStringList& list, qsizetype n);

// --- HTML links in rich-text labels and messages ---
bool ContainsHtmlLink(const QString& text);
// The target between <a href=" and the next ">; empty when either is missing.
QString HtmlLinkTarget(const QString& text);
QString MakeHtmlLink(const QString& linkText, const QString& target);
QString MakeHtmlLink(const QString& linkText, const QByteArray& utf8Target);
// From <a href=" through the closing </a>: what a caller removes to keep
// the plain words. Empty when either end is missing.
QString HtmlLinkPart(const QString& text);

// --- length-prefixed strings: one length byte n, then n bytes of UTF-8;
// stored with the total rounded up to an even size ---
// The text after the length byte (as many bytes as there are, at most n).
QString LengthPrefixedToString(const QByteArray& bytes);
// The bytes the stored string occupies; an empty array counts as length 0.
int32_t LengthPrefixedStoredSize(const QByteArray& bytes);
// The stored size StringToLengthPrefixed's result takes.
int32_t LengthPrefixedSizeFor(const QString& text);
// The length byte and at most 255 bytes of the UTF-8 up to the first NUL.
void StringToLengthPrefixed(const QString& text, QByteArray& out);

#pragma once

// Small stateless routines on QString, QByteArray and C strings: debug
// output of byte texts, conversions between UTF-16, UTF-8, Latin-1 and the
// local 8-bit code page, QVariant as Base64 text, menu mnemonics, HTML
// escaping, line breaks, trimming and enclosing.

#include "source/shared/string_edit.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QDebug;
class QRegularExpression;
class QVariant;

// Debug output: the bytes up to the first NUL, without QDebug's automatic
// space; the stream's spacing setting is restored afterwards.
QDebug DebugWriteBytes(QDebug stream, const QByteArray& bytes);
QDebug DebugWriteUtf8(QDebug stream, const QString& text);

// UTF-16 to UTF-8: surrogate pairs combined, unpaired surrogates encoded on
// their own, a high surrogate at the very end dropped.
void Utf16ToUtf8(const char16_t* text, QByteArray& out);
QByteArray Utf16ToUtf8Bytes(const char16_t* text);
// UTF-8 to UTF-16; the result ends before the first illegal or incomplete sequence.
void Utf8ToQString(const char* text, QString& out);
QString Utf8ToQString(const char* text);
// The UTF-8 form of the text up to its first NUL character.
QByteArray QStringToCString(const QString& text);
// True when check is false; otherwise whether the bytes before the NUL are UTF-8.
bool IsValidUtf8(const char* text, bool check);
// Latin-1 when every character lies in U+0001..U+00FF, otherwise the UTF-8
// bytes preceded by a byte-order mark (added only when missing).
QByteArray ToLatin1OrUtf8WithBom(const QByteArray& utf8);
// Both ends cut at the first NUL.
QByteArray Local8BitToUtf8(const QByteArray& local8Bit);
// QDataStream form (Qt's default version) in standard Base64 with fill characters.
QByteArray VariantToBase64(const QVariant& value);
// An invalid variant when the text does not decode to one.
QVariant VariantFromBase64(const char* text);

// Every byte before the NUL in 0x20..0x7F.
bool HasOnlyPrintableAscii(const char* text);
// One of "EQ1_ON" … "EQ4_Q", exactly.
bool IsStudioEqParameterKey(const char* text);
// The first LF among count units, or null.
const char16_t* FindLineFeed(const char16_t* text, qsizetype count);

// '&' doubled so that menus and buttons show it.
QString EscapeMnemonics(const QString& text);
// Without mnemonic markers: "&&" becomes "&", a lone '&' goes. Borrows "~~"
// as a placeholder, so with "&&" present an own "~~" also becomes "&".
QString RemoveMnemonics(const QString& text);
QString HtmlEscape(const QString& text);
// The first capture group of every match, in order.
QStringList CapturedTexts(const QString& text, const QRegularExpression& expression);

// LF becomes CR LF, unless the bytes already hold a CR LF pair.
void CrLfFromLf(QByteArray& bytes);
// CR inserted before every LF that does not follow one.
void LfToCrLf(QString& text);
// Every run of line breaks becomes one CR LF; empty lines disappear.
void CollapseLineBreaks(QString& text);

// Removes any of the 8-bit characters at the start and/or the end.
void TrimLatin1Characters(QString& text, const char* characters, int flags);
void TrimVerticalBars(QString& text);
void TrimTrailingWhiteSpace(QString& text);
// Without a final U+2026, or else without its final dots.
QString StripTrailingEllipsis(const QString& text);
QString EnsureTrailingCharacter(const QString& text, QChar character);
QString EncloseInParentheses(const QString& text);
// An empty text and a lone quote both give two quotes.
QString EncloseInQuotes(const QString& text);
// n no-break spaces (U+00A0); n blanks.
QString NonBreakingSpaces(int n);
QString Spaces(int n);

struct TTextWithValue
{
    TTextWithValue(const QString& text, qint64 value)
        : text(text)
        , value(value)
    {
    }

    QString text;
    qint64 value;
};

// Code of the progress-reporting protocol: 0 without flags, 2 for 0x20,
// else 1 for 0x20000, else 3.
qint32 ProgressFlagsToCode(quint32 flags);

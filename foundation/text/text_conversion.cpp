#include "foundation/text/text_conversion.h"

#include "foundation/text/utf_conversion.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QDataStream>
#include <QtCore/QDebug>
#include <QtCore/QIODevice>
#include <QtCore/QRegularExpression>
#include <QtCore/QVariant>

#include <cstring>
#include <new>
#include <string>

QDebug DebugWriteBytes(QDebug stream, const QByteArray& bytes)
{
    const bool spacing = stream.autoInsertSpaces();
    stream.setAutoInsertSpaces(false);
    stream << bytes.constData();
    stream.setAutoInsertSpaces(spacing);
    return stream;
}

QDebug DebugWriteUtf8(QDebug stream, const QString& text)
{
    return DebugWriteBytes(stream, text.toUtf8());
}

void Utf16ToUtf8(const char16_t* text, QByteArray& out)
{
    out.clear();
    if (!text || !*text)
        return;
    const char16_t* end = text + std::char_traits<char16_t>::length(text);
    qint64 count = 0;
    ConvertUtf16ToUtf8(text, end, nullptr, nullptr, &count);
    out.resize(count);
    // A trailing high surrogate stops the conversion; the count left it out.
    ConvertUtf16ToUtf8(text, end, out.data(), out.data() + count);
}

QByteArray Utf16ToUtf8Bytes(const char16_t* text)
{
    QByteArray out;
    Utf16ToUtf8(text, out);
    return out;
}

void Utf8ToQString(const char* text, QString& out)
{
    out.clear();
    if (!text || !*text)
        return;
    const char* end = text + std::strlen(text);
    qint64 count = 0;
    ConvertUtf8ToUtf16(text, end, nullptr, nullptr, &count);
    QString converted(count, Qt::Uninitialized);
    auto* target = reinterpret_cast<char16_t*>(converted.data());
    ConvertUtf8ToUtf16(text, end, target, target + count);
    out = converted;
}

QString Utf8ToQString(const char* text)
{
    QString out;
    Utf8ToQString(text, out);
    return out;
}

QByteArray QStringToCString(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return (nul < 0 ? QStringView(text) : QStringView(text).left(nul)).toUtf8();
}

bool IsValidUtf8(const char* text, bool check)
{
    if (!check || !text)
        return true;
    return QByteArrayView(text, qsizetype(std::strlen(text))).isValidUtf8();
}

QByteArray ToLatin1OrUtf8WithBom(const QByteArray& utf8)
{
    static const QByteArray kBom("\xEF\xBB\xBF");
    const QString text = QString::fromUtf8(utf8);
    bool latin1 = true;
    for (const QChar c : text) {
        if (c.unicode() < 0x01 || c.unicode() > 0xFF) {
            latin1 = false;
            break;
        }
    }
    if (latin1)
        return text.toLatin1();
    if (utf8.startsWith(kBom))
        return utf8;
    return kBom + utf8;
}

QByteArray Local8BitToUtf8(const QByteArray& local8Bit)
{
    const char* bytes = local8Bit.constData();
    return QStringToCString(QString::fromLocal8Bit(bytes, qsizetype(std::strlen(bytes))));
}

QByteArray VariantToBase64(const QVariant& value)
{
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << value;
    }
    return bytes.toBase64();
}

QVariant VariantFromBase64(const char* text)
{
    if (!text)
        return {};
    const QByteArray bytes = QByteArray::fromBase64(QByteArray(text));
    QDataStream stream(bytes);
    QVariant value;
    try {
        stream >> value;
    } catch (const std::bad_alloc&) {
        // Qt reserves room for a container's stored count before reading
        // it; a damaged count must not end the program.
        return {};
    }
    if (stream.status() != QDataStream::Ok)
        return {};
    return value;
}

bool HasOnlyPrintableAscii(const char* text)
{
    if (!text)
        return true;
    // Signed comparison: bytes from 0x80 up fail like control characters.
    for (; *text; ++text) {
        if (static_cast<signed char>(*text) < 32)
            return false;
    }
    return true;
}

bool IsStudioEqParameterKey(const char* text)
{
    static const char* const kKeys[] = {
        "EQ1_ON", "EQ2_ON", "EQ3_ON", "EQ4_ON", "EQ1_G", "EQ2_G", "EQ3_G", "EQ4_G",
        "EQ1_F",  "EQ2_F",  "EQ3_F",  "EQ4_F",  "EQ1_Q", "EQ2_Q", "EQ3_Q", "EQ4_Q",
    };
    if (!text)
        return false;
    for (const char* key : kKeys) {
        if (std::strcmp(text, key) == 0)
            return true;
    }
    return false;
}

const char16_t* FindLineFeed(const char16_t* text, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i) {
        if (text[i] == u'\n')
            return text + i;
    }
    return nullptr;
}

QString EscapeMnemonics(const QString& text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString RemoveMnemonics(const QString& text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString result = text;
    const bool hasDouble = result.contains(QLatin1String("&&"));
    if (hasDouble)
        result.replace(QLatin1String("&&"), QLatin1String("~~"));
    result.remove(QLatin1Char('&'));
    if (hasDouble)
        result.replace(QLatin1String("~~"), QLatin1String("&"));
    return result;
}

QString HtmlEscape(const QString& text)
{
    QString escaped = text;
    // The ampersand first, so the entities made below are not escaped again.
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    escaped.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    escaped.replace(QChar(0x00A0), QLatin1String("&nbsp;"));
    escaped.replace(QChar(0x2029), QLatin1Char('\n'));
    return escaped;
}

QStringList CapturedTexts(const QString& text, const QRegularExpression& expression)
{
    QStringList captured;
    auto matches = expression.globalMatch(text);
    while (matches.hasNext())
        captured.append(matches.next().captured(1));
    return captured;
}

void CrLfFromLf(QByteArray& bytes)
{
    if (!bytes.contains("\r\n"))
        bytes.replace('\n', "\r\n");
}

void LfToCrLf(QString& text)
{
    QString result;
    result.reserve(text.size() + text.count(QLatin1Char('\n')));
    QChar previous;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') && previous != QLatin1Char('\r'))
            result.append(QLatin1Char('\r'));
        result.append(c);
        previous = c;
    }
    text = result;
}

void CollapseLineBreaks(QString& text)
{
    // Any run of CR and LF characters ends as one CR LF.
    QString result;
    result.reserve(text.size());
    bool inBreak = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (!inBreak)
                result.append(QLatin1String("\r\n"));
            inBreak = true;
        } else {
            result.append(c);
            inBreak = false;
        }
    }
    text = result;
}

void TrimLatin1Characters(QString& text, const char* characters, int flags)
{
    if (!characters)
        return;
    bool removed = true;
    while (removed && !text.isEmpty()) {
        removed = false;
        for (const char* p = characters; *p; ++p) {
            const QChar c = QChar(static_cast<unsigned char>(*p));
            if ((flags & TrimStart) != 0) {
                while (text.startsWith(c)) {
                    text.remove(0, 1);
                    removed = true;
                }
            }
            if ((flags & TrimEnd) != 0) {
                while (text.endsWith(c)) {
                    text.chop(1);
                    removed = true;
                }
            }
        }
    }
}

void TrimVerticalBars(QString& text)
{
    TrimLatin1Characters(text, "|", TrimStart | TrimEnd);
}

void TrimTrailingWhiteSpace(QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    text.truncate(n);
}

QString StripTrailingEllipsis(const QString& text)
{
    if (text.endsWith(QChar(0x2026)))
        return text.chopped(1);
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char('.'))
        --n;
    return text.left(n);
}

QString EnsureTrailingCharacter(const QString& text, QChar character)
{
    if (text.endsWith(character))
        return text;
    return text + character;
}

QString EncloseInParentheses(const QString& text)
{
    QString result = text;
    if (!result.endsWith(QLatin1Char(')')))
        result.append(QLatin1Char(')'));
    if (!result.startsWith(QLatin1Char('(')))
        result.prepend(QLatin1Char('('));
    return result;
}

QString EncloseInQuotes(const QString& text)
{
    const QChar quote(QLatin1Char('"'));
    QString result = text;
    if (!result.endsWith(quote))
        result.append(quote);
    // A lone quote is the closing one and still needs its opening partner.
    if (result.size() == 1 || !result.startsWith(quote))
        result.prepend(quote);
    return result;
}

QString NonBreakingSpaces(int n)
{
    static const QString kOne(QChar(0x00A0));
    if (n <= 0)
        return {};
    if (n == 1)
        return kOne;
    return QString(n, QChar(0x00A0));
}

QString Spaces(int n)
{
    static const QString kOne(QStringLiteral(" "));
    static const QString kTwo(QStringLiteral("  "));
    if (n <= 0)
        return {};
    if (n == 1)
        return kOne;
    if (n == 2)
        return kTwo;
    return QString(n, QLatin1Char(' '));
}

qint32 ProgressFlagsToCode(quint32 flags)
{
    if (flags == 0)
        return 0;
    if ((flags & 0x20) != 0)
        return 2;
    if ((flags & 0x20000) != 0)
        return 1;
    return 3;
}

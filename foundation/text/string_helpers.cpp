#include "foundation/text/string_helpers.h"

#include "foundation/text/text_conversion.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>

#include <algorithm>

namespace {

constexpr char16_t kDateSeparators[] = u"-_: ./\\";
constexpr QLatin1StringView kLinkStart("<a href=\"");

QChar CharAt(const QString& text, qsizetype i)
{
    return i < text.size() ? text.at(i) : QChar(0);
}

QChar Lowered(QChar c)
{
    return c.isLower() ? c : c.toLower();
}

} // namespace

QTime ParseTime(const QString& text)
{
    if (text.isEmpty())
        return QTime();
    QString t = text.left(8);
    for (const char16_t* s = kDateSeparators; *s; ++s)
        t.replace(QChar(*s), u':');
    const QTime time = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
    return time.isValid() ? time : QTime::fromString(t, QStringLiteral("HH:mm"));
}

QDate ParseDate(const QString& text)
{
    if (text.isEmpty())
        return QDate();
    const QString t = text.left(10);
    for (const char16_t* s = kDateSeparators; *s; ++s) {
        const QString separator{QChar(*s)};
        QDate date = QDate::fromString(t, QStringLiteral("dd%1MM%1yyyy").arg(separator));
        if (date.isValid())
            return date;
        date = QDate::fromString(t, QStringLiteral("yyyy%1MM%1dd").arg(separator));
        if (date.isValid())
            return date;
    }
    QDate date = QDate::fromString(t, Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(t, Qt::TextDate);
    if (!date.isValid())
        date = QLocale().toDate(t, QLocale::ShortFormat);
    if (!date.isValid())
        date = QLocale::system().toDate(t, QLocale::ShortFormat);
    return date;
}

QString ChooseText(const QString& a, const QString& b, int64_t n)
{
    return n < 1 ? a : b;
}

bool LessCaseInsensitive(const QString& a, const QString& b)
{
    return a.toLower() < b.toLower();
}

void SortCaseInsensitive(QStringList& list)
{
    std::sort(list.begin(), list.end(), LessCaseInsensitive);
}

QString CamelToSnake(const QString& text)
{
    QString result;
    result.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isUpper()) {
            if (i > 0 && text.at(i - 1).isLower())
                result += u'_';
            result += c.toLower();
        } else {
            result += c;
        }
    }
    return result;
}

int NaturalCompare(const QString& a, const QString& b, int /*unused*/)
{
    const qsizetype lengthA = a.size();
    const qsizetype lengthB = b.size();
    qsizetype i = 0;
    qsizetype j = 0;
    while (i <= lengthA && j <= lengthB) {
        while (CharAt(a, i).isSpace())
            ++i;
        while (CharAt(b, j).isSpace())
            ++j;
        QChar ca = CharAt(a, i);
        QChar cb = CharAt(b, j);
        if (ca.isDigit() && cb.isDigit()) {
            // Leading zeros say nothing about the value.
            while (CharAt(a, i).isDigit() && CharAt(a, i).digitValue() == 0)
                ++i;
            while (CharAt(b, j).isDigit() && CharAt(b, j).digitValue() == 0)
                ++j;
            int bias = 0;
            for (;;) {
                ca = CharAt(a, i);
                cb = CharAt(b, j);
                const bool digitA = ca.isDigit();
                const bool digitB = cb.isDigit();
                if (!digitA && !digitB) {
                    if (bias != 0)
                        return bias;
                    break;
                }
                // The longer run without leading zeros is the larger number.
                if (!digitA)
                    return -1;
                if (!digitB)
                    return 1;
                if (bias == 0 && ca.digitValue() != cb.digitValue())
                    bias = ca.digitValue() < cb.digitValue() ? -1 : 1;
                ++i;
                ++j;
            }
        }
        const char16_t la = Lowered(ca).unicode();
        const char16_t lb = Lowered(cb).unicode();
        if (la < lb)
            return -1;
        if (la > lb)
            return 1;
        ++i;
        ++j;
    }
    const int result = QString::compare(a, b, Qt::CaseInsensitive);
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

QString LineFeeds(int n)
{
    return n > 0 ? QString(n, u'\n') : QString();
}

QString EscapeLineBreaks(const QString& text)
{
    QString result = text;
    result.replace(u'\r', QStringLiteral("\\r"));
    result.replace(u'\n', QStringLiteral("\\n"));
    return result;
}

QString UnescapeLineBreaks(const QString& text)
{
    QString result = text;
    result.replace(QStringLiteral("\\r"), QStringLiteral("\r"));
    result.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return result;
}

QString TrimmedOr(const QString& text, const QString& fallback)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

QString TrimmedOrUntitled(const QString& text)
{
    return TrimmedOr(text, QCoreApplication::translate("QObject", "Untitled"));
}

bool EndsWithLastMatch(const QString& text, const QRegularExpression& expression)
{
    QRegularExpressionMatch last;
    QRegularExpressionMatchIterator it = expression.globalMatch(text);
    while (it.hasNext())
        last = it.next();
    return last.hasMatch() && text.endsWith(last.captured(0));
}

QString RemoveLineBreaks(const QString& text)
{
    QString result = text;
    result.remove(QStringLiteral("\r\n"));
    result.remove(u'\n');
    return result;
}

QByteArray Utf8Truncated(const QString& text, int32_t maxBytes)
{
    if (maxBytes <= 0)
        return {};
    qsizetype end = 0; // units of the prefix taken
    qsizetype characters = 0;
    int32_t bytes = 0;
    while (end < text.size() && characters < maxBytes) {
        const char16_t c = text.at(end).unicode();
        const bool pair = QChar::isHighSurrogate(c) && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        // A lone surrogate is written as a 3-byte sequence.
        const int32_t size = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        end += pair ? 2 : 1;
        ++characters;
    }
    return QStringView(text).left(end).toUtf8();
}

void ChangeCase(QString& text, int mode)
{
    switch (mode) {
    case 0: text = text.toLower(); break;
    case 1: text = text.toUpper(); break;
    case 2:
        text = text.toLower();
        if (!text.isEmpty())
            text[0] = text.at(0).toUpper();
        break;
    default: break;
    }
}

QString ElideMiddle(const QString& text)
{
    if (text.size() <= 80)
        return text;
    return text.left(40) + QStringLiteral("...") + text.right(40);
}

QString KeyArrowText(int key, const QString& prefix, const QString& suffix)
{
    char16_t arrow = 0;
    switch (key) {
    case Qt::Key_Home: arrow = u'\u2B66'; break;
    case Qt::Key_End: arrow = u'\u2B68'; break;
    case Qt::Key_Left: arrow = u'\u2B60'; break;
    case Qt::Key_Up: arrow = u'\u2B61'; break;
    case Qt::Key_Right: arrow = u'\u2B62'; break;
    case Qt::Key_Down: arrow = u'\u2B63'; break;
    case Qt::Key_PageUp: arrow = u'\u2B7B'; break;
    case Qt::Key_PageDown: arrow = u'\u2B7D'; break;
    default: return QString();
    }
    return prefix + QChar(arrow) + suffix;
}

void ResizeStringList(QStringList& list, qsizetype n)
{
    n = std::max<qsizetype>(n, 0);
    if (list.size() > n)
        list.erase(list.begin() + n, list.end());
    while (list.size() < n)
        list.append(QString());
}

bool ContainsHtmlLink(const QString& text)
{
    return text.contains(QLatin1StringView("<a href="));
}

QString HtmlLinkTarget(const QString& text)
{
    const qsizetype start = text.indexOf(kLinkStart);
    if (start < 0)
        return QString();
    const qsizetype from = start + kLinkStart.size();
    const qsizetype end = text.indexOf(QLatin1StringView("\">"), from);
    return end < 0 ? QString() : text.mid(from, end - from);
}

QString MakeHtmlLink(const QString& linkText, const QString& target)
{
    return kLinkStart + target + QStringLiteral("\">") + linkText + QStringLiteral("</a>");
}

QString MakeHtmlLink(const QString& linkText, const QByteArray& utf8Target)
{
    return MakeHtmlLink(linkText, QString::fromUtf8(utf8Target));
}

QString HtmlLinkPart(const QString& text)
{
    const qsizetype start = text.indexOf(kLinkStart);
    if (start < 0)
        return QString();
    const QLatin1StringView close("</a>");
    const qsizetype end = text.indexOf(close, start);
    return end < 0 ? QString() : text.mid(start, end + close.size() - start);
}

QString LengthPrefixedToString(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QString();
    const qsizetype n = static_cast<unsigned char>(bytes.at(0));
    return QString::fromUtf8(bytes.constData() + 1, std::min(n, bytes.size() - 1));
}

int32_t LengthPrefixedStoredSize(const QByteArray& bytes)
{
    const int32_t n = bytes.isEmpty() ? 0 : static_cast<unsigned char>(bytes.at(0));
    return (n + 2) & ~1;
}

int32_t LengthPrefixedSizeFor(const QString& text)
{
    const auto n = int32_t(std::min<qsizetype>(QStringToCString(text).size(), 255));
    return (n + 2) & ~1;
}

void StringToLengthPrefixed(const QString& text, QByteArray& out)
{
    const QByteArray utf8 = QStringToCString(text);
    const auto n = int32_t(std::min<qsizetype>(utf8.size(), 255));
    out.clear();
    out.append(char(n));
    out.append(utf8.constData(), n);
}

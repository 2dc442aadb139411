#include "lib.qtx/source/application/rich_text.h"

#include "foundation/paths/path.h"
#include "lib.qtx/source/application/application.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtGui/QColor>
#include <QtGui/QTextDocument>

namespace {

const QString kNoBeautifyPrefix = QStringLiteral("__NoBeautifyProcess__");

// Until the colour schemes exist: a blue that reads on light and dark panes.
QString QuotationColorName()
{
    return QColor(0x3a, 0x7b, 0xc8).name();
}

QString OpeningQuote()
{
    const TApplication* application = TheApplication();
    if (application && !application->commonText(TApplication::kOpeningQuoteText).isEmpty())
        return application->commonText(TApplication::kOpeningQuoteText);
    return QString(QChar(0x2018));
}

QString ClosingQuote()
{
    const TApplication* application = TheApplication();
    if (application && !application->commonText(TApplication::kClosingQuoteText).isEmpty())
        return application->commonText(TApplication::kClosingQuoteText);
    return QString(QChar(0x2019));
}

} // namespace

bool LooksLikeHtmlPage(const QString& text)
{
    return !text.isEmpty() && !text.contains(u' ') && text.contains(QLatin1String(".html"), Qt::CaseInsensitive);
}

QString HtmlBold(const QString& text)
{
    QString inner = text;
    if (inner.startsWith(QLatin1String("<b>")) && inner.endsWith(QLatin1String("</b>")) && inner.size() >= 7)
        inner = inner.mid(3, inner.size() - 7);
    return QLatin1String("<b>") + inner + QLatin1String("</b>");
}

QString HtmlNewlinesToBr(const QString& text)
{
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    result.replace(QLatin1String("\n"), QLatin1String("<br>"));
    return result;
}

QString HtmlEscape(const QString& text, bool convertWhitespace)
{
    QString result = text;
    result.replace(u'&', QLatin1String("&amp;"));
    result.replace(u'"', QLatin1String("&quot;"));
    result.replace(u'<', QLatin1String("&lt;"));
    result.replace(u'>', QLatin1String("&gt;"));
    result.replace(u'\'', QLatin1String("&apos;"));
    if (convertWhitespace) {
        result.replace(u'\t', QString(4, QChar(0x00A0)));
        result = HtmlNewlinesToBr(result);
    }
    return result;
}

QString HtmlTidyListBreaks(const QString& text)
{
    QString result = Qt::mightBeRichText(text) ? text : QLatin1String("<span>") + text;
    result.replace(QLatin1String("<ul>\n"), QLatin1String("<ul>"));
    result.replace(QLatin1String("\n</ul>"), QLatin1String("</ul>"));
    return HtmlNewlinesToBr(result);
}

QString HtmlQuoted(const QString& text)
{
    return OpeningQuote() + QLatin1String("<font color=") + QuotationColorName() + u'>' + text
        + QLatin1String("</font>") + ClosingQuote();
}

QString HtmlQuotedList(const QStringList& items)
{
    QStringList quoted;
    quoted.reserve(items.size());
    for (const QString& item : items)
        quoted.append(HtmlQuoted(item));
    return quoted.join(u'\n');
}

void AppendHtmlIndent(QString& text, int count)
{
    if (count == -1)
        text += QLatin1String("<p>");
    else if (count > 0)
        text += QString(count, QChar(0x00A0));
}

QString HtmlIconTag(const char* iconName, int before, int after)
{
    QString tag;
    if (before != 0)
        AppendHtmlIndent(tag, before);
    // The named-icon cache resolves the name when the document loads it.
    tag += QLatin1String("<img src='") + QLatin1String(iconName) + QLatin1String("'/>");
    if (after != 0)
        AppendHtmlIndent(tag, after);
    return tag;
}

QString BeautifyMessageText(const QString& text, bool beautify)
{
    if (text.startsWith(kNoBeautifyPrefix))
        return text.mid(kNoBeautifyPrefix.size());
    QString result = text;
    if (beautify) {
        static const QRegularExpression quoted(QStringLiteral("\"[^\"]+?\""));
        QStringList inners;
        for (auto it = quoted.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            inners.append(text.mid(match.capturedStart() + 1, match.capturedLength() - 2));
        }
        for (const QString& inner : inners) {
            if (inner.contains(QLatin1String("<b>")) || !(inner.contains(u'\\') || inner.contains(u'/'))
                || inner.endsWith(u'\\') || inner.endsWith(u'/'))
                continue;
            if (inner.endsWith(u')')) {
                const qsizetype p = inner.indexOf(QLatin1String(" ("));
                const qsizetype dot = inner.indexOf(u'.');
                if (p > 0 && dot > 0 && dot < p)
                    result.replace(inner, HtmlBold(inner.left(p)) + inner.mid(p));
                continue;
            }
            const TPath path(inner);
            const TPath parent = TPath::parentPath(path);
            const QString name = TPath::fileName(path);
            if (!QDir(path.toSystemPath()).exists() && !parent.isEmpty() && name.contains(u'.'))
                result.replace(inner, parent.toSystemPath() + u'/' + HtmlBold(name));
        }
        result = HtmlTidyListBreaks(result);
    }
    if (result.contains(u'"')) {
        QString rebuilt;
        rebuilt.reserve(result.size() + 32);
        int depth = 0;
        bool open = false;
        for (const QChar c : std::as_const(result)) {
            if (c == u'<') {
                ++depth;
            } else if (c == u'>' && depth > 0) {
                --depth;
            } else if (c == u'"' && depth == 0) {
                open = !open;
                rebuilt += open ? OpeningQuote() + QLatin1String("<font color=") + QuotationColorName() + u'>'
                                : QLatin1String("</font>") + ClosingQuote();
                continue;
            }
            rebuilt += c;
        }
        result = rebuilt;
    }
    return result;
}

#include "lib.qtx/source/style/help/help_text.h"

#include "lib.qtx/source/application/rich_text.h"

#include <QtGui/QTextDocument>

namespace {

const QLatin1String kHelpTextNoBeautify("__NoBeautifyProcess__");

} // namespace

QString PrepareRichText(const QString& text)
{
    QString result = Qt::mightBeRichText(text) ? text : QLatin1String("<span>") + HtmlEscape(text, false);
    result.replace(QLatin1String("<ul>\n"), QLatin1String("<ul>"));
    result.replace(QLatin1String("\n</ul>"), QLatin1String("</ul>"));
    if (result.contains(u'\n') || result.contains(u'\r'))
        result = HtmlNewlinesToBr(result);
    return result;
}

QString PrepareHelpTextForDisplay(const QString& text, bool richText)
{
    if (text.startsWith(kHelpTextNoBeautify))
        return text.mid(kHelpTextNoBeautify.size());
    // The quotation highlighting writes markup: plain text is escaped first
    // so that only the highlighting is markup.
    const bool rich = richText && Qt::mightBeRichText(text);
    QString source = rich ? text : HtmlEscape(text, false);
    if (!rich)
        source.replace(QLatin1String("&quot;"), QLatin1String("\""));
    QString result = BeautifyMessageText(source, true);
    if (!rich && !Qt::mightBeRichText(result))
        result.prepend(QLatin1String("<span>"));
    return PrepareRichText(result);
}

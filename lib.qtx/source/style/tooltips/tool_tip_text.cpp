#include "lib.qtx/source/style/tooltips/tool_tip_text.h"

namespace {

const QLatin1String kToolTipTextLinkStart("<a href=");

} // namespace

QString ToolTipTitleText(const QString& title)
{
    QString result = title;
    result.remove(QChar(0x2026));
    result.remove(QStringLiteral("..."));
    result.replace(u'\t', QStringLiteral(" / "));
    return result;
}

bool HoldsHtmlLink(const QString& text)
{
    return text.contains(kToolTipTextLinkStart);
}

QString FirstHtmlLinkTarget(const QString& text)
{
    const qsizetype link = text.indexOf(kToolTipTextLinkStart);
    if (link < 0)
        return {};
    const qsizetype open = text.indexOf(u'"', link + kToolTipTextLinkStart.size());
    if (open < 0)
        return {};
    const qsizetype close = text.indexOf(QStringLiteral("\">"), open + 1);
    return close < 0 ? QString() : text.mid(open + 1, close - open - 1);
}

QString WithoutFirstHtmlLink(const QString& text)
{
    const qsizetype link = text.indexOf(kToolTipTextLinkStart);
    if (link < 0)
        return text;
    const QLatin1String end("</a>");
    const qsizetype close = text.indexOf(end, link);
    if (close < 0)
        return text;
    return text.left(link) + text.mid(close + end.size());
}

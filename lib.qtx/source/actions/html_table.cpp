#include "lib.qtx/source/actions/html_table.h"

#include "foundation/text/string_helpers.h"
#include "lib.qtx/source/application/rich_text.h"

namespace {

constexpr int CentredAlignment = 132;

void AppendCell(QString& html, const THtmlTable::TCell& cell, QLatin1String tag)
{
    if (cell.alignment == CentredAlignment)
        html += QStringLiteral("<%1>").arg(tag);
    else if (cell.alignment & Qt::AlignLeft)
        html += QStringLiteral("<%1 style=\"text-align: left\">").arg(tag);
    else if (cell.alignment & Qt::AlignRight)
        html += QStringLiteral("<%1 style=\"text-align: right\">").arg(tag);
    else
        html += QStringLiteral("<%1>").arg(tag);
    html += cell.text;
    html += QStringLiteral("</%1>\n").arg(tag);
}

} // namespace

QString HtmlTableEscape(const QString& text)
{
    QString result = HtmlEscape(text, false);
    result.replace(QChar(0x00A0), QLatin1String("&nbsp;"));
    result.replace(QChar(0x2029), QLatin1String("\n"));
    return result;
}

void THtmlTable::setCell(int row, int column, const QString& text, bool escape, int alignment)
{
    if (column < 0 || column >= columnCount)
        return;
    if (row == rows.size())
        rows.append(QList<TCell>(columnCount, TCell{QString(), CentredAlignment}));
    if (row < 0 || row >= rows.size())
        return;
    // A row appended before columnCount grew is padded on demand.
    QList<TCell>& cells = rows[row];
    if (column >= cells.size())
        cells.resize(columnCount, TCell{QString(), CentredAlignment});
    cells[column] = TCell{escape ? HtmlTableEscape(text) : text, alignment};
}

QString THtmlTable::toHtml(bool keepLineBreaks) const
{
    QString html = QStringLiteral("<table>\n");
    if (!headerCells.isEmpty()) {
        html += QLatin1String("<thead><tr>\n");
        for (const TCell& cell : headerCells)
            AppendCell(html, cell, QLatin1String("th"));
        html += QLatin1String("</tr></thead>\n");
    }
    if (!rows.isEmpty()) {
        html += QLatin1String("<tbody>\n");
        for (const QList<TCell>& row : rows) {
            html += QLatin1String("<tr>\n");
            for (const TCell& cell : row)
                AppendCell(html, cell, QLatin1String("td"));
            html += QLatin1String("</tr>\n");
        }
        html += QLatin1String("</tbody>\n");
    }
    html += QLatin1String("</table>\n");
    return keepLineBreaks ? html : RemoveLineBreaks(html);
}

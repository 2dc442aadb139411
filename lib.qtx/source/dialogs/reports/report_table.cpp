#include "lib.qtx/source/dialogs/reports/report_table.h"

#include "foundation/containers/object_id.h"
#include "lib.qtx/source/application/rich_text.h"

#include <QtGui/QColor>
#include <QtGui/QFont>

namespace {

bool SameOptional(const QVariant& a, const QVariant& b)
{
    return a.isValid() == b.isValid() && (!a.isValid() || a == b);
}

QString CssColor(const QVariant& value)
{
    return value.value<QColor>().name(QColor::HexRgb).toLower();
}

// The family sits inside a CSS string of a style element, where entities are
// not decoded: escape for CSS so a quote or "</style>" cannot end it.
QString CssStringEscape(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"')
            result += u'\\', result += c;
        else if (c == u'<' || c == u'>' || c == u'\n' || c == u'\r')
            result += QStringLiteral("\\%1 ").arg(int(c.unicode()), 0, 16);
        else
            result += c;
    }
    return result;
}

struct TLookEntry
{
    TReportCell look;
    QByteArray className;
};

} // namespace

bool TReportCell::sameLook(const TReportCell& other) const
{
    return alignment == other.alignment && SameOptional(background, other.background)
        && SameOptional(textColor, other.textColor) && SameOptional(font, other.font);
}

int TReportTable::rowCount() const
{
    return columns.isEmpty() ? 0 : int(columns.first().size());
}

TReportCell TReportTable::cell(int row, int column) const
{
    if (column < 0 || column >= columns.size() || row < 0 || row >= columns[column].size())
        return TReportCell();
    return columns[column][row];
}

QString MakeCellStyleRule(const TReportCell& look, const QByteArray& className)
{
    QString properties;
    switch (look.alignment) {
    case 0: properties = QStringLiteral("text-align:center"); break;
    case 1: properties = QStringLiteral("text-align:left"); break;
    case 2: properties = QStringLiteral("text-align:right"); break;
    default: break;
    }
    if (look.background.isValid())
        properties += QStringLiteral("; background-color:%1").arg(CssColor(look.background));
    if (look.textColor.isValid())
        properties += QStringLiteral("; color:%1").arg(CssColor(look.textColor));
    if (look.font.isValid()) {
        const QFont font = look.font.value<QFont>();
        const QString family = font.family();
        if (family != font.defaultFamily())
            properties += QStringLiteral("; font-family:\"%1\"").arg(look.rich ? family : CssStringEscape(family));
        if (font.bold())
            properties += QStringLiteral("; font-weight:bold");
    }
    return QStringLiteral(".tg .%1{%2}").arg(QString::fromLatin1(className), properties);
}

QStringList MakeHtmlTable(const TReportTable& table)
{
    const int rows = table.rowCount();
    const int columns = table.columnCount();

    QList<TLookEntry> looks;
    // The class of each cell, row by row, so the table pass needs no search.
    QList<int> classOf;
    classOf.reserve(qsizetype(rows) * columns);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const TReportCell cell = table.cell(row, column);
            qsizetype index = 0;
            while (index < looks.size() && !looks[index].look.sameLook(cell))
                ++index;
            if (index == looks.size())
                looks.append({cell, QByteArray("t") + QByteArray::number(qlonglong(NewUniqueId()), 16)});
            classOf.append(int(index));
        }
    }

    QString style = QStringLiteral("<style type=\"text/css\">\n"
                                   ".tg {border-collapse:collapse;border-spacing:0;}\n"
                                   ".tg td{border-color:black; border-style:solid; border-width:1px; "
                                   "overflow:hidden; padding:2px 5px; word-break:normal;}\n");
    for (const TLookEntry& entry : looks)
        style += MakeCellStyleRule(entry.look, entry.className) + u'\n';
    style += QStringLiteral("</style>\n");

    QStringList lines{style, QStringLiteral("<table class=\"tg\">")};
    for (int row = 0; row < rows; ++row) {
        lines.append(QStringLiteral("    <tr>"));
        for (int column = 0; column < columns; ++column) {
            const TReportCell cell = table.cell(row, column);
            const QByteArray& className = looks[classOf[row * columns + column]].className;
            lines.append(QStringLiteral("        <td class=\"%1\">%2</td>")
                             .arg(QString::fromLatin1(className), cell.rich ? cell.text : HtmlEscape(cell.text, false)));
        }
        lines.append(QStringLiteral("    </tr>"));
    }
    lines.append(QStringLiteral("</table>"));
    return lines;
}

#include "lib.qtx/source/actions/html_table.h"

#include <gtest/gtest.h>

namespace {

TEST(HtmlTable, EmptyTableIsOpeningAndClosingTagOnly)
{
    const THtmlTable table;
    EXPECT_EQ(table.toHtml(true), QStringLiteral("<table>\n</table>\n"));
    EXPECT_EQ(table.toHtml(false), QStringLiteral("<table></table>"));
}

TEST(HtmlTable, RowsAreAppendedOnlyAtTheEnd)
{
    THtmlTable table;
    table.columnCount = 2;
    table.setCell(0, 0, QStringLiteral("a"), false, 132);
    table.setCell(2, 0, QStringLiteral("skipped"), false, 132);
    table.setCell(0, 2, QStringLiteral("no column"), false, 132);
    table.setCell(-1, 0, QStringLiteral("no row"), false, 132);
    ASSERT_EQ(table.rows.size(), 1);
    table.setCell(1, 1, QStringLiteral("b"), false, 132);
    ASSERT_EQ(table.rows.size(), 2);
    EXPECT_EQ(table.rows[1][0].text, QString());
    EXPECT_EQ(table.rows[1][0].alignment, 132);
    EXPECT_EQ(table.rows[1][1].text, QStringLiteral("b"));
}

TEST(HtmlTable, CellsOpenWithTheirAlignmentAndKeepMarkupOnlyWhenRich)
{
    struct TCase
    {
        const char* name;
        QString text;
        bool escape;
        int alignment;
        QString cell;
    };
    const TCase cases[] = {
        {"centred default", QStringLiteral("x"), true, 132, QStringLiteral("<td>x</td>\n")},
        {"right with markup escaped", QStringLiteral("a<b"), true, int(Qt::AlignRight),
            QStringLiteral("<td style=\"text-align: right\">a&lt;b</td>\n")},
        {"left", QStringLiteral("l"), true, int(Qt::AlignLeft | Qt::AlignVCenter),
            QStringLiteral("<td style=\"text-align: left\">l</td>\n")},
        {"other alignment", QStringLiteral("t"), true, int(Qt::AlignTop), QStringLiteral("<td>t</td>\n")},
        {"rich cell kept", QStringLiteral("<b>bold</b>"), false, 132, QStringLiteral("<td><b>bold</b></td>\n")},
        {"every escaped character",
            QStringLiteral("&\"<>'") + QChar(0x00A0) + QChar(0x2029), true, 132,
            QStringLiteral("<td>&amp;&quot;&lt;&gt;&apos;&nbsp;\n</td>\n")},
    };
    for (const TCase& c : cases) {
        THtmlTable table;
        table.columnCount = 1;
        table.setCell(0, 0, c.text, c.escape, c.alignment);
        EXPECT_EQ(table.toHtml(true),
            QStringLiteral("<table>\n<tbody>\n<tr>\n") + c.cell + QStringLiteral("</tr>\n</tbody>\n</table>\n"))
            << c.name;
    }
}

TEST(HtmlTable, HeaderGoesBeforeTheBodyAsOneLine)
{
    THtmlTable table;
    table.columnCount = 2;
    table.headerCells = {{QStringLiteral("Channel"), 132}, {QStringLiteral("Offset"), int(Qt::AlignRight)}};
    table.setCell(0, 0, QStringLiteral("L"), true, 132);
    table.setCell(0, 1, QStringLiteral("0.1 %"), true, int(Qt::AlignRight));
    EXPECT_EQ(table.toHtml(false),
        QStringLiteral("<table><thead><tr><th>Channel</th><th style=\"text-align: right\">Offset</th></tr></thead>"
                       "<tbody><tr><td>L</td><td style=\"text-align: right\">0.1 %</td></tr></tbody></table>"));
}

} // namespace

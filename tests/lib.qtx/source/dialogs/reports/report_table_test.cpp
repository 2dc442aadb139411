#include "lib.qtx/source/dialogs/reports/report_table.h"
#include "lib.qtx/source/dialogs/reports/table_exporter_settings.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

namespace {

TReportCell Cell(const QString& text, int alignment = 0)
{
    TReportCell cell;
    cell.text = text;
    cell.alignment = alignment;
    return cell;
}

QString ClassOf(const QString& line)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("class=\"(t[0-9a-f]+)\"")).match(line);
    return match.captured(1);
}

TEST(ReportTable, CellStyleRules)
{
    QFont bold(QStringLiteral("Courier"));
    bold.setBold(true);
    QFont plain;
    plain.setFamily(plain.defaultFamily());
    QFont quoted(QStringLiteral("A\"B</style>"));

    struct TCase
    {
        const char* name;
        int alignment;
        QVariant background;
        QVariant textColor;
        QVariant font;
        QString rule;
    };
    const TCase cases[] = {
        {"centred", 0, {}, {}, {}, QStringLiteral(".tg .t1{text-align:center}")},
        {"no alignment", 7, {}, {}, {}, QStringLiteral(".tg .t1{}")},
        {"background", 2, QColor(255, 0, 16), {}, {}, QStringLiteral(".tg .t1{text-align:right; background-color:#ff0010}")},
        {"text colour", 1, {}, QColor(1, 2, 3), {}, QStringLiteral(".tg .t1{text-align:left; color:#010203}")},
        {"bold family", 0, {}, {}, bold,
            QStringLiteral(".tg .t1{text-align:center; font-family:\"Courier\"; font-weight:bold}")},
        {"default family", 0, {}, {}, plain, QStringLiteral(".tg .t1{text-align:center}")},
        {"family cannot end the style", 0, {}, {}, quoted,
            QStringLiteral(".tg .t1{text-align:center; font-family:\"A\\\"B\\3c /style\\3e \"}")},
    };
    for (const TCase& c : cases) {
        TReportCell look = Cell(QString(), c.alignment);
        look.background = c.background;
        look.textColor = c.textColor;
        look.font = c.font;
        EXPECT_EQ(MakeCellStyleRule(look, "t1"), c.rule) << c.name;
    }
}

TEST(ReportTable, LooksShareClassesAndTextStaysText)
{
    QFont bold;
    bold.setBold(true);
    TReportTable table;
    TReportCell boldCell = Cell(QStringLiteral("b"));
    boldCell.font = bold;
    TReportCell rich = Cell(QStringLiteral("<i>x</i>"));
    rich.rich = true;
    table.columns = {
        {Cell(QStringLiteral("<b>1</b>")), Cell(QStringLiteral("2")), rich},
        {boldCell}, // shorter: the missing cells are empty and centred
    };
    ASSERT_EQ(table.rowCount(), 3);

    const QStringList lines = MakeHtmlTable(table);
    ASSERT_EQ(lines.size(), 2 + 3 * 4 + 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("<style type=\"text/css\">\n.tg {border-collapse:collapse;")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("</style>\n")));
    // Two looks: plain centred and bold centred.
    EXPECT_EQ(lines[0].count(QStringLiteral(".tg .t")), 2);
    EXPECT_EQ(lines[1], QStringLiteral("<table class=\"tg\">"));
    EXPECT_EQ(lines[2], QStringLiteral("    <tr>"));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("\">&lt;b&gt;1&lt;/b&gt;</td>"))) << qPrintable(lines[3]);
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("        <td class=\"t")));
    EXPECT_NE(ClassOf(lines[3]), ClassOf(lines[4]));
    EXPECT_EQ(ClassOf(lines[3]), ClassOf(lines[7]));
    EXPECT_TRUE(lines[8].endsWith(QStringLiteral("\"></td>")));
    EXPECT_EQ(ClassOf(lines[3]), ClassOf(lines[8]));
    EXPECT_TRUE(lines[11].endsWith(QStringLiteral("\"><i>x</i></td>")));
    EXPECT_EQ(lines.last(), QStringLiteral("</table>"));
}

TEST(ReportTable, EmptyTableHasStyleAndTableTagsOnly)
{
    const QStringList lines = MakeHtmlTable(TReportTable());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("<style type=\"text/css\">\n"
                                       ".tg {border-collapse:collapse;border-spacing:0;}\n"
                                       ".tg td{border-color:black; border-style:solid; border-width:1px; "
                                       "overflow:hidden; padding:2px 5px; word-break:normal;}\n"
                                       "</style>\n"));
    EXPECT_EQ(lines[1], QStringLiteral("<table class=\"tg\">"));
    EXPECT_EQ(lines[2], QStringLiteral("</table>"));
}

class TableExporterSettingsTest : public testing::Test
{
protected:
    void SetUp() override { TableExporterSettings() = TTableExporterSettings(); }
    void TearDown() override { SetUp(); }

    static void Load(const QByteArray& bytes)
    {
        TArchiveDeserializer reader(0, bytes, true, false);
        TableExporterDialogGroup().load(&reader);
    }
    template<typename TFill>
    static QByteArray FileWith(TFill fill)
    {
        TArchiveSerializer writer(0, "GlobalObjects");
        {
            const TArchiveWriteSection group(writer, TArchiveKey("TableExporterDialog"));
            const TArchiveWriteSection section(writer, TArchiveKey("teo"));
            fill(writer);
        }
        return writer.data();
    }
};

TEST_F(TableExporterSettingsTest, RoundTripsEveryValue)
{
    TTableExporterSettings& settings = TableExporterSettings();
    settings.tft = 7;
    settings.comment = QStringLiteral("Mastering \u00e9");
    settings.fne = 3;
    settings.tab = false;
    settings.fli = true;
    settings.medium = TReportMedium{3, 1, QStringLiteral("C:\\reports\\x.html")};
    TArchiveSerializer writer(0, "GlobalObjects");
    TableExporterDialogGroup().save(false, &writer);
    SetUp();
    Load(writer.data());
    EXPECT_EQ(settings.tft, 7);
    EXPECT_EQ(settings.comment, QStringLiteral("Mastering \u00e9"));
    EXPECT_EQ(settings.fne, 3);
    EXPECT_FALSE(settings.tab);
    EXPECT_TRUE(settings.fli);
    EXPECT_EQ(settings.medium.type, 3);
    EXPECT_EQ(settings.medium.fileAction, 1);
    EXPECT_EQ(settings.medium.filePath, QStringLiteral("C:\\reports\\x.html"));
}

TEST_F(TableExporterSettingsTest, OlderAndPartialFiles)
{
    Load(FileWith([](TArchiveSerializer& writer) { writer.writeCString("old \xc3\xa9", TArchiveKey("com")); }));
    EXPECT_EQ(TableExporterSettings().comment, QStringLiteral("old \u00e9"));
    EXPECT_EQ(TableExporterSettings().tft, 4);
    EXPECT_TRUE(TableExporterSettings().tab);
    EXPECT_EQ(TableExporterSettings().medium.type, 2);
    EXPECT_EQ(TableExporterSettings().medium.fileAction, 2);

    Load(FileWith([](TArchiveSerializer& writer) {
        writer.writeString(QStringLiteral("new"), TArchiveKey("Com"));
        writer.writeCString("old", TArchiveKey("com"));
        const TArchiveWriteSection medium(writer, TArchiveKey("med"));
        writer.writeInt(0, TArchiveKey("typ"));
    }));
    EXPECT_EQ(TableExporterSettings().comment, QStringLiteral("new"));
    EXPECT_EQ(TableExporterSettings().medium.type, 0);
    EXPECT_EQ(TableExporterSettings().medium.fileAction, 2);

    // Damaged bytes keep the values.
    Load(QByteArray("\x01\x02garbage", 9));
    EXPECT_EQ(TableExporterSettings().comment, QStringLiteral("new"));
}

} // namespace

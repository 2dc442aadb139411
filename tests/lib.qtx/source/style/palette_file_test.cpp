#include "tests/lib.qtx/source/style/style_test_support.h"

#include "lib.qtx/source/style/schemes/style_colors.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {

class PaletteFileTest : public StyleFixture
{
protected:
    QString path(const char* name) const { return m_folder.filePath(QString::fromLatin1(name)); }

    void writeText(const QString& file, const QByteArray& text) const
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }

    static TColorRole Custom(const char* category, const char* name, const QColor& color)
    {
        TColorRole role;
        role.category = category;
        role.name = name;
        role.color = color;
        return role;
    }

    static TColorRole Relative(const char* category, const char* name, const char* refCategory, const char* refName,
                               int nuance)
    {
        TColorRole role;
        role.category = category;
        role.name = name;
        role.kind = TColorRole::Relative;
        role.referenceCategory = refCategory;
        role.referenceName = refName;
        role.nuance = nuance;
        return role;
    }

    QTemporaryDir m_folder;
};

QByteArray Record(const char* tag, const char* category, const char* name, const char* extra = "")
{
    return QByteArray("<") + tag + "><Category>" + category + "</Category><Name>" + name + "</Name>" + extra
           + "</" + tag + ">";
}

TEST_F(PaletteFileTest, AFileRoundTripsEveryKindOfRecord)
{
    TColorRoleList list;
    list.append(Custom("Menu", "Text", QColor(1, 2, 3, 200)));
    list.append(Relative("Menu", "Separator Text", "Menu", "Text", -20));
    TColorRole palette;
    palette.category = "Status Bar";
    palette.name = "Text";
    palette.kind = TColorRole::Palette;
    palette.paletteGroup = 1;
    palette.paletteRole = QPalette::ButtonText;
    palette.nuance = 14;
    list.append(palette);
    list.append(MakeBasePaletteRole(QPalette::Highlight, 2, QColor(9, 122, 187)));
    list.append(MakeBasePaletteRole(21, 0, QColor(0, 0, 0)));
    ASSERT_TRUE(WriteColorRoleList(path("sub/Palette.xml"), list));

    TColorRoleList read;
    ASSERT_TRUE(ReadColorRoleList(path("sub/Palette.xml"), read));
    ASSERT_EQ(read.size(), list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].category, list[i].category);
        EXPECT_EQ(read[i].name, list[i].name);
        EXPECT_EQ(read[i].kind, list[i].kind);
        EXPECT_EQ(read[i].referenceCategory, list[i].referenceCategory);
        EXPECT_EQ(read[i].referenceName, list[i].referenceName);
        EXPECT_EQ(read[i].nuance, list[i].nuance);
        if (list[i].kind == TColorRole::Custom) {
            EXPECT_EQ(read[i].color, list[i].color);
        }
        if (list[i].kind != TColorRole::Custom || list[i].isBasePalette()) {
            EXPECT_EQ(read[i].paletteGroup, list[i].paletteGroup);
            EXPECT_EQ(read[i].paletteRole, list[i].paletteRole);
        }
    }
    // An empty registry writes no list section; reading it fails.
    ASSERT_TRUE(WriteColorRoleList(path("empty.xml"), TColorRoleList()));
    TColorRoleList none;
    EXPECT_FALSE(ReadColorRoleList(path("empty.xml"), none));
}

TEST_F(PaletteFileTest, DamagedFilesLoadWhatTheyCan)
{
    struct TCase
    {
        const char* label;
        QByteArray text;
        bool readable;
        int records;
    };
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";
    const TCase cases[] = {
        {"foreign root", head + "<Other><sta><cnt>1</cnt>" + Record("itm", "A", "B") + "</sta></Other>", false, 0},
        {"no list section", head + "<ModernStyle><xyz/></ModernStyle>", false, 0},
        {"older cfg section",
         head + "<ModernStyle><cfg><cnt>1</cnt>" + Record("itm", "A", "B") + "</cfg></ModernStyle>", true, 1},
        {"older Siz and E", head + "<ModernStyle><sta><Siz>2</Siz>" + Record("E", "A", "B") + Record("E-1", "A", "C")
                                + "</sta></ModernStyle>",
         true, 2},
        {"huge count", head + "<ModernStyle><sta><cnt>2000000000</cnt>" + Record("itm", "A", "B")
                           + "</sta></ModernStyle>",
         true, 1},
        {"negative count", head + "<ModernStyle><sta><cnt>-5</cnt>" + Record("itm", "A", "B") + "</sta></ModernStyle>",
         true, 0},
        {"missing entries", head + "<ModernStyle><sta><cnt>1</cnt><itm><Name>B</Name></itm></sta></ModernStyle>", true,
         1},
        {"a missing record ends the list",
         head + "<ModernStyle><sta><cnt>3</cnt>" + Record("itm", "A", "B") + Record("itm-2", "A", "C")
             + "</sta></ModernStyle>",
         true, 1},
        {"not xml", QByteArray("garbage\x01\x02", 9), false, 0},
        {"truncated", head + "<ModernStyle><sta><cnt>3</cnt><itm><Category>A", false, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.label);
        const QString file = path("damaged.xml");
        writeText(file, c.text);
        TColorRoleList list;
        const bool readable = ReadColorRoleList(file, list);
        if (c.records < 0)
            continue; // what a cut-off file gives is the parser's business; it must not hang
        EXPECT_EQ(readable, c.readable);
        EXPECT_EQ(list.size(), c.records);
    }
    TColorRoleList list;
    EXPECT_FALSE(ReadColorRoleList(path("missing.xml"), list));

    // A record with every entry missing reads with the documented defaults.
    writeText(path("bare.xml"),
              head + "<ModernStyle><sta><cnt>1</cnt><itm><Category>A</Category></itm></sta></ModernStyle>");
    ASSERT_TRUE(ReadColorRoleList(path("bare.xml"), list));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].kind, TColorRole::Custom);
    EXPECT_EQ(list[0].paletteGroup, kNoPaletteGroup);
    EXPECT_EQ(list[0].paletteRole, kNoPaletteRole);
    EXPECT_EQ(list[0].color, QColor(Qt::white));
    EXPECT_EQ(list[0].nuance, 0);
}

TEST_F(PaletteFileTest, EffectiveColoursNuancesAndLoops)
{
    (void)FindNamedColor("Menu", "Text", QColor(100, 100, 100));
    ColorRoles(); // registry holds the record
    const TColorRole lighter = Relative("X", "L", "Menu", "Text", 20);
    const TColorRole darker = Relative("X", "D", "Menu", "Text", -20);
    const TColorRole missing = Relative("X", "M", "Nowhere", "Nothing", 0);
    const TColorRole missingDarker = Relative("X", "MD", "Nowhere", "Nothing", -40);
    EXPECT_EQ(EffectiveColor(lighter), QColor(100, 100, 100).lighter(120));
    EXPECT_EQ(EffectiveColor(darker), QColor(100, 100, 100).darker(120));
    EXPECT_EQ(EffectiveColor(missing), QColor(Qt::white));
    EXPECT_EQ(EffectiveColor(missingDarker), QColor(Qt::white).darker(140));
    TColorRole custom = Custom("X", "C", QColor(5, 6, 7));
    custom.nuance = 30;
    EXPECT_EQ(EffectiveColor(custom), QColor(5, 6, 7));

    struct TCase
    {
        int kind;
        int nuance;
        const char* text;
    };
    for (const TCase& c : {TCase{0, 10, ""}, TCase{2, 1, "Lighter +0"}, TCase{2, -3, "Darker +1"},
                           TCase{1, 0, "Same"}, TCase{2, 40, "Lighter +20"}, TCase{1, -50, "Darker +25"}}) {
        TColorRole role;
        role.kind = c.kind;
        role.nuance = c.nuance;
        EXPECT_EQ(NuanceText(role), QString::fromLatin1(c.text)) << c.nuance;
    }

    // Two roles that refer to each other end at white, without hanging.
    ClearColorRoles();
    (void)FindNamedColor("Loop", "A", QColor(1, 1, 1));
    (void)FindNamedColor("Loop", "B", QColor(1, 1, 1));
    ColorRoleAt(FindColorRoleIndex("Loop", "A", kNoPaletteGroup)) = Relative("Loop", "A", "Loop", "B", 0);
    ColorRoleAt(FindColorRoleIndex("Loop", "B", kNoPaletteGroup)) = Relative("Loop", "B", "Loop", "A", 0);
    EXPECT_EQ(FindNamedColor("Loop", "A", QColor()), QColor(Qt::white));
    ColorRoleAt(FindColorRoleIndex("Loop", "A", kNoPaletteGroup)) = Relative("Loop", "A", "Loop", "A", 10);
    EXPECT_EQ(FindNamedColor("Loop", "A", QColor()), QColor(Qt::white).lighter(110));
}

TEST_F(PaletteFileTest, LookupsRegisterMissingRoles)
{
    EXPECT_EQ(FindNamedColor("Cat", "Name", QColor(), nullptr), QColor(Qt::white));
    EXPECT_EQ(FindColorRoleIndex("Cat", "Name", kNoPaletteGroup), -1);
    EXPECT_EQ(FindNamedColor("Cat", "Name", QColor(1, 2, 3), "help"), QColor(1, 2, 3));
    const int index = FindColorRoleIndex("Cat", "Name", kNoPaletteGroup);
    ASSERT_GE(index, 0);
    EXPECT_EQ(ColorRoles()[index].description, QStringLiteral("help"));
    EXPECT_EQ(FindNamedColor("Cat", "Name", QColor(9, 9, 9)), QColor(1, 2, 3));
    SetColorRoleColor("Cat", "Name", kNoPaletteGroup, QColor(4, 5, 6));
    EXPECT_EQ(FindNamedColor("Cat", "Name", QColor()), QColor(4, 5, 6));

    EXPECT_EQ(FindPaletteColor(QPalette::Window, 0, QColor()), QColor(Qt::white));
    EXPECT_EQ(FindPaletteColor(QPalette::Window, 0, QColor(7, 7, 7)), QColor(7, 7, 7));
    EXPECT_EQ(FindPaletteColor(QPalette::Window, 0, QColor(8, 8, 8)), QColor(7, 7, 7));
    EXPECT_EQ(FindPaletteColor(QPalette::Window, 2, QColor(8, 8, 8)), QColor(8, 8, 8));
    const int base = FindColorRoleIndex(kBasePaletteCategory, "Window Background", 2);
    ASSERT_GE(base, 0);
    EXPECT_EQ(ColorRoles()[base].paletteRole, int(QPalette::Window));

    struct TName
    {
        const char* name;
        int role;
    };
    for (const TName& c : {TName{"Window Foreground", 0}, TName{"Reserved", 17}, TName{"", 21},
                           TName{"Placeholder Text", 20}, TName{"no such role", 0}})
        EXPECT_EQ(PaletteRoleFromName(c.name), c.role) << c.name;
    EXPECT_EQ(PaletteGroupName(2), QByteArray("Inactive"));
    EXPECT_TRUE(PaletteGroupName(5).isEmpty());
}

TEST_F(PaletteFileTest, LoadingMatchesRecordsByKeyAndKeepsDescriptions)
{
    SetPaletteSettingsFolder(m_folder.path());
    SetColorScheme(kCustomColorScheme);
    TStyleColors colors(false);
    BuildSchemeColors(colors, false);
    const int registered = int(ColorRoles().size());
    const int menuText = FindColorRoleIndex("Menu", "Text", kNoPaletteGroup);
    const QString description = ColorRoles()[menuText].description;

    TColorRoleList file;
    file.append(Custom("Menu", "Text", QColor(1, 1, 1)));
    file.append(Custom("Menu", "Text", QColor(2, 2, 2))); // a repetition is dropped
    file.append(Custom("Not", "In Catalogue", QColor(3, 3, 3)));
    file.append(MakeBasePaletteRole(QPalette::Window, 1, QColor(4, 4, 4)));
    const QString presetPath = PaletteFilePath(0, false);
    EXPECT_TRUE(presetPath.endsWith(QLatin1String("Preferences/Style/Custom/Palette-1.xml")));
    ASSERT_TRUE(WriteColorRoleList(presetPath, file));

    ASSERT_TRUE(LoadPaletteFile(colors, 0));
    EXPECT_EQ(int(ColorRoles().size()), registered);
    EXPECT_EQ(ColorRoles()[menuText].color, QColor(1, 1, 1));
    EXPECT_EQ(ColorRoles()[menuText].description, description);
    EXPECT_EQ(FindColorRoleIndex("Not", "In Catalogue", kNoPaletteGroup), -1);
    EXPECT_EQ(FindPaletteColor(QPalette::Window, 1, QColor()), QColor(4, 4, 4));
    EXPECT_NE(FindPaletteColor(QPalette::Window, 0, QColor()), QColor(4, 4, 4));

    EXPECT_FALSE(LoadPaletteFile(colors, 1)); // no preset #2
    ASSERT_TRUE(SavePaletteFile(2));
    EXPECT_TRUE(QFile::exists(PaletteFilePath(2, false)));

    // The custom scheme's Default file is missing: the built-in defaults.
    EXPECT_TRUE(PaletteFilePath(-1, true).startsWith(QLatin1String(":/")));
    EXPECT_TRUE(LoadPaletteFile(colors, -1));
    EXPECT_EQ(FindNamedColor("Menu", "Text", QColor()), QColor(16, 31, 71));

    SetPaletteSettingsFolder(QString());
    EXPECT_TRUE(PaletteFilePath(-1, true).isEmpty());
}

} // namespace

#include "tests/lib.qtx/source/style/style_test_support.h"

#include "lib.qtx/source/style/schemes/style_colors.h"

#include <cstring>

namespace {

class CatalogueTest : public StyleFixture
{
protected:
    // Reads a shipped Default file into a list.
    static TColorRoleList Shipped(const char* scheme)
    {
        TColorRoleList list;
        EXPECT_TRUE(ReadColorRoleList(QStringLiteral(":/Preferences/Style/%1/Palette.xml").arg(scheme), list));
        return list;
    }

    static const TColorRole* Find(const TColorRoleList& list, const char* category, const char* name)
    {
        for (const TColorRole& role : list) {
            if (role.category == category && role.name == name)
                return &role;
        }
        return nullptr;
    }
};

TEST_F(CatalogueTest, WithoutAPaletteFileEveryMemberHoldsItsBuiltInDefault)
{
    SetColorScheme(kCustomColorScheme);
    TStyleColors colors(false);
    ApplySchemeColors(colors);

    const QPalette light = BuiltInLightPalette(QPalette());
    for (int role : {int(QPalette::Window), int(QPalette::Text), int(QPalette::Highlight)})
        EXPECT_EQ(colors.basePalette.color(QPalette::Active, QPalette::ColorRole(role)),
                  light.color(QPalette::Active, QPalette::ColorRole(role)))
            << role;
    EXPECT_EQ(colors.basePalette.color(QPalette::Inactive, QPalette::Highlight), QColor(255, 246, 235));

    EXPECT_EQ(colors.color(EStyleColor::Controls_EditBorder), QColor(174, 188, 210));
    EXPECT_EQ(colors.color(EStyleColor::WindowElements_ActiveWindowBorder), QColor(250, 163, 56));
    EXPECT_EQ(colors.color(EStyleColor::CommandBarPlugIns_Bottom), QColor(167, 184, 205).darker(105));
    EXPECT_EQ(colors.color(EStyleColor::StatusBar_Border), QColor(115, 137, 164).darker(120));
    // Defaults that name another role take its value of this build.
    EXPECT_EQ(colors.color(EStyleColor::Menu_SeparatorText), colors.color(EStyleColor::Menu_Text));
    QColor caption = colors.color(EStyleColor::Ribbon_Background);
    caption.setAlpha(100);
    EXPECT_EQ(colors.color(EStyleColor::Ribbon_PanelCaptionBackground), caption);
    int h = 0;
    int s = 0;
    int v = 0;
    colors.basePalette.color(QPalette::Button).getHsv(&h, &s, &v);
    EXPECT_EQ(colors.color(EStyleColor::Slider_GrooveRect), QColor::fromHsv(h, std::min(255, int(s * 2.6)),
                                                                             std::min(255, int(v * 0.9))));

    EXPECT_EQ(int(ColorRoles().size()), 66 + kCatalogueRoleCount);
    EXPECT_EQ(CategoryHelpText("Markers"), QStringLiteral("Colors for the Markers"));
    EXPECT_EQ(CategoryHelpText(kBasePaletteCategory), QStringLiteral("The main reference colors"));
    EXPECT_EQ(colors.genericMarkerFixed, QColor(179, 240, 255));
    EXPECT_EQ(colors.hoverBox1.borderChecked, colors.color(EStyleColor::HoverBox1_BorderChecked));
    EXPECT_EQ(colors.hoverBox2.checkedBottom, colors.color(EStyleColor::HoverBox2_CheckedBottomGradient));
    EXPECT_EQ(colors.disabledIconDark, QColor(255, 255, 255).lightness());

    // Derived palettes take the roles.
    EXPECT_EQ(colors.dialogPalette.color(QPalette::Window), colors.color(EStyleColor::WindowElements_DialogBackground));
    EXPECT_EQ(colors.itemViewPalette.color(QPalette::Inactive, QPalette::HighlightedText),
              colors.color(EStyleColor::ItemView_Text));
    EXPECT_EQ(colors.comboListPalette.color(QPalette::Active, QPalette::Highlight),
              colors.color(EStyleColor::Menu_SelectedItemBackground));
}

TEST_F(CatalogueTest, TheRegistryIsSortedAfterABuild)
{
    TStyleColors colors(false);
    ApplySchemeColors(colors);
    const TColorRoleList& roles = ColorRoles();
    for (qsizetype i = 1; i < roles.size(); ++i) {
        const int order = std::strcmp(roles[i - 1].category.constData(), roles[i].category.constData());
        ASSERT_LE(order, 0) << i;
    }
    EXPECT_EQ(roles.first().category, QByteArray(kBasePaletteCategory));
}

TEST_F(CatalogueTest, ShippedFilesHoldEveryRoleWithTheirRelations)
{
    struct TRelationCase
    {
        const char* scheme;
        const char* category;
        const char* name;
        int kind;
        int group;
        int role;
        const char* refCategory;
        const char* refName;
        int nuance;
    };
    const TRelationCase cases[] = {
        {"Light", "Command Bar", "Background Top", 1, 0, QPalette::Window, "", "", 12},
        {"Dark", "Command Bar", "Button Separator", 1, 0, QPalette::Window, "", "", -34},
        {"Light", "Status Bar", "Border", 1, 1, QPalette::WindowText, "", "", 0},
        {"Dark", "Status Bar", "Gradient Bottom", 1, 0, QPalette::Dark, "", "", -10},
        {"Light", "Window Elements", "Main Window Background", 1, 0, QPalette::Shadow, "", "", 0},
        {"Dark", "Window Elements", "Main Window Background", 1, 0, QPalette::Dark, "", "", 20},
        {"Dark", "Tabs", "Document: Background", 1, 0, QPalette::Window, "", "", -40},
        {"Dark", "Text Color", "Montage Cd Pause", 2, 5, 17, "Text Color", "Yellow", 0},
        {"Dark", "Icon Colors", "Disabled Icons Dark", 2, 5, 17, "Ribbon", "Panel Client Gray Text", -40},
        {"Dark", "Icon Colors", "Disabled Icons Light", 2, 5, 17, "Icon Colors", "Disabled Icons Dark", 38},
        {"Light", "Icon Colors", "Menu Icon Dark Part", 2, 5, 17, "Menu", "Text", 0},
        {"Light", "Plugin GUI", "Window Background Inactive", 2, 5, 17, "Plugin GUI", "Window Background", -30},
        {"Dark", "Plugin GUI", "Window Background", 1, 0, QPalette::Window, "", "", -14},
        {"Dark", "Ribbon", "Tab Bar Background", 1, 0, QPalette::Dark, "", "", 0},
        {"Light", "Ribbon", "Tab Bar Background", 0, 5, 17, "", "", 0},
        {"Light", "Master Section", "Slider Ticks", 1, 0, QPalette::BrightText, "", "", -40},
        {"Dark", "Markers", "Loop  Marker", 0, 5, 17, "", "", 0},
    };
    const TColorRoleList light = Shipped("Light");
    const TColorRoleList dark = Shipped("Dark");
    EXPECT_EQ(light.size(), 335);
    EXPECT_EQ(dark.size(), 335);
    for (const TRelationCase& c : cases) {
        SCOPED_TRACE((QByteArray(c.scheme) + " " + c.category + "/" + c.name).constData());
        const TColorRole* role = Find(std::strcmp(c.scheme, "Light") == 0 ? light : dark, c.category, c.name);
        ASSERT_NE(role, nullptr);
        EXPECT_EQ(role->kind, c.kind);
        EXPECT_EQ(role->nuance, c.nuance);
        if (c.kind == 1) {
            EXPECT_EQ(role->paletteGroup, c.group);
            EXPECT_EQ(role->paletteRole, c.role);
        }
        EXPECT_EQ(role->referenceCategory, QByteArray(c.refCategory));
        EXPECT_EQ(role->referenceName, QByteArray(c.refName));
    }
    struct TColorCase
    {
        const char* category;
        const char* name;
        QColor light;
        QColor dark;
    };
    const TColorCase colors[] = {
        {"Text Color", "Blue", QColor(4, 76, 210), QColor(64, 196, 255)},
        {"Text Color", "Purple", QColor(125, 30, 220), QColor(193, 146, 240)},
        {"Icon Colors", "Disabled Icons Dark", QColor(150, 150, 150), QColor()},
        {"Master Section", "Slider Groove Rect", QColor(69, 70, 71), QColor(69, 70, 71)},
        {"Master Section", "Contents Background", QColor(74, 78, 82), QColor(43, 43, 43)},
        {"Inspector", "Pan Knob Ticks", QColor(166, 166, 166), QColor(166, 166, 166)},
    };
    for (const TColorCase& c : colors) {
        SCOPED_TRACE((QByteArray(c.category) + "/" + c.name).constData());
        EXPECT_EQ(Find(light, c.category, c.name)->color, c.light);
        if (c.dark.isValid()) {
            EXPECT_EQ(Find(dark, c.category, c.name)->color, c.dark);
        }
    }
}

TEST_F(CatalogueTest, TheDarkSchemeBuildsDarkPalettesFromItsShippedFile)
{
    QTemporaryDir settings;
    SetPaletteSettingsFolder(settings.path());
    SetColorScheme(kDarkColorScheme);
    TStyleColors colors(false);
    ApplySchemeColors(colors);
    EXPECT_EQ(colors.basePalette.color(QPalette::Active, QPalette::Window), QColor(68, 68, 68));
    // The second pass makes the Active placeholder the Disabled text colour.
    EXPECT_EQ(colors.basePalette.color(QPalette::Active, QPalette::PlaceholderText), QColor(100, 100, 100));
    EXPECT_EQ(colors.color(EStyleColor::TextColor_Yellow), QColor(240, 240, 97));
    EXPECT_EQ(colors.color(EStyleColor::TextColor_LogWindowWarning), QColor(240, 240, 97));
    EXPECT_EQ(colors.color(EStyleColor::Tabs_DocumentBackground), QColor(68, 68, 68).darker(140));
    const QColor grayText = colors.color(EStyleColor::Ribbon_PanelClientGrayText);
    EXPECT_EQ(colors.disabledIconDark, grayText.darker(140).lightness());
    EXPECT_EQ(colors.disabledIconLight, grayText.darker(140).lighter(138).lightness());
    EXPECT_LT(colors.itemViewPalette.color(QPalette::Base).lightness(), 100);
}

} // namespace

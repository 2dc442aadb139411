#include "tests/lib.qtx/source/style/style_test_support.h"

#include "lib.qtx/source/style/schemes/style_colors.h"

namespace {

using SchemeStateTest = StyleFixture;

TEST_F(SchemeStateTest, SchemeIdsGiveTheirFoldersNamesAndSettingsPaths)
{
    struct TCase
    {
        int id;
        const char* folder;
        const char* name;
        const char* settingsPath;
    };
    const TCase cases[] = {
        {0, "Light/", "Light", "Preferences/Style/Light/Palette.xml"},
        {1, "Light/", "Light", "Preferences/Style/Light/Palette.xml"},
        {2, "Dark/", "Dark", "Preferences/Style/Dark/Palette.xml"},
        {100, "", "Custom", "Preferences/Style/Custom/Palette.xml"},
        // No application object answers other ids: an empty scheme folder.
        {1000, "", "", "Preferences/Style//Palette.xml"},
        {7, "", "", "Preferences/Style//Palette.xml"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ColorSchemeFolder(c.id), QString::fromLatin1(c.folder));
        EXPECT_EQ(ColorSchemeName(c.id), QString::fromLatin1(c.name));
        EXPECT_EQ(StyleSettingsPath(QStringLiteral("Palette.xml"), c.id), QString::fromLatin1(c.settingsPath));
    }
    EXPECT_EQ(StyleSettingsPath(QStringLiteral("Palette.xml"), -1), QStringLiteral("Preferences/Style/Palette.xml"));
}

TEST_F(SchemeStateTest, ResourcePathsResolveToTheSchemeVariantWithFallBacks)
{
    // check_box has Light/ and Dark/ variants, groove only Light/,
    // inner_shadow none, "clear 16" a plain file and a Dark/ twin.
    const QString checkBox = QStringLiteral(":/modernstyle/controls/indicator/check_box.png");
    const QString groove = QStringLiteral(":/modernstyle/controls/slider/groove.png");
    const QString shadow = QStringLiteral(":/modernstyle/controls/frame/inner_shadow.png");
    const QString clear = QStringLiteral(":/icons/clear 16.png");
    const QString missing = QStringLiteral(":/modernstyle/none/such.png");
    struct TCase
    {
        int scheme;
        QString path;
        QString expected;
    };
    const TCase cases[] = {
        {0, checkBox, QStringLiteral(":/modernstyle/controls/indicator/Light/check_box.png")},
        {1, checkBox, checkBox}, // the second light id chooses no variant
        {2, checkBox, QStringLiteral(":/modernstyle/controls/indicator/Dark/check_box.png")},
        {100, checkBox, checkBox},
        {2, groove, QStringLiteral(":/modernstyle/controls/slider/Light/groove.png")},
        {0, groove, QStringLiteral(":/modernstyle/controls/slider/Light/groove.png")},
        {2, shadow, shadow},
        {0, clear, clear},
        {2, clear, QStringLiteral(":/icons/Dark/clear 16.png")},
        {2, missing, missing},
        {0, QStringLiteral("nofolder.png"), QStringLiteral("nofolder.png")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(qPrintable(QStringLiteral("%1 %2").arg(c.scheme).arg(c.path)));
        SetColorScheme(c.scheme);
        EXPECT_EQ(ResolveSchemeResource(c.path), c.expected);
    }
}

TEST_F(SchemeStateTest, TheResourceCacheKeepsAnswersUntilItIsCleared)
{
    const QString checkBox = QStringLiteral(":/modernstyle/controls/indicator/check_box.png");
    EXPECT_TRUE(SchemeResourcePath(checkBox).contains(QLatin1String("/Light/")));
    SetColorScheme(kDarkColorScheme);
    // Cached: the answer of the light scheme stays until the flush.
    EXPECT_TRUE(SchemeResourcePath(checkBox).contains(QLatin1String("/Light/")));
    ClearSchemeResourceCache();
    EXPECT_TRUE(SchemeResourcePath(checkBox).contains(QLatin1String("/Dark/")));
}

TEST_F(SchemeStateTest, SchemeQueriesAndSchemeColors)
{
    SetColorScheme(kLightColorScheme);
    EXPECT_TRUE(IsDefaultColorScheme());
    EXPECT_FALSE(IsDarkColorScheme());
    SetColorScheme(kSecondLightColorScheme);
    EXPECT_FALSE(IsDefaultColorScheme());
    SetColorScheme(kDarkColorScheme);
    EXPECT_TRUE(IsDarkColorScheme());
    EXPECT_EQ(GetColorScheme(), kDarkColorScheme);
    // An id that names no scheme falls back to light.
    SetColorScheme(57);
    EXPECT_EQ(GetColorScheme(), kLightColorScheme);
    SetColorScheme(kCustomColorScheme);
    EXPECT_EQ(GetColorScheme(), kCustomColorScheme);
    SetColorScheme(kDarkColorScheme);

    ASSERT_NE(CurrentStyleColors(), nullptr);
    for (int role : {0, 11, -1})
        EXPECT_FALSE(GetSchemeColor(role).isValid()) << role;
    CurrentStyleColors()->roleColors[size_t(EStyleColor::TextColor_Red)] = QColor(1, 2, 3);
    EXPECT_EQ(GetSchemeColor(3), QColor(1, 2, 3));
}

} // namespace

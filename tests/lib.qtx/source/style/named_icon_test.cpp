#include "tests/lib.qtx/source/style/style_test_support.h"

#include <QtGui/QPixmapCache>

namespace {

using NamedIconTest = StyleFixture;

TEST(NamedIconNames, ParsingAndNameQueries)
{
    struct TCase
    {
        const char* text;
        const char* name;
        int size;
        const char* baseName;
        int pixelSize;
    };
    const TCase cases[] = {
        {"zoom 12", "zoom", 12, "zoom", 12},
        {"led_green 12", "led_green", 12, "led_green", 12},
        {"TitleEdgeMarkers", "TitleEdgeMarkers", 0, "TitleEdgeMarkers", 0},
        {" 16", " 16", 0, "", 16},
        {"arrow big left", "arrow big", 0, "arrow big left", 0},
        {"undo 32", "undo", 32, "undo", 32},
        {"zoom", "zoom", 0, "zoom", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        const TNamedIcon icon(c.text);
        EXPECT_EQ(icon.name, QString::fromLatin1(c.name));
        EXPECT_EQ(icon.size, c.size);
        EXPECT_EQ(NamedIconBaseName(QString::fromLatin1(c.text)), QString::fromLatin1(c.baseName));
        EXPECT_EQ(NamedIconPixelSize(QString::fromLatin1(c.text)), c.pixelSize);
    }
    struct TDigits
    {
        const char* text;
        int size;
    };
    for (const TDigits& c : {TDigits{"@fade_in 16", 16}, TDigits{"x 48", 48}, TDigits{"a 24", 24},
                             TDigits{"b 12", -1}, TDigits{"316", 16}})
        EXPECT_EQ(IconSizeFromDigits(QString::fromLatin1(c.text)), c.size) << c.text;
}

TEST(NamedIconNames, HexDigitsRunLowByteFirst)
{
    EXPECT_EQ(HexKeyDigits(uint32_t(0x1234abcd)), QStringLiteral("dcba4321"));
    EXPECT_EQ(HexKeyDigits(uint32_t(1)), QStringLiteral("10000000"));
    EXPECT_EQ(HexKeyDigits(uint64_t(0x100000002ull)), QStringLiteral("2000000010000000"));
}

TEST(NamedIconNames, VariantKeysAreUniquePerVariant)
{
    const TIconVariant plain(QStringLiteral("check 16"));
    EXPECT_EQ(plain.key(), QStringLiteral("check 1623000000-Overlay"));
    EXPECT_EQ(plain.key(), TIconVariant(QStringLiteral("check 16")).key());

    QList<TIconVariant> variants;
    variants.append(plain);
    variants.append(TIconVariant(QStringLiteral("check 16"), QColor(Qt::red)));
    variants.append(TIconVariant(QStringLiteral("check 16"), QColor(Qt::red), QColor(Qt::blue)));
    variants.append(TIconVariant("check 16", QColor(Qt::red), EIconColoring::Fixed));
    TIconVariant multi = plain;
    multi.multiSize = true;
    variants.append(multi);
    TIconVariant disabled = plain;
    disabled.mode = QIcon::Disabled;
    variants.append(disabled);
    TIconVariant on = plain;
    on.state = QIcon::On;
    variants.append(on);
    TIconVariant sized = plain;
    sized.size = QSize(12, 12);
    variants.append(sized);
    TIconVariant badged = plain;
    badged.badge = 3;
    variants.append(badged);
    TIconVariant stronger = variants[2];
    stronger.percent = 70;
    variants.append(stronger);
    TIconVariant uncolored = plain;
    uncolored.coloring = EIconColoring::None;
    variants.append(uncolored);
    for (qsizetype i = 0; i < variants.size(); ++i) {
        for (qsizetype j = i + 1; j < variants.size(); ++j)
            EXPECT_NE(variants[i].key(), variants[j].key()) << i << " " << j;
    }
}

TEST_F(NamedIconTest, NamedIconsAreCachedAndReadOnce)
{
    const int64_t before = ImageFileReadCount();
    const QIcon first = GetNamedIcon("check 16");
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(ImageFileReadCount() - before, 2); // the file and its "@2x" twin
    EXPECT_EQ(first.availableSizes().size(), 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetNamedIcon("check 16").cacheKey(), first.cacheKey());
    EXPECT_EQ(ImageFileReadCount() - before, 2);
}

TEST_F(NamedIconTest, UnknownAndSpecialNames)
{
    EXPECT_TRUE(GetNamedIcon("no_such_icon 16").isNull());
    // No substitution for single names, and no file of that name.
    EXPECT_TRUE(GetNamedIcon("$ApplicationIcon$ 16").isNull());
    // Without the application object "$" names stay as they are.
    EXPECT_EQ(SubstituteSpecialIconName(QStringLiteral("$ApplicationIcon$")), QStringLiteral("$ApplicationIcon$"));
    EXPECT_EQ(GetGeneratedPixmap(QStringLiteral("@fade_in"), 16).isNull(), true);
}

TEST_F(NamedIconTest, ComposedIconsListTheSizesThatExist)
{
    const QStringList checkFiles = ListIconFiles("check");
    EXPECT_EQ(checkFiles, (QStringList{QStringLiteral(":/icons/check 16.png"), QStringLiteral(":/icons/check 24.png"),
                                       QStringLiteral(":/icons/check 32.png"),
                                       QStringLiteral(":/icons/check 48.png")}));
    // delete has no 48-pixel file.
    EXPECT_EQ(ListIconFiles("delete").size(), 3);
    const int64_t before = ImageFileReadCount();
    EXPECT_EQ(ListIconFiles("@fade_in"),
              (QStringList{QStringLiteral("@fade_in 16"), QStringLiteral("@fade_in 24"),
                           QStringLiteral("@fade_in 32"), QStringLiteral("@fade_in 48")}));
    EXPECT_EQ(ImageFileReadCount(), before);

    const QIcon composed = GetComposedIcon("check");
    ASSERT_FALSE(composed.isNull());
    EXPECT_EQ(composed.availableSizes().size(), 8); // four sizes, each with its twin
    EXPECT_EQ(GetComposedIcon(QByteArray("check")).cacheKey(), composed.cacheKey());
    EXPECT_TRUE(GetComposedIcon("nothing_here").isNull());
}

TEST_F(NamedIconTest, CallerIconsAndColouredIconsLiveUntilTheFlush)
{
    QIcon own;
    own.addPixmap(GetNamedPixmap("check 16"));
    CacheNamedIcon(QStringLiteral("__trackRecordButton"), own, true);
    EXPECT_EQ(FindCachedNamedIcon("__trackRecordButton").cacheKey(), own.cacheKey());
    EXPECT_EQ(GetNamedIconFromString(QStringLiteral("__trackRecordButton")).cacheKey(), own.cacheKey());
    EXPECT_TRUE(IsFixedColorIcon(own));

    const QIcon tinted = GetTintedNamedIcon("check 16", QColor(Qt::red));
    ASSERT_FALSE(tinted.isNull());
    EXPECT_TRUE(IsFixedColorIcon(tinted));
    EXPECT_EQ(GetTintedNamedIcon("check 16", QColor(Qt::red)).cacheKey(), tinted.cacheKey());
    const QImage image = tinted.pixmap(16, 16).toImage();
    bool anyRed = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            anyRed |= qAlpha(image.pixel(x, y)) == 255 && QColor(image.pixel(x, y)) == QColor(Qt::red);
    EXPECT_TRUE(anyRed);

    EXPECT_FALSE(GetBadgedNamedIcon(QStringLiteral("check 16"), 7).isNull());

    FlushNamedIconCaches();
    EXPECT_TRUE(FindCachedNamedIcon("__trackRecordButton").isNull());
    EXPECT_FALSE(IsFixedColorIcon(own));
}

TEST_F(NamedIconTest, ThemedIconsFollowTheScheme)
{
    const QIcon at12 = GetThemedIcon(TNamedIcon("speaker_itemviewheader 12"));
    const QIcon at16 = GetThemedIcon(TNamedIcon("speaker_itemviewheader 16"));
    ASSERT_FALSE(at12.isNull());
    ASSERT_FALSE(at16.isNull());
    EXPECT_NE(at12.cacheKey(), at16.cacheKey());
    EXPECT_TRUE(IsFixedColorIcon(at16));
    EXPECT_TRUE(GetThemedIcon(TNamedIcon("not_a_theme_id 16")).isNull());
    EXPECT_TRUE(GetThemedPixmap(TNamedIcon("not_a_theme_id 16")).isNull());

    const QRgb light = at16.pixmap(16, 16).toImage().pixel(8, 8);
    selectScheme(kDarkColorScheme);
    const QIcon dark = GetThemedIcon(TNamedIcon("speaker_itemviewheader 16"));
    EXPECT_NE(dark.pixmap(16, 16).toImage().pixel(8, 8), light);
}

TEST_F(NamedIconTest, SchemeFoldersServeTheSchemesIcon)
{
    const QImage light = GetNamedIcon("clear 16").pixmap(16, 16).toImage();
    selectScheme(kDarkColorScheme);
    const QImage dark = GetNamedIcon("clear 16").pixmap(16, 16).toImage();
    EXPECT_NE(light, dark);
}

} // namespace

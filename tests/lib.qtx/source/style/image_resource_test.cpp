#include "tests/lib.qtx/source/style/style_test_support.h"

#include <QtGui/QImage>
#include <QtGui/QPixmapCache>

namespace {

using ImageResourceTest = StyleFixture;

TEST_F(ImageResourceTest, EachFileIsReadOnceHoweverOftenAsked)
{
    const int64_t before = ImageFileReadCount();
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(GetStyleImage("controls/frame/inner_shadow").isNull());
        EXPECT_FALSE(GetNamedPixmap("check 16").isNull());
        EXPECT_FALSE(GetStyleImageSlice(QStringLiteral("tab/close_icon"), 0x30002, false).isNull());
        EXPECT_FALSE(GetNamedCursor("arrow 32", 0, 0).pixmap().isNull());
    }
    EXPECT_EQ(ImageFileReadCount() - before, 4);
    // Even after Qt's pixmap cache lost them, the loaded images stay.
    QPixmapCache::clear();
    EXPECT_FALSE(GetStyleImage("controls/frame/inner_shadow").isNull());
    EXPECT_EQ(ImageFileReadCount() - before, 4);
}

TEST_F(ImageResourceTest, AFlushReadsTheFilesAgainFromTheNewScheme)
{
    const QPixmap light = GetStyleImage("tab/toolwindow/panel");
    const int64_t before = ImageFileReadCount();
    selectScheme(kDarkColorScheme);
    const QPixmap dark = GetStyleImage("tab/toolwindow/panel");
    EXPECT_EQ(ImageFileReadCount() - before, 1);
    EXPECT_NE(light.toImage().pixel(8, 8), dark.toImage().pixel(8, 8));
}

TEST_F(ImageResourceTest, HighResolutionTwinFollowsThePixelRatio)
{
    struct TCase
    {
        qreal ratio;
        bool plainOnly;
        int expectedWidth; // device pixels of the 12-pixel image
    };
    const TCase cases[] = {{1.0, false, 12}, {2.0, false, 24}, {2.0, true, 12}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ratio);
        SetResourcePixelRatio(c.ratio);
        const TImageResource resource(QStringLiteral(":/modernstyle/controls/frame/inner_shadow.png"), c.plainOnly);
        EXPECT_EQ(resource.pixmap.width(), c.expectedWidth);
        EXPECT_EQ(resource.path.endsWith(QLatin1String("@2x.png")), c.expectedWidth == 24);
    }
    SetResourcePixelRatio(2.0);
    EXPECT_EQ(GetStyleImage("controls/frame/inner_shadow").width(), 24);
    EXPECT_EQ(GetStyleImageSlice(QStringLiteral("controls/frame/inner_shadow"), 0x10000, true).width(), 12);
}

TEST_F(ImageResourceTest, SlicesCutEqualFramesAndKeepTheirOwnKeys)
{
    const QString strip = QStringLiteral("tab/close_icon"); // 90 x 30, three frames
    const QPixmap whole = GetStyleImage(strip);
    ASSERT_EQ(whole.size(), QSize(90, 30));
    const QPixmap last = GetStyleImageSlice(strip, 196610, false);
    ASSERT_EQ(last.size(), QSize(30, 30));
    EXPECT_EQ(last.toImage(), whole.toImage().copy(60, 0, 30, 30));
    const QPixmap first = GetStyleImageSlice(strip, 0x30000, false);
    EXPECT_EQ(first.toImage(), whole.toImage().copy(0, 0, 30, 30));
    EXPECT_NE(first.toImage(), last.toImage());

    TImageResource resource(ResourceFilePath(QStringLiteral(":/modernstyle/"), strip), false);
    const QString wholeKey = resource.key();
    resource.selector = 0x30000;
    EXPECT_NE(resource.key(), wholeKey);
    const QString firstKey = resource.key();
    resource.selector = 0x30002;
    EXPECT_NE(resource.key(), firstKey);

    struct TCase
    {
        QRect rectangle;
        uint64_t selector;
        QRect expected;
    };
    const TCase rects[] = {
        {QRect(0, 0, 90, 30), 0x30002, QRect(60, 0, 30, 30)},
        {QRect(0, 0, 91, 30), 0x30001, QRect(30, 0, 30, 30)},
        {QRect(0, 0, 24, 72), 0x100030001ull, QRect(0, 24, 24, 24)},
        {QRect(0, 0, 24, 72), 0x30001, QRect(8, 0, 8, 72)},
        {QRect(0, 0, 90, 30), 0x00002, QRect()},
    };
    for (const TCase& c : rects)
        EXPECT_EQ(GetSliceRect(c.rectangle, c.selector), c.expected) << c.selector;
    EXPECT_TRUE(GetStyleImageSlice(strip, 0x00001, false).isNull());
    EXPECT_TRUE(GetStyleImageSlice(strip, 0x01000001, false).isNull()); // more slices than pixels
}

TEST_F(ImageResourceTest, MissingFilesGiveNullPixmapsEveryTime)
{
    const int64_t before = ImageFileReadCount();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(GetStyleImage("no/such/image").isNull());
        EXPECT_TRUE(GetNamedPixmap("nothing 16").isNull());
        EXPECT_TRUE(GetSplashImage(QStringLiteral("no-splash")).isNull());
    }
    EXPECT_EQ(ImageFileReadCount(), before);
    EXPECT_TRUE(GetNamedCursor("no_cursor 32", 1, 1).pixmap().isNull());
}

TEST_F(ImageResourceTest, CursorsAndSplashImagesComeFromTheirRoots)
{
    const QCursor cursor = GetNamedCursor("arrow 32", 0, 0);
    EXPECT_EQ(cursor.pixmap().toImage(), QImage(QStringLiteral(":/cursors/arrow 32.png")).convertToFormat(
                                             cursor.pixmap().toImage().format()));
    EXPECT_EQ(cursor.hotSpot(), QPoint(0, 0));
    const QPixmap light = GetSplashImage(QStringLiteral("splash-zt"));
    selectScheme(kDarkColorScheme);
    const QPixmap dark = GetSplashImage(QStringLiteral("splash-zt"));
    ASSERT_FALSE(light.isNull());
    EXPECT_NE(light.toImage(), dark.toImage());
}

TEST_F(ImageResourceTest, StyleSliceIconsCarryPlainAndHighResolutionImages)
{
    SetResourcePixelRatio(2.0);
    QIcon icon;
    BuildIconFromStyleSlice(icon, QStringLiteral("tab/close_icon"), 0x30001, QIcon::Active,
                            QIcon::On);
    const QList<QSize> sizes = icon.availableSizes(QIcon::Active, QIcon::On);
    EXPECT_EQ(sizes.size(), 2);
}

} // namespace

#include "tests/lib.qtx/source/style/style_test_support.h"

#include "lib.qtx/source/style/icons/icon_pixels.h"

#include <QtGui/QPainter>

namespace {

class IconColoringTest : public StyleFixture
{
protected:
    void SetUp() override
    {
        StyleFixture::SetUp();
        OpenColoredIconCache();
    }
    void TearDown() override
    {
        CloseColoredIconCache();
        StyleFixture::TearDown();
    }

    // A 16-pixel icon with a square of the colour in its middle.
    static QPixmap Square(const QColor& color, int inset = 4)
    {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.fillRect(QRect(inset, inset, 16 - 2 * inset, 16 - 2 * inset), color);
        return pixmap;
    }
};

TEST_F(IconColoringTest, ColorizingTwiceBuildsOnce)
{
    const QIcon icon = GetNamedIcon("check 16");
    const int64_t before = ColorizedIconBuildCount();
    const QIcon first = ColorizeIcon(icon, QColor(Qt::red));
    const QIcon second = ColorizeIcon(icon, QColor(Qt::red));
    EXPECT_EQ(ColorizedIconBuildCount() - before, 1);
    EXPECT_EQ(GetIconKeyBytes(first), GetIconKeyBytes(second));
    EXPECT_FALSE(first.isNull());

    // The flush empties the cache: the next request builds anew.
    FlushNamedIconCaches();
    (void)ColorizeIcon(GetNamedIcon("check 16"), QColor(Qt::red));
    EXPECT_EQ(ColorizedIconBuildCount() - before, 2);
}

TEST_F(IconColoringTest, InvalidColoursAndNullIcons)
{
    EXPECT_TRUE(ColorizeIcon(GetNamedIcon("check 16"), QColor()).isNull());
    EXPECT_TRUE(ColorizeIcon(QIcon(), QColor(Qt::red)).isNull());
    EXPECT_TRUE(GetIconKeyBytes(QIcon()).isEmpty());
    EXPECT_TRUE(GetIconKeyText(QIcon()).isEmpty());
    EXPECT_FALSE(IconOnStateDiffers(QIcon(), false));
    EXPECT_TRUE(MakeIconSilhouettePixmap(QIcon(), QColor(Qt::red), QSize(16, 16)).isNull());
    EXPECT_FALSE(IsGrayscalePixmap(QPixmap()));
}

TEST_F(IconColoringTest, OnStateDiffersInColourButNotInShape)
{
    QIcon icon;
    icon.addPixmap(Square(Qt::black), QIcon::Normal, QIcon::Off);
    icon.addPixmap(Square(Qt::red), QIcon::Normal, QIcon::On);
    EXPECT_TRUE(IconOnStateDiffers(icon, false));
    EXPECT_FALSE(IconOnStateDiffers(icon, true));

    QIcon shapes;
    shapes.addPixmap(Square(Qt::black, 4), QIcon::Normal, QIcon::Off);
    shapes.addPixmap(Square(Qt::black, 2), QIcon::Normal, QIcon::On);
    EXPECT_TRUE(IconOnStateDiffers(shapes, true));

    QIcon same;
    same.addPixmap(Square(Qt::black), QIcon::Normal, QIcon::Off);
    EXPECT_FALSE(IconOnStateDiffers(same, false));
}

TEST_F(IconColoringTest, ContentKeysFollowContentsNotAddresses)
{
    const QIcon a = GetNamedIcon("check 16");
    const QIcon copy = a;
    QIcon rebuilt;
    rebuilt.addPixmap(Square(Qt::blue));
    QIcon rebuiltAgain;
    rebuiltAgain.addPixmap(Square(Qt::blue));
    EXPECT_TRUE(IsSameIcon(a, copy));
    EXPECT_TRUE(IsSameIcon(rebuilt, rebuiltAgain));
    EXPECT_FALSE(IsSameIcon(a, GetNamedIcon("delete 16")));

    QIcon grown = rebuilt;
    const QByteArray before = GetIconKeyBytes(grown);
    grown.addPixmap(Square(Qt::blue).scaled(32, 32));
    EXPECT_NE(GetIconKeyBytes(grown), before);
}

TEST_F(IconColoringTest, ColouredVariantsSilhouettesAndGrayscale)
{
    QIcon icon;
    icon.addPixmap(Square(QColor(10, 200, 30)));
    AddColoredIconVariant(icon, QColor(Qt::white), QIcon::Active, QIcon::Off);
    const QImage active = icon.pixmap(QSize(16, 16), 1.0, QIcon::Active, QIcon::Off).toImage();
    EXPECT_EQ(QColor(active.pixel(8, 8)), QColor(Qt::white));
    EXPECT_EQ(qAlpha(active.pixel(0, 0)), 0);

    const QPixmap silhouette = MakeIconSilhouettePixmap(icon, QColor(Qt::blue), QSize(16, 16));
    EXPECT_EQ(QColor(silhouette.toImage().pixel(8, 8)), QColor(Qt::blue));
    EXPECT_EQ(qAlpha(silhouette.toImage().pixel(0, 0)), 0);
    EXPECT_FALSE(MakeIconSilhouette(icon, QColor(Qt::blue)).isNull());

    EXPECT_FALSE(IsGrayscalePixmap(Square(QColor(10, 200, 30))));
    EXPECT_TRUE(IsGrayscalePixmap(Square(QColor(90, 90, 90))));
}

TEST_F(IconColoringTest, ColouringKindsOfVariants)
{
    const QPixmap source = Square(QColor(30, 30, 30));
    struct TCase
    {
        EIconColoring coloring;
        bool isNull;
    };
    for (const TCase& c : {TCase{EIconColoring::Overlay, false}, TCase{EIconColoring::Effect, false},
                           TCase{EIconColoring::TwoColor, false}, TCase{EIconColoring::Fixed, false},
                           TCase{EIconColoring(9), true}}) {
        TIconVariant variant("x", QColor(Qt::red), c.coloring);
        variant.secondColor = QColor(Qt::blue);
        EXPECT_EQ(BuildColoredPixmap(source, variant).isNull(), c.isNull) << int(c.coloring);
    }
    TIconVariant fixed("x", QColor(Qt::red), EIconColoring::Fixed);
    EXPECT_EQ(BuildColoredPixmap(source, fixed).cacheKey(), source.cacheKey());
    TIconVariant split("x", QColor(Qt::red), QColor(Qt::blue), 50);
    // Dark pixels take the first colour.
    EXPECT_EQ(QColor(BuildColoredPixmap(source, split).toImage().pixel(8, 8)), QColor(Qt::red));
}

} // namespace

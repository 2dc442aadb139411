#include "lib.qtx/source/widgets/pixmap_transforms.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtWidgets/QStyleOption>

namespace {

// Left half red, right half blue, fully opaque.
QPixmap TwoColourPixmap(QSize size = QSize(8, 4))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::blue);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    painter.end();
    return QPixmap::fromImage(image);
}

TEST(StripFrames, FrameOfAStrip)
{
    const struct
    {
        const char* name;
        QRect rect;
        uint64_t packed;
        QRect frame;
    } cases[] = {
        {"vertical frame 2 of 4", QRect(5, 5, 16, 64), (uint64_t(1) << 32) | (4u << 16) | 2u, QRect(0, 32, 16, 16)},
        {"horizontal frame 1 of 3", QRect(0, 0, 90, 10), (3u << 16) | 1u, QRect(30, 0, 30, 10)},
        {"first frame", QRect(0, 0, 40, 10), (4u << 16), QRect(0, 0, 10, 10)},
        {"no frames", QRect(0, 0, 40, 10), 0, QRect()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripFrameRect(c.rect, c.packed), c.frame) << c.name;
}

TEST(Opacity, FirstFormAtOneIsTheSourceOthersAreNewPixmaps)
{
    QPixmap source = TwoColourPixmap();
    source.setDevicePixelRatio(2);
    EXPECT_EQ(PixmapWithOpacity(source, 1.0).cacheKey(), source.cacheKey());

    const QPixmap half = PixmapWithOpacity(source, 0.5);
    EXPECT_NE(half.cacheKey(), source.cacheKey());
    EXPECT_EQ(half.size(), source.size());
    EXPECT_EQ(half.devicePixelRatio(), 1.0) << "the first form drops the ratio";

    const QPixmap kept = PixmapWithOpacity(source, 1.0, EOpacityPixelRatio::Kept);
    EXPECT_NE(kept.cacheKey(), source.cacheKey());
    EXPECT_EQ(kept.devicePixelRatio(), 2.0);

    QPixmap plain = TwoColourPixmap();
    const int alpha = qAlpha(PixmapWithOpacity(plain, 0.5).toImage().pixel(0, 0));
    EXPECT_NEAR(alpha, 128, 2);
}

TEST(Cropping, CutsTheMarginsAndIsCached)
{
    const QPixmap source = TwoColourPixmap(QSize(8, 4));
    const QPixmap cropped = CroppedPixmap(source, QMargins(4, 1, 1, 0));
    ASSERT_EQ(cropped.size(), QSize(3, 3));
    const QImage image = cropped.toImage();
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::blue)) << "the left half is gone";
    EXPECT_EQ(CroppedPixmap(source, QMargins(4, 1, 1, 0)).cacheKey(), cropped.cacheKey());
    EXPECT_TRUE(CroppedPixmap(source, QMargins(8, 0, 1, 0)).isNull()) << "margins wider than the pixmap";
}

TEST(Rotation, QuarterTurnSwapsTheSidesAndCachesWhenAsked)
{
    const QPixmap source = TwoColourPixmap(QSize(8, 4));
    const QPixmap turned = RotatedPixmap(source, 90, ECacheUse::Cached);
    EXPECT_EQ(turned.size(), QSize(4, 8));
    EXPECT_EQ(RotatedPixmap(source, 90, ECacheUse::Cached).cacheKey(), turned.cacheKey());
    EXPECT_EQ(RotatedPixmap(source, 90, ECacheUse::Uncached).size(), QSize(4, 8));
}

TEST(ImageBuffers, RepaintOnlyWhenNewOrDirty)
{
    TImageBuffer buffer;
    EXPECT_TRUE(buffer.ensure(QSize(10, 5), 1.5));
    EXPECT_EQ(buffer.image().size(), QSize(15, 8)) << "7.5 rounds away from zero";
    EXPECT_EQ(buffer.image().devicePixelRatio(), 1.5);
    EXPECT_FALSE(buffer.ensure(QSize(10, 5), 1.5));
    buffer.markDirty();
    EXPECT_TRUE(buffer.ensure(QSize(10, 5), 1.5));
    EXPECT_FALSE(buffer.ensure(QSize(10, 5), 1.5));
    EXPECT_TRUE(buffer.ensure(QSize(10, 5), 2.0));
}

TEST(StyleOptionKeys, DifferWithEveryInput)
{
    QStyleOption option;
    option.state = QStyle::State_Enabled;
    const QString base = StyleOptionCacheKey("btn", option, 7);
    EXPECT_EQ(StyleOptionCacheKey("btn", option, 7), base);
    EXPECT_NE(StyleOptionCacheKey("tab", option, 7), base);
    EXPECT_NE(StyleOptionCacheKey("btn", option, 8), base);
    QStyleOption other = option;
    other.state |= QStyle::State_MouseOver;
    EXPECT_NE(StyleOptionCacheKey("btn", other, 7), base);
    other = option;
    other.direction = Qt::RightToLeft;
    EXPECT_NE(StyleOptionCacheKey("btn", other, 7), base);
}

TEST(DisabledLook, StyleMakesADifferentPixmapOfTheSameSize)
{
    const QPixmap source = TwoColourPixmap();
    const QPixmap disabled = DisabledPixmap(source);
    EXPECT_EQ(disabled.size(), source.size());
    EXPECT_NE(disabled.toImage(), source.toImage());
}

// A 4 x 1 strip: opaque grey 49, opaque grey 50, half-transparent white,
// fully transparent.
QPixmap LightnessStrip()
{
    QImage image(4, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(49, 49, 49, 255));
    image.setPixel(1, 0, qRgba(50, 50, 50, 255));
    image.setPixel(2, 0, qRgba(255, 255, 255, 128));
    image.setPixel(3, 0, qRgba(0, 0, 0, 0));
    return QPixmap::fromImage(image);
}

QRgb PixelAt(const QPixmap& pixmap, int x)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32).pixel(x, 0);
}

TEST(Coloring, TintKeepsEveryPixelsAlpha)
{
    const QPixmap tinted = TintPixmap(LightnessStrip(), QColor(0, 0, 255));
    EXPECT_EQ(qAlpha(PixelAt(tinted, 0)), 255);
    EXPECT_EQ(qBlue(PixelAt(tinted, 0)), 255);
    EXPECT_EQ(qRed(PixelAt(tinted, 0)), 0);
    EXPECT_NEAR(qAlpha(PixelAt(tinted, 2)), 128, 1);
    EXPECT_EQ(qRed(PixelAt(tinted, 2)), 0);
    EXPECT_EQ(qAlpha(PixelAt(tinted, 3)), 0);
}

TEST(Coloring, DualColorsSplitAtTheThreshold)
{
    const QColor light(255, 0, 0);
    const QColor dark(0, 255, 0);
    const QPixmap coloured = BuildDualColoredPartsPixmap(LightnessStrip(), light, 50, dark);
    EXPECT_EQ(PixelAt(coloured, 0), dark.rgba());  // lightness 49
    EXPECT_EQ(PixelAt(coloured, 1), light.rgba()); // lightness 50
    EXPECT_EQ(qRed(PixelAt(coloured, 2)), 255);
    EXPECT_NEAR(qAlpha(PixelAt(coloured, 2)), 128, 1);
    EXPECT_EQ(qAlpha(PixelAt(coloured, 3)), 0);
}

TEST(Coloring, RulesAreCachedAndAnUnknownKindGivesNothing)
{
    const QPixmap source = LightnessStrip();
    const TIconColorRule tint = TIconColorRule::MakeTint(QStringLiteral("text"), Qt::blue);
    const QPixmap first = BuildColoredPixmap(source, tint);
    EXPECT_EQ(BuildColoredPixmap(source, tint).cacheKey(), first.cacheKey());
    EXPECT_NE(BuildColoredPixmap(source, TIconColorRule::MakeTint(QStringLiteral("text"), Qt::red)).cacheKey(),
              first.cacheKey());

    const TIconColorRule dual = TIconColorRule::MakeDual(QStringLiteral("d"), Qt::red, Qt::green);
    EXPECT_EQ(PixelAt(BuildColoredPixmap(source, dual), 0), QColor(Qt::green).rgba());
    TIconColorRule unchanged = tint;
    unchanged.kind = TIconColorRule::Unchanged;
    EXPECT_EQ(BuildColoredPixmap(source, unchanged).cacheKey(), source.cacheKey());
    TIconColorRule unknown = tint;
    unknown.kind = 5;
    EXPECT_TRUE(BuildColoredPixmap(source, unknown).isNull());
    EXPECT_TRUE(BuildColoredPixmap(source, unknown).isNull());

    EXPECT_EQ(qBlue(PixelAt(ColorizePixmap(source, Qt::blue), 1)), 255);
    const QPixmap effect = ColorizeWithEffect(QPixmap(8, 6), Qt::red);
    EXPECT_EQ(effect.size(), QSize(8, 6));
}

TEST(Coloring, NumberBadgeIsCutIntoTheTopRightCorner)
{
    QPixmap source(40, 40);
    source.fill(Qt::white);
    const QPixmap badged = PixmapWithNumberBadge(source, 7);
    ASSERT_EQ(badged.size(), source.size());
    const QImage image = badged.toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.pixel(0, 39), qRgba(255, 255, 255, 255));
    bool cut = false;
    for (int x = 30; x < 40; ++x)
        cut = cut || qAlpha(image.pixel(x, 1)) == 0 || qRed(image.pixel(x, 5)) == 0;
    EXPECT_TRUE(cut);
    EXPECT_EQ(PixmapWithNumberBadge(source, 7).cacheKey(), badged.cacheKey());
}

} // namespace

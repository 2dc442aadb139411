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

} // namespace

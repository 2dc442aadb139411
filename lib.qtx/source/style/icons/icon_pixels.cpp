#include "lib.qtx/source/style/icons/icon_pixels.h"

#include "foundation/logging/log_categories.h"
#include "lib.qtx/source/style/icons/named_icon.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtWidgets/QGraphicsColorizeEffect>
#include <QtWidgets/QGraphicsPixmapItem>
#include <QtWidgets/QGraphicsScene>

namespace {

bool gColoringWarned = false;

QImage Overlay(const QImage& source, const QColor& color)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

QImage Colorize(const QImage& source, const QColor& color)
{
    QGraphicsScene scene;
    auto* item = new QGraphicsPixmapItem(QPixmap::fromImage(source));
    auto* effect = new QGraphicsColorizeEffect;
    effect->setColor(color);
    item->setGraphicsEffect(effect);
    scene.addItem(item);
    QImage image(source.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    scene.render(&painter, QRectF(image.rect()), QRectF(source.rect()));
    return image;
}

QImage TwoColors(const QImage& source, const QColor& first, const QColor& second, int percent)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int split = percent * 255 / 100;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            if (alpha == 0)
                continue;
            const QColor& target = QColor(pixel).lightness() < split ? first : second;
            line[x] = qRgba(target.red(), target.green(), target.blue(), alpha);
        }
    }
    return image;
}

} // namespace

QPixmap BuildColoredPixmap(const QPixmap& source, const TIconVariant& variant)
{
    const int coloring = int(variant.coloring);
    if (coloring < 1 || coloring > 4) {
        if (!gColoringWarned) {
            gColoringWarned = true;
            qCWarning(LogNoGoZone).noquote() << MakeFunctionLineText("BuildColoredPixmap", coloring);
        }
        return {};
    }
    if (variant.coloring == EIconColoring::Fixed || source.isNull())
        return source;
    // Colourings 2 and 3 share the variant key's suffix; the pixmap key
    // tells them apart.
    const QString key = QString::number(source.cacheKey(), 16) + u'#' + QString::number(coloring) + variant.key();
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    const QImage image = source.toImage();
    QImage colored;
    switch (variant.coloring) {
    case EIconColoring::Overlay:
        colored = Overlay(image, variant.color);
        break;
    case EIconColoring::Effect:
        colored = Colorize(image, variant.color);
        break;
    default:
        colored = TwoColors(image, variant.color, variant.secondColor, variant.percent);
        break;
    }
    QPixmap result = QPixmap::fromImage(colored);
    result.setDevicePixelRatio(source.devicePixelRatio());
    QPixmapCache::insert(key, result);
    return result;
}

QPixmap DrawNumberBadge(const QPixmap& source, int number)
{
    if (source.isNull())
        return source;
    const QString key = QString::number(source.cacheKey(), 16) + QStringLiteral("badge") + QString::number(number);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        const QString text = QString::number(number);
        const QFontMetrics metrics = painter.fontMetrics();
        const QSize textSize = metrics.size(Qt::TextSingleLine, text);
        const QRect box(image.width() - textSize.width(), 0, textSize.width(), textSize.height());
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(box, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter, text);
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(source.devicePixelRatio());
    QPixmapCache::insert(key, result);
    return result;
}

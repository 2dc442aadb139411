#include "lib.qtx/source/widgets/pixmap_transforms.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtGui/QTransform>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <cmath>

namespace {

// The program's own button option types start here; they derive from QStyleOptionButton.
constexpr int kOwnButtonOptionTypes = 0xF0000;

} // namespace

QPixmap PixmapWithOpacity(const QPixmap& pixmap, double opacity, EOpacityPixelRatio ratio)
{
    if (ratio == EOpacityPixelRatio::Dropped && opacity == 1.0)
        return pixmap;
    QPixmap result(pixmap.size());
    if (ratio == EOpacityPixelRatio::Kept)
        result.setDevicePixelRatio(pixmap.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setOpacity(opacity);
    painter.drawPixmap(0, 0, pixmap);
    return result;
}

QPixmap RotatedPixmap(const QPixmap& pixmap, int degrees, ECacheUse cache)
{
    const auto rotate = [&] { return pixmap.transformed(QTransform().rotate(degrees, Qt::ZAxis), Qt::SmoothTransformation); };
    if (cache == ECacheUse::Uncached)
        return rotate();
    const QString key = QStringLiteral("_rotated_%1_%2").arg(pixmap.cacheKey()).arg(degrees);
    QPixmap result;
    if (!QPixmapCache::find(key, &result)) {
        result = rotate();
        QPixmapCache::insert(key, result);
    }
    return result;
}

QPixmap CroppedPixmap(const QPixmap& pixmap, const QMargins& margins)
{
    const QString key = QStringLiteral("_croped_%1_%2_%3_%4_%5")
                            .arg(pixmap.cacheKey())
                            .arg(margins.left())
                            .arg(margins.top())
                            .arg(margins.right())
                            .arg(margins.bottom());
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;
    const QSize size(pixmap.width() - margins.left() - margins.right(),
                     pixmap.height() - margins.top() - margins.bottom());
    if (size.isEmpty())
        return QPixmap();
    result = QPixmap(size);
    result.setDevicePixelRatio(pixmap.devicePixelRatio());
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.drawPixmap(-margins.left(), -margins.top(), pixmap);
    }
    QPixmapCache::insert(key, result);
    return result;
}

QPixmap DisabledPixmap(const QPixmap& pixmap)
{
    QStyleOption option;
    option.palette = QApplication::palette();
    return QApplication::style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
}

QIcon IconForInvertedDisplay(const QIcon& icon, bool)
{
    return icon;
}

QRect StripFrameRect(const QRect& rect, uint64_t packed)
{
    const int index = int16_t(packed & 0xFFFF);
    const int count = int16_t((packed >> 16) & 0xFFFF);
    if (count <= 0)
        return QRect();
    if (packed > 0xFFFFFFFFull) {
        const int height = rect.height() / count;
        return QRect(0, index * height, rect.width(), height);
    }
    const int width = rect.width() / count;
    return QRect(index * width, 0, width, rect.height());
}

QString StyleOptionCacheKey(const QString& prefix, const QStyleOption& option, int64_t extra)
{
    qint64 features = 0;
    if (option.type >= kOwnButtonOptionTypes)
        features = static_cast<const QStyleOptionButton&>(option).features;
    return QStringLiteral("%1-%2-%3-%4-%5-%6")
        .arg(prefix)
        .arg(uint(option.state))
        .arg(features)
        .arg(option.palette.cacheKey())
        .arg(extra)
        .arg(int(option.direction));
}

bool TImageBuffer::ensure(const QSize& logicalSize, double devicePixelRatio)
{
    const QSize deviceSize(int(std::round(logicalSize.width() * devicePixelRatio)),
                           int(std::round(logicalSize.height() * devicePixelRatio)));
    if (m_image.size() == deviceSize && !m_image.isNull()) {
        const bool dirty = m_dirty;
        m_dirty = false;
        return dirty;
    }
    m_image = QImage(deviceSize, QImage::Format_RGB32);
    m_image.setDevicePixelRatio(devicePixelRatio);
    m_dirty = false;
    return true;
}

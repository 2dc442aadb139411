#include "lib.qtx/source/widgets/pixmap_transforms.h"

#include "foundation/logging/warn_once.h"
#include "lib.qtx/source/application/font_registry.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtGui/QTransform>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsColorizeEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <cmath>

namespace {

// The program's own button option types start here; they derive from QStyleOptionButton.
constexpr int kOwnButtonOptionTypes = 0xF0000;

// The hidden label whose colourise effect renders ColorizeWithEffect; freed
// with the application.
QLabel* PixmapColorizeLabel()
{
    static QLabel* label = nullptr;
    if (!label) {
        label = new QLabel;
        label->setAttribute(Qt::WA_DontShowOnScreen);
        label->setGraphicsEffect(new QGraphicsColorizeEffect(label));
        qAddPostRoutine([] {
            delete label;
            label = nullptr;
        });
    }
    return label;
}

// Pixels the predicate picks (by HSL lightness, colour taken as opaque)
// become transparent; the rest takes the colour.
template <typename Predicate>
QPixmap TintPixmapPart(const QPixmap& source, const QColor& color, Predicate clears)
{
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0 && clears(QColor(qRgb(qRed(line[x]), qGreen(line[x]), qBlue(line[x]))).lightness()))
                line[x] = 0;
        }
    }
    QPixmap part = QPixmap::fromImage(image);
    part.setDevicePixelRatio(source.devicePixelRatio());
    return TintPixmap(part, color);
}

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

// ---- Colouring.

TIconColorRule TIconColorRule::MakeTint(const QString& text, const QColor& color)
{
    TIconColorRule rule;
    rule.text = text;
    rule.first = color;
    rule.kind = Tint;
    return rule;
}

TIconColorRule TIconColorRule::MakeDual(const QString& text, const QColor& light, const QColor& dark)
{
    TIconColorRule rule;
    rule.text = text;
    rule.first = light;
    rule.second = dark;
    rule.kind = DualColor;
    return rule;
}

QString TIconColorRule::textForm() const
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(text, first.name(QColor::HexArgb), second.name(QColor::HexArgb))
        .arg(threshold)
        .arg(int(kind));
}

QPixmap BuildColoredPixmap(const QPixmap& source, const TIconColorRule& rule)
{
    const QString key = QString::number(source.cacheKey()) + rule.textForm();
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;
    switch (rule.kind) {
    case TIconColorRule::Tint:
        result = TintPixmap(source, rule.first);
        break;
    case TIconColorRule::Colorize:
        result = ColorizeWithEffect(source, rule.first);
        break;
    case TIconColorRule::DualColor:
        result = BuildDualColoredPartsPixmap(source, rule.first, rule.threshold, rule.second);
        break;
    case TIconColorRule::Unchanged:
        result = source;
        break;
    default: {
        static std::atomic<bool> warned{false};
        if (!warned.exchange(true, std::memory_order_relaxed))
            qCWarning(LogNoGoZone, "BuildColoredPixmap (510)");
        break;
    }
    }
    QPixmapCache::insert(key, result);
    return result;
}

QPixmap ColorizePixmap(const QPixmap& source, const QColor& color)
{
    return BuildColoredPixmap(source, TIconColorRule::MakeTint(color.name(QColor::HexArgb), color));
}

QPixmap TintPixmap(const QPixmap& source, const QColor& color)
{
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(image.rect(), color);
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(source.devicePixelRatio());
    return result;
}

QPixmap ColorizeWithEffect(const QPixmap& source, const QColor& color)
{
    QLabel* label = PixmapColorizeLabel();
    label->resize(source.size());
    label->setPixmap(QPixmap::fromImage(source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied)));
    static_cast<QGraphicsColorizeEffect*>(label->graphicsEffect())->setColor(color);
    return label->grab(QRect(QPoint(0, 0), source.size()));
}

QPixmap BuildDualColoredPartsPixmap(const QPixmap& source, const QColor& light, int threshold, const QColor& dark)
{
    const QPixmap lightPart = TintPixmapPart(source, light, [threshold](int lightness) { return lightness < threshold; });
    QPixmap result = TintPixmapPart(source, dark, [threshold](int lightness) { return lightness >= threshold; });
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawPixmap(0, 0, lightPart);
    return result;
}

QPixmap PixmapWithNumberBadge(const QPixmap& pixmap, int number)
{
    const QString text = QString::number(number);
    const QString key = QString::number(pixmap.cacheKey()) + QLatin1Char('#') + text;
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;
    const TFontRegistry* fonts = TFontRegistry::instance();
    const QFont font = fonts ? fonts->font(0, 0) : QApplication::font();
    result = pixmap;
    QPainter painter(&result);
    painter.setFont(font);
    const QSize textSize = painter.fontMetrics().boundingRect(text).size();
    const QRect box(pixmap.width() - textSize.width(), 0, textSize.width(), textSize.height());
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRect(box);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.end();
    QPixmapCache::insert(key, result);
    return result;
}

#include "lib.qtx/source/style/icons/icon_coloring.h"

#include "foundation/settings/auto_setting.h"
#include "lib.qtx/source/style/icons/icon_pixels.h"
#include "lib.qtx/source/style/icons/image_resource.h"
#include "lib.qtx/source/style/icons/named_icon.h"

#include <QtCore/QHash>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>

#include <cmath>
#include <memory>

namespace {

std::unique_ptr<QHash<QString, QIcon>>& ColoredIcons()
{
    static std::unique_ptr<QHash<QString, QIcon>> icons;
    return icons;
}

struct TIconTestCaches
{
    QHash<QPair<QByteArray, bool>, bool> onState;
    QHash<qint64, bool> grayscale;
    QHash<qint64, QByteArray> contentKeys; // by the icon's own cache key
};

std::unique_ptr<TIconTestCaches>& TestCaches()
{
    static std::unique_ptr<TIconTestCaches> caches;
    return caches;
}

TIconTestCaches& EnsureTestCaches()
{
    std::unique_ptr<TIconTestCaches>& caches = TestCaches();
    if (!caches)
        caches = std::make_unique<TIconTestCaches>();
    return *caches;
}

int64_t gColorizeBuilds = 0;

// The settings group that brackets the coloured-icon cache's life.
class TAutoSetting_NamedIconCache : public TAutoSetting
{
public:
    TAutoSetting_NamedIconCache()
        : TAutoSetting(102, "NamedIconCache", 4)
    {
    }
    void loadHook(TArchiveDeserializer*) override { OpenColoredIconCache(); }
    void saveHook(bool, TArchiveSerializer*) override { CloseColoredIconCache(); }
};

TAutoSetting_NamedIconCache gNamedIconCacheGroup;

constexpr QIcon::Mode kModes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};
constexpr QIcon::State kStates[] = {QIcon::Off, QIcon::On};

void AppendNumber(QByteArray& bytes, quint64 value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

quint64 ImageHash(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const auto* bits = argb.constBits();
    const qsizetype length = argb.sizeInBytes();
    return (quint64(qHashBits(bits, size_t(length), 0x9e3779b9u)) << 32)
           ^ quint64(qHashBits(bits, size_t(length), 0x7f4a7c15u));
}

QByteArray ComputeContentKey(const QIcon& icon)
{
    QByteArray bytes;
    AppendNumber(bytes, quint64(qHash(icon.name())));
    for (QIcon::Mode mode : kModes) {
        for (QIcon::State state : kStates) {
            for (const QSize& size : icon.availableSizes(mode, state)) {
                const QPixmap pixmap = icon.pixmap(size, 1.0, mode, state);
                AppendNumber(bytes, (quint64(uint32_t(size.width())) << 32) | uint32_t(size.height()));
                AppendNumber(bytes, (quint64(mode) << 8) | quint64(state));
                AppendNumber(bytes, ImageHash(pixmap.toImage()));
            }
        }
    }
    return bytes;
}

QPixmap Silhouette(QPixmap pixmap, const QColor& color)
{
    if (pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.setPen(color);
    painter.setBrush(color);
    painter.drawRect(QRect(QPoint(0, 0), pixmap.size()));
    return pixmap;
}

// The shape of an image: on white, so that transparent parts stay apart
// from dark ones, then cut at half brightness without dithering.
QImage Monochrome(const QImage& image)
{
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither | Qt::AvoidDither);
}

} // namespace

void OpenColoredIconCache()
{
    if (!ColoredIcons()) {
        ColoredIcons() = std::make_unique<QHash<QString, QIcon>>();
        ColoredIcons()->reserve(100);
    }
}

void CloseColoredIconCache()
{
    ColoredIcons().reset();
}

void ClearColoredIconCache()
{
    if (ColoredIcons())
        ColoredIcons()->clear();
}

void DropIconTestCaches()
{
    TestCaches().reset();
}

int64_t ColorizedIconBuildCount()
{
    return gColorizeBuilds;
}

QByteArray GetIconKeyBytes(const QIcon& icon)
{
    if (icon.isNull())
        return {};
    TIconTestCaches& caches = EnsureTestCaches();
    const qint64 own = icon.cacheKey();
    const auto found = caches.contentKeys.constFind(own);
    if (found != caches.contentKeys.cend())
        return found.value();
    QByteArray key = ComputeContentKey(icon);
    caches.contentKeys.insert(own, key);
    return key;
}

QString GetIconKeyText(const QIcon& icon)
{
    return QString::fromLatin1(GetIconKeyBytes(icon).toBase64());
}

QIcon ColorizeIcon(const QIcon& icon, const QColor& color)
{
    if (!color.isValid())
        return {};
    const QString key = GetIconKeyText(icon) + HexKeyDigits(uint32_t(color.rgba()));
    if (const auto& cache = ColoredIcons()) {
        const QIcon cached = cache->value(key);
        if (!cached.isNull())
            return cached;
    }
    ++gColorizeBuilds;
    QIcon colored;
    for (const QSize& size : icon.availableSizes(QIcon::Normal, QIcon::Off))
        colored.addPixmap(ColorizePixmap(icon.pixmap(size, 1.0, QIcon::Normal, QIcon::Off), color), QIcon::Normal,
                          QIcon::Off);
    if (const auto& cache = ColoredIcons())
        cache->insert(key, colored);
    return colored;
}

void AddColoredIconVariant(QIcon& icon, const QColor& color, QIcon::Mode mode, QIcon::State state)
{
    const bool fixed = IsFixedColorIcon(icon);
    const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
    for (const QSize& size : sizes)
        icon.addPixmap(ColorizePixmap(GetCachedIconPixmap(icon, size, mode, state), color), mode, state);
    if (fixed)
        MarkFixedColorIcon(icon);
}

QPixmap GetCachedPixmap(const QString& key, const std::function<QPixmap()>& generator)
{
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = generator();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QPixmap GetCachedIconPixmap(const QIcon& icon, const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    const QString key = GetIconKeyText(icon) + HexKeyDigits(uint32_t(size.width()))
                        + HexKeyDigits(uint32_t(size.height())) + HexKeyDigits(uint32_t(mode))
                        + HexKeyDigits(uint32_t(state));
    return GetCachedPixmap(key, [&] { return icon.pixmap(size, 1.0, mode, state); });
}

QPixmap MakeIconSilhouettePixmap(const QIcon& icon, const QColor& color, const QSize& size)
{
    if (icon.isNull())
        return {};
    return Silhouette(icon.pixmap(size, 1.0, QIcon::Normal, QIcon::Off), color);
}

QIcon MakeIconSilhouette(const QIcon& icon, const QColor& color)
{
    QIcon silhouette;
    QList<qreal> scales{1.0};
    if (ResourcePixelRatio() != 1.0)
        scales.append(ResourcePixelRatio());
    QList<QSize> sizes;
    for (const QSize& size : icon.availableSizes(QIcon::Normal, QIcon::Off)) {
        if (!sizes.contains(size))
            sizes.append(size);
    }
    for (qreal scale : scales) {
        for (const QSize& size : sizes)
            silhouette.addPixmap(Silhouette(icon.pixmap(size, scale, QIcon::Normal, QIcon::Off), color),
                                 QIcon::Normal, QIcon::Off);
    }
    return silhouette;
}

bool IconOnStateDiffers(const QIcon& icon, bool asMonochrome)
{
    TIconTestCaches& caches = EnsureTestCaches();
    const QPair<QByteArray, bool> key(GetIconKeyBytes(icon), asMonochrome);
    const auto found = caches.onState.constFind(key);
    if (found != caches.onState.cend())
        return found.value();
    bool differs = false;
    for (const QSize& size : icon.availableSizes(QIcon::Normal, QIcon::Off)) {
        if (differs)
            break;
        const qreal ratio = icon.pixmap(size, 1.0, QIcon::Normal, QIcon::Off).devicePixelRatio();
        const QSize scaled(int(std::round(size.width() * ratio)), int(std::round(size.height() * ratio)));
        QImage off = icon.pixmap(scaled, 1.0, QIcon::Normal, QIcon::Off).toImage();
        QImage on = icon.pixmap(scaled, 1.0, QIcon::Normal, QIcon::On).toImage();
        if (asMonochrome) {
            off = Monochrome(off);
            on = Monochrome(on);
        } else {
            on = on.convertToFormat(off.format());
        }
        differs = off != on;
    }
    // The lookup above may have grown the caches; take them again.
    EnsureTestCaches().onState.insert(key, differs);
    return differs;
}

bool IsGrayscalePixmap(const QPixmap& pixmap)
{
    if (pixmap.isNull())
        return false;
    TIconTestCaches& caches = EnsureTestCaches();
    const auto found = caches.grayscale.constFind(pixmap.cacheKey());
    if (found != caches.grayscale.cend())
        return found.value();
    const bool grayscale = pixmap.toImage().isGrayscale();
    caches.grayscale.insert(pixmap.cacheKey(), grayscale);
    return grayscale;
}

bool IsSameIcon(const QIcon& a, const QIcon& b)
{
    if (a.cacheKey() == b.cacheKey())
        return true;
    return GetIconKeyBytes(a) == GetIconKeyBytes(b);
}

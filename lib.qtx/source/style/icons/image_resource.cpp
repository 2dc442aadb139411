#include "lib.qtx/source/style/icons/image_resource.h"

#include "lib.qtx/source/style/icons/named_icon.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmapCache>

#include <memory>

namespace {

qreal gPixelRatioOverride = 0;
int64_t gReadCount = 0;

std::unique_ptr<QHash<QString, QPixmap>>& LoadedImages()
{
    static std::unique_ptr<QHash<QString, QPixmap>> images;
    return images;
}

QPixmap LoadFile(const QString& path)
{
    std::unique_ptr<QHash<QString, QPixmap>>& images = LoadedImages();
    if (!images)
        images = std::make_unique<QHash<QString, QPixmap>>();
    const auto found = images->constFind(path);
    if (found != images->cend())
        return found.value();
    QPixmap pixmap;
    if (QFile::exists(path)) {
        ++gReadCount;
        pixmap.load(path);
        if (path.endsWith(QLatin1String("@2x.png")))
            pixmap.setDevicePixelRatio(2.0);
    }
    images->insert(path, pixmap);
    return pixmap;
}

QString AppendSelector(QString key, const TImageResource& resource)
{
    if (resource.selector != 0) {
        key += u'I';
        key += HexKeyDigits(resource.selector);
    }
    key += QLatin1String("sz");
    key += HexKeyDigits(uint32_t(resource.pixmap.width()));
    key += HexKeyDigits(uint32_t(resource.pixmap.height()));
    return key;
}

} // namespace

qreal ResourcePixelRatio()
{
    if (gPixelRatioOverride > 0)
        return gPixelRatioOverride;
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

void SetResourcePixelRatio(qreal ratio)
{
    gPixelRatioOverride = ratio;
}

QString HighResolutionTwin(const QString& path)
{
    if (!path.endsWith(QLatin1String(".png")) || path.endsWith(QLatin1String("@2x.png")))
        return path;
    return path.chopped(4) + QLatin1String("@2x.png");
}

void DropLoadedImages()
{
    LoadedImages().reset();
}

int64_t ImageFileReadCount()
{
    return gReadCount;
}

TImageResource::TImageResource(const QString& requested, bool plainOnly)
    : path(requested)
{
    if (!plainOnly && ResourcePixelRatio() > 1.0) {
        const QString twin = HighResolutionTwin(requested);
        if (twin != requested && QFile::exists(twin))
            path = twin;
    }
    pixmap = LoadFile(path);
}

TImageResource::TImageResource(const char* requested, bool plainOnly)
    : TImageResource(QString::fromLatin1(requested), plainOnly)
{
}

QString TImageResource::key() const
{
    return AppendSelector(path, *this);
}

QPixmap GetImageResourcePixmap(const TImageResource& resource)
{
    const QString key = resource.key();
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QPixmapCache::insert(key, resource.pixmap);
    return resource.pixmap;
}

QPixmap GetStyleImage(const QString& name)
{
    return GetImageResourcePixmap(TImageResource(ResourceFilePath(QStringLiteral(":/modernstyle/"), name), false));
}

QPixmap GetStyleImage(const char* name)
{
    return GetStyleImage(QString::fromLatin1(name));
}

QRect GetSliceRect(const QRect& rectangle, uint64_t selector)
{
    const int index = int(selector & 0xFFFF);
    const int count = int((selector >> 16) & 0xFFFF);
    if (count <= 0)
        return {};
    if (selector >> 32) {
        const int length = rectangle.height() / count;
        return QRect(rectangle.left(), rectangle.top() + index * length, rectangle.width(), length);
    }
    const int length = rectangle.width() / count;
    return QRect(rectangle.left() + index * length, rectangle.top(), length, rectangle.height());
}

QPixmap GetStyleImageSlice(const QString& name, uint64_t selector, bool plainOnly)
{
    TImageResource resource(ResourceFilePath(QStringLiteral(":/modernstyle/"), name), plainOnly);
    resource.slice = int(int16_t(selector & 0xFFFF));
    resource.selector = selector;
    const QString key = resource.key();
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QPixmap slice;
    const int count = int((selector >> 16) & 0xFFFF);
    if (!resource.pixmap.isNull() && count > 0) {
        // Slices are cut in device pixels, so "@2x" strips cut the same frames.
        const QRect rectangle = GetSliceRect(resource.pixmap.rect(), selector);
        if (!rectangle.isEmpty()) {
            slice = resource.pixmap.copy(rectangle);
            slice.setDevicePixelRatio(resource.pixmap.devicePixelRatio());
        }
    }
    QPixmapCache::insert(key, slice);
    return slice;
}

void BuildIconFromStyleSlice(QIcon& icon, const QString& name, uint64_t selector, QIcon::Mode mode,
                             QIcon::State state)
{
    const QPixmap first = GetStyleImageSlice(name, selector, false);
    if (ResourcePixelRatio() != 1.0) {
        const QPixmap plain = GetStyleImageSlice(name, selector, true);
        if (plain.size() != first.size())
            icon.addPixmap(plain, mode, state);
    }
    icon.addPixmap(first, mode, state);
}

QPixmap GetNamedPixmap(const QString& name)
{
    return GetImageResourcePixmap(TImageResource(NamedIconFilePath(name), false));
}

QPixmap GetNamedPixmap(const char* name)
{
    return GetNamedPixmap(QString::fromLatin1(name));
}

QCursor GetNamedCursor(const char* name, int hotX, int hotY)
{
    const QPixmap pixmap = GetImageResourcePixmap(TImageResource(NamedCursorFilePath(name), false));
    return QCursor(pixmap, hotX, hotY);
}

QPixmap GetSplashImage(const QString& name)
{
    return GetImageResourcePixmap(TImageResource(ResourceFilePath(QStringLiteral(":/splashs/"), name), false));
}

#pragma once

// Images compiled into the resources: style images (":/modernstyle/"), named
// pixmaps (":/icons/"), cursors (":/cursors/") and splash images
// (":/splashs/"). Each file is read once until the icon caches are flushed;
// the "@2x" twin is chosen for screens of a higher pixel ratio; strips of
// equal frames are cut into slices. Every result goes through Qt's pixmap
// cache. A missing file gives a null pixmap. Main thread only.

#include <QtCore/QString>
#include <QtGui/QCursor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

#include <cstdint>

class TImageResource
{
public:
    // With plainOnly the "@2x" twin is not chosen.
    TImageResource(const QString& path, bool plainOnly);
    TImageResource(const char* path, bool plainOnly);

    // The pixmap-cache key: path, slice selector, size.
    QString key() const;

    QString path;
    int slice = 0;
    uint64_t selector = 0; // bits 0-15 index, 16-31 count, 32 up vertical; 0: whole image
    QPixmap pixmap;
};

QPixmap GetImageResourcePixmap(const TImageResource& resource);
QPixmap GetStyleImage(const char* name);
QPixmap GetStyleImage(const QString& name);
QPixmap GetStyleImageSlice(const QString& name, uint64_t selector, bool plainOnly);
void BuildIconFromStyleSlice(QIcon& icon, const QString& name, uint64_t selector, QIcon::Mode mode,
                             QIcon::State state);
QPixmap GetNamedPixmap(const char* name);
QPixmap GetNamedPixmap(const QString& name);
QCursor GetNamedCursor(const char* name, int hotX, int hotY);
QPixmap GetSplashImage(const QString& name);

// The slice of a rectangle a selector names (width / count wide, or high
// when vertical).
QRect GetSliceRect(const QRect& rectangle, uint64_t selector);

// The pixel ratio the "@2x" choice follows: the application's, unless set.
qreal ResourcePixelRatio();
void SetResourcePixelRatio(qreal ratio); // 0: the application's again
// The "@2x" twin's path of a ".png" path.
QString HighResolutionTwin(const QString& path);

// The loaded-image cache, dropped by the icon-cache flush.
void DropLoadedImages();
// Files read from the resources since start: each read counts once.
int64_t ImageFileReadCount();

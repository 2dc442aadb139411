#pragma once

// Pixmaps derived at run time by the style, the views and the docking code:
// opacity, rotation, cropping, the style's disabled look, frames of image
// strips and a reusable paint buffer. Costly results go through Qt's
// process-wide pixmap cache under keys made of the source's cache key and
// the parameters. Main thread only.

#include <QtCore/QMargins>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <cstdint>

class QStyleOption;

enum class EOpacityPixelRatio {
    Dropped, // opacity exactly 1 answers the source itself
    Kept,    // always a new pixmap with the source's device pixel ratio
};

QPixmap PixmapWithOpacity(const QPixmap& pixmap, double opacity,
                          EOpacityPixelRatio ratio = EOpacityPixelRatio::Dropped);
enum class ECacheUse { Uncached, Cached };
QPixmap RotatedPixmap(const QPixmap& pixmap, int degrees, ECacheUse cache);
QPixmap CroppedPixmap(const QPixmap& pixmap, const QMargins& margins);
QPixmap DisabledPixmap(const QPixmap& pixmap);
QIcon IconForInvertedDisplay(const QIcon& icon, bool inverted);

// Frame i of n of an image strip, relative to (0, 0): i in the low 16 bits,
// n in the next 16 (both signed); vertical when packed is above 0xFFFFFFFF.
QRect StripFrameRect(const QRect& rect, uint64_t packed);

// A key for the pixmap cache from everything that changes how the option
// paints.
QString StyleOptionCacheKey(const QString& prefix, const QStyleOption& option, int64_t extra);

// A device-sized image that a widget paints into once and reuses.
class TImageBuffer
{
public:
    // True when the caller must repaint: the image was (re)made or marked dirty.
    bool ensure(const QSize& logicalSize, double devicePixelRatio);
    void markDirty() { m_dirty = true; }
    QImage& image() { return m_image; }

private:
    QImage m_image;
    bool m_dirty = false;
};

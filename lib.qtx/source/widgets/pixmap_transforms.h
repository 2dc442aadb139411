#pragma once

// Pixmaps derived at run time by the style, the views and the docking code:
// recolouring by colour rules, opacity, rotation, cropping, a number badge,
// the style's disabled look, frames of image strips and a reusable paint
// buffer. Costly results go through Qt's
// process-wide pixmap cache under keys made of the source's cache key and
// the parameters. Main thread only.

#include <QtCore/QMargins>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <cstdint>

class QStyleOption;

// How an icon takes the colours of the scheme.
struct TIconColorRule
{
    enum EKind : uint8_t {
        Tint = 1,      // every pixel takes the first colour, keeping its alpha
        Colorize = 2,  // the colourise effect with the first colour
        DualColor = 3, // first colour for light parts, second for dark ones
        Unchanged = 4,
    };

    static TIconColorRule MakeTint(const QString& text, const QColor& color);
    static TIconColorRule MakeDual(const QString& text, const QColor& light, const QColor& dark);
    // Identifies every field; part of cache keys.
    QString textForm() const;

    QString text;
    QColor first;
    QColor second;
    int32_t threshold = 50; // HSL lightness 0..255 splitting light from dark
    uint8_t kind = Tint;
};

// Cached under the source's cache key and the rule; a kind outside 1 to 4
// answers a null pixmap (and warns once).
QPixmap BuildColoredPixmap(const QPixmap& source, const TIconColorRule& rule);
QPixmap ColorizePixmap(const QPixmap& source, const QColor& color);
QPixmap TintPixmap(const QPixmap& source, const QColor& color);
QPixmap ColorizeWithEffect(const QPixmap& source, const QColor& color);
// Pixels of lightness below the threshold take the dark colour, the others
// the light one; transparent pixels stay transparent.
QPixmap BuildDualColoredPartsPixmap(const QPixmap& source, const QColor& light, int threshold, const QColor& dark);
// The number in black at the top-right corner, cut out of the pixmap.
QPixmap PixmapWithNumberBadge(const QPixmap& pixmap, int number);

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

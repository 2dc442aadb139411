#pragma once

// Pixel work on icon images: colouring by a variant, tinting, number badges.
// Results are kept in Qt's pixmap cache under the source's cache key and the
// variant's key. Main thread only.

#include "lib.qtx/source/widgets/pixmap_transforms.h"

#include <QtGui/QColor>
#include <QtGui/QPixmap>

struct TIconVariant;

// Colouring 1 overlays the colour on every opaque pixel (alpha kept), 2 is
// Qt's colourise effect, 3 splits the pixels by lightness at the percentage
// into the two colours, 4 returns the source; any other kind warns once and
// gives a null pixmap.
QPixmap BuildColoredPixmap(const QPixmap& source, const TIconVariant& variant);
// ColorizePixmap (a tint in the colour) belongs to the widget layer's
// pixmap transforms.
// A copy with the number in black in a cleared box at the upper right corner.
QPixmap DrawNumberBadge(const QPixmap& source, int number);

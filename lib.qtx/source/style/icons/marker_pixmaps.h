#pragma once

// The pictures of markers: one 13 x 13 pixmap per marker type (0 to 16) in
// a normal and a locked set, drawn in the scheme's marker colours, the
// icons of the types and of the range families, and the colour of the clip
// binding prefixes of marker labels. Pixmaps live in Qt's pixmap cache, so
// a colour scheme change (which flushes it) redraws them. Main thread only.

#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

#include <cstdint>

inline constexpr int kMarkerPixmapSize = 13;

// A null pixmap outside 0 to 16.
QPixmap MarkerPixmap(int32_t type, bool locked);
QIcon MarkerTypeIcon(int32_t type);
// Range kinds: 0 regions, 1 loops, 2 titles, 3 exclusions, 4 errors,
// 5 corrections; a null icon otherwise.
QIcon MarkerRangeKindIcon(int32_t kind);
QColor MarkerPrefixColor();

#include "lib.qtx/source/style/icons/marker_pixmaps.h"

#include "lib.qtx/source/style/colors/color_role.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmapCache>

#include <iterator>

namespace {

enum class EMarkerPixmapShape { Pin, Start, End, Splice };

EMarkerPixmapShape MarkerPixmapShape(int32_t type)
{
    constexpr uint32_t starts = 0xad40; // 6, 8, 10, 11, 13, 15; titles below
    constexpr uint32_t ends = 0x15288;
    const uint32_t bit = uint32_t(1) << type;
    if (type == 2)
        return EMarkerPixmapShape::Start;
    if (type == 4)
        return EMarkerPixmapShape::Splice;
    if (bit & starts)
        return EMarkerPixmapShape::Start;
    if (bit & ends)
        return EMarkerPixmapShape::End;
    return EMarkerPixmapShape::Pin;
}

QColor MarkerPixmapColor(int32_t type)
{
    switch (type) {
    case 0:
        return FindNamedColor("Markers", "Generic Marker", QColor(255, 255, 105));
    case 1:
        return QColor(190, 190, 190);
    case 2:
    case 3:
    case 4:
        return FindNamedColor("Markers", "Title Marker", QColor(220, 60, 60));
    case 5:
        return FindNamedColor("Markers", "Title Index Marker", QColor(255, 152, 29));
    case 6:
    case 7:
        return FindNamedColor("Markers", "Loop  Marker", QColor(6, 180, 6));
    case 8:
    case 9:
        return FindNamedColor("Markers", "Exclusion Marker", QColor(208, 39, 208));
    case 10:
        return FindNamedColor("Markers", "Playback Marker", QColor(136, 128, 255));
    case 11:
    case 12:
        return FindNamedColor("Markers", "Region Marker", QColor(255, 254, 255));
    case 13:
    case 14:
        return FindNamedColor("Markers", "Error Marker", QColor(93, 126, 128));
    default:
        return QColor(40, 160, 220); // corrections
    }
}

QPixmap DrawMarkerPixmap(int32_t type, bool locked)
{
    QPixmap pixmap(kMarkerPixmapSize, kMarkerPixmapSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor fill = MarkerPixmapColor(type);
    painter.setPen(QPen(QColor(20, 20, 20), 1.0));
    painter.setBrush(fill);
    QPainterPath path;
    switch (MarkerPixmapShape(type)) {
    case EMarkerPixmapShape::Start: // a flag whose pole is the marker's position
        path.moveTo(3.5, 0.5);
        path.lineTo(12.5, 4.5);
        path.lineTo(3.5, 8.5);
        path.closeSubpath();
        painter.drawPath(path);
        painter.drawLine(QPointF(3.5, 0.5), QPointF(3.5, 12.5));
        break;
    case EMarkerPixmapShape::End:
        path.moveTo(9.5, 0.5);
        path.lineTo(0.5, 4.5);
        path.lineTo(9.5, 8.5);
        path.closeSubpath();
        painter.drawPath(path);
        painter.drawLine(QPointF(9.5, 0.5), QPointF(9.5, 12.5));
        break;
    case EMarkerPixmapShape::Splice:
        path.moveTo(6.5, 0.5);
        path.lineTo(12.5, 6.5);
        path.lineTo(6.5, 12.5);
        path.lineTo(0.5, 6.5);
        path.closeSubpath();
        painter.drawPath(path);
        break;
    case EMarkerPixmapShape::Pin:
        painter.drawEllipse(QRectF(1.5, 0.5, 10.0, 10.0));
        painter.drawLine(QPointF(6.5, 10.5), QPointF(6.5, 12.5));
        break;
    }
    if (locked) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(20, 20, 20));
        painter.drawRect(QRect(8, 8, 5, 5));
        painter.setBrush(QColor(250, 250, 250));
        painter.drawRect(QRect(10, 10, 1, 2));
    }
    return pixmap;
}

QPixmap DrawMarkerRangePixmap(int32_t startType)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.drawPixmap(0, 1, MarkerPixmap(startType, false).copy(0, 0, 8, 13));
    painter.drawPixmap(8, 1, MarkerPixmap(startType + 1, false).copy(5, 0, 8, 13));
    return pixmap;
}

} // namespace

QPixmap MarkerPixmap(int32_t type, bool locked)
{
    if (type < 0 || type > 16)
        return {};
    const QString key = QStringLiteral("__marker+%1+%2").arg(type).arg(locked ? 1 : 0);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = DrawMarkerPixmap(type, locked);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon MarkerTypeIcon(int32_t type)
{
    const QPixmap pixmap = MarkerPixmap(type, false);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

QIcon MarkerRangeKindIcon(int32_t kind)
{
    // The start type of each kind, in the order of the kinds.
    static constexpr int32_t startTypes[] = {11, 6, 2, 8, 13, 15};
    if (kind < 0 || kind >= int32_t(std::size(startTypes)))
        return {};
    return QIcon(DrawMarkerRangePixmap(startTypes[kind]));
}

QColor MarkerPrefixColor()
{
    return FindNamedColor("Edit Area", "Montage Marker Attachments", QColor(0, 0, 0));
}

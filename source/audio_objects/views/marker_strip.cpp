#include "source/audio_objects/views/marker_strip.h"

#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/style/icons/marker_pixmaps.h"
#include "lib.qtx/source/widgets/audio_controls/time_ruler_format.h"
#include "source/markers/marker_sequence.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

#include <algorithm>
#include <bit>

namespace {

constexpr uint32_t kMarkerStripStartTypes = 0xad44; // with Playback Start
constexpr uint32_t kMarkerStripEndTypes = 0x15288;
// Generic, Temporary, Title Index and Playback Start sit on the lane top.
constexpr uint32_t kMarkerStripPinTypes = 0x423;
constexpr int kMarkerStripLeftReach = 7;
constexpr int kMarkerStripRightReach = 8;
constexpr int kMarkerStripLabelZone = 32;

struct TMarkerStripLabel
{
    QPoint point;
    QString text;
};

// Reused by every paint of the thread, so a paint does not allocate once
// the lists have grown.
struct TMarkerStripScratch
{
    QList<QLine> lines;
    QList<TMarkerStripLabel> names;
    QList<TMarkerStripLabel> prefixes;

    void clear()
    {
        lines.resize(0);
        names.resize(0);
        prefixes.resize(0);
    }
};

TMarkerStripScratch& MarkerStripScratch()
{
    thread_local TMarkerStripScratch scratch;
    return scratch;
}

int MarkerStripIconOffset(uint32_t bit)
{
    if (bit & kMarkerStripStartTypes)
        return -3;
    if (bit & kMarkerStripEndTypes)
        return -9;
    return -6;
}

// Lanes of the first two channels of the mask; a single channel gives its
// lane twice.
bool MarkerStripLanes(const IMarkerChannelLanes* lanes, uint64_t channelMask, QRect& upper, QRect& lower)
{
    if (!lanes || channelMask == 0 || !lanes->channelLanesShown())
        return false;
    const int first = std::countr_zero(channelMask);
    const uint64_t rest = channelMask & (channelMask - 1);
    const int second = rest ? std::countr_zero(rest) : first;
    upper = lanes->channelLaneRect(first, 0);
    lower = lanes->channelLaneRect(second, 0);
    return true;
}

void DrawMarkerStripLabels(QPainter& painter, const QList<TMarkerStripLabel>& labels, const QColor& color,
                           const QFontMetrics& metrics, int fontRole, bool atSide)
{
    if (labels.isEmpty())
        return;
    painter.setPen(color);
    const int sideLift = 1 + metrics.descent() + (fontRole == 4 ? 1 : 0);
    for (const TMarkerStripLabel& label : labels) {
        const int baseline = atSide ? label.point.y() - sideLift : label.point.y() + metrics.ascent();
        painter.drawText(QPoint(label.point.x(), baseline), label.text);
    }
}

} // namespace

const TMarkerId* MarkerIdSetContains(const std::vector<TMarkerId>& sortedUids, TMarkerId uid)
{
    if (sortedUids.size() <= 8) {
        const auto found = std::find(sortedUids.begin(), sortedUids.end(), uid);
        return found == sortedUids.end() ? nullptr : &*found;
    }
    const auto found = std::lower_bound(sortedUids.begin(), sortedUids.end(), uid);
    return found != sortedUids.end() && *found == uid ? &*found : nullptr;
}

TMarkerStripHits* PaintMarkerStrip(QPainter& painter, const QRect& strip, const TTimelineZoom& zoom,
                                   int64_t firstVisibleFrame, const TMarkerSequence& markers,
                                   const std::vector<TMarkerId>& selectedUids, const TMarkerStripOptions& options)
{
    TMarkerStripHits* hits = options.hits;
    if (hits)
        hits->resize(0);
    if (markers.isEmpty())
        return hits;
    painter.save();

    IMarkerLineCallback* callback = options.lineCallback;
    if (callback) {
        if (options.callbackKind == 2) {
            callback->begin(2, true, options.callbackUid);
        } else {
            const uint32_t kindBit = MarkerTypeBit(options.callbackKind);
            // A kind registered by an earlier paint has its lines already.
            if (callback->registeredKinds & kindBit)
                callback = nullptr;
            else
                callback->registeredKinds |= kindBit;
        }
    }

    const int64_t searchStart = firstVisibleFrame - zoom.pixelsToSamples(kMarkerStripLeftReach);
    const TMarkerHandle first = markers.firstAtOrAfter(searchStart, options.typeMask, uint32_t(-1));
    if (!first) {
        painter.restore();
        return hits;
    }

    TMarkerStripScratch& scratch = MarkerStripScratch();
    scratch.clear();
    const QBrush selectionBrush{QColor::fromRgba(kMarkerStripSelectionRgba)};
    // Pixmaps by type, normal then locked, fetched once per paint.
    QPixmap pixmaps[2 * kMarkerTypeCount];
    const int bottom = strip.bottom();

    for (qsizetype index = first.index; index < markers.count(); ++index) {
        const TMarker& marker = markers.at(index);
        const int32_t type = marker.type();
        const uint32_t bit = MarkerTypeBit(type);
        if (!(options.typeMask & bit))
            continue;
        const int64_t x64 = strip.left() + zoom.samplesToPixels(double(marker.position() - firstVisibleFrame));
        if (x64 > strip.right() + kMarkerStripRightReach)
            break;
        if (x64 < strip.left() - kMarkerStripLeftReach)
            continue;
        const int x = int(x64);
        const int offset = MarkerStripIconOffset(bit);
        if (x + offset > strip.right())
            break;
        const bool pin = offset == -6;
        const int lowering = pin && type != kMarkerTitleSplice ? 2 : 0;

        int iconTop = bottom - 12 + lowering;
        QPoint labelPoint(options.labelsAtSide ? x + offset + 14 : x + 3, bottom);
        QLine guideLine(x, bottom + 1, x, bottom + 1 + options.guideLineLength);

        QRect upperLane;
        QRect lowerLane;
        if (MarkerStripLanes(options.lanes, marker.channelMask(), upperLane, lowerLane)) {
            const bool onLaneTop = (bit & kMarkerStripPinTypes) != 0;
            iconTop = upperLane.top() - (onLaneTop ? 2 : 0);
            guideLine = QLine(x, upperLane.top() + (onLaneTop ? 9 : 13), x, lowerLane.bottom());
            labelPoint.setY(upperLane.top() + (options.labelsAtSide ? 13 : 9));
        }

        const QRect iconRect(x + offset, iconTop, kMarkerPixmapSize, kMarkerPixmapSize);
        if (MarkerIdSetContains(selectedUids, marker.id()))
            painter.fillRect(iconRect, selectionBrush);

        const bool locked = (marker.flags() & kMarkerLocked) != 0;
        if (type >= 0 && type < kMarkerTypeCount) {
            QPixmap& pixmap = pixmaps[(locked ? kMarkerTypeCount : 0) + type];
            if (pixmap.isNull())
                pixmap = MarkerPixmap(type, locked);
            painter.drawPixmap(iconRect.topLeft(), pixmap);
        }
        if (hits)
            hits->append({iconRect, marker.id()});

        if (!marker.isClipBound()) {
            if (!marker.name().isEmpty())
                scratch.names.append({labelPoint, marker.name()});
        } else {
            scratch.prefixes.append({labelPoint, marker.displayPrefix()});
            scratch.names.append({labelPoint, marker.displayName()});
        }

        if (options.guideLineLength > 0) {
            scratch.lines.append(guideLine);
            if (callback) {
                const QRect lineRect(guideLine.p1(), guideLine.p2());
                callback->line(options.callbackKind, options.callbackPositionOffset + marker.position(), lineRect,
                               options.callbackUid != 0 ? options.callbackUid : marker.id());
            }
        }
    }

    if (!scratch.lines.isEmpty()) {
        painter.setPen(options.guideLineColor);
        painter.drawLines(scratch.lines.constData(), int(scratch.lines.size()));
    }
    if (!scratch.names.isEmpty() || !scratch.prefixes.isEmpty()) {
        const TFontRegistry* fonts = TFontRegistry::instance();
        if (fonts)
            painter.setFont(fonts->font(options.labelFontRole, TFontRegistry::Regular));
        const QFontMetrics metrics = fonts ? fonts->fontMetrics(options.labelFontRole, TFontRegistry::Regular)
                                           : painter.fontMetrics();
        DrawMarkerStripLabels(painter, scratch.names, options.labelColor, metrics, options.labelFontRole,
                              options.labelsAtSide);
        DrawMarkerStripLabels(painter, scratch.prefixes, MarkerPrefixColor(), metrics, options.labelFontRole,
                              options.labelsAtSide);
    }
    scratch.clear();
    painter.restore();
    return hits;
}

TMarkerStripHitResult HitTestMarkerStrip(const TMarkerStripHits& hits, const QPoint& point)
{
    // The last hit whose left edge is at or before the point, then back to
    // the first of those that share its left edge.
    const auto after = std::upper_bound(hits.begin(), hits.end(), point.x(),
                                        [](int x, const TMarkerStripHit& hit) { return x < hit.rect.left(); });
    if (after == hits.begin())
        return {};
    qsizetype start = (after - hits.begin()) - 1;
    const int left = hits[start].rect.left();
    while (start > 0 && hits[start - 1].rect.left() == left)
        --start;

    for (qsizetype i = start; i < hits.size() && hits[i].rect.right() >= point.x(); ++i) {
        if (hits[i].rect.contains(point))
            return {hits[i].uid, hits[i].rect, TMarkerStripHitResult::kIcon};
    }
    for (qsizetype i = start; i < hits.size(); ++i) {
        QRect zone = hits[i].rect;
        zone.setRight(zone.left() + kMarkerStripLabelZone);
        if (zone.right() < point.x())
            break;
        if (zone.contains(point))
            return {hits[i].uid, hits[i].rect, TMarkerStripHitResult::kLabel};
    }
    return {};
}

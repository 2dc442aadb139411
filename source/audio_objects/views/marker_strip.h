#pragma once

// The marker strip of the time rulers of both audio editors: one 13 x 13
// icon per marker at its position, the name beside it, optional guide lines
// through the lanes below and a highlight behind selected markers.
// PaintMarkerStrip records where each icon went; HitTestMarkerStrip then
// tells which marker lies under the mouse. Main thread (it paints).

#include "source/markers/marker.h"

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtGui/QColor>

#include <cstdint>
#include <vector>

class QPainter;
class TMarkerSequence;
class TTimelineZoom;

// One painted icon. The list is in paint order, which is position order.
struct TMarkerStripHit
{
    QRect rect;
    TMarkerId uid = 0;
};
using TMarkerStripHits = QList<TMarkerStripHit>;

struct TMarkerStripHitResult
{
    enum EKind : int32_t {
        kNothing = 0,
        kIcon = 1,
        kLabel = 2, // beside the icon: its rectangle widened to 33 pixels
    };

    TMarkerId uid = 0;
    QRect rect;
    int32_t kind = kNothing;
};

// Collects the guide lines of the markers a paint draws (the audio-file
// scene draws them through its lanes).
class IMarkerLineCallback
{
public:
    virtual void begin(int32_t kind, bool flag, TMarkerId uid) = 0;
    virtual void line(int32_t kind, int64_t timelinePosition, const QRect& lineRect, TMarkerId uid) = 0;

    // Bit n: kind n has been registered by an earlier paint.
    uint32_t registeredKinds = 0;

protected:
    ~IMarkerLineCallback() = default;
};

// The channel lanes of the audio-file scene, for markers that belong to
// some channels only.
class IMarkerChannelLanes
{
public:
    // The scene's channel-lane display switch.
    virtual bool channelLanesShown() const = 0;
    virtual QRect channelLaneRect(int32_t channel, int32_t flags) const = 0;

protected:
    ~IMarkerChannelLanes() = default;
};

// Everything a paint takes besides painter, strip, zoom, first frame,
// markers and selection; the views fill it with their own colours.
struct TMarkerStripOptions
{
    uint32_t typeMask = uint32_t(-1);
    int32_t guideLineLength = 0; // pixels; 0: no guide lines
    const IMarkerChannelLanes* lanes = nullptr;
    int32_t labelFontRole = 4; // of the font registry
    bool labelsAtSide = false;
    TMarkerStripHits* hits = nullptr;
    IMarkerLineCallback* lineCallback = nullptr;
    int32_t callbackKind = 0;
    int64_t callbackPositionOffset = 0;
    TMarkerId callbackUid = 0; // 0: each marker's own uid
    QColor guideLineColor;
    QColor labelColor;
};

// The selection highlight behind selected icons.
inline constexpr uint32_t kMarkerStripSelectionRgba = 0xff007878;

// selectedUids is sorted ascending. Returns options.hits.
TMarkerStripHits* PaintMarkerStrip(QPainter& painter, const QRect& strip, const TTimelineZoom& zoom,
                                   int64_t firstVisibleFrame, const TMarkerSequence& markers,
                                   const std::vector<TMarkerId>& selectedUids, const TMarkerStripOptions& options);

TMarkerStripHitResult HitTestMarkerStrip(const TMarkerStripHits& hits, const QPoint& point);

// Linear up to 8 uids, bisection above; null when absent.
const TMarkerId* MarkerIdSetContains(const std::vector<TMarkerId>& sortedUids, TMarkerId uid);

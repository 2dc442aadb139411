#pragma once

// TWaveZoning: the vertical layout of a display scene. Where the time-ruler
// band ends, which horizontal lane each shown channel occupies, and the y
// positions inside each lane that painters and mouse tools use; it also
// answers which lane, channel mask and hit zone a pointer position falls
// in. The lane flags (one byte per channel: bit 0 collapsed, bit 1 not
// shown) live with the scene; the helpers below count, change and store
// them. Coordinates are widget pixels; rectangles exclude right and bottom.
// Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QPoint>
#include <QtCore/QRect>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

class TArchiveDeserializer;
class TArchiveSerializer;

// One lane, y values in widget pixels.
struct TZoningLane
{
    int16_t height = 0;
    int16_t innerHeight = 0; // height minus twice the margin
    int16_t innerTop = 0;
    int16_t quarterLine = 0;
    int16_t middleLine = 0;
    int16_t threeQuarterLine = 0;
    int16_t innerBottom = 0; // inclusive
    int16_t bottom = 0;      // where the next lane starts

    bool operator==(const TZoningLane&) const = default;
};

// Hit zones of zoneAt, one bit each.
enum EWaveZone : int32_t {
    kWaveZoneTopBand = 2,
    kWaveZoneBottomBand = 4,
    kWaveZoneLeftUpper = 8,
    kWaveZoneLeftLower = 16,
    kWaveZoneRightUpper = 32,
    kWaveZoneRightLower = 64,
    kWaveZoneUpper = 128,
    kWaveZoneLower = 256,
    kWaveZoneExtra = 512,
};

struct TWaveLaneFlagCounts
{
    int32_t shown = 0;
    int32_t notShown = 0;
    int32_t collapsed = 0; // shown and collapsed
    int32_t expanded = 0;  // shown and expanded

    bool operator==(const TWaveLaneFlagCounts&) const = default;
};

class TWaveZoning
{
public:
    static constexpr int16_t kCollapsedLaneHeight = 20;
    static constexpr uint8_t kLaneCollapsed = 1;
    static constexpr uint8_t kLaneNotShown = 2;
    static constexpr uint8_t kNoLane = 255;

    // The layout of the document's channels (speaker groups); -1 when empty.
    int32_t layoutCode = -1;
    int32_t left = 0;
    int32_t top = 0; // below the ruler band once laid out
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t extraLeft = 0;
    int32_t extraTop = 0;
    int32_t extraRight = 0;
    int32_t extraBottom = 0;
    int16_t rulerBandHeight = 0; // directly above the area
    int16_t firstRulerLineHeight = 0;
    // Set to -1 by the audio-file scene; the other users of the class own them.
    int16_t reserved1 = 0;
    int16_t reserved2 = 0;
    int16_t collapsedLaneHeight = kCollapsedLaneHeight;
    int16_t expandedLaneHeight = kCollapsedLaneHeight;
    int16_t edgeBandHeight = 0;
    int16_t leftZoneWidth = 0;
    int16_t rightZoneWidth = 0;
    std::vector<TZoningLane> lanes;

    // --- layout ---
    // Needs one shown, expanded lane; see layoutFlags.
    void computeLaneHeights(const QByteArray& flags);
    void computeLanes(const QByteArray& flags, int32_t margin);
    // Non-zero coordinates times the ratio, rounded half away from zero; the
    // extra rectangle stays. Exactly 1.0 gives a plain copy.
    TWaveZoning scaledCopy(double ratio) const;

    // --- rectangles ---
    int32_t laneCount() const { return int32_t(lanes.size()); }
    // The whole area for an index outside the lanes.
    QRect laneRect(int32_t lane, bool includeSeam) const;
    // {top, last row} of laneRect(lane, false).
    std::pair<int32_t, int32_t> laneVerticalSpan(int32_t lane) const;
    QRect areaRect() const { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }
    QRect displayRect() const;
    QRect rulerBandRect() const;
    QRect timeRulerRect() const;
    QRect markerLineRect() const;
    int32_t innerHeight(int32_t lane) const;
    int32_t scaleAroundMiddle(int32_t y, int32_t lane, double factor, int32_t offset) const;
    // The largest int when no shown lane is expanded.
    int32_t minExpandedLaneHeight(const QByteArray& flags) const;
    // Pairs of y values, top and bottom; adjacent lanes join into one span.
    void laneSpansForMask(uint64_t mask, std::vector<std::pair<int32_t, int32_t>>& spans) const;

    // --- channel maps (255: not shown) ---
    int32_t laneToChannel(int32_t lane) const;
    int32_t channelToLane(int32_t channel) const;

    // --- point queries ---
    // clamp: 0 (with a one-time critical log) instead of -1 when no lane holds the point.
    int32_t findChannelIndex(QPoint point, bool clamp) const;
    int32_t laneGroupAt(QPoint point, bool clamp) const;
    // -1 (with a one-time warning) when no lane holds the point.
    int32_t yMiddleWaveArea(QPoint point, bool clamp) const;
    // -1: every channel. allChannelsTogether: the document edits all
    // channels as one (only read with three lanes or more).
    int64_t channelMaskAt(QPoint point, int32_t count, bool exactLane, bool allChannelsTogether = false) const;
    int32_t zoneAt(QPoint point, bool withExtra) const;

    // --- lane flags ---
    static QByteArray makeFlags(int32_t count);
    // Channels outside the mask (and from 64 on) are not shown.
    static QByteArray makeFlagsFromMask(int32_t count, uint64_t mask);
    static void resizeFlags(QByteArray& flags, int32_t channelCount);
    static bool isCollapsed(const QByteArray& flags, int32_t index);
    static void setCollapsed(QByteArray& flags, int32_t index, bool on);
    static bool isShown(const QByteArray& flags, int32_t index);
    static TWaveLaneFlagCounts countFlags(const QByteArray& flags);
    // The flags a layout can use: when shown lanes exist but none is
    // expanded (a damaged stored state), the first shown one is expanded.
    static QByteArray layoutFlags(const QByteArray& flags);
    // Section "Sta" in the open section.
    static void writeFlags(TArchiveSerializer& writer, const QByteArray& flags);
    // Also the older "Siz"/"E" form; flags are cleared first. At most
    // kMaxStoredLaneFlags entries are read.
    static void readFlags(TArchiveDeserializer& reader, QByteArray& flags);
    static constexpr int32_t kMaxStoredLaneFlags = 256;

private:
    // Speaker-map group of a channel in layoutCode: {group, index in group, first channel, size}.
    struct TGroupInfo
    {
        int32_t group = -1;
        int32_t position = 0;
        int32_t first = 0;
        int32_t size = 1;
    };
    TGroupInfo groupOf(int32_t channel) const;

    // Sorted (key, value) pairs.
    std::vector<std::pair<uint8_t, uint8_t>> m_laneToChannel;
    std::vector<std::pair<uint8_t, uint8_t>> m_channelToLane;
};

#include "source/wave_view/wave_lanes.h"

#include "audio_types/channel_groups.h"
#include "audio_types/sorted_pairs.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/logging/log_categories.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

std::atomic<bool> g_wavelanesFindChannelLogged{false};
std::atomic<bool> g_wavelanesMiddleLogged{false};

// Half away from zero; zero stays zero whatever the ratio.
int32_t WaveLanesScaled(int32_t value, double ratio)
{
    if (value == 0)
        return 0;
    return int32_t(std::lround(double(value) * ratio));
}

int16_t WaveLanesScaled16(int16_t value, double ratio)
{
    if (value == 0)
        return 0;
    const long scaled = std::lround(double(value) * ratio);
    return int16_t(std::clamp<long>(scaled, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

uint8_t WaveLanesFlag(const QByteArray& flags, int32_t index)
{
    if (index < 0 || index >= flags.size())
        return 0;
    return uint8_t(flags[index]);
}

} // namespace

// ------------------------------------------------------------------ layout

void TWaveZoning::computeLaneHeights(const QByteArray& flags)
{
    const TWaveLaneFlagCounts counts = countFlags(flags);
    collapsedLaneHeight = kCollapsedLaneHeight;
    // A layout without an expanded lane has no height to share out.
    const int32_t expanded = std::max(1, counts.expanded);
    expandedLaneHeight = int16_t((bottom - counts.collapsed * kCollapsedLaneHeight - top) / expanded);
}

void TWaveZoning::computeLanes(const QByteArray& flags, int32_t margin)
{
    computeLaneHeights(flags);
    const TWaveLaneFlagCounts counts = countFlags(flags);
    lanes.assign(size_t(counts.shown), TZoningLane{});
    m_laneToChannel.clear();
    m_channelToLane.clear();
    int32_t y = top;
    int32_t lane = 0;
    for (int32_t channel = 0; channel < flags.size(); ++channel) {
        if (!isShown(flags, channel)) {
            if (channel < kNoLane)
                InsertSorted(m_channelToLane, uint8_t(channel), kNoLane);
            continue;
        }
        const bool collapsed = isCollapsed(flags, channel);
        const int32_t h = collapsed ? collapsedLaneHeight : expandedLaneHeight;
        const int32_t m = collapsed ? 1 : margin;
        TZoningLane& out = lanes[size_t(lane)];
        out.height = int16_t(h);
        out.innerTop = int16_t(y + m);
        out.innerHeight = int16_t(h - 2 * m);
        const int32_t half = out.innerHeight / 2;
        out.quarterLine = int16_t(out.innerTop + half / 2);
        out.middleLine = int16_t(out.innerTop + half);
        out.threeQuarterLine = int16_t(out.innerTop + half / 2 + half);
        out.innerBottom = int16_t(out.innerTop + out.innerHeight - 1);
        out.bottom = int16_t(y + h);
        y += h;
        if (lane < kNoLane && channel < kNoLane) {
            InsertSorted(m_laneToChannel, uint8_t(lane), uint8_t(channel));
            InsertSorted(m_channelToLane, uint8_t(channel), uint8_t(lane));
        }
        ++lane;
    }
}

TWaveZoning TWaveZoning::scaledCopy(double ratio) const
{
    TWaveZoning copy = *this;
    if (ratio == 1.0)
        return copy;
    copy.left = WaveLanesScaled(left, ratio);
    copy.top = WaveLanesScaled(top, ratio);
    copy.right = WaveLanesScaled(right, ratio);
    copy.bottom = WaveLanesScaled(bottom, ratio);
    for (int16_t* value : {&copy.rulerBandHeight, &copy.firstRulerLineHeight, &copy.reserved1, &copy.reserved2,
                           &copy.collapsedLaneHeight, &copy.expandedLaneHeight, &copy.edgeBandHeight,
                           &copy.leftZoneWidth, &copy.rightZoneWidth})
        *value = WaveLanesScaled16(*value, ratio);
    for (TZoningLane& lane : copy.lanes) {
        for (int16_t* value : {&lane.height, &lane.innerHeight, &lane.innerTop, &lane.quarterLine, &lane.middleLine,
                               &lane.threeQuarterLine, &lane.innerBottom, &lane.bottom})
            *value = WaveLanesScaled16(*value, ratio);
    }
    return copy;
}

// -------------------------------------------------------------- rectangles

QRect TWaveZoning::laneRect(int32_t lane, bool includeSeam) const
{
    int32_t rectTop = top;
    int32_t rectBottom = bottom;
    if (lane >= 0 && lane < laneCount()) {
        if (lane > 0)
            rectTop = lanes[size_t(lane - 1)].bottom + 1;
        if (lane < laneCount() - 1)
            rectBottom = lanes[size_t(lane)].bottom + (includeSeam ? 1 : 0);
    }
    return QRect(QPoint(left, rectTop), QPoint(right - 1, rectBottom - 1));
}

std::pair<int32_t, int32_t> TWaveZoning::laneVerticalSpan(int32_t lane) const
{
    const QRect rect = laneRect(lane, false);
    return {rect.top(), rect.top() + rect.height() - 1};
}

QRect TWaveZoning::displayRect() const
{
    return QRect(QPoint(left, top - rulerBandHeight), QPoint(right - 1, bottom - 1));
}

QRect TWaveZoning::rulerBandRect() const
{
    return QRect(left, top - rulerBandHeight, right - left, rulerBandHeight);
}

QRect TWaveZoning::timeRulerRect() const
{
    if (firstRulerLineHeight == rulerBandHeight)
        return rulerBandRect();
    return QRect(left, top - rulerBandHeight + firstRulerLineHeight, right - left,
                 rulerBandHeight - firstRulerLineHeight);
}

QRect TWaveZoning::markerLineRect() const
{
    return QRect(left, top - rulerBandHeight, right - left, firstRulerLineHeight);
}

int32_t TWaveZoning::innerHeight(int32_t lane) const
{
    if (lane < 0 || lane >= laneCount())
        return 0;
    return lanes[size_t(lane)].innerHeight;
}

int32_t TWaveZoning::scaleAroundMiddle(int32_t y, int32_t lane, double factor, int32_t offset) const
{
    if (lane < 0 || lane >= laneCount())
        return y + offset;
    const int32_t middle = lanes[size_t(lane)].middleLine;
    return middle + int32_t(std::lround(double(y - middle) * factor)) + offset;
}

int32_t TWaveZoning::minExpandedLaneHeight(const QByteArray& flags) const
{
    int32_t smallest = std::numeric_limits<int32_t>::max();
    for (int32_t lane = 0; lane < laneCount(); ++lane) {
        if (!isCollapsed(flags, laneToChannel(lane)))
            smallest = std::min(smallest, laneRect(lane, false).height());
    }
    return smallest;
}

void TWaveZoning::laneSpansForMask(uint64_t mask, std::vector<std::pair<int32_t, int32_t>>& spans) const
{
    spans.clear();
    const int32_t count = laneCount();
    if ((count == 1 || count == 2) && (mask == 1 || mask == 3)) {
        const int32_t spanBottom = mask == 1 && count == 2 ? lanes[0].bottom : bottom;
        spans.emplace_back(top, spanBottom);
        return;
    }
    int32_t previous = -2;
    for (int32_t lane = 0; lane < count && lane < 64; ++lane) {
        if (!(mask & (uint64_t(1) << lane)))
            continue;
        const QRect rect = laneRect(lane, true);
        const int32_t rectBottom = rect.top() + rect.height();
        if (lane == previous + 1 && !spans.empty())
            spans.back().second = rectBottom - 1;
        else
            spans.emplace_back(rect.top(), rectBottom - 1);
        previous = lane;
    }
}

int32_t TWaveZoning::laneToChannel(int32_t lane) const
{
    if (lane < 0 || lane >= kNoLane)
        return kNoLane;
    const uint8_t* channel = FindSorted(m_laneToChannel, uint8_t(lane));
    return channel ? *channel : kNoLane;
}

int32_t TWaveZoning::channelToLane(int32_t channel) const
{
    if (channel < 0 || channel >= kNoLane)
        return kNoLane;
    const uint8_t* lane = FindSorted(m_channelToLane, uint8_t(channel));
    return lane ? *lane : kNoLane;
}

TWaveZoning::TGroupInfo TWaveZoning::groupOf(int32_t channel) const
{
    TGroupInfo info;
    const int32_t packed = layoutCode < 0 ? -1 : ChannelGroupInfo(layoutCode, channel);
    if (packed < 0) {
        info.first = channel;
        return info;
    }
    info.group = packed & 0xff;
    info.position = (packed >> 8) & 0xff;
    info.first = (packed >> 16) & 0xff;
    info.size = std::max(1, (packed >> 24) & 0xff);
    return info;
}

// ----------------------------------------------------------- point queries

int32_t TWaveZoning::findChannelIndex(QPoint point, bool clamp) const
{
    if (clamp) {
        point.setX(std::clamp(point.x(), left, std::max(left, right - 1)));
        point.setY(std::clamp(point.y(), top, std::max(top, bottom - 1)));
    }
    for (int32_t lane = 0; lane < laneCount(); ++lane) {
        if (laneRect(lane, true).contains(point))
            return lane;
    }
    if (!clamp)
        return -1;
    if (!g_wavelanesFindChannelLogged.exchange(true, std::memory_order_relaxed))
        qCCritical(LogNoGoZone, "%s", MakeFunctionLineText("findChannelIndex", 32).constData());
    return 0;
}

int32_t TWaveZoning::laneGroupAt(QPoint point, bool clamp) const
{
    const int32_t lane = findChannelIndex(point, clamp);
    if (lane < 0 || lane >= laneCount())
        return -1;
    return groupOf(laneToChannel(lane)).group;
}

int32_t TWaveZoning::yMiddleWaveArea(QPoint point, bool clamp) const
{
    const int32_t lane = findChannelIndex(point, clamp);
    if (lane < 0 || lane >= laneCount()) {
        if (!g_wavelanesMiddleLogged.exchange(true, std::memory_order_relaxed))
            qCWarning(LogNoGoZone, "%s", MakeFunctionLineText("yMiddleWaveArea", 349).constData());
        return -1;
    }
    if (laneCount() > 1) {
        const TGroupInfo group = groupOf(laneToChannel(lane));
        if (group.size == 2) {
            if (group.position == 0)
                return lanes[size_t(lane)].bottom;
            return laneRect(lane, false).top();
        }
    }
    const QRect rect = laneRect(lane, false);
    const int32_t rectBottom = rect.top() + rect.height();
    return rect.top() + (rectBottom - rect.top()) / 2;
}

int64_t TWaveZoning::channelMaskAt(QPoint point, int32_t count, bool exactLane, bool allChannelsTogether) const
{
    const int32_t lanesShown = laneCount();
    if (lanesShown < 3) {
        const QRect first = laneRect(0, false);
        if (lanesShown > 0 && first.contains(point)) {
            if (exactLane || point.y() < first.top() + first.height() / 2)
                return 1;
            return 3;
        }
        if (lanesShown < 2)
            return -1;
        const QRect second = laneRect(1, false);
        if (second.contains(point)) {
            const int32_t secondBottom = second.top() + second.height();
            if (exactLane || point.y() >= secondBottom - second.height() / 2)
                return 2;
            return 3;
        }
        return -1;
    }
    if (allChannelsTogether)
        return -1;
    const int32_t lane = findChannelIndex(point, true);
    const int32_t channel = laneToChannel(lane);
    const int32_t n = std::max(count, 1);
    if (n >= 2) {
        // The block starts at the lane and grows upward where the last lane cuts it short.
        int32_t start = lane;
        const int32_t end = std::min(lanesShown, lane + n);
        const int32_t missing = n - (end - lane);
        start = std::max(0, lane - missing);
        uint64_t mask = 0;
        for (int32_t l = start; l < end && l < 64; ++l) {
            const int32_t c = laneToChannel(l);
            if (c < 64)
                mask |= uint64_t(1) << c;
        }
        return int64_t(mask);
    }
    if (channel >= 64)
        return -1;
    const TGroupInfo group = groupOf(channel);
    const uint64_t alone = uint64_t(1) << channel;
    if (group.first != channel || group.size < 2)
        return int64_t(alone);
    const QRect rect = laneRect(lane, false);
    if (point.y() < rect.top() + rect.height() / 2)
        return int64_t(alone);
    if (channel + 1 < 64 && groupOf(channel + 1).group == group.group)
        return int64_t(alone | (alone << 1));
    return int64_t(alone);
}

int32_t TWaveZoning::zoneAt(QPoint point, bool withExtra) const
{
    const int32_t middle = yMiddleWaveArea(point, true);
    const QRect extra(QPoint(extraLeft, extraTop), QPoint(extraRight - 1, extraBottom - 1));
    if (withExtra && extra.isValid() && extra.contains(point))
        return kWaveZoneExtra;
    const bool inX = point.x() >= left && point.x() < right;
    const int32_t bandTop = rulerBandHeight > 0 ? top - rulerBandHeight : top;
    const int32_t bandBottom = rulerBandHeight > 0 ? top : top + edgeBandHeight;
    if (inX && point.y() >= bandTop && point.y() < bandBottom)
        return kWaveZoneTopBand;
    if (edgeBandHeight > 0 && inX && point.y() >= bottom - edgeBandHeight && point.y() < bottom)
        return kWaveZoneBottomBand;
    const bool inY = point.y() >= top && point.y() < bottom;
    if (leftZoneWidth > 0 && inY && point.x() >= left && point.x() < left + leftZoneWidth)
        return point.y() < middle ? kWaveZoneLeftUpper : kWaveZoneLeftLower;
    if (rightZoneWidth > 0 && inY && point.x() >= right - rightZoneWidth && point.x() < right)
        return point.y() < middle ? kWaveZoneRightUpper : kWaveZoneRightLower;
    return point.y() < middle ? kWaveZoneUpper : kWaveZoneLower;
}

// -------------------------------------------------------------- lane flags

QByteArray TWaveZoning::makeFlags(int32_t count)
{
    return QByteArray(std::max(0, count), '\0');
}

QByteArray TWaveZoning::makeFlagsFromMask(int32_t count, uint64_t mask)
{
    QByteArray flags = makeFlags(count);
    for (int32_t i = 0; i < flags.size(); ++i) {
        if (i >= 64 || !(mask & (uint64_t(1) << i)))
            flags[i] = char(kLaneNotShown);
    }
    return flags;
}

void TWaveZoning::resizeFlags(QByteArray& flags, int32_t channelCount)
{
    if (flags.size() != std::max(0, channelCount))
        flags = makeFlags(channelCount);
}

bool TWaveZoning::isCollapsed(const QByteArray& flags, int32_t index)
{
    return (WaveLanesFlag(flags, index) & kLaneCollapsed) != 0;
}

void TWaveZoning::setCollapsed(QByteArray& flags, int32_t index, bool on)
{
    if (index < 0 || index >= flags.size())
        return;
    const uint8_t value = uint8_t(flags[index]);
    flags[index] = char(on ? value | kLaneCollapsed : value & ~kLaneCollapsed);
}

bool TWaveZoning::isShown(const QByteArray& flags, int32_t index)
{
    return index >= 0 && index < flags.size() && (WaveLanesFlag(flags, index) & kLaneNotShown) == 0;
}

TWaveLaneFlagCounts TWaveZoning::countFlags(const QByteArray& flags)
{
    TWaveLaneFlagCounts counts;
    for (int32_t i = 0; i < flags.size(); ++i) {
        if (!isShown(flags, i)) {
            ++counts.notShown;
            continue;
        }
        ++counts.shown;
        if (isCollapsed(flags, i))
            ++counts.collapsed;
        else
            ++counts.expanded;
    }
    return counts;
}

QByteArray TWaveZoning::layoutFlags(const QByteArray& flags)
{
    const TWaveLaneFlagCounts counts = countFlags(flags);
    if (counts.shown == 0 || counts.expanded > 0)
        return flags;
    QByteArray fixed = flags;
    for (int32_t i = 0; i < fixed.size(); ++i) {
        if (isShown(fixed, i)) {
            setCollapsed(fixed, i, false);
            break;
        }
    }
    return fixed;
}

void TWaveZoning::writeFlags(TArchiveSerializer& writer, const QByteArray& flags)
{
    const TArchiveWriteSection state(writer, "Sta");
    if (flags.isEmpty())
        return;
    writer.writeInt(int32_t(flags.size()), "cnt");
    for (int32_t i = 0; i < flags.size(); ++i)
        writer.writeBool(quint8(flags[i]), TArchiveKey("itm", i));
}

void TWaveZoning::readFlags(TArchiveDeserializer& reader, QByteArray& flags)
{
    flags.clear();
    // Older states keep "Siz"/"E" directly in the open section.
    const TArchiveReadSection state(reader, "Sta");
    int32_t count = reader.readInt(0, "cnt");
    const char* item = "itm";
    if (count == 0) {
        count = reader.readInt(0, "Siz");
        item = "E";
    }
    // A count beyond any channel layout is damage: read nothing.
    if (count <= 0 || count > kMaxStoredLaneFlags)
        return;
    flags.reserve(count);
    for (int32_t i = 0; i < count; ++i)
        flags.append(char(reader.readUInt8(0, TArchiveKey(item, i))));
}

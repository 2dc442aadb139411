#include "source/audio_engine/read_map/build_read_map.h"

#include "source/audio_engine/hooks/playback_document.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int32_t kAllTypes = -1;
constexpr int32_t kPlaybackStartMask = 1024;
constexpr int32_t kTitleStartOrSpliceMask = 20;

bool IsEmpty(TFrameRange selection)
{
    return selection.second < selection.first;
}

// The marker searches of the start and stop modes; none without markers.
struct TMarkerSearch
{
    const IMarkerSequence* markers;
    int32_t typeMask;

    std::optional<int64_t> atOrBefore(int64_t frame, int32_t mask) const
    {
        return markers ? markers->lastMarkerAtOrBefore(frame, mask, typeMask) : std::nullopt;
    }
    std::optional<int64_t> before(int64_t frame, int32_t mask) const
    {
        return markers ? markers->lastMarkerBefore(frame, mask, typeMask) : std::nullopt;
    }
    std::optional<int64_t> after(int64_t frame, int32_t mask) const
    {
        return markers ? markers->nextMarkerAfter(frame, mask, typeMask) : std::nullopt;
    }
};

// The length, or the last marker's frame when that lies beyond it.
int64_t MaterialEnd(const IMarkerSequence* markers, int64_t length)
{
    if (markers && !markers->isEmpty())
        return std::max(length, markers->lastMarkerPosition());
    return length;
}

} // namespace

void BuildReadMap(TReadMapSystem& out, const IMarkerSequence* markers, int32_t markerTypeMask, int64_t length,
                  TFrameRange selection, const TPlayModeSettings& settings, int64_t anchor, int64_t start,
                  int64_t alternativeStart, bool restarting, int32_t afterMode, bool loopEntry)
{
    const TMarkerSearch search{markers, markerTypeMask};
    TReadMapSystem system;
    TReadMap& map = system.detachMap();

    // 1. The whole material.
    const int64_t materialEnd =
        settings.rangeEnd > 0 ? settings.rangeEnd + settings.postRoll : MaterialEnd(markers, length);
    map.appendSegment(0, materialEnd);

    // 2. What is skipped.
    switch (settings.skipMode) {
    case 1:
        if (!IsEmpty(selection))
            map.cutOut(0, selection.first, selection.second + 1);
        break;
    case 2:
        if (markers) {
            for (const TFrameRange& range : markers->exclusionRanges()) {
                const int32_t index = map.segmentIndexOf(range.first);
                if (index >= 0)
                    map.cutOut(index, range.first, range.second + 1);
            }
        }
        if (!map.isEmpty() && map.at(0).first >= map.lastEnd()) {
            // Everything was excluded: play the whole material after all.
            map.clear();
            map.appendSegment(0, materialEnd);
        }
        break;
    case 3:
        if (settings.preRoll != 0 && settings.postRoll != 0)
            map.cutOut(0, settings.rangeStart, settings.rangeEnd);
        break;
    default:
        break;
    }

    // 3. to 5. Where the play starts.
    const int64_t first = map.isEmpty() ? 0 : map.at(0).first;
    const bool useStart = restarting && start >= 0;
    int64_t jumpIn = useStart ? alternativeStart : anchor;
    const auto take = [&jumpIn](std::optional<int64_t> frame) {
        if (frame)
            jumpIn = *frame;
    };
    switch (settings.startMode) {
    case 0:
        jumpIn = settings.rangeStart;
        break;
    case 1:
        jumpIn = useStart ? start : anchor;
        break;
    case 2:
        jumpIn = 0;
        break;
    case 3:
        if (!IsEmpty(selection))
            jumpIn = selection.first;
        break;
    case 4:
        if (!IsEmpty(selection))
            jumpIn = selection.second + 1;
        break;
    case 5: {
        std::optional<int64_t> marker = search.atOrBefore(anchor, kPlaybackStartMask);
        take(marker ? marker : search.after(anchor, kPlaybackStartMask));
        break;
    }
    case 6:
        take(search.atOrBefore(anchor, kAllTypes));
        break;
    case 7: {
        std::optional<int64_t> marker = search.after(anchor, kAllTypes);
        take(marker ? marker : search.atOrBefore(anchor, kAllTypes));
        break;
    }
    case 8: {
        std::optional<int64_t> marker = search.after(anchor, kTitleStartOrSpliceMask);
        take(marker ? marker : search.before(anchor, kTitleStartOrSpliceMask));
        break;
    }
    case 9:
        if (settings.startFrame >= 0)
            jumpIn = settings.startFrame;
        break;
    default:
        break;
    }
    if (!useStart)
        jumpIn -= settings.preRoll;

    // 6. and 7. Where it ends.
    const int64_t mapEnd = map.lastEnd();
    int64_t end = mapEnd;
    bool ends = false;
    switch (settings.stopMode) {
    case 0:
        end = settings.rangeEnd;
        ends = true;
        break;
    case 1:
        end = MaterialEnd(markers, length);
        ends = true;
        break;
    case 2:
        if (!IsEmpty(selection)) {
            end = selection.first;
            ends = true;
        }
        break;
    case 3:
        if (!IsEmpty(selection)) {
            end = selection.second + 1;
            ends = true;
        }
        break;
    case 4:
        for (std::optional<int64_t> marker = search.after(anchor, kAllTypes); marker;
             marker = search.after(*marker, kAllTypes)) {
            if (map.segmentIndexForEnd(*marker) >= 0) {
                end = *marker;
                ends = true;
                break;
            }
        }
        break;
    default:
        break;
    }
    end = std::min(end + settings.postRoll, mapEnd);
    if (jumpIn < first || jumpIn >= mapEnd)
        jumpIn = first;

    // 8. The played range.
    if (loopEntry)
        map.trim(jumpIn, end);
    else if (ends)
        map.endAt(end);

    // 9. Loops.
    const int64_t firstNow = map.isEmpty() ? 0 : map.at(0).first;
    const int64_t endNow = map.lastEnd();
    const int32_t count = settings.loopCount;
    switch (settings.stopMode) {
    case 5:
        map.insertLoop(firstNow, endNow, count);
        break;
    case 6:
        if (!IsEmpty(selection)) {
            const int64_t from = std::max(selection.first, first);
            const int64_t to = std::min(selection.second + 1, endNow);
            if (from < to)
                map.insertLoop(from, to, count);
        } else {
            map.insertLoop(firstNow, endNow, count);
        }
        break;
    case 7:
        if (markers) {
            for (const TFrameRange& range : markers->loopRanges())
                map.insertLoop(std::max(range.first, first), std::min(range.second, endNow - 1) + 1, count);
        }
        break;
    case 8:
        map.insertLoop(settings.rangeStart, settings.rangeEnd, count);
        break;
    case 9:
        map.insertLoop(jumpIn, end, count);
        break;
    default:
        break;
    }
    const bool hasLoopRanges = markers && !markers->loopRanges().isEmpty();
    if (settings.stopMode >= 6 && settings.stopMode <= 9 && !loopEntry && (settings.stopMode != 7 || hasLoopRanges))
        map.appendTail(length);

    // 10. and 11. The reader's place.
    int64_t startFrame = jumpIn;
    if (!loopEntry) {
        if (afterMode == 1)
            startFrame = std::max<int64_t>(0, alternativeStart);
        else if (afterMode == 2)
            startFrame = start;
    }
    const bool searchLoops = !loopEntry && settings.skipMode == 0;
    system.streamedFrames = 0;
    system.clearLoopCounters();
    system.locate(startFrame, searchLoops, true);
    system.firstFlag = 1;
    system.secondFlag = 0;
    out = std::move(system);
}

void BuildRangeReadMap(TReadMapSystem& out, TFrameRange range, const IMarkerSequence* markers,
                       int32_t markerTypeMask, int64_t length, TFrameRange selection, bool skipExclusions)
{
    if (!skipExclusions) {
        out = TReadMapSystem(range.first, range.second + 1);
        return;
    }
    TPlayModeSettings settings;
    settings.startMode = 0;
    settings.stopMode = 0;
    settings.skipMode = 2;
    settings.loopCount = kEndlessLoop;
    settings.rangeStart = range.first;
    settings.rangeEnd = range.second + 1;
    BuildReadMap(out, markers, markerTypeMask, length, selection, settings, range.first, range.first, range.first,
                 false, 0, true);
    out.locate(range.first, true, true);
}

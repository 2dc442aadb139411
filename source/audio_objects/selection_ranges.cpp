#include "source/audio_objects/selection_ranges.h"

#include "source/audio_objects/audio_object.h"
#include "source/audio_objects/playback_commands.h"

#include <algorithm>
#include <atomic>
#include <bit>

namespace {

std::atomic<TProcessAllQuery> processAllQuery{nullptr};

int64_t PreviousMarker(const TAudioObject& object, int64_t position)
{
    const TRetainPtr<TMarkerSequence> markers = object.rawMarkers();
    const TMarkerHandle found =
        markers ? markers->lastBefore(position, object.markerTypeFilter(), uint32_t(-1)) : TMarkerHandle();
    return found ? found.marker->position() : 0;
}

int64_t NextMarker(const TAudioObject& object, int64_t position)
{
    const TRetainPtr<TMarkerSequence> markers = object.rawMarkers();
    const TMarkerHandle found =
        markers ? markers->nextMarkerAfter(position, object.markerTypeFilter(), uint32_t(-1)) : TMarkerHandle();
    return found ? found.marker->position() : object.length();
}

} // namespace

TAudioRange SelectedRange(const TAudioObject& object)
{
    if (!object.hasSelection())
        return TAudioRange();
    return TAudioRange(object.selectionRange(), object.editChannels());
}

TAudioRange FullRange(const TAudioObject& object)
{
    return TAudioRange({0, object.length() - 1}, object.channelMask());
}

void SetProcessAllIfNoSelectionQuery(TProcessAllQuery query)
{
    processAllQuery.store(query);
}

bool ProcessAllIfNoSelection()
{
    const TProcessAllQuery query = processAllQuery.load();
    return query ? query() : true;
}

TAudioRange GetProcessRange(const TAudioObject& object)
{
    if (object.hasSelection())
        return SelectedRange(object);
    return ProcessAllIfNoSelection() ? FullRange(object) : TAudioRange();
}

bool CanApplyProcess(const TAudioObject& object)
{
    return object.hasSelection() || (ProcessAllIfNoSelection() && object.length() > 0);
}

uint64_t SelectionChannelMask(const TAudioObject& object)
{
    return object.hasSelection() ? object.editChannels() : object.channelMask();
}

bool IsSelectionOnChannels(const TAudioObject& object, uint64_t mask)
{
    return object.hasSelection() && (mask & object.editChannels()) != 0;
}

bool IsChannelInSelection(const TAudioObject& object, int32_t index)
{
    return index >= 0 && index < 64 && IsSelectionOnChannels(object, uint64_t(1) << index);
}

bool IsFocusedChannel(const TAudioObject& object, int32_t index)
{
    return index >= 0 && index < 64 && (object.editChannels() & (uint64_t(1) << index)) != 0;
}

bool HasSingleChannelSelection(const TAudioObject& object)
{
    return object.hasSelection() && std::popcount(object.editChannels()) == 1;
}

bool CanProcessMonoSource(const TAudioObject& object)
{
    return HasSingleChannelSelection(object)
        || (ProcessAllIfNoSelection() && object.audioFormat().channelLayout.channelCount == 1 && object.length() > 0);
}

bool CanProcessStereoPair(const TAudioObject& object)
{
    if (object.audioFormat().channelLayout.channelCount != 2)
        return false;
    return object.hasStereoSelection()
        || (!object.hasSelection() && ProcessAllIfNoSelection() && object.length() > 0 && object.channelMask() == 3);
}

void SelectBetweenMarkers(TAudioObject& object, int64_t position, uint64_t channels)
{
    const int64_t last = object.length() - 1;
    int64_t start = 0;
    int64_t end = last;
    const TRetainPtr<TMarkerSequence> markers = object.rawMarkers();
    if (position >= 0 && markers && !markers->isEmpty()) {
        const uint32_t filter = object.markerTypeFilter();
        const TMarkerHandle before = markers->lastAtOrBefore(position, filter, uint32_t(-1));
        start = before ? std::min(before.marker->position(), last) : 0;
        const TMarkerHandle after = markers->nextMarkerAfter(position, filter, uint32_t(-1));
        if (after)
            end = std::max(start, std::min(after.marker->position() - 1, last));
    }
    if (start >= end)
        return;
    if (CurrentKeyboardModifiers() & Qt::ShiftModifier) {
        // An absent selection counts as {0, -1}, so it pulls the start to 0.
        const TAudioRange::TRange stored = object.hasSelection() ? object.selectionRange() : TAudioRange::TRange{0, -1};
        start = std::min(start, stored.first);
        end = std::max(end, stored.second);
    }
    object.setSelectedRange({start, end}, channels, BUserAction(true));
}

void SelectFromCursorToStart(TAudioObject& object)
{
    const int64_t cursor = object.cursorPosition();
    if (object.length() <= 0 || cursor <= 0)
        return;
    object.setSelectedRange({0, cursor - 1}, object.editChannels(), BUserAction(true));
    object.scrollToPosition(cursor);
}

void SelectFromCursorToEnd(TAudioObject& object)
{
    const int64_t cursor = object.cursorPosition();
    if (object.length() <= 0 || cursor >= object.length())
        return;
    object.setSelectedRange({cursor, object.length() - 1}, object.editChannels(), BUserAction(true));
    object.scrollToPosition(cursor);
}

void SelectToPlayPosition(TAudioObject& object)
{
    if (object.length() <= 0)
        return;
    const int64_t position = GetPlaybackOrCursorPosition(&object, nullptr, false);
    if (position >= 0)
        object.selectTo(position);
}

void SelectFromPlayPosition(TAudioObject& object)
{
    if (object.length() <= 0)
        return;
    const int64_t position = GetPlaybackOrCursorPosition(&object, nullptr, false);
    if (position >= 0)
        object.selectFrom(position);
}

TCursorRange RangeToPreviousMarker(const TAudioObject& object)
{
    const int64_t cursor = object.cursorPosition();
    if (!object.hasSelection()) {
        const int64_t marker = PreviousMarker(object, cursor);
        return {marker, marker, cursor - 1};
    }
    const int64_t start = object.selectionStart();
    const int64_t end = object.selectionEnd();
    if (cursor == end + 1) {
        const int64_t marker = PreviousMarker(object, cursor);
        return marker < start ? TCursorRange{marker, marker, start - 1} : TCursorRange{marker, start, marker - 1};
    }
    const int64_t marker = PreviousMarker(object, start);
    return {marker, marker, end};
}

TCursorRange RangeToNextMarker(const TAudioObject& object)
{
    const int64_t cursor = object.cursorPosition();
    if (!object.hasSelection()) {
        const int64_t next = NextMarker(object, cursor);
        return {next, cursor, next - 1};
    }
    const int64_t start = object.selectionStart();
    const int64_t end = object.selectionEnd();
    if (cursor == start) {
        const int64_t next = NextMarker(object, cursor);
        return end + 1 < next ? TCursorRange{next, end + 1, next - 1} : TCursorRange{next, next, end};
    }
    const int64_t next = NextMarker(object, end + 1);
    return {next, start, next - 1};
}

TAudioRange::TRange RangeStartToCursor(const TAudioObject& object)
{
    const int64_t cursor = object.cursorPosition();
    if (!object.hasSelection())
        return {0, cursor};
    if (cursor == object.selectionEnd() + 1)
        return {0, object.selectionStart() - 1};
    return {0, object.selectionEnd()};
}

TAudioRange::TRange RangeCursorToEnd(const TAudioObject& object)
{
    const int64_t cursor = object.cursorPosition();
    const int64_t last = object.length() - 1;
    if (!object.hasSelection())
        return {cursor, last};
    if (cursor == object.selectionStart())
        return {object.selectionEnd() + 1, last};
    return {object.selectionStart(), last};
}

TAudioRange::TRange RangeBeforeSelection(const TAudioObject& object)
{
    if (!object.hasSelection())
        return {0, -1};
    const int64_t first = object.selectionStart();
    const int64_t last = object.selectionEnd();
    const int64_t newFirst = std::max<int64_t>(0, 2 * first - last - 1);
    return {newFirst, newFirst + (last - first)};
}

TAudioRange::TRange RangeAfterSelection(const TAudioObject& object)
{
    if (!object.hasSelection())
        return {0, -1};
    const int64_t first = object.selectionStart();
    const int64_t last = object.selectionEnd();
    // Starts right after the selection even where the file end cuts it short.
    return {last + 1, std::min(2 * last - first + 1, object.length() - 1)};
}

#include "source/audio_objects/playback_commands.h"

#include "source/audio_objects/selection_ranges.h"
#include "source/audio_engine/playback/global_playback.h"

#include "foundation/tasks/task_scope.h"
#include "foundation/threads/thread_context.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

namespace {

const char nowSelectingAudioRangeTag = 0;
const char bypassSetRestartPositionTag = 0;
const char restartingPlaybackTag = 0;
const char bypassWaveSelectionTag = 0;

std::atomic<TSelectionSetsRestartQuery> selectionSetsRestartQuery{nullptr};

} // namespace

const void* NowSelectingAudioRangeKey()
{
    return &nowSelectingAudioRangeTag;
}

const void* BypassSetRestartPositionKey()
{
    return &bypassSetRestartPositionTag;
}

const void* RestartingPlaybackKey()
{
    return &restartingPlaybackTag;
}

const void* BypassWaveSelectionKey()
{
    return &bypassWaveSelectionTag;
}

bool IsTaskScopeOpen(const void* key)
{
    return FindTaskScope(CurrentThreadContext().taskScopes, key) != nullptr;
}

int64_t GetPlaybackOrCursorPosition(TAudioObject* object, int32_t* flag, bool respectRestart)
{
    if (flag)
        *flag = 0;
    if (!object)
        return -1;
    if (object->isBeingPlayed() && !(respectRestart && HasRestartPosition(*object, kRestartWhilePlaying))) {
        int32_t engineFlag = 0;
        const int64_t position = GetPlaybackOrCursorPosition(static_cast<IPlaybackDocument*>(object), &engineFlag);
        if (engineFlag == 1 && position != -1) {
            if (flag)
                *flag = 1;
            return position;
        }
    }
    return object->cursorPosition();
}

int64_t PositionForNewMarker(TAudioObject& object)
{
    if (object.contextPosition() >= 0)
        return object.contextPosition();
    if (object.isBeingPlayed() && !HasRestartPosition(object, kRestartWhilePlaying)) {
        int32_t flag = 0;
        const int64_t position = GetPlaybackOrCursorPosition(&object, &flag, false);
        if (flag == 1 && position >= 0)
            return position;
    }
    return object.cursorPosition();
}

void SetSelectionSetsRestartQuery(TSelectionSetsRestartQuery query)
{
    selectionSetsRestartQuery.store(query);
}

void SetRestartPosition(TAudioObject& object, int64_t position, int32_t kind)
{
    if (IsTaskScopeOpen(BypassSetRestartPositionKey()))
        return;
    if (!object.isBeingPlayed()) {
        if (!IsTaskScopeOpen(NowSelectingAudioRangeKey())) {
            ClearRestartPosition(object);
            return;
        }
        const TSelectionSetsRestartQuery query = selectionSetsRestartQuery.load();
        if (query ? !query(object) : !TransportAllowsSelectionRestart(object))
            return;
    }
    object.setRestartPositionValue(position, kind);
}

int64_t RestartPositionFor(const TAudioObject& object, int64_t position, int32_t kind)
{
    if (!HasRestartPosition(object, kind))
        return position;
    if (object.restartPositionKind() != kRestartSelection)
        return object.restartPosition();
    return object.hasSelection() && object.selectionStart() == object.restartPosition() ? object.restartPosition()
                                                                                       : position;
}

bool HasRestartPosition(const TAudioObject& object, int32_t kind)
{
    return (kind == kRestartAny || kind == object.restartPositionKind()) && object.restartPosition() >= 0;
}

void ClearRestartPosition(TAudioObject& object)
{
    object.setRestartPositionValue(-1, kRestartNone);
}

bool IsWholeObjectSelected(const TAudioObject& object)
{
    return object.selectionRange() == TAudioRange::TRange{0, object.length() - 1};
}

TAudioRange::TRange PlayRange(const TAudioObject& object, int32_t flags, int64_t preRollFrames,
                              int64_t postRollFrames)
{
    const int64_t length = object.length();
    const TAudioRange::TRange whole{0, length - 1};
    TAudioRange::TRange range = object.selectionRange();
    if (!object.hasSelection()) {
        const TRetainPtr<TMarkerSequence> markers = object.rawMarkers();
        range = markers ? markers->regionAround(object.cursorPosition(), length - 1, object.markerTypeFilter())
                        : whole;
    }
    const bool rolls = (flags & (kPlayWithPreRoll | kPlayWithPostRoll)) != 0;
    if ((range.second < range.first || range == whole) && rolls)
        range = {object.cursorPosition(), object.cursorPosition()};
    if (range.second < range.first || range == whole)
        return {0, -1};
    if (flags & kPlayWithPreRoll)
        range.first = std::max<int64_t>(0, range.first - preRollFrames);
    if (flags & kPlayWithPostRoll)
        range.second = std::min(length - 1, range.second + postRollFrames);
    return range;
}

namespace {

void ShowMarker(TAudioObject& object, const TMarkerHandle& found, bool playing)
{
    const int64_t position = found.marker->position();
    if (playing) {
        object.seekPlayback(position);
        return;
    }
    object.setCursorPosition(position);
    object.scrollToPosition(position);
}

} // namespace

TMarkerHandle GotoPreviousMarker(TAudioObject& object, uint32_t typeMask)
{
    const bool playing = object.isBeingPlayed();
    int64_t reference = GetPlaybackOrCursorPosition(&object, nullptr, false);
    if (playing) // skip the marker just passed
        reference = std::max<int64_t>(0, reference - object.audioFormat().sampleRate);
    const TRetainPtr<TMarkerSequence> markers = object.rawMarkers();
    const TMarkerHandle found = markers ? markers->lastBefore(reference, typeMask, object.markerTypeFilter())
                                        : TMarkerHandle();
    if (found)
        ShowMarker(object, found, playing);
    return found;
}

TMarkerHandle GotoNextMarker(TAudioObject& object, uint32_t typeMask)
{
    const bool playing = object.isBeingPlayed();
    const int64_t reference = GetPlaybackOrCursorPosition(&object, nullptr, false);
    const TRetainPtr<TMarkerSequence> markers = object.rawMarkers();
    const TMarkerHandle found = markers ? markers->nextMarkerAfter(reference, typeMask, object.markerTypeFilter())
                                        : TMarkerHandle();
    if (found)
        ShowMarker(object, found, playing);
    return found;
}

bool SetMasterSectionRouting(TAudioObject& object, int32_t routing)
{
    return object.setRouting(routing);
}

namespace {

int64_t RollFrames(const TAudioObject* object, bool preRoll)
{
    if (!object)
        return 0;
    const TTransportSettings* transport = object->transportSettings();
    const TTransportSettings settings = transport ? *transport : TTransportSettings();
    const std::array<int32_t, 3>& table = preRoll ? settings.preRollMilliseconds : settings.postRollMilliseconds;
    const Qt::KeyboardModifiers modifiers = CurrentKeyboardModifiers();
    const size_t entry = (modifiers & Qt::ShiftModifier)     ? 2
                         : (modifiers & Qt::ControlModifier) ? 0
                                                             : size_t(std::clamp(settings.rollChoice, 0, 2));
    // std::llround rounds half away from zero.
    return std::llround(table[entry] * 0.001 * object->audioFormat().sampleRate);
}

} // namespace

int64_t PreRollFrames(const TAudioObject* object)
{
    return RollFrames(object, true);
}

int64_t PostRollFrames(const TAudioObject* object)
{
    return RollFrames(object, false);
}

void RestartPlaybackWithTransportOptions(TAudioObject& object)
{
    if (!object.isBeingPlayed())
        return;
    const TAudioObjectHooks& hooks = AudioObjectHooks();
    TPlayOptions options;
    const bool computed = hooks.computeTransportPlayOptions && hooks.computeTransportPlayOptions(object, options);
    if (hooks.restartPlayback)
        hooks.restartPlayback(computed ? options : object.playbackOptions(nullptr));
    if (hooks.refreshTransport)
        hooks.refreshTransport();
}

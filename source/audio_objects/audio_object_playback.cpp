// The operations of TAudioObject that serve playback, the transport and the
// controllers, and the defaults of the marker and text operations.

#include "source/audio_objects/audio_object.h"

#include "source/audio_objects/playback_commands.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/playback/global_playback.h"
#include "source/audio_engine/playback/playback_request.h"

#include "lib.qtx/source/application/controllable_parameter.h"
#include "foundation/tasks/task_scope.h"

#include <cmath>
#include <cstdlib>

namespace {

// The start types of range markers; each end type is its start type + 1.
constexpr uint32_t kRangeStartTypes = 0xa954;

// Holds the engine's change guard through the hooks.
class TEngineChangeScope
{
public:
    TEngineChangeScope()
    {
        if (AudioObjectHooks().beginEngineChange)
            AudioObjectHooks().beginEngineChange();
    }
    ~TEngineChangeScope()
    {
        if (AudioObjectHooks().endEngineChange)
            AudioObjectHooks().endEngineChange();
    }
    TEngineChangeScope(const TEngineChangeScope&) = delete;
    TEngineChangeScope& operator=(const TEngineChangeScope&) = delete;
};

bool HookSays(const std::function<bool()>& hook)
{
    return hook && hook();
}

bool HasTitle(const TAudioObject& object)
{
    const TRetainPtr<TMarkerSequence> markers = object.markerSequence();
    if (!markers)
        return false;
    for (const TRetainPtr<TMarker>& marker : markers->markers()) {
        if (marker->type() == kMarkerTitleStart)
            return true;
    }
    return false;
}

} // namespace

IAudioObjectView* TAudioObject::firstView() const
{
    return views().isEmpty() ? nullptr : dynamic_cast<IAudioObjectView*>(views().first());
}

const TTransportSettings* TAudioObject::transportSettings() const
{
    if (!firstView() || !AudioObjectHooks().transportSettings)
        return nullptr;
    return AudioObjectHooks().transportSettings(documentType());
}

TAudioRange TAudioObject::setSelectedRange(TAudioRange::TRange, uint64_t, BUserAction)
{
    return hasSelection() ? TAudioRange(selectionRange(), editChannels()) : TAudioRange();
}

bool TAudioObject::applyAndRestartPlayback(std::function<void()> preparation)
{
    const TAudioObjectHooks& hooks = AudioObjectHooks();
    if (HookSays(hooks.keepsRunningWithoutWindows) || HookSays(hooks.externalPlayerDrives))
        return false; // the preparation is dropped unrun
    // A montage goes on while it is played, any other document while the
    // device mediator plays it: here both are isBeingPlayed.
    if (!isBeingPlayed())
        return false;
    const TEngineChangeScope guard;
    if (preparation)
        preparation();
    if (!isBeingPlayed()) {
        SuspendPlaybackQueue();
        if (hooks.restartLiveInput)
            hooks.restartLiveInput();
        return false;
    }
    int32_t flag = 0;
    int64_t position = ::GetPlaybackOrCursorPosition(static_cast<IPlaybackDocument*>(this), &flag);
    const double objectRate = audioFormat().sampleRate;
    const double deviceRate = AudioDeviceHooks().deviceSampleRate();
    const bool sameRate = deviceRate <= 0 || deviceRate == objectRate;
    if (flag != 1 || position < 0)
        position = cursorPosition();
    else if (!sameRate && objectRate > 0)
        position = std::llround(double(position) * objectRate / deviceRate);
    const TTaskScope restarting(RestartingPlaybackKey());
    StopPlayback(false);
    // The engine's read map is not handed over: the request builds its own.
    startPlayback(TPlaybackRequest(EPlaybackRequestKind::FromFrame, position, 0));
    return true;
}

void TAudioObject::updatePlayStartPosition(int64_t position, int64_t anchor, TPlayStartUpdates flags)
{
    if (flags & (EPlayStartUpdate::Skip | EPlayStartUpdate::Ignore))
        return;
    const TTransportSettings* transport = transportSettings();
    if (transport && transport->suspendPlayStartUpdates)
        return;
    if ((flags & EPlayStartUpdate::Force) || TransportKeepsStartPosition(*this)) {
        m_playStartPosition = RestartPositionFor(*this, position, kRestartWhilePlaying);
        m_lastPlayStart = m_playStartPosition;
        return;
    }
    if (anchor >= 0) {
        m_playStartPosition = RestartPositionFor(*this, anchor, kRestartWhilePlaying);
        m_lastPlayStart = position;
        return;
    }
    if (m_lastPlayStart >= 0 && m_lastPlayStart < m_playStartPosition) {
        m_playStartPosition = m_lastPlayStart;
        return;
    }
    const TRetainPtr<TMarkerSequence> markers = markerSequence();
    const TMarkerHandle found = markers ? markers->lastBefore(m_playStartPosition, MarkerTypeBit(kMarkerPlaybackStart),
                                                              markerTypeFilter())
                                        : TMarkerHandle();
    const int64_t markerPosition = found ? found.marker->position() : 0;
    if (!hasSelection() || selectionStart() >= m_playStartPosition)
        m_playStartPosition = markerPosition;
    else
        m_playStartPosition = std::max(markerPosition, selectionStart());
}

QString TAudioObject::captionTitle(unsigned form, bool onlyWithPath)
{
    if (onlyWithPath && !hasFilePath())
        return {};
    return doc_displayName(form | kNameModifiedMark);
}

QString TAudioObject::timeText(int64_t position) const
{
    const IAudioObjectView* view = firstView();
    return view ? view->timeText(position, true) : QString::number(position);
}

QString TAudioObject::timeTextShort(int64_t position) const
{
    const IAudioObjectView* view = firstView();
    return view ? view->timeText(position, false) : QString::number(position);
}

bool TAudioObject::addMarkerPair(int32_t startType, const QString& startName, const QString& endName,
                                 const QString& comment)
{
    if (!hasSelection() || !(MarkerTypeBit(startType) & kRangeStartTypes) || !acceptsMarkerType(startType)
        || !acceptsMarkerType(startType + 1))
        return false;
    TMarkerSequence& markers = writableMarkers();
    markers.insertMarker(new TMarker(startName, comment, selectionStart(), startType, 0, 0));
    // The end marker stands just after the last frame of the range.
    markers.insertMarker(new TMarker(endName, comment, selectionEnd() + 1, startType + 1, 0, 0));
    emit signalMarkerUpdate();
    return true;
}

TRetainPtr<TMarker> TAudioObject::addMarker(int32_t type, const QString& name, const QString& comment,
                                            int64_t position)
{
    if (type < 0 || type >= kMarkerTypeCount || !acceptsMarkerType(type))
        return {};
    // Negative: where new markers of this document go, never frame -1.
    if (position < 0)
        position = PositionForNewMarker(*this);
    TRetainPtr<TMarker> marker = writableMarkers().insertMarker(new TMarker(name, comment, position, type, 0, 0));
    emit signalMarkerUpdate();
    return marker;
}

TPlayOptions TAudioObject::playbackOptions(const TPlayOptions* request) const
{
    const TAudioObjectHooks& hooks = AudioObjectHooks();
    TPlayOptions options;
    if (request)
        options = *request;
    else if (hooks.enginePlayOptions)
        options = hooks.enginePlayOptions(*this).value_or(TPlayOptions());
    const TTransportSettings* transport = transportSettings();
    if (!transport)
        return options;
    options.fromTransport = true;
    const bool selection = hasSelection();
    if (options.selectionMode != int32_t(transport->playSelection))
        options.selectionMode = selection ? 1 : transport->playSelection ? 2 : 0;
    const int32_t kind = options.rangeKind;
    const bool rangePlayback = kind == 5 || kind == 7 || kind == 8 || kind == 9 || (kind == 6 && selection);
    if (rangePlayback != transport->playRange) {
        if (rangePlayback) {
            options.rangeKind = TPlayOptions::kPlain;
        } else if (transport->rangeChoice == 4 && HasTitle(*this)) {
            options.rangeKind = TPlayOptions::kTitles;
        } else if (selection) {
            options.rangeKind = TPlayOptions::kSelection;
        } else {
            options.rangeKind = TPlayOptions::kRangeWithoutSelection;
            options.rangeStart = 0;
        }
    }
    if (transport->loopCount > 1)
        options.repeats = transport->loopCount - 1;
    return options;
}

void TAudioObject::setParameterValue(const TControllableParameter& parameter, double value, int mode)
{
    const TAudioObjectHooks& hooks = AudioObjectHooks();
    const QByteArray& key = parameter.key();
    if (key == "MoveCursor") {
        if (IAudioObjectView* view = firstView()) {
            const int32_t direction = value > 0 ? 1 : value < 0 ? 2 : 0;
            view->moveCursorBy(direction, int64_t(std::llround(std::abs(value))), mode);
        }
    } else if (key == "CursorForwards" || key == "CursorBackwards") {
        const int32_t direction = value == 0 ? 0 : key == "CursorForwards" ? 1 : 2;
        if (hooks.setCursorMotion)
            hooks.setCursorMotion(this, direction);
    } else if (key == "GotoPrevAnchor") {
        if (hooks.gotoPreviousAnchor)
            hooks.gotoPreviousAnchor();
    } else if (key == "GotoNextAnchor") {
        if (hooks.gotoNextAnchor)
            hooks.gotoNextAnchor();
    }
}

void TAudioObject::triggerParameter(const TControllableParameter& parameter)
{
    // Only the anchor jumps take any value; the cursor ones need one.
    if (parameter.key() == "GotoPrevAnchor" || parameter.key() == "GotoNextAnchor")
        setParameterValue(parameter, 1.0, 0);
}

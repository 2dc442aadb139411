#include "source/audio_objects/audio_object.h"

#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/hooks/device_hooks.h"
#include "source/audio_engine/playback/global_playback.h"
#include "source/audio_engine/playback/playback_request.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"

#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

// The live objects, sorted by address; small sets are searched linearly.
class TLiveRegistry
{
public:
    TLiveRegistry() { m_objects.reserve(1000); }

    void add(const TAudioObject* object)
    {
        const std::lock_guard lock(m_mutex);
        const auto at = std::lower_bound(m_objects.begin(), m_objects.end(), object);
        if (at == m_objects.end() || *at != object)
            m_objects.insert(at, object);
    }
    void remove(const TAudioObject* object)
    {
        const std::lock_guard lock(m_mutex);
        const auto at = std::lower_bound(m_objects.begin(), m_objects.end(), object);
        if (at != m_objects.end() && *at == object)
            m_objects.erase(at);
    }
    bool contains(const TAudioObject* object) const
    {
        const std::lock_guard lock(m_mutex);
        if (m_objects.size() <= 8)
            return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
        const auto at = std::lower_bound(m_objects.begin(), m_objects.end(), object);
        return at != m_objects.end() && *at == object;
    }
    int32_t count() const
    {
        const std::lock_guard lock(m_mutex);
        return int32_t(m_objects.size());
    }
    std::vector<const TAudioObject*> snapshot() const
    {
        const std::lock_guard lock(m_mutex);
        return m_objects;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<const TAudioObject*> m_objects;
};

TLiveRegistry& LiveRegistry()
{
    static TLiveRegistry* const registry = new TLiveRegistry(); // outlives every static document
    return *registry;
}

QPointer<TAudioObject>& PlayingObject()
{
    static QPointer<TAudioObject> object;
    return object;
}

QPointer<TAudioObject>& VariablesObject()
{
    static QPointer<TAudioObject> object;
    return object;
}

std::atomic<TFollowPlaybackQuery> followPlaybackQuery{nullptr};
std::atomic<bool> stickyAudioCuePoints{false};
std::atomic<TStreamingDiagnosticsHook> streamingDiagnosticsHook{nullptr};

void WarnOnce(std::atomic<bool>& warned, const char* operation, int line)
{
    if (!warned.exchange(true))
        qWarning().noquote() << QStringLiteral("%1 (%2)").arg(QLatin1String(operation)).arg(line);
}

class TAutoSetting_AudioObjectOptions final : public TAutoSetting
{
public:
    TAutoSetting_AudioObjectOptions()
        : TAutoSetting(200, "AudioObjectOptions", 7)
    {
    }
    void read(TArchiveDeserializer& reader) override
    {
        stickyAudioCuePoints.store(reader.readBool(stickyAudioCuePoints.load(), "stickyAudioCuePoints"));
    }
    void write(TArchiveSerializer& writer) override
    {
        writer.writeBool(stickyAudioCuePoints.load(), "stickyAudioCuePoints");
    }
};

TAutoSetting_AudioObjectOptions audioObjectOptionsGroup;

uint32_t Mask(int32_t mask)
{
    return uint32_t(mask);
}

} // namespace

bool TMarkerSequenceReader::isEmpty() const
{
    return sequence().isEmpty();
}

const TMarkerSequence& TMarkerSequenceReader::sequence() const
{
    return m_sequence ? *m_sequence : *TMarkerSequence::sharedEmpty();
}

std::optional<int64_t> TMarkerSequenceReader::lastMarkerAtOrBefore(int64_t frame, int32_t mask, int32_t typeMask) const
{
    const TMarkerHandle found = sequence().lastAtOrBefore(frame, Mask(mask), Mask(typeMask));
    return found ? std::optional<int64_t>(found.marker->position()) : std::nullopt;
}

std::optional<int64_t> TMarkerSequenceReader::lastMarkerBefore(int64_t frame, int32_t mask, int32_t typeMask) const
{
    const TMarkerHandle found = sequence().lastBefore(frame, Mask(mask), Mask(typeMask));
    return found ? std::optional<int64_t>(found.marker->position()) : std::nullopt;
}

std::optional<int64_t> TMarkerSequenceReader::nextMarkerAfter(int64_t frame, int32_t mask, int32_t typeMask) const
{
    const TMarkerHandle found = sequence().nextMarkerAfter(frame, Mask(mask), Mask(typeMask));
    return found ? std::optional<int64_t>(found.marker->position()) : std::nullopt;
}

int64_t TMarkerSequenceReader::lastMarkerPosition() const
{
    return sequence().lastPosition();
}

QList<TFrameRange> TMarkerSequenceReader::pairs(int32_t startType) const
{
    // Each start with the next end of its type after it.
    QList<TFrameRange> ranges;
    const TMarkerSequence& markers = sequence();
    for (const TRetainPtr<TMarker>& marker : markers.markers()) {
        if (marker->type() != startType)
            continue;
        const TMarkerHandle end = markers.nextMarkerAfter(marker->position(), MarkerTypeBit(startType + 1), uint32_t(-1));
        if (end)
            ranges.append({marker->position(), end.marker->position()});
    }
    return ranges;
}

QList<TFrameRange> TMarkerSequenceReader::exclusionRanges() const
{
    return pairs(kMarkerExclusionStart);
}

QList<TFrameRange> TMarkerSequenceReader::loopRanges() const
{
    return pairs(kMarkerLoopStart);
}

TAudioObject::TAudioObject(TMetaDocument* type, const QString& path, const UntitledNameSpec& untitled)
    : TDocument(type, path, untitled)
    , m_publisher(QByteArrayLiteral("AudioObject"), 2)
{
    LiveRegistry().add(this);
    m_routing = kMasterSectionRouting;
}

TAudioObject::~TAudioObject()
{
    LiveRegistry().remove(this);
    m_listeners.clear();
}

bool TAudioObject::isLiveAudioObject(const TAudioObject* object)
{
    return object && LiveRegistry().contains(object);
}

bool TAudioObject::isLiveAudioObject(const QPointer<TAudioObject>& object)
{
    return !object.isNull() && isLiveAudioObject(object.data());
}

int32_t TAudioObject::liveAudioObjectCount()
{
    return LiveRegistry().count();
}

bool TAudioObject::isBeingPlayed() const
{
    const TGlobalPlayback* playback = GlobalPlayback();
    return AudioDeviceHooks().isPlaying() && playback
        && playback->document() == static_cast<const IPlaybackDocument*>(this);
}

bool TAudioObject::doc_togglePlayback()
{
    if (isBeingPlayed()) {
        StopPlayback(false);
        return true;
    }
    if (AudioDeviceHooks().isPlaying())
        StopPlayback(false);
    startPlayback(TPlaybackRequest(EPlaybackRequestKind::FromFrame, -1, 0));
    return true;
}

void TAudioObject::doc_stopPlayback()
{
    StopPlayback(false);
}

void TAudioObject::doc_releasePlayback()
{
    const TGlobalPlayback* playback = GlobalPlayback();
    if (!playback || playback->document() != static_cast<const IPlaybackDocument*>(this))
        return;
    StopPlayback(false);
    SuspendPlaybackQueue();
}

QMetaObject::Connection TAudioObject::connectAboutToBeDestroyed(QObject* context, std::function<void()> slot)
{
    return connect(this, &TDocument::signalAboutToBeDestroyed, context, [slot = std::move(slot)] { slot(); });
}

const IMarkerSequence* TAudioObject::markers() const
{
    m_markerReader.setSequence(rawMarkers());
    return &m_markerReader;
}

bool TAudioObject::timeBase(double& tempo, int32_t& numerator, int32_t& denominator, int64_t& frameRate) const
{
    TMusicalTimeFormat format;
    if (!viewTimeFormat(format))
        return false;
    tempo = format.tempo;
    numerator = format.numerator;
    denominator = format.denominator;
    frameRate = format.frameRate;
    return true;
}

void TAudioObject::prepareStreamingDiagnostics()
{
    if (const TStreamingDiagnosticsHook hook = streamingDiagnosticsHook.load())
        hook(0, 1);
}

bool TAudioObject::hasStereoSelection() const
{
    const TAudioEditState* state = editState();
    return hasSelection() && state && (state->focusedChannels & channelMask()) == 3;
}

void TAudioObject::onPlaybackPosition(int64_t position)
{
    const QList<TListenerRecord> listeners = m_listeners; // a listener may change the list
    for (const TListenerRecord& record : listeners) {
        if (record.owner && record.call)
            record.call(position);
    }
    const TFollowPlaybackQuery query = followPlaybackQuery.load();
    if (query && !query())
        return;
    TAudioObject* playing = PlayingAudioObject();
    if (!isLiveAudioObject(playing))
        return;
    const TRetainPtr<TMarkerSequence> stored = playing->rawMarkers();
    if (!stored)
        return;
    const TMarkerHandle found = stored->lastAtOrBefore(position, markerTypeFilter(), uint32_t(-1));
    if (found && found.marker->id() != m_lastCrossedMarker) {
        m_lastCrossedMarker = found.marker->id();
        playedAcrossMarker(m_lastCrossedMarker);
    }
}

bool TAudioObject::ao_startPlaybackSeq()
{
    static std::atomic<bool> warned{false};
    WarnOnce(warned, "ao_startPlaybackSeq", 280);
    return false;
}

TFrameRange TAudioObject::selectionRange() const
{
    const TAudioEditState* state = editState();
    return state ? TFrameRange{state->selectionFirst, state->selectionLast} : TFrameRange{0, -1};
}

uint64_t TAudioObject::editChannels() const
{
    const TAudioEditState* state = editState();
    const uint64_t focused = state ? state->focusedChannels & channelMask() : 0;
    return focused ? focused : channelMask();
}

bool TAudioObject::hasSelection() const
{
    const TFrameRange range = selectionRange();
    return range.second >= range.first;
}

int64_t TAudioObject::selectionLength() const
{
    const TFrameRange range = selectionRange();
    if (range.first < 0 || range.second < range.first)
        return 0;
    return range.second - range.first + 1;
}

bool TAudioObject::isCursorAtSelectionStart() const
{
    return hasSelection() && cursorPosition() == selectionStart();
}

bool TAudioObject::isCursorAfterSelectionEnd() const
{
    return hasSelection() && cursorPosition() == selectionEnd() + 1;
}

double TAudioObject::durationSeconds() const
{
    const double rate = audioFormat().sampleRate;
    return rate > 0 ? double(length()) / rate : 0.0;
}

TMusicalTimeFormat TAudioObject::musicalContext() const
{
    TMusicalTimeFormat format;
    if (!viewTimeFormat(format))
        return TMusicalTimeFormat();
    return format;
}

QString TAudioObject::documentKindName(int32_t kind)
{
    return kind == kMontageKind ? QStringLiteral("Montage") : QStringLiteral("Wave");
}

void TAudioObject::addPlaybackPositionListener(QObject* owner, TPositionListener listener)
{
    m_listeners.append({QPointer<QObject>(owner), std::move(listener)});
}

void TAudioObject::removePlaybackPositionListeners(QObject* owner)
{
    m_listeners.removeIf([owner](const TListenerRecord& record) { return !record.owner || record.owner == owner; });
}

void TAudioObject::forgetCrossedMarkers()
{
    for (const TAudioObject* object : LiveRegistry().snapshot())
        const_cast<TAudioObject*>(object)->m_lastCrossedMarker = 0;
}

void TAudioObject::_toggleMasterSectionRouting()
{
    setRouting(m_routing == kMasterSectionRouting ? kAlternativeRouting : kMasterSectionRouting);
}

bool TAudioObject::setRouting(int32_t routing)
{
    if (routing == m_routing)
        return false;
    m_routing = routing;
    const TGlobalPlayback* playback = GlobalPlayback();
    const bool othersPlay = AudioDeviceHooks().isPlaying() && playback
        && playback->document() != static_cast<const IPlaybackDocument*>(this);
    if (!othersPlay)
        emit signalNewMasterSectionRouting();
    return true;
}

void SetPlayingAudioObject(TAudioObject* object)
{
    PlayingObject() = object;
}

TAudioObject* PlayingAudioObject()
{
    return PlayingObject().data();
}

void SetStreamingDiagnosticsHook(TStreamingDiagnosticsHook hook)
{
    streamingDiagnosticsHook.store(hook);
}

void SetFollowPlaybackQuery(TFollowPlaybackQuery query)
{
    followPlaybackQuery.store(query);
}

bool StickyAudioCuePoints()
{
    return stickyAudioCuePoints.load();
}

void SetStickyAudioCuePoints(bool sticky)
{
    stickyAudioCuePoints.store(sticky);
}

TScopedVariablesObject::TScopedVariablesObject(TAudioObject* object)
    : m_previous(VariablesObject())
{
    VariablesObject() = object;
}

TScopedVariablesObject::~TScopedVariablesObject()
{
    VariablesObject() = m_previous;
}

TAudioObject* TScopedVariablesObject::current()
{
    return VariablesObject().data();
}

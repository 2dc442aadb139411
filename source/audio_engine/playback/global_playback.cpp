// The global playback object and the start of a playback.

#include "source/audio_engine/playback/global_playback.h"

#include "source/audio_engine/transport/realtime_process_timer.h"

#include "foundation/events/event_loop.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/system/elapsed_time.h"
#include "foundation/tasks/task_scope.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/engine_task_scopes.h"
#include "source/audio_engine/hooks/application_hooks.h"
#include "source/audio_engine/hooks/master_section_state.h"
#include "source/audio_engine/playback/playback_request.h"
#include "source/audio_engine/read_map/build_read_map.h"
#include "source/audio_engine/frequency_mask_settings.h"

#include <QtCore/QDir>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <algorithm>

namespace {

std::atomic<TGlobalPlayback*> globalPlayback{nullptr};

// Above this many documents the store is bisected instead of scanned.
constexpr std::size_t kSettingsLinearLookupLimit = 8;

class TAutoSetting_Playback final : public TAutoSetting
{
public:
    TAutoSetting_Playback()
        : TAutoSetting(200, "Playback", 4)
    {
    }

    void loadHook(TArchiveDeserializer*) override { CreateGlobalPlayback(); }
};

TAutoSetting_Playback playbackGroup;

TSamplePattern NoFormat()
{
    TSamplePattern pattern(kFormatFloat64, TChannelLayout::unspecified(0), 0);
    pattern.sampleRate = 0;
    return pattern;
}

} // namespace

TGlobalPlayback* GlobalPlayback() noexcept
{
    return globalPlayback.load(std::memory_order_acquire);
}

TGlobalPlayback* CreateGlobalPlayback()
{
    if (TGlobalPlayback* playback = GlobalPlayback())
        return playback;
    auto* playback = new TGlobalPlayback;
    globalPlayback.store(playback, std::memory_order_release);
    return playback;
}

void DeleteGlobalPlayback()
{
    delete globalPlayback.exchange(nullptr);
}

TPlaybackSetup::TPlaybackSetup()
    : format(NoFormat())
{
}

TGlobalPlayback::TGlobalPlayback()
    : m_format(NoFormat())
    , m_anchor(std::make_shared<Transport::DefaultAnchor>())
{
    PlaybackHooks().startTransportOwner(m_anchor);
}

TGlobalPlayback::~TGlobalPlayback()
{
    PlaybackHooks().shutDownTransportOwner();
    TGlobalPlayback* self = this;
    globalPlayback.compare_exchange_strong(self, nullptr);
}

// ---------------------------------------------------------------------------
// Play settings per document

TGlobalPlayback::TStoredSettings* TGlobalPlayback::findSettings(int64_t documentId)
{
    if (m_playSettingsStore.size() <= kSettingsLinearLookupLimit) {
        for (TStoredSettings& stored : m_playSettingsStore) {
            if (stored.documentId == documentId)
                return &stored;
        }
        return nullptr;
    }
    auto at = std::lower_bound(m_playSettingsStore.begin(), m_playSettingsStore.end(), documentId,
                               [](const TStoredSettings& s, int64_t id) { return s.documentId < id; });
    return at != m_playSettingsStore.end() && at->documentId == documentId ? &*at : nullptr;
}

bool TGlobalPlayback::hasPlaySettingsFor(int64_t documentId) const
{
    return const_cast<TGlobalPlayback*>(this)->findSettings(documentId) != nullptr;
}

void TGlobalPlayback::forgetSettings(int64_t documentId)
{
    auto at = std::find_if(m_playSettingsStore.begin(), m_playSettingsStore.end(),
                           [documentId](const TStoredSettings& s) { return s.documentId == documentId; });
    if (at != m_playSettingsStore.end())
        m_playSettingsStore.erase(at);
}

void TGlobalPlayback::storePlaySettings(IPlaybackDocument* document, const TPlayModeSettings& settings)
{
    if (document == nullptr)
        return;
    const int64_t id = document->uniqueId();
    if (TStoredSettings* stored = findSettings(id)) {
        stored->settings = settings;
        return;
    }
    auto at = std::lower_bound(m_playSettingsStore.begin(), m_playSettingsStore.end(), id,
                               [](const TStoredSettings& s, int64_t key) { return s.documentId < key; });
    m_playSettingsStore.insert(at, TStoredSettings{id, settings});
    // The store never outlives its documents.
    document->connectAboutToBeDestroyed(&m_connections, [this, id] { forgetSettings(id); });
}

TPlayModeSettings TGlobalPlayback::playSettingsFor(IPlaybackDocument* document)
{
    if (document == nullptr)
        return TPlayModeSettings();
    if (TStoredSettings* stored = findSettings(document->uniqueId()))
        return stored->settings;
    const TPlayModeSettings defaults;
    storePlaySettings(document, defaults);
    return defaults;
}

// ---------------------------------------------------------------------------
// Start

void TGlobalPlayback::startPlayback(TPlaybackSetup& setup)
{
    if (EngineApplicationHooks().isEditingAudioConnections())
        return;
    TTaskScope startup(EngineScopeKey<kPlaybackStartup_tag>());
    TAudioEngine* engine = AudioEngine();
    // A start under way: the stop below fades nothing out, the start will.
    if (engine)
        engine->setPendingStart(1);
    IAudioDeviceHooks& device = AudioDeviceHooks();
    IPlaybackHooks& editors = PlaybackHooks();
    device.setLastPlaybackStartTime(ElapsedNanoseconds());

    m_stopReturnsToAnchor = setup.stopReturnsToAnchor;
    m_stopKeepsCursor = setup.stopKeepsCursor;
    m_passEnded = 0;
    const bool same = m_document && m_document->isBeingPlayed() && m_document.get() == setup.document.get();
    m_sameDocumentRestart = same ? 1 : 0;
    m_restartInProgress = same ? 1 : 0;
    StopPlayback(true);
    m_position.store(-1);

    TRetainPtr<IPlaybackDocument> document = setup.document;
    if ((setup.playFlags & 3) == 0)
        document = nullptr;
    else if (!document)
        document = TRetainPtr<IPlaybackDocument>(editors.activeAudioObject());
    m_document = document;

    if (setup.switchMasterSection && setup.followView && document.get() != editors.activeWaveViewDocument()) {
        if (SetMasterSectionPlaybackSwitch(true))
            m_masterSectionSwitch = 1;
    } else {
        m_masterSectionSwitch = 255;
    }

    const bool restarting = FindEngineScope<kRestartingPlayback_tag>() != nullptr;
    if (document) {
        m_startPosition = setup.startFrame >= 0 ? setup.startFrame : GetPlaybackOrCursorPosition(document.get(), nullptr);
        if (!restarting)
            m_anchorPosition = setup.anchorFrame >= 0 ? setup.anchorFrame : document->pendingAnchor(1, m_startPosition);
        storePlaySettings(document.get(), setup.playMode);
    } else {
        m_startPosition = 0;
        m_anchorPosition = 0;
    }

    m_format = setup.format;
    m_playFlags = setup.playFlags;
    m_streamerVariant = setup.streamerVariant;
    m_streamerValue = setup.playMode.streamerValue;
    m_streamerFlags = setup.streamerFlags;
    m_streamerMode = setup.streamerMode;

    TAudioQueueContext context(QueueOptionBit(EQueueOption::DeviceDriven));
    context.passValues[3] = m_playFlags;
    context.passValues[0] = setup.contextPassValue;
    if (setup.readMap)
        context.readMap = std::make_shared<TReadMapSystem>(*setup.readMap);

    const bool audioFile = document && document->documentType() == EDocumentType::Wave;
    if (audioFile) {
        const uint64_t muted = setup.mutedMaskGiven ? setup.mutedMask : document->mutedChannelMask(setup.channelSelection);
        document->setPlaybackAudibleMask(document->channelMask() & ~muted);
        context.mutedChannelMask = int64_t(muted);
        if (muted != 0 && document->audioFormat().channelLayout.channelCount == 2)
            context.mutedChannelWord = setup.channelValueGiven ? setup.channelValue : document->channelRouting();
    }
    if (document) {
        IEngineMasterSection* masterSection = engine ? engine->masterSection() : nullptr;
        if (masterSection) {
            if (TRetainPtr<SharedRecord> routing = masterSection->channelSelectorRoutingFor(document.get()))
                context.sharedRecord = routing;
        }
        document->timeBase(context.tempo, context.timeSignatureNumerator, context.timeSignatureDenominator,
                           context.frameRate);
    }
    if (setup.spectrumSettings) {
        context.sourceKind = setup.spectrumSettings->enabled ? 2 : 1;
        context.spectrumSettings = setup.spectrumSettings;
    } else if (!setup.alternativeSource && !setup.spontaneousAudio) {
        context.passValues[2] = setup.playMode.contextValue;
    }
    context.mediatorKey = document ? document->uniqueId() : 0;
    if (setup.spontaneousAudio)
        context.options |= QueueOptionBit(EQueueOption::SpontaneousAudio);
    if (document)
        document->clearPendingAnchor();
    if (bool(setup.spectrumSettings) != RealTimeSplitterActive().load() && engine && engine->playbackQueue())
        SuspendPlaybackQueue();

    if (EngineApplicationHooks().isDeviceLessMode() && audioFile) {
        TReadMapSystem system;
        BuildReadMap(system, document->markers(), document->markerTypeMask(), document->length(),
                     document->selection(), setup.playMode, m_anchorPosition, m_startPosition, -1, restarting, 0, false);
        device.setCurrentReadMapSystem(system);
    } else {
        device.triggerPlayback(context, setup.alternativeSource ? 1 : 0, setup.onTriggered);
    }
    if (engine)
        engine->setPendingStart(0);
}

// ---------------------------------------------------------------------------
// Commands

void GlobalStartPlayback(IPlaybackDocument* object, QObject* widget, TPlayRangeOptions options)
{
    (void)widget;
    AudioDeviceHooks().emitPlayStopCommand();
    PumpEventLoop("void __cdecl GlobalStartPlayback(class TAudioObject *,class XJ::QWidget *,class "
                  "TFlags<enum EPlayRangeOption>)",
                  2, QEventLoop::ExcludeUserInputEvents);
    IPlaybackHooks& editors = PlaybackHooks();
    if (options.testFlag(EPlayRangeOption::AtMouse)) {
        IPlaybackDocument* target = nullptr;
        int64_t frame = 0;
        if (editors.playTargetAtMouse(target, frame) && target) {
            TPlaybackRequest request(EPlaybackRequestKind::AtMouse, frame, 0);
            request.withView = true;
            target->play(request);
            if (target != object)
                editors.selectInFileGroup(target);
            return;
        }
    }
    if (object == nullptr)
        return;
    const EDocumentType type = object->documentType();
    if (type != EDocumentType::Wave && type != EDocumentType::AudioMontage)
        return;
    if (options.testFlag(EPlayRangeOption::Range)) {
        const TFrameRange range = editors.playRangeFor(object, options);
        if (range.first <= range.second) {
            object->play(TPlaybackRequest(EPlaybackRequestKind::Range, range.first, range.second - range.first + 1));
            return;
        }
    }
    TPlaybackRequest request(EPlaybackRequestKind::FromFrame, -1, 0);
    request.withView = type == EDocumentType::Wave;
    object->play(request);
}

bool WaitUntilPlaying()
{
    const int64_t start = ElapsedMilliseconds();
    while (!AudioDeviceHooks().isPlaying()) {
        if (ElapsedMilliseconds() - start >= 3000)
            break;
        QThread::msleep(20);
    }
    return AudioDeviceHooks().isPlaying();
}

QString MakePlayIdentityText(IPlaybackDocument* object, TFrameRange range, int32_t options)
{
    const QString path = object ? QDir::toNativeSeparators(object->filePath()) : QString();
    const int64_t id = object ? object->uniqueId() : 0;
    return QStringList{path, QString::number(id), QString::number(range.first), QString::number(range.second),
                       QString::number(options)}
        .join(QLatin1Char('-'));
}

QString MakePlayIdentityText(IPlaybackDocument* object, int64_t position, int32_t value)
{
    const QString path = object ? QDir::toNativeSeparators(object->filePath()) : QString();
    const int64_t id = object ? object->uniqueId() : 0;
    return QStringList{path, QString::number(id), QString::number(position), QString::number(value)}.join(
        QLatin1Char('-'));
}

bool ConnectPlaybackRemoteFeedback(QObject* mediator, QObject* receiver, const char* member)
{
    if (mediator == nullptr || receiver == nullptr || member == nullptr)
        return false;
    return bool(QObject::connect(mediator, SIGNAL(signalPlaybackStartOrStopped(bool)), receiver, member));
}

QString MakePlayIdentityText(const QString& path, int32_t value)
{
    return QDir::toNativeSeparators(path) + QLatin1Char('-') + QString::number(value);
}

#include "source/wave/wave_playback.h"

#include "source/wave/wave.h"
#include "source/wave/wave_options.h"

#include "source/audio_engine/hooks/master_section_state.h"
#include "source/audio_engine/playback/playback_request.h"
#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/audio_objects/playback_commands.h"

#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/doc_view_placement.h"

#include "foundation/tasks/task_scope.h"

#include <QtCore/QFileInfo>

#include <algorithm>

namespace {

TWavePlayRequestEntry& PlaybackRequestEntry()
{
    static TWavePlayRequestEntry entry;
    return entry;
}

TWavePlaybackViewLookup& PlaybackViewLookup()
{
    static TWavePlaybackViewLookup lookup;
    return lookup;
}

TPlaybackStopSuppressedQuery& PlaybackStopSuppressedQuery()
{
    static TPlaybackStopSuppressedQuery query;
    return query;
}

TWaveDocumentOpener& PlaybackDocumentOpener()
{
    static TWaveDocumentOpener opener;
    return opener;
}

void PlaybackHandToEngine(TPlaybackSetup& job)
{
    if (const TWavePlayRequestEntry& entry = PlaybackRequestEntry()) {
        entry(job);
        return;
    }
    if (TGlobalPlayback* playback = GlobalPlayback())
        playback->startPlayback(job);
}

// Inside these commands the caller's start is the start.
bool PlaybackCommandGivesStart()
{
    return IsTaskScopeOpen(PlayCommandScopeKey<kCommandPlayFromAnchor_tag>())
           || IsTaskScopeOpen(PlayCommandScopeKey<kCommandPlayTillAnchor_tag>())
           || IsTaskScopeOpen(PlayCommandScopeKey<kCommandPlayRange_tag>());
}

// Requests at a chosen frame or range keep their start (7 has no kind of
// its own here, and keeps it too).
bool PlaybackKeepsRequestStart(EPlaybackRequestKind kind)
{
    switch (int32_t(kind)) {
    case int32_t(EPlaybackRequestKind::AtMouse):
    case int32_t(EPlaybackRequestKind::Range):
    case 7:
    case int32_t(EPlaybackRequestKind::LoopRange):
        return true;
    default:
        return false;
    }
}

TRetainPtr<TWave> PlaybackOpenDocument(const QString& path)
{
    if (const TWaveDocumentOpener& opener = PlaybackDocumentOpener())
        return opener(path);
    TDocManager* manager = GetDocManager();
    if (!manager)
        return {};
    const TRetainPtr<TDocument> document = manager->openPath(nullptr, path, TDocViewPlacement());
    return TRetainPtr<TWave>(dynamic_cast<TWave*>(document.get()));
}

} // namespace

void SetWavePlayRequestEntry(TWavePlayRequestEntry entry)
{
    PlaybackRequestEntry() = std::move(entry);
}

void SetWavePlaybackViewLookup(TWavePlaybackViewLookup lookup)
{
    PlaybackViewLookup() = std::move(lookup);
}

void SetPlaybackStopSuppressedQuery(TPlaybackStopSuppressedQuery query)
{
    PlaybackStopSuppressedQuery() = std::move(query);
}

void SetWaveDocumentOpener(TWaveDocumentOpener opener)
{
    PlaybackDocumentOpener() = std::move(opener);
}

bool StartPlaybackWithSettings(TAudioObject& object, const TPlayModeSettings& settings)
{
    TPlaybackRequest request(EPlaybackRequestKind::FromFrame, -1, 0);
    request.playSettings = settings;
    request.updateRestartPosition = true;
    request.anchorMayReplaceStart = true;
    return object.startPlayback(request);
}

bool TWave::startPlayback(const TPlaybackRequest& request)
{
    // Kind 2 plays as kind 1, only never in a loop.
    const EPlaybackRequestKind kind =
        request.kind == EPlaybackRequestKind::FromCursorOnce ? EPlaybackRequestKind::FromCursor : request.kind;

    if (!hasViews())
        setCursor(editChannelMask(), 0, true, BUserAction(true));
    if (!m_playStartInitialised) {
        m_playStartPosition = cursorPosition();
        m_playStartInitialised = true;
    }

    int64_t start = request.start;
    if (request.anchorMayReplaceStart && !PlaybackCommandGivesStart() && !PlaybackKeepsRequestStart(request.kind))
        start = RestartPositionFor(*this, start, kRestartAny);
    if (start < 0)
        start = m_playStartPosition;
    const int64_t clampedStart = std::max<int64_t>(start, 0);

    const int64_t frames = length();
    if (frames == 0 && kind != EPlaybackRequestKind::RestartSource)
        return true; // nothing to play

    TPlaybackSetup job;
    job.document = TRetainPtr<IPlaybackDocument>(static_cast<IPlaybackDocument*>(this));
    job.playFlags = kPlayAudioFile;
    job.streamerVariant = request.variant;
    job.followView = request.withView ? 1 : 0;
    if (request.playSettings) {
        job.playMode = *request.playSettings;
    } else {
        job.playMode = playModeSettings();
        job.playMode.startMode = 1;
        job.playMode.stopMode = 1;
        job.playMode.startFrame = 0;
    }
    TPlayModeSettings& block = job.playMode;
    const TFrameRange selection = selectionRange();
    const bool selected = hasSelection();
    const auto setRestart = [this, &request](int64_t position) {
        if (request.updateRestartPosition) {
            m_playStartPosition = position;
            m_playStartInitialised = true;
        }
    };

    switch (kind) {
    case EPlaybackRequestKind::FromCursor: {
        const int64_t rate = audioFormat().sampleRate;
        // Within a quarter second of the end the cursor would play nothing audible.
        const int64_t cursor = cursorPosition();
        block.rangeStart = cursor >= frames - 1 - rate / 4 ? 0 : cursor;
        block.startMode = 0;
        const TTransportSettings* transport = transportSettings();
        if (request.kind == EPlaybackRequestKind::FromCursorOnce || !transport || !transport->looping) {
            block.stopMode = 1;
        } else {
            block.stopMode = selected ? 6 : 5;
            if (transport->loopCount > 1)
                block.loopCount = transport->loopCount - 1;
        }
        break;
    }
    case EPlaybackRequestKind::FormatOnly:
        job.document = nullptr;
        job.playFlags = kPlayStream;
        job.format = audioFormat();
        break;
    case EPlaybackRequestKind::AtMouse:
        if (clampedStart < frames) {
            block.rangeStart = clampedStart;
            block.startMode = 0;
            block.stopMode = 1;
            setRestart(clampedStart);
        }
        break;
    case EPlaybackRequestKind::Selection:
        if (selected)
            setRestart(selection.first);
        block.startMode = 3;
        block.stopMode = 3;
        break;
    case EPlaybackRequestKind::Range:
    case EPlaybackRequestKind::LoopRange:
        block.rangeStart = clampedStart;
        block.rangeEnd = clampedStart + request.length;
        block.startMode = 0;
        block.stopMode = kind == EPlaybackRequestKind::Range ? 0 : 8;
        setRestart(clampedStart);
        break;
    case EPlaybackRequestKind::Loop:
        block.rangeStart = selected ? selection.first : cursorPosition();
        block.startMode = 0;
        block.stopMode = selected ? 6 : 5;
        break;
    default:
        if (request.start >= 0) {
            block.rangeStart = start;
            block.startMode = 0;
        } else if (block.startMode == 1) {
            if (!isBeingPlayed() || HasRestartPosition(*this, kRestartAny)) {
                // The engine starts mode 1 at the continue position.
                job.anchorFrame = RestartPositionFor(*this, cursorPosition(), kRestartAny);
            } else {
                block.startMode = 0;
                block.rangeStart = GetPlaybackOrCursorPosition(this, nullptr, false);
            }
        }
        break;
    }

    job.startFrame = clampedStart;
    job.restartSource = kind == EPlaybackRequestKind::RestartSource ? 1 : 0;
    job.onTriggered = request.callback;
    if (request.readMap)
        job.readMap = request.readMap;
    if ((request.masterSectionChoice & 0xff00) != 0) {
        const uint8_t value = uint8_t(request.masterSectionChoice & 0xff);
        MasterSectionPlaybackSwitch().store(value == 0 ? 0 : 1);
    }
    PlaybackHandToEngine(job);
    return true;
}

void TWave::onPlaybackStopped(int64_t anchor, int64_t stopPosition, bool restarting, bool fromStopMessage,
                              bool returnToAnchor, bool keepCursor)
{
    if (const TPlaybackStopSuppressedQuery& suppressed = PlaybackStopSuppressedQuery(); suppressed && suppressed())
        return;
    // The restart position follows the stop, unless the stop returns to
    // where playback began or keeps the cursor.
    if (returnToAnchor && anchor >= 0) {
        m_playStartPosition = anchor;
        m_playStartInitialised = true;
    } else if (keepCursor) {
        m_playStartPosition = cursorPosition();
        m_playStartInitialised = true;
    } else if (stopPosition >= 0) {
        m_playStartPosition = stopPosition;
        m_playStartInitialised = true;
    }
    if (restarting)
        return;

    notify(kNotifyNoPlayPosition, -1, 0);
    setCursor(editChannelMask(), m_playStartPosition, true, BUserAction(false));

    IWavePlaybackView* view = nullptr;
    if (hasViews() && PlaybackViewLookup())
        view = PlaybackViewLookup()(*this);
    if (!view || !view->isMainViewVisible())
        return;
    const int64_t mainPosition = view->rememberedMainScrollPosition();
    if (fromStopMessage && mainPosition >= 0) {
        view->scrollMainControlTo(mainPosition);
        const int64_t overviewPosition = view->rememberedOverviewScrollPosition();
        if (overviewPosition >= 0)
            view->scrollOverviewControlTo(overviewPosition);
    } else if (Wave::Preferences().scrollOnPlay != 0 || !fromStopMessage) {
        view->bringCursorIntoView();
    }
    view->forgetRememberedScrollPositions();
}

bool PlayAudioFileRange(const QString& path, bool restartIfPlaying, TFrameRange range, int32_t flags,
                        uint16_t masterSectionChoice)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    TAudioObject* playing = PlayingAudioObject();
    if (playing && !restartIfPlaying && playing->isBeingPlayed()
        && QFileInfo(playing->TDocument::filePath()) == QFileInfo(path))
        return true;
    StopPlayback(false);

    bool opened = false;
    if (!OpenOrReuseAudioFile(nullptr, path, &opened, TReuseOptions()))
        return false;
    const TRetainPtr<TWave> wave = PlaybackOpenDocument(path);
    if (!wave)
        return false;
    const int64_t frames = wave->length();
    if (frames <= 0)
        return true;

    TPlaybackRequest request(EPlaybackRequestKind::FromCursorOnce, 0, 0);
    // kNoPlayRange (a negative first frame) gives no range.
    if (range.first >= 0 && range.first <= range.second) {
        const TFrameRange adjusted{std::max<int64_t>(range.first, 0), std::min(range.second, frames - 1)};
        if (adjusted.first <= adjusted.second) {
            if (flags & kPlayFileRangeWithLength)
                request = TPlaybackRequest(EPlaybackRequestKind::Range, adjusted.first,
                                           adjusted.second - adjusted.first + 1);
            else
                request = TPlaybackRequest(EPlaybackRequestKind::AtMouse, adjusted.first, 0);
        }
    }
    request.masterSectionChoice = masterSectionChoice;
    return wave->startPlayback(request);
}

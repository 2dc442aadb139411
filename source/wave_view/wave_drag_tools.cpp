#include "source/wave_view/wave_drag_tools.h"

#include "source/audio_engine/playback/global_playback.h"
#include "source/audio_engine/playback/playback_request.h"
#include "source/audio_objects/audio_region.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_rendering.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_lanes.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_view.h"
#include "source/wave_view/wave_view_snapshot.h"
#include "source/wave_view/wave_zoom_factors.h"

#include "foundation/folders/folder_contents.h"
#include "foundation/folders/temp_folders.h"
#include "foundation/paths/path.h"
#include "foundation/system/elapsed_time.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/docking/drag_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

constexpr int kWaveDragToolsDelayMs = 500;
const QString kWaveDragToolsExportFormat = QStringLiteral("Korvane/WaveAudioExport");

TDragWaveSelectionAction::TDragRunner& WaveDragToolsRunner()
{
    static TDragWaveSelectionAction::TDragRunner runner;
    return runner;
}


void WaveDragToolsSeek(TWave& wave, int64_t position)
{
    if (const auto& seek = WaveMouseToolHooks().seekPlayback) {
        seek(wave, position);
        return;
    }
    RestartPlaybackAt(position, &wave);
}

void WaveDragToolsStop()
{
    if (const auto& stop = WaveMouseToolHooks().stopPlayback) {
        stop();
        return;
    }
    StopPlayback(false);
}

std::optional<int64_t> WaveDragToolsGridLine(TWaveScene& scene, int64_t position, bool after)
{
    if (const auto& grid = WaveMouseToolHooks().rulerGridLine)
        return grid(scene, position, after);
    std::optional<int64_t> best;
    for (int x : scene.gridPositions()) {
        const int64_t frame = scene.xToFrame(x);
        if (after ? (frame > position && (!best || frame < *best)) : (frame <= position && (!best || frame > *best)))
            best = frame;
    }
    return best;
}

// The active tool of the window the scene is in (0 range selection).
int32_t WaveDragToolsActiveTool(const TWaveScene* scene)
{
    return scene && scene->control() ? scene->control()->effectiveTool() : 0;
}

} // namespace

// ---- TDragWaveSelectionAction

QString TDragWaveSelectionAction::dragOutFolder()
{
    // One per process: another running copy keeps its own files.
    return QDir(DefaultTempFolder().toSystemPath())
        .filePath(QStringLiteral("DragOut-%1").arg(QCoreApplication::applicationPid()));
}

QString TDragWaveSelectionAction::prepareDragOutFolder()
{
    static bool cleanupInstalled = false;
    if (!cleanupInstalled && QCoreApplication::instance()) {
        cleanupInstalled = true;
        qAddPostRoutine(&TDragWaveSelectionAction::removeDragOutFiles);
    }
    const QString folder = dragOutFolder();
    QDir dir(folder);
    if (dir.exists()) {
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            dir.remove(name);
    } else {
        QDir().mkpath(folder);
    }
    return folder;
}

void TDragWaveSelectionAction::removeDragOutFiles()
{
    QDir(dragOutFolder()).removeRecursively();
}

void TDragWaveSelectionAction::setDragRunner(TDragRunner runner)
{
    WaveDragToolsRunner() = std::move(runner);
}

QMimeData* TDragWaveSelectionAction::createMimeData(TWave& document, const QString& temporaryFolder)
{
    if (!document.hasSelection())
        return nullptr;
    const TFrameRange selection = document.selectionRange();
    const uint64_t channels = document.editChannelMask();
    // The exported-audio clipboard offers its files as they are.
    const QMimeData* clipboard = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr;
    if (clipboard && clipboard->hasFormat(kWaveDragToolsExportFormat)) {
        auto* mime = new QMimeData;
        mime->setUrls(clipboard->urls());
        mime->setData(kWaveDragToolsExportFormat, QByteArray());
        return mime;
    }
    // Receivers get a local file of the selected audio.
    const TSamplePattern pattern = document.audioFormat();
    TAudioFileFormatConfig format;
    format.sampleRate = pattern.sampleRate;
    format.bitDepth = pattern.signedBitDepth();
    format.fileExt = "wav";
    const QString baseName = QFileInfo(document.titleText()).completeBaseName();
    const QString path =
        GetTempFilePath(TPath(temporaryFolder), baseName.isEmpty() ? QStringLiteral("Audio") : baseName, u".wav")
            .toSystemPath();
    try {
        WriteWaveRange(document, selection, channels, format, path, nullptr);
    } catch (const TException& error) {
        RaiseExceptionFrom(TErrorPolicy{true}, error);
        return nullptr;
    }
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(path)});
    const bool whole = selection.first == 0 && selection.second == document.length() - 1;
    const TAudioRegion region(document.titleText(), TAudioRange(selection, channels), whole, 11);
    PutAudioRegion(mime, document.TDocument::filePath(), region);
    return mime;
}

TDragWaveSelectionAction::TDragWaveSelectionAction(TWaveScene* scene, const QPoint& press, const TWaveHitInfo& hit,
                                                   Qt::KeyboardModifiers modifiers)
    : TMouseAction(press, -1)
    , m_document(scene ? scene->document() : nullptr)
    , m_scene(scene)
    , m_pressFlags(hit.flags)
    , m_pressHit(hit)
    , m_pressModifiers(modifiers)
    , m_activeTool(WaveDragToolsActiveTool(scene))
{
}

TDragWaveSelectionAction::~TDragWaveSelectionAction() = default;

void TDragWaveSelectionAction::onStart(int reason)
{
    Q_UNUSED(reason);
    TWave* wave = m_document.data();
    TWaveScene* scene = m_scene.data();
    if (!wave || !scene || !wave->hasSelection())
        return;
    const TFrameRange selection = wave->selectionRange();
    m_dragRange = {selection.first, selection.second};
    m_dragStarted = true;
    QMimeData* mime = createMimeData(*wave, prepareDragOutFolder());
    if (!mime)
        return;
    // The picture: the scene's columns of the range over the lanes of its channels.
    QPixmap picture;
    const TPixelSpan columns = scene->rangeToXSpan(m_dragRange.first, m_dragRange.second);
    std::vector<std::pair<int32_t, int32_t>> spans;
    scene->zoning().laneSpansForMask(wave->editChannelMask(), spans);
    if (!spans.empty() && columns.last >= columns.first) {
        const QRect area(QPoint(int(columns.first), spans.front().first),
                         QPoint(int(columns.last), spans.back().second));
        picture = scene->grab(area);
    }
    auto* drag = new TDrag(TDragImage(scene, picture, 0.3), mime);
    const QPointer<TDragWaveSelectionAction> self(this);
    if (const TDragRunner& runner = WaveDragToolsRunner())
        runner(*drag);
    else
        ExecDrag(drag, Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    drag->deleteLater();
    if (self)
        finishNow();
}

void TDragWaveSelectionAction::onMove()
{
    if (isDragging() && !isWaitingForClick() && m_dragRange.second >= m_dragRange.first)
        WaveToolBeginAutoScroll(m_scene.data(), false);
}

int TDragWaveSelectionAction::onRelease()
{
    if (wasDragging() || m_dragStarted) {
        WaveToolEndAutoScroll(m_scene.data());
        return kEnd;
    }
    TWaveScene* scene = m_scene.data();
    if (!scene)
        return kEnd;
    // A plain click in the selection acts as a click of the range tool.
    TWaveHitInfo hit = m_pressHit;
    hit.flags = m_pressFlags;
    setSuccessor(new TSelectWaveRangeAction(scene, pressPosition(), hit, m_pressModifiers,
                                            m_activeTool == 2 ? 2 : 0));
    return kHandOver;
}

// ---- TMoveWaveSelectionAction

TMoveWaveSelectionAction::TMoveWaveSelectionAction(TWaveScene* scene, const QPoint& press, const TWaveHitInfo& hit,
                                                   Qt::KeyboardModifiers modifiers)
    : TMouseAction(press, 0)
    , TWaveMagneticAction(WaveToolSnapScene(scene), false, false)
    , m_scene(scene)
    , m_document(scene ? scene->document() : nullptr)
{
    Q_UNUSED(modifiers);
    if (TWave* wave = m_document.data()) {
        if (wave->hasSelection()) {
            const TFrameRange selection = wave->selectionRange();
            m_startRange = {selection.first, selection.second};
        }
        m_startMask = wave->editChannelMask();
    }
    if (scene)
        m_pressSample = scene->xToFrame(press.x());
    m_pressLane = int8_t(std::clamp(hit.channel, 0, 127));
    if (TWaveToolSnapScene* snapScene = WaveToolSnapScene(scene))
        snapScene->markRange(m_startRange);
}

TMoveWaveSelectionAction::~TMoveWaveSelectionAction() = default;

void TMoveWaveSelectionAction::onStart(int reason)
{
    Q_UNUSED(reason);
    WaveToolBeginAutoScroll(m_scene.data(), false);
}

void TMoveWaveSelectionAction::onMove()
{
    TWave* wave = m_document.data();
    TWaveScene* scene = m_scene.data();
    if (!wave || !scene || !isDragging() || m_startRange.second < m_startRange.first)
        return;
    const int64_t length = wave->length();
    const int32_t count = std::min(64, WaveToolChannelCount(*wave));
    // Channels: the block moves by the lanes travelled, inside the file.
    uint64_t mask = m_startMask;
    const TWaveHitInfo hit = scene->hitTest(currentPosition());
    if (hit.channel >= 0 && m_startMask != 0 && count > 0) {
        const int32_t lowest = std::countr_zero(m_startMask);
        const int32_t highest = 63 - std::countl_zero(m_startMask);
        const int32_t shift = std::clamp(hit.channel - int32_t(m_pressLane), -lowest, count - 1 - highest);
        mask = shift >= 0 ? m_startMask << shift : m_startMask >> -shift;
    }
    // Time.
    const int64_t span = m_startRange.second - m_startRange.first;
    const int64_t delta = scene->xToFrame(currentPosition().x()) - m_pressSample;
    TAudioRange::TRange range{m_startRange.first + delta, m_startRange.second + delta};
    bool snapped = false;
    if (range.first < 0) {
        range = {0, span};
    } else if (range.second >= length) {
        range = {length - 1 - span, length - 1};
    } else if (scene->snapAllowed()) {
        const int64_t startX = scene->frameToX(range.first, TWaveScene::kClampWide);
        const int64_t endX = scene->frameToX(range.second + 1, TWaveScene::kClampWide);
        const auto inside = [scene](int64_t x) { return x >= 0 && x < scene->width(); };
        TMagnetKinds allowed = MagnetTargetsOfDraggedKind(EMagnetKind::LeftSelectionEdge)
                               | MagnetTargetsOfDraggedKind(EMagnetKind::RightSelectionEdge);
        // The selection's own edges move with it.
        allowed &= ~(TMagnetKinds(EMagnetKind::LeftSelectionEdge) | EMagnetKind::RightSelectionEdge);
        const TWaveMagnetArray& magnets = WaveToolSnapScene(scene)->magnets();
        std::optional<TMagnetMatch> match;
        const TMagnetQuery startQuery{EMagnetKind::LeftSelectionEdge, int32_t(startX)};
        const TMagnetQuery endQuery{EMagnetKind::RightSelectionEdge, int32_t(endX)};
        if (inside(startX) && inside(endX)) {
            match = magnets.findBest(startQuery, endQuery, nullptr, hit.channel, allowed);
        } else if (inside(endX)) {
            match = magnets.findBest(endQuery, nullptr, hit.channel, allowed);
            if (match)
                match->query = 1;
        } else if (inside(startX)) {
            match = magnets.findBest(startQuery, nullptr, hit.channel, allowed);
            if (match)
                match->query = 0;
        }
        if (match) {
            const bool endEdge = match->query == 1;
            const int64_t edge = endEdge ? range.second + 1 : range.first;
            const QPoint pointer(int32_t(endEdge ? endX : startX), currentPosition().y());
            const QRect lane = scene->zoning().laneRect(hit.channel >= 0 ? scene->zoning().channelToLane(hit.channel)
                                                                         : -1,
                                                        false);
            const int64_t position = snapPosition(pointer, &match->magnet, endEdge, lane, 0, true);
            range.first += position - edge;
            range.second += position - edge;
            snapped = true;
        }
    }
    const TFrameRange current = wave->selectionRange();
    if (range.first != current.first || range.second != current.second || mask != wave->editChannelMask()) {
        wave->setSelectedRange(range, mask, BUserAction(true));
        if (TWaveToolSnapScene* snapScene = WaveToolSnapScene(scene))
            snapScene->markRange(range);
    }
    if (!snapped) {
        hideFeedback(true);
        if (TWaveToolSnapScene* snapScene = WaveToolSnapScene(scene))
            snapScene->clearMarks();
    }
}

void TMoveWaveSelectionAction::onHoldTimeout()
{
    TWave* wave = m_document.data();
    if (wave && wave->hasSelection()) {
        if (TWaveToolSnapScene* snapScene = WaveToolSnapScene(m_scene.data()))
            snapScene->markRange(wave->selectionRange());
    }
}

int TMoveWaveSelectionAction::onRelease()
{
    TWave* wave = m_document.data();
    TWaveScene* scene = m_scene.data();
    WaveToolEndAutoScroll(scene);
    if (wave && WaveToolIsBeingPlayed(*wave)) {
        const TFrameRange selection = wave->selectionRange();
        if (TAudioRange::TRange(selection.first, selection.second) != m_startRange)
            OnSelectionChangedWhilePlaying(wave);
    }
    hideFeedback(false);
    if (TWaveToolSnapScene* snapScene = WaveToolSnapScene(scene))
        snapScene->clearMarks();
    return kEnd;
}

// ---- TWaveVerticalSelectionAction

TWaveVerticalSelectionAction::TWaveVerticalSelectionAction(TWaveScene* scene, const QPoint& press,
                                                           const TWaveHitInfo& hit, Qt::KeyboardModifiers modifiers)
    : TMouseAction(press, 0)
    , m_scene(scene)
    , m_resize((modifiers & Qt::ShiftModifier) && (modifiers & Qt::ControlModifier) ? 0 : 1)
    , m_edge((hit.flags & kHitChannelBottom) && !(hit.flags & kHitChannelTop) ? kBottomEdge : kTopEdge)
{
    if (const TWave* wave = scene ? scene->document() : nullptr) {
        const TFrameRange selection = wave->selectionRange();
        m_range = {selection.first, selection.second};
        m_mask = wave->editChannelMask();
    }
}

TWaveVerticalSelectionAction::~TWaveVerticalSelectionAction() = default;

void TWaveVerticalSelectionAction::onMove()
{
    TWaveScene* scene = m_scene.data();
    TWave* wave = scene ? scene->document() : nullptr;
    if (!wave || !isDragging() || m_mask == 0)
        return;
    const int32_t lane = scene->hitTest(currentPosition()).channel;
    const int32_t count = std::min(64, WaveToolChannelCount(*wave));
    if (lane < 0 || count <= 0)
        return;
    int32_t first = std::countr_zero(m_mask);
    int32_t last = 63 - std::countl_zero(m_mask);
    if (m_resize) {
        if (m_edge == kTopEdge)
            first = lane;
        else
            last = lane;
        if (first > last) {
            std::swap(first, last);
            m_edge = m_edge == kTopEdge ? kBottomEdge : kTopEdge;
        }
    } else {
        const int32_t size = std::popcount(m_mask);
        if (size >= count) {
            first = 0;
            last = count - 1;
        } else {
            first = std::min(lane, count - size);
            last = first + size - 1;
        }
    }
    const uint64_t mask = WaveToolChannelSpan(first, last);
    m_mask = mask;
    if (mask != wave->editChannelMask())
        wave->setSelectedRange(m_range, mask, BUserAction(true));
}

int TWaveVerticalSelectionAction::onRelease()
{
    return kEnd;
}

// ---- TPlayToolAction

TPlayToolAction::TPlayToolAction(TWaveScene* scene, const QPoint& press, const TWaveHitInfo& hit,
                                 Qt::KeyboardModifiers modifiers)
    : TMouseAction(press, 0)
    , m_document(scene ? scene->document() : nullptr)
    , m_scene(scene)
    , m_savedFollowMode(TWaveScene::takeScrollOnPlay())
{
    Q_UNUSED(modifiers);
    TWave* wave = m_document.data();
    if (!wave || !scene)
        return;
    m_pressSample = scene->xToFrame(press.x());
    // The channels to hear: the lane's channel, or one or both of a pair.
    uint64_t playing = wave->channelMask();
    int32_t pairPart = 0;
    if (hit.channel >= 0) {
        if (hit.groupSize() == 2) {
            const int32_t first = hit.groupFirstChannel();
            pairPart = WavePairPart(hit.flags, 2);
            playing = pairPart == 1 ? WaveToolChannelSpan(first, first)
                      : pairPart == 2 ? WaveToolChannelSpan(first + 1, first + 1)
                                      : WaveToolChannelSpan(first, first + 1);
        } else {
            playing = WaveToolChannelSpan(hit.channel, hit.channel);
        }
    }
    const uint64_t muted = wave->channelMask() & ~playing;
    const int32_t channelMode = scene->control() && (pairPart == 1 || pairPart == 2)
                                    ? scene->control()->mixedChannelIndex(pairPart)
                                    : 0;
    TPlaybackRequest request(EPlaybackRequestKind::AtMouse, m_pressSample, 0);
    request.anchorMayReplaceStart = false;
    wave->startPlayback(request);
    wave->sendMutedChannelsToPlayback(muted, channelMode);
    m_mutedChannels = muted;
    m_channelMode = channelMode;
}

TPlayToolAction::~TPlayToolAction()
{
    TWaveScene::setScrollOnPlay(m_savedFollowMode);
}

int TPlayToolAction::onRelease()
{
    WaveDragToolsStop();
    if (TWave* wave = m_document.data(); wave && m_moveCursorOnRelease)
        wave->setCursorPosition(m_pressSample);
    return kEnd;
}

// ---- TWaveTimeRulerMouseAction

TWaveTimeRulerMouseAction::TWaveTimeRulerMouseAction(TWaveScene* scene, const QPoint& press, const TWaveHitInfo& hit,
                                                     Qt::KeyboardModifiers modifiers)
    : TMouseAction(press, 0)
    , TWaveMagneticAction(WaveToolSnapScene(scene), false, false)
    , m_document(scene ? scene->document() : nullptr)
    , m_scene(scene)
    , m_pressTime(ElapsedMilliseconds())
    , m_savedFollowMode(TWaveScene::takeScrollOnPlay())
{
    Q_UNUSED(hit);
    Q_UNUSED(modifiers);
    TWave* wave = m_document.data();
    if (!wave || !scene)
        return;
    // One navigation step while the tool lives; ended only while the control lives.
    if (TWaveControl* control = scene->control()) {
        m_navigationControl = control;
        WaveSnapshot::beginNavigationStep(*control, false, false);
    }
    const QRect band = scene->zoning().rulerBandRect();
    m_zoomBand = {band.top(), band.bottom(), scene->samplesPerPixel()};
    const int64_t position = scene->xToFrame(press.x());
    if (WaveDragToolsActiveTool(scene) == 1) {
        TPlaybackRequest request(EPlaybackRequestKind::AtMouse, position, 0);
        request.anchorMayReplaceStart = false;
        wave->startPlayback(request);
        m_startedPlayback = true;
        startScrubbing(position);
        WaveToolInstallCursor(overrideCursors(), TWaveHitCursor::named("play_from 32").cursor());
    } else {
        WaveToolInstallCursor(overrideCursors(), QCursor(Qt::SizeAllCursor));
        if (WaveToolPlaybackRunning() && !Wave::Preferences().scrubberOnlyForPlayTool)
            startScrubbing(position);
    }
    startHoldTimer(kWaveDragToolsDelayMs);
}

TWaveTimeRulerMouseAction::~TWaveTimeRulerMouseAction()
{
    if (TWaveControl* control = m_navigationControl.data()) {
        try {
            WaveSnapshot::endNavigationStep(*control);
        } catch (...) {
            // A step that cannot be recorded is lost, not the view.
        }
    }
    TWaveScene::setScrollOnPlay(m_savedFollowMode);
}

void TWaveTimeRulerMouseAction::startScrubbing(int64_t position)
{
    m_scrubbing = true;
    startAutoTimer(std::max(1, Wave::Preferences().scrubberDelayMs));
    m_pendingSeek = position;
}

bool TWaveTimeRulerMouseAction::inTwoLevelRuler() const
{
    const TWaveScene* scene = m_scene.data();
    if (!scene || scene->hitInputs().timeRulerHeightMode != 2)
        return false;
    return scene->zoning().timeRulerRect().contains(currentPosition());
}

void TWaveTimeRulerMouseAction::fitVerticalZoom()
{
    if (TWaveControl* control = m_scene ? m_scene->control() : nullptr)
        control->fitVerticalZoom();
}

void TWaveTimeRulerMouseAction::onTimer()
{
    TWave* wave = m_document.data();
    if (!wave || m_seekingOff || m_pendingSeek < 0)
        return;
    const int64_t now = ElapsedMilliseconds();
    if (now - m_lastSeekTime < Wave::Preferences().scrubberDelayMs)
        return;
    if (m_pendingSeek != m_lastSeek) {
        WaveDragToolsSeek(*wave, m_pendingSeek);
        m_lastSeek = m_pendingSeek;
        m_lastSeekTime = now;
    }
    m_pendingSeek = -1;
}

void TWaveTimeRulerMouseAction::onPress()
{
    TWave* wave = m_document.data();
    TWaveScene* scene = m_scene.data();
    if (!wave || !scene)
        return;
    const int64_t position = scene->xToFrame(currentPosition().x());
    if (clickCount() == 1) {
        if (m_startedPlayback)
            return;
        TPlaybackRequest request(EPlaybackRequestKind::FromFrame, wave->cursorPosition(), 0);
        request.anchorMayReplaceStart = false;
        wave->startPlayback(request);
        m_startedPlayback = true;
        m_seekingOff = true;
        cancel();
        return;
    }
    const bool running = WaveToolPlaybackRunning();
    if (!running || WaveToolIsBeingPlayed(*wave)) {
        wave->setCursor(wave->editChannelMask(), position, true, BUserAction(true));
        if (TWaveControl* control = scene->control())
            control->scrollToShow(position, 0);
    } else if (!m_startedPlayback) {
        TPlaybackRequest request(EPlaybackRequestKind::FromFrame, position, 0);
        request.anchorMayReplaceStart = false;
        wave->startPlayback(request);
        m_startedPlayback = true;
        m_seekingOff = true;
    }
}

void TWaveTimeRulerMouseAction::onMove()
{
    TWave* wave = m_document.data();
    TWaveScene* scene = m_scene.data();
    if (!wave || !scene)
        return;
    WaveToolBeginAutoScroll(scene, true);
    const QPoint pointer = currentPosition();
    if (!inTwoLevelRuler()) {
        double zoom = WaveVerticalDragZoom(m_zoomBand.top, m_zoomBand.bottom, m_zoomBand.zoom, pointer.y());
        zoom = ClampZoomFactor(zoom, scene->displayExtent(), scene->width());
        if (zoom != scene->samplesPerPixel()) {
            const int64_t cursor = wave->cursorPosition();
            scene->zoomTo(zoom, cursor, int32_t(scene->frameToX(cursor, TWaveScene::kClampWide)), false);
        }
    }
    if (modifiers() & Qt::ShiftModifier) {
        if (TWaveControl* control = scene->control())
            control->scrollToShow(wave->cursorPosition(), 0);
        return;
    }
    int64_t position = scene->xToFrame(pointer.x());
    if (scene->snapAllowed()) {
        const TWaveHitInfo hit = scene->hitTest(pointer);
        const int64_t snapped =
            WaveToolSnap(*this, *scene, pointer, EMagnetKind::Cursor, false, hit.channel, nullptr, false);
        if (isSnapped())
            position = snapped;
    }
    wave->setCursor(wave->editChannelMask(), position, true, BUserAction(true));
    if (wantsKey(Qt::Key_Y))
        scene->detectAndShowAudioCuePointsAt(position);
    if (scene->control())
        scene->control()->scrollToShow(position, 0);
    m_pendingSeek = position;
    if (modifiers() & Qt::ControlModifier)
        fitVerticalZoom();
}

void TWaveTimeRulerMouseAction::onModifierKey(int key, bool pressed)
{
    if (key == Qt::Key_Control && pressed) {
        fitVerticalZoom();
    } else if (key == Qt::Key_Shift) {
        if (pressed)
            WaveToolInstallCursor(overrideCursors(), QCursor(Qt::SizeVerCursor));
        else
            WaveToolInstallCursor(overrideCursors(), QCursor(m_startedPlayback ? Qt::ArrowCursor
                                                                                    : Qt::SizeAllCursor));
    }
}

bool TWaveTimeRulerMouseAction::wantsKey(int key) const
{
    if (key != Qt::Key_Y || !m_scene)
        return false;
    const auto& option = WaveMouseToolHooks().cuePointOption;
    const Wave::TPreferences& preferences = Wave::Preferences();
    return option && option("d2") && preferences.useWaveUserMagnets && (preferences.magnetFlags & 0x18000) != 0;
}

void TWaveTimeRulerMouseAction::onKey(int key)
{
    if (key == Qt::Key_Y && m_scene && m_document)
        m_scene->toggleCuePointsAt(m_document->cursorPosition());
}

int TWaveTimeRulerMouseAction::onRelease()
{
    // A gesture kept for a further click ends without acting again.
    if (isWaitingForClick())
        return kEnd;
    TWave* wave = m_document.data();
    TWaveScene* scene = m_scene.data();
    if (!wave || !scene)
        return kEnd;
    WaveToolEndAutoScroll(scene);
    hideFeedback(false);
    overrideCursors().pop();
    const bool dragged = wasDragging();
    const bool inRuler = scene->zoning().timeRulerRect().contains(currentPosition());
    int64_t position = scene->xToFrame(currentPosition().x());
    if (!dragged || inRuler) {
        if (isSnapped())
            position = TWaveMagneticAction::position();
        wave->setCursor(wave->editChannelMask(), position, true, BUserAction(true));
    }
    if (WaveToolPlaybackRunning() && (!m_startedPlayback || dragged)) {
        if (Wave::Preferences().stopAfterPlaybackScrub && m_lastSeek >= 0) {
            WaveDragToolsStop();
            wave->setCursor(wave->editChannelMask(), m_lastSeek, true, BUserAction(true));
        } else if (position != m_lastSeek) {
            if (WaveToolIsBeingPlayed(*wave)) {
                if (m_pendingSeek >= 0) {
                    WaveDragToolsSeek(*wave, m_pendingSeek);
                    m_lastSeek = m_pendingSeek;
                    m_pendingSeek = -1;
                }
            } else {
                TPlaybackRequest request(EPlaybackRequestKind::FromFrame, position, 0);
                request.anchorMayReplaceStart = false;
                wave->startPlayback(request);
                if (ElapsedMilliseconds() - m_pressTime >= 500)
                    wave->setLastPlayPosition(position);
                m_startedPlayback = true;
            }
        }
    }
    int result = kEnd;
    if (!dragged || inRuler)
        result = clickCount() == 0 ? kKeepWaiting : kEnd;
    scene->clearCuePoints(false);
    if (const auto& clear = WaveMouseToolHooks().clearStatusHint)
        clear();
    return result;
}

// ---- TWaveTimeQuantizedSelection

TWaveTimeQuantizedSelection::TWaveTimeQuantizedSelection(TWaveScene* scene, const QPoint& press,
                                                         const TWaveHitInfo& hit, Qt::KeyboardModifiers modifiers)
    : TMouseAction(press, -1)
    , m_scene(scene)
    , m_document(scene ? scene->document() : nullptr)
{
    Q_UNUSED(hit);
    Q_UNUSED(modifiers);
}

TWaveTimeQuantizedSelection::~TWaveTimeQuantizedSelection() = default;

void TWaveTimeQuantizedSelection::apply(TAudioRange::TRange range)
{
    TWave* wave = m_document.data();
    if (!wave || range.second < range.first)
        return;
    wave->setSelectedRange(range, wave->editChannelMask(), BUserAction(true));
    wave->setCursor(wave->editChannelMask(), m_leftward ? range.first : range.second + 1, true, BUserAction(true));
}

void TWaveTimeQuantizedSelection::onStart(int reason)
{
    Q_UNUSED(reason);
    TWaveScene* scene = m_scene.data();
    if (!scene || !m_document)
        return;
    const int64_t a = scene->xToFrame(pressPosition().x());
    const int64_t b = scene->xToFrame(currentPosition().x());
    m_leftward = b < a;
    const std::optional<int64_t> start = WaveDragToolsGridLine(*scene, std::min(a, b), false);
    const std::optional<int64_t> end = WaveDragToolsGridLine(*scene, std::max(a, b), true);
    if (!start || !end)
        return;
    m_baseRange = {*start, *end - 1};
    apply(m_baseRange);
}

void TWaveTimeQuantizedSelection::onMove()
{
    TWaveScene* scene = m_scene.data();
    if (!scene || !isDragging() || m_baseRange.second < m_baseRange.first)
        return;
    const int64_t p = scene->xToFrame(currentPosition().x());
    m_leftward = p <= m_baseRange.second;
    TAudioRange::TRange range{0, -1};
    if (!m_leftward) {
        if (const std::optional<int64_t> end = WaveDragToolsGridLine(*scene, p, true))
            range = {m_baseRange.first, *end - 1};
    } else if (const std::optional<int64_t> start = WaveDragToolsGridLine(*scene, p, false)) {
        range = {*start, m_baseRange.second};
    }
    apply(range);
}

int TWaveTimeQuantizedSelection::onRelease()
{
    return kEnd;
}

// ---- TSlideWaveAction

TSlideWaveAction::TSlideWaveAction(TWaveScene* scene, const QPoint& press, const TWaveHitInfo& hit,
                                   Qt::KeyboardModifiers modifiers)
    : TMouseAction(press, 3)
    , m_markerId(hit.marker ? hit.marker->id() : 0)
    , m_pressFlags(hit.flags)
    , m_scene(scene)
    , m_startFirst(scene ? scene->firstVisibleFrame() : 0)
{
    Q_UNUSED(modifiers);
}

TSlideWaveAction::~TSlideWaveAction() = default;

void TSlideWaveAction::onPress()
{
    TWaveScene* scene = m_scene.data();
    TWaveControl* control = scene ? scene->control() : nullptr;
    if (!control || clickCount() != 1 || button() != Qt::MiddleButton)
        return;
    if (control->verticalZoomFactor() == 1.0)
        control->fitVerticalZoom();
    else
        control->setVerticalZoom(1.0);
}

void TSlideWaveAction::onMove()
{
    TWaveScene* scene = m_scene.data();
    if (!scene || !isDragging())
        return;
    const int32_t dx = currentPosition().x() - pressPosition().x();
    const int64_t frames = int64_t(std::llround(double(dx) * scene->samplesPerPixel()));
    const int64_t first = std::max<int64_t>(0, m_startFirst - frames);
    const int64_t visible = scene->lastVisibleFrame() - scene->firstVisibleFrame();
    if (first != scene->firstVisibleFrame())
        scene->setVisibleRange(first, first + visible, false);
}

int TSlideWaveAction::onRelease()
{
    // A gesture kept for a further click ends without acting again.
    if (isWaitingForClick())
        return kEnd;
    TWaveScene* scene = m_scene.data();
    TWave* wave = scene ? scene->document() : nullptr;
    const bool markerExists = wave && m_markerId != 0 && wave->rawMarkers()
                              && bool(wave->rawMarkers()->findById(m_markerId));
    if ((m_pressFlags & kHitOtherMarker) && markerExists) {
        if (clickCount() >= 1) {
            if (modifiers() & Qt::ControlModifier)
                emit wave->signalMarkerCommentRequest(m_markerId);
            else
                scene->renameMarker(wave, m_markerId);
            return kEnd;
        }
        return kKeepWaiting;
    }
    return clickCount();
}

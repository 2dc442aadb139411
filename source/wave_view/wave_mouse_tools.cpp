#include "source/wave_view/wave_mouse_tools.h"

#include "source/audio_engine/hooks/device_hooks.h"
#include "source/audio_engine/playback/global_playback.h"
#include "source/audio_engine/playback/playback_request.h"
#include "source/audio_objects/playback_commands.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"
#include "source/wave_view/display_types.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_lanes.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_view.h"
#include "source/wave_view/wave_zoom_factors.h"

#include "foundation/files/memory_file.h"
#include "foundation/system/exception.h"
#include "foundation/tasks/task_scope.h"
#include "lib.qtx/source/widgets/rubber_band.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kWaveMouseToolsDelayMs = 500;

uint64_t WaveMouseToolsChannelBit(int32_t channel)
{
    return channel >= 0 && channel < 64 ? uint64_t(1) << channel : 0;
}

TWaveView* WaveMouseToolsWindow(const TWaveScene* scene)
{
    return scene && scene->control() ? scene->control()->waveView() : nullptr;
}

// A press x as a start boundary (rounded down) or an end boundary (rounded up).
int64_t WaveMouseToolsStartBoundary(const TWaveScene& scene, int64_t x)
{
    return scene.xToFrame(x);
}

int64_t WaveMouseToolsEndBoundary(const TWaveScene& scene, int64_t x)
{
    const TWaveSceneZoom& zoom = scene.zoom();
    if (zoom.zoomedIn()) {
        const int64_t p = zoom.pixelsPerSample;
        const int64_t columns = std::max<int64_t>(0, x);
        return scene.firstVisibleFrame() + (columns + p - 1) / p;
    }
    return scene.xToFrameEnd(x) + 1;
}

// Whether the range tool, the cursor drag or the ruler tool show the cue
// points around the cursor; option names the tool's detector switch.
bool WaveMouseToolsCuePointsWanted(const TWaveScene& scene, const char* option)
{
    const int32_t type = scene.displayType();
    if (type != kWaveformDisplay && type != kRainbowDisplay)
        return false;
    const Wave::TPreferences& preferences = Wave::Preferences();
    if (!preferences.useWaveUserMagnets || (preferences.magnetFlags & (0x8000 | 0x10000)) == 0)
        return false;
    const auto& query = WaveMouseToolHooks().cuePointOption;
    return query && query(option);
}

void WaveMouseToolsClearStatusHint()
{
    if (const auto& hook = WaveMouseToolHooks().clearStatusHint)
        hook();
}

uint64_t g_waveMouseToolsSelectionIds = 0;

} // namespace

int32_t WaveToolChannelCount(const TWave& wave)
{
    return std::max(0, int32_t(wave.audioFormat().channelLayout.channelCount));
}

uint64_t WaveToolChannelSpan(int32_t first, int32_t last)
{
    if (first > last)
        std::swap(first, last);
    uint64_t mask = 0;
    for (int32_t c = std::max(0, first); c <= std::min(63, last); ++c)
        mask |= uint64_t(1) << c;
    return mask;
}

void WaveToolInstallCursor(TOverrideCursorStack& cursors, const QCursor& cursor)
{
    if (cursors.count() > 0)
        cursors.change(cursor);
    else
        cursors.push(cursor);
}

void WaveToolBeginAutoScroll(TWaveScene* scene, bool vertical)
{
    const auto& hook = WaveMouseToolHooks().beginEdgeAutoScroll;
    if (hook && scene && scene->control())
        hook(scene->control(), vertical);
}

void WaveToolEndAutoScroll(TWaveScene* scene)
{
    const auto& hook = WaveMouseToolHooks().endEdgeAutoScroll;
    if (hook && scene && scene->control())
        hook(scene->control());
}

// ---- hooks

TWaveMouseToolHooks& WaveMouseToolHooks()
{
    static TWaveMouseToolHooks hooks;
    return hooks;
}

namespace {

const void* WaveMouseToolsPlayingDocument()
{
    if (const auto& query = WaveMouseToolHooks().playingDocument)
        return query();
    const TGlobalPlayback* playback = GlobalPlayback();
    return AudioDeviceHooks().isPlaying() && playback ? static_cast<const void*>(playback->document()) : nullptr;
}

} // namespace

bool WaveToolPlaybackRunning()
{
    return WaveMouseToolsPlayingDocument() != nullptr;
}

bool WaveToolIsBeingPlayed(const TWave& document)
{
    const void* playing = WaveMouseToolsPlayingDocument();
    return playing && playing == static_cast<const IPlaybackDocument*>(&document);
}

double WaveVerticalDragZoom(int32_t bandTop, int32_t bandBottom, double startZoom, int32_t y)
{
    int32_t distance = 0;
    if (y < bandTop)
        distance = bandTop - y;
    else if (y > bandBottom)
        distance = bandBottom - y;
    if (distance == 0 || startZoom <= 0.0)
        return startZoom;
    // Up zooms in, down zooms out; one doubling per 40 pixels.
    return startZoom * std::pow(2.0, -double(distance) / 40.0);
}

// ---- snapping side of a scene

TWaveToolSnapScene::TWaveToolSnapScene(TWaveScene* scene)
    : QObject(scene)
    , m_scene(scene)
{
    setObjectName(QStringLiteral("WaveToolSnapScene"));
}

TWaveToolSnapScene::~TWaveToolSnapScene() = default;

QWidget* TWaveToolSnapScene::snapWidget()
{
    return m_scene;
}

const TWaveZoning& TWaveToolSnapScene::snapZoning() const
{
    return m_scene->zoning();
}

int64_t TWaveToolSnapScene::snapFrameAtX(int32_t x, bool rightEdge) const
{
    return rightEdge ? m_scene->xToFrameEnd(x) : m_scene->xToFrame(x);
}

void TWaveToolSnapScene::setSnapGuide(int32_t x, int64_t channelMask)
{
    m_guideX = x;
    m_guideMask = channelMask;
    m_scene->update();
}

void TWaveToolSnapScene::clearSnapGuideMask()
{
    if (m_guideMask == 0)
        return;
    m_guideMask = 0;
    m_scene->update();
}

void TWaveToolSnapScene::clearSnapDropMarks()
{
}

void TWaveToolSnapScene::repaintSnapView()
{
    m_scene->update();
}

void TWaveToolSnapScene::markRange(TAudioRange::TRange range)
{
    m_marks.clear();
    if (range.second >= range.first) {
        m_marks.push_back(range.first);
        m_marks.push_back(range.second + 1);
    }
    m_scene->update();
}

void TWaveToolSnapScene::clearMarks()
{
    if (m_marks.empty())
        return;
    m_marks.clear();
    m_scene->update();
}

const TWaveMagnetArray& TWaveToolSnapScene::magnets()
{
    // The targets the painters registered, with the fixed records (file
    // edges, cursor, selection edges) brought up to the moment: a drag
    // changes them between two paints.
    m_magnets = m_scene->snapTargets();
    TWaveMagnetView view = m_magnets.view();
    view.firstVisible = m_scene->firstVisibleFrame();
    view.lastVisible = m_scene->lastVisibleFrame();
    view.zoom = m_scene->zoom().timelineZoom();
    view.area = m_scene->zoning().areaRect();
    if (const TWave* wave = m_scene->document()) {
        view.length = wave->length();
        view.cursor = wave->cursorPosition();
        const TFrameRange selection = wave->selectionRange();
        view.selectionFirst = selection.first;
        view.selectionLast = wave->hasSelection() ? selection.second : selection.first - 1;
    }
    m_magnets.setView(view);
    m_magnets.refreshMagnets(TMagnetKinds(EMagnetKind::FileStart) | EMagnetKind::Cursor | EMagnetKind::LeftSelectionEdge
                              | EMagnetKind::RightSelectionEdge | EMagnetKind::FileEnd,
                          false, nullptr);
    return m_magnets;
}

TWaveToolSnapScene* WaveToolSnapScene(TWaveScene* scene)
{
    return scene ? scene->snapIndicator() : nullptr;
}

// The frame for a pointer x under snapping to the magnets that suit the
// dragged kind; the magnetic part remembers whether it snapped.
int64_t WaveToolSnap(TWaveMagneticAction& magnetic, TWaveScene& scene, QPoint pointer, EMagnetKind dragged,
                     bool rightSide, int32_t laneChannel, const void* excludedOwner, bool showChannels,
                     int32_t hintLifetime)
{
    TWaveToolSnapScene* snapScene = WaveToolSnapScene(&scene);
    const TWaveMagnetArray& magnets = snapScene->magnets();
    const std::optional<TMagnetMatch> match =
        magnets.findBest(TMagnetQuery{dragged, pointer.x()}, excludedOwner, laneChannel,
                         MagnetTargetsOfDraggedKind(dragged));
    const TWaveZoning& zoning = scene.zoning();
    const int32_t lane = laneChannel >= 0 ? zoning.channelToLane(laneChannel) : -1;
    const QRect laneRect = zoning.laneRect(lane >= 0 && lane < zoning.laneCount() ? lane : -1, false);
    return magnetic.snapPosition(pointer, match ? &match->magnet : nullptr, rightSide, laneRect, hintLifetime,
                                 showChannels);
}

// ---- region search

TAudioRange::TRange TSelectWaveRangeAction::regionAt(const TWave& document, int64_t position, int32_t* kind)
{
    if (kind)
        *kind = 0;
    const int64_t length = document.length();
    if (length <= 0)
        return {0, -1};
    // Cue points first: the pair around the position.
    const std::vector<int64_t>& cues = document.transients().first;
    int64_t before = -1;
    int64_t after = -1;
    for (int64_t cue : cues) {
        if (cue <= position)
            before = std::max(before, cue);
        else if (after < 0 || cue < after)
            after = cue;
    }
    if (before >= 0 && after >= 0 && before < after) {
        if (kind)
            *kind = 4;
        return {before, after - 1};
    }
    // Then the region markers.
    int64_t start = 0;
    const uint32_t filter = document.markerTypeFilter();
    std::vector<int64_t> positions;
    if (const TRetainPtr<TMarkerSequence> markers = document.rawMarkers()) {
        for (const TRetainPtr<TMarker>& marker : markers->markers()) {
            if (filter & MarkerTypeBit(marker->type()))
                positions.push_back(marker->position());
        }
    }
    for (int64_t at : positions) {
        if (at <= position)
            start = std::max(start, at);
    }
    int64_t end = -1;
    for (int64_t at : positions) {
        if (at > start && (end < 0 || at < end))
            end = at;
    }
    if (end < 0)
        end = length;
    if (kind)
        *kind = 3;
    return {start, std::min(end, length) - 1};
}

// ---- TSelectWaveRangeAction

TSelectWaveRangeAction::TSelectWaveRangeAction(TWaveScene* scene, const QPoint& press, const TWaveHitInfo& hit,
                                               Qt::KeyboardModifiers modifiers, int32_t tool, int32_t mode,
                                               bool channelRange)
    : TMouseAction(press, (hit.flags & (kHitSelectionStart | kHitSelectionEnd)) ? 0 : -1)
    , TWaveMagneticAction(WaveToolSnapScene(scene), false, false)
    , m_savedFollowMode(TWaveScene::takeScrollOnPlay())
    , m_pressHit(hit)
    , m_currentHit(hit)
    , m_document(scene ? scene->document() : nullptr)
    , m_scene(scene)
    , m_mode(mode)
    , m_channelRange(channelRange)
    , m_tool((hit.flags & kHitRangeBoxBits) ? 2 : tool)
    , m_activeSelectionId(++g_waveMouseToolsSelectionIds)
{
    Q_UNUSED(modifiers);
    if (TWave* wave = m_document.data()) {
        m_hadSelection = wave->hasSelection();
        m_pressMask = wave->editChannelMask();
    }
    if (TWaveView* window = WaveMouseToolsWindow(scene))
        window->setToolOverride(m_tool);
    if (scene && (hit.flags & kHitRangeBoxBits)) {
        const TWaveControl* other = scene->control() ? scene->control()->otherControl() : nullptr;
        if (const TWaveScene* main = other ? other->scene() : nullptr) {
            m_boxRange = {main->firstVisibleFrame(), main->lastVisibleFrame()};
            m_boxLeft = int32_t(scene->frameToX(m_boxRange.first, TWaveScene::kClampWide));
            m_boxRight = int32_t(scene->frameToXEnd(m_boxRange.second, TWaveScene::kClampWide));
            const QRect band = scene->zoning().rulerBandRect();
            m_boxTop = band.top();
            m_boxBottom = band.bottom();
        }
    }
    startHoldTimer(kWaveMouseToolsDelayMs);
    if (scene)
        scene->registerRangeSelection(m_activeSelectionId);
    if (scene) {
        QObject::connect(scene, &TWaveScene::signalNewVisibleRange, this, [this] {
            if (isDragging() && !isFinished())
                onMove();
        });
    }
}

TSelectWaveRangeAction::~TSelectWaveRangeAction()
{
    TWaveScene::setScrollOnPlay(m_savedFollowMode);
    delete m_rubberBand.data();
    if (TWaveScene* scene = m_scene.data()) {
        if (TWaveView* window = WaveMouseToolsWindow(scene)) {
            if (window->toolOverride() == m_tool)
                window->setToolOverride(-1);
        }
        scene->setOverviewFrameShown(true);
        scene->unregisterRangeSelection(m_activeSelectionId);
    }
}

QPoint TSelectWaveRangeAction::pointerPosition() const
{
    return m_keyboardPoint ? *m_keyboardPoint : currentPosition();
}

bool TSelectWaveRangeAction::isDraggingSelection() const
{
    return isDragging() || m_keyboardDragging;
}

void TSelectWaveRangeAction::keyboardPress()
{
    if (m_mode == kKeyboardMode && !m_keyboardPressed) {
        m_keyboardPressed = true;
        onPress();
    }
}

void TSelectWaveRangeAction::keyboardMoveTo(QPoint point)
{
    if (m_mode != kKeyboardMode || !m_keyboardPressed)
        return;
    m_keyboardPoint = point;
    if (!m_keyboardDragging) {
        m_keyboardDragging = true;
        onStart(kStartedByMove);
    }
    onMove();
}

void TSelectWaveRangeAction::keyboardRelease()
{
    if (m_mode != kKeyboardMode || !m_keyboardPressed)
        return;
    onRelease();
    m_keyboardPressed = false;
    m_keyboardDragging = false;
}

bool TSelectWaveRangeAction::snapAllowed() const
{
    return m_scene && m_scene->snapAllowed();
}

uint64_t TSelectWaveRangeAction::channelsForPointer() const
{
    const int32_t current = m_currentHit.channel;
    const int32_t press = m_pressHit.channel >= 0 ? m_pressHit.channel : current;
    const bool pressPair = m_pressHit.groupSize() == 2;
    const bool currentPair = m_currentHit.groupSize() == 2;
    int32_t from = press;
    int32_t to = current;
    if (current > press) {
        if (pressPair)
            from = m_pressHit.groupFirstChannel();
        if (currentPair)
            to = m_currentHit.groupFirstChannel() + 1;
    } else if (current < press) {
        if (pressPair)
            from = m_pressHit.groupFirstChannel() + 1;
        if (currentPair)
            to = m_currentHit.groupFirstChannel();
    }
    uint64_t mask = m_pressMask;
    if (m_channelRange)
        mask |= WaveToolChannelSpan(from, to);
    const TWave* wave = m_document.data();
    if (wave && pressPair && WaveToolChannelCount(*wave) == 2) {
        const int32_t first = m_pressHit.groupFirstChannel();
        const int32_t lanes = m_currentHit.flags & kHitLaneBits;
        if (lanes == (kHitLaneFirst | kHitUpperHalf))
            return WaveMouseToolsChannelBit(first);
        if (lanes == (kHitLaneSecond | kHitLowerHalf))
            return WaveMouseToolsChannelBit(first + 1);
        const int32_t pressLanes = m_pressHit.flags & kHitLaneBits;
        if (pressLanes == (kHitLaneFirst | kHitLowerHalf))
            mask |= WaveMouseToolsChannelBit(first + 1);
        else if (pressLanes == (kHitLaneSecond | kHitUpperHalf))
            mask |= WaveMouseToolsChannelBit(first);
    }
    return mask;
}

void TSelectWaveRangeAction::applyRange(TAudioRange::TRange range)
{
    TWave* wave = m_document.data();
    if (!wave)
        return;
    uint64_t mask = wave->editChannelMask();
    if (m_channelsFollow) {
        // No lane under the pointer: the selection stays as it was.
        if (m_currentHit.channel < 0)
            return;
        mask = channelsForPointer();
    }
    m_selectedMask = mask;
    wave->setSelectedRange(range, mask, BUserAction(true));
    if (TWaveToolSnapScene* snapScene = WaveToolSnapScene(m_scene.data()))
        snapScene->markRange(range);
    stopHoldTimer();
}

void TSelectWaveRangeAction::onPress()
{
    TWave* wave = m_document.data();
    TWaveScene* scene = m_scene.data();
    if (!wave || !scene || m_tool == 2)
        return;
    const int32_t clicks = clickCount();
    // A first click places the cursor as any click does; further clicks select.
    const TTaskScope selecting(NowSelectingAudioRangeKey(), clicks > 0);
    if (clicks == 0) {
        const TFrameRange selection = wave->selectionRange();
        if (m_pressHit.flags & (kHitSelectionStart | kHitSelectionEnd)) {
            const bool start = (m_pressHit.flags & kHitSelectionStart) != 0;
            const int64_t edgePixel = start ? scene->frameToX(selection.first, TWaveScene::kClampWide)
                                            : scene->frameToXEnd(selection.second, TWaveScene::kClampWide);
            m_edgeOffset = int32_t(edgePixel - pressPosition().x());
            wave->setCursor(wave->editChannelMask(), start ? selection.first : selection.second + 1, true,
                            BUserAction(true));
        } else if ((modifiers() & Qt::ShiftModifier) && m_mode == kMouseMode) {
            m_extendMode = true;
            start(kStartedDirectly);
            onMove();
        } else {
            if (wave->hasSelection()) {
                wave->clearSelection();
                m_hadSelection = false;
            }
            uint64_t mask = wave->editChannelMask();
            if (m_channelRange && m_pressHit.channel >= 0) {
                const uint64_t saved = m_pressMask;
                m_pressMask = 0;
                mask = channelsForPointer();
                m_pressMask = saved;
            }
            // The keyboard starts at the cursor itself, not at its column.
            const int64_t position = m_mode == kKeyboardMode ? wave->cursorPosition()
                                                             : WaveMouseToolsStartBoundary(*scene, pressPosition().x());
            wave->setCursor(mask, position, true, BUserAction(true));
            m_pressMask = wave->editChannelMask();
            if (TWaveControl* control = scene->control())
                control->scrollToShow(wave->cursorPosition(), 0);
        }
        return;
    }
    if (clicks == 1) {
        int32_t kind = 0;
        TAudioRange::TRange region = regionAt(*wave, WaveMouseToolsStartBoundary(*scene, currentPosition().x()), &kind);
        m_regionKind = kind;
        if (kind == 0 || region.second < region.first)
            return;
        if ((modifiers() & Qt::ShiftModifier) && wave->hasSelection()) {
            const TFrameRange selection = wave->selectionRange();
            region = {std::min(region.first, selection.first), std::max(region.second, selection.second)};
        }
        applyRange(region);
        m_regionMode = true;
        m_anchor = region.first;
        m_lastRange = region;
        return;
    }
    const int64_t length = wave->length();
    if (length > 0)
        applyRange({0, length - 1});
}

void TSelectWaveRangeAction::onStart(int reason)
{
    TWave* wave = m_document.data();
    TWaveScene* scene = m_scene.data();
    if (!wave || !scene)
        return;
    if (m_tool == 2)
        return;
    const TFrameRange selection = wave->selectionRange();
    const bool empty = !wave->hasSelection();
    const int64_t cursor = wave->cursorPosition();
    if (m_pressHit.flags & (kHitSelectionStart | kHitSelectionEnd)) {
        if (empty) {
            m_anchor = cursor;
        } else {
            m_movingStart = (m_pressHit.flags & kHitSelectionStart) != 0;
            m_anchor = m_movingStart ? selection.second + 1 : selection.first;
        }
        if (m_channelRange && m_pressHit.groupSize() == 2) {
            const uint64_t pair = WaveToolChannelSpan(m_pressHit.groupFirstChannel(),
                                                            m_pressHit.groupFirstChannel() + 1);
            if ((pair & m_pressMask) == m_pressMask)
                m_pressMask = 0;
        }
    } else {
        if (m_channelRange)
            m_pressMask = 0;
        if (reason == kStartedDirectly) {
            const int64_t p = WaveMouseToolsStartBoundary(*scene, pointerPosition().x());
            if (empty) {
                m_anchor = cursor;
                m_movingStart = p < m_anchor;
            } else {
                m_movingStart = p < (selection.first + selection.second) / 2;
                m_anchor = m_movingStart ? selection.second + 1 : selection.first;
            }
        } else if (m_mode == kKeyboardMode && empty) {
            m_anchor = cursor;
            m_movingStart = pointerPosition().x() < pressPosition().x();
        } else {
            if (empty)
                m_movingStart = pointerPosition().x() < pressPosition().x();
            else
                m_movingStart = cursor == selection.first
                                || (cursor != selection.second + 1
                                    && cursor < (selection.first + selection.second) / 2);
            m_anchor = m_movingStart ? WaveMouseToolsEndBoundary(*scene, pressPosition().x())
                                     : WaveMouseToolsStartBoundary(*scene, pressPosition().x());
        }
    }
    if (scene->isOverview())
        scene->setOverviewFrameShown(false);
    WaveToolBeginAutoScroll(scene, false);
}

void TSelectWaveRangeAction::onMove()
{
    TWave* wave = m_document.data();
    TWaveScene* scene = m_scene.data();
    if (!wave || !scene || !isDraggingSelection())
        return;
    if (m_tool == 2) {
        moveZoomBand();
        return;
    }
    const TTaskScope selecting(NowSelectingAudioRangeKey());
    // The pointer is kept inside the lanes and before the pixel after the last sample.
    const QRect area = scene->zoning().areaRect();
    QPoint point = pointerPosition();
    if (area.isValid()) {
        const int64_t afterEnd = scene->frameToX(wave->length(), TWaveScene::kClampWide);
        const int64_t right = std::min<int64_t>(area.right(), std::max<int64_t>(area.left(), afterEnd));
        point.setX(int32_t(std::clamp<int64_t>(point.x(), area.left(), right)));
        point.setY(std::clamp(point.y(), area.top(), area.bottom()));
    }
    // The command chose the channels at its press; only x moves.
    m_currentHit = m_mode == kKeyboardMode ? m_pressHit : scene->hitTest(point);
    if (m_regionMode) {
        moveRegionStep();
        return;
    }
    const bool shift = (modifiers() & Qt::ShiftModifier) != 0;
    if (m_extendMode || !shift || m_mode == kKeyboardMode)
        moveDragStep();
    else
        moveZoomDrag();
}

void TSelectWaveRangeAction::moveDragStep()
{
    TWave* wave = m_document.data();
    TWaveScene* scene = m_scene.data();
    const QPoint pointer(std::clamp(pointerPosition().x(), scene->zoning().areaRect().left(),
                                    std::max(scene->zoning().areaRect().left(), scene->zoning().areaRect().right())),
                         pointerPosition().y());
    const int32_t x = pointer.x() + m_edgeOffset;
    if (wave->hasSelection()) {
        const TFrameRange selection = wave->selectionRange();
        const int64_t cursor = wave->cursorPosition();
        if (selection.first == cursor)
            m_movingStart = true;
        else if (selection.second + 1 == cursor)
            m_movingStart = false;
        else
            m_movingStart = cursor < (selection.first + selection.second) / 2;
    }
    const int64_t boundary = m_movingStart ? WaveMouseToolsStartBoundary(*scene, x)
                                           : WaveMouseToolsEndBoundary(*scene, x);
    int64_t f = boundary;
    m_snapEngaged = false;
    if (snapAllowed()) {
        const int64_t snapped = WaveToolSnap(*this, *scene, QPoint(x, pointer.y()),
                                             m_movingStart ? EMagnetKind::LeftSelectionEdge
                                                           : EMagnetKind::RightSelectionEdge,
                                             !m_movingStart, m_currentHit.channel, nullptr, true,
                                             m_mode == kKeyboardMode ? 1000 : 0);
        if (isSnapped()) {
            f = snapped;
            m_snapEngaged = true;
        }
    }
    if (wave->hasSelection() && f == m_anchor)
        return;
    const int64_t low = std::min(m_anchor, f);
    const int64_t high = std::max(m_anchor, f);
    m_movingStart = f < m_anchor;
    const TAudioRange::TRange range{low, high - 1};
    if (range.second >= range.first) {
        applyRange(range);
        const int64_t cursor = m_movingStart ? low : high;
        wave->setCursor(m_selectedMask ? m_selectedMask : wave->editChannelMask(), cursor, true, BUserAction(true));
        if (WaveMouseToolsCuePointsWanted(*scene, "d1"))
            scene->detectAndShowAudioCuePointsAt(cursor);
    } else {
        wave->clearSelection();
        if (f >= 0)
            wave->setCursor(wave->editChannelMask(), f, true, BUserAction(true));
    }
}

void TSelectWaveRangeAction::moveRegionStep()
{
    TWave* wave = m_document.data();
    TWaveScene* scene = m_scene.data();
    int32_t kind = 0;
    const TAudioRange::TRange region =
        regionAt(*wave, WaveMouseToolsStartBoundary(*scene, currentPosition().x()), &kind);
    if (kind == 0 || region.second < region.first || !wave->hasSelection())
        return;
    const TFrameRange selection = wave->selectionRange();
    if (region.first > selection.second) {
        applyRange({selection.first, region.second});
        m_anchor = selection.first;
    } else if (region.second < selection.first) {
        applyRange({region.first, selection.second});
        m_anchor = selection.second;
    } else if (region != TAudioRange::TRange(selection.first, selection.second)) {
        if (m_anchor == selection.first)
            applyRange({selection.first, region.second});
        else
            applyRange({region.first, selection.second});
    }
    m_lastRange = region;
}

void TSelectWaveRangeAction::moveZoomDrag()
{
    TWave* wave = m_document.data();
    TWaveScene* scene = m_scene.data();
    const int32_t y = currentPosition().y();
    if (!m_zoomDragActive) {
        m_zoomDragActive = true;
        m_zoomBand = {y - 5, y + 5, scene->samplesPerPixel()};
        m_channelsFollow = false;
    }
    double zoom = WaveVerticalDragZoom(m_zoomBand.top, m_zoomBand.bottom, m_zoomBand.zoom, y);
    zoom = ClampZoomFactor(zoom, scene->displayExtent(), scene->width());
    if (zoom == scene->samplesPerPixel())
        return;
    const int64_t cursor = wave->cursorPosition();
    scene->zoomTo(zoom, cursor, int32_t(scene->frameToX(cursor, TWaveScene::kClampWide)), false);
    m_zoomApplied = true;
}

void TSelectWaveRangeAction::moveZoomBand()
{
    TWaveScene* scene = m_scene.data();
    const QPoint pointer = currentPosition();
    const int32_t travel = pointer.x() - pressPosition().x();
    QRect band;
    if (m_pressHit.flags & kHitRangeBoxBits) {
        int32_t left = m_boxLeft;
        int32_t right = m_boxRight;
        if (m_pressHit.flags & kHitRangeBoxInside) {
            const int32_t shift = std::max(travel, -left);
            left += shift;
            right += shift;
        } else if (m_pressHit.flags & kHitRangeBoxStart) {
            left = std::max(0, left + travel);
        } else {
            right += travel;
        }
        band = QRect(QPoint(std::min(left, right), m_boxTop), QPoint(std::max(left, right), m_boxBottom));
    } else {
        const QRect area = scene->zoning().areaRect();
        const int32_t top = scene->isOverview() ? 0 : area.top();
        band = QRect(QPoint(std::min(pressPosition().x(), pointer.x()), top),
                     QPoint(std::max(pressPosition().x(), pointer.x()), area.bottom()));
    }
    const bool near = pointer.x() >= -100 && pointer.x() < scene->width() + 100;
    if (!near) {
        if (m_rubberBand)
            m_rubberBand->hide();
        return;
    }
    const bool spectral = scene->displayType() != kWaveformDisplay && scene->displayType() != kRainbowDisplay;
    const bool dark = scene->palette().color(QPalette::Window).lightness() < 128;
    m_rubberBand = ShowRubberBand(m_rubberBand.data(), scene, band, spectral ? 2 : (dark ? 1 : 0), false);
    // The overview zooms a waveform main view live while the views are not kept together.
    if (scene->isOverview()) {
        const TWaveView* window = WaveMouseToolsWindow(scene);
        const TWaveControl* other = scene->control() ? scene->control()->otherControl() : nullptr;
        const TWaveScene* main = other ? other->scene() : nullptr;
        if (window && main && !window->viewsSynchronised()
            && (main->displayType() == kWaveformDisplay || main->displayType() == kRainbowDisplay)
            && !(msSincePress() < 200 && band.width() < 10))
            zoomToBand(band);
    }
}

bool TSelectWaveRangeAction::zoomToBand(const QRect& rect)
{
    TWaveScene* scene = m_scene.data();
    if (!scene)
        return false;
    TWaveScene* target = scene;
    if (scene->isOverview()) {
        const TWaveControl* other = scene->control() ? scene->control()->otherControl() : nullptr;
        target = other && other->scene() ? other->scene() : scene;
    }
    int64_t first = scene->xToFrame(rect.left());
    int64_t last = scene->xToFrameEnd(rect.right());
    if (m_pressHit.flags & kHitRangeBoxInside) {
        // The moved box keeps the main view's length.
        last = first + (m_boxRange.second - m_boxRange.first);
    } else if (m_pressHit.flags & kHitRangeBoxStart) {
        last = m_boxRange.second;
    } else if (m_pressHit.flags & kHitRangeBoxEnd) {
        first = m_boxRange.first;
    }
    if (last <= first)
        return false;
    target->setVisibleRange(first, last, true);
    m_zoomApplied = true;
    return true;
}

int TSelectWaveRangeAction::releaseZoom()
{
    TWaveScene* scene = m_scene.data();
    if (!scene)
        return kEnd;
    TRubberBand* band = m_rubberBand.data();
    const bool visible = band && band->isVisible();
    if (visible) {
        // The band is drawn one pixel wider and higher than its rectangle.
        const QRect rect = band->geometry().adjusted(0, 0, -1, -1);
        band->hide();
        const bool tooNarrow = rect.width() <= 1 && !m_zoomApplied;
        const bool tooQuick = scene->isOverview() && msSincePress() < 200 && rect.width() < 10;
        if (!tooNarrow && !tooQuick)
            zoomToBand(rect);
        return kEnd;
    }
    if (scene->isOverview() && !(m_pressHit.flags & kHitRangeBoxBits) && clickCount() == 0 && !wasDragging()) {
        const TWaveControl* other = scene->control() ? scene->control()->otherControl() : nullptr;
        if (TWaveScene* main = other ? other->scene() : nullptr) {
            const int64_t position = scene->xToFrame(pressPosition().x());
            const int64_t length = main->lastVisibleFrame() - main->firstVisibleFrame();
            const int64_t first = std::max<int64_t>(0, position - length / 2);
            main->setVisibleRange(first, first + length, false);
        }
        if (TWaveToolSnapScene* snapScene = WaveToolSnapScene(scene))
            snapScene->setSnapGuide(pressPosition().x(), 0);
        scene->repaint();
        return kKeepWaiting;
    }
    return kEnd;
}

void TSelectWaveRangeAction::onModifierKey(int key, bool pressed)
{
    if (m_mode == kKeyboardMode || key != Qt::Key_Shift)
        return;
    m_extendMode = false;
    if (pressed) {
        WaveToolInstallCursor(overrideCursors(), QCursor(Qt::SizeVerCursor));
    } else {
        m_zoomDragActive = false;
        overrideCursors().pop();
    }
}

bool TSelectWaveRangeAction::wantsKey(int key) const
{
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Y)
        return false;
    return m_scene && WaveMouseToolsCuePointsWanted(*m_scene, "d1");
}

void TSelectWaveRangeAction::onKey(int key)
{
    TWave* wave = m_document.data();
    TWaveScene* scene = m_scene.data();
    if (!wave || !scene)
        return;
    if (key == Qt::Key_Y) {
        scene->toggleCuePointsAt(wave->cursorPosition());
        return;
    }
    const TFrameRange selection = wave->hasSelection() ? wave->selectionRange() : TFrameRange{0, -1};
    const int32_t stereoMode = scene->control() ? scene->control()->stereoDisplayMode() : 0;
    const TWave::TTransientSelection found =
        wave->selectToTransient(key, wave->cursorPosition(), selection, stereoMode);
    if (found.last < found.first)
        return;
    wave->setSelectedRange({found.first, found.last}, wave->editChannelMask(), BUserAction(true));
    wave->setCursor(wave->editChannelMask(), found.position, true, BUserAction(true));
}

void TSelectWaveRangeAction::onHoldTimeout()
{
    TWave* wave = m_document.data();
    if (!wave || !wave->hasSelection())
        return;
    if (TWaveToolSnapScene* snapScene = WaveToolSnapScene(m_scene.data()))
        snapScene->markRange(wave->selectionRange());
}

int TSelectWaveRangeAction::onRelease()
{
    // A gesture kept for a further click ends without acting again.
    if (isWaitingForClick())
        return kEnd;
    TWave* wave = m_document.data();
    TWaveScene* scene = m_scene.data();
    if (!wave || !scene)
        return kEnd;
    if (m_tool == 2) {
        const int result = releaseZoom();
        if (result == kEnd) {
            if (TWaveView* window = WaveMouseToolsWindow(scene))
                window->setToolOverride(-1);
        }
        return result;
    }
    const TTaskScope selecting(NowSelectingAudioRangeKey());
    if (wasDragging() || m_keyboardDragging) {
        WaveToolEndAutoScroll(scene);
        scene->setOverviewFrameShown(true);
        if (wave->hasSelection()) {
            if (Wave::Preferences().snapToZeroCrossing && !m_regionMode && snapAllowed() && !m_snapEngaged) {
                const bool resized = m_hadSelection || (m_pressHit.flags & (kHitSelectionStart | kHitSelectionEnd));
                wave->snapSelectionToZeroCrossings(!resized || m_movingStart, !resized || !m_movingStart,
                                                   scene->displayType());
            }
            const TFrameRange selection = wave->selectionRange();
            if (WaveToolIsBeingPlayed(*wave) && m_mode == kMouseMode) {
                if (TAudioRange::TRange(selection.first, selection.second) != m_lastRange)
                    OnSelectionChangedWhilePlaying(wave);
            } else {
                const int64_t edge = m_movingStart ? selection.first : selection.second + 1;
                wave->setCursor(m_selectedMask ? m_selectedMask : wave->editChannelMask(), edge, true,
                                BUserAction(true));
            }
        }
        if (TWaveControl* control = scene->control())
            control->scrollToShow(wave->cursorPosition(), 0);
    } else if (wave->hasSelection() && (m_pressHit.flags & (kHitSelectionStart | kHitSelectionEnd))) {
        const TFrameRange selection = wave->selectionRange();
        const int64_t edge = (m_pressHit.flags & kHitSelectionStart) ? selection.first : selection.second + 1;
        wave->setCursor(wave->editChannelMask(), edge, true, BUserAction(true));
    }
    hideFeedback(false);
    const int result = clickCount() < 2 ? kKeepWaiting : kEnd;
    if (TWaveToolSnapScene* snapScene = WaveToolSnapScene(scene))
        snapScene->clearMarks();
    scene->clearCuePoints(false);
    WaveMouseToolsClearStatusHint();
    if (result == kEnd) {
        if (TWaveView* window = WaveMouseToolsWindow(scene))
            window->setToolOverride(-1);
    }
    return result;
}

// ---- TWaveCursorMouseAction

TWaveCursorMouseAction::TWaveCursorMouseAction(TWaveScene* scene, const QPoint& press, const TWaveHitInfo& hit,
                                               Qt::KeyboardModifiers modifiers)
    : TMouseAction(press, 0)
    , TWaveMagneticAction(WaveToolSnapScene(scene), false, false)
    , m_document(scene ? scene->document() : nullptr)
    , m_scene(scene)
    , m_savedFollowMode(TWaveScene::takeScrollOnPlay())
{
    Q_UNUSED(hit);
    Q_UNUSED(modifiers);
    WaveToolInstallCursor(overrideCursors(), QCursor(Qt::SizeHorCursor));
    if (TWave* wave = m_document.data()) {
        if (scene)
            m_cursorOffset = int32_t(scene->frameToX(wave->cursorPosition(), TWaveScene::kClampWide) - press.x());
        m_pressMask = wave->editChannelMask();
    }
    startHoldTimer(kWaveMouseToolsDelayMs);
}

TWaveCursorMouseAction::~TWaveCursorMouseAction()
{
    TWaveScene::setScrollOnPlay(m_savedFollowMode);
}

std::optional<QCursor> TWaveCursorMouseAction::actionCursor() const
{
    return QCursor(Qt::SizeHorCursor);
}

void TWaveCursorMouseAction::onMove()
{
    TWave* wave = m_document.data();
    TWaveScene* scene = m_scene.data();
    if (!wave || !scene)
        return;
    WaveToolBeginAutoScroll(scene, true);
    const int32_t x = currentPosition().x() + m_cursorOffset;
    const TWaveHitInfo hit = scene->hitTest(currentPosition());
    const int32_t laneChannel = hit.channel >= 0 ? hit.channel : 0;
    int64_t position = scene->xToFrame(x);
    if (scene->snapAllowed()) {
        const int64_t snapped = WaveToolSnap(*this, *scene, QPoint(x, currentPosition().y()), EMagnetKind::Cursor,
                                             false, laneChannel, nullptr, true);
        if (isSnapped())
            position = snapped;
    }
    const uint64_t channels = hit.channel >= 0 ? WaveChannelsForHit(hit, m_pressMask) : m_pressMask;
    wave->setCursor(channels, position, true, BUserAction(true));
    if (TWaveControl* control = scene->control())
        control->scrollToShow(wave->cursorPosition(), 0);
    if (WaveMouseToolsCuePointsWanted(*scene, "d3"))
        scene->detectAndShowAudioCuePointsAt(wave->cursorPosition());
}

bool TWaveCursorMouseAction::wantsKey(int key) const
{
    return key == Qt::Key_Y && m_scene && WaveMouseToolsCuePointsWanted(*m_scene, "d3");
}

void TWaveCursorMouseAction::onKey(int key)
{
    if (key == Qt::Key_Y && m_scene && m_document)
        m_scene->toggleCuePointsAt(m_document->cursorPosition());
}

int TWaveCursorMouseAction::onRelease()
{
    TWaveScene* scene = m_scene.data();
    WaveToolEndAutoScroll(scene);
    hideFeedback(false);
    overrideCursors().pop();
    if (scene)
        scene->clearCuePoints(false);
    WaveMouseToolsClearStatusHint();
    return kEnd;
}

// ---- TMoveWaveMarkerAction

namespace {

// The shape of a dragged marker by its type, and its form in the delete zone.
Qt::CursorShape WaveMouseToolsMarkerCursor(int32_t type, bool deleteZone)
{
    if (deleteZone)
        return Qt::ForbiddenCursor;
    switch (type) {
    case kMarkerTitleEnd:
    case kMarkerLoopEnd:
    case kMarkerRegionEnd:
    case kMarkerErrorEnd:
    case kMarkerCorrectionEnd:
        return Qt::SizeBDiagCursor;
    case kMarkerTitleSplice:
        return Qt::SplitHCursor;
    case kMarkerGeneric:
    case kMarkerTemporary:
    case kMarkerTitleIndex:
    case kMarkerExclusionStart:
    case kMarkerExclusionEnd:
        return Qt::SizeHorCursor;
    default:
        return Qt::SizeFDiagCursor;
    }
}

TRetainPtr<TMarker> WaveMouseToolsFindMarker(const TWave* wave, TMarkerId id)
{
    if (!wave || id == 0)
        return {};
    const TRetainPtr<TMarkerSequence> markers = wave->rawMarkers();
    if (!markers)
        return {};
    const TMarkerHandle found = markers->findById(id);
    return found ? found.marker : TRetainPtr<TMarker>();
}

} // namespace

TMoveWaveMarkerAction::TMoveWaveMarkerAction(TWaveScene* scene, const QPoint& press, const TWaveHitInfo& hit,
                                             Qt::KeyboardModifiers modifiers)
    : TMouseAction(press, -1)
    , TWaveMagneticAction(WaveToolSnapScene(scene), true, true)
    , m_document(scene ? scene->document() : nullptr)
    , m_scene(scene)
    , m_markerId(hit.marker ? hit.marker->id() : 0)
    , m_savedFollowMode(TWaveScene::takeScrollOnPlay())
{
    Q_UNUSED(modifiers);
    if (hit.marker) {
        setPosition(hit.marker->position());
        m_locked = hit.marker->isLocked();
    }
}

TMoveWaveMarkerAction::~TMoveWaveMarkerAction()
{
    TWaveScene::setScrollOnPlay(m_savedFollowMode);
}

std::optional<QCursor> TMoveWaveMarkerAction::actionCursor() const
{
    if (!isStarted() && !isDragging())
        return QCursor(Qt::OpenHandCursor);
    return QCursor(m_shownCursor);
}

bool TMoveWaveMarkerAction::inDeleteZone() const
{
    const TWaveScene* scene = m_scene.data();
    return scene && currentPosition().y() < scene->zoning().markerLineRect().top();
}

void TMoveWaveMarkerAction::onPress()
{
    TWave* wave = m_document.data();
    if (!wave)
        return;
    const TScopedWaveMutationTracker tracker(*wave, true);
    const TRetainPtr<TMarker> marker = WaveMouseToolsFindMarker(wave, m_markerId);
    if (!marker)
        return;
    TMarkerIdSelection& selection = wave->waveEditState().selectedMarkers;
    const bool shift = (modifiers() & Qt::ShiftModifier) != 0;
    const bool control = (modifiers() & Qt::ControlModifier) != 0;
    if (shift && !selection.isEmpty())
        selection.insert(m_markerId);
    else
        selection.select(m_markerId, !control, control);
    emit wave->signalMarkerSelection();
    wave->notifyViewEvent(5);
    if (clickCount() != 1)
        return;
    const bool alt = (modifiers() & Qt::AltModifier) != 0;
    if (alt) {
        if (const auto& show = WaveMouseToolHooks().showMarkerInMarkersWindow)
            show(*wave, m_markerId);
    } else if (control) {
        TPlaybackRequest request(EPlaybackRequestKind::AtMouse, marker->position(), 0);
        wave->startPlayback(request);
    } else if (shift) {
        const TMarkerHandle partner = wave->rawMarkers()->findPartner(m_markerId, true, false);
        if (partner) {
            const int64_t a = marker->position();
            const int64_t b = partner.marker->position();
            wave->setSelectedRange({std::min(a, b), std::max(a, b) - 1}, wave->editChannelMask(), BUserAction(true));
        }
    } else {
        wave->setCursorPosition(marker->position());
    }
}

void TMoveWaveMarkerAction::onMove()
{
    TWave* wave = m_document.data();
    TWaveScene* scene = m_scene.data();
    if (!wave || !scene || !isDragging())
        return;
    const TRetainPtr<TMarker> marker = WaveMouseToolsFindMarker(wave, m_markerId);
    if (!marker)
        return;
    if (marker->isLocked()) {
        m_locked = true;
        RaiseException(TErrorPolicy{true},
                       QCoreApplication::translate("Audio", "To move this marker, you must first unlock it."), 0);
        cancel();
        return;
    }
    WaveToolBeginAutoScroll(scene, false);
    const bool deleteZone = inDeleteZone();
    m_snapEngaged = false;
    if (!deleteZone) {
        m_newPosition = WaveToolSnap(*this, *scene, currentPosition(), EMagnetKind::Marker, false, -1, marker.get(),
                                     false);
        m_snapEngaged = isSnapped();
    } else {
        hideFeedback(true);
    }
    m_shownCursor = WaveMouseToolsMarkerCursor(marker->type(), deleteZone);
    WaveToolInstallCursor(overrideCursors(), QCursor(m_shownCursor));
}

void TMoveWaveMarkerAction::toolTip(QString& text, int& first, int& second, int& placement, QPoint& position)
{
    // The colour goes in the placement slot (1 red, 4 yellow), the distance in second.
    Q_UNUSED(first);
    Q_UNUSED(position);
    const TWave* wave = m_document.data();
    const TWaveScene* scene = m_scene.data();
    const TRetainPtr<TMarker> marker = WaveMouseToolsFindMarker(wave, m_markerId);
    if (!scene || !marker || !isDragging())
        return;
    if (!inDeleteZone() || m_locked) {
        const int64_t at = m_newPosition >= 0 ? m_newPosition : marker->position();
        const QString time = scene->frameText(at);
        text = marker->name().isEmpty() ? time : marker->name() + QStringLiteral(" (") + time + QStringLiteral(")");
        placement = m_snapEngaged ? 4 : 0;
        second = 10;
        return;
    }
    text = QCoreApplication::translate("Audio", "Delete", "marker");
    placement = 1;
    second = 15;
}

int TMoveWaveMarkerAction::onRelease()
{
    // A gesture kept for a further click ends without acting again.
    if (isWaitingForClick())
        return kEnd;
    TWave* wave = m_document.data();
    TWaveScene* scene = m_scene.data();
    if (!wave || !scene)
        return kEnd;
    const TScopedWaveMutationTracker tracker(*wave, true);
    const TRetainPtr<TMarker> marker = WaveMouseToolsFindMarker(wave, m_markerId);
    if (!marker)
        return kEnd;
    WaveToolEndAutoScroll(scene);
    if (wasDragging() && !m_locked) {
        hideFeedback(false);
        if (inDeleteZone()) {
            if (!wave->doc_isBusy(true, 1)) {
                TScopedWaveTransaction transaction(*wave, WaveKinds::kMarkerDeleted);
                wave->writableMarkers().removeById(m_markerId);
            }
        } else if (m_newPosition >= 0 && !wave->doc_isBusy(true, 1)) {
            if (modifiers() & Qt::ShiftModifier) {
                TScopedWaveTransaction transaction(*wave, WaveKinds::kNewMarker);
                TRetainPtr<TMarker> copy = CloneMarkerWithNewId(*marker);
                copy->setPosition(m_newPosition);
                wave->writableMarkers().insertSorted(std::move(copy));
            } else if (m_newPosition != marker->position()) {
                bool moved = false;
                {
                    TScopedWaveTransaction transaction(*wave, WaveKinds::kMarkerPositionChanged,
                                                       QByteArray::number(qint64(m_markerId)));
                    TMarkerSequence& markers = wave->writableMarkers();
                    if (markers.findById(m_markerId))
                        moved = markers.moveMarker(m_markerId, m_newPosition);
                }
                if (moved) {
                    const int32_t type = marker->type();
                    if (type == kMarkerLoopStart || type == kMarkerLoopEnd || type == kMarkerExclusionStart
                        || type == kMarkerExclusionEnd) {
                        if (const auto& refresh = WaveMouseToolHooks().refreshPlaybackRanges)
                            refresh(*wave);
                    }
                }
            }
        }
        scene->update();
    }
    overrideCursors().pop();
    return clickCount() >= 1 ? kEnd : kKeepWaiting;
}

// ---- TDrawWaveAction

TDrawWaveAction::TDrawWaveAction(TWaveScene* scene, const QPoint& press, const TWaveHitInfo& hit,
                                 Qt::KeyboardModifiers modifiers)
    : TMouseAction(press, -1)
    , m_scene(scene)
    , m_document(scene ? scene->document() : nullptr)
    , m_previousPoint(press)
{
    const TWave* wave = m_document.data();
    if (wave && WaveToolChannelCount(*wave) > 1 && (modifiers & Qt::ShiftModifier)) {
        m_allChannels = true;
        m_channel = -1;
    } else {
        m_channel = hit.channel >= 0 ? hit.channel : 0;
    }
    const int32_t lane = scene && hit.channel >= 0 ? scene->zoning().channelToLane(hit.channel) : 0;
    m_lane = int8_t(std::clamp(lane, 0, 127));
}

TDrawWaveAction::~TDrawWaveAction()
{
    // A stroke that never reached its release leaves the scene too.
    if (TWaveScene* scene = m_scene.data(); scene && !scene->pencilStroke().isEmpty()) {
        scene->pencilStroke().clear();
        scene->update();
    }
}

const QList<QPoint>& TDrawWaveAction::stroke() const
{
    static const QList<QPoint> none;
    return m_scene ? m_scene->pencilStroke() : none;
}

void TDrawWaveAction::onMove()
{
    TWave* wave = m_document.data();
    TWaveScene* scene = m_scene.data();
    if (!wave || !scene)
        return;
    QList<QPoint>& points = scene->pencilStroke();
    const QRect lane = scene->zoning().laneRect(m_lane, false);
    QPoint point = currentPosition();
    point.setY(std::clamp(point.y(), lane.top(), std::max(lane.top(), lane.bottom())));
    const int64_t length = wave->length();
    if (length > 0 && scene->xToFrame(point.x()) >= length - 1)
        point.setX(int32_t(scene->frameToX(length - 1, TWaveScene::kClampWide)));
    if (points.isEmpty()) {
        points.append(m_previousPoint);
        if (point.x() > m_previousPoint.x())
            points.append(point);
        else if (point.x() < m_previousPoint.x())
            points.prepend(point);
        else
            points.first().setY(point.y());
    } else if (point.x() != m_previousPoint.x()) {
        const int32_t previous = m_previousPoint.x();
        const int32_t next = point.x();
        points.removeIf([&](const QPoint& p) {
            return next < previous ? (next <= p.x() && p.x() < previous) : (previous < p.x() && p.x() <= next);
        });
        const auto at = std::find_if(points.begin(), points.end(), [&](const QPoint& p) { return p.x() > next; });
        points.insert(at, point);
    } else {
        for (QPoint& p : points) {
            if (p.x() == point.x())
                p.setY(point.y());
        }
    }
    m_previousPoint = point;
    scene->update();
}

int TDrawWaveAction::onRelease()
{
    TWave* wave = m_document.data();
    TWaveScene* scene = m_scene.data();
    if (!wave || !scene)
        return kEnd;
    QList<QPoint>& points = scene->pencilStroke();
    if (points.isEmpty())
        return kEnd;
    const int32_t laneHeight = scene->zoning().laneRect(m_lane, false).height();
    const double zoom = scene->control() ? scene->control()->verticalZoomFactor() : 1.0;
    if (laneHeight / 2.0 * zoom >= 1.0) {
        const int32_t valueChannel = m_allChannels ? scene->zoning().laneToChannel(m_lane) : m_channel;
        const int64_t lastSample = wave->length() - 1;
        std::vector<std::pair<int64_t, double>> pairs;
        for (const QPoint& point : points) {
            int64_t position = scene->xToFrame(point.x());
            if (!pairs.empty() && pairs.back().first == position)
                continue;
            const bool atEnd = position >= lastSample;
            position = std::min(position, lastSample);
            const std::optional<double> value = scene->valueAtY(std::max(0, valueChannel), point.y());
            pairs.emplace_back(position, std::clamp(value.value_or(0.0), -1.0, 1.0));
            if (atEnd)
                break;
        }
        try {
            DrawWaveSamples(*wave, m_channel, pairs);
        } catch (...) {
            // The stroke is discarded; the draw operation reported its error.
        }
    }
    points.clear();
    scene->update();
    return kEnd;
}

// ---- the pencil's draw operation

bool DrawWaveSamples(TWave& document, int32_t channel, const std::vector<std::pair<int64_t, double>>& pairs)
{
    if (pairs.empty() || document.doc_isBusy(true, 1))
        return false;
    const int64_t length = document.length();
    const int32_t channels = WaveToolChannelCount(document);
    if (length <= 0 || channels <= 0)
        return false;
    const int64_t first = std::clamp<int64_t>(pairs.front().first, 0, length - 1);
    const int64_t last = std::clamp<int64_t>(pairs.back().first, first, length - 1);
    const uint64_t mask = channel < 0 ? WaveToolChannelSpan(0, std::min(channels, 64) - 1)
                                      : WaveMouseToolsChannelBit(channel);
    const int32_t drawn = channel < 0 ? std::min(channels, 64) : 1;
    if (mask == 0 || channel >= channels)
        return false;
    const int64_t frames = last - first + 1;
    if (frames * drawn > std::numeric_limits<int>::max() / int64_t(sizeof(float)))
        return false;
    auto memory = std::make_unique<TMemoryFile>(int(frames * drawn * int64_t(sizeof(float))));
    auto* out = reinterpret_cast<float*>(memory->bytes.data());
    // Straight lines between consecutive pairs; a single pair sets one sample.
    size_t segment = 0;
    for (int64_t frame = first; frame <= last; ++frame) {
        while (segment + 1 < pairs.size() && pairs[segment + 1].first < frame)
            ++segment;
        double value = pairs[segment].second;
        if (segment + 1 < pairs.size()) {
            const auto& [a, va] = pairs[segment];
            const auto& [b, vb] = pairs[segment + 1];
            if (b > a)
                value = va + (vb - va) * double(std::clamp<int64_t>(frame, a, b) - a) / double(b - a);
        }
        value = std::clamp(value, -1.0, 1.0);
        for (int32_t c = 0; c < drawn; ++c)
            out[(frame - first) * drawn + c] = float(value);
    }
    const TSamplePattern pattern(kFormatFloat32, drawn, document.audioFormat().sampleRate);
    TRetainPtr<TWave> source = TWave::createFromMemory(nullptr, std::move(memory), pattern, BUntitledCopy(true));
    if (!source)
        return false;
    TScopedWaveTransaction transaction(document, WaveKinds::kSamplesRedrawn);
    TWave::replaceChannelsFrom(document, *source, TAudioRange({first, last}, mask), frames);
    return true;
}

// Cursor, selection, navigation and channel-focus commands of the editing
// control, and the cursor-position question. Each command reports its state
// to the registry that asks and acts only when it is triggered.

#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_control_command_state.h"

#include "source/audio_engine/playback/global_playback.h"
#include "source/audio_objects/playback_commands.h"
#include "source/audio_objects/selection_ranges.h"
#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_zero_crossing.h"
#include "source/wave_view/cursor_position_dialog.h"
#include "source/wave_view/display_types.h"
#include "source/wave_view/markers_window.h"
#include "source/wave_view/wave_notification_center.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_view.h"
#include "source/wave_view/wave_view_snapshot.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"

#include "foundation/events/event_loop.h"

#include <algorithm>
#include <cmath>

namespace {

// Marker types the region-edge moves stop at: the starts (Title Start,
// Title Splice, Loop, Exclusion, Region, Error and Correction Start) and the
// ends (Title End, Title Splice and the matching ends).
constexpr uint32_t kWaveCursorRegionStarts = 43348;
constexpr uint32_t kWaveCursorRegionEnds = 86680;
// Document event of a change of the marker selection.
constexpr int32_t kWaveCursorMarkerSelectionEvent = 1006;

// The document remembers the selection it cleared last; it offers no reader.
struct TWaveCursorRememberedSelection : TWave
{
    static TFrameRange of(const TWave& wave)
    {
        return wave.*(&TWaveCursorRememberedSelection::m_previousSelection);
    }
};

bool WaveCursorIsWaveform(int32_t type)
{
    return type == kWaveformDisplay || type == kRainbowDisplay;
}

bool WaveCursorHasSelection(const TWave* wave)
{
    return wave && wave->hasSelection();
}

int32_t WaveCursorChannelCount(const TWave& wave)
{
    return wave.audioFormat().channelLayout.channelCount;
}

// An empty range clears the selection (and is remembered).
void WaveCursorSelect(TWave& wave, int64_t first, int64_t last)
{
    if (last < first)
        wave.clearSelection();
    else
        wave.setSelectedRange({first, last}, wave.editChannelMask(), BUserAction(true));
}

// While the document plays: stops it and answers where the pass started;
// -1 when nothing of this document plays.
int64_t WaveCursorStopAndReturn(TWave& wave)
{
    if (!wave.isBeingPlayed())
        return -1;
    TGlobalPlayback* playback = GlobalPlayback();
    const int64_t start = playback ? playback->startPosition() : -1;
    StopPlayback(false);
    return start;
}

// Every open audio file takes its focused channels again after a change of
// the cursor mode; its first window repaints.
void WaveCursorReapplyFocus(bool focusedChannels)
{
    TDocManager* manager = GetDocManager();
    if (!manager)
        return;
    for (TDocument* document : manager->documents()) {
        auto* wave = qobject_cast<TWave*>(document);
        if (!wave)
            continue;
        if (focusedChannels)
            wave->setFocusedChannels(wave->waveEditState().focusedChannels, true);
        if (TWaveView* view = TWaveView::viewOf(wave)) {
            view->mainControl()->scene()->update();
            view->update();
        }
    }
}

} // namespace

// ---------------------------------------------------------------- entry points

int32_t TWaveControl::bigStepPixels() const
{
    return m_scene->pageStep();
}

void TWaveControl::moveCursorByPixels(int64_t pixels)
{
    if (!m_document || pixels == 0)
        return;
    const TScopedNavigationStep step(this, false, true, m_overview != 0);
    // Zoomed in, a pixel still moves by at least a frame.
    const int64_t frames = std::max<int64_t>(1, m_scene->pixelsToFrames(pixels < 0 ? -pixels : pixels));
    const int64_t target = std::clamp<int64_t>(m_document->cursorPosition() + (pixels < 0 ? -frames : frames), 0,
                                               m_document->length());
    m_document->setCursor(m_document->editChannelMask(), target, true, BUserAction(true));
    ensureVisible(m_document->cursorPosition(), pixels < 0 ? 1 : 2);
    m_scene->update();
}

void TWaveControl::moveCursor(int32_t direction, double amount, int32_t unit)
{
    if (!std::isfinite(amount))
        return;
    double pixels = std::trunc(amount);
    if (unit == 1)
        pixels = amount * double(bigStepPixels());
    else if (unit == 2)
        pixels = 10.0 * amount * double(bigStepPixels());
    // Far beyond any file: the clamp to the file does the rest.
    const int64_t whole = int64_t(std::clamp(std::trunc(pixels), -1.0e12, 1.0e12));
    moveCursorByPixels(direction == 2 ? -whole : whole);
    m_scene->update();
}

bool TWaveControl::EditCursorPosition(int64_t& position)
{
    TMainWorkspace* workspace = TMainWorkspace::instance();
    TCursorPositionDialog dialog(workspace, workspace, position);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    position = dialog.position();
    return true;
}

// ---------------------------------------------------------------- cursor commands

void TWaveControl::_ActMoveCursorToStart(const TActionRegistry* registry)
{
    if (!WaveCommandReport(registry, "ActMoveCursorToStart", m_document != nullptr) || !m_document)
        return;
    const TScopedNavigationStep step(this, false, true, m_overview != 0);
    const int64_t returned = WaveCursorStopAndReturn(*m_document);
    if (returned >= 0) {
        m_document->setCursor(m_document->editChannelMask(), returned, true, BUserAction(true));
        ensureVisible(m_document->cursorPosition(), 0);
        return;
    }
    m_document->setCursor(m_document->editChannelMask(), 0, true, BUserAction(true));
    scrollTo(0, false);
}

void TWaveControl::_ActMoveCursorToEnd(const TActionRegistry* registry)
{
    const bool enabled = m_document && m_document->cursorPosition() != m_document->length();
    if (!WaveCommandReport(registry, "ActMoveCursorToEnd", enabled) || !enabled)
        return;
    StopPlayback(false);
    PumpEventLoop("void __cdecl TWaveControl::_ActMoveCursorToEnd(const class TActionRegistry *)", 1);
    if (!m_document)
        return;
    const TScopedNavigationStep step(this, false, true, m_overview != 0);
    m_document->moveCursorToEnd();
    ensureVisible(m_document->cursorPosition(), 0);
}

void TWaveControl::_ActMoveCursorToStartSel(const TActionRegistry* registry)
{
    const bool enabled = WaveCursorHasSelection(m_document.get());
    if (!WaveCommandReport(registry, "ActMoveCursorToStartSel", enabled) || !enabled)
        return;
    const TScopedNavigationStep step(this, false, true, m_overview != 0);
    m_document->moveCursorToSelectionStart();
    ensureVisible(m_document->cursorPosition(), 0);
}

void TWaveControl::_ActMoveCursorToEndSel(const TActionRegistry* registry)
{
    const bool enabled = WaveCursorHasSelection(m_document.get());
    if (!WaveCommandReport(registry, "ActMoveCursorToEndSel", enabled) || !enabled)
        return;
    const TScopedNavigationStep step(this, false, true, m_overview != 0);
    m_document->moveCursorToSelectionEnd();
    ensureVisible(m_document->cursorPosition(), 0);
}

void TWaveControl::markerMoveCommand(const TActionRegistry* registry, const char* key, bool previous, uint32_t typeMask)
{
    if (!WaveCommandReport(registry, key, m_document != nullptr) || !m_document)
        return;
    const TScopedNavigationStep step(this, false, true, m_overview != 0);
    TWave& wave = *m_document;
    const TMarkerHandle found = previous ? GotoPreviousMarker(wave, typeMask) : GotoNextMarker(wave, typeMask);
    if (!found)
        return;
    if (!wave.isBeingPlayed())
        ensureVisible(wave.cursorPosition(), 0);
    const TMarkerId id = found.marker->id();
    wave.waveEditState().selectedMarkers.select(id, true, false);
    emit wave.signalMarkerSelection();
    if (TWaveMarkerControl* markers = TWaveMarkerControl::instance(); markers && markers->document() == &wave)
        markers->scrollToMarker(id, false);
    wave.eventPublisher().publishEvent(kWaveCursorMarkerSelectionEvent);
}

void TWaveControl::_ActMoveCursorToPrevMarker(const TActionRegistry* registry)
{
    markerMoveCommand(registry, "ActMoveCursorToPrevMarker", true, uint32_t(-1));
}

void TWaveControl::_ActMoveCursorToNextMarker(const TActionRegistry* registry)
{
    markerMoveCommand(registry, "ActMoveCursorToNextMarker", false, uint32_t(-1));
}

void TWaveControl::_ActMoveCursorToPrevRegionEdge(const TActionRegistry* registry)
{
    markerMoveCommand(registry, "ActMoveCursorToPrevRegionEdge", true, kWaveCursorRegionStarts);
}

void TWaveControl::_ActMoveCursorToNextRegionEdge(const TActionRegistry* registry)
{
    markerMoveCommand(registry, "ActMoveCursorToNextRegionEdge", false, kWaveCursorRegionEnds);
}

void TWaveControl::cursorStepCommand(const TActionRegistry* registry, const char* key, int32_t direction, bool bigStep)
{
    // Nothing lies left of frame 0; to the right the cursor may always move.
    const bool enabled = m_document && (direction > 0 || m_document->cursorPosition() > 0);
    if (!WaveCommandReport(registry, key, enabled) || !enabled)
        return;
    const int64_t pixels = bigStep ? bigStepPixels() : 1;
    moveCursorByPixels(direction < 0 ? -pixels : pixels);
}

void TWaveControl::_ActMoveCursorLeftOnePoint(const TActionRegistry* registry)
{
    cursorStepCommand(registry, "ActMoveCursorLeftOnePoint", -1, false);
}

void TWaveControl::_ActMoveCursorRightOnePoint(const TActionRegistry* registry)
{
    cursorStepCommand(registry, "ActMoveCursorRightOnePoint", 1, false);
}

void TWaveControl::_ActMoveCursorLeftBigStep(const TActionRegistry* registry)
{
    cursorStepCommand(registry, "ActMoveCursorLeftBigStep", -1, true);
}

void TWaveControl::_ActMoveCursorLeftBigStep2(const TActionRegistry* registry)
{
    TWaveControl* control = otherControl();
    (control ? control : this)->cursorStepCommand(registry, "ActMoveCursorLeftBigStep2", -1, true);
}

void TWaveControl::_ActMoveCursorRightBigStep(const TActionRegistry* registry)
{
    cursorStepCommand(registry, "ActMoveCursorRightBigStep", 1, true);
}

void TWaveControl::_ActMoveCursorRightBigStep2(const TActionRegistry* registry)
{
    TWaveControl* control = otherControl();
    (control ? control : this)->cursorStepCommand(registry, "ActMoveCursorRightBigStep2", 1, true);
}

void TWaveControl::selectionStepCommand(const TActionRegistry* registry, const char* key, int32_t direction, bool bigStep)
{
    // Nothing lies left of frame 0; to the right the selection may always grow.
    const bool enabled = m_document && (direction > 0 || m_document->cursorPosition() > 0);
    if (!WaveCommandReport(registry, key, enabled) || !enabled)
        return;
    const int32_t side = direction < 0 ? 1 : 2;
    ensureVisible(m_document->cursorPosition(), side);
    m_scene->stepSelectionEdge(direction, bigStep);
    ensureVisible(m_document->cursorPosition(), side);
}

void TWaveControl::_ActMoveCursorLeftOnePointSel(const TActionRegistry* registry)
{
    selectionStepCommand(registry, "ActMoveCursorLeftOnePointSel", -1, false);
}

void TWaveControl::_ActMoveCursorRightOnePointSel(const TActionRegistry* registry)
{
    selectionStepCommand(registry, "ActMoveCursorRightOnePointSel", 1, false);
}

void TWaveControl::_ActMoveCursorLeftBigStepSel(const TActionRegistry* registry)
{
    selectionStepCommand(registry, "ActMoveCursorLeftBigStepSel", -1, true);
}

void TWaveControl::_ActMoveCursorRightBigStepSel(const TActionRegistry* registry)
{
    selectionStepCommand(registry, "ActMoveCursorRightBigStepSel", 1, true);
}

void TWaveControl::_ActEditCursorPosition(const TActionRegistry* registry)
{
    if (!WaveCommandReport(registry, "ActEditCursorPosition", m_document != nullptr) || !m_document)
        return;
    int64_t position = m_document->cursorPosition();
    if (!EditCursorPosition(position) || !m_document)
        return;
    const TScopedNavigationStep step(this, false, true, m_overview != 0);
    m_document->setCursor(m_document->editChannelMask(), position, true, BUserAction(true));
    centerOn(m_document->cursorPosition(), false);
}

void TWaveControl::_ActSynchronizeCursor(const TActionRegistry* registry)
{
    if (!WaveCommandReport(registry, "ActSynchronizeCursor", m_document != nullptr) || !m_document)
        return;
    const TScopedNavigationStep step(this, false, true, m_overview != 0);
    int64_t position = m_document->cursorPosition();
    if (m_document->isBeingPlayed()) {
        const int64_t playback = GetPlaybackOrCursorPosition(m_document.get(), nullptr, false);
        if (playback >= 0) {
            m_document->setCursor(m_document->editChannelMask(), playback, true, BUserAction(true));
            position = m_document->cursorPosition();
        }
        m_scene->update();
    }
    if (position < m_scene->firstVisibleFrame() || position > m_scene->lastVisibleFrame())
        centerOn(position, false);
}

void TWaveControl::_ActSnapCursor(const TActionRegistry* registry)
{
    if (!WaveCommandReport(registry, "ActSnapCursor", m_document != nullptr) || !m_document)
        return;
    TWave& wave = *m_document;
    const int64_t length = wave.length();
    const int64_t cursor = wave.cursorPosition();
    if (length <= 0)
        return;
    // The left or the right channel alone when it alone is focused, else all.
    const uint64_t focused = wave.editChannelMask();
    const uint64_t channels = focused == 1 ? 1 : focused == 2 && WaveCursorChannelCount(wave) == 2 ? 2
                                                                                                   : wave.channelMask();
    const int64_t before = FindZeroCrossing(wave, cursor, channels, 0);
    const int64_t after = FindZeroCrossing(wave, cursor, channels, length - 1);
    int64_t position = cursor;
    if (before != cursor && after != cursor)
        position = cursor - before <= after - cursor ? before : after;
    else if (before != cursor)
        position = before;
    else if (after != cursor)
        position = after;
    if (position >= 0 && position < length)
        position = wave.snapToZeroCrossing(position, true);
    wave.setCursor(wave.editChannelMask(), position, true, BUserAction(true));
    ensureVisible(wave.cursorPosition(), 0);
}

void TWaveControl::_ActGotoPrevTransient(const TActionRegistry* registry)
{
    if (!WaveCommandReport(registry, "ActGotoPrevTransient", m_document != nullptr) || !m_document)
        return;
    const TScopedNavigationStep step(this, false, true, m_overview != 0);
    m_scene->gotoTransient(-1);
    if (StickyAudioCuePoints())
        m_scene->requestFullRedraw();
    else
        m_scene->clearCuePoints(true);
}

void TWaveControl::_ActGotoNextTransient(const TActionRegistry* registry)
{
    if (!WaveCommandReport(registry, "ActGotoNextTransient", m_document != nullptr) || !m_document)
        return;
    const TScopedNavigationStep step(this, false, true, m_overview != 0);
    m_scene->gotoTransient(1);
    if (StickyAudioCuePoints())
        m_scene->requestFullRedraw();
    else
        m_scene->clearCuePoints(true);
}

void TWaveControl::_ActClearAudioCuePoints(const TActionRegistry* registry)
{
    if (WaveCommandReport(registry, "ActClearAudioCuePoints", true))
        m_scene->clearCuePoints(true);
}

void TWaveControl::_ActStickyAudioCuePoints(const TActionRegistry* registry)
{
    const bool sticky = StickyAudioCuePoints();
    if (!WaveCommandReport(registry, "ActStickyAudioCuePoints", true, sticky ? 1 : 0))
        return;
    SetStickyAudioCuePoints(!sticky);
    if (sticky)
        m_scene->clearCuePoints(true);
}

// ---------------------------------------------------------------- selection commands

void TWaveControl::_ActSelectAllWave(const TActionRegistry* registry)
{
    const bool enabled = m_document && m_document->length() > 0;
    if (!WaveCommandReport(registry, "ActSelectAllWave", enabled) || !enabled)
        return;
    m_document->setSelectedRange({0, m_document->length() - 1}, m_document->channelMask(), BUserAction(true));
}

void TWaveControl::_ActToggleWaveSelection(const TActionRegistry* registry)
{
    const TFrameRange remembered =
        m_document ? TWaveCursorRememberedSelection::of(*m_document) : TFrameRange{0, -1};
    const bool selected = WaveCursorHasSelection(m_document.get());
    const bool enabled = m_document && (selected || remembered.second >= remembered.first);
    if (!WaveCommandReport(registry, "ActToggleWaveSelection", enabled) || !enabled)
        return;
    if (selected) {
        m_document->clearSelection();
        ensureCursorVisible();
        return;
    }
    m_document->setSelectedRange(remembered, m_document->editChannelMask(), BUserAction(true));
    ensurePositionVisible(remembered.first);
}

void TWaveControl::_ActSelectFromPlaybackHeadToEnd(const TActionRegistry* registry)
{
    if (WaveCommandReport(registry, "ActSelectFromPlaybackHeadToEnd", m_document != nullptr) && m_document)
        SelectFromPlayPosition(*m_document);
}

void TWaveControl::_ActSelectFromStartToPlaybackHead(const TActionRegistry* registry)
{
    if (WaveCommandReport(registry, "ActSelectFromStartToPlaybackHead", m_document != nullptr) && m_document)
        SelectToPlayPosition(*m_document);
}

void TWaveControl::_ActSelectRangeFromCursorTillStart(const TActionRegistry* registry)
{
    const bool enabled = m_document && m_document->length() > 0 && m_document->cursorPosition() > 0;
    if (!WaveCommandReport(registry, "ActSelectRangeFromCursorTillStart", enabled) || !enabled)
        return;
    SelectFromCursorToStart(*m_document);
    ensurePositionVisible(m_document->cursorPosition());
}

void TWaveControl::_ActSelectRangeFromCursorTillEnd(const TActionRegistry* registry)
{
    const bool enabled =
        m_document && m_document->length() > 0 && m_document->cursorPosition() < m_document->length();
    if (!WaveCommandReport(registry, "ActSelectRangeFromCursorTillEnd", enabled) || !enabled)
        return;
    SelectFromCursorToEnd(*m_document);
    ensurePositionVisible(m_document->cursorPosition());
}

void TWaveControl::_ActSelectRangeFromCursorTillPrevEdge(const TActionRegistry* registry)
{
    const bool enabled = m_document && m_document->length() > 0 && m_document->cursorPosition() > 0;
    if (!WaveCommandReport(registry, "ActSelectRangeFromCursorTillPrevEdge", enabled) || !enabled)
        return;
    const int64_t cursor = m_document->cursorPosition();
    const TRetainPtr<TMarkerSequence> markers = m_document->rawMarkers();
    const TMarkerHandle found =
        markers ? markers->lastAtOrBefore(cursor - 1, m_document->markerTypeFilter(), uint32_t(-1)) : TMarkerHandle();
    WaveCursorSelect(*m_document, found ? found.marker->position() : 0, cursor - 1);
}

void TWaveControl::_ActSelectRangeFromCursorTillNextEdge(const TActionRegistry* registry)
{
    const bool enabled =
        m_document && m_document->length() > 0 && m_document->cursorPosition() < m_document->length();
    if (!WaveCommandReport(registry, "ActSelectRangeFromCursorTillNextEdge", enabled) || !enabled)
        return;
    const int64_t cursor = m_document->cursorPosition();
    const TRetainPtr<TMarkerSequence> markers = m_document->rawMarkers();
    const TMarkerHandle found =
        markers ? markers->nextMarkerAfter(cursor, m_document->markerTypeFilter(), uint32_t(-1)) : TMarkerHandle();
    WaveCursorSelect(*m_document, cursor, found ? found.marker->position() : m_document->length() - 1);
}

void TWaveControl::extendToFileEdgeCommand(const TActionRegistry* registry, const char* key, bool toStart)
{
    const bool enabled = m_document && m_document->length() > 0;
    if (!WaveCommandReport(registry, key, enabled) || !enabled)
        return;
    TWave& wave = *m_document;
    const int64_t cursor = wave.cursorPosition();
    const int64_t length = wave.length();
    // A cursor away from the selection's edges starts afresh.
    if (wave.hasSelection() && !wave.isCursorAtSelectionEdge())
        wave.clearSelection();
    int64_t first = 0;
    int64_t last = length - 1;
    if (toStart) {
        last = cursor;
        if (wave.hasSelection())
            last = cursor == wave.selectionEnd() + 1 ? wave.selectionStart() - 1 : wave.selectionEnd();
    } else {
        first = cursor;
        if (wave.hasSelection())
            first = cursor == wave.selectionStart() ? wave.selectionEnd() + 1 : wave.selectionStart();
    }
    WaveCursorSelect(wave, first, last);
    wave.setCursor(wave.editChannelMask(), toStart ? 0 : length, true, BUserAction(true));
    ensureVisible(wave.cursorPosition(), 0);
}

void TWaveControl::_ActExtendSelectedRangeTillStart(const TActionRegistry* registry)
{
    extendToFileEdgeCommand(registry, "ActExtendSelectedRangeTillStart", true);
}

void TWaveControl::_ActExtendSelectedRangeTillEnd(const TActionRegistry* registry)
{
    extendToFileEdgeCommand(registry, "ActExtendSelectedRangeTillEnd", false);
}

void TWaveControl::extendToMarkerEdgeCommand(const TActionRegistry* registry, const char* key, bool previous)
{
    const bool enabled = m_document && m_document->length() > 0;
    if (!WaveCommandReport(registry, key, enabled) || !enabled)
        return;
    TWave& wave = *m_document;
    const TCursorRange next = previous ? RangeToPreviousMarker(wave) : RangeToNextMarker(wave);
    WaveCursorSelect(wave, next.first, next.last);
    wave.setCursor(wave.editChannelMask(), next.cursor, true, BUserAction(true));
    ensureVisible(wave.cursorPosition(), 0);
}

void TWaveControl::_ActExtendSelectedRangeTillPrevEdge(const TActionRegistry* registry)
{
    extendToMarkerEdgeCommand(registry, "ActExtendSelectedRangeTillPrevEdge", true);
}

void TWaveControl::_ActExtendSelectedRangeTillNextEdge(const TActionRegistry* registry)
{
    extendToMarkerEdgeCommand(registry, "ActExtendSelectedRangeTillNextEdge", false);
}

void TWaveControl::_ActExtendSelectedRangeTillCursor(const TActionRegistry* registry)
{
    const bool enabled = WaveCursorHasSelection(m_document.get());
    if (!WaveCommandReport(registry, "ActExtendSelectedRangeTillCursor", enabled) || !enabled)
        return;
    const int64_t first = m_document->selectionStart();
    const int64_t last = m_document->selectionEnd();
    const int64_t cursor = m_document->cursorPosition();
    if (first < 0)
        return;
    // The nearer edge moves to the cursor.
    if ((first + last) / 2 < cursor)
        WaveCursorSelect(*m_document, first, cursor - 1);
    else
        WaveCursorSelect(*m_document, cursor, last);
}

void TWaveControl::_ActShiftSelectedRangeLeft(const TActionRegistry* registry)
{
    const bool enabled = WaveCursorHasSelection(m_document.get());
    if (!WaveCommandReport(registry, "ActShiftSelectedRangeLeft", enabled) || !enabled)
        return;
    const TAudioRange::TRange range = RangeBeforeSelection(*m_document);
    WaveCursorSelect(*m_document, range.first, range.second);
}

void TWaveControl::_ActShiftSelectedRangeRight(const TActionRegistry* registry)
{
    const bool enabled = WaveCursorHasSelection(m_document.get());
    if (!WaveCommandReport(registry, "ActShiftSelectedRangeRight", enabled) || !enabled)
        return;
    const TAudioRange::TRange range = RangeAfterSelection(*m_document);
    WaveCursorSelect(*m_document, range.first, range.second);
}

void TWaveControl::_ActDoubleSelectedRange(const TActionRegistry* registry)
{
    const bool enabled = WaveCursorHasSelection(m_document.get());
    if (!WaveCommandReport(registry, "ActDoubleSelectedRange", enabled) || !enabled)
        return;
    const int64_t first = m_document->selectionStart();
    const int64_t last = m_document->selectionEnd();
    WaveCursorSelect(*m_document, first, 2 * last - first + 1);
}

void TWaveControl::_ActHalveSelectedRange(const TActionRegistry* registry)
{
    const bool enabled = WaveCursorHasSelection(m_document.get());
    if (!WaveCommandReport(registry, "ActHalveSelectedRange", enabled) || !enabled)
        return;
    const int64_t first = m_document->selectionStart();
    const int64_t half = (m_document->selectionEnd() - first + 1) / 2;
    if (half > 0)
        WaveCursorSelect(*m_document, first, first + half - 1);
}

void TWaveControl::_ActSelectAllWaveChannels(const TActionRegistry* registry)
{
    const bool enabled =
        m_document && WaveCursorChannelCount(*m_document) == 2 && m_document->editChannelMask() != 3;
    if (!WaveCommandReport(registry, "ActSelectAllWaveChannels", enabled) || !enabled)
        return;
    m_document->setCursor(3, m_document->cursorPosition(), true, BUserAction(true));
}

void TWaveControl::channelOnlyCommand(const TActionRegistry* registry, const char* key, uint64_t mask)
{
    const bool enabled =
        m_document && WaveCursorChannelCount(*m_document) == 2 && m_document->editChannelMask() != mask;
    const bool midSide = midSideDisplay();
    const QString text = mask == 1 ? (midSide ? tr("Mid Channel Only") : tr("Left Channel Only"))
                                   : (midSide ? tr("Side Channel Only") : tr("Right Channel Only"));
    if (!WaveCommandReport(registry, key, enabled, 0, &text) || !enabled)
        return;
    m_document->setCursor(mask, m_document->cursorPosition(), true, BUserAction(true));
}

void TWaveControl::_ActSelectLeftChannelOnly(const TActionRegistry* registry)
{
    channelOnlyCommand(registry, "ActSelectLeftChannelOnly", 1);
}

void TWaveControl::_ActSelectRightChannelOnly(const TActionRegistry* registry)
{
    channelOnlyCommand(registry, "ActSelectRightChannelOnly", 2);
}

void TWaveControl::regionSelectCommand(const TActionRegistry* registry, const char* key, int32_t startType)
{
    const uint32_t startBit = uint32_t(1) << startType;
    const uint32_t endBit = uint32_t(1) << (startType + 1);
    const TRetainPtr<TMarkerSequence> markers = m_document ? m_document->rawMarkers() : TRetainPtr<TMarkerSequence>();
    const bool enabled = markers && markers->containsTypes(startBit) && markers->containsTypes(endBit);
    if (!WaveCommandReport(registry, key, enabled) || !enabled)
        return;
    const int64_t cursor = m_document->cursorPosition();
    const TMarkerHandle start = markers->lastAtOrBefore(cursor, startBit, uint32_t(-1));
    if (!start)
        return;
    const TMarkerHandle end = markers->nextMarkerAfter(start.marker->position(), endBit, uint32_t(-1));
    // The end marker stands just after the region's last frame.
    if (!end || end.marker->position() < cursor)
        return;
    WaveCursorSelect(*m_document, start.marker->position(), end.marker->position() - 1);
}

void TWaveControl::_ActSelectWaveLoopRegion(const TActionRegistry* registry)
{
    regionSelectCommand(registry, "ActSelectWaveLoopRegion", kMarkerLoopStart);
}

void TWaveControl::_ActSelectWaveMuteRegion(const TActionRegistry* registry)
{
    regionSelectCommand(registry, "ActSelectWaveMuteRegion", kMarkerExclusionStart);
}

void TWaveControl::_ActSelectWaveGenericRegion(const TActionRegistry* registry)
{
    regionSelectCommand(registry, "ActSelectWaveGenericRegion", kMarkerRegionStart);
}

// ---------------------------------------------------------------- navigation

// The main window also calls these without a registry for its back and
// forward commands.
void TWaveControl::_ActNavigateBackwards(const TActionRegistry* registry)
{
    if (WaveCommandReport(registry, "ActNavigateBackwards", canNavigateBackwards()))
        navigateBackwards();
}

void TWaveControl::_ActNavigateForwards(const TActionRegistry* registry)
{
    if (WaveCommandReport(registry, "ActNavigateForwards", canNavigateForwards()))
        navigateForwards();
}

void TWaveControl::_ActNavigateBackwards2(const TActionRegistry* registry)
{
    if (WaveCommandReport(registry, "ActNavigateBackwards2", canNavigateBackwards()))
        navigateBackwards();
}

void TWaveControl::_ActNavigateForwards2(const TActionRegistry* registry)
{
    if (WaveCommandReport(registry, "ActNavigateForwards2", canNavigateForwards()))
        navigateForwards();
}

void TWaveControl::_ActNavigateBackwards3(const TActionRegistry* registry)
{
    if (WaveCommandReport(registry, "ActNavigateBackwards3", canNavigateBackwards()))
        navigateBackwards();
}

void TWaveControl::_ActNavigateForwards3(const TActionRegistry* registry)
{
    if (WaveCommandReport(registry, "ActNavigateForwards3", canNavigateForwards()))
        navigateForwards();
}

// ---------------------------------------------------------------- channel focus

void TWaveControl::_ActToggleCursorChannel(const TActionRegistry* registry)
{
    const bool enabled = m_document && WaveCursorChannelCount(*m_document) > 1;
    if (!WaveCommandReport(registry, "ActToggleCursorChannel", enabled) || !enabled)
        return;
    const TScopedNavigationStep step(this, false, true, m_overview != 0);
    m_document->toggleEditChannel(false, false);
}

void TWaveControl::_ActToggleCursorChannelInv(const TActionRegistry* registry)
{
    const bool enabled = m_document && WaveCursorChannelCount(*m_document) > 1;
    if (!WaveCommandReport(registry, "ActToggleCursorChannelInv", enabled) || !enabled)
        return;
    const TScopedNavigationStep step(this, false, true, m_overview != 0);
    m_document->toggleEditChannel(true, false);
}

void TWaveControl::_ActWaveCursorMode(const TActionRegistry* registry)
{
    if (!WaveCommandReport(registry, "ActWaveCursorMode", true))
        return;
    Wave::TOptions& options = Wave::WritableOptions();
    options.waveEditCursorMode = options.waveEditCursorMode == 1 ? 0 : 1;
    WaveCursorReapplyFocus(true);
    if (TWaveNotificationCenter* centre = GetWaveNotificationCenter())
        emit centre->signalCursorModeChange();
}

void TWaveControl::_ActPlayChannelAtCursor(const TActionRegistry* registry)
{
    if (!WaveCommandReport(registry, "ActPlayChannelAtCursor", true))
        return;
    Wave::TOptions& options = Wave::WritableOptions();
    options.playFocusedChannels = options.playFocusedChannels ? 0 : 1;
    // Playing the focused channels needs channels focused one by one.
    const bool leaveAllChannels = options.playFocusedChannels && options.waveEditCursorMode == 1;
    if (leaveAllChannels)
        options.waveEditCursorMode = 0;
    WaveCursorReapplyFocus(leaveAllChannels);
}

// ---------------------------------------------------------------- automatic vertical zoom

void TWaveControl::autoVerticalZoomCommand(const TActionRegistry* registry, const char* key, bool onOverview)
{
    TWaveControl* control = (m_overview != 0) == onOverview ? this : otherControl();
    const bool enabled = control && WaveCursorIsWaveform(control->m_scene->displayType());
    const bool checked = control && control->m_automaticVerticalZoom;
    if (!WaveCommandReport(registry, key, enabled, checked ? 1 : 0) || !enabled)
        return;
    control->toggleAutoVerticalZoom(true);
}

void TWaveControl::_ActWaveMainViewAutoVertZoom(const TActionRegistry* registry)
{
    autoVerticalZoomCommand(registry, "ActWaveMainViewAutoVertZoom", false);
}

void TWaveControl::_ActShowOverViewEditMarks(const TActionRegistry* registry)
{
    autoVerticalZoomCommand(registry, "ActShowOverViewEditMarks", true);
}

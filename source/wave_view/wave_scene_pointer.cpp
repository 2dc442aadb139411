#include "source/wave_view/wave_scene_pointer.h"

#include "source/audio_objects/active_audio_objects.h"
#include "source/audio_objects/audio_region.h"
#include "source/markers/editable_markers.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave.h"
#include "source/wave/wave_marker_insertion.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_drag_tools.h"
#include "source/wave_view/wave_lanes.h"
#include "source/wave_view/wave_magnetic_action.h"
#include "source/wave_view/wave_mouse_tools.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_styles.h"

#include "audio_types/channel_groups.h"
#include "foundation/numbers/frequency_text.h"
#include "foundation/numbers/number_text.h"
#include "foundation/tasks/executor.h"
#include "foundation/tasks/task.h"
#include "foundation/threads/named_thread_pools.h"
#include "foundation/threads/thread_pool.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/application/input_events.h"
#include "lib.qtx/source/docking/drag_support.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/mime_data.h"
#include "lib.qtx/source/mainwindow/dock_factories_tool_windows.h"
#include "lib.qtx/source/mainwindow/main_workspace_menus.h"
#include "lib.qtx/source/style/icons/image_resource.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/menus/menu.h"
#include "lib.qtx/source/widgets/mouse_action.h"
#include "lib.qtx/source/widgets/popup_text.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QInputDialog>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <optional>
#include <thread>

namespace {

// Where the named cursors point.
struct TWaveScenePointerHotSpot
{
    const char* name;
    int hotX;
    int hotY;
};

constexpr TWaveScenePointerHotSpot kWaveScenePointerHotSpots[] = {
    {"insert 32", 15, 15},          {"insert_left 32", 15, 15},  {"insert_right 32", 15, 15},
    {"insert_mid 32", 15, 15},      {"insert_side 32", 15, 15},  {"insert_zoom 32", 15, 15},
    {"clip_copy 32", 0, 0},         {"block_selection 32", 0, 0}, {"play_from 32", 0, 0},
    {"play_from_left 32", 0, 0},    {"play_from_right 32", 0, 0}, {"play_from_mid 32", 0, 0},
    {"play_from_side 32", 0, 0},    {"rubber_zoom 32", 0, 0},
    {"arrow_drag_horizontal_normal 32", 0, 0},
    {"hand_drag_horizontal 32", 15, 2},
    {"hand_finger 32", 12, 2},      {"rename 32", 0, 1},          {"pen 32", 3, 22},
};

constexpr int32_t kWaveScenePointerEdgeBefore = 5; // an edge is hit from 5 px left
constexpr int32_t kWaveScenePointerEdgeAfter = 4;  // to 4 px right of its column
constexpr int32_t kWaveScenePointerFrameEdge = 4;
constexpr int32_t kWaveScenePointerNarrowFrame = 9;
constexpr int32_t kWaveScenePointerCommentLength = 200;
constexpr int32_t kWaveScenePointerDropNameLength = 50;
constexpr int32_t kWaveScenePointerHintRise = 50;
constexpr int32_t kWaveScenePointerHintTiming = 800;
constexpr int32_t kWaveScenePointerTransientBit = 15;
constexpr int32_t kWaveScenePointerReleaseBit = 16;

bool WaveScenePointerSpectral(int32_t displayType)
{
    return displayType == kSpectrogramDisplay || displayType == kWaveletDisplay;
}

bool WaveScenePointerInColumns(int64_t x, int64_t column)
{
    return x >= column - kWaveScenePointerEdgeBefore && x <= column + kWaveScenePointerEdgeAfter;
}

// The ruler band: the overview's frame of the main view, the time ruler and
// the marker line.
void WaveScenePointerRulerHit(const TWaveHitInputs& inputs, QPoint point, TWaveHitInfo& hit)
{
    const TWaveZoning& zoning = *inputs.zoning;
    const bool inTimeRuler = zoning.timeRulerRect().contains(point);
    const int64_t x = point.x();
    if (inputs.overview && !(inputs.modifiers & Qt::ControlModifier) && inTimeRuler && inputs.hasMainFrame) {
        const int64_t e = inputs.mainFirstX;
        const int64_t f = inputs.mainLastX;
        const bool offBothSides = e < -1 && f > inputs.width - 1;
        if (!offBothSides && x >= e - kWaveScenePointerFrameEdge && x <= f + kWaveScenePointerFrameEdge) {
            if (f - e + 1 < kWaveScenePointerNarrowFrame)
                hit.flags |= x < e ? kHitRangeBoxStart : (x < f ? kHitRangeBoxInside : kHitRangeBoxEnd);
            else if (x < e + kWaveScenePointerFrameEdge)
                hit.flags |= kHitRangeBoxStart;
            else if (x <= f - kWaveScenePointerFrameEdge)
                hit.flags |= kHitRangeBoxInside;
            else
                hit.flags |= kHitRangeBoxEnd;
            hit.cursor = (hit.flags & kHitRangeBoxInside) ? TWaveHitCursor::named("hand_drag_horizontal 32")
                                                          : TWaveHitCursor::shape(Qt::SizeHorCursor);
        }
    }
    const bool twoLevels = inputs.timeRulerHeightMode == 2;
    if (inTimeRuler) {
        hit.flags |= kHitTimeRuler;
        if (!hit.cursor.isSet() && twoLevels) {
            if (inputs.modifiers & Qt::AltModifier)
                hit.cursor = TWaveHitCursor::named("block_selection 32");
            else if (inputs.activeTool == 1)
                hit.cursor = TWaveHitCursor::named("play_from 32");
            else
                hit.cursor = TWaveHitCursor::shape(Qt::SizeAllCursor);
        }
    } else if (zoning.markerLineRect().contains(point)) {
        // A one-line band is all time ruler; the marker line only stands apart
        // above a two-level ruler.
        hit.flags |= kHitMarkerBar;
        if (twoLevels && !hit.cursor.isSet())
            hit.cursor = TWaveHitCursor::named("arrow_drag_horizontal_normal 32");
    }
}

// The selection edges, the channel edges and the inside; true when the
// point was classified.
bool WaveScenePointerSelectionHit(const TWaveHitInputs& inputs, QPoint point, TWaveHitInfo& hit)
{
    const TWaveZoning& zoning = *inputs.zoning;
    const int64_t x = point.x();
    const int64_t s = inputs.selectionStartX;
    const int64_t e = inputs.selectionEndX;
    const bool shift = inputs.modifiers & Qt::ShiftModifier;
    const bool ctrl = inputs.modifiers & Qt::ControlModifier;
    if (!shift) {
        if (WaveScenePointerInColumns(x, s)) {
            hit.flags |= kHitSelectionStart;
            hit.cursor = TWaveHitCursor::shape(Qt::SizeHorCursor);
            return true;
        }
        if (WaveScenePointerInColumns(x, e)) {
            hit.flags |= kHitSelectionEnd;
            hit.cursor = TWaveHitCursor::shape(Qt::SizeHorCursor);
            return true;
        }
    }
    const bool insideColumns = x >= s && x <= e;
    if (!inputs.allChannelsTogether && inputs.channelCount > 1 && insideColumns && inputs.editChannels != 0) {
        int32_t firstLane = -1;
        int32_t lastLane = -1;
        for (int32_t channel = 0; channel < std::min(inputs.channelCount, 64); ++channel) {
            if (!(inputs.editChannels & (uint64_t(1) << channel)))
                continue;
            const int32_t lane = zoning.channelToLane(channel);
            if (lane < 0 || lane >= zoning.laneCount())
                continue;
            if (firstLane < 0)
                firstLane = lane;
            lastLane = lane;
        }
        if (firstLane >= 0) {
            const int32_t top = zoning.laneVerticalSpan(firstLane).first;
            const int32_t bottom = zoning.laneVerticalSpan(lastLane).second;
            if (WaveScenePointerInColumns(point.y(), top)) {
                hit.flags |= kHitChannelTop;
                hit.cursor = TWaveHitCursor::shape(Qt::SizeVerCursor);
                return true;
            }
            if (WaveScenePointerInColumns(point.y(), bottom)) {
                hit.flags |= kHitChannelBottom;
                hit.cursor = TWaveHitCursor::shape(Qt::SizeVerCursor);
                return true;
            }
        }
    }
    const bool onEditedChannel =
        hit.channel >= 0 && hit.channel < 64 && (inputs.editChannels & (uint64_t(1) << hit.channel));
    if (!insideColumns || !onEditedChannel)
        return false;
    if (shift && inputs.cursorShown && x >= inputs.cursorX - 1 && x <= inputs.cursorX + inputs.cursorWidth + 1) {
        hit.flags |= kHitEditCursor;
        hit.cursor = TWaveHitCursor::shape(Qt::SizeHorCursor);
        return true;
    }
    hit.flags |= kHitInSelection;
    if (shift && ctrl) {
        const bool wholeFile = (inputs.editChannels & inputs.fileChannels) == inputs.fileChannels;
        hit.cursor = wholeFile ? TWaveHitCursor::named("hand_drag_horizontal 32")
                               : TWaveHitCursor::shape(Qt::ClosedHandCursor);
    } else {
        hit.cursor = TWaveHitCursor::named("clip_copy 32");
    }
    return true;
}

// Cue-point delivery: the result reaches the main thread as an event for
// this receiver, which runs the completion only while the scene lives.
class TWaveCuePointResultEvent : public QEvent
{
public:
    static QEvent::Type eventType()
    {
        static const int type = QEvent::registerEventType();
        return QEvent::Type(type);
    }

    TWaveCuePointResultEvent(QPointer<TWaveScene> scene, std::function<void(TWaveScene&, const TWaveCuePoints&)> done)
        : QEvent(eventType())
        , scene(std::move(scene))
        , completion(std::move(done))
    {
    }

    QPointer<TWaveScene> scene;
    std::function<void(TWaveScene&, const TWaveCuePoints&)> completion;
    TWaveCuePoints result;
};

class TWaveCuePointReceiver : public QObject
{
public:
    bool event(QEvent* event) override
    {
        if (event->type() != TWaveCuePointResultEvent::eventType())
            return QObject::event(event);
        auto* result = static_cast<TWaveCuePointResultEvent*>(event);
        if (result->scene && result->completion)
            result->completion(*result->scene, result->result);
        return true;
    }
};

// Made on the main thread by the first request; lives as long as the process.
TWaveCuePointReceiver* WaveCuePointReceiver()
{
    static auto* receiver = new TWaveCuePointReceiver;
    return receiver;
}

// Runs on "BackgroundTasksThreadPool" over its own copies only.
class TWaveCuePointTask final : public ATask
{
public:
    TWaveCuePointTask(std::unique_ptr<TWaveCuePointResultEvent> event, TRetainPtr<TWaveModel> version,
                      const TWaveCuePointRequest& request, TWaveCuePoints previous,
                      std::function<TWaveCuePoints(const TRetainPtr<TWaveModel>&, const TWaveCuePointRequest&)> detector)
        : m_event(std::move(event))
        , m_version(std::move(version))
        , m_request(request)
        , m_previous(std::move(previous))
        , m_detector(std::move(detector))
    {
    }

    void run() override
    {
        try {
            TWaveCuePoints found = m_version && m_detector ? m_detector(m_version, m_request) : TWaveCuePoints();
            if (found == m_previous)
                return;
            m_event->result = std::move(found);
            QCoreApplication::postEvent(WaveCuePointReceiver(), m_event.release());
        } catch (...) {
            // A failed detection leaves the shown cue points as they are.
        }
    }
    ATask* done() override
    {
        delete this;
        return nullptr;
    }

private:
    std::unique_ptr<TWaveCuePointResultEvent> m_event;
    TRetainPtr<TWaveModel> m_version;
    TWaveCuePointRequest m_request;
    TWaveCuePoints m_previous;
    std::function<TWaveCuePoints(const TRetainPtr<TWaveModel>&, const TWaveCuePointRequest&)> m_detector;
};

std::atomic<bool>& WaveCuePointsOnFlag()
{
    static std::atomic<bool> on{false};
    return on;
}

TWaveCuePoints WaveCuePointsOf(const TWave& wave)
{
    return {wave.transients().first, wave.transients().second};
}

// The document offers no setter for its cue-point lists; they are its own
// cache, which only this view layer and the detector fill.
void SetWaveCuePoints(TWave& wave, const TWaveCuePoints& points)
{
    wave.setTransients({points.transients, points.releases});
}

bool WaveScenePointerLocalAudioUrls(const QMimeData* mime, TWave* document, bool* anyUrl)
{
    *anyUrl = mime->hasUrls() && !mime->urls().isEmpty();
    if (!*anyUrl)
        return false;
    TMetaDocument* type = document ? document->type() : nullptr;
    for (const QUrl& url : mime->urls()) {
        // Nothing is fetched: only files on this machine can be dropped.
        if (!url.isLocalFile() || !type || !type->acceptsFile(url.toLocalFile(), 0))
            return false;
    }
    return true;
}

} // namespace

// ------------------------------------------------------------------ cursor

TWaveHitCursor TWaveHitCursor::shape(Qt::CursorShape shape)
{
    TWaveHitCursor cursor;
    cursor.m_shape = shape;
    cursor.m_set = true;
    return cursor;
}

TWaveHitCursor TWaveHitCursor::named(const char* name)
{
    TWaveHitCursor cursor;
    cursor.m_name = name;
    cursor.m_set = true;
    return cursor;
}

QString TWaveHitCursor::name() const
{
    return m_name ? QString::fromLatin1(m_name) : QString();
}

QCursor TWaveHitCursor::cursor() const
{
    if (!m_set)
        return QCursor(Qt::ArrowCursor);
    if (!m_name)
        return QCursor(m_shape);
    static QHash<QByteArray, QCursor> cache;
    const QByteArray key(m_name);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    int hotX = 0;
    int hotY = 0;
    for (const TWaveScenePointerHotSpot& spot : kWaveScenePointerHotSpots) {
        if (key == spot.name) {
            hotX = spot.hotX;
            hotY = spot.hotY;
        }
    }
    const QCursor made = GetNamedCursor(m_name, hotX, hotY);
    cache.insert(key, made);
    return made;
}

bool TWaveHitCursor::operator==(const TWaveHitCursor& other) const
{
    if (m_set != other.m_set)
        return false;
    if (!m_set)
        return true;
    if ((m_name == nullptr) != (other.m_name == nullptr))
        return false;
    return m_name ? qstrcmp(m_name, other.m_name) == 0 : m_shape == other.m_shape;
}

// ---------------------------------------------------------------- hit test

int32_t WavePairPart(int32_t hitFlags, int32_t groupSize)
{
    if (groupSize != 2)
        return 0;
    const int32_t lane = hitFlags & kHitLaneBits;
    if (lane == (kHitLaneFirst | kHitUpperHalf))
        return 1;
    if (lane == (kHitLaneSecond | kHitLowerHalf))
        return 2;
    return 3;
}

TWaveHitCursor WaveToolCursor(const TWaveHitInputs& inputs, const TWaveHitInfo& hit)
{
    switch (inputs.activeTool) {
    case 0: {
        if (inputs.allChannelsTogether)
            return TWaveHitCursor::named("insert 32");
        switch (WavePairPart(hit.flags, hit.groupSize())) {
        case 1:
            return TWaveHitCursor::named(inputs.midSide ? "insert_mid 32" : "insert_left 32");
        case 2:
            return TWaveHitCursor::named(inputs.midSide ? "insert_side 32" : "insert_right 32");
        default:
            return TWaveHitCursor::named("insert 32");
        }
    }
    case 1:
        if (inputs.channelCount > 1) {
            switch (WavePairPart(hit.flags, hit.groupSize())) {
            case 1:
                return TWaveHitCursor::named(inputs.midSide ? "play_from_mid 32" : "play_from_left 32");
            case 2:
                return TWaveHitCursor::named(inputs.midSide ? "play_from_side 32" : "play_from_right 32");
            default:
                break;
            }
        }
        return TWaveHitCursor::named("play_from 32");
    case 2:
        return TWaveHitCursor::named(WaveScenePointerSpectral(inputs.displayType) ? "rubber_zoom 32"
                                                                                  : "insert_zoom 32");
    case 3:
        return TWaveHitCursor::named("pen 32");
    default:
        return {};
    }
}

TWaveHitInfo WaveHitTest(const TWaveHitInputs& inputs, QPoint point, bool chooseCursor)
{
    TWaveHitInfo hit;
    if (point.x() < 0) {
        hit.flags = kHitLeftOfView;
        return hit;
    }
    if (point.x() > inputs.width - 1) {
        hit.flags = kHitRightOfView;
        return hit;
    }
    if (!inputs.zoning)
        return hit;
    const TWaveZoning& zoning = *inputs.zoning;

    if (inputs.markerHits) {
        const TMarkerStripHitResult found = HitTestMarkerStrip(*inputs.markerHits, point);
        // An entry of a marker deleted since the last paint hits nothing.
        const TMarkerHandle handle =
            found.kind != TMarkerStripHitResult::kNothing && inputs.markers ? inputs.markers->findById(found.uid)
                                                                             : TMarkerHandle();
        if (handle) {
            hit.flags = found.kind == TMarkerStripHitResult::kIcon ? kHitMovableMarker : kHitOtherMarker;
            hit.cursor = TWaveHitCursor::named(found.kind == TMarkerStripHitResult::kIcon ? "hand_finger 32"
                                                                                          : "rename 32");
            hit.markerRect = found.rect;
            hit.marker = handle.marker;
            return hit;
        }
    }

    if (zoning.rulerBandRect().contains(point)) {
        WaveScenePointerRulerHit(inputs, point, hit);
        return hit;
    }

    if (!zoning.areaRect().contains(point) || zoning.laneCount() <= 0)
        return hit;

    const int32_t lane = std::clamp(zoning.findChannelIndex(point, true), 0, zoning.laneCount() - 1);
    const int32_t channel = zoning.laneToChannel(lane);
    hit.channel = channel == TWaveZoning::kNoLane ? lane : channel;
    const int32_t packed = zoning.layoutCode < 0 ? -1 : ChannelGroupInfo(zoning.layoutCode, hit.channel);
    // A channel outside the speaker map stands alone.
    hit.lane = packed >= 0 ? packed : (int32_t(uint8_t(hit.channel)) << 16) | (1 << 24);
    const bool second = hit.groupSize() == 2 && hit.groupPosition() == 1;
    hit.flags |= second ? kHitLaneSecond : kHitLaneFirst;
    hit.flags |= point.y() > zoning.lanes[size_t(lane)].middleLine ? kHitLowerHalf : kHitUpperHalf;

    if (inputs.hasSelection && inputs.activeTool == 0 && WaveScenePointerSelectionHit(inputs, point, hit))
        return hit;

    if (inputs.activeTool != 1 && (inputs.modifiers & Qt::ShiftModifier) && inputs.cursorShown &&
        point.x() >= inputs.cursorX - 1 && point.x() <= inputs.cursorX + inputs.cursorWidth + 1) {
        hit.flags |= kHitEditCursor;
        hit.cursor = TWaveHitCursor::shape(Qt::SizeHorCursor);
        return hit;
    }

    if (chooseCursor && !inputs.toolCursorActive)
        hit.cursor = WaveToolCursor(inputs, hit);
    return hit;
}

uint64_t WaveChannelsForHit(const TWaveHitInfo& hit, uint64_t defaultMask)
{
    uint64_t mask = 0;
    const auto add = [&mask](int32_t channel) {
        if (channel >= 0 && channel < 64)
            mask |= uint64_t(1) << channel;
    };
    const bool pair = hit.groupSize() == 2;
    if (hit.flags & kHitLaneFirst) {
        add(hit.channel);
        if (pair && (hit.flags & kHitLowerHalf))
            add(hit.channel + 1);
    } else if (hit.flags & kHitLaneSecond) {
        add(hit.channel);
        if (pair && (hit.flags & kHitUpperHalf))
            add(hit.channel - 1);
    }
    return mask ? mask : defaultMask;
}

TWaveChannelSelection WaveChannelSelectionFor(const TWaveHitInfo& hit)
{
    TWaveChannelSelection selection;
    if (hit.channel < 0 || hit.channel >= 64)
        return selection;
    selection.group = int8_t(hit.lane & 0xff);
    if (hit.groupSize() != 2) {
        selection.mask = int64_t(uint64_t(1) << hit.channel);
        return selection;
    }
    selection.pairPart = WavePairPart(hit.flags, 2);
    if (selection.pairPart == 1 || selection.pairPart == 2) {
        selection.mask = int64_t(uint64_t(1) << hit.channel);
    } else {
        const int32_t first = hit.groupFirstChannel();
        selection.mask = int64_t(uint64_t(3) << std::min(first, 62));
    }
    return selection;
}

// ------------------------------------------------------------ tool choice

TWaveToolChoice ChooseWaveSceneTool(const TWaveHitInfo& hit, Qt::MouseButton button,
                                    Qt::KeyboardModifiers modifiers, const TWaveToolInputs& inputs)
{
    TWaveToolChoice choice;
    if (button == Qt::RightButton)
        return choice;
    int32_t flags = hit.flags;
    if (flags & (kHitLeftOfView | kHitRightOfView))
        return choice;
    if (button == Qt::MiddleButton)
        flags = kHitMarkerBar;
    choice.flags = flags;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;

    if (flags & kHitRangeBoxBits) {
        choice.tool = EWaveSceneTool::SelectRange;
        choice.parameter = 2;
        return choice;
    }
    if ((flags & (kHitMarkerBar | kHitMovableMarker | kHitOtherMarker)) || hit.marker) {
        if (flags & kHitMovableMarker)
            choice.tool = EWaveSceneTool::MoveMarker;
        else if (inputs.timeRulerHeightMode == 2)
            choice.tool = EWaveSceneTool::SlideWave;
        else
            choice.tool = EWaveSceneTool::TimeRuler;
        return choice;
    }
    if (flags & kHitTimeRuler) {
        choice.tool = (modifiers & Qt::AltModifier) ? EWaveSceneTool::TimeQuantizedSelection
                                                    : EWaveSceneTool::TimeRuler;
        return choice;
    }
    if (inputs.activeTool == 1) {
        choice.tool = EWaveSceneTool::PlayTool;
        return choice;
    }
    if (inputs.activeTool == 3) {
        choice.tool = EWaveSceneTool::DrawWave;
        return choice;
    }
    if ((flags & kHitInSelection) && !(shift && !ctrl)) {
        choice.tool = inputs.activeTool == 0 && shift && ctrl ? EWaveSceneTool::MoveSelection
                                                              : EWaveSceneTool::DragSelection;
        return choice;
    }
    if (flags & (kHitChannelTop | kHitChannelBottom)) {
        if (inputs.activeTool == 0 && !inputs.allChannelsTogether) {
            choice.tool = EWaveSceneTool::VerticalSelection;
            choice.parameter = (flags & kHitChannelTop) ? kHitChannelTop : kHitChannelBottom;
        }
        return choice;
    }
    if (flags & kHitEditCursor) {
        choice.tool = EWaveSceneTool::CursorMove;
        return choice;
    }
    if (inputs.activeTool == 2 && inputs.spectral) {
        choice.tool = EWaveSceneTool::ZoomSpectrum;
        return choice;
    }
    choice.tool = EWaveSceneTool::SelectRange;
    choice.parameter = inputs.activeTool;
    return choice;
}

// ------------------------------------------------------------------- texts

QString WaveMarkerHoverText(const TMarker& marker, const QString& positionText)
{
    QString text = marker.name().isEmpty() ? positionText
                                           : marker.name() + QStringLiteral(" (") + positionText + QLatin1Char(')');
    if (!marker.comment().isEmpty())
        text += QLatin1Char('\n') + marker.comment().left(kWaveScenePointerCommentLength);
    return text;
}

QString WaveDropMarkerName(const QString& text)
{
    return text.left(kWaveScenePointerDropNameLength);
}

QPoint WaveSpectralSnapPoint(QPoint point, QPoint feature, int32_t flags)
{
    constexpr int32_t kReach = 8;
    constexpr int32_t kTimeDirections = 0x1 | 0x4;
    constexpr int32_t kFrequencyDirections = 0x10 | 0x40;
    QPoint snapped = point;
    if ((flags & kTimeDirections) && std::abs(feature.x() - point.x()) <= kReach)
        snapped.setX(feature.x());
    if ((flags & kFrequencyDirections) && std::abs(feature.y() - point.y()) <= kReach)
        snapped.setY(feature.y());
    return snapped;
}

TWaveScenePointerHooks& WaveScenePointerHooks()
{
    static TWaveScenePointerHooks hooks;
    return hooks;
}

// ------------------------------------------------------- the scene's side

void TWaveScene::TDropActionDeleter::operator()(TWaveMagneticAction* action) const
{
    delete action;
}

TWaveHitInputs TWaveScene::hitInputs() const
{
    TWaveHitInputs inputs;
    inputs.zoning = &m_zoning;
    inputs.width = width();
    inputs.overview = isOverview();
    inputs.displayType = m_displayType;
    inputs.modifiers = GetAsyncKeyboardModifiers();
    inputs.allChannelsTogether = Wave::CurrentOptions().waveEditCursorMode == 1;
    if (m_control) {
        inputs.activeTool = m_control->effectiveTool();
        inputs.midSide = m_control->midSideDisplay();
        inputs.timeRulerHeightMode = WaveDisplayStyle(m_control->styleIndex()).timeRuler.heightMode;
    }
    inputs.toolCursorActive = GetAsyncMouseButtons() != Qt::NoButton && ActiveMouseActionCursor();
    inputs.markerHits = &m_markerHits;
    if (!m_document)
        return inputs;
    const TWave& wave = *m_document;
    inputs.channelCount = wave.audioFormat().channelLayout.channelCount;
    inputs.fileChannels = wave.channelMask();
    inputs.editChannels = wave.editChannelMask();
    const TAudioEditState* state = wave.editState();
    inputs.hasSelection = state->selectionLast >= state->selectionFirst;
    if (inputs.hasSelection) {
        inputs.selectionStartX = frameToX(state->selectionFirst, kClampWide);
        inputs.selectionEndX = frameToXEnd(state->selectionLast, kClampWide);
    }
    inputs.cursorShown = state->cursor >= m_first && state->cursor <= m_last;
    inputs.cursorX = frameToX(state->cursor, kClampWide);
    inputs.cursorWidth = 1;
    m_markersForHits = wave.rawMarkers();
    inputs.markers = m_markersForHits.get();
    if (isOverview()) {
        if (TWaveControl* other = m_control ? m_control->otherControl() : nullptr) {
            if (TWaveScene* main = other->scene(); main && main->lastVisibleFrame() >= main->firstVisibleFrame()) {
                inputs.hasMainFrame = true;
                inputs.mainFirstX = frameToX(main->firstVisibleFrame(), kClampWide);
                inputs.mainLastX = frameToXEnd(main->lastVisibleFrame(), kClampWide);
            }
        }
    }
    return inputs;
}

TWaveHitInfo TWaveScene::hitTest(QPoint point)
{
    const TWaveHitInputs inputs = hitInputs();
    const bool chooseCursor = m_cursorChoiceDepth == 0;
    ++m_cursorChoiceDepth;
    TWaveHitInfo hit = WaveHitTest(inputs, point, chooseCursor);
    --m_cursorChoiceDepth;
    return hit;
}

uint64_t TWaveScene::channelsForHit(const TWaveHitInfo& hit, uint64_t defaultMask) const
{
    return WaveChannelsForHit(hit, defaultMask);
}

int32_t TWaveScene::pairPart(int32_t hitFlags, int32_t groupSize)
{
    return WavePairPart(hitFlags, groupSize);
}

TWaveChannelSelection TWaveScene::channelSelectionAt(QPoint point)
{
    return WaveChannelSelectionFor(hitTest(point));
}

TMouseAction* CreateWaveSceneTool(TWaveScene& scene, const TWaveToolChoice& choice, const TWaveHitInfo& hit,
                                  QPoint position, Qt::KeyboardModifiers modifiers)
{
    TWaveScene* view = &scene;
    switch (choice.tool) {
    case EWaveSceneTool::None:
    case EWaveSceneTool::ZoomSpectrum: // the spectral tools live with the spectrum editor
        return nullptr;
    case EWaveSceneTool::SelectRange:
        return new TSelectWaveRangeAction(view, position, hit, modifiers, choice.parameter);
    case EWaveSceneTool::MoveMarker:
        return new TMoveWaveMarkerAction(view, position, hit, modifiers);
    case EWaveSceneTool::SlideWave:
        return new TSlideWaveAction(view, position, hit, modifiers);
    case EWaveSceneTool::TimeRuler:
        return new TWaveTimeRulerMouseAction(view, position, hit, modifiers);
    case EWaveSceneTool::TimeQuantizedSelection:
        return new TWaveTimeQuantizedSelection(view, position, hit, modifiers);
    case EWaveSceneTool::PlayTool:
        return new TPlayToolAction(view, position, hit, modifiers);
    case EWaveSceneTool::DrawWave:
        return new TDrawWaveAction(view, position, hit, modifiers);
    case EWaveSceneTool::MoveSelection:
        return new TMoveWaveSelectionAction(view, position, hit, modifiers);
    case EWaveSceneTool::DragSelection:
        return new TDragWaveSelectionAction(view, position, hit, modifiers);
    case EWaveSceneTool::VerticalSelection:
        return new TWaveVerticalSelectionAction(view, position, hit, modifiers);
    case EWaveSceneTool::CursorMove:
        return new TWaveCursorMouseAction(view, position, hit, modifiers);
    }
    return nullptr;
}

TMouseAction* TWaveScene::createMouseAction(Qt::MouseButton button, QPoint position,
                                            Qt::KeyboardModifiers modifiers)
{
    if (!m_document)
        return nullptr;
    if (button == Qt::RightButton) {
        showContextMenu(position, modifiers);
        return nullptr;
    }
    TWaveHitInputs hitState = hitInputs();
    hitState.modifiers = modifiers; // the keys of the press itself
    TWaveHitInfo hit = WaveHitTest(hitState, position, false);
    TWaveToolInputs inputs;
    if (m_control) {
        inputs.activeTool = m_control->effectiveTool();
        inputs.timeRulerHeightMode = WaveDisplayStyle(m_control->styleIndex()).timeRuler.heightMode;
    }
    inputs.allChannelsTogether = Wave::CurrentOptions().waveEditCursorMode == 1;
    inputs.spectral = WaveScenePointerSpectral(m_displayType);
    const TWaveToolChoice choice = ChooseWaveSceneTool(hit, button, modifiers, inputs);
    hit.flags = choice.flags;
    return CreateWaveSceneTool(*this, choice, hit, position, modifiers);
}

// ------------------------------------------------------------------ menus

namespace {

void WaveScenePointerExecMenu(QMenu* menu, QPoint globalPosition)
{
    if (const auto& exec = WaveScenePointerHooks().execMenu) {
        exec(menu, globalPosition);
        return;
    }
    if (auto* programMenu = qobject_cast<TMenu*>(menu))
        programMenu->exec(globalPosition);
    else
        menu->exec(globalPosition);
}

void WaveScenePointerShowMarkersWindow(const TMarker* marker)
{
    if (const auto& show = WaveScenePointerHooks().showMarkersWindow)
        show();
    else
        RevealMarkerInMarkersWindow(false, marker);
}

} // namespace

void TWaveScene::showContextMenu(QPoint position, Qt::KeyboardModifiers modifiers)
{
    TWaveHitInputs hitState = hitInputs();
    hitState.modifiers = modifiers;
    const TWaveHitInfo hit = WaveHitTest(hitState, position, false);
    const QPoint global = mapToGlobal(position);
    const TWaveScenePointerHooks& hooks = WaveScenePointerHooks();
    const bool alt = modifiers & Qt::AltModifier;

    if ((hit.flags & (kHitMovableMarker | kHitOtherMarker)) && hit.marker && m_document) {
        if (alt)
            WaveScenePointerShowMarkersWindow(hit.marker.get());
        TRetainPtr<TWave> document = m_document;
        const TMarkerId id = hit.marker->id();
        document->waveEditState().selectedMarkers.select(id, true, false);
        emit document->signalMarkerSelection();
        if (hooks.synchroniseMarker)
            hooks.synchroniseMarker(*document, id);
        document->notifyViewEvent(5); // the views refresh their overview frames

        TMenu menu(TMenu::PopupMenu, this);
        menu.setTitle(QCoreApplication::translate("Audio", "Marker"));
        menu.caption.set(TMenuCaption::Horizontal, menu.title(), 0);
        QAction* remove = menu.addAction(GetNamedIcon("delete 16"), QCoreApplication::translate("Audio", "Delete"));
        remove->setObjectName(QStringLiteral("MarkerDelete"));
        QAction* rename =
            menu.addAction(GetNamedIcon("rename 16"), QCoreApplication::translate("Audio", "Rename..."));
        rename->setObjectName(QStringLiteral("MarkerRename"));
        menu.addSeparator();
        if (TActionRegistry* registry = MainWindowRegistry()) {
            if (TAction* lock = registry->action(TActionKey("ActLockMarker")))
                menu.addAction(lock);
        }
        QPointer<TWaveScene> self(this);
        connect(remove, &QAction::triggered, this, [document, id] {
            if (!document->rawMarkers()->findById(id))
                return;
            if (document->isLocked()) {
                ShowAlreadyBeingEditedMessage(*document);
                return;
            }
            TScopedWaveTransaction transaction(*document, WaveKinds::kMarkerDeleted);
            document->writableMarkers().removeById(id);
        });
        connect(rename, &QAction::triggered, this, [self, document, id] {
            if (self)
                self->renameMarker(document.get(), id);
        });
        WaveScenePointerExecMenu(&menu, global);
        return;
    }
    if ((hit.flags & kHitMarkerBar) && m_document) {
        if (alt)
            WaveScenePointerShowMarkersWindow(nullptr);
        TRetainPtr<TWave> document = m_document;
        document->setContextPosition(xToFrame(position.x()));
        TMenu* menu = CreateMarkerInsertMenu(this);
        if (menu)
            WaveScenePointerExecMenu(menu, global);
        delete menu;
        document->setContextPosition(-1);
        return;
    }
    if (hit.flags & kHitTimeRuler) {
        if (hooks.showRegisteredPopupMenu)
            hooks.showRegisteredPopupMenu(isOverview() ? QByteArrayLiteral("PopupMenuWaveTimeRuler2")
                                                       : QByteArrayLiteral("PopupMenuWaveTimeRuler"),
                                          this, global);
        return;
    }
    if ((hit.flags & kHitInSelection) && m_control) {
        m_control->ShowAudioSelectionMenu(global);
        return;
    }
    if (hooks.showControlContextMenu)
        hooks.showControlContextMenu(m_control, global);
}

void TWaveScene::renameMarker(TWave* document, TMarkerId markerId)
{
    if (!document)
        return;
    const TMarkerHandle found = document->rawMarkers()->findById(markerId);
    if (!found)
        return;
    QString name = found.marker->name();
    const QString title = QCoreApplication::translate("Audio", "Audio File");
    const QString label = QCoreApplication::translate("Audio", "Marker Name");
    bool accepted = false;
    if (const auto& ask = WaveScenePointerHooks().askText) {
        accepted = ask(this, title, label, name);
    } else {
        const QString answer = QInputDialog::getText(this, title, label, QLineEdit::Normal, name, &accepted);
        if (accepted)
            name = answer;
    }
    if (!accepted)
        return;
    if (document->isLocked()) {
        ShowAlreadyBeingEditedMessage(*document);
        return;
    }
    // The dialog ran modally: the marker may have gone meanwhile.
    const TMarkerHandle current = document->rawMarkers()->findById(markerId);
    if (!current || current.marker->name() == name)
        return;
    TScopedWaveTransaction transaction(*document, WaveKinds::kMarkerRenamed);
    TScopedEditableMarker editable(static_cast<IMarkerOwner&>(*document), current.index);
    editable.setName(name);
}

// ------------------------------------------------------------ hover, status

void TWaveScene::mouseMoveEvent(QMouseEvent* event)
{
    const TMouseAction* action = ActiveMouseAction();
    const bool toolRuns = action && action->view() == this && action->isPressed();
    if (m_document && !toolRuns)
        updateToolTip(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void TWaveScene::updateToolTip(QPoint point)
{
    if (!rect().contains(point))
        return;
    const TWaveHitInfo hit = hitTest(point);
    std::optional<QCursor> wanted;
    if (GetAsyncMouseButtons() != Qt::NoButton)
        wanted = ActiveMouseActionCursor();
    if (!wanted) {
        // The scene's own cursor stands for an unset one.
        wanted = (hit.cursor.isSet() ? hit.cursor : TWaveHitCursor::named("insert 32")).cursor();
    }
    const QCursor current = cursor();
    const bool same = wanted->shape() == current.shape() &&
                      (wanted->shape() != Qt::BitmapCursor ||
                       wanted->pixmap().cacheKey() == current.pixmap().cacheKey());
    if (!same)
        setCursor(*wanted);

    if ((hit.flags & kHitMovableMarker) && hit.marker) {
        const QString text = WaveMarkerHoverText(*hit.marker, frameText(hit.marker->position()));
        const QPoint global = QCursor::pos() - QPoint(0, kWaveScenePointerHintRise);
        // Alive while the pointer stays over the marker.
        if (TPopupText* popup = ShowPopupText(text, this, hit.markerRect, kWaveScenePointerHintTiming, 0, 0))
            popup->setPlacement(global, PopupTextAnchor::Above, 0);
    }
}

QString TWaveScene::valueTextAt(int32_t channel, int32_t y) const
{
    if (channel < 0 || !m_document || m_zoning.channelToLane(channel) == TWaveZoning::kNoLane)
        return {};
    if (WaveScenePointerSpectral(m_displayType)) {
        const int32_t lane = m_zoning.channelToLane(channel);
        const double frequency = m_spectral ? m_spectral->frequencyAt(m_zoning, lane, y) : 0.0;
        if (frequency == 0.0)
            return {};
        return QStringLiteral("%1 (%2)").arg(FrequencyToString(frequency, kFrequencyHertz, nullptr, 0, 0.0),
                                             FrequencyToString(frequency, kFrequencyNote, nullptr, 0, 0.0));
    }
    const std::optional<double> value = valueAtY(channel, y);
    if (!value)
        return {};
    return LevelToString(std::abs(*value), 0x001, 0);
}

bool TWaveScene::snapAllowed() const
{
    return !(Wave::Preferences().noSnapIfHyperZoom && m_zoom.isZoomed() && m_zoom.factor < 0.5);
}

QPoint TWaveScene::spectralSnap(QPoint point, int32_t flags) const
{
    const auto& find = WaveScenePointerHooks().findSpectralFeature;
    if (!find || !WaveScenePointerSpectral(m_displayType))
        return point;
    const std::optional<QPoint> feature = find(*this, point);
    return feature ? WaveSpectralSnapPoint(point, *feature, flags) : point;
}

double TWaveScene::frequencyFractionAt(QPoint point, int32_t lane) const
{
    if (!m_control || lane < 0 || lane >= m_zoning.laneCount())
        return 0.0;
    const TScrollBarRange& range = m_control->verticalScrollRange();
    if (range.total <= 0)
        return 0.0;
    const QRect rect = m_zoning.laneRect(lane, false);
    const double inLane =
        rect.height() > 0 ? std::clamp(double(point.y() - rect.top()) / double(rect.height()), 0.0, 1.0) : 0.0;
    const double fraction = (double(range.position) + inLane * double(range.page)) / double(range.total);
    return std::clamp(fraction, 0.0, 1.0);
}

// ------------------------------------------------------------- snap marks

void TWaveScene::drawSnapMarks(QPainter& painter, const std::vector<int64_t>& positions)
{
    if (positions.empty() || m_zoning.laneCount() <= 0)
        return;
    const QRect area = m_zoning.areaRect();
    int64_t cursorX = -1;
    int64_t startX = -1;
    int64_t endX = -1;
    uint64_t covered = 0;
    if (m_document) {
        const TAudioEditState* state = m_document->editState();
        cursorX = frameToX(state->cursor, kClampWide);
        if (state->selectionLast >= state->selectionFirst) {
            startX = frameToX(state->selectionFirst, kClampWide);
            endX = frameToX(state->selectionLast + 1, kClampWide);
            covered = m_document->editChannelMask();
        }
    }
    QPen pen(palette().color(QPalette::Highlight));
    pen.setStyle(Qt::DashLine);
    painter.save();
    painter.setPen(pen);
    for (const int64_t position : positions) {
        const int64_t x = frameToX(position, kClampWide);
        if (x < 0 || x > width() - 1)
            continue;
        if (x == cursorX || x == startX || x == endX) {
            // Over the lanes the selection's own line does not cover.
            for (int32_t lane = 0; lane < m_zoning.laneCount(); ++lane) {
                const int32_t channel = m_zoning.laneToChannel(lane);
                if (channel < 64 && (covered & (uint64_t(1) << channel)))
                    continue;
                const auto span = m_zoning.laneVerticalSpan(lane);
                painter.drawLine(int(x), span.first, int(x), span.second);
            }
        } else {
            painter.drawLine(int(x), area.top(), int(x), area.bottom());
        }
    }
    painter.restore();
}

void TWaveScene::drawSnapGuide(QPainter& painter, int32_t x, uint64_t channelMask)
{
    if (channelMask == 0)
        return;
    painter.save();
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
    const QRect ruler = m_zoning.timeRulerRect();
    if (!ruler.isEmpty())
        painter.drawLine(x, ruler.top(), x, ruler.bottom());
    for (int32_t channel = 0; channel < 64; ++channel) {
        if (!(channelMask & (uint64_t(1) << channel)))
            continue;
        const int32_t lane = m_zoning.channelToLane(channel);
        if (lane == TWaveZoning::kNoLane || lane >= m_zoning.laneCount())
            continue;
        const auto span = m_zoning.laneVerticalSpan(lane);
        painter.drawLine(x, span.first, x, span.second);
    }
    painter.restore();
}

std::pair<int32_t, uint64_t> TWaveScene::dropGuide() const
{
    if (!m_dropAction || !m_snapIndicator)
        return {0, 0};
    return {m_snapIndicator->guideX(), uint64_t(m_snapIndicator->guideMask())};
}

void TWaveScene::clearDropGuide()
{
    if (m_snapIndicator)
        m_snapIndicator->clearSnapGuideMask();
}

// ---------------------------------------------------------- drag and drop

void TWaveScene::deleteDropAction()
{
    if (m_dropAction) {
        if (const auto& end = WaveMouseToolHooks().endEdgeAutoScroll; end && m_control)
            end(m_control);
    }
    m_dropAction.reset();
    clearDropGuide();
}

void TWaveScene::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (!m_document || !mime) {
        event->ignore();
        return;
    }
    const TWaveScenePointerHooks& hooks = WaveScenePointerHooks();
    bool anyUrl = false;
    const bool audioUrls = WaveScenePointerLocalAudioUrls(mime, m_document.get(), &anyUrl);
    if (anyUrl && !audioUrls) {
        event->ignore();
        return;
    }
    const bool region = HasAudioRegion(mime);
    const bool pasteable = hooks.canPasteMimeData && hooks.canPasteMimeData(mime, *m_document);
    if (!pasteable && !audioUrls && !mime->hasText() && !region) {
        event->ignore();
        return;
    }
    int32_t channels = 0;
    if (region) {
        TAudioRegion payload;
        QString path;
        if (GetAudioRegion(mime, payload, path, nullptr))
            channels = std::popcount(payload.range.channelMask);
    }
    deleteDropAction(); // one left by a drag that never left
    m_dropAction.reset(new TWaveMagneticAction(m_snapIndicator, true, true, channels));
    const TAudioEditState* state = m_document->editState();
    TWaveNoDropZone& zone = m_dropAction->noDropZone();
    // Only audio dragged out of this window can land on its own source;
    // the drag source is gone by the time a posted drop arrives.
    QWidget* source = DragSource();
    const bool ownAudio = source && source->window() == window();
    if (ownAudio && state->selectionLast >= state->selectionFirst) {
        zone.first = state->selectionFirst;
        zone.last = state->selectionLast;
        zone.channelMask = int64_t(m_document->editChannelMask());
    }
    dragMoveEvent(event);
    event->acceptProposedAction();
    // The view scrolls while the drag lingers beyond its left or right edge.
    if (const auto& begin = WaveMouseToolHooks().beginEdgeAutoScroll; begin && m_control)
        begin(m_control, false);
}

void TWaveScene::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_dropAction) {
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint();
    QRect laneRect;
    int32_t channel = -1;
    if (m_zoning.laneCount() > 0) {
        const int32_t lane = std::clamp(m_zoning.findChannelIndex(point, true), 0, m_zoning.laneCount() - 1);
        laneRect = m_zoning.laneRect(lane, false);
        channel = m_zoning.laneToChannel(lane);
    }
    std::optional<TMagnetMatch> match;
    if (m_snapIndicator) {
        match = m_snapIndicator->magnets().findBest(TMagnetQuery{EMagnetKind::Drop, point.x()}, nullptr, channel,
                                                    MagnetTargetsOfDraggedKind(EMagnetKind::Drop));
    }
    m_dropAction->snapPosition(point, match ? &match->magnet : nullptr, false,
                               laneRect.isEmpty() ? rect() : laneRect, 0, true);
    if (HasAudioRegion(event->mimeData()))
        event->setDropAction(event->proposedAction());
    else
        event->setDropAction(Qt::CopyAction);
    event->accept();
    RecordDropAction(event);
}

void TWaveScene::dragLeaveEvent(QDragLeaveEvent* event)
{
    deleteDropAction();
    event->accept();
}

void TWaveScene::dropEvent(QDropEvent* event)
{
    if (!m_dropAction || !m_document) {
        event->ignore();
        return;
    }
    TDeferredDrop later(this, event);
    if (MayPostDrop(later) && later.post())
        return;
    // The drop action goes in every case.
    if (const auto& end = WaveMouseToolHooks().endEdgeAutoScroll; end && m_control)
        end(m_control);
    const std::unique_ptr<TWaveMagneticAction, TDropActionDeleter> action = std::move(m_dropAction);
    clearDropGuide();
    const QMimeData* mime = event->mimeData();
    if (const auto* payload = qobject_cast<const TMimeData*>(mime)) {
        // A deferred copy of a drag that is over: its content may be gone.
        if (payload->isProgramPayload() && !payload->isLive() && payload->formats().isEmpty() &&
            !payload->hasUrls() && !payload->hasText()) {
            event->acceptProposedAction();
            return;
        }
    }
    TRetainPtr<TWave> document = m_document;
    const QPoint point = event->position().toPoint();
    const int64_t frame = action->isPositionSet() ? action->position() : xToFrame(point.x());
    const TWaveNoDropZone& zone = action->noDropZone();
    const bool insideSource = zone.containsFrame(frame);
    const int64_t channelMask = m_zoning.channelMaskAt(point, std::max(1, action->channelCount()), insideSource,
                                                       Wave::CurrentOptions().waveEditCursorMode == 1);
    const uint64_t channels = channelMask == -1 ? document->channelMask() : uint64_t(channelMask);
    if (insideSource && (channels & uint64_t(zone.channelMask)) == channels) {
        event->acceptProposedAction();
        return;
    }
    const bool zeroCrossing = Wave::Preferences().snapToZeroCrossing && !action->isSnapped() && snapAllowed();
    const TWaveScenePointerHooks& hooks = WaveScenePointerHooks();
    bool anyUrl = false;
    const bool audioUrls = WaveScenePointerLocalAudioUrls(mime, document.get(), &anyUrl);
    const bool pasteable = (hooks.canPasteMimeData && hooks.canPasteMimeData(mime, *document)) || audioUrls ||
                           HasAudioRegion(mime);
    if (pasteable) {
        if (hooks.pasteMimeData)
            hooks.pasteMimeData(mime, GetAsyncKeyboardModifiers(), *document, channels, frame,
                                zeroCrossing);
    } else if (!anyUrl && mime->hasText()) {
        AddMarkerToWave(*document, frame, kMarkerGeneric, m_control, WaveDropMarkerName(mime->text()), QString());
    }
    event->acceptProposedAction();
}

void TWaveScene::_postedDropEvent(TMimeDataPtr mimeData)
{
    TMimeData::replayDropEvent(mimeData.get(), [this](QDropEvent* event) { dropEvent(event); });
}

// -------------------------------------------------------------- cue points

bool TWaveScene::cuePointsOn()
{
    return WaveCuePointsOnFlag().load();
}

void TWaveScene::detectAndShowAudioCuePointsAt(int64_t position)
{
    if (!m_document)
        return;
    const Wave::TPreferences& preferences = Wave::Preferences();
    TWaveCuePointRequest request;
    request.position = position;
    request.transients = (preferences.magnetFlags >> kWaveScenePointerTransientBit) & 1;
    request.releases = (preferences.magnetFlags >> kWaveScenePointerReleaseBit) & 1;
    if (!preferences.useWaveUserMagnets || (!request.transients && !request.releases))
        return;
    request.stereoMode = m_control ? m_control->stereoDisplayMode() : 0;
    if (const auto& count = WaveScenePointerHooks().cuePointCount)
        request.count = count();
    const auto& detector = WaveScenePointerHooks().detectCuePoints;
    if (!detector)
        return;

    auto event = std::make_unique<TWaveCuePointResultEvent>(
        QPointer<TWaveScene>(this), [](TWaveScene& scene, const TWaveCuePoints& result) {
            TWave* wave = scene.document();
            if (!wave || WaveCuePointsOf(*wave) == result)
                return;
            SetWaveCuePoints(*wave, result);
            scene.requestFullRedraw();
        });
    WaveCuePointReceiver(); // made here, on the main thread
    auto* task = new TWaveCuePointTask(std::move(event), m_document->currentModel(), request,
                                       WaveCuePointsOf(*m_document), detector);
    if (TThreadPool* pool = BackgroundTasksThreadPool()) {
        pool->execute(task, kNormalTaskPriority);
        return;
    }
    // Without the pools (a part of the program that runs without them) a thread of its own.
    std::thread([task] {
        task->run();
        task->done();
    }).detach();
}

void TWaveScene::toggleCuePointsAt(int64_t position)
{
    const bool on = !WaveCuePointsOnFlag().load();
    WaveCuePointsOnFlag().store(on);
    if (!on) {
        clearCuePoints(true);
        return;
    }
    if (m_document && WaveCuePointsOf(*m_document).empty())
        detectAndShowAudioCuePointsAt(position);
}

void TWaveScene::clearCuePoints(bool force)
{
    if (!force && WaveCuePointsOnFlag().load())
        return;
    if (!m_document || WaveCuePointsOf(*m_document).empty())
        return;
    m_document->clearTransientCache();
    // The redraw collects the snap targets again, without the cue points.
    requestFullRedraw();
}

void TWaveScene::gotoTransient(int32_t direction)
{
    if (!m_document)
        return;
    TWave& wave = *m_document;
    const int64_t cursor = wave.editState()->cursor;
    const bool previous = direction < 0;
    const int64_t from = previous ? cursor - 1 : cursor + 1;
    const auto nearest = [&]() -> int64_t {
        const std::vector<int64_t>& list = wave.transients().first;
        if (previous) {
            const auto after = std::upper_bound(list.begin(), list.end(), from);
            return after == list.begin() ? -1 : *(after - 1);
        }
        const auto at = std::lower_bound(list.begin(), list.end(), from);
        return at == list.end() ? -1 : *at;
    };
    int64_t target = from >= 0 ? nearest() : -1;
    if (target < 0 && from >= 0 && wave.transients().first.empty() && wave.transients().second.empty()) {
        wave.detectTransients(from, wave.editChannelMask(), m_control ? m_control->stereoDisplayMode() : 0);
        target = nearest();
    }
    if (target < 0)
        return;
    wave.setCursor(wave.editChannelMask(), target, true, BUserAction(true));
    if (m_control)
        m_control->scrollToShow(target, previous ? 1 : 2);
}

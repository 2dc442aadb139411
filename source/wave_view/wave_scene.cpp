#include "source/wave_view/wave_scene.h"

#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_mouse_tools.h"
#include "source/wave_view/wave_notification_center.h"

#include "audio_types/channel_groups.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/containers/object_id.h"
#include "foundation/events/event_type_id.h"
#include "foundation/numbers/time_text.h"

#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/widgets/audio_controls/time_ruler_painter.h"
#include "lib.qtx/source/widgets/mouse_action.h"
#include "lib.qtx/source/widgets/mouse_observer.h"

#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(LogWaveSceneCacheCategory, "Log.WaveSceneCache")

namespace {

constexpr int32_t kWaveSceneMainLaneMargin = 5;
constexpr int32_t kWaveSceneOverviewLaneMargin = 1;
constexpr int32_t kWaveSceneCursorWidth = 1;
constexpr int32_t kWaveScenePlayCursorWidth = 1;
// The largest vertical factor an automatic fit may reach.
constexpr float kWaveSceneMaxFitZoom = 1000.0f;

// The live scenes, for the image builds' news (main thread only).
std::vector<TWaveScene*>& LiveWaveScenes()
{
    static std::vector<TWaveScene*> scenes;
    return scenes;
}

bool WaveSceneIsSpectral(int32_t type)
{
    return type == kSpectrogramDisplay || type == kWaveletDisplay;
}

int64_t WaveSceneFloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

void WaveSceneWriteTimeFormat(TArchiveSerializer& writer, const TTimeFormat& format)
{
    const TArchiveWriteSection section(writer, "trf");
    writer.writeInt(format.kind, "knd");
    writer.writeUInt32(format.flags, "flg");
    writer.writeInt64(format.timeOffset, "ofs");
    writer.writeDouble(format.blockFactor, "blk");
}

void WaveSceneReadTimeFormat(TArchiveDeserializer& reader, TTimeFormat& format)
{
    const TArchiveReadSection section(reader, "trf");
    if (!section.exists())
        return;
    format.kind = reader.readInt(format.kind, "knd");
    format.flags = reader.readUInt32(format.flags, "flg");
    format.timeOffset = reader.readInt64(format.timeOffset, "ofs");
    const double block = reader.readDouble(format.blockFactor, "blk");
    if (std::isfinite(block) && block > 0.0)
        format.blockFactor = block;
}

uint64_t WaveSceneLowMask(int32_t count)
{
    return count >= 64 ? ~uint64_t(0) : count <= 0 ? 0 : (uint64_t(1) << count) - 1;
}

} // namespace

TWaveSceneSpectralFactory& WaveSceneSpectralFactory()
{
    static TWaveSceneSpectralFactory factory;
    return factory;
}

TWaveSceneHooks& WaveSceneHooks()
{
    static TWaveSceneHooks hooks;
    return hooks;
}

QEvent::Type EvReleaseSpectralCacheType()
{
    static std::atomic<int> slot{-1};
    return QEvent::Type(RegisterEventTypeOnce(slot));
}

// ------------------------------------------------------------- scene state

void TWaveSceneState::write(TArchiveSerializer& writer) const
{
    WaveSceneWriteTimeFormat(writer, timeFormat);
    writer.writeDouble(verticalZoom, "yzo");
    {
        const TArchiveWriteSection range(writer, "vis");
        writer.writeInt64(visibleFirst, "fst");
        writer.writeInt64(visibleLast, "lst");
    }
    {
        const TArchiveWriteSection lanes(writer, "uil");
        TWaveZoning::writeFlags(writer, laneFlags);
    }
    writer.writeBool(editIndicators, "edm");
    writer.writeInt(displayType, "dis");
}

void TWaveSceneState::read(TArchiveDeserializer& reader, bool defaultEditIndicators)
{
    WaveSceneReadTimeFormat(reader, timeFormat);
    const double zoom = reader.readDouble(verticalZoom, "yzo");
    if (std::isfinite(zoom) && zoom > 0.0)
        verticalZoom = zoom;
    {
        const TArchiveReadSection range(reader, "vis");
        if (range.exists()) {
            const int64_t first = reader.readInt64(visibleFirst, "fst");
            const int64_t last = reader.readInt64(visibleLast, "lst");
            if (first >= 0 && last >= first) {
                visibleFirst = first;
                visibleLast = last;
            }
        }
    }
    {
        const TArchiveReadSection lanes(reader, "uil");
        if (lanes.exists())
            TWaveZoning::readFlags(reader, laneFlags);
    }
    editIndicators = reader.readBool(defaultEditIndicators, "edm") != 0;
    displayType = NormalizeStoredDisplayType(reader.readInt(displayType, "dis"));
}

// -------------------------------------------------------------------- zoom

bool TWaveSceneZoom::setFactor(double samplesPerPixel)
{
    double newFactor = std::isfinite(samplesPerPixel) && samplesPerPixel > 0.0 ? samplesPerPixel : 1.0;
    int32_t pixels = 0;
    if (newFactor < 1.0) {
        const double inverse = std::min(1.0 / newFactor, double(kMaxPixelsPerSample));
        pixels = int32_t(std::lround(inverse));
        if (pixels <= 1) {
            pixels = 0;
            newFactor = 1.0;
        } else {
            newFactor = 1.0 / double(pixels);
        }
    }
    const bool changed = newFactor != factor || pixels != pixelsPerSample;
    factor = newFactor;
    pixelsPerSample = pixels;
    return changed;
}

bool TWaveSceneZoom::fit(int64_t length, int32_t width)
{
    return setFactor(double(std::max<int64_t>(1, length)) / double(std::max(1, width)));
}

TTimelineZoom TWaveSceneZoom::timelineZoom() const
{
    return TTimelineZoom::samplesPerPixel(isZoomed() ? factor : 1.0);
}

TTimelineZoom TWaveSceneZoom::deviceZoom() const
{
    const double ratio = deviceRatio > 0.0 ? deviceRatio : 1.0;
    return TTimelineZoom::samplesPerPixel((isZoomed() ? factor : 1.0) / ratio);
}

QString TWaveSceneZoom::text() const
{
    if (zoomedIn())
        return QStringLiteral("%1:1").arg(pixelsPerSample);
    return QStringLiteral("1:%1").arg(std::llround(isZoomed() ? factor : 1.0));
}

// ------------------------------------------------------------- image cache

int32_t TSceneImageCache::needsRedraw(const TSceneImageKey& key, bool force)
{
    if (key.deviceSize.width() <= 0 || key.deviceSize.height() <= 0)
        return kCannotDraw;
    const QImage::Format format = key.spectralFormat ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    bool redraw = force || m_dirty || !m_drawn || !(key == m_key);
    if (m_image.size() != key.deviceSize || m_image.format() != format) {
        m_image = QImage(key.deviceSize, format);
        redraw = true;
    }
    if (!redraw)
        return kUpToDate;
    m_key = key;
    m_dirty = false;
    m_drawn = true;
    return kRedraw;
}

// ------------------------------------------------------------------- scene

TWaveScene::TWaveScene(TWaveControl* control, int32_t overviewIndex)
    : QWidget(control)
    , m_control(control)
    , m_overviewIndex(overviewIndex)
    , m_sceneId(NewUniqueId())
{
    ScenePointerMetaTypeId<TWaveScene>();
    setObjectName(QStringLiteral("m_scene"));
    setProperty("_cm_DefaultFocus", true);
    setProperty("_cm_KeyModMouseMove", true);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_MouseTracking);
    setAcceptDrops(true);
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(16, 16);
    m_mouseObserver = std::make_unique<TMouseObserver>(this);
    m_snapIndicator = new TWaveToolSnapScene(this);
    m_markerHits.reserve(100);
    m_gridPositions.reserve(64);
    m_laneSpans.reserve(8);
    if (isMain()) {
        connect(this, &TWaveScene::signalNewVisibleRange, this, [this] {
            TWaveScene* other = otherScene();
            if (other && other->isOverview())
                other->updateOverviewFrame();
        });
    }
    LiveWaveScenes().push_back(this);
}

TWaveScene::~TWaveScene()
{
    // The running tool points at the scene: it goes first.
    m_mouseObserver.reset();
    m_dropAction.reset();
    std::erase(LiveWaveScenes(), this);
}

TWaveScene* TWaveScene::otherScene() const
{
    TWaveControl* other = m_control ? m_control->otherControl() : nullptr;
    return other ? other->scene() : nullptr;
}

bool TWaveScene::sceneHasFocus() const
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (focus == this || isAncestorOf(focus))
        return true;
    const TWaveScene* other = otherScene();
    return other && (focus == other || other->isAncestorOf(focus));
}

void TWaveScene::setDocument(TWave* document, bool isOverview, const TWaveSceneState* savedState)
{
    if (m_document)
        disconnect(m_document.get(), nullptr, this, nullptr);
    m_overviewIndex = isOverview ? std::max(m_overviewIndex, 1) : 0;
    m_document = TRetainPtr<TWave>(document);
    m_peaks.setDocument(document);
    if (!document)
        return;
    connect(document, &TAudioObject::signalUpdatedChannels, this, qOverload<>(&TWaveScene::_ForceUpdate));
    connect(document, &TAudioObject::signalUpdatedSampleRate, this, &TWaveScene::_UpdatedSampleRate);
    connect(document, &TAudioObject::signalUpdatedBitFormat, this, [this] {
        if (m_document)
            m_timeFormatOption = m_document->audioFormat().sampleFormat;
        _ForceUpdate(EChangeScope::View);
    });
    connect(document, &TAudioObject::signalNewSize, this, [this] { _ForceUpdate(EChangeScope::AudioData); });
    connect(document, &TAudioObject::signalMarkerUpdate, this, &TWaveScene::repaintMarkerStrip);

    const TSamplePattern format = document->audioFormat();
    const int32_t channels = format.channelLayout.channelCount;
    // A saved list of another length belongs to another layout.
    m_laneFlags = savedState ? savedState->laneFlags : QByteArray();
    TWaveZoning::resizeFlags(m_laneFlags, channels);
    m_zoning.layoutCode = format.channelLayout.layout;
    if (savedState)
        m_timeFormat = savedState->timeFormat;
    if (format.sampleRate > 0)
        m_timeFormat.metrics.setSampleRate(double(format.sampleRate));
    m_timeFormatOption = format.sampleFormat;

    relayout();
    if (savedState) {
        m_control->setVerticalZoom(savedState->verticalZoom);
        setDisplayType(savedState->displayType);
        setVisibleRange(savedState->visibleFirst, savedState->visibleLast, true);
    } else {
        fitWidth();
    }
    m_control->setEditIndicators(false);
    invalidateBackground();
}

void TWaveScene::setDisplayType(int32_t type)
{
    m_displayType = type;
    if (WaveSceneIsSpectral(type) && !m_spectral && WaveSceneSpectralFactory())
        m_spectral = WaveSceneSpectralFactory()(this);
    invalidateBackground();
    emit signalNewWaveRepresentation();
}

void TWaveScene::runPendingSpectralCall()
{
    std::function<void()> call = std::move(m_pendingSpectral);
    m_pendingSpectral = nullptr;
    if (call)
        call();
}

// ------------------------------------------------------------ view state

int32_t TWaveScene::viewWidth() const
{
    return std::max(1, width());
}

int64_t TWaveScene::displayExtent() const
{
    return m_document ? m_document->displayLength() : 0;
}

void TWaveScene::noteRangeChange(int64_t oldFirst, int64_t oldLast)
{
    if (oldFirst == m_first && oldLast == m_last)
        return;
    update();
    emit signalNewVisibleRange();
}

void TWaveScene::setSamplesPerPixel(double samplesPerPixel)
{
    const int64_t oldFirst = m_first;
    const int64_t oldLast = m_last;
    if (m_zoom.setFactor(samplesPerPixel))
        emit signalSceneZoomingX(m_zoom.factor);
    m_fitLast = -1;
    m_last = m_first + pixelsToFrames(viewWidth()) - 1;
    noteRangeChange(oldFirst, oldLast);
}

int32_t TWaveScene::setVisibleRange(int64_t first, int64_t last, bool refit)
{
    const int64_t oldFirst = m_first;
    const int64_t oldLast = m_last;
    last = std::max(first, last);
    const int64_t length = last - first + 1;
    if (first < 0) {
        first = 0;
        last = length - 1;
    }
    const int64_t extent = displayExtent();
    if (extent > 0 && last >= extent) {
        last = extent - 1;
        first = std::max<int64_t>(0, extent - length);
        refit = true;
    }
    m_first = first;
    const int32_t width = viewWidth();
    if (refit || !m_zoom.isZoomed()) {
        if (m_zoom.fit(last - first + 1, width))
            emit signalSceneZoomingX(m_zoom.factor);
        // Before the scene has its size the fit is redone once it has.
        m_fitFirst = first;
        m_fitLast = isVisible() ? -1 : last;
    } else {
        m_fitLast = -1;
    }
    m_last = m_first + pixelsToFrames(width) - 1;
    if (m_last > last) {
        // A short request stays centred without starting before 0.
        const int64_t shift = std::min(m_first, (m_last - last) / 2);
        m_first -= shift;
        m_last -= shift;
    }
    m_fitShownFirst = m_first;
    const bool changed = oldFirst != m_first || oldLast != m_last;
    noteRangeChange(oldFirst, oldLast);
    return changed ? 6 : 0;
}

void TWaveScene::initialZoom(int32_t width)
{
    if (!m_document)
        return;
    const int64_t extent = std::max<int64_t>(1, displayExtent());
    const int64_t length = m_document->length();
    const int64_t rate = m_document->audioFormat().sampleRate;
    const Wave::TPreferences& preferences = Wave::Preferences();
    const int64_t seconds = std::max(1, preferences.openWaveSec);
    int64_t shown = extent;
    if (!preferences.displayWholeWave && !isOverview() && rate > 0 && length > rate * seconds)
        shown = std::min(extent, rate * seconds);
    if (!m_zoom.fit(shown, std::max(1, width)))
        return;
    emit signalSceneZoomingX(m_zoom.factor);
    setVisibleRange(0, pixelsToFrames(std::max(1, width)) - 1, true);
}

void TWaveScene::fitWidth(int32_t width)
{
    if (m_zoom.fit(m_last - m_first + 1, std::max(1, width)))
        emit signalSceneZoomingX(m_zoom.factor);
}

void TWaveScene::fitWidth()
{
    const int64_t extent = m_document ? std::max<int64_t>(1, displayExtent()) : 44100;
    setVisibleRange(0, extent - 1, true);
}

void TWaveScene::applyViewState(int64_t first, int64_t last, const TWaveSceneZoom& zoom)
{
    const int64_t oldFirst = m_first;
    const int64_t oldLast = m_last;
    m_first = std::max<int64_t>(0, first);
    m_last = std::max(m_first - 1, last);
    m_fitLast = -1;
    if (!(zoom == m_zoom)) {
        const double ratio = m_zoom.deviceRatio;
        m_zoom = zoom;
        m_zoom.deviceRatio = ratio;
        emit signalSceneZoomingX(m_zoom.factor);
    }
    noteRangeChange(oldFirst, oldLast);
}

int32_t TWaveScene::zoomTo(double factor, int64_t anchorFrame, int32_t anchorX, bool centreOnCursor)
{
    const int64_t oldFirst = m_first;
    const int64_t oldLast = m_last;
    const bool changed = m_zoom.setFactor(factor > 0.0 ? factor : 1.0);
    if (!changed && (anchorFrame == -1 || anchorFrame == m_first))
        return 0;
    const int64_t window = pixelsToFrames(viewWidth());
    int64_t first = 0;
    if (anchorFrame < 0) {
        if (centreOnCursor) {
            const int64_t cursor = m_document ? m_document->editState()->cursor : 0;
            const bool onScreen = cursor >= oldFirst && cursor <= oldLast;
            first = (onScreen ? cursor : (oldFirst + oldLast) / 2) - window / 2;
        }
    } else {
        first = centreOnCursor ? anchorFrame - window / 2 : anchorFrame - pixelsToFrames(anchorX);
    }
    first = std::max<int64_t>(0, first);
    setVisibleRange(first, first + window - 1, false);
    update();
    emit signalSceneZoomingX(m_zoom.factor);
    return 6;
}

void TWaveScene::zoomToTimeAndFrequency(int64_t first, int64_t last, double lowFraction, double highFraction)
{
    const TScopedNavigationStep step(m_control, false, false, isOverview());
    const int64_t rate = m_document ? std::max<int64_t>(0, m_document->audioFormat().sampleRate) : 0;
    const int64_t shortest = std::llround(double(rate) * 10.0 * 0.001);
    if (last < first)
        std::swap(first, last);
    if (last - first + 1 < shortest) {
        const int64_t grow = shortest - (last - first + 1);
        first -= grow / 2;
        last = first + shortest - 1;
        if (first < 0) {
            last -= first;
            first = 0;
        }
    }
    setVisibleRange(first, last, true);

    if (!std::isfinite(lowFraction) || !std::isfinite(highFraction))
        return;
    if (lowFraction > highFraction)
        std::swap(lowFraction, highFraction);
    lowFraction = std::clamp(lowFraction, 0.0, 1.0);
    highFraction = std::clamp(highFraction, 0.0, 1.0);
    constexpr double kNarrowest = 0.01;
    if (highFraction - lowFraction < kNarrowest) {
        // Re-centred on the narrowest span, inside the axis.
        const double centre = std::clamp((lowFraction + highFraction) / 2.0, kNarrowest / 2.0, 1.0 - kNarrowest / 2.0);
        lowFraction = centre - kNarrowest / 2.0;
        highFraction = centre + kNarrowest / 2.0;
    }
    m_control->setVerticalZoom(1.0 / (highFraction - lowFraction));
    // The scroll bar's page covers the span: its centre from the top.
    m_control->setVerticalPosition(1.0 - (lowFraction + highFraction) / 2.0);
}

void TWaveScene::nudgeSelection(int32_t direction)
{
    if (!m_document || !WaveSceneHooks().moveAudio)
        return;
    TAudioEditState* state = m_document->editState();
    if (state->selectionLast < state->selectionFirst)
        return;
    int64_t offset = std::max<int64_t>(1, int64_t(std::llround(m_zoom.isZoomed() ? m_zoom.factor : 1.0)));
    if (direction < 0)
        offset = -std::min(offset, state->selectionFirst);
    if (offset == 0)
        return;
    const int64_t first = state->selectionFirst;
    const int64_t last = state->selectionLast;
    try {
        WaveSceneHooks().moveAudio(*m_document, first, last, m_document->editChannelMask(), offset);
    } catch (...) {
        // The edit reported its own error; the selection stays.
        return;
    }
    state->selectionFirst = first + offset;
    state->selectionLast = last + offset;
    invalidateBackground();
}

// ------------------------------------------------- keyboard selection steps

void TWaveScene::stepSelectionEdge(int32_t direction, bool bigStep)
{
    if (!m_document || !m_zoom.isZoomed())
        return;
    TWave& wave = *m_document;
    const int64_t cursor = wave.cursorPosition();
    if (wave.hasSelection()) {
        const TFrameRange selection = wave.selectionRange();
        if (cursor != selection.first && cursor != selection.second + 1)
            wave.clearSelection();
    }
    int64_t x = frameToX(cursor, kClampWide);
    int32_t edge = 0;
    if (wave.hasSelection()) {
        const TFrameRange selection = wave.selectionRange();
        const int64_t toStart = std::abs(cursor - selection.first);
        const int64_t toEnd = std::abs(cursor - (selection.second + 1));
        const bool atEnd = cursor == selection.second + 1;
        const bool start = toStart < toEnd
                           || (toStart == toEnd
                               && ((direction < 0 && !atEnd) || (direction > 0 && cursor == selection.first && !atEnd)));
        x = start ? frameToX(selection.first, kClampWide) : frameToXEnd(selection.second, kClampWide);
        edge = start ? kHitSelectionStart : kHitSelectionEnd;
    }
    int32_t step = bigStep ? pageStep() : std::max(1, int32_t(devicePixelRatio()));
    if (direction < 0)
        step = -step;
    moveSelectionEdge(x, step, edge);
}

void TWaveScene::moveSelectionEdge(int64_t x, int32_t step, int32_t edgeFlag)
{
    if (!m_document || step == 0 || m_zoning.laneCount() <= 0)
        return;
    // A gesture of the pointer has the selection now.
    if (const TMouseAction* running = m_mouseObserver->action(); running && running->isPressed())
        return;
    const TRetainPtr<TWave> document = m_document;
    const uint64_t all = document->channelMask();
    const uint64_t edited = document->editChannelMask() & all;
    const int32_t channels = std::popcount(all);
    const QRect area = m_zoning.areaRect();
    const QRect firstLane = m_zoning.laneRect(0, false);
    const int32_t laneMiddle = firstLane.top() + firstLane.height() / 2;
    int32_t y = area.top() + area.height() / 2;
    int32_t laneFlags = kHitLaneFirst | kHitLowerHalf;
    if (edited != all && channels > 1) {
        const uint64_t firstChannel = all & (~all + 1);
        const bool firstOnly = edited == firstChannel;
        y = firstOnly ? laneMiddle - 2 : laneMiddle + 2;
        laneFlags = firstOnly ? (kHitLaneFirst | kHitUpperHalf) : (kHitLaneSecond | kHitLowerHalf);
    }
    const int64_t framesPerPixel =
        m_zoom.zoomedIn() ? 1 : std::max<int64_t>(1, int64_t(std::ceil(m_zoom.factor)));
    const auto selectionLength = [&document] {
        return document->hasSelection() ? document->selectionRange().second - document->selectionRange().first + 1
                                        : int64_t(0);
    };
    const int64_t lengthBefore = selectionLength();
    const bool hadSelection = document->hasSelection();
    const auto changedEnough = [&] {
        if (!document->hasSelection())
            return hadSelection;
        return std::abs(selectionLength() - lengthBefore) >= framesPerPixel;
    };
    bool done = false;
    for (int32_t round = 0; round < 31 && !done && x >= 0; ++round) {
        const QPoint press(int32_t(std::clamp<int64_t>(x, -kWideClamp, kWideClamp)), y);
        TWaveHitInfo hit = hitTest(QPoint(std::clamp(press.x(), area.left(), area.right()), y));
        hit.flags = (hit.flags & ~(kHitLaneBits | kHitSelectionStart | kHitSelectionEnd)) | laneFlags | edgeFlag;
        if (channels == 2)
            hit.channel = (laneFlags & kHitLaneSecond) ? hit.groupFirstChannel() + 1 : hit.groupFirstChannel();
        if (hit.channel < 0)
            hit.channel = m_zoning.laneToChannel(0);
        const QPointer<TSelectWaveRangeAction> tool = new TSelectWaveRangeAction(
            this, press, hit, Qt::NoModifier, 0, TSelectWaveRangeAction::kKeyboardMode, false);
        tool->keyboardPress();
        for (int32_t move = 0; move < 31 && tool; ++move) {
            x += step;
            tool->keyboardMoveTo(QPoint(int32_t(std::clamp<int64_t>(x, -kWideClamp, kWideClamp)), y));
            if (changedEnough()) {
                done = true;
                break;
            }
            if (x < 0)
                break;
        }
        if (tool) {
            tool->keyboardRelease();
            delete tool.data();
        }
        if (!m_document)
            return;
    }
}

// ------------------------------------------------------------ conversions

int64_t TWaveScene::frameToX(int64_t frame, int32_t mode) const
{
    const int64_t d = frame - m_first;
    int64_t x = 0;
    if (m_zoom.zoomedIn())
        x = d * m_zoom.pixelsPerSample;
    else
        x = int64_t(std::floor(double(d) / (m_zoom.isZoomed() ? m_zoom.factor : 1.0)));
    if (mode == kClampToArea) {
        const int64_t right = m_zoning.right > 0 ? m_zoning.right : width();
        return std::clamp<int64_t>(x, 0, std::max<int64_t>(0, right - 1));
    }
    if (mode == kClampWide)
        return std::clamp<int64_t>(x, -kWideClamp, kWideClamp);
    return x;
}

int64_t TWaveScene::frameToXEnd(int64_t frame, int32_t mode) const
{
    if (!m_zoom.zoomedIn())
        return frameToX(frame, mode);
    const int64_t x = m_zoom.pixelsPerSample * (frame - m_first + 1) - 1;
    if (mode == kClampToArea) {
        const int64_t right = m_zoning.right > 0 ? m_zoning.right : width();
        return std::clamp<int64_t>(x, 0, std::max<int64_t>(0, right - 1));
    }
    if (mode == kClampWide)
        return std::clamp<int64_t>(x, -kWideClamp, kWideClamp);
    return x;
}

int64_t TWaveScene::frameToXClamped(int64_t frame) const
{
    const int64_t right = m_zoning.right > 0 ? m_zoning.right : width();
    return std::clamp<int64_t>(frameToXEnd(frame), 0, std::max<int64_t>(0, right - 1));
}

TPixelSpan TWaveScene::rangeToXSpan(int64_t first, int64_t last) const
{
    if (last < first)
        return {};
    const int64_t right = m_zoning.right > 0 ? m_zoning.right : width();
    const int64_t from = std::max<int64_t>(0, frameToX(first));
    const int64_t to = std::min<int64_t>(right, frameToXEnd(last));
    if (to < from)
        return {};
    return TPixelSpan{int32_t(from), int32_t(to)};
}

int64_t TWaveScene::pixelsToFrames(int64_t pixels) const
{
    if (pixels <= 0)
        return 0;
    if (m_zoom.zoomedIn())
        return (pixels + m_zoom.pixelsPerSample - 1) / m_zoom.pixelsPerSample;
    // The first frame offset whose column is at least pixels, so that the
    // frames of n columns are exactly those frameToX puts in them.
    const double factor = m_zoom.isZoomed() ? m_zoom.factor : 1.0;
    int64_t frames = int64_t(std::ceil(double(pixels) * factor));
    while (frames > 0 && std::floor(double(frames - 1) / factor) >= double(pixels))
        --frames;
    while (std::floor(double(frames) / factor) < double(pixels))
        ++frames;
    return frames;
}

int64_t TWaveScene::xToFrame(int64_t x) const
{
    if (m_zoom.zoomedIn())
        return std::max<int64_t>(0, m_first + WaveSceneFloorDiv(x, m_zoom.pixelsPerSample));
    const int64_t offset = x >= 0 ? pixelsToFrames(x) : -pixelsToFrames(-x);
    return std::max<int64_t>(0, m_first + offset);
}

int64_t TWaveScene::xToFrameEnd(int64_t x) const
{
    if (m_zoom.zoomedIn())
        return std::max<int64_t>(0, m_first + WaveSceneFloorDiv(x, m_zoom.pixelsPerSample));
    const int64_t next = x + 1 >= 0 ? pixelsToFrames(x + 1) : -pixelsToFrames(-(x + 1));
    return std::max<int64_t>(0, m_first + next - 1);
}

int64_t TWaveScene::scrollPixel() const
{
    if (m_zoom.zoomedIn())
        return m_first * m_zoom.pixelsPerSample;
    return int64_t(std::floor(double(m_first) / (m_zoom.isZoomed() ? m_zoom.factor : 1.0)));
}

double TWaveScene::frameToXF(double frame) const
{
    return (frame - double(m_first)) / (m_zoom.isZoomed() ? m_zoom.factor : 1.0);
}

double TWaveScene::xToFrameF(double x) const
{
    return x * (m_zoom.isZoomed() ? m_zoom.factor : 1.0) + double(m_first);
}

std::pair<int64_t, double> TWaveScene::pointToPosition(QPoint point) const
{
    const int32_t lane = m_zoning.findChannelIndex(point, false);
    double frequency = 0.0;
    if (lane >= 0 && m_spectral)
        frequency = m_spectral->frequencyAt(m_zoning, lane, point.y());
    return {xToFrame(point.x()), frequency};
}

std::optional<double> TWaveScene::valueAtY(int32_t channel, int32_t y) const
{
    const int32_t lane = m_zoning.channelToLane(channel);
    if (lane < 0 || lane >= m_zoning.laneCount())
        return std::nullopt;
    const double zoom = m_control->verticalZoomFactor();
    if (WaveSceneIsSpectral(m_displayType)) {
        const QRect rect = m_zoning.laneRect(lane, false);
        if (rect.height() <= 0)
            return std::nullopt;
        return double(rect.bottom() + 1 - y - 1) / (double(rect.height()) * zoom);
    }
    const TZoningLane& l = m_zoning.lanes[size_t(lane)];
    const int32_t halfHeight = l.innerHeight / 2;
    if (halfHeight <= 0)
        return std::nullopt;
    return double(l.middleLine - y) / (double(halfHeight) * zoom);
}

std::optional<int32_t> TWaveScene::yForValue(double value, int32_t channel) const
{
    const int32_t lane = m_zoning.channelToLane(channel);
    if (lane < 0 || lane >= m_zoning.laneCount() || !std::isfinite(value))
        return std::nullopt;
    const double zoom = m_control->verticalZoomFactor();
    if (WaveSceneIsSpectral(m_displayType)) {
        const QRect rect = m_zoning.laneRect(lane, false);
        if (rect.height() <= 0)
            return std::nullopt;
        return int32_t(rect.bottom() + 1 - std::lround(double(rect.height()) * zoom * value) - 1);
    }
    const TZoningLane& l = m_zoning.lanes[size_t(lane)];
    const int32_t halfHeight = l.innerHeight / 2;
    if (halfHeight <= 0)
        return std::nullopt;
    return int32_t(l.middleLine - std::lround(double(halfHeight) * zoom * value));
}

int64_t TWaveScene::snapFrame(int64_t frame, int32_t channel) const
{
    const TMagnetQuery query{EMagnetKind::Cursor, int32_t(frameToX(frame, kClampWide))};
    const std::optional<TMagnetMatch> match =
        m_snapTargets.findBest(query, nullptr, channel, MagnetTargetsOfDraggedKind(EMagnetKind::Cursor));
    return match ? match->magnet.position : frame;
}

void TWaveScene::refreshSnapTargets()
{
    TWaveMagnetView view;
    view.firstVisible = m_first;
    view.lastVisible = m_last;
    view.zoom = m_zoom.timelineZoom();
    view.area = m_zoning.areaRect();
    if (m_document) {
        const TAudioEditState* state = m_document->editState();
        view.length = m_document->length();
        view.cursor = state->cursor;
        view.selectionFirst = state->selectionFirst;
        view.selectionLast = state->selectionLast;
    }
    m_snapTargets.setView(view);
    m_snapTargets.refreshMagnets(TMagnetKinds(~0), false, nullptr);
}

int32_t TWaveScene::pageStep() const
{
    return std::clamp(width() / 10, 5, 30);
}

void TWaveScene::setTimeFormat(const TTimeFormat& format)
{
    m_timeFormat = format;
    if (m_document && m_document->audioFormat().sampleRate > 0)
        m_timeFormat.metrics.setSampleRate(double(m_document->audioFormat().sampleRate));
    update();
}

QString TWaveScene::frameText(int64_t frame) const
{
    return TimeToString(frame + m_timeFormat.timeOffset, m_timeFormat.flags, m_timeFormat.metrics);
}

QString TWaveScene::levelText(int32_t y) const
{
    if (WaveSceneIsSpectral(m_displayType))
        return {};
    const int32_t lane = m_zoning.findChannelIndex(QPoint(std::max(0, m_zoning.left), y), false);
    if (lane < 0)
        return {};
    const std::optional<double> value = valueAtY(m_zoning.laneToChannel(lane), y);
    if (!value)
        return {};
    const double magnitude = std::abs(*value);
    if (magnitude <= 1e-9)
        return QStringLiteral("-inf dB");
    return QStringLiteral("%1 dB").arg(20.0 * std::log10(magnitude), 0, 'f', 1);
}

// ------------------------------------------------------------------ lanes

void TWaveScene::relayout()
{
    const int32_t channels = m_document ? m_document->audioFormat().channelLayout.channelCount : 0;
    const int32_t code = m_document ? m_document->audioFormat().channelLayout.layout : -1;
    // A layout made for other channels starts over with every lane shown
    // and expanded; a zoning never laid out keeps the flags it was given.
    if ((m_zoning.layoutCode != -1 && m_zoning.layoutCode != code) || m_laneFlags.size() != channels)
        m_laneFlags = TWaveZoning::makeFlags(channels);
    m_zoning.layoutCode = code;
    m_zoning.left = 0;
    m_zoning.top = 0;
    m_zoning.right = width();
    m_zoning.bottom = height();

    const TWaveDisplayStyle& style = WaveDisplayStyle(m_control->styleIndex());
    int32_t firstLine = 0;
    int32_t band = 0;
    if (style.timeRuler.heightMode != 0) {
        const int32_t role = style.timeRuler.fontSize;
        const QFontMetrics metrics = TFontRegistry::instance() ? TFontRegistry::instance()->fontMetrics(role, 0)
                                                               : QFontMetrics(font());
        firstLine = metrics.height() + 2;
        band = firstLine;
        // The ruler painter also draws the marker row, so compact rulers keep one.
        ensureRulerPainter(style);
        if (style.timeRuler.heightMode != 1)
            band += m_rulerPainter->height();
    } else {
        m_rulerPainter.reset();
    }
    band = std::min(band, std::max(0, m_zoning.bottom - TWaveZoning::kCollapsedLaneHeight));
    firstLine = std::min(firstLine, band);
    m_zoning.rulerBandHeight = int16_t(band);
    m_zoning.firstRulerLineHeight = int16_t(firstLine);
    m_zoning.top = band;
    m_zoning.extraLeft = m_zoning.extraTop = m_zoning.extraRight = m_zoning.extraBottom = 0;
    m_zoning.edgeBandHeight = 0;
    m_zoning.leftZoneWidth = 0;
    m_zoning.rightZoneWidth = 0;
    m_zoning.reserved1 = -1;
    m_zoning.reserved2 = -1;
    m_zoning.computeLanes(TWaveZoning::layoutFlags(m_laneFlags),
                          isMain() ? kWaveSceneMainLaneMargin : kWaveSceneOverviewLaneMargin);
    m_painterZoning = m_zoning;
    emit signalNewZoning();
}

void TWaveScene::ensureRulerPainter(const TWaveDisplayStyle& style)
{
    const TWaveTimeRulerStyle& ruler = style.timeRuler;
    if (m_rulerPainter && m_rulerFontRole == ruler.fontSize && m_rulerTickColour == ruler.tickColor
        && m_rulerTextColour == ruler.textColor)
        return;
    TTimeRulerPainter::TOptions options;
    options.fontRole = ruler.fontSize;
    options.format = &m_timeFormat;
    options.tickColor = ruler.tickColor;
    options.labelColor = ruler.textColor;
    m_rulerZoom = m_zoom.timelineZoom();
    // Transparent: the ruler band below it is filled by the painter.
    m_rulerPainter = std::make_unique<TTimeRulerPainter>(&m_rulerZoom, options, QColor(Qt::transparent));
    m_rulerFontRole = ruler.fontSize;
    m_rulerTickColour = ruler.tickColor;
    m_rulerTextColour = ruler.textColor;
}

std::pair<int32_t, int32_t> TWaveScene::laneGroupOf(int32_t channel) const
{
    // As the zoning groups its lanes.
    const int32_t channels = int32_t(m_laneFlags.size());
    const int32_t packed = m_zoning.layoutCode < 0 ? -1 : ChannelGroupInfo(m_zoning.layoutCode, channel);
    if (packed < 0 || channels <= 1)
        return {channel, 1};
    const int32_t first = std::clamp((packed >> 16) & 0xff, 0, channels - 1);
    const int32_t size = std::max(1, (packed >> 24) & 0xff);
    return {first, std::min(size, channels - first)};
}

void TWaveScene::setLaneCollapsed(int32_t channel, int32_t mode, int32_t kind)
{
    const int32_t channels = int32_t(m_laneFlags.size());
    if (channel < 0 || channel >= channels)
        return;
    const auto [groupFirst, groupSize] = laneGroupOf(channel);
    const bool collapsed = TWaveZoning::isCollapsed(m_laneFlags, groupFirst);
    const auto setGroup = [this](int32_t first, int32_t size, bool on) {
        for (int32_t c = first; c < first + size; ++c)
            TWaveZoning::setCollapsed(m_laneFlags, c, on);
    };
    if (mode == 1 || (mode == 3 && !collapsed)) {
        if (collapsed)
            return;
        setGroup(groupFirst, groupSize, true);
        if (TWaveZoning::countFlags(m_laneFlags).expanded == 0) {
            // One lane stays expanded: the next group, or the previous one after the last.
            const int32_t next = groupFirst + groupSize;
            const int32_t neighbour = next < channels ? next : groupFirst - 1;
            if (neighbour >= 0) {
                const auto [first, size] = laneGroupOf(neighbour);
                setGroup(first, size, false);
            } else {
                setGroup(groupFirst, groupSize, false); // the only group
            }
        }
    } else if (kind == 1) {
        if (!collapsed)
            return;
        setGroup(groupFirst, groupSize, false);
    } else if (kind == 2) {
        setGroup(0, channels, true);
        setGroup(groupFirst, groupSize, false);
    } else if (kind == 3) {
        setGroup(0, channels, false);
    }
    relayout();
    _ForceUpdateWithoutDataChange();
}

// ------------------------------------------------- playback and transport

int32_t TWaveScene::takeScrollOnPlay()
{
    const int32_t mode = Wave::Preferences().scrollOnPlay;
    Wave::Preferences().scrollOnPlay = 0;
    return mode;
}

void TWaveScene::setScrollOnPlay(int32_t mode)
{
    Wave::Preferences().scrollOnPlay = mode;
}

void TWaveScene::setPlaybackPosition(int64_t frame, bool follow)
{
    if (!m_zoom.isZoomed())
        return;
    int32_t mode = Wave::Preferences().scrollOnPlay;
    if (mode == 2)
        mode = 3;
    if (mode == 3 && WaveSceneIsSpectral(m_displayType))
        mode = 1;
    int32_t x = -1;
    if (frame >= 0) {
        const int64_t column = frameToX(frame, kClampWide);
        if (column >= 0 && column < width())
            x = int32_t(column);
    }
    const int32_t oldX = m_playbackX;
    m_playbackPosition = frame;
    m_playbackX = x;

    if (follow) {
        const int64_t length = m_last - m_first + 1;
        if (mode == 3 && frame >= 0) {
            const int64_t framePixel =
                m_zoom.zoomedIn() ? frame * m_zoom.pixelsPerSample : int64_t(std::floor(double(frame) / m_zoom.factor));
            const int64_t target = framePixel - width() / 2;
            if (target != scrollPixel() && target >= 0) {
                const int64_t first = m_zoom.zoomedIn() ? target / m_zoom.pixelsPerSample : pixelsToFrames(target);
                setVisibleRange(first, first + length - 1, false);
                return;
            }
        }
        if ((mode == 1 || mode == 3) && frame >= 0 && x < 0) {
            const int64_t first = mode == 1 ? frame : std::max<int64_t>(0, frame - length / 2);
            setVisibleRange(first, first + length - 1, false);
            return;
        }
    }
    if (oldX == x)
        return;
    const QRect area = rect();
    const QRect before(oldX, 0, kWaveScenePlayCursorWidth, height());
    const QRect after(x, 0, kWaveScenePlayCursorWidth, height());
    // Only the cursor strips: the background stays cached.
    if (oldX >= 0 && before.intersects(area))
        update(before);
    if (x >= 0 && after.intersects(area))
        update(after);
}

void TWaveScene::setTransportAnchors(const TPlaybackRanges& ranges, int32_t flags)
{
    if (flags & 1)
        m_transportMarks.range = ranges.range;
    if (flags & 2) {
        m_transportMarks.second = ranges.second;
        m_transportMarks.anchor = ranges.anchor;
    }
    update(0, 0, width(), m_zoning.rulerBandHeight + 6);
}

void TWaveScene::repaintMarkerStrip()
{
    // The marker row is part of the cached background.
    m_cache.markDirty();
    update(0, 0, width(), m_zoning.rulerBandHeight + 6);
}

void TWaveScene::updateOverviewFrame()
{
    m_forceRedraw = true;
    update(m_zoning.rulerBandRect());
}

void TWaveScene::setOverviewFrameShown(bool on)
{
    if (m_overviewFrameShown == on)
        return;
    m_overviewFrameShown = on;
    update();
}

// ---------------------------------------------------------- update scopes

void TWaveScene::forceUpdate(EChangeScope scope)
{
    m_cache.markDirty();
    if ((int32_t(scope) & int32_t(EChangeScope::AudioData)) && m_spectral)
        m_spectral->dropCachedData();
    requestFullRedraw();
    relayout();
    update();
}

void TWaveScene::requestFullRedraw()
{
    m_forceRedraw = true;
    m_peaks.resetCache();
    update();
}

void TWaveScene::invalidateBackground()
{
    m_cache.markDirty();
    update();
}

TWaveSceneState TWaveScene::captureState() const
{
    TWaveSceneState state;
    state.timeFormat = m_timeFormat;
    state.timeFormatOption = m_timeFormatOption;
    state.verticalZoom = m_control->verticalZoomFactor();
    state.visibleFirst = m_first;
    state.visibleLast = m_last;
    state.laneFlags = m_laneFlags;
    state.editIndicators = m_control->editIndicators();
    state.displayType = m_displayType;
    return state;
}

void TWaveScene::_ForceUpdate(EChangeScope change)
{
    forceUpdate(change);
}

void TWaveScene::_ForceUpdate()
{
    forceUpdate(EChangeScope::ViewAndAudioData);
}

void TWaveScene::_ForceUpdateWithoutDataChange()
{
    invalidateBackground();
}

void TWaveScene::_UpdatedSampleRate()
{
    if (m_document && m_document->audioFormat().sampleRate > 0)
        m_timeFormat.metrics.setSampleRate(double(m_document->audioFormat().sampleRate));
    forceUpdate(EChangeScope::AudioData);
}

// ---------------------------------------------------------------- drawing

int64_t TWaveScene::deviceWidthOf(int32_t logicalWidth) const
{
    return int64_t(std::ceil(double(logicalWidth) * devicePixelRatioF()));
}

bool TWaveScene::renderBackground(const QRect& exposed, const TWaveDisplayStyle& style)
{
    const double ratio = devicePixelRatioF();
    m_zoom.deviceRatio = ratio;
    TSceneImageKey key;
    key.deviceSize = QSize(int(deviceWidthOf(width())), int(std::ceil(double(height()) * ratio)));
    key.deviceRatio = ratio;
    key.first = m_first;
    key.last = m_last;
    if (m_document) {
        const TAudioEditState* state = m_document->editState();
        key.selectionFirst = state->selectionFirst;
        key.selectionLast = state->selectionLast;
        if (state->selectionLast >= state->selectionFirst)
            key.editChannelMask = m_document->editChannelMask();
    }
    key.displayType = m_displayType;
    key.stereoMode = m_control->stereoDisplayMode();
    key.verticalZoom = m_control->verticalZoomFactor();
    key.verticalOffset = 0;
    key.spectralFormat = WaveSceneIsSpectral(m_displayType) && m_spectral;
    const int32_t answer = m_cache.needsRedraw(key, m_forceRedraw);
    if (answer == TSceneImageCache::kCannotDraw)
        return false;
    m_forceRedraw = false;
    if (answer == TSceneImageCache::kUpToDate)
        return false;

    ++m_redrawCount;
    QImage& image = m_cache.image();
    image.setDevicePixelRatio(ratio);
    image.fill(palette().color(QPalette::Base));
    QPainter painter(&image);
    if (exposed != rect()) {
        // Only part of the widget shows the new image: cover the rest too.
        m_forceRedraw = true;
        update();
    }
    refreshSnapTargets();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (!m_document)
        return true;

    const bool grid = isMain() ? Wave::Preferences().showGridMainView : Wave::Preferences().showGridOverView;
    const QColor gridColour =
        grid && style.timeGridColor != QColor(Qt::transparent) ? style.timeGridColor : QColor();
    if (!WaveSceneIsSpectral(m_displayType)) {
        drawWaveformLayer(painter, style, gridColour);
        return true;
    }
    if (!m_spectral) {
        // No spectral renderer in this build: the waveform stands in.
        drawWaveformLayer(painter, style, gridColour);
        return true;
    }
    if (gridColour.isValid()) {
        QPen pen(gridColour);
        if (IsStyleLineDotted(style.timeGridLine)) {
            pen.setStyle(Qt::DotLine);
            pen.setWidthF(std::ceil(ratio) / ratio);
        }
        painter.setPen(pen);
        for (const int x : std::as_const(m_gridPositions))
            painter.drawLine(x, m_zoning.top, x, m_zoning.bottom - 1);
    }
    if (drawSpectralLayer(painter, exposed) == 0) {
        TWaveControlOverlays& overlays = m_control->overlays();
        const float opacity = overlays.opacity(m_displayType);
        if (overlays.enabled(m_displayType) && opacity > 0.0f) {
            // The waveform in one colour over the spectral image.
            TWaveDisplayStyle overlayStyle = style;
            const QColor colour(Qt::white);
            for (TWaveChannelStyle& channel : overlayStyle.channels) {
                channel.waveform.normal = colour;
                channel.waveformOutline.normal = colour;
            }
            painter.setOpacity(double(opacity));
            drawWaveformLayer(painter, overlayStyle, QColor(), true);
            painter.setOpacity(1.0);
        }
    }
    return true;
}

void TWaveScene::drawWaveformLayer(QPainter& painter, const TWaveDisplayStyle& style, const QColor& gridColour,
                                   bool overSpectral)
{
    const int32_t channels = m_document->audioFormat().channelLayout.channelCount;
    if (channels <= 0 || m_painterZoning.laneCount() <= 0 || m_last < m_first)
        return;
    uint64_t shown = 0;
    for (int32_t c = 0; c < std::min(channels, 64); ++c) {
        if (TWaveZoning::isShown(m_laneFlags, c) || m_laneFlags.size() <= c)
            shown |= uint64_t(1) << c;
    }

    TWaveformDrawRequest request;
    request.painter = &painter;
    request.image = &m_cache.image();
    request.clip = rect();
    request.zoning = &m_painterZoning;
    request.zoom = m_zoom.timelineZoom();
    request.source = &m_peaks;
    request.first = m_first;
    request.last = m_last;
    request.channelMask = shown & WaveSceneLowMask(channels);
    const TAudioEditState* state = m_document->editState();
    if (state->selectionLast >= state->selectionFirst) {
        const TPixelSpan span = rangeToXSpan(state->selectionFirst, state->selectionLast);
        if (!span.isEmpty()) {
            request.selectionFirstX = span.first;
            request.selectionLastX = span.last;
            const uint64_t edit = m_document->editChannelMask();
            for (int32_t lane = 0; lane < m_painterZoning.laneCount() && lane < 64; ++lane) {
                const int32_t channel = m_painterZoning.laneToChannel(lane);
                if (channel >= 0 && channel < 64 && (edit >> channel & 1))
                    request.selectedLanes |= uint64_t(1) << lane;
            }
        }
    }
    request.midSide = m_control->stereoDisplayMode() == 1;
    request.style = &style;
    request.colouringMode = m_displayType == kRainbowDisplay ? 2 : 0;
    request.verticalZoom = float(m_control->verticalZoomFactor());
    // The ruler band: time ruler marks and the marker row with its hit entries.
    m_rulerZoom = m_zoom.timelineZoom();
    if (!overSpectral) {
        m_markerHits.clear();
        collectSelectedMarkers();
    }
    const TRetainPtr<TMarkerSequence> markers = m_document->rawMarkers();
    request.ruler.painter = m_rulerPainter.get();
    request.ruler.markers = {markers.get(), nullptr};
    request.ruler.selectedMarkers = &m_selectedMarkers;
    request.ruler.markerOptions.typeMask = m_document->markerTypeFilter();
    request.ruler.markerOptions.hits = &m_markerHits;
    request.ruler.markerOptions.labelColor = style.timeRuler.textColor;
    request.markColours.grid = gridColour;
    request.markColours.dottedGrid = IsStyleLineDotted(style.timeGridLine);
    request.markColours.transientMark = style.furtherLineColor;
    request.gridPositions = gridColour.isValid() ? &m_gridPositions : nullptr;
    request.magnets = &m_snapTargets;
    if (overSpectral) {
        request.fillBackgrounds = false;
        request.ruler = TWaveformRulerInputs();
        request.gridPositions = nullptr;
        request.magnets = nullptr;
    }

    if (!m_control->automaticVerticalZoom()) {
        DrawWaveform(request);
        return;
    }
    // Measure with factor 1, then draw with the factor that fits.
    TWaveformLevelProbe probe;
    probe.measuring = true;
    probe.maximumZoom = kWaveSceneMaxFitZoom;
    TWaveformDrawRequest measure = request;
    measure.verticalZoom = 1.0f;
    measure.probe = &probe;
    DrawWaveform(measure);
    const float fitted = probe.zoom > 0.0f ? probe.zoom : 1.0f;
    probe.measuring = false;
    probe.reportPeak = true;
    request.verticalZoom = fitted;
    request.probe = &probe;
    DrawWaveform(request);
    if (double(fitted) != m_control->verticalZoomFactor()) {
        // Set without a second redraw: the image is drawn with it already.
        m_control->setVerticalZoom(double(fitted));
        TSceneImageKey key = m_cache.key();
        key.verticalZoom = double(fitted);
        m_cache.settle(key);
    }
}

int32_t TWaveScene::drawSpectralLayer(QPainter& painter, const QRect& exposed)
{
    m_spectral->setWaveletMode(m_displayType == kWaveletDisplay);
    const int64_t counter = m_spectral->buildCounter();
    if (buildSpectralImage(painter, exposed) == 1) {
        QTimer::singleShot(10, this, &TWaveScene::_ForceUpdateWithoutDataChange);
        return 1;
    }
    m_pendingSpectral = nullptr;
    if (m_spectral->buildCounter() != counter)
        m_control->repaintLevelRuler();
    return 0;
}

int32_t TWaveScene::buildSpectralImage(QPainter& painter, const QRect& exposed)
{
    const double ratio = devicePixelRatioF();
    const TWaveZoning deviceZoning = m_painterZoning.scaledCopy(ratio);
    const int32_t deviceWidth = deviceZoning.displayRect().width();
    if (deviceWidth < 0)
        return 0;
    IWaveSceneSpectralDisplay::TRequest request;
    request.first = m_first;
    request.last = m_last;
    request.width = deviceWidth;
    request.stereoMode = m_control->stereoDisplayMode();
    if (m_spectral->build(request, m_document.get(), m_pendingSpectral) == 1) {
        if (m_spectral->wantsProgressText()) {
            const QString text = m_spectral->isWaveletKind() ? QFile::tr("Building Wavelet Display")
                                                             : QFile::tr("Building Spectrogram");
            const int32_t percent = int32_t(std::lround(std::clamp(m_spectral->progress(), 0.0, 1.0) * 100.0));
            painter.setPen(palette().color(QPalette::Text));
            painter.drawText(m_painterZoning.areaRect(), Qt::AlignCenter,
                             QStringLiteral("%1 %2%").arg(text).arg(percent));
        }
        return 1;
    }
    if (exposed.intersects(m_painterZoning.areaRect())
        && m_painterZoning.minExpandedLaneHeight(TWaveZoning::layoutFlags(m_laneFlags)) > 0) {
        const double low = 0.0;
        const double high = 1.0;
        if (!m_spectral->covers(request, low, high)) {
            m_spectral->draw(m_cache.image(), deviceZoning, true);
            return 0;
        }
        m_spectral->draw(m_cache.image(), deviceZoning, false);
        m_spectral->clearNewData();
    }
    if (exposed.intersects(m_painterZoning.rulerBandRect()) && m_rulerPainter) {
        // Markers and ruler marks over the spectral image.
        const TWaveDisplayStyle& style = WaveDisplayStyle(m_control->styleIndex());
        const TRetainPtr<TMarkerSequence> markers = m_document->rawMarkers();
        TWaveformRulerInputs ruler;
        ruler.painter = m_rulerPainter.get();
        ruler.markers = {markers.get(), nullptr};
        ruler.selectedMarkers = &m_selectedMarkers;
        ruler.markerOptions.typeMask = m_document->markerTypeFilter();
        ruler.markerOptions.hits = &m_markerHits;
        ruler.markerOptions.labelColor = style.timeRuler.textColor;
        m_markerHits.clear();
        collectSelectedMarkers();
        m_rulerZoom = m_zoom.timelineZoom();
        TRulerBandArguments band;
        band.painter = &painter;
        band.length = m_document->length();
        band.first = m_first;
        band.last = m_last;
        band.zoning = &m_painterZoning;
        band.zoom = m_rulerZoom;
        band.style = &style;
        band.ruler = &ruler;
        band.magnets = &m_snapTargets;
        band.gridPositions = &m_gridPositions;
        DrawRulerBand(band);
    }
    return 0;
}

void TWaveScene::collectSelectedMarkers()
{
    // Ascending already; copied into a list that only grows.
    const QList<TMarkerId>& ids = m_document->waveEditState().selectedMarkers.ids();
    m_selectedMarkers.assign(ids.begin(), ids.end());
}

void TWaveScene::drawOverviewFrame(QPainter& painter)
{
    const TWaveScene* main = otherScene();
    if (!main || !main->isMain())
        return;
    const int64_t first = std::max(m_first, main->firstVisibleFrame());
    const int64_t last = std::min(m_last, main->lastVisibleFrame());
    if (last < first)
        return;
    const TPixelSpan span = rangeToXSpan(main->firstVisibleFrame(), main->lastVisibleFrame());
    if (span.isEmpty())
        return;
    QRect vertical = m_zoning.timeRulerRect();
    if (Wave::Preferences().rangeIndicatorOnWaveform)
        vertical = vertical.united(m_zoning.areaRect());
    if (vertical.isEmpty())
        vertical = m_zoning.areaRect();
    const QRect frame(QPoint(span.first, vertical.top()), QPoint(span.last, vertical.bottom()));
    QColor fill = palette().color(QPalette::Highlight);
    fill.setAlpha(60);
    painter.fillRect(frame, fill);
    painter.setPen(palette().color(QPalette::Highlight));
    painter.drawLine(frame.left(), frame.top(), frame.left(), frame.bottom());
    painter.drawLine(frame.right(), frame.top(), frame.right(), frame.bottom());
}

int32_t TWaveScene::drawEditCursor(QPainter& painter)
{
    if (!m_control->cursorVisible())
        return -1;
    const int64_t cursor = m_document->editState()->cursor;
    if (cursor < m_first || cursor > m_last)
        return -1;
    const int64_t x = frameToX(cursor);
    if (x < 0 || x > width())
        return -1;
    m_zoning.laneSpansForMask(m_document->editChannelMask(), m_laneSpans);
    const QColor colour = sceneHasFocus() ? palette().color(QPalette::Text) : palette().color(QPalette::Mid);
    for (const auto& [top, bottom] : m_laneSpans)
        painter.fillRect(QRect(int(x), top, kWaveSceneCursorWidth, bottom - top + 1), colour);
    return int32_t(x);
}

void TWaveScene::drawPlaybackCursor(QPainter& painter)
{
    if (m_playbackPosition < 0 || m_playbackX < 0 || m_playbackX > width())
        return;
    const QRect area = m_zoning.areaRect();
    painter.fillRect(QRect(m_playbackX, area.top(), kWaveScenePlayCursorWidth, area.height()), QColor(Qt::red));
}

void TWaveScene::drawTimeRuler(QPainter& painter)
{
    const QRect ruler = m_zoning.timeRulerRect();
    if (ruler.isEmpty() || !m_rulerPainter)
        return;
    // The ticks and the marker row are in the cached background (the
    // painter's ruler band); painting the ruler again would cover the
    // markers of a one-line band. Only the transport anchors change here.
    DrawPlaybackRangeOverlay(&painter, m_transportMarks, m_first, m_last, m_zoom.timelineZoom(), ruler,
                             QColor(0, 0, 0, 40));
}

void TWaveScene::paintEvent(QPaintEvent* event)
{
    const TWaveDisplayStyle& style = WaveDisplayStyle(m_control->styleIndex());
    // A hidden widget gets its resize event only when shown.
    if (m_zoning.right != width() || m_zoning.bottom != height())
        relayout();
    renderBackground(event->rect(), style);
    QPainter painter(this);
    if (!m_cache.image().isNull())
        painter.drawImage(QPoint(0, 0), m_cache.image());
    else
        painter.fillRect(rect(), palette().color(QPalette::Base));
    if (!m_document)
        return;
    if (isOverview() && m_overviewFrameShown)
        drawOverviewFrame(painter);
    drawPencilStroke(painter);
    drawEditCursor(painter);
    drawPlaybackCursor(painter);
    if (isMain()) {
        drawTimeRuler(painter);
        drawSnapMarks(painter, m_snapIndicator->marks());
    }
    if (const int64_t guideMask = m_snapIndicator->guideMask(); guideMask != 0)
        drawSnapGuide(painter, m_snapIndicator->guideX(), uint64_t(guideMask));
}

void TWaveScene::drawPencilStroke(QPainter& painter)
{
    if (m_pencilStroke.isEmpty())
        return;
    painter.save();
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
    if (m_pencilStroke.size() == 1)
        painter.drawPoint(m_pencilStroke.first());
    else
        painter.drawPolyline(m_pencilStroke.constData(), int(m_pencilStroke.size()));
    painter.restore();
}

void TWaveScene::unregisterRangeSelection(uint64_t id)
{
    if (m_runningRangeSelection == id)
        m_runningRangeSelection = 0;
}

// ----------------------------------------------------------------- events

bool TWaveScene::event(QEvent* event)
{
    if (m_document) {
        if (event->type() == QEvent::MouseMove) {
            const QPointF position = static_cast<QMouseEvent*>(event)->position();
            emit signalMouseFramePosition(this, xToFrame(int64_t(std::floor(position.x()))),
                                          int(std::floor(position.y())));
        } else if (event->type() == QEvent::Leave) {
            emit signalMouseFramePosition(this, -1, -1);
        }
    }
    return QWidget::event(event);
}

void TWaveScene::customEvent(QEvent* event)
{
    if (event->type() == EvMouseActionChance::eventType()) {
        auto* chance = static_cast<EvMouseActionChance*>(event);
        event->accept();
        chance->action = createMouseAction(Qt::MouseButton(chance->button), chance->position,
                                           Qt::KeyboardModifiers(chance->modifiers));
        return;
    }
    if (event->type() == EvReleaseSpectralCacheType()) {
        if (!isVisible() && m_spectral && m_spectral->holdsData()) {
            m_spectral->dropCachedData();
            qCInfo(LogWaveSceneCacheCategory, "clearCache");
        }
        event->accept();
        return;
    }
    QObject::customEvent(event);
}

void TWaveScene::refitPendingRange()
{
    if (m_fitLast >= m_fitFirst && m_first == m_fitShownFirst) {
        // The request again, now at the laid-out width.
        setVisibleRange(m_fitFirst, m_fitLast, true);
        return;
    }
    const int64_t oldFirst = m_first;
    const int64_t oldLast = m_last;
    if (m_zoom.isZoomed())
        m_last = m_first + pixelsToFrames(viewWidth()) - 1;
    noteRangeChange(oldFirst, oldLast);
}

void TWaveScene::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (size().isEmpty())
        return;
    refitPendingRange();
    relayout();
}

void TWaveScene::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refitPendingRange();
    m_fitLast = -1;
}

bool NotifyWaveScenesOfImageChange(const TAudioFile* file, float progress, bool refresh)
{
    bool used = false;
    // A copy: a repaint may close a window and with it a scene.
    const std::vector<TWaveScene*> scenes = LiveWaveScenes();
    for (TWaveScene* scene : scenes) {
        if (std::find(LiveWaveScenes().begin(), LiveWaveScenes().end(), scene) == LiveWaveScenes().end())
            continue;
        TWaveScenePeakSource& peaks = scene->peakSource();
        if (!peaks.usesFile(file))
            continue;
        used = true;
        peaks.setBuildProgress(std::clamp(double(progress), 0.0, 1.0));
        // The status box with the progress is part of the background.
        if (refresh)
            scene->requestFullRedraw();
        else
            scene->invalidateBackground();
    }
    if (used && refresh)
        emit GetWaveNotificationCenter()->signalUpdatedPeakFile();
    return used;
}

#include "source/wave_view/wave_scene.h"

#include "source/audio_files/audio_file_hooks.h"
#include "source/wave/wave.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_lanes.h"
#include "source/wave_view/wave_notification_center.h"
#include "source/wave_view/wave_painter.h"
#include "source/wave_view/wave_view.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/numbers/time_text.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int32_t kWaveSceneLaneMargin = 2;

// The live scenes, for the image builds' news (main thread only).
std::vector<TWaveScene*>& LiveWaveScenes()
{
    static std::vector<TWaveScene*> scenes;
    return scenes;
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
    format.blockFactor = reader.readDouble(format.blockFactor, "blk");
}

// The lane flags, in the current form ("Sta" with "cnt"/"itm") or the
// older one ("Siz"/"E"); at most 64 lanes.
QByteArray WaveSceneReadLaneFlags(TArchiveDeserializer& reader, const QByteArray& fallback)
{
    const TArchiveReadSection lanes(reader, "uil");
    if (!lanes.exists())
        return fallback;
    const bool current = reader.hasKey("Sta");
    const TArchiveReadSection state(reader, current ? "Sta" : "uil");
    const int32_t count = reader.readInt(-1, current ? "cnt" : "Siz");
    if (count < 0 || count > 64)
        return fallback;
    QByteArray flags(count, '\0');
    for (int32_t i = 0; i < count; ++i)
        flags[i] = char(reader.readUInt8(0, TArchiveKey(current ? "itm" : "E", i)));
    return flags;
}

} // namespace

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
        const TArchiveWriteSection state(writer, "Sta");
        writer.writeInt(int32_t(laneFlags.size()), "cnt");
        for (int32_t i = 0; i < laneFlags.size(); ++i)
            writer.writeBool(quint8(laneFlags[i]), TArchiveKey("itm", i));
    }
    writer.writeBool(editIndicators, "edm");
    writer.writeInt(displayType, "dis");
}

void TWaveSceneState::read(TArchiveDeserializer& reader, bool defaultEditIndicators)
{
    WaveSceneReadTimeFormat(reader, timeFormat);
    verticalZoom = reader.readDouble(verticalZoom, "yzo");
    if (!std::isfinite(verticalZoom) || verticalZoom <= 0.0)
        verticalZoom = 1.0;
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
    laneFlags = WaveSceneReadLaneFlags(reader, laneFlags);
    editIndicators = reader.readBool(defaultEditIndicators, "edm");
    displayType = NormalizeStoredDisplayType(reader.readInt(displayType, "dis"));
}

// ------------------------------------------------------------------- scene

TWaveScene::TWaveScene(TWaveControl* control, int32_t overviewIndex)
    : QWidget(control)
    , m_control(control)
    , m_overviewIndex(overviewIndex)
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
    LiveWaveScenes().push_back(this);
}

TWaveScene::~TWaveScene()
{
    std::erase(LiveWaveScenes(), this);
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
    connect(document, &TAudioObject::signalUpdatedBitFormat, this,
            [this] { _ForceUpdate(EChangeScope::View); });
    connect(document, &TAudioObject::signalNewSize, this, [this] { _ForceUpdate(EChangeScope::AudioData); });

    const int32_t channels = document->audioFormat().channelLayout.channelCount;
    if (savedState && savedState->laneFlags.size() == channels)
        m_laneFlags = savedState->laneFlags;
    else
        m_laneFlags = QByteArray(channels, '\0');
    if (savedState) {
        m_timeFormat = savedState->timeFormat;
        m_timeFormatOption = savedState->timeFormatOption;
    }
    m_timeFormat.metrics.setSampleRate(double(document->audioFormat().sampleRate));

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
    invalidateBackground();
    emit signalNewWaveRepresentation();
}

void TWaveScene::applyZoom(double samplesPerPixel)
{
    const double zoom = std::isfinite(samplesPerPixel) && samplesPerPixel > 0.0 ? samplesPerPixel : 1.0;
    const int64_t last = m_first + int64_t(std::ceil(zoom * std::max(1, width()))) - 1;
    const bool zoomChanged = zoom != m_samplesPerPixel;
    const bool rangeChanged = last != m_last;
    m_samplesPerPixel = zoom;
    m_last = last;
    if (zoomChanged)
        emit signalSceneZoomingX(zoom);
    if (zoomChanged || rangeChanged) {
        invalidateBackground();
        emit signalNewVisibleRange();
    }
}

void TWaveScene::setSamplesPerPixel(double samplesPerPixel)
{
    applyZoom(samplesPerPixel);
}

void TWaveScene::setVisibleRange(int64_t first, int64_t last, bool refit)
{
    first = std::max<int64_t>(0, first);
    last = std::max(first, last);
    const bool moved = first != m_first;
    m_first = first;
    if (refit || m_samplesPerPixel <= 0.0) {
        m_fitFirst = first;
        m_fitLast = isVisible() ? -1 : last;
        applyZoom(double(last - first + 1) / double(std::max(1, width())));
    } else {
        const int64_t before = m_last;
        applyZoom(m_samplesPerPixel);
        if (moved && before == m_last) {
            invalidateBackground();
            emit signalNewVisibleRange();
        }
    }
}

void TWaveScene::fitWidth()
{
    const int64_t extent = m_document ? std::max<int64_t>(1, m_document->displayLength()) : 44100;
    setVisibleRange(0, extent - 1, true);
}

int64_t TWaveScene::frameToX(int64_t frame) const
{
    const double zoom = m_samplesPerPixel > 0.0 ? m_samplesPerPixel : 1.0;
    return int64_t(std::floor(double(frame - m_first) / zoom));
}

int64_t TWaveScene::xToFrame(int64_t x) const
{
    const double zoom = m_samplesPerPixel > 0.0 ? m_samplesPerPixel : 1.0;
    return std::max<int64_t>(0, m_first + int64_t(std::floor(double(x) * zoom)));
}

void TWaveScene::setTimeFormat(const TTimeFormat& format)
{
    m_timeFormat = format;
    if (m_document)
        m_timeFormat.metrics.setSampleRate(double(m_document->audioFormat().sampleRate));
    update();
}

QString TWaveScene::frameText(int64_t frame) const
{
    return TimeToString(frame + m_timeFormat.timeOffset, m_timeFormat.flags, m_timeFormat.metrics);
}

QString TWaveScene::levelText(int32_t y) const
{
    const int32_t channels = m_document ? m_document->audioFormat().channelLayout.channelCount : 0;
    if (channels <= 0 || y < 0 || y >= height())
        return {};
    const double laneHeight = double(height()) / double(channels);
    const int32_t lane = std::min(channels - 1, int32_t(y / laneHeight));
    const double centre = (lane + 0.5) * laneHeight;
    const double value = (centre - y) / (laneHeight / 2.0) / m_control->verticalZoomFactor();
    const double magnitude = std::abs(value);
    if (magnitude <= 1e-9)
        return QStringLiteral("-inf dB");
    return QStringLiteral("%1 dB").arg(20.0 * std::log10(magnitude), 0, 'f', 1);
}

QString TWaveScene::zoomText() const
{
    const double zoom = m_samplesPerPixel > 0.0 ? m_samplesPerPixel : 1.0;
    if (zoom >= 1.0)
        return QStringLiteral("1:%1").arg(std::llround(zoom));
    return QStringLiteral("%1:1").arg(std::llround(1.0 / zoom));
}

void TWaveScene::setPlaybackPosition(int64_t frame, bool follow)
{
    m_playbackPosition = frame;
    if (follow && frame >= 0 && (frame < m_first || frame > m_last))
        setVisibleRange(frame, frame + (m_last - m_first), false);
    update();
}

void TWaveScene::setTransportMarks(const TPlaybackRanges& ranges, int32_t flags)
{
    if (flags & 1)
        m_transportMarks.range = ranges.range;
    if (flags & 2) {
        m_transportMarks.second = ranges.second;
        m_transportMarks.anchor = ranges.anchor;
    }
    update(0, 0, width(), 20);
}

void TWaveScene::repaintMarkerStrip()
{
    update(0, 0, width(), 20);
}

void TWaveScene::forceUpdate(EChangeScope scope)
{
    Q_UNUSED(scope);
    invalidateBackground();
}

void TWaveScene::requestFullRedraw()
{
    m_peaks.resetCache();
    invalidateBackground();
}

void TWaveScene::invalidateBackground()
{
    m_backgroundDirty = true;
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
    if (m_document)
        m_timeFormat.metrics.setSampleRate(double(m_document->audioFormat().sampleRate));
    forceUpdate(EChangeScope::AudioData);
}

void TWaveScene::drawBackground()
{
    ++m_redrawCount;
    const qreal ratio = devicePixelRatioF();
    m_background = QImage(size() * ratio, QImage::Format_RGB32);
    m_background.setDevicePixelRatio(ratio);
    m_background.fill(palette().color(QPalette::Base));
    const int32_t channels = m_document ? m_document->audioFormat().channelLayout.channelCount : 0;
    if (!m_document || channels <= 0 || width() <= 0 || height() <= 0 || m_last < m_first)
        return;

    TWaveZoning zoning;
    zoning.right = width();
    zoning.bottom = height();
    zoning.computeLanes(TWaveZoning::makeFlags(std::min(channels, 64)), kWaveSceneLaneMargin);
    if (zoning.laneCount() <= 0)
        return;

    QPainter painter(&m_background);
    TWaveformDrawRequest request;
    request.painter = &painter;
    request.image = &m_background;
    request.clip = rect();
    request.zoning = &zoning;
    request.zoom = TTimelineZoom::samplesPerPixel(m_samplesPerPixel > 0.0 ? m_samplesPerPixel : 1.0);
    request.source = &m_peaks;
    request.first = m_first;
    request.last = m_last;
    request.channelMask = channels >= 64 ? ~uint64_t(0) : (uint64_t(1) << channels) - 1;
    request.style = &WaveDisplayStyle(m_control->styleIndex());
    // The spectral types have no layer of their own yet: they show the waveform.
    request.colouringMode = m_displayType == kRainbowDisplay ? 2 : 0;
    request.verticalZoom = float(m_control->verticalZoomFactor());
    DrawWaveform(request);
}

void TWaveScene::paintEvent(QPaintEvent*)
{
    if (m_backgroundDirty || m_background.size() != size() * devicePixelRatioF()) {
        // Cleared first: a peak build that ends while drawing marks it again.
        m_backgroundDirty = false;
        drawBackground();
    }
    QPainter painter(this);
    painter.drawImage(0, 0, m_background);
    if (!m_document)
        return;
    const TAudioEditState* state = m_document->editState();
    if (state->selectionLast >= state->selectionFirst) {
        const int64_t left = std::max<int64_t>(0, frameToX(state->selectionFirst));
        const int64_t right = std::min<int64_t>(width(), frameToX(state->selectionLast + 1));
        if (right > left) {
            QColor shade = palette().color(QPalette::Highlight);
            shade.setAlpha(70);
            painter.fillRect(QRect(int(left), 0, int(right - left), height()), shade);
        }
    }
    const TAudioObjectView* window = m_control->waveView();
    if (TAudioObjectView::isCursorShown(window)) {
        const int64_t x = frameToX(state->cursor);
        if (x >= 0 && x < width()) {
            painter.setPen(palette().color(QPalette::Text));
            painter.drawLine(int(x), 0, int(x), height());
        }
    }
    if (m_playbackPosition >= 0) {
        const int64_t x = frameToX(m_playbackPosition);
        if (x >= 0 && x < width()) {
            painter.setPen(Qt::red);
            painter.drawLine(int(x), 0, int(x), height());
        }
    }
}

void TWaveScene::mouseMoveEvent(QMouseEvent* event)
{
    if (m_document)
        emit signalMouseFramePosition(this, xToFrame(int64_t(event->position().x())), int(event->position().y()));
    QWidget::mouseMoveEvent(event);
}

void TWaveScene::leaveEvent(QEvent* event)
{
    if (m_document)
        emit signalMouseFramePosition(this, -1, -1);
    QWidget::leaveEvent(event);
}

void TWaveScene::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_fitLast >= m_fitFirst && m_first == m_fitFirst)
        applyZoom(double(m_fitLast - m_fitFirst + 1) / double(std::max(1, width())));
    else if (m_samplesPerPixel > 0.0)
        applyZoom(m_samplesPerPixel);
    invalidateBackground();
}

void TWaveScene::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_fitLast >= m_fitFirst && m_first == m_fitFirst)
        applyZoom(double(m_fitLast - m_fitFirst + 1) / double(std::max(1, width())));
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

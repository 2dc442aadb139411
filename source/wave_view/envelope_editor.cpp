#include "source/wave_view/envelope_editor.h"

#include "source/audio_objects/selection_ranges.h"
#include "source/wave/wave.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_notification_center.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_scene_peaks.h"
#include "source/wave_view/wave_styles.h"
#include "source/wave_view/wave_view.h"

#include "foundation/numbers/number_text.h"
#include "foundation/numbers/time_format_context.h"
#include "foundation/numbers/time_text.h"
#include "lib.qtx/source/actions/application_services.h"
#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/widgets/audio_controls/audio_control_hooks.h"
#include "lib.qtx/source/widgets/mouse_observer.h"
#include "lib.qtx/source/widgets/widget_utilities.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTime>
#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// The title and the message of the scene, the ruler labels.
constexpr int kEnvelopeSceneFontRole = 8;
constexpr int kEnvelopeRulerFontRole = 2;
// Room above the lanes of the scene and the ruler.
constexpr int kEnvelopeSceneTopGap = 16;
constexpr uint32_t kEnvelopeTimeFlags = 961;

QString EnvelopeEditorText(const char* text)
{
    return QCoreApplication::translate("WaveEnvelopeControl", text);
}

QFont EnvelopeEditorFont(int role, const QFont& fallback)
{
    const TFontRegistry* fonts = TFontRegistry::instance();
    return fonts ? fonts->font(role, TFontRegistry::Regular) : fallback;
}

// At most that many decimals: 0 from 1000, 1 from 100, 2 from 10, else 3.
QString EnvelopePercentText(double percent)
{
    const double magnitude = std::abs(percent);
    const uint32_t decimals = magnitude >= 1000.0 ? 0 : magnitude >= 100.0 ? 1 : magnitude >= 10.0 ? 2 : 3;
    return DoubleToString(percent, decimals) + QLatin1Char('%');
}

QString EnvelopeProportionText(int a)
{
    return QStringLiteral("%1:%2").arg(a).arg(100 - a);
}

QColor EnvelopeGrey(const QColor& colour)
{
    const int grey = (11 * colour.red() + 16 * colour.green() + 5 * colour.blue()) / 32;
    return QColor(grey, grey, grey);
}

void EnvelopeGreyStyleColour(TStyleColor& colour)
{
    colour.normal = EnvelopeGrey(colour.normal);
    colour.selected = EnvelopeGrey(colour.selected);
    colour.highlighted = EnvelopeGrey(colour.highlighted);
}

// Every colour of the style turned grey, for a disabled editor.
TWaveDisplayStyle EnvelopeGreyStyle(const TWaveDisplayStyle& style)
{
    TWaveDisplayStyle grey = style;
    for (TWaveChannelStyle& channel : grey.channels) {
        channel.mainAxisColor = EnvelopeGrey(channel.mainAxisColor);
        channel.halfAxisColor = EnvelopeGrey(channel.halfAxisColor);
        EnvelopeGreyStyleColour(channel.backgroundTop);
        EnvelopeGreyStyleColour(channel.backgroundBottom);
        EnvelopeGreyStyleColour(channel.waveform);
        EnvelopeGreyStyleColour(channel.waveformOutline);
        EnvelopeGreyStyleColour(channel.edge);
    }
    grey.channelSeparatorColor = EnvelopeGrey(grey.channelSeparatorColor);
    for (QColor& colour : grey.furtherColors)
        colour = EnvelopeGrey(colour);
    grey.timeRuler.tickColor = EnvelopeGrey(grey.timeRuler.tickColor);
    grey.timeRuler.textColor = EnvelopeGrey(grey.timeRuler.textColor);
    grey.levelRuler.tickColor = EnvelopeGrey(grey.levelRuler.tickColor);
    grey.levelRuler.textColor = EnvelopeGrey(grey.levelRuler.textColor);
    grey.markerLineColor = EnvelopeGrey(grey.markerLineColor);
    grey.furtherLineColor = EnvelopeGrey(grey.furtherLineColor);
    grey.timeGridColor = EnvelopeGrey(grey.timeGridColor);
    grey.furtherColor = EnvelopeGrey(grey.furtherColor);
    grey.endOfFileColor = EnvelopeGrey(grey.endOfFileColor);
    grey.prePostRollColor = EnvelopeGrey(grey.prePostRollColor);
    return grey;
}

// The main editing control of the active audio-file window, for its display state.
TWaveControl* EnvelopeActiveMainControl(const TWave* wave)
{
    const TWaveView* view = GetWaveNotificationCenter()->activeView();
    if (!view || !view->mainControl() || view->wave() != wave)
        return nullptr;
    return view->mainControl();
}

// Changes with every new version of the file's audio, so the painter's
// columns are read again.
uint64_t EnvelopePeakVersion(const TWave& wave)
{
    return uint64_t(quintptr(wave.currentModel().get()));
}

} // namespace

// ------------------------------------------------------------ model helpers

bool SameEnvelopeLists(const TEnvelopeList& a, const TEnvelopeList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const TEnvelope* x = a[i].get();
        const TEnvelope* y = b[i].get();
        if (x == y)
            continue;
        if (!x || !y || x->points.size() != y->points.size() || !x->isEqual(*y))
            return false;
    }
    return true;
}

TEnvelopeMemento::TEnvelopeMemento(const TEnvelopeList& envelopes)
    : TUndoMemento(QTime::currentTime())
    , envelopes(envelopes)
{
}

bool TEnvelopeMemento::isSameState(const TUndoMemento& other) const
{
    const auto* memento = dynamic_cast<const TEnvelopeMemento*>(&other);
    return memento && SameEnvelopeLists(envelopes, memento->envelopes);
}

double TEnvelopeValueMap::valueAt(double y) const
{
    if (half <= 0.0)
        return 0.0;
    return std::clamp((bottom - y) / half - 1.0, -1.0, 1.0);
}

int32_t EnvelopeValueMargin(int32_t height)
{
    if (height <= 39)
        return 0;
    return height <= 99 ? 4 : 8;
}

TEnvelopeValueMap EnvelopeValueMapOf(const TWaveZoning& zoning)
{
    TEnvelopeValueMap map;
    const int32_t lanes = zoning.laneCount();
    if (lanes <= 1) {
        const int32_t h = lanes == 1 ? zoning.lanes[0].innerHeight : zoning.bottom - zoning.top;
        const int32_t laneBottom = lanes == 1 ? zoning.lanes[0].bottom : zoning.bottom;
        map.half = h / 2 - EnvelopeValueMargin(h);
        map.bottom = laneBottom - EnvelopeValueMargin(h);
    } else if (lanes == 2) {
        const int32_t h = zoning.lanes[1].innerHeight;
        map.half = h + 1 - EnvelopeValueMargin(h);
        map.bottom = zoning.lanes[1].bottom - EnvelopeValueMargin(h);
    } else {
        const int32_t h = zoning.bottom - zoning.top;
        map.half = (h - 2) / 2 - EnvelopeValueMargin(h);
        map.bottom = zoning.bottom - EnvelopeValueMargin(h) - 1;
    }
    return map;
}

TTimelineZoom EnvelopeSceneZoom(int64_t length, int32_t width, double deviceRatio)
{
    if (length <= 0 || width <= 0)
        return TTimelineZoom();
    if (length < width)
        return TTimelineZoom::pixelsPerSample(double(width / length));
    const int64_t samplesPerPixel = length / width + 1;
    if (deviceRatio <= 1.0)
        return TTimelineZoom::samplesPerPixel(double(samplesPerPixel));
    // Whole samples per device pixel.
    const double perDevicePixel = std::max(1.0, std::floor(double(samplesPerPixel) / deviceRatio));
    return TTimelineZoom::samplesPerPixel(perDevicePixel * deviceRatio);
}

QString EnvelopeValueText(int32_t scaleKind, double v, double sceneRange, double rulerRange)
{
    switch (scaleKind) {
    case TWaveEnvelopeScene::Semitones:
        return DoubleToString(v * sceneRange, 2);
    case TWaveEnvelopeScene::Proportion:
        return EnvelopeProportionText(int(50.0 - 50.0 * v));
    case TWaveEnvelopeScene::Ratio: {
        const double spread = rulerRange - 100.0;
        const double percent = v >= 0.0 ? 100.0 + v * spread : 10000.0 / (100.0 - v * spread);
        return EnvelopePercentText(percent);
    }
    default:
        return LevelToString((v + 1.0) * sceneRange, 1, 513);
    }
}

std::vector<TEnvelopeRulerTick> EnvelopeRulerTicks(int32_t scaleKind, double range, int32_t top, int32_t bottom,
                                                   int32_t middleLine)
{
    std::vector<TEnvelopeRulerTick> ticks;
    if (bottom <= top)
        return ticks;
    const bool oneHalf = scaleKind == TWaveEnvelopeScene::Percent;
    const int32_t half = (bottom - top) / (oneHalf ? 1 : 2);
    // A ruler too short for one tick every 24 pixels still shows its middle and ends.
    const int32_t steps = std::max(1, half / 24);
    const int32_t middle = middleLine != 0 ? middleLine : top + (bottom - top) / 2;
    const double step = double(half) / steps;
    const double valueStep = range / steps;
    const int32_t minorOffset = int32_t(std::lround(step / 2.0));

    const auto label = [&](int32_t i, int32_t o) -> QString {
        const double w = i * valueStep;
        switch (scaleKind) {
        case TWaveEnvelopeScene::Percent:
            return QString::number(int(w * 100.0)) + QLatin1Char('%');
        case TWaveEnvelopeScene::Ratio: {
            const double q = o * i * (range - 100.0) / steps;
            return EnvelopePercentText(o > 0 ? 10000.0 / (q + 100.0) : 100.0 - q);
        }
        case TWaveEnvelopeScene::Proportion: {
            const int a = o < 0 ? 100 - int(50.0 * w + 50.0) : int(50.0 * w + 50.0);
            return EnvelopeProportionText(a);
        }
        case TWaveEnvelopeScene::Gain:
            return LevelToString(o < 0 ? 1.0 + w : 1.0 - w, 1, 513);
        default: {
            const double shown = -o * w;
            const double magnitude = std::abs(shown);
            const uint32_t decimals = magnitude >= 10.0 ? 0 : magnitude >= 1.0 ? 1 : magnitude >= 0.1 ? 2 : 3;
            return DoubleToString(shown, decimals);
        }
        }
    };

    for (int32_t i = 0; i <= steps; ++i) {
        const int32_t offset = int32_t(std::lround(i * step));
        if (oneHalf) {
            const int32_t y = bottom - offset;
            ticks.push_back({y, y - minorOffset, label(i, 1)});
        } else if (i == 0) {
            ticks.push_back({middle, middle + minorOffset, label(0, 1)});
        } else {
            ticks.push_back({middle - offset, middle - offset + minorOffset, label(i, -1)});
            ticks.push_back({middle + offset, middle + offset - minorOffset, label(i, 1)});
        }
    }
    return ticks;
}

// ------------------------------------------------------------ value ruler

TVerticalRulerControl::TVerticalRulerControl(QWidget* parent)
    : QFrame(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

TVerticalRulerControl::~TVerticalRulerControl() = default;

void TVerticalRulerControl::setMiddleLine(int32_t y)
{
    if (y == m_middleLine)
        return;
    m_middleLine = y;
    update();
}

void TVerticalRulerControl::setScaleKind(int32_t kind)
{
    m_scaleKind = kind >= 1 && kind <= 4 ? kind : 0;
    update();
}

void TVerticalRulerControl::_SetScale(double range)
{
    if (range == m_range)
        return;
    m_range = range;
    update();
    if (TWaveEnvelopeScene* scene = m_control ? m_control->scene() : nullptr)
        scene->markForRepaint();
}

void TVerticalRulerControl::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    const TRulerColors& colours = RulerColors();
    painter.fillRect(rect(), colours.background);
    painter.setPen(colours.pen);
    const QFont labelFont = EnvelopeEditorFont(kEnvelopeRulerFontRole, font());
    painter.setFont(labelFont);

    const TWaveEnvelopeScene* scene = m_control ? m_control->scene() : nullptr;
    const int32_t frame = scene ? scene->frameWidth() : 0;
    const int32_t bottom = rect().bottom() - frame;
    const int32_t top = rect().top() + frame + kEnvelopeSceneTopGap;
    const int32_t right = rect().right();
    const QFontMetrics metrics(labelFont);
    const std::vector<TEnvelopeRulerTick> ticks = EnvelopeRulerTicks(m_scaleKind, m_range, top, bottom, m_middleLine);
    for (const TEnvelopeRulerTick& tick : ticks) {
        painter.drawLine(right + 1, tick.y, right - 5, tick.y);
        painter.drawLine(right + 1, tick.minorY, right - 2, tick.minorY);
        QRect box(0, tick.y - metrics.height() / 2, right - 7, metrics.height());
        if (box.bottom() > bottom)
            box.moveBottom(bottom);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, tick.label);
    }
}

// ------------------------------------------------------------ scene

TWaveEnvelopeScene::TWaveEnvelopeScene(QWidget* parent)
    : QFrame(parent)
    , m_painterCache(std::make_unique<TWaveScenePeakSource>())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    m_mouseObserver = std::make_unique<TMouseObserver>(this);
    const TWaveDisplayStyle& style = WaveDisplayStyle(0);
    if (!style.channels.isEmpty())
        m_viewContext.darkBackground = style.channels[0].backgroundTop.normal.lightness() < 100;
}

TWaveEnvelopeScene::~TWaveEnvelopeScene()
{
    // The observer deletes a waiting tool, whose end signal must not reach
    // a control or a window that is going too.
    blockSignals(true);
    m_mouseObserver.reset();
}

void TWaveEnvelopeScene::setEnvelopes(TEnvelopeList* envelopes, int32_t scaleKind)
{
    m_envelopes = envelopes;
    m_scaleKind = scaleKind;
    if (m_envelopes) {
        for (const TRetainPtr<TEnvelope>& envelope : *m_envelopes) {
            if (envelope)
                envelope->render(m_viewContext.curves);
        }
    }
    markForRepaint();
}

void TWaveEnvelopeScene::markForRepaint()
{
    m_viewContext.repaintNeeded = true;
    m_viewContext.screenPoints.markForRebuild();
    m_relayout = true;
    update();
}

bool TWaveEnvelopeScene::recordUndoStep(const TEnvelopeList& before)
{
    if (!m_envelopes)
        return false;
    const TEnvelopeMemento current(*m_envelopes);
    return pushIfChanged(new TEnvelopeMemento(before), current);
}

TEnvelope* TWaveEnvelopeScene::writableEnvelope(int index)
{
    if (!m_envelopes || index < 0 || index >= m_envelopes->size())
        return nullptr;
    m_envelopes->detach();
    TRetainPtr<TEnvelope>& slot = (*m_envelopes)[index];
    if (!slot)
        return nullptr;
    TEnvelope::detach(slot);
    return slot.get();
}

int TWaveEnvelopeScene::envelopeIndexOf(int64_t envelopeId) const
{
    if (!m_envelopes)
        return -1;
    for (qsizetype i = 0; i < m_envelopes->size(); ++i) {
        const TEnvelope* envelope = (*m_envelopes)[i].get();
        if (envelope && envelope->objectId() == envelopeId)
            return int(i);
    }
    return -1;
}

template <class TOperation>
void TWaveEnvelopeScene::runOnAllEnvelopes(TOperation operation, bool signal)
{
    if (!m_envelopes)
        return;
    const TEnvelopeList before = *m_envelopes;
    for (int i = 0; i < m_envelopes->size(); ++i) {
        if (TEnvelope* envelope = writableEnvelope(i))
            operation(*envelope);
    }
    markForRepaint();
    recordUndoStep(before);
    if (signal)
        emit signalEnvelopeChange();
}

bool TWaveEnvelopeScene::toggleSmoothing(bool warn)
{
    if (!m_envelopes)
        return false;
    bool switchedOn = false;
    for (int i = 0; i < m_envelopes->size(); ++i) {
        if (TEnvelope* envelope = writableEnvelope(i))
            switchedOn |= envelope->toggleSmoothing(m_viewContext.curves, 0, nullptr, true);
    }
    const TEnvelope* first = m_envelopes->isEmpty() ? nullptr : m_envelopes->first().get();
    if (warn && switchedOn && first && first->points.size() <= 2) {
        ShowInformationMessage(QCoreApplication::translate(
                                   "WaveEnvelopeControl",
                                   "The smoothing mode has been activated, but you should create at least one "
                                   "additional point for this mode to become effective."),
                               this);
    }
    markForRepaint();
    return switchedOn;
}

void TWaveEnvelopeScene::_Undo()
{
    undo();
    emit signalEnvelopeChange();
}

void TWaveEnvelopeScene::_Redo()
{
    redo();
    emit signalEnvelopeChange();
}

void TWaveEnvelopeScene::_DeselectPoints()
{
    // The selection is no part of an undo step, so the envelopes are not detached.
    if (m_envelopes) {
        for (const TRetainPtr<TEnvelope>& envelope : std::as_const(*m_envelopes)) {
            if (envelope)
                envelope->setAllSelected(false);
        }
    }
    markForRepaint();
    emit signalEnvelopeChange();
}

void TWaveEnvelopeScene::_DeleteSelectedPoints()
{
    runOnAllEnvelopes([this](TEnvelope& envelope) { envelope.deleteSelectedPoints(m_viewContext.curves); }, true);
}

void TWaveEnvelopeScene::_ResetSelectedPoints()
{
    runOnAllEnvelopes([this](TEnvelope& envelope) { envelope.resetSelectedLevels(m_viewContext.curves); }, true);
}

void TWaveEnvelopeScene::_ResetWholeEnvelope()
{
    if (!m_envelopes)
        return;
    const TEnvelope* first = m_envelopes->isEmpty() ? nullptr : m_envelopes->first().get();
    const bool wasSmooth = first && !first->points.isEmpty() && (first->points[0].flags & kPointSmooth);
    const TEnvelopeList before = *m_envelopes;
    for (int i = 0; i < m_envelopes->size(); ++i) {
        // Positions 0 to 1000 are rescaled to the range when painted.
        if (TEnvelope* envelope = writableEnvelope(i))
            envelope->resetFlat(&m_viewContext.curves, 1000, 1.0f);
    }
    if (wasSmooth)
        toggleSmoothing(false);
    markForRepaint();
    recordUndoStep(before);
    emit signalEnvelopeChange();
}

void TWaveEnvelopeScene::_FlipVertically()
{
    runOnAllEnvelopes([this](TEnvelope& envelope) { envelope.flipVertically(m_viewContext.curves); }, true);
}

void TWaveEnvelopeScene::_FlipHorizontally()
{
    runOnAllEnvelopes([this](TEnvelope& envelope) { envelope.flipHorizontally(m_viewContext.curves); }, true);
}

void TWaveEnvelopeScene::_SmoothEnvelope()
{
    if (!m_envelopes)
        return;
    const TEnvelopeList before = *m_envelopes;
    toggleSmoothing(true);
    recordUndoStep(before);
    emit signalEnvelopeChange();
}

void TWaveEnvelopeScene::_NewWave()
{
    resetPainterCache();
    markForRepaint();
    emit signalEnvelopeChange();
}

TUndoMemento* TWaveEnvelopeScene::applyMemento(TUndoMemento* memento, bool redo)
{
    Q_UNUSED(redo);
    auto* replaced = new TEnvelopeMemento(m_envelopes ? *m_envelopes : TEnvelopeList());
    const auto* state = dynamic_cast<const TEnvelopeMemento*>(memento);
    if (m_envelopes && state) {
        *m_envelopes = state->envelopes;
        for (const TRetainPtr<TEnvelope>& envelope : std::as_const(*m_envelopes)) {
            if (envelope)
                envelope->render(m_viewContext.curves);
        }
    }
    markForRepaint();
    return replaced;
}

void TWaveEnvelopeScene::resetPainterCache()
{
    m_painterCache->resetCache();
}

void TWaveEnvelopeScene::followActiveWave()
{
    if (!m_control)
        return;
    TWave* active = GetWaveNotificationCenter()->activeDocument();
    TWave* remembered = m_control->shownWave();
    if (remembered && !active) {
        m_control->setShownWave(nullptr);
        return;
    }
    const TAudioRange range = active ? GetProcessRange(*active) : TAudioRange();
    const uint64_t version = active ? EnvelopePeakVersion(*active) : 0;
    if (remembered && remembered == active && range == m_shownRange && version == m_peakVersion)
        return;
    if (!remembered && (!active || range.isEmpty()))
        return;
    if (version != m_peakVersion || m_painterCache->document() != active) {
        m_painterCache->setDocument(active);
        resetPainterCache();
        m_peakVersion = version;
    }
    m_shownRange = range;
    m_control->setShownWave(range.last >= range.first ? active : nullptr);
    m_relayout = true;
}

void TWaveEnvelopeScene::layoutScene(TWave& wave)
{
    QRect area = contentsRect();
    area.setTop(area.top() + kEnvelopeSceneTopGap);
    m_layout.area = area;
    m_layout.title = wave.titleText();
    const QFontMetrics metrics(EnvelopeEditorFont(kEnvelopeSceneFontRole, font()));
    const int32_t titleWidth = metrics.horizontalAdvance(m_layout.title);
    m_layout.titleRect = QRect(area.left() + (area.width() - titleWidth) / 2, area.bottom() + 1 - metrics.height(),
                               titleWidth, metrics.height());

    TWaveZoning& zoning = m_layout.zoning;
    const int32_t channels = std::max(1, wave.audioFormat().channelLayout.channelCount);
    zoning = TWaveZoning();
    zoning.layoutCode = wave.audioFormat().channelLayout.layout;
    zoning.left = area.left();
    zoning.top = area.top();
    zoning.right = area.right() + 1;
    zoning.bottom = area.bottom() + 1;
    zoning.reserved1 = -1;
    zoning.reserved2 = -1;
    zoning.computeLanes(TWaveZoning::layoutFlags(TWaveZoning::makeFlags(channels)), 0);
    if (m_verticalRuler)
        m_verticalRuler->setMiddleLine(area.top() + area.height() / 2);
}

void TWaveEnvelopeScene::rescaleEnvelopes()
{
    if (!m_envelopes)
        return;
    const int64_t length = m_shownRange.length();
    for (int i = 0; i < m_envelopes->size(); ++i) {
        const TEnvelope* envelope = (*m_envelopes)[i].get();
        if (!envelope || envelope->points.isEmpty())
            continue;
        if (envelope->lastPosition() != length - 1) {
            if (TEnvelope* writable = writableEnvelope(i))
                writable->stretchToLength(m_viewContext.curves, length, false);
            envelope = (*m_envelopes)[i].get();
        }
        if (!m_viewContext.curves.findState(envelope->uid))
            envelope->render(m_viewContext.curves);
        if (!m_viewContext.screenPoints.find(envelope->uid))
            m_relayout = true;
    }
}

void TWaveEnvelopeScene::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    followActiveWave();
    if (m_viewContext.repaintNeeded)
        m_relayout = true;
    m_viewContext.active = false;

    QPainter painter(this);
    TWave* wave = m_control ? m_control->shownWave() : nullptr;
    if (!wave) {
        painter.fillRect(rect(), Qt::black);
        painter.setPen(QColor(200, 200, 200));
        painter.setFont(EnvelopeEditorFont(kEnvelopeSceneFontRole, font()));
        painter.drawText(rect(), Qt::AlignCenter,
                         QCoreApplication::translate("Audio", "Please select a range in the Audio File window."));
        if (m_verticalRuler)
            m_verticalRuler->setMiddleLine(0);
        return;
    }
    m_viewContext.active = true;
    const int64_t first = m_shownRange.first;
    const int64_t last = m_shownRange.last;
    layoutScene(*wave);
    rescaleEnvelopes();

    const int64_t length = last - first + 1;
    m_zoom = EnvelopeSceneZoom(length, width(), devicePixelRatioF());
    m_firstShown = first;
    m_lastShown = first + int64_t(std::floor(width() * m_zoom.samplesPerPixelRatio()));

    const TWaveControl* mainControl = EnvelopeActiveMainControl(wave);
    const TWaveDisplayStyle& activeStyle = WaveDisplayStyle(mainControl ? mainControl->styleIndex() : 0);
    const TWaveDisplayStyle style = isEnabled() ? activeStyle : EnvelopeGreyStyle(activeStyle);

    painter.fillRect(rect(), style.channels.isEmpty() ? QColor(Qt::black) : style.channels[0].backgroundTop.normal);
    TWaveformDrawRequest request;
    request.painter = &painter;
    request.clip = m_layout.area;
    request.zoning = &m_layout.zoning;
    request.zoom = m_zoom;
    request.source = m_painterCache.get();
    request.first = first;
    request.last = last;
    const int32_t channels = std::clamp(wave->audioFormat().channelLayout.channelCount, 1, 64);
    request.channelMask = channels >= 64 ? ~uint64_t(0) : (uint64_t(1) << channels) - 1;
    request.midSide = mainControl && mainControl->stereoDisplayMode() == 1;
    const TWaveScene* mainScene = mainControl ? mainControl->scene() : nullptr;
    request.colouringMode = mainScene && mainScene->displayType() == kRainbowDisplay ? 2 : 0;
    request.style = &style;
    const TRetainPtr<TMarkerSequence> markers = wave->rawMarkers();
    request.ruler.markers = {markers.get(), nullptr};
    TWaveformEnvelopeSet envelopeSet;
    if (m_envelopes) {
        for (const TRetainPtr<TEnvelope>& envelope : std::as_const(*m_envelopes))
            envelopeSet.envelopes.push_back(envelope.get());
    }
    if (m_relayout)
        m_viewContext.screenPoints.markForRebuild();
    envelopeSet.startFrame = first;
    envelopeSet.cache = &m_viewContext.screenPoints;
    envelopeSet.store = &m_viewContext.curves;
    // Gain curves: the edited look for every envelope of a level envelope.
    envelopeSet.allThick = m_scaleKind == Gain;
    envelopeSet.editedId = envelopeSet.envelopes.empty() || !envelopeSet.envelopes[0] ? 0 : envelopeSet.envelopes[0]->uid;
    request.envelopes = &envelopeSet;
    DrawWaveform(request);
    m_relayout = false;

    const int64_t endX =
        m_layout.area.left() + int64_t(std::floor(double(length) / m_zoom.samplesPerPixelRatio()));
    if (endX < width())
        painter.fillRect(QRect(int32_t(endX), 0, width() - int32_t(endX), height()), palette().window());

    painter.setFont(EnvelopeEditorFont(kEnvelopeSceneFontRole, font()));
    painter.setPen(style.timeRuler.textColor);
    painter.drawText(m_layout.titleRect, Qt::AlignCenter, m_layout.title);
    m_viewContext.repaintNeeded = false;
}

void TWaveEnvelopeScene::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    markForRepaint();
}

TEnvelopeValueMap TWaveEnvelopeScene::valueMap() const
{
    return EnvelopeValueMapOf(m_layout.zoning);
}

int64_t TWaveEnvelopeScene::sampleAtX(int32_t x) const
{
    return int64_t(std::floor(double(x - m_layout.area.left()) * m_zoom.samplesPerPixelRatio()));
}

int64_t TWaveEnvelopeScene::lastSampleAtX(int32_t x) const
{
    const int64_t first = sampleAtX(x);
    const double spp = m_zoom.samplesPerPixelRatio();
    const int64_t last = int64_t(std::ceil(double(x + 1 - m_layout.area.left()) * spp)) - 1;
    return std::max(first, last);
}

void TWaveEnvelopeScene::showPointerInfo(const TEnvelopePointerInfo& info)
{
    if (m_control)
        m_control->updateInfoText(info);
}

// ------------------------------------------------------------ form

void Ui_WaveEnvelopeControl::setupUi(QWidget* control)
{
    control->setObjectName(QStringLiteral("WaveEnvelopeControl"));
    control->resize(700, 353);
    gridLayout = new QGridLayout(control);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setHorizontalSpacing(0);
    gridLayout->setVerticalSpacing(4);
    toolBarLayout = new QHBoxLayout();
    toolBarLayout->setSpacing(2);

    const auto button = [control](QToolButton*& target, const char* name, const char* icon) {
        target = new QToolButton(control);
        target->setObjectName(QLatin1String(name));
        target->setAutoRaise(true);
        target->setIcon(QIcon(QLatin1String(icon)));
    };
    const auto separator = [control](QFrame*& target, const char* name) {
        target = new QFrame(control);
        target->setObjectName(QLatin1String(name));
        target->setFrameShape(QFrame::VLine);
        target->setFrameShadow(QFrame::Sunken);
        target->setFixedHeight(16);
    };
    button(m_undo, "m_undo", ":/icons/undo 16.png");
    button(m_redo, "m_redo", ":/icons/redo 16.png");
    separator(line, "line");
    button(m_deselectPoints, "m_deselectPoints", ":/icons/deselect_points 16.png");
    button(m_deleteSelectedPoints, "m_deleteSelectedPoints", ":/icons/delete_sel_points 16.png");
    button(m_resetSelectedPoints, "m_resetSelectedPoints", ":/icons/reset 16.png");
    button(m_resetWholeEnvelope, "m_resetWholeEnvelope", ":/icons/reset_all_points 16.png");
    separator(line_2, "line_2");
    button(m_flipVertically, "m_flipVertically", ":/icons/switch_vertical 16.png");
    button(m_flipHorizontally, "m_flipHorizontally", ":/icons/switch_horizontal 16.png");
    separator(line_3, "line_3");
    button(m_smoothEnvelope, "m_smoothEnvelope", ":/icons/smooth_env 16.png");
    m_smoothEnvelope->setCheckable(true);
    separator(line_4, "line_4");
    m_infoText = new QLabel(control);
    m_infoText->setObjectName(QStringLiteral("m_infoText"));
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    for (QWidget* widget : {static_cast<QWidget*>(m_undo), static_cast<QWidget*>(m_redo),
                            static_cast<QWidget*>(line), static_cast<QWidget*>(m_deselectPoints),
                            static_cast<QWidget*>(m_deleteSelectedPoints),
                            static_cast<QWidget*>(m_resetSelectedPoints),
                            static_cast<QWidget*>(m_resetWholeEnvelope), static_cast<QWidget*>(line_2),
                            static_cast<QWidget*>(m_flipVertically), static_cast<QWidget*>(m_flipHorizontally),
                            static_cast<QWidget*>(line_3), static_cast<QWidget*>(m_smoothEnvelope),
                            static_cast<QWidget*>(line_4), static_cast<QWidget*>(m_infoText)})
        toolBarLayout->addWidget(widget);
    toolBarLayout->addItem(horizontalSpacer);
    gridLayout->addLayout(toolBarLayout, 0, 0);

    m_sceneFrame = new QFrame(control);
    m_sceneFrame->setObjectName(QStringLiteral("m_sceneFrame"));
    m_sceneFrame->setFrameShape(QFrame::StyledPanel);
    sceneLayout = new QHBoxLayout(m_sceneFrame);
    sceneLayout->setSpacing(0);
    sceneLayout->setContentsMargins(0, 0, 0, 0);
    m_verticalRuler = new TVerticalRulerControl(m_sceneFrame);
    m_verticalRuler->setObjectName(QStringLiteral("m_verticalRuler"));
    m_verticalRuler->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_verticalRuler->setMinimumSize(40, 100);
    sceneLayout->addWidget(m_verticalRuler);
    m_envelopeScene = new TWaveEnvelopeScene(m_sceneFrame);
    m_envelopeScene->setObjectName(QStringLiteral("m_envelopeScene"));
    QSizePolicy expanding(QSizePolicy::Expanding, QSizePolicy::Expanding);
    expanding.setVerticalStretch(1);
    m_envelopeScene->setSizePolicy(expanding);
    m_envelopeScene->setMinimumSize(100, 100);
    m_envelopeScene->setMouseTracking(true);
    sceneLayout->addWidget(m_envelopeScene);
    gridLayout->addWidget(m_sceneFrame, 1, 0);
    gridLayout->setRowStretch(1, 1);

    retranslateUi(control);
}

void Ui_WaveEnvelopeControl::retranslateUi(QWidget* control)
{
    Q_UNUSED(control);
    const auto tip = [](QToolButton* target, const char* text) {
        target->setToolTip(EnvelopeEditorText(text));
        target->setWhatsThis(target->toolTip());
    };
    tip(m_undo, "Undo the Last Operation");
    tip(m_redo, "Redo the Last Undone Operation");
    tip(m_deselectPoints, "Deselect the Envelope Points");
    tip(m_deleteSelectedPoints, "Delete the Selected Envelope Points");
    tip(m_resetSelectedPoints, "Reset the Selected Envelope Points");
    tip(m_resetWholeEnvelope, "Reset the Whole Envelope");
    tip(m_flipVertically, "Flip the Envelope Around the Horizontal Axis");
    tip(m_flipHorizontally, "Reverse the Envelope Time Sequence");
    tip(m_smoothEnvelope, "Toggle the Envelope Smoothing");
    m_envelopeScene->setWhatsThis(ActionServices::HtmlBulletList(EnvelopeEditorText(
        "- Points are created and erased by double-clicking.\n"
        "- Points are selected by clicking, several with $CtrlKey$ (not necessarily contiguous), or by dragging a "
        "selection rectangle anywhere in the panel.\n"
        "- Dragging any segment moves the whole curve up and down.\n"
        "- $CtrlKey$ and dragging a segment moves that segment vertically.\n"
        "- $CtrlKey$ and $ShiftKey$ and dragging a segment moves it horizontally.")));
}

// ------------------------------------------------------------ control

TWaveEnvelopeControl::TWaveEnvelopeControl(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    ShareWhatsThisWithBuddies(this, false);
    m_envelopeScene->setControl(this);
    m_verticalRuler->setControl(this);
    TWaveEnvelopeScene* scene = m_envelopeScene;
    connect(m_undo, &QToolButton::clicked, scene, &TWaveEnvelopeScene::_Undo);
    connect(m_redo, &QToolButton::clicked, scene, &TWaveEnvelopeScene::_Redo);
    connect(m_deselectPoints, &QToolButton::clicked, scene, &TWaveEnvelopeScene::_DeselectPoints);
    connect(m_deleteSelectedPoints, &QToolButton::clicked, scene, &TWaveEnvelopeScene::_DeleteSelectedPoints);
    connect(m_resetSelectedPoints, &QToolButton::clicked, scene, &TWaveEnvelopeScene::_ResetSelectedPoints);
    connect(m_resetWholeEnvelope, &QToolButton::clicked, scene, &TWaveEnvelopeScene::_ResetWholeEnvelope);
    connect(m_flipVertically, &QToolButton::clicked, scene, &TWaveEnvelopeScene::_FlipVertically);
    connect(m_flipHorizontally, &QToolButton::clicked, scene, &TWaveEnvelopeScene::_FlipHorizontally);
    connect(m_smoothEnvelope, &QToolButton::clicked, scene, &TWaveEnvelopeScene::_SmoothEnvelope);
    connect(scene, &TWaveEnvelopeScene::signalEnvelopeChange, this, &TWaveEnvelopeControl::_EnableButtons);
    _EnableButtons();
}

TWaveEnvelopeControl::~TWaveEnvelopeControl()
{
    disconnect(m_envelopeScene, nullptr, this, nullptr);
}

void TWaveEnvelopeControl::setEnvelopes(TEnvelopeList* envelopes, int32_t scaleKind)
{
    TWaveNotificationCenter* centre = GetWaveNotificationCenter();
    TWaveEnvelopeScene* scene = m_envelopeScene;
    connect(centre, &TWaveNotificationCenter::signalUpdatedWave, scene, &TWaveEnvelopeScene::_NewWave,
            Qt::UniqueConnection);
    connect(centre, &TWaveNotificationCenter::signalWaveSelectionChanged, scene, &TWaveEnvelopeScene::_NewWave,
            Qt::UniqueConnection);
    connect(centre, &TWaveNotificationCenter::signalUpdatedPeakFile, scene, &TWaveEnvelopeScene::_NewWave,
            Qt::UniqueConnection);
    scene->setEnvelopes(envelopes, scaleKind);
    m_verticalRuler->setScaleKind(scaleKind);
    m_verticalRuler->setControl(this);
    scene->setVerticalRuler(m_verticalRuler);
    m_sceneFrame->setFrameShape(QFrame::NoFrame);
    _EnableButtons();
}

void TWaveEnvelopeControl::refresh()
{
    m_envelopeScene->markForRepaint();
    _EnableButtons();
}

void TWaveEnvelopeControl::setShownWave(TWave* wave)
{
    m_shownWave = wave;
}

void TWaveEnvelopeControl::_EnableButtons()
{
    const TEnvelopeList* envelopes = m_envelopeScene->envelopes();
    int total = 0;
    int deletable = 0;
    bool modified = false;
    bool smooth = false;
    if (envelopes) {
        for (const TRetainPtr<TEnvelope>& envelope : *envelopes) {
            if (!envelope)
                continue;
            total += envelope->countSelected(false);
            deletable += envelope->countSelected(true);
            modified |= envelope->hasFades() ? !envelope->isNeutralVolume() : !envelope->isNeutralFlat();
        }
        const TEnvelope* first = envelopes->isEmpty() ? nullptr : envelopes->first().get();
        smooth = first && !first->points.isEmpty() && (first->points[0].flags & kPointSmooth);
    }
    m_deselectPoints->setEnabled(total > 0);
    m_resetSelectedPoints->setEnabled(total > 0);
    m_deleteSelectedPoints->setEnabled(deletable > 0);
    m_flipVertically->setEnabled(modified);
    m_flipHorizontally->setEnabled(modified);
    m_resetWholeEnvelope->setEnabled(modified);
    m_smoothEnvelope->setChecked(smooth);
    m_undo->setEnabled(!m_envelopeScene->undoList().isEmpty());
    m_redo->setEnabled(!m_envelopeScene->redoList().isEmpty());
}

QString TWaveEnvelopeControl::infoTextFor(int64_t position, double v) const
{
    const TWave* wave = shownWave();
    if (!wave || !m_envelopeScene->isEnabled() || !isEnabled())
        return {};
    const int32_t kind = m_envelopeScene->scaleKind();
    const QString value =
        EnvelopeValueText(kind, v, m_envelopeScene->range, m_verticalRuler ? m_verticalRuler->range() : 1.0);
    if (kind == TWaveEnvelopeScene::Ratio)
        return value;
    const QString time =
        TimeToString(position, kEnvelopeTimeFlags, TTimeFormatContext(double(wave->audioFormat().sampleRate)));
    if (kind == TWaveEnvelopeScene::Semitones)
        return EnvelopeEditorText(" %1 / %2 semitones").arg(time, value);
    return QStringLiteral(" %1 / %2").arg(time, value);
}

void TWaveEnvelopeControl::updateInfoText(const TEnvelopePointerInfo& info)
{
    if (info.kind == TEnvelopePointerInfo::kOutside || !m_envelopeScene->isActive()) {
        m_infoText->clear();
        return;
    }
    m_infoText->setText(infoTextFor(info.position, info.value));
}

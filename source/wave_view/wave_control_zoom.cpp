// Zoom and scrolling of the editing control: the operations the mouse
// tools, the scene, the window and remote control call, and the zoom and
// scroll commands.

#include "source/wave_view/wave_control.h"

#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave_view/display_types.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_zoom_dialog.h"
#include "source/wave_view/wave_zoom_factors.h"

#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/style/menus/menu_seeds.h"
#include "lib.qtx/source/style/widgets/thumb_wheel.h"

#include "foundation/numbers/number_text.h"
#include "foundation/numbers/time_conversion.h"

#include <QtCore/QLoggingCategory>
#include <QtGui/QCursor>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <cmath>

namespace {

Q_LOGGING_CATEGORY(LogWaveControlZoom, "Log.WaveControlZoom")

// Pixels kept between a position brought into view and the scene's edge.
constexpr int32_t kWaveZoomEdgeMargin = 20;
// Held zoom keys: repeats closer than this fire more page steps.
constexpr int64_t kWaveZoomQuickRepeatMs = 100;
// Zones of the drag auto-scroll around the scene.
constexpr int32_t kWaveZoomAutoScrollLeft = 80;
constexpr int32_t kWaveZoomAutoScrollRight = 81;
constexpr int32_t kWaveZoomAutoScrollAbove = 200;
constexpr int32_t kWaveZoomAutoScrollBelow = 201;

bool WaveZoomIsWaveformType(int32_t type)
{
    return type == kWaveformDisplay || type == kRainbowDisplay;
}

// The wheel position of a value: the inverse of positionToValue over the
// positions 0 .. count - 1 (the map's own valueToPosition scales by the count).
int WaveZoomWheelPosition(const IMathMap& map, double value, bool logarithmic)
{
    const int32_t last = map.positionCount() - 1;
    const double lower = map.lowerValue();
    const double upper = map.upperValue();
    if (last < 1 || !(upper > lower) || !std::isfinite(value))
        return 0;
    value = std::clamp(value, lower, upper);
    const double fraction = logarithmic ? std::log(value / lower) / std::log(upper / lower)
                                        : (value - lower) / (upper - lower);
    return int(std::clamp<double>(std::round(fraction * last), 0.0, double(last)));
}

} // namespace

int32_t TWaveControl::sceneWidth() const
{
    return m_scene->width();
}

double TWaveControl::clampedZoomFactor(double factor) const
{
    if (!std::isfinite(factor) || factor <= 0.0)
        factor = 1.0;
    return ClampZoomFactor(factor, zoomableLength(false), sceneWidth());
}

bool TWaveControl::setZoomFactor(double factor, int64_t anchor, int32_t anchorPixel, bool centre, bool wheelSync)
{
    const int32_t width = sceneWidth();
    if (width <= 0)
        return false;
    m_scene->zoomTo(clampedZoomFactor(factor), anchor, anchorPixel, centre);
    if (wheelSync)
        SetZoomWheelPosition(m_horzZoomControl, m_scene->samplesPerPixel(), m_horzZoomMap);
    m_scene->update();
    return true;
}

int64_t TWaveControl::zoomableLength(bool wholeFile) const
{
    if (!m_document)
        return 1;
    if (!wholeFile)
        return std::max<int64_t>(1, m_document->displayLength());
    const int64_t length = m_document->length();
    if (length <= 0) {
        const int64_t rate = std::max<int64_t>(0, m_document->audioFormat().sampleRate);
        return std::max<int64_t>(1, rate * std::max(1, Wave::Preferences().openWaveSec));
    }
    return length + length / 20;
}

void TWaveControl::configureZoomWheel(int32_t width, int64_t length, double factor)
{
    const double widest = std::max(double(std::max<int64_t>(1, length)) / double(std::max(1, width)), 1.0);
    m_horzZoomMap.setRange(kWaveMinZoomFactor, widest, 30);
    const QSignalBlocker blocker(m_horzZoomControl);
    m_horzZoomControl->setRange(0, std::max(0, m_horzZoomMap.positionCount() - 1));
    m_horzZoomControl->setSingleStep(1);
    m_horzZoomControl->setPageStep(3 * std::max(1, WaveZoomPreferences().horzZoomFactor));
    SetZoomWheelPosition(m_horzZoomControl, factor, m_horzZoomMap);
}

void TWaveControl::zoomToRange(int64_t first, int64_t last, int32_t marginPercent, bool command)
{
    const int32_t width = sceneWidth();
    if (last < first || width <= 0)
        return;
    const TScopedNavigationStep step(this, command, !command, m_overview != 0);
    if (marginPercent > 0) {
        const int64_t margin = int64_t(marginPercent) * (last - first + 1) / 100;
        first -= margin;
        last += margin;
    }
    const int64_t shortest = (int64_t(width) + 31) / 32;
    if (last - first + 1 < shortest) {
        const int64_t grow = (shortest - (last - first)) / 2;
        first -= grow;
        last += grow;
    }
    if (first < 0) {
        last -= first;
        first = 0;
    }
    if (first != m_scene->firstVisibleFrame() || last != m_scene->lastVisibleFrame())
        m_scene->setVisibleRange(first, last, true);
}

void TWaveControl::showRange(int64_t first, int64_t last)
{
    if (last < first)
        return;
    zoomToRange(first, last, 0, false);
}

void TWaveControl::setZoomFactorAsCommand(double factor)
{
    const TScopedNavigationStep step(this, false, true, m_overview != 0);
    setZoomFactor(clampedZoomFactor(factor), -1, 0, true, true);
}

void TWaveControl::zoomStep(double amount, int32_t unit)
{
    const double current = m_scene->samplesPerPixel() > 0.0 ? m_scene->samplesPerPixel() : 1.0;
    setZoomFactorAsCommand(StepZoomFactor(current, amount, unit, devicePixelRatioF()));
    SetZoomWheelPosition(m_horzZoomControl, m_scene->samplesPerPixel(), m_horzZoomMap);
}

int64_t TWaveControl::scrollTo(int64_t position, bool command)
{
    const TScopedNavigationStep step(this, false, true, m_overview != 0 || !command);
    const int64_t length = std::max<int64_t>(1, m_scene->lastVisibleFrame() - m_scene->firstVisibleFrame() + 1);
    const int64_t bound = std::max<int64_t>(0, zoomableLength(false) - length);
    const int64_t first = std::min(std::max<int64_t>(0, position), bound);
    m_scene->setVisibleRange(first, first + length - 1, false);
    return first;
}

void TWaveControl::scrollToPixel(int64_t pixel, int32_t width)
{
    const int64_t first = m_scene->pixelsToFrames(std::max<int64_t>(0, pixel));
    const int64_t last = m_scene->pixelsToFrames(std::max<int64_t>(0, pixel + width)) - 1;
    m_scene->setVisibleRange(first, std::max(first, last), false);
}

void TWaveControl::scrollToPixelPosition(int64_t pixel)
{
    scrollTo(m_scene->pixelsToFrames(std::max<int64_t>(0, pixel)), false);
}

void TWaveControl::centerOn(int64_t position, bool force)
{
    const int64_t first = m_scene->firstVisibleFrame();
    const int64_t last = m_scene->lastVisibleFrame();
    if (!force && position >= first && position <= last)
        return;
    scrollTo(std::max<int64_t>(0, position - (last - first + 1) / 2), true);
}

void TWaveControl::ensureVisible(int64_t position, int32_t direction)
{
    const int32_t width = sceneWidth();
    if (width <= 0)
        return;
    const int64_t first = m_scene->firstVisibleFrame();
    const int64_t last = m_scene->lastVisibleFrame();
    const int64_t a = m_scene->xToFrame(kWaveZoomEdgeMargin);
    const int64_t b = m_scene->xToFrameEnd(width - kWaveZoomEdgeMargin);
    if ((first == 0 || position >= std::max(a, first)) && position <= std::min(last, b))
        return;
    if (direction == 1)
        scrollTo(position - m_scene->pixelsToFrames(kWaveZoomEdgeMargin), true);
    else if (direction == 2)
        scrollTo(position - m_scene->pixelsToFrames(width - kWaveZoomEdgeMargin), true);
    else
        centerOn(position, true);
}

void TWaveControl::ensureCursorVisible()
{
    if (!m_document)
        return;
    const int64_t playback = m_scene->playbackPosition();
    ensureVisible(playback >= 0 ? playback : m_document->cursorPosition(), 0);
}

void TWaveControl::ensurePositionVisible(int64_t position)
{
    ensureVisible(position, 0);
}

void TWaveControl::scrollToPosition(int64_t position, bool repaint)
{
    const int64_t length = m_document ? m_document->length() : 0;
    position = std::clamp<int64_t>(position, 0, std::max<int64_t>(0, length - 1));
    scrollTo(position, false);
    if (repaint)
        m_scene->repaint();
}

void TWaveControl::scrollBy(double amount, int32_t unit)
{
    if (!std::isfinite(amount))
        return;
    const TScrollBarRange& range = m_horzScrollBar->range();
    int64_t size = 1;
    if (unit == 1)
        size = 2 * std::max<int64_t>(1, range.singleStep);
    else if (unit == 2)
        size = std::max<int64_t>(1, range.page);
    const int64_t moved = int64_t(std::llround(amount)) * size;
    const int64_t target = std::clamp<int64_t>(range.position + moved, 0, std::max<int64_t>(0, range.total - range.page));
    if (target == range.position)
        return;
    const TScopedNavigationStep step(this, false, true, m_overview != 0);
    // The bar counts frames: the view keeps its length from the new first frame.
    const int64_t length = m_scene->lastVisibleFrame() - m_scene->firstVisibleFrame();
    m_scene->setVisibleRange(target, target + length, false);
}

void TWaveControl::startDragAutoScroll(bool extended)
{
    const QRect scene = m_scene->geometry();
    const int32_t above = extended ? kWaveZoomAutoScrollAbove : 0;
    const int32_t below = extended ? kWaveZoomAutoScrollBelow : 1;
    const QRect zone = scene.adjusted(-kWaveZoomAutoScrollLeft, -above, kWaveZoomAutoScrollRight, below);
    m_horzScrollBar->SetAutoScrollWidget(this, &zone);
}

void TWaveControl::stopDragAutoScroll()
{
    m_horzScrollBar->SetAutoScrollWidget(nullptr, nullptr);
}

void TWaveControl::zoomVerticallyBy(double amount, int32_t unit)
{
    if (!std::isfinite(amount))
        return;
    const TScopedNavigationStep step(this, false, true, m_overview != 0);
    const IMathMap& map = verticalZoomMap();
    const double factor =
        std::clamp(VerticalZoomStep(verticalZoomFactor(), amount, unit), map.lowerValue(), map.upperValue());
    setVerticalZoom(factor);
}

void TWaveControl::scrollVerticallyBy(double amount, int32_t unit)
{
    if (!std::isfinite(amount))
        return;
    const TScrollBarRange& range = m_vertScrollBar->range();
    double step = double(std::max<int64_t>(1, range.singleStep));
    if (unit == 1)
        step *= 4.0;
    else if (unit == 2)
        step = double(std::max<int64_t>(1, range.page));
    const int64_t highest = std::max<int64_t>(0, range.total - range.page);
    // Saturates instead of wrapping, even for huge amounts.
    const double target = std::clamp(double(range.position) + std::round(step * amount), 0.0, double(highest));
    _GuiOnVertScrolling(int64_t(target));
}

bool TWaveControl::isVerticalZoomReset() const
{
    const TScrollBarRange& range = verticalScrollRange();
    return verticalZoomFactor() == 1.0 && range.position == std::max<int64_t>(0, (range.total - range.page) / 2);
}

void TWaveControl::setVisibleRange(int64_t first, int64_t last, bool fit)
{
    if (last < first)
        return;
    m_scene->setVisibleRange(first, last, fit);
    if (fit)
        SetZoomWheelPosition(m_horzZoomControl, m_scene->samplesPerPixel(), m_horzZoomMap);
}

void TWaveControl::applyRangeAndZoom(int64_t first, int64_t last, double factor)
{
    if (last < first)
        return;
    TWaveSceneZoom zoom = m_scene->zoom();
    zoom.setFactor(clampedZoomFactor(factor));
    m_scene->applyViewState(first, last, zoom);
    m_scene->update();
}

int32_t TWaveControl::fitWheelToZoom(double factor)
{
    if (factor == 1.0 || m_scene->samplesPerPixel() <= 1.0)
        return 1;
    m_horzZoomControl->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    m_horzZoomControl->triggerAction(QAbstractSlider::SliderSingleStepSub);
    return 0;
}

bool TWaveControl::checkSpectrogramZoomLimits()
{
    const int32_t width = sceneWidth();
    const double factor = m_scene->samplesPerPixel();
    const int64_t rate = m_document ? int64_t(m_document->audioFormat().sampleRate) : 0;
    if (width <= 0 || !(factor > 0.0) || rate <= 0)
        return false;
    const double ratio = devicePixelRatioF() > 0.0 ? devicePixelRatioF() : 1.0;
    const double seconds = double(width) * factor / double(rate);
    const double widest = 0.01 * (ratio * double(width)) * 1.1;
    const double msPerPixel = ratio * factor / double(rate) * 1000.0;
    double target = 0.0;
    if (seconds > widest) {
        qCInfo(LogWaveControlZoom) << seconds << "sec vs" << widest << "sec" << "need rebuild";
        target = 0.01 * double(width) * double(rate);
    } else if (msPerPixel < 1.0) {
        qCInfo(LogWaveControlZoom) << msPerPixel << "ms per pixel" << "need rebuild";
        target = 0.001 * double(width) * double(rate);
    } else {
        return false;
    }
    const int64_t frames = std::llround(target);
    const int64_t length = m_document->length();
    const int64_t cursor = std::min(length - 1, m_document->cursorPosition());
    const int64_t half = frames / 2;
    const int64_t first = std::max<int64_t>(0, cursor - half);
    const int64_t last = std::min(length + length / 10 - 1, cursor - half < 0 ? 2 * half - 1 : cursor + half - 1);
    showRange(first, last);
    return true;
}

bool TWaveControl::RunZoomDialog(QWidget* parent, double& factor, double maximum, int32_t width, int32_t sampleRate)
{
    TZoomDialog dialog(parent, factor, maximum, width, sampleRate);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    factor = dialog.chosenFactor();
    return true;
}

void TWaveControl::runZoomDialog()
{
    const int32_t width = sceneWidth();
    if (width <= 0 || !m_document)
        return;
    double factor = m_scene->samplesPerPixel() > 0.0 ? m_scene->samplesPerPixel() : 1.0;
    if (!RunZoomDialog(this, factor, m_horzZoomMap.upperValue(), width, m_document->audioFormat().sampleRate))
        return;
    const TScopedNavigationStep step(this, false, true, m_overview != 0);
    setZoomFactor(factor, -1, 0, true, true);
}

void TWaveControl::showZoomMenu(QWidget* at)
{
    TActionRegistry* registry = MainWindowRegistry();
    if (!registry)
        return;
    QMenu menu(this);
    BuildMenuInto(QByteArrayLiteral("PoupMenuWaveZoom"), &menu, registry);
    if (menu.isEmpty())
        return;
    menu.exec(at ? at->mapToGlobal(QPoint(0, at->height())) : QCursor::pos());
}

// ---------------------------------------------------------------- commands

void TWaveControl::_OneZoomInTrigger()
{
    m_horzZoomControl->triggerAction(QAbstractSlider::SliderPageStepAdd);
}

void TWaveControl::_OneZoomOutTrigger()
{
    m_horzZoomControl->triggerAction(QAbstractSlider::SliderPageStepSub);
}

void TWaveControl::zoomKeyCommand(const TActionRegistry* registry, bool zoomIn)
{
    if (!TActionRegistry::reportActionState(registry, sceneWidth() > 0))
        return;
    const TScopedNavigationStep step(this, false, true, m_overview != 0);
    // A held key fires faster: once more for a quick repeat, and once more
    // again past 4, 8 and 12 quick repeats in a row.
    const int64_t now = WaveZoomKeyClock() ? WaveZoomKeyClock()() : 0;
    const bool quick = m_zoomLastCommandMs >= 0 && now - m_zoomLastCommandMs < kWaveZoomQuickRepeatMs;
    m_zoomLastCommandMs = now;
    m_zoomRepeatCount = quick ? m_zoomRepeatCount + 1 : 0;
    int32_t fires = 1;
    if (m_zoomRepeatCount >= 1)
        ++fires;
    if (m_zoomRepeatCount > 4)
        ++fires;
    if (m_zoomRepeatCount > 8)
        ++fires;
    if (m_zoomRepeatCount > 12)
        ++fires;
    for (int32_t i = 0; i < fires; ++i) {
        m_horzZoomHint = zoomIn ? 1 : 2;
        if (zoomIn)
            _OneZoomInTrigger();
        else
            _OneZoomOutTrigger();
    }
}

void TWaveControl::_ActZoomInAudio(const TActionRegistry* registry)
{
    zoomKeyCommand(registry, true);
}

void TWaveControl::_ActZoomInAudio2(const TActionRegistry* registry)
{
    zoomKeyCommand(registry, true);
}

void TWaveControl::_ActZoomOutAudio(const TActionRegistry* registry)
{
    zoomKeyCommand(registry, false);
}

void TWaveControl::_ActZoomOutAudio2(const TActionRegistry* registry)
{
    zoomKeyCommand(registry, false);
}

void TWaveControl::_ActZoomInAudio10(const TActionRegistry* registry)
{
    if (!TActionRegistry::reportActionState(registry, m_document != nullptr) || !m_document)
        return;
    const int64_t half = (m_scene->lastVisibleFrame() - m_scene->firstVisibleFrame() + 1) / 20;
    const int64_t cursor = m_document->cursorPosition();
    zoomToRange(cursor - half, cursor + half, 0, true);
}

void TWaveControl::_ActZoomOutAudio10(const TActionRegistry* registry)
{
    if (!TActionRegistry::reportActionState(registry, m_document != nullptr) || !m_document)
        return;
    const int64_t half = (m_scene->lastVisibleFrame() - m_scene->firstVisibleFrame() + 1) * 10 / 2;
    const int64_t cursor = m_document->cursorPosition();
    zoomToRange(cursor - half, cursor + half, 0, true);
}

void TWaveControl::_ActZoomForOverview(const TActionRegistry* registry)
{
    if (!TActionRegistry::reportActionState(registry, m_document != nullptr) || !m_document)
        return;
    const int64_t length = zoomableLength(true);
    zoomToRange(0, length + length / 100, 0, true);
}

void TWaveControl::_ActZoomSelection(const TActionRegistry* registry)
{
    const TAudioEditState* state = m_document ? &m_document->waveEditState() : nullptr;
    const bool selected = state && state->selectionLast >= state->selectionFirst;
    if (!TActionRegistry::reportActionState(registry, selected) || !selected)
        return;
    zoomToRange(state->selectionFirst, state->selectionLast, 5, true);
}

void TWaveControl::_ActZoom1_1(const TActionRegistry* registry)
{
    if (!TActionRegistry::reportActionState(registry, m_document != nullptr) || !m_document)
        return;
    if (m_scene->samplesPerPixel() == 1.0)
        return;
    const TScopedNavigationStep step(this, false, true, m_overview != 0);
    setZoomFactor(1.0, -1, 0, true, true);
}

void TWaveControl::_ActZoomMicroscope(const TActionRegistry* registry)
{
    if (!TActionRegistry::reportActionState(registry, m_document != nullptr) || !m_document)
        return;
    const TScopedNavigationStep step(this, false, true, m_overview != 0);
    setZoomFactor(kWaveMinZoomFactor, -1, 0, true, true);
}

void TWaveControl::zoomDurationCommand(const TActionRegistry* registry, int64_t milliseconds)
{
    if (!TActionRegistry::reportActionState(registry, m_document != nullptr) || !m_document)
        return;
    const int32_t width = sceneWidth();
    if (width <= 0)
        return;
    const int64_t frames = MillisecondsToSamples(milliseconds, int32_t(m_document->audioFormat().sampleRate));
    const TScopedNavigationStep step(this, false, true, m_overview != 0);
    setZoomFactor(double(frames) / double(width), -1, 0, true, true);
}

void TWaveControl::_ActZoom_20MS(const TActionRegistry* registry)
{
    zoomDurationCommand(registry, 20);
}

void TWaveControl::_ActZoom_100MS(const TActionRegistry* registry)
{
    zoomDurationCommand(registry, 100);
}

void TWaveControl::_ActZoom_500MS(const TActionRegistry* registry)
{
    zoomDurationCommand(registry, 500);
}

void TWaveControl::_ActZoom_2SEC(const TActionRegistry* registry)
{
    zoomDurationCommand(registry, 2000);
}

void TWaveControl::_ActZoom_10SEC(const TActionRegistry* registry)
{
    zoomDurationCommand(registry, 10000);
}

void TWaveControl::_ActZoom_30SEC(const TActionRegistry* registry)
{
    zoomDurationCommand(registry, 30000);
}

void TWaveControl::_ActZoom_1MIN(const TActionRegistry* registry)
{
    zoomDurationCommand(registry, 60000);
}

void TWaveControl::_ActZoom_4MIN(const TActionRegistry* registry)
{
    zoomDurationCommand(registry, 240000);
}

void TWaveControl::_ActZoom_20MIN(const TActionRegistry* registry)
{
    zoomDurationCommand(registry, 1200000);
}

void TWaveControl::zoomLevelCommand(const TActionRegistry* registry, double decibels)
{
    const bool waveform = WaveZoomIsWaveformType(m_scene->displayType());
    if (!TActionRegistry::reportActionState(registry, waveform) || !waveform)
        return;
    const double gain = DbToGain(decibels);
    if (!(gain > 0.0))
        return;
    const IMathMap& map = verticalZoomMap();
    m_vertZoomWheel->setValue(WaveZoomWheelPosition(map, 1.0 / gain, true));
}

void TWaveControl::_ActZoom_6dB(const TActionRegistry* registry)
{
    zoomLevelCommand(registry, -6.0);
}

void TWaveControl::_ActZoom_12dB(const TActionRegistry* registry)
{
    zoomLevelCommand(registry, -12.0);
}

void TWaveControl::_ActZoom_24dB(const TActionRegistry* registry)
{
    zoomLevelCommand(registry, -24.0);
}

void TWaveControl::_ActZoom_48dB(const TActionRegistry* registry)
{
    zoomLevelCommand(registry, -48.0);
}

void TWaveControl::_ActZoom_96dB(const TActionRegistry* registry)
{
    zoomLevelCommand(registry, -96.0);
}

void TWaveControl::_ActZoomInVertical(const TActionRegistry* registry)
{
    if (!TActionRegistry::reportActionState(registry, true))
        return;
    m_vertZoomWheel->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    m_vertZoomWheel->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void TWaveControl::_ActZoomOutVertical(const TActionRegistry* registry)
{
    if (!TActionRegistry::reportActionState(registry, true))
        return;
    m_vertZoomWheel->triggerAction(QAbstractSlider::SliderSingleStepSub);
    m_vertZoomWheel->triggerAction(QAbstractSlider::SliderSingleStepSub);
}

void TWaveControl::_ActZoomResetVertical(const TActionRegistry* registry)
{
    const bool changed = !isVerticalZoomReset();
    if (!TActionRegistry::reportActionState(registry, changed) || !changed)
        return;
    const TScopedNavigationStep step(this, false, true, m_overview != 0);
    _ResetVerticalZoom();
    _ResetVerticalOffset();
}

void TWaveControl::_ActScrollToStart(const TActionRegistry* registry)
{
    const bool enabled = m_scene->firstVisibleFrame() > 0 || m_scene->lastVisibleFrame() < 0;
    if (!TActionRegistry::reportActionState(registry, enabled) || !enabled)
        return;
    scrollTo(0, true);
}

void TWaveControl::_ActScrollToEnd(const TActionRegistry* registry)
{
    const int64_t end = m_document ? m_document->length() : 0;
    const bool enabled =
        m_document && (end < m_scene->firstVisibleFrame() || end > m_scene->lastVisibleFrame());
    if (!TActionRegistry::reportActionState(registry, enabled) || !enabled)
        return;
    centerOn(end, true);
}

void TWaveControl::_ActScrollToSelectionStart(const TActionRegistry* registry)
{
    const TAudioEditState* state = m_document ? &m_document->waveEditState() : nullptr;
    const bool enabled = state && state->selectionLast >= state->selectionFirst
        && (state->selectionFirst < m_scene->firstVisibleFrame() || state->selectionFirst > m_scene->lastVisibleFrame());
    if (!TActionRegistry::reportActionState(registry, enabled) || !enabled)
        return;
    centerOn(state->selectionFirst, true);
}

void TWaveControl::_ActScrollToSelectionEnd(const TActionRegistry* registry)
{
    const TAudioEditState* state = m_document ? &m_document->waveEditState() : nullptr;
    const int64_t end = state ? state->selectionLast + 1 : 0;
    const bool enabled = state && state->selectionLast >= state->selectionFirst
        && (end < m_scene->firstVisibleFrame() || end > m_scene->lastVisibleFrame());
    if (!TActionRegistry::reportActionState(registry, enabled) || !enabled)
        return;
    centerOn(end, true);
}

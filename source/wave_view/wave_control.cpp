#include "source/wave_view/wave_control.h"

#include "source/wave/wave.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_view.h"

#include "lib.qtx/source/actions/action_registry.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// The share of a range's length shown beside it on each side when zooming to it.
constexpr double kWaveControlZoomMargin = 0.2;

// Guards followLinked against the linked control following back.
int32_t g_waveControlFollowNesting = 0;

} // namespace

TWaveControl::TWaveControl(QWidget* parent, bool overview)
    : QWidget(parent)
    , TChiefOperator("WaveControl", 0)
    , m_overview(overview)
{
    setMaxCount(kNavigationHistorySize);
    setObjectName(QStringLiteral("WaveControl"));
    auto* row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("hboxLayout"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    m_levelRuler = new QWidget(this);
    m_levelRuler->setObjectName(QStringLiteral("m_levelRuler"));
    m_levelRuler->setMinimumSize(32, 16);
    m_levelRuler->setMaximumWidth(32);
    row->addWidget(m_levelRuler);
    m_scene = new TWaveScene(this, overview ? 1 : 0);
    row->addWidget(m_scene, 1);
    m_navigationSyncButton = new QToolButton(this);
    m_navigationSyncButton->setObjectName(QStringLiteral("m_navigationSyncButton"));
    m_navigationSyncButton->setCheckable(true);
    m_navigationSyncButton->setIcon(QIcon(QStringLiteral(":/icons/share 12.png")));
    m_navigationSyncButton->setWhatsThis(
        tr("When this option is activated, any scrolling, zooming or selection change is shared with the other "
           "audio files and montages where this option is also activated."));
    row->addWidget(m_navigationSyncButton, 0, Qt::AlignTop);
    m_baselineSnapshot = std::make_shared<TWaveViewSnapshot>();
}

TWaveControl::~TWaveControl()
{
    // Operations point back at the control: drop them while it is whole.
    m_navigationStep.pending.reset();
    clearHistory();
}

void TWaveControl::setVerticalPosition(double position)
{
    m_verticalPosition = std::isfinite(position) ? position : 1.0;
    m_scene->invalidateBackground();
}

bool TWaveControl::isNavigationSyncChecked() const
{
    return !m_overview && m_navigationSyncButton->isChecked();
}

bool TWaveControl::navigateBackwards()
{
    if (!canNavigateBackwards())
        return false;
    collapseRecentNavigation();
    const bool done = undoStep();
    m_latestSnapshot = WaveSnapshot::captureSnapshot(*this, true, TWaveViewSnapshot::kViewState);
    emit signalNavigationEvent();
    return done;
}

bool TWaveControl::navigateForwards()
{
    if (!canNavigateForwards())
        return false;
    const bool done = redoStep();
    m_latestSnapshot = WaveSnapshot::captureSnapshot(*this, true, TWaveViewSnapshot::kViewState);
    emit signalNavigationEvent();
    return done;
}

void TWaveControl::collapseRecentNavigation()
{
    // The queue folds a run of normal-class entries only when another kind
    // follows; stepping back must already see the run as one entry.
    TOperation* last = lastDoneOperation();
    if (!last || !last->isMergeable() || last->canMergeWithPredecessors())
        return;
    TOperation* older = TFlexList<TOperation>::prev(last);
    while (older && !older->neverMerge && older->isSameKind(*last)) {
        if (last->hasFlag(TOperationInfo::kMergeWindow)
            && TimeOfDayDistanceMs(older->firstDoneTime, last->firstDoneTime) > TOperationInfo::kMergeWindowMs)
            return;
        TOperation* const before = TFlexList<TOperation>::prev(older);
        if (!last->mergeWith(*older))
            return;
        removeOperation(older, false);
        older = before;
    }
}

void TWaveControl::_NewCursorPosition()
{
    if (m_overview || !m_document)
        return;
    if (!m_applyingSnapshot && !m_navigationStep.pending) {
        // The entry goes back to the view before this move: the state of
        // the last step (or the baseline in an empty history).
        TWaveViewSnapshotPtr before = m_baselineSnapshot;
        if (lastDoneOperation() && m_latestSnapshot) {
            auto copy = std::make_shared<TWaveViewSnapshot>(*m_latestSnapshot);
            copy->kind = TWaveViewSnapshot::kNavigationStep;
            before = std::move(copy);
        }
        auto* operation = new TOp_ApplyWaveControlSnapshotIM(this, std::move(before));
        operation->setPresetMask(TWaveViewSnapshot::kCursorPart);
        if (executeOperation(operation))
            emit signalNavigationEvent();
    }
    m_latestSnapshot = WaveSnapshot::captureSnapshot(*this, true, TWaveViewSnapshot::kViewState);
}

void TWaveControl::attach(TWaveView* window, TWave* document, const TWaveSceneState* savedState)
{
    m_window = window;
    m_document = TRetainPtr<TWave>(document);
    m_scene->setWhatsThis(
        m_overview ? tr("This is a secondary place to visualize various representations of the audio. It is usually "
                        "for overviews.")
                   : tr("This is the main place to visualize and interact with various representations of the "
                        "audio."));
    m_scene->setDocument(document, m_overview, savedState);
    m_navigationSyncButton->setVisible(!m_overview);
    m_baselineSnapshot = WaveSnapshot::captureSnapshot(*this, true, TWaveViewSnapshot::kNavigationStep);
    m_latestSnapshot = WaveSnapshot::captureSnapshot(*this, true, TWaveViewSnapshot::kViewState);
    if (!m_overview && window) {
        TAudioObjectView::setupNavigationSyncButton(window, m_navigationSyncButton);
        connect(this, &TWaveControl::signalNavigationEvent, window, &TWaveView::publishNavigationState);
    }
    if (document && !m_overview)
        connect(document, &TAudioObject::signalNewCursorPosition, this, &TWaveControl::_NewCursorPosition);
    if (document) {
        connect(document, &TAudioObject::signalNewCursorPosition, m_scene, [this] { m_scene->update(); });
        connect(document, &TAudioObject::signalUpdatedSelectedRange, m_scene, [this] { m_scene->update(); });
    }
}

TWaveControl* TWaveControl::otherControl() const
{
    if (!m_window)
        return nullptr;
    return m_overview ? m_window->mainControl() : m_window->overviewControl();
}

int32_t TWaveControl::effectiveTool() const
{
    return m_window ? m_window->effectiveTool(!m_overview) : int32_t(kWaveToolRangeSelection);
}

void TWaveControl::linkTo(TWaveControl* other)
{
    m_linked = other;
}

void TWaveControl::followLinked()
{
    if (!m_linked || g_waveControlFollowNesting > 0)
        return;
    ++g_waveControlFollowNesting;
    m_linked->scene()->setVisibleRange(m_scene->firstVisibleFrame(), m_scene->lastVisibleFrame(), true);
    --g_waveControlFollowNesting;
}

void TWaveControl::setVerticalZoom(double zoom)
{
    m_verticalZoom = std::isfinite(zoom) && zoom > 0.0 ? zoom : 1.0;
    m_scene->invalidateBackground();
    repaintLevelRuler();
    emit signalVerticalZoomChange();
}

void TWaveControl::repaintLevelRuler()
{
    m_levelRuler->update();
}

void TWaveControl::scrollToShow(int64_t frame, int32_t side)
{
    const TScopedNavigationStep step(this, false, false, m_overview);
    const int64_t first = m_scene->firstVisibleFrame();
    const int64_t last = m_scene->lastVisibleFrame();
    if (frame >= first && frame <= last)
        return;
    const int64_t span = std::max<int64_t>(0, last - first);
    int64_t start = frame - span / 2;
    if (side == 1)
        start = frame;
    else if (side == 2)
        start = frame - span;
    m_scene->setVisibleRange(std::max<int64_t>(0, start), std::max<int64_t>(0, start) + span, false);
}

void TWaveControl::moveCursorByPixels(int64_t pixels)
{
    if (!m_document)
        return;
    const TScopedNavigationStep step(this, false, true, m_overview);
    const double zoom = m_scene->samplesPerPixel() > 0.0 ? m_scene->samplesPerPixel() : 1.0;
    const int64_t frames = int64_t(std::llround(double(pixels) * zoom));
    const int64_t target = std::clamp<int64_t>(m_document->cursorPosition() + frames, 0, m_document->length());
    m_document->setCursor(m_document->waveEditState().focusedChannels, target, true, BUserAction(true));
    scrollToShow(target, pixels < 0 ? 1 : 2);
}

void TWaveControl::nudgeHorizontalZoom()
{
    const double zoom = m_scene->samplesPerPixel();
    if (zoom <= 0.0)
        return;
    m_scene->setSamplesPerPixel(zoom / 2.0);
    m_scene->setSamplesPerPixel(zoom);
}

void TWaveControl::_SyncViews(bool on)
{
    if (m_window)
        m_window->setViewsSynchronised(on, this);
}

void TWaveControl::_ActSynchronizeCursor(const TActionRegistry* registry)
{
    if (!TActionRegistry::reportActionState(registry, m_document != nullptr) || !m_document)
        return;
    scrollToShow(m_document->cursorPosition(), 0);
}

void TWaveControl::_ActNavigateBackwards(const TActionRegistry* registry)
{
    if (TActionRegistry::reportActionState(registry, canNavigateBackwards()))
        navigateBackwards();
}

void TWaveControl::_ActNavigateForwards(const TActionRegistry* registry)
{
    if (TActionRegistry::reportActionState(registry, canNavigateForwards()))
        navigateForwards();
}

void TWaveControl::_ActEditCursorPosition(const TActionRegistry* registry)
{
    // The cursor position dialog belongs to the editing commands, not built yet.
    TActionRegistry::reportActionState(registry, false);
}

void TWaveControl::_ZoomOutSelectionOrAll(const TActionRegistry* registry)
{
    if (!TActionRegistry::reportActionState(registry, m_document != nullptr) || !m_document)
        return;
    const TScopedNavigationStep step(this, false, false, m_overview);
    const TAudioEditState& state = m_document->waveEditState();
    if (state.selectionLast < state.selectionFirst) {
        m_scene->fitWidth();
        return;
    }
    const int64_t length = state.selectionLast - state.selectionFirst + 1;
    const int64_t margin = int64_t(double(length) * kWaveControlZoomMargin);
    m_scene->setVisibleRange(std::max<int64_t>(0, state.selectionFirst - margin), state.selectionLast + margin, true);
}

void TWaveControl::_TimeZoomMenu(const TActionRegistry* registry)
{
    // The zoom menu belongs to the editing commands, not built yet.
    TActionRegistry::reportActionState(registry, false);
}

void TWaveControl::_ActZoomCustom(const TActionRegistry* registry)
{
    // The custom zoom dialog belongs to the editing commands, not built yet.
    TActionRegistry::reportActionState(registry, false);
}

#include "lib.qtx/source/docking/docker.h"

#include "foundation/logging/log_categories.h"
#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/tool_tip_request.h"
#include "lib.qtx/source/dialogs/standard_cursors.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/dock_sticker_widget.h"
#include "lib.qtx/source/docking/fake_panel.h"
#include "lib.qtx/source/docking/main_window.h"
#include "lib.qtx/source/docking/panel_frame.h"
#include "lib.qtx/source/docking/popup_widget_handler.h"
#include "lib.qtx/source/docking/window_manager_control_window.h"
#include "lib.qtx/source/widgets/widget_fades.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(LogDocking, "Log.Docking", QtWarningMsg)

namespace {

const bool kDockingLogAnnounced = RegisterLogCategoryApi(LogDocking, false);

constexpr int kDockerTrackingMs = 100;
constexpr int kDockerFloatingDistance = 100;
constexpr int kDockerWindowFadeMs = 300;
constexpr float kDockerFadedOpacity = 0.1f;

bool DockerIsControlWindow(const QWidget* window)
{
    return window != nullptr && window->inherits("TControlWindow");
}

} // namespace

TDocker::TDocker(QObject* parent, TDockSpace* source, ADockable* dockable, EDockingMode mode, EPickMode pickMode,
                 const TFakePanelData* data)
    : ADocker(parent, source, dockable, mode, pickMode)
    , m_startPoint(QCursor::pos())
{
    m_timerId = startTimer(kDockerTrackingMs, Qt::CoarseTimer);
    if (data == nullptr)
        return;
    m_previewImage = data->preview;
    m_previewOffset = data->offset;
    m_startPoint = data->startPoint;
    m_sourceWidget = data->sourceWidget;
    m_distanceThreshold = data->distanceThreshold;

    // The base may already have swapped a lone panel for its group.
    auto* panel = dynamic_cast<APanel*>(this->dockable());
    if (auto* group = dynamic_cast<ATabGroup*>(this->dockable()); group && group->tg_numTabs() > 0)
        panel = group->tg_currentPanel() ? group->tg_currentPanel() : group->tg_panelAt(0);
    m_previewWidget = std::make_unique<TPixmapWidget>(nullptr, m_previewImage, 0.5f);
    m_fullCaptionBar = std::make_unique<TFakePanelCaptionBar>(panel, m_previewImage);
    m_smallCaptionBar = std::make_unique<TFakePanelCaptionBar>(panel, QPixmap());
    m_fullCaptionBar->hide();
    m_smallCaptionBar->hide();
    updateFakePanel(QCursor::pos());
    m_previewWidget->show();
}

TDocker::~TDocker()
{
    Finish();
    if (TDockSpace* space = sourceSpace())
        CloseControlWindowIfEmpty(space);
    while (m_overrideCursorDepth > 0)
        popOverrideCursor();
    m_previewWidget.reset();
    m_smallCaptionBar.reset();
    m_fullCaptionBar.reset();
}

QWidget* TDocker::highlightOverlay() const
{
    return m_highlight.data();
}

QWidget* TDocker::mainWindow() const
{
    if (TWindowManager* manager = GetWindowManager(); manager && manager->mainWindow())
        return manager->mainWindow();
    // Without a window manager's main window, the first space's window stands in.
    return m_spaces.isEmpty() ? nullptr : m_spaces.first()->window();
}

void TDocker::queue(const char* slot)
{
    DelayedCall(this, slot, 0);
}

void TDocker::pushOverrideCursor(const QCursor& cursor)
{
    QGuiApplication::setOverrideCursor(cursor);
    ++m_overrideCursorDepth;
}

void TDocker::popOverrideCursor()
{
    if (m_overrideCursorDepth <= 0)
        return;
    QGuiApplication::restoreOverrideCursor();
    --m_overrideCursorDepth;
}

// ---------------------------------------------------------------- start and finish

void TDocker::Start(const QList<TDockSpace*>& spaces)
{
    qApp->installEventFilter(this);
    m_filtering = true;
    m_started = true;
    m_spaces = spaces;
    if (pickMode() == kPickByDrag) {
        if (QWidget* window = mainWindow()) {
            window->grabMouse();
            m_grabbedWindow = window;
        }
    }

    TStandardCursors* cursors = StandardCursors();
    if (pickMode() == kPickByClick)
        pushOverrideCursor(cursors ? cursors->dockPointer : QCursor(Qt::CrossCursor));
    else
        pushOverrideCursor(QCursor(Qt::OpenHandCursor));

    if (m_highlight.isNull() && !m_spaces.isEmpty()) {
        m_highlight = new TShadowWidget(m_spaces.first(), QColor(Qt::blue), 0.3f);
        m_highlight->hide();
    }

    QList<QWidget*> excluded;
    if (QWidget* window = mainWindow())
        excluded.append(window);
    for (TDockSpace* space : std::as_const(m_spaces))
        excluded.append(space->window());
    HideToolTip();
    QToolTip::hideText();

    QWidget* dockWidget = dockable() ? dockable()->dockWidget() : nullptr;
    TPanelFrame* holdingFrame = dockWidget ? PanelFrameOf(dockWidget) : nullptr;
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    for (QWidget* top : topLevels) {
        if (!top->isVisible() || excluded.contains(top))
            continue;
        if (pickMode() == kPickByDrag && DockerIsControlWindow(top))
            continue;
        if (top == m_previewWidget.get() || top == m_fullCaptionBar.get() || top == m_smallCaptionBar.get())
            continue;
        if (qobject_cast<TDockStickerWidget*>(top))
            continue;
        if (top == holdingFrame) {
            top->hide();
            continue;
        }
        m_fadedWindows.append(top);
        m_savedOpacities.insert(top, float(top->windowOpacity()));
        AnimateWindowOpacity(top, kDockerFadedOpacity, kDockerWindowFadeMs);
    }
    if (m_sourceWidget)
        m_sourceWidget->hide();

    m_candidates = m_spaces;
    TrackCursor(QCursor::pos(), true);
}

void TDocker::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    delete m_highlight.data();
    if (m_started && pickMode() == kPickByDrag && m_grabbedWindow)
        m_grabbedWindow->releaseMouse();
    if (m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
        popOverrideCursor();
    }

    removeStickerWidgets(true);
    // Stickers still fading out would outlive their controller.
    for (TFadeDriver* task : std::as_const(m_fadeOutTasks))
        task->stop();
    m_fadeOutTasks.clear();

    for (const QPointer<QWidget>& window : std::as_const(m_fadedWindows)) {
        if (window)
            AnimateWindowOpacity(window, m_savedOpacities.value(window.data(), 0.0f), kDockerWindowFadeMs);
    }
    m_fadedWindows.clear();
    m_savedOpacities.clear();

    if (QWidget* dockWidget = dockable() ? dockable()->dockWidget() : nullptr) {
        if (TPanelFrame* frame = PanelFrameOf(dockWidget))
            frame->show();
    }
    for (TDockSpace* space : std::as_const(m_spaces)) {
        if (DockerIsControlWindow(space->window()))
            AnimateWindowOpacity(space->window(), 1.0f, kDockerWindowFadeMs);
    }
    m_smallCaptionBar.reset();
    m_fullCaptionBar.reset();
}

// ---------------------------------------------------------------- tracking

QWidget* TDocker::WidgetAtGlobal(const QPoint& globalPoint, const QList<QWidget*>& otherWindows)
{
    QList<QWidget*> windows;
    for (TMainWindow* window : TopWindowList())
        windows.append(window);
    for (QWidget* window : otherWindows) {
        if (window && !windows.contains(window))
            windows.append(window);
    }
    for (QWidget* window : std::as_const(windows)) {
        if (!window->isVisible() || !window->isWindow())
            continue;
        if (QWidget* child = window->childAt(window->mapFromGlobal(globalPoint)))
            return child;
        if (window->frameGeometry().contains(globalPoint))
            return window;
    }
    return nullptr;
}

bool TDocker::TrackCursor(const QPoint& globalPoint, bool forced)
{
    QList<QWidget*> windows;
    for (TDockSpace* space : std::as_const(m_spaces))
        windows.append(space->window());
    QWidget* widget = WidgetAtGlobal(globalPoint, windows);

    if (widget && DockerIsControlWindow(widget->window())) {
        TDockSite* site = widget->window()->findChild<TDockSite*>();
        if (site && !m_candidates.contains(site->dockSpace())) {
            widget->window()->raise();
            forced = true;
        }
    }
    if (!forced && widget == m_lastWidget.data())
        return false;
    m_lastWidget = widget;
    if (qobject_cast<TDockStickerWidget*>(widget) || (widget && widget == m_highlight.data()))
        return false;

    ADockArea* area = nullptr;
    for (QWidget* each = widget; each && area == nullptr; each = each->parentWidget())
        area = dynamic_cast<ATabGroup*>(each);
    for (QWidget* each = widget; each && area == nullptr; each = each->parentWidget())
        area = dynamic_cast<ACenter*>(each);
    if (area == nullptr && widget)
        area = DockSpaceOf(widget);

    if (!forced) {
        // Gaps and handles of a populated space keep the stickers there are.
        if (auto* space = dynamic_cast<TDockSpace*>(area); space && !space->panels().isEmpty()) {
            bool insideCenter = false;
            for (QWidget* each = space->parentWidget(); each && !insideCenter; each = each->parentWidget())
                insideCenter = dynamic_cast<ACenter*>(each) != nullptr;
            if (!insideCenter)
                return false;
        }
        if (area == m_lastArea)
            return false;
    }
    m_lastArea = area;
    if (m_highlight && m_highlight->isVisible())
        _LeaveDockSticker();
    ReconfigureStickerWidgets(area);
    return true;
}

void TDocker::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId || !m_started)
        return;
    const QPoint cursor = QCursor::pos();
    const QPointer<TDocker> alive(this);
    TrackCursor(cursor, false);
    if (alive.isNull())
        return;
    const QList<TDockStickerWidget*> current = m_stickers;
    for (TDockStickerWidget* sticker : current) {
        if (alive.isNull())
            return;
        if (m_stickers.contains(sticker))
            sticker->UpdateHover(sticker->mapFromGlobal(cursor));
    }
}

// ---------------------------------------------------------------- highlight

QRect TDocker::ZoneRect(const QRect& rectangle, int side)
{
    const int across = std::min(rectangle.width() / 3, 100);
    const int down = std::min(rectangle.height() / 3, 100);
    const int right = rectangle.left() + rectangle.width() - 1;
    const int bottom = rectangle.top() + rectangle.height() - 1;
    switch (side) {
    case kDockLeft:
        return QRect(rectangle.left(), rectangle.top(), across, rectangle.height());
    case kDockRight:
        return QRect(QPoint(right - across, rectangle.top()), QPoint(right, bottom));
    case kDockTop:
        return QRect(rectangle.left(), rectangle.top(), rectangle.width(), down);
    case kDockBottom:
        return QRect(QPoint(rectangle.left(), bottom - down), QPoint(right, bottom));
    default:
        return rectangle;
    }
}

void TDocker::_EnterDockSticker(TDockStickerWidget* widget, int iSticker)
{
    if (widget == nullptr || iSticker < 0 || iSticker >= widget->entryCount())
        return;
    const TDockLocation location = widget->entry(iSticker).location;
    if (location.target == nullptr)
        return;
    QWidget* target = nullptr;
    if (location.index < 0) {
        target = location.target->areaWidget();
    } else if (auto* splitter = dynamic_cast<ASplitter*>(location.target)) {
        if (ADockArea* child = splitter->areaAt(location.index))
            target = child->areaWidget();
    }
    if (target == nullptr)
        return;

    QWidget* window = target->window();
    if (m_highlight.isNull()) {
        m_highlight = new TShadowWidget(window, QColor(Qt::blue), 0.3f);
        m_highlight->hide();
    } else if (m_highlight->parentWidget() != window) {
        m_highlight->setParent(window);
    }
    const QRect rectangle(target->mapTo(window, QPoint(0, 0)), target->size());
    m_highlight->setGeometry(ZoneRect(rectangle, int(location.position)));
    m_highlight->raise();
    new TFadeDriver(m_highlight, 0.1f, 0.4f, 200);

    if (pickMode() == kPickByDrag && !m_stickerCursor) {
        TStandardCursors* cursors = StandardCursors();
        pushOverrideCursor(cursors ? cursors->handFinger : QCursor(Qt::PointingHandCursor));
        m_stickerCursor = true;
        updateFakePanel(QCursor::pos());
    }
}

void TDocker::_LeaveDockSticker()
{
    if (m_highlight)
        m_highlight->hide();
    if (m_stickerCursor) {
        popOverrideCursor();
        m_stickerCursor = false;
        updateFakePanel(QCursor::pos());
    }
}

void TDocker::_FlashStickers(qreal value)
{
    const bool odd = (std::lround(value * 10) % 2) != 0;
    for (TDockStickerWidget* sticker : std::as_const(m_stickers))
        sticker->SetFlash(odd);
}

void TDocker::_EndFlashing()
{
    for (TDockStickerWidget* sticker : std::as_const(m_stickers))
        sticker->SetFlash(false);
}

// ---------------------------------------------------------------- fake panel

bool TDocker::isFarFromStart(const QPoint& globalPoint) const
{
    return !m_distanceThreshold || (globalPoint - m_startPoint).manhattanLength() > kDockerFloatingDistance;
}

void TDocker::updateFakePanel(const QPoint& globalPoint)
{
    if (!m_previewWidget)
        return;
    EFakePanelState state = kFakePanelIdle;
    if (isFarFromStart(globalPoint))
        state = m_highlight && !m_highlight->isHidden() ? kFakePanelTargeted : kFakePanelFloating;
    else if (m_highlight && m_highlight->isVisible())
        state = kFakePanelTargeted;
    m_fakePanelState = state;

    const QPoint position = globalPoint + m_previewOffset;
    if (m_fullCaptionBar && m_smallCaptionBar) {
        switch (state) {
        case kFakePanelFloating:
            m_fullCaptionBar->move(position);
            m_fullCaptionBar->show();
            m_smallCaptionBar->hide();
            break;
        case kFakePanelTargeted:
            m_fullCaptionBar->hide();
            m_smallCaptionBar->move(position);
            m_smallCaptionBar->show();
            break;
        default:
            m_fullCaptionBar->hide();
            m_smallCaptionBar->hide();
            break;
        }
    }
    const int captionHeight = m_fullCaptionBar ? m_fullCaptionBar->captionThickness() : 20;
    m_previewWidget->move(position.x() + 2, position.y() + captionHeight);
    const float opacity = state == kFakePanelIdle ? 0.5f : 0.92f;
    if (m_previewWidget->opacity() != opacity)
        m_previewWidget->setOpacity(opacity);
    const QRect previewFrame = m_previewWidget->frameGeometry();
    for (TDockStickerWidget* sticker : std::as_const(m_stickers)) {
        if (sticker->frameGeometry().intersects(previewFrame))
            sticker->raise();
    }
}

// ---------------------------------------------------------------- events

TDockStickerWidget* TDocker::stickerAt(const QPoint& globalPoint) const
{
    if (auto* sticker = qobject_cast<TDockStickerWidget*>(QApplication::widgetAt(globalPoint)))
        return sticker;
    // Tool-tip windows are not always found by the platform's look-up.
    for (auto it = m_stickers.crbegin(); it != m_stickers.crend(); ++it) {
        if ((*it)->isVisible() && (*it)->frameGeometry().contains(globalPoint))
            return *it;
    }
    return nullptr;
}

bool TDocker::eventFilter(QObject* watched, QEvent* event)
{
    const int type = event->type();
    auto* widget = qobject_cast<QWidget*>(watched);
    if (type == ToolTipPermissionEventType() || type == HoverPopupPermissionEventType()) {
        event->setAccepted(false);
        return false;
    }
    switch (type) {
    case QEvent::MouseButtonPress: {
        if (widget == nullptr || m_busy > 0)
            return false;
        if (pickMode() == kPickByDrag) {
            queue("_cancel");
            return false;
        }
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (stickerAt(global) != nullptr)
            return false;
        queue("_cancel");
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (widget == nullptr || m_busy > 0 || pickMode() != kPickByDrag)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        TDockStickerWidget* sticker = stickerAt(global);
        if (sticker && sticker->hovered() >= 0)
            DelayedCall(sticker, "_SimulateDrop", 0);
        else if (isFarFromStart(global) || (mouse->modifiers() & Qt::ControlModifier))
            queue("_MakePanelFloating");
        else
            queue("_cancel");
        return false;
    }
    case QEvent::MouseMove:
        if (widget == nullptr)
            return false;
        if (m_previewWidget && !m_finished)
            updateFakePanel(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    case QEvent::Enter:
    case QEvent::ToolTip:
    case QEvent::StatusTip:
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        queue("_cancel");
        return true;
    case QEvent::Move:
    case QEvent::Resize:
        if (pickMode() != kPickByClick || m_busy > 0 || widget == nullptr)
            return false;
        for (TDockSpace* space : std::as_const(m_candidates)) {
            if (widget == space || widget->isAncestorOf(space)) {
                queue("_cancel");
                break;
            }
        }
        return false;
    case QEvent::ApplicationStateChange:
        if (m_busy == 0)
            queue("_cancel");
        return false;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- results

void TDocker::emitResult(const TDockLocation& location)
{
    // Presses reach the filter once per receiver on their way up; one result only.
    if (m_resultEmitted)
        return;
    m_resultEmitted = true;
    emit signalWantTerminate(location);
}

void TDocker::_cancel()
{
    if (m_resultEmitted)
        return;
    Finish();
    restoreSource();
    emitResult(TDockLocation());
}

void TDocker::_MakePanelFloating()
{
    if (m_resultEmitted)
        return;
    Finish();
    restoreSource();
    TDockLocation location;
    // Without a preview there is no place to float to; ending beats waiting forever.
    if (m_previewWidget)
        location.floatPosition = m_previewWidget->pos();
    emitResult(location);
}

void TDocker::_FadeInTaskDestroyed(QObject* task)
{
    m_fadeInTasks.removeAll(static_cast<TFadeDriver*>(task));
}

void TDocker::_FadeOutTaskDestroyed(QObject* task)
{
    m_fadeOutTasks.removeAll(static_cast<TFadeDriver*>(task));
}

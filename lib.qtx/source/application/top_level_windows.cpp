// Top-level windows, activation changes and the raising of the active modal
// window: the tags of floating windows and the pass that hides them while
// the application is inactive.

#include "lib.qtx/source/application/top_level_windows.h"

#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {

constexpr char kTopWindowTag[] = "_cm_TopWindowTag";
constexpr char kTopAlwaysWindowTag[] = "_cm_TopAlwaysWindowTag";
constexpr char kAutoHiddenLevel[] = "_cm_AutoHiddenLevel";

int gAutoHidePassDepth = 0;

bool StaysOnTop(const QWidget* widget)
{
    return widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

QRect FrameArea(const QWidget* widget)
{
    return widget && widget->isWindow() ? widget->frameGeometry() : QRect();
}

// The descendants of a window that are windows themselves.
QList<QWidget*> DescendantWindows(const QWidget* window)
{
    QList<QWidget*> windows;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (child->isWindow())
            windows.append(child);
    }
    return windows;
}

bool VisibleNonModalWindow(const QWidget* widget)
{
    return widget->isVisible() && !widget->isModal();
}

void BringToFrontAndActivate(QWidget* widget)
{
    if (!widget)
        return;
    if (const auto& bring = GuiHooks().bringWindowToFront) {
        bring(widget, true);
        return;
    }
    QWidget* window = widget->window();
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

bool hasTopWindowTag(const QWidget* widget)
{
    return widget && widget->property(kTopWindowTag).toBool();
}

void setTopWindowTag(QWidget* widget, bool on)
{
    if (widget)
        widget->setProperty(kTopWindowTag, on ? QVariant(true) : QVariant());
}

bool hasTopAlwaysWindowTag(const QWidget* widget)
{
    return widget && widget->property(kTopAlwaysWindowTag).toBool();
}

void setTopAlwaysWindowTag(QWidget* widget, bool on)
{
    if (!widget)
        return;
    widget->setProperty(kTopAlwaysWindowTag, on ? QVariant(true) : QVariant());
    widget->setProperty(kAutoHiddenLevel, QVariant());
}

int autoHiddenLevel(const QWidget* widget)
{
    return widget ? widget->property(kAutoHiddenLevel).toInt() : 0;
}

void TGuiApplication::_ActivationChanged()
{
    // After the pending activation events have been handled.
    DelayedCall(this, "_ActivationChanged2", 1);
}

void TGuiApplication::_ActivationChanged2()
{
    const bool active = QApplication::activeWindow() != nullptr;
    if (active == m_wasActive) {
        // A clipboard change seen while no window was active is checked even
        // when the activation was not noticed in between.
        if (active && m_clipboardCheckPending)
            _SystemClipboardUpdated_HL();
        return;
    }
    if (!active) {
        // A native dialog or a plug-in window of the program is active: the
        // program is not inactive; the 1 Hz hook looks again.
        const auto& native = GuiHooks().nativeWindowActive;
        if (native && native()) {
            nativeWindowActive = true;
            return;
        }
    }
    nativeWindowActive = false;
    m_wasActive = active;
    onActiveChanged(active);
    if (GuiGeneralPreferences().autoHideTopLevelWindows)
        updateAutoHiddenWindows(active, nullptr, true);
    if (active && m_clipboardCheckPending)
        _SystemClipboardUpdated_HL();
}

void TGuiApplication::updateAutoHiddenWindows(bool activating, QWidget* keep, bool respectTopAlways)
{
    if (gAutoHidePassDepth != 0 || isQuitting())
        return;
    ++gAutoHidePassDepth;
    QWidget* activeWindow = QApplication::activeWindow();
    QList<QWidget*> kept;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (!keep && activeWindow)
            keep = modal;
        kept.append(modal);
        for (QWidget* parent = modal->parentWidget(); parent; parent = parent->parentWidget()) {
            if (StaysOnTop(parent))
                kept.append(parent);
        }
    }
    const QRect keepArea = FrameArea(keep);
    bool changed = false;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == keep || kept.contains(window) || window->parentWidget()
            || (respectTopAlways && hasTopAlwaysWindowTag(window)) || !hasTopWindowTag(window) || !StaysOnTop(window))
            continue;
        const QVariant level = window->property(kAutoHiddenLevel);
        if (level.isValid()) {
            const int hidden = level.toInt();
            if (!activating) {
                window->setProperty(kAutoHiddenLevel, hidden + 1);
            } else if (hidden <= 1) {
                window->setProperty(kAutoHiddenLevel, QVariant());
                window->show();
                for (QWidget* descendant : DescendantWindows(window)) {
                    if (descendant->property(kAutoHiddenLevel).isValid()) {
                        descendant->setProperty(kAutoHiddenLevel, QVariant());
                        descendant->show();
                    }
                }
                changed = true;
            } else {
                window->setProperty(kAutoHiddenLevel, hidden - 1);
            }
            continue;
        }
        if (activating || window->isHidden())
            continue;
        bool hide = keepArea.isEmpty() || window->frameGeometry().intersects(keepArea);
        const QList<QWidget*> descendants = DescendantWindows(window);
        for (const QWidget* descendant : descendants) {
            if (!hide && VisibleNonModalWindow(descendant) && descendant->frameGeometry().intersects(keepArea))
                hide = true;
        }
        if (!hide)
            continue;
        for (QWidget* descendant : descendants) {
            if (VisibleNonModalWindow(descendant)) {
                descendant->setProperty(kAutoHiddenLevel, 1);
                descendant->hide();
            }
        }
        window->setProperty(kAutoHiddenLevel, 1);
        window->hide();
        changed = true;
    }
    if (changed) {
        if (QApplication::activeModalWidget() && QApplication::activeWindow())
            DelayedCall(this, "_RaiseActiveModalWindow", 4);
        else if (activeWindow)
            BringToFrontAndActivate(activeWindow);
    }
    --gAutoHidePassDepth;
}

void TGuiApplication::_RaiseActiveModalWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        BringToFrontAndActivate(modal);
}

#pragma once

// What the widget layer asks of the layers above it: the application menu,
// the pop-up text and rich tool tips of the style layer, the drop handling of
// the docking layer, the main window and the current workspace. Those layers
// install their entries at start; an entry that is not installed gives the
// neutral answer noted beside it. Main thread only.

#include <QtCore/QPoint>
#include <QtCore/QString>

#include <functional>
#include <memory>

class AVariablesRegistry;
class QAction;
class QDragEnterEvent;
class QDropEvent;
class QMenu;
class QObject;
class QWidget;
class TLineEdit;
class TLineEditMenuGerm;

struct TWidgetUiHooks
{
    // --- style and menus ---
    // The application menu, a child of the parent (or without parent); a
    // plain QMenu.
    std::function<QMenu*(QWidget* parent)> createMenu;
    // Runs the menu at a global position and answers the chosen action or
    // null; QMenu::exec.
    std::function<QAction*(QMenu* menu, const QPoint& globalPosition)> execMenu;
    // Shows the title band at the menu's edge; nothing.
    std::function<void(QMenu* menu, const QString& title)> setMenuTitleBand;
    // The single pop-up text near the anchor (text, anchor, global position,
    // two timing numbers, placement flags); nothing is shown.
    std::function<void(const QString& text, QWidget* anchor, const QPoint& globalPosition, int first, int second,
                       int flags)>
        showPopupText;
    // A tool tip with a "Tell me more" link to the What's This text; the
    // tool tip alone.
    std::function<QString(const QString& toolTip, const QString& whatsThis, int mode)> richToolTipWithWhatsThis;

    // --- application ---
    // The application's enter/leave hook around system dialogs; false.
    std::function<bool(bool entering)> applicationEnterLeave;
    // Fills the associated menu of a line edit that no owner answered
    // (field, germ, menu parts word, variables registry); no section.
    std::function<void(TLineEdit* lineEdit, TLineEditMenuGerm& germ, int parts,
                       std::shared_ptr<AVariablesRegistry>& registry)>
        lineEditMenu;

    // --- docking ---
    // Records the accepted action of the drag that enters; nothing.
    std::function<void(QDragEnterEvent* event)> recordDropAction;
    // Re-posts a drop that must wait to the target's "_postedDropEvent";
    // whether it did (the target then leaves the drop alone). false.
    std::function<bool(QDropEvent* event, QObject* target)> postDrop;

    // --- main window ---
    // The application's main window; the GUI application's, null without.
    std::function<QWidget*()> mainWindow;
    // The current workspace; none.
    std::function<QWidget*()> currentWorkspace;
};

TWidgetUiHooks& WidgetUiHooks();

// The hooks' answers, neutral where none is installed.
QMenu* NewApplicationMenu(QWidget* parent);
QAction* ExecApplicationMenu(QMenu* menu, const QPoint& globalPosition);
void SetMenuTitleBand(QMenu* menu, const QString& title);
void ShowPopupText(const QString& text, QWidget* anchor, const QPoint& globalPosition, int first, int second,
                   int flags);
// Closes the pop-up text shown for the owner, through the GUI application's hook.
void ClosePopupText(QObject* owner);
QString RichToolTipWithWhatsThis(const QString& toolTip, const QString& whatsThis, int mode);
bool CallApplicationEnterLeaveHook(bool entering);
QWidget* ApplicationMainWindow();
QWidget* CurrentWorkspace();

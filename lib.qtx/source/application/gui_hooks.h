#pragma once

// What the GUI application asks of the layers above it: actions, dialogs,
// widgets, style, docking and documents. Those layers install their entries
// at start, before the application object exists; an entry that is not
// installed gives the neutral answer noted beside it, so the application
// works with none. Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <cstdint>
#include <functional>
#include <memory>

class QEvent;
class QKeySequence;
class QObject;
class QWidget;
class TProject;

// One record of an action descriptor table; a record with a null key ends
// the table.
struct TActionDescriptor
{
    const char* key;
    const char* title;
    const char* alternativeTitle;
    const char* toolTip;
    const char* iconName;
    const char* shortcut; // portable text, as QKeySequence reads it
    uint32_t flags;
};

// One row of a menu table: a menu bar, a menu below it or an action key; a
// null text ends the table. Separators are rows of the text "-".
struct TMenuTableRow
{
    enum EKind : int32_t {
        End = 0,
        MenuBar = 1,
        Menu = 2,
        Action = 3,
        Separator = 4,
    };
    int32_t kind;
    const char* text;
};

struct TGuiHooks
{
    // --- style and menus ---
    std::function<QColor(int role)> schemeColor;             // an invalid colour
    std::function<QColor(int entry)> schemeTableColor;       // an entry of the scheme's table; invalid
    std::function<void(int schemeId)> selectColorScheme;     // makes the scheme current; nothing
    std::function<void()> applyColorScheme;                  // re-applies style, icons, palette; nothing
    std::function<bool()> reapplySchemeInColorEditor;        // false: no editor open
    std::function<void()> installApplicationStyle;           // the platform style stays
    std::function<void(const TMenuTableRow*)> registerMenuTable;
    std::function<void(const QString& link)> showHelp;      // nothing
    std::function<void()> hideRichToolTip;

    // --- actions ---
    std::function<void(const TActionDescriptor*)> registerActionTable;
    std::function<bool(const QKeySequence&, QWidget* window)> triggerShortcutInWindow; // false
    std::function<void(QWidget*)> postRemappedKeyEvent;
    std::function<std::unique_ptr<QObject>()> createStandardCursors; // none
    std::function<void(QObject* cursors)> refreshStandardCursors;

    // --- dialogs ---
    // 1: the tool tip was handled (or none may show); 0: Qt shows it.
    std::function<int(QWidget*, QEvent*)> handleToolTipEvent;
    std::function<void(bool)> showDefaultOptionsInfo;
    std::function<void()> hideToolTipWindow;

    // --- widgets ---
    std::function<void(Qt::MouseButtons)> updateMouseActionButtons;
    std::function<void(int shortcut)> handleItemViewShortcut;
    std::function<void(QWidget*)> setWidgetUpdatesEnabled; // setUpdatesEnabled(true)
    std::function<void(QObject* owner)> closePopupText;
    std::function<void()> deletePopupArrows;

    // --- docking and the main window ---
    std::function<std::unique_ptr<QObject>(QObject* application)> createWindowManager; // none
    std::function<void()> closeToolWindows;
    // Creates or shows the registered tool window of that name; false when
    // none is registered under it.
    std::function<bool(const QString& name, int, int, QWidget* parent)> openToolWindow;
    std::function<bool()> cancelDockOperation; // false: none under way
    std::function<void(QWidget*, const QPoint& globalPosition)> notifyMouseReleased;
    std::function<void(QWidget*)> notifyWidgetShown;
    // Whether the main window's two state values are both zero; true.
    std::function<bool(QWidget* mainWindow)> mainWindowIdle;
    // Shows the file selected in the desktop's file manager; nothing.
    std::function<void(const QString& path)> revealInFileManager;

    // --- documents ---
    std::function<std::unique_ptr<QObject>(TProject* project, bool keepHistory)> createDocumentManager; // none
    std::function<void()> loadFileHistory;
    std::function<void()> storeFileHistory;
    std::function<void()> storeFileHistoryIfDue;
    std::function<void()> loadRecentFolders;
    std::function<void()> closeAllDocuments;
    // Opens existing files in the main window; without it they are only logged.
    std::function<void(const QStringList& paths)> openFiles;
};

TGuiHooks& GuiHooks();

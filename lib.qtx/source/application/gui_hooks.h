#pragma once

// What the GUI application asks of the layers above it: actions, dialogs,
// widgets, style, docking and documents. Those layers install their entries
// at start, before the application object exists; an entry that is not
// installed gives the neutral answer noted beside it, so the application
// works with none. Main thread only.

#include "lib.qtx/source/application/startup_setup.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QPixmap>

#include <cstdint>
#include <functional>
#include <memory>

class IWindowLayout;
class QAction;
class QEvent;
class QKeySequence;
class QMenu;
class QMimeData;
class QMouseEvent;
class QObject;
class QWidget;
class TProject;

// The three colours of the colour scheme that rich text uses.
enum class ERichTextColor {
    Emphasis,
    Quotation,
    Path,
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

    // --- help and What's This (style) ---
    // Makes the help assistant and hands it to the application; nothing.
    std::function<void()> createHelpAssistant;
    // Shows a What's This text of the widget at the global position in the
    // program's own popup; Qt's What's This text.
    std::function<void(const QPoint& globalPosition, const QString& text, QWidget* widget)> showWhatsThisText;
    // Removes that popup; Qt's What's This text is hidden.
    std::function<void()> hideWhatsThisText;
    // Ends the What's This state of the popup; nothing.
    std::function<void()> exitWhatsThisMode;
    // While the What's This state is on no tool tip shows; false.
    std::function<bool()> whatsThisActive;
    // The help of the menu entry under the mouse, for mouse moves over a
    // menu; nothing.
    std::function<void(QMenu* menu, QMouseEvent* event)> menuHoverHelp;
    // The picture of a named icon or image ("check 16", "splash-zt"); a null
    // pixmap.
    std::function<QPixmap(const QString& name)> namedIconPixmap;
    // The image source of a named icon for an image tag; empty.
    std::function<QString(const QString& name)> namedIconSource;
    // A colour of the scheme for rich text; the fixed colours of RichTextColor.
    std::function<QColor(ERichTextColor)> richTextColor;
    std::function<void()> showExperienceBoard; // nothing

    // --- actions ---
    // Registers the framework's own command table; nothing.
    std::function<void()> registerFrameworkActions;
    // A command handler of the window (or of an object its commands reach)
    // reports its state: during an update of that command the state is
    // applied and the answer is false; otherwise the answer is whether the
    // command is to run now. Checked 255: not checkable. Without: enabled.
    std::function<bool(QObject* handlerOwner, bool enabled, uint8_t checked)> reportActionState;
    // The window's action of that key; null (also when it has no registry).
    std::function<QAction*(QObject* window, const QByteArray& key)> windowAction;
    // Every action of the window's registry, then its action maps and those
    // of its parent registries up to the main window's; nothing.
    std::function<void(QObject* window)> updateWindowActions;
    std::function<void(QObject* window, const QByteArray& key)> updateWindowAction;
    // The key's action of the window is updated whenever the sender emits
    // the signal (SIGNAL() form); nothing.
    std::function<void(QObject* window, QObject* sender, const char* signal, const QByteArray& key)> updateActionOnSignal;
    std::function<void(QWidget* window)> toggleRibbonFolding; // nothing: no ribbon
    // Writes the shortcuts the program registered to the log; nothing.
    std::function<void()> dumpShortcutMap;
    std::function<bool(const QKeySequence&, QWidget* window)> triggerShortcutInWindow; // false
    std::function<void(QWidget*)> postRemappedKeyEvent;
    std::function<std::unique_ptr<QObject>()> createStandardCursors; // none
    std::function<void(QObject* cursors)> refreshStandardCursors;

    // --- dialogs ---
    // 1: the tool tip was handled (or none may show); 0: Qt shows it.
    std::function<int(QWidget*, QEvent*)> handleToolTipEvent;
    std::function<void()> hideToolTipWindow;
    // The display name of the file browser the user chose instead of the
    // desktop's; empty when none is chosen.
    std::function<QString()> customFileBrowserName;

    // --- widgets ---
    std::function<void(Qt::MouseButtons)> updateMouseActionButtons;
    std::function<void(int shortcut)> handleItemViewShortcut;
    std::function<void(QWidget*)> setWidgetUpdatesEnabled; // setUpdatesEnabled(true)
    std::function<void(QObject* owner)> closePopupText;
    std::function<void()> deletePopupArrows;
    // Shows, un-minimises and raises the widget's window, activating it when
    // asked; returns the active modal widget when one blocks it. Without:
    // the same through Qt alone.
    std::function<QWidget*(QWidget* widget, bool activate)> bringWindowToFront;
    // Closes the active popups other than the given widget; whether one was
    // closed. Without: Qt's popup widgets are closed.
    std::function<bool(QWidget* except)> closeActivePopups;
    // A drag or another mouse action is in progress; false.
    std::function<bool()> mouseActionsRunning;
    // A native window of the program (a plug-in editor) is active while no
    // Qt window is; false.
    std::function<bool()> nativeWindowActive;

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
    // The frame helper of the caption menu bar style, kept by the window;
    // nothing.
    std::function<void(QWidget* window)> createCustomFrame;
    // The caption menu bar refreshes its window buttons; nothing.
    std::function<void(QWidget* window)> updateCaptionButtons;
    // The window manager's side windows that are visible now; none.
    std::function<QList<QWidget*>()> visibleSideWindows;
    // The window manager takes the main window (and watches its end); nothing.
    std::function<void(QWidget* window)> registerMainWindow;
    // A window layout preset; none, so no layout is kept between runs.
    std::function<std::unique_ptr<IWindowLayout>()> createWindowLayout;
    // Opens or creates the start-up project of the setup; nothing.
    std::function<void(TProject* project, QWidget* window, const QString& projectPath, const TStartupSetup& setup)>
        openStartupProject;
    // The start dialog, modal; without, the setup it was given, unchanged.
    std::function<TStartupDialogResult(QWidget* parent, int flags, const TStartupSetup& current)> showStartupDialog;
    // Shows the file selected in the desktop's file manager; nothing.
    std::function<void(const QString& path)> revealInFileManager;

    // --- documents ---
    std::function<std::unique_ptr<QObject>(TProject* project, bool keepHistory)> createDocumentManager; // none
    std::function<void()> loadFileHistory;
    std::function<void()> storeFileHistory;
    std::function<void()> storeFileHistoryIfDue;
    std::function<void()> loadRecentFolders;
    std::function<void()> closeAllDocuments;
    // Opens existing files in the main window at the default place and
    // brings the window the opening designated to the front; without it
    // they are only logged.
    std::function<void(const QStringList& paths)> openFiles;
    std::function<void()> openClipboardFiles;
    // Whether the document type of that key accepts the file; false.
    std::function<bool(const QByteArray& typeKey, const QString& path)> documentTypeAccepts;
    // The path held in the action's data, as a file group (0x40000000) or a
    // project (0x80000000).
    std::function<void(QAction* action, uint32_t flags)> openActionPath;
    // The project closes the document; nothing.
    std::function<void(QObject* document)> closeDocument;
    // The project's main window; null.
    std::function<QWidget*()> projectMainWindow;
    // Whether dropped data of the program's own drag payload may be opened
    // as files; true.
    std::function<bool(const QMimeData* data)> dropMayOpenFiles;
};

TGuiHooks& GuiHooks();

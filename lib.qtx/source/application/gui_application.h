#pragma once

// TGuiApplication: the part of the application object that serves the user
// interface; it exists in every run, also in the test runs without user
// interface, between the application core and the program's own class. It
// owns what every window needs (the master timer with its three periodic
// hooks, the colour scheme, the dialog font, the bookkeeping of input
// events) and filters every event of the process before it reaches its
// receiver (notify): shortcut confirmation and ambiguity, What's This keys,
// the X mouse buttons, nested resizes, drops right after a drag starts, and
// a master-timer tick right after input that scheduled a repaint.
//
// The services of the higher layers (actions, widgets, docking, documents,
// style) reach it through GuiHooks(); the main window is any widget the
// start-up hands over, whose operations are called by name when it has them
// ("onXButton1", "onXButton2", "onModifierKey", "_ActExitApp",
// "_ActFocusOnWorkspace").
//
// Exactly one instance; main thread only (notify passes the events of other
// threads straight on).

#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/script_base.h"
#include "foundation/events/connection.h"
#include "foundation/tasks/master_timer.h"

#include <QtCore/QByteArray>
#include <QtCore/QEvent>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtGui/QWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSplashScreen>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QKeyEvent;
class QMouseEvent;
class TBackgroundTaskListModel;
class QWheelEvent;
class TProject;

using TActionKey = QByteArray;
using TMenuReference = QByteArray;

// The floating window that shows keys and mouse buttons; it registers
// itself with the application while it is shown.
class IInputEventMonitor
{
public:
    virtual ~IInputEventMonitor() = default;
    virtual void key(int keyCode) = 0;
    virtual void modifierKey(QKeyEvent* event) = 0;
    virtual void mouseButton(QMouseEvent* event) = 0;
    virtual void wheel(QWheelEvent* event) = 0;
};

// The master timer of the user interface, which tells whether it is inside
// its own tick (repaints asked for there need no extra tick).
class TApplicationMasterTimer : public TMasterTimer
{
public:
    bool isTicking() const { return m_tickDepth > 0; }
    // One tick now, outside the timer: the groups of 100, 25 and 20 per second.
    void tickNow();

protected:
    void timerEvent(QTimerEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    int m_tickDepth = 0;
};

// A key of a command that the program sends to itself; the key code is
// the value with 0x1F in its upper byte.
class TSyntheticShortcutEvent : public QEvent
{
public:
    explicit TSyntheticShortcutEvent(int32_t value);
    int32_t value;
};

// The colours of a theme-aware icon: the suffix of its name and four
// colours, an invalid colour meaning "not set".
struct TIconColorSet
{
    QString suffix;
    QColor colors[4];
};

// Default tool-window names and the actions that open them.
using TToolWindowActionMap = std::shared_ptr<QMap<QString, QByteArray>>;

// The screen class of a primary screen's available width: 2 below 1920
// pixels, 3 below 2560, else 4.
int ScreenClassForWidth(int width);

// The process-wide values read from the start-up file.
bool DeveloperUi();
int TabSelectionMode();
const QString& BetaHelpText();
// The colour scheme in use (a stored 1 is read as 0; 2 when none is stored).
int ActiveColorSchemeId();

// The settings group "GuiGenPref".
struct TGuiGeneralPreferences
{
    bool autoOpenSystemFileSelectorOnSaveAs = false;
    bool autoHideTopLevelWindows = true;
    bool lockWorkspaceLayout = false;
};
TGuiGeneralPreferences& GuiGeneralPreferences();

// The settings group "FileHistory" (its folder list belongs to the documents).
struct TFileHistorySettings
{
    int32_t lruMax = 10;
    int32_t lruMaxEx = 100;
    int32_t nRecentFolders = 20;
};
TFileHistorySettings& FileHistorySettings();

class TGuiApplication : public TApplication, public TScriptable
{
    Q_OBJECT

public:
    TGuiApplication(const TStartupOptions& options, int& argc, char** argv);
    ~TGuiApplication() override;

    void PostCtorInit() override;
    void PreDtorDeinit() override;

    // --- running state ---
    // Sets the running flag and starts the master timer; a second call does nothing.
    void startRunning();
    bool isRunning() const { return m_running; }
    // Work waits while this is true: before the start or while a general
    // window layout is applied.
    bool isInStartupOrLayout() const { return !m_running || m_generalLayoutCounter != 0; }
    // false: a layout begins; true: it ends (the last end emits the signal).
    void notifyGeneralWindowLayout(bool ended);
    TApplicationMasterTimer& masterTimer() { return m_masterTimer; }

    // --- main window and services ---
    void setMainWindow(QWidget* window) { m_mainWindow = window; }
    QWidget* mainWindow() const { return m_mainWindow.data(); }
    TProject* project() const { return m_project; }
    QObject* documentManager() const { return m_documentManager.get(); }
    QObject* windowManager() const { return m_windowManager.get(); }
    QObject* standardCursors() const { return m_standardCursors.get(); }
    TBackgroundTaskListModel* backgroundTaskModel() const { return m_backgroundTasks.get(); }
    void setHelpAssistant(std::unique_ptr<QObject> assistant) { m_helpAssistant = std::move(assistant); }
    QObject* helpAssistant() const { return m_helpAssistant.get(); }
    void setInputEventMonitor(IInputEventMonitor* monitor) { m_inputEventMonitor = monitor; }

    // --- input ---
    // The modifiers of the last input event, through filterKeyboardModifiers.
    Qt::KeyboardModifiers keyboardModifiers() const;
    void callWhenMouseReleased(QObject* object, std::function<void()> call);
    bool hasMouseReleaseCalls() const;
    // A key press then a key release, empty text, to the focus widget's
    // window (or the main window's); nothing when there is neither.
    void sendKeyPressRelease(int key, Qt::KeyboardModifiers modifiers);
    bool isInShortcutEvent() const { return m_inShortcutEvent; }
    bool isEscapePressed() const { return m_escapePressed; }
    // 0, or the type (2, 3, 6, 7) of the input event being dispatched.
    int currentInputType() const { return m_currentInputType; }
    int lastInputType() const { return m_lastInputType; }
    // Milliseconds on the process clock.
    int64_t lastSpontaneousEventTime() const { return m_lastSpontaneousEventTime; }
    int64_t lastMouseButtonTime() const { return m_lastMouseButtonTime; }
    int lastMouseButton() const { return m_lastMouseButton; }
    // Double-clicks are swallowed up to this time (ms on the process clock).
    void swallowDoubleClicksUntil(int64_t time) { m_swallowDoubleClicksUntil = time; }
    bool wheelMessageRedirected = false;

    // --- options of the program's application class ---
    bool captionMenuBarStyle = false;
    bool commandFeatureA = false;
    bool commandFeatureB = false;
    bool commandFeatureC = true;
    bool commandFeatureD = true;
    bool commandFeatureE = true;
    int maskCommandFeatures(int bits) const;
    int maskShortcutFeatures(int bits) const;
    bool isThemeChanged() const { return m_themeChanged; }
    bool isOpenedBySystem() const { return m_openedBySystem; }
    // "LockWorkspaceLayout": tool windows can be neither moved nor closed.
    bool isLockWorkspaceLayout() const { return GuiGeneralPreferences().lockWorkspaceLayout; }
    bool nativeWindowActive = false;
    bool isEarlyCommandLine() const { return m_earlyCommandLine; }
    // The short "ON"/"OFF" messages of toggled commands show.
    bool temporaryMessagesEnabled = true;

    // --- splash screen ---
    // Shows the splash screen in a regular run when "StartupScreen" allows.
    void maybeSplahScreen();
    // Closes it; before it was shown, it closes right after the showing.
    void finishSplashScreen();
    bool isSplashScreenEnabled() const;
    void setSplashScreenEnabled(bool enabled);
    QSplashScreen* splashScreen() const { return m_splashScreen.data(); }

    // --- top-level windows ---
    // Hides the tagged stay-on-top windows when deactivating (except those
    // near keep and, with respectTopAlways, the "top always" ones) and shows
    // them again when activating.
    void updateAutoHiddenWindows(bool activating, QWidget* keep, bool respectTopAlways);
    bool wasActive() const { return m_wasActive; }

    // --- themes, dialogs, progress ---
    void addThemeChangeCallback(std::function<void()> callback);
    void addThemeChangedCallback(std::function<void()> callback);
    // With apply, gives the widget the dialog font and returns its point
    // size; without, returns the largest int. The first widget asked about
    // gives the dialog font.
    int dialogFont(QWidget* widget, bool apply);
    QObject* setProgressOwner(QObject* owner);
    QWidget* findGoodModalParent() const;
    void emitCommandBarCustomization(const QByteArray& keys, bool standard);
    void emitMenuCustomization(const TMenuReference& menu);
    // Appends to the process-wide workspaces and announces it.
    void addWorkspace(QObject* workspace);
    static QList<QPointer<QObject>>& workspaces();
    void HideTransientPopups();
    uint32_t tickCount() const { return m_tickCounter; }
    // The names of the tasks of the background task list.
    QStringList runningBackgroundTaskNames() const override;

    // --- virtual operations, in slot order ---
    virtual int setColorScheme(int id);
    // The duration in seconds and whether the task blocked the user.
    virtual void onLongTaskFinished(int seconds, int blocking);
    // Whether a preset folder (kind 0) or file (kind 1), relative to the
    // presets, is listed in the preset menus.
    virtual bool isPresetPathOffered(const QString& path, int kind) const;
    virtual QPair<QStringList, QStringList> categoryLists(int number) const;
    virtual QStringList toFilePaths(const QStringList& texts) const;
    virtual bool showsFileExtension(const QString& typeName) const;
    virtual ECommandLineResults interpretCommandLineTokens(const QStringList& tokens);
    virtual void onMouseButtonsChanged(QMouseEvent* event);
    virtual void onMouseButtonEvent(int type);
    virtual void onWidgetShown(QWidget* widget);
    virtual QObject* wheelFallbackTarget();
    virtual bool isActionShownInMenu(const QByteArray& key, const QByteArray& menuPath) const;
    virtual void onPeriodicTick();
    virtual void onTenthSecondTick();
    virtual void onSecondTick();
    virtual bool shortcutContextsOverlap(int a, int b) const;
    // Adds names the program knows; returns the same map.
    virtual TToolWindowActionMap addToolWindowActions(TToolWindowActionMap map) const;
    virtual QIcon applicationIcon() const;
    virtual QString resolveIconName(const QString& name) const;
    // The base gives kind 2 and the starting colour sets, whatever the object.
    virtual int styleKindOf(const QObject* object) const;
    virtual TIconColorSet themeAwareIconColors(const QObject* object) const;
    virtual TIconColorSet dualColorIconColors(const QObject* object) const;
    virtual QPixmap namedPixmap(const QString& name, int size) const;
    virtual void showAboutWindow();
    virtual int modifierMode() const;
    virtual Qt::KeyboardModifiers filterKeyboardModifiers(Qt::KeyboardModifiers modifiers) const;
    // The menu of the audio files used by the open montages; the callable
    // receives the documents chosen. The base builds none.
    virtual QMenu* audioFilesInMontagesMenu(QWidget* parent, const QString& typeName, int mode,
                                            std::function<void(const QList<QObject*>&)> callable);
    virtual void showBackstageDefaultPage();
    // Adds the program's entries for the object to a context menu; whether
    // any was added.
    virtual bool addContextMenuItems(QMenu* menu, int context, QObject* object, int options);
    virtual QWidget* focusFrameWindow() const;
    virtual QString colorSchemeFolderName(int schemeId) const;
    virtual void refreshStandardCursors();
    // Closes the diagnostic windows (value monitor, queue monitors).
    virtual void closeDiagnosticWindows();
    virtual void onActiveChanged(bool active);
    virtual int screenClass() const;
    virtual QObject* objectByName(const QString& name) const;
    virtual void openToolWindowByName(const QString& name, int first, int second);
    virtual int FindDockWindowSortIndex(const QByteArray& name) const;
    virtual void onSyntheticShortcutEvent(QEvent* event);
    // Stops what runs on its own (playback, recording, device tests) before
    // scripted work takes over.
    virtual void stopRunningActivities();
    virtual void onSystemClipboardChanged();

    // Event dispatch of the whole process.
    bool notify(QObject* receiver, QEvent* event) override;

    // Splits a command-line message into its tokens: the text inside each
    // pair of double quotes.
    virtual QStringList splitCommandLine(const QString& line) const;
    ECommandLineResults interpretCommandLine(const QString& line) override;
    // A file the system asks to open joins the pending command line.
    virtual void appendPendingFile(const QString& path);
    // The forms of a command line and of its arguments that logs may show.
    virtual QString loggableCommandLine(const QString& line) const;
    virtual QStringList loggableArguments(const QStringList& arguments) const;
    void setEarlyCommandLine(bool early) { m_earlyCommandLine = early; }

    // The custom event type of synthetic shortcut keys.
    static int syntheticShortcutEventType();

signals:
    void signalGeneralWindowLayoutEnded();
    void signalUpdatedKeywordList();
    void signalMenuCustomization(TMenuReference menu);
    void signalCommandBarCustomization(TActionKey menuKeyName, bool standard, bool custom);
    void signalNewDialogFontSize();
    void signalNewRecentFolder();
    void signalShortcutHooker(QWidget* widget);
    void signalMenuMadeVisible(QMenu* menu, bool visible);
    void signalNewWorkspace(bool restoreLayoutContext);
    void signalEndDragging();
    void signalWhatsThisActivated(bool on);
    void signalNewTheme();
    void signalNewProject();

public slots:
    // After the colour editor applied edited colours; the program refreshes
    // what keeps colours of its own.
    virtual void onColorsEdited() {}
    void _WarnNotImplemented();
    void _ExitWhatsThis();
    virtual void _ActivateCurrentWorkspace();
    virtual void _LinkActivated(QPointer<QWidget> associatedWidget, QString whatsThis);
    virtual ECommandLineResults _processPendingCommandLine();
    void _EnterWhatsThis();
    void _InfoAboutDefaultOptions(bool show);
    void _InfoAboutDefaultOptions();
    virtual void _Quit();
    void _RaiseActiveModalWindow();
    void _ActionHovered(QAction* action);
    void _SystemClipboardUpdated_HL();
    void _DisableUnusedSubMenus();
    void _LastWindowClosed();
    virtual void _ActivationChanged();
    virtual void _ActivationChanged2();
    void _NewVisibleTaskController();
    void _NoMoreVisibleTaskController();
    void _ItemViewShortcut(int shortcut);
    void _TempActivatedMessage();
    void _TempDeactivatedMessage();
    void _TempSuccessMessage();
    void _TempInfoMessage(QString in_mess, int timeDuration);
    void _TempWarningMessage(QString in_mess, int timeDuration);
    void _SetUpdatesEnabled(const TAsynchroProcedure& proc);

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void customEvent(QEvent* event) override;

    // The What's This window of a link stays this long.
    static int whatsThisDuration(const QString& text) { return 1000 + 50 * int(text.size()); }
    int whatsThisTimerId() const { return m_whatsThisTimerId; }

private:
    struct TInputScope;

    // Step 2 of notify: true with a result when the event is not delivered
    // further (or was delivered here).
    bool filterBeforeDelivery(QObject* receiver, QWidget* widget, QEvent* event, bool& result);
    void afterDelivery(QObject* receiver, QWidget* widget, QEvent* event);
    void filterModifiers(QEvent* event);
    void handleKey(QObject* receiver, QWidget* widget, QKeyEvent* event, bool& handled);
    bool handleXButton(QWidget* widget, QMouseEvent* event);
    bool callMainWindow(const char* member, int argument = -1) const;
    void readStartupSettings();
    void rememberFocusWindow(QWindow* window);

    std::unique_ptr<QObject> m_standardCursors;
    std::unique_ptr<QObject> m_windowManager;
    TProject* m_project = nullptr;
    std::unique_ptr<QObject> m_documentManager;
    std::unique_ptr<TBackgroundTaskListModel> m_backgroundTasks;
    int64_t m_lastSpontaneousEventTime = 0;
    uint32_t m_tickCounter = 0;
    QPointer<QObject> m_progressOwner;
    std::unique_ptr<QObject> m_helpAssistant;
    TApplicationMasterTimer m_masterTimer;
    QList<QObject*> m_resizeStack;
    int m_screenClass = 0;
    int m_notifyDepth = 0;
    QFont m_dialogFont;
    double m_dialogPointSize = -1.0;
    IInputEventMonitor* m_inputEventMonitor = nullptr;
    int m_whatsThisTimerId = 0;
    int m_generalLayoutCounter = 0;
    QList<std::function<void()>> m_themeChangeCallbacks;
    QList<std::function<void()>> m_themeChangedCallbacks;
    int m_inputDepth = 0;
    int m_currentInputType = 0;
    int m_lastInputType = 0;
    QPointer<QWindow> m_lastFocusWindow;
    int64_t m_lastMouseButtonTime = 0;
    int m_lastMouseButton = 0;
    int64_t m_swallowDoubleClicksUntil = 0;
    QPointer<QWidget> m_mainWindow;
    TSubjectConnection m_secondTick;
    TSubjectConnection m_tenthSecondTick;
    TSubjectConnection m_periodicTick;
    bool m_running = false;
    bool m_themeChanged = false;
    bool m_openedBySystem = false;
    bool m_earlyCommandLine = false;
    bool m_inShortcutEvent = false;
    bool m_escapePressed = false;
    bool m_clipboardCheckPending = false;
    bool m_wasActive = true;
    QPointer<QSplashScreen> m_splashScreen;
    bool m_splashShown = false;
    bool m_splashFinishRequested = false;
};

// The one GUI application; null outside its life.
TGuiApplication* TheGuiApplication();

#include "lib.qtx/source/mainwindow/app_main_window.h"

#include "foundation/events/event_type_id.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/scoped_log.h"
#include "foundation/system/run_mode.h"
#include "foundation/tasks/task_scope.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/exit_command.h"
#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/input_events.h"
#include "lib.qtx/source/application/input_state.h"
#include "lib.qtx/source/application/window_layout.h"
#include "lib.qtx/source/docking/main_window.h"
#include "lib.qtx/source/docking/main_window_hooks.h"
#include "lib.qtx/source/docking/tab_group.h"
#include "lib.qtx/source/widgets/window_activation.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWhatsThis>

#include <atomic>

struct kUserExplitlyOpensDoc_tag
{
};

TAppMainWindow* gAppMainWindow = nullptr;
bool gStayOnTop = false;
bool gNextTabWinToggle = false;
int64_t gUserExplicitlyOpensDocTag = GetEventTypeId(nullptr, typeid(kUserExplitlyOpensDoc_tag));

namespace {

bool AppMainWindowClosePopupsExcept(QWidget* except)
{
    if (const auto& close = GuiHooks().closeActivePopups)
        return close(except);
    return ClosePopupsExcept(except);
}

Qt::KeyboardModifier AppMainWindowModifierOfKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Meta:
        return Qt::MetaModifier;
    default:
        return Qt::NoModifier;
    }
}

} // namespace

// --- construction ---

TAppMainWindow::TAppMainWindow(QWidget*, const QString& title, const QByteArray& registryName,
                               const QByteArray& menuBarName, int flags)
    : TDocWorkspace(title, registryName, menuBarName, flags | kAddedWorkspaceOptions)
    , m_workspaceOptions(flags | kAddedWorkspaceOptions)
{
    // The application decides when its main window goes: its last-window
    // handling marks it for deletion before it closes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    TFontRegistry::create();
    const TGuiHooks& hooks = GuiHooks();
    if (hooks.registerMainWindow)
        hooks.registerMainWindow(this);
    gAppMainWindow = this;
    SetMainWindowRegistry(actionRegistry());
    // The close handling calls this before it closes the other workspaces,
    // so the kept layout still holds the control windows.
    TMainWindowHooks& windowHooks = MainWindowHooks();
    if (!windowHooks.recordGlobalLayout) {
        windowHooks.recordGlobalLayout = [] {
            if (gAppMainWindow && gAppMainWindow->isVisible())
                gAppMainWindow->recordKeptLayout();
        };
    }
    TGuiApplication* application = TheGuiApplication();
    if (application)
        setWindowIcon(application->applicationIcon());

    QObject* documents = application ? application->documentManager() : nullptr;
    const char* statusSignal = "signalDocumentUpdatedChangeStatus(TDocSessionId)";
    if (documents && hooks.updateActionOnSignal && documents->metaObject()->indexOfSignal(statusSignal) >= 0)
        hooks.updateActionOnSignal(this, documents, SIGNAL(signalDocumentUpdatedChangeStatus(TDocSessionId)),
                                   QByteArrayLiteral("ActSaveAll"));
    if (application)
        connect(application, &TGuiApplication::signalNewWorkspace, this, &TAppMainWindow::_NewWorkspaceSignaled,
                Qt::QueuedConnection);
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &TAppMainWindow::_SystemClipboardUpdated,
                Qt::QueuedConnection);
    _SystemClipboardUpdated();
}

TAppMainWindow::~TAppMainWindow()
{
    if (gAppMainWindow == this)
        gAppMainWindow = nullptr;
    if (MainWindowRegistry() == actionRegistry())
        SetMainWindowRegistry(nullptr);
    m_hiddenSideWindows.clear();
    m_menuRegistry.clear();
}

// --- menus ---

qsizetype TAppMainWindow::menuPosition(quint64 key) const
{
    qsizetype low = 0;
    qsizetype high = m_menuRegistry.size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (m_menuRegistry[middle].key < key)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void TAppMainWindow::registerMenu(quint64 key, QMenu* menu)
{
    TAppMainWindow* window = gAppMainWindow;
    if (!window)
        return;
    TFlexVector<TMenuEntry>& entries = window->m_menuRegistry;
    const qsizetype position = window->menuPosition(key);
    if (position < entries.size() && entries[position].key == key) {
        entries[position].menu = menu;
        return;
    }
    entries.emplaceBack(TMenuEntry{key, menu});
    // Moved into place from the end: the entries are plain records.
    for (qsizetype i = entries.size() - 1; i > position; --i)
        std::swap(entries[i], entries[i - 1]);
}

QMenu* TAppMainWindow::registeredMenu(quint64 key)
{
    const TAppMainWindow* window = gAppMainWindow;
    if (!window)
        return nullptr;
    const qsizetype position = window->menuPosition(key);
    const TFlexVector<TMenuEntry>& entries = window->m_menuRegistry;
    return position < entries.size() && entries[position].key == key ? entries[position].menu : nullptr;
}

// --- virtual operations ---

void TAppMainWindow::instantiateProjectTabGroups()
{
}

QByteArray TAppMainWindow::hostTabGroupKey(TFileGroupId&, bool, int, bool)
{
    return {};
}

void TAppMainWindow::keyReleased(int)
{
}

void TAppMainWindow::afterProjectLoaded()
{
}

TMenu* TAppMainWindow::openMenuOfDocumentKinds(QWidget*, const TOpenPathsCallback&)
{
    return nullptr;
}

IPrevNextTabBar* TAppMainWindow::currentFileTabGroup() const
{
    return nullptr;
}

QObject* TAppMainWindow::currentTabDocument() const
{
    return nullptr;
}

void TAppMainWindow::initApplicationWindow()
{
    const TGuiApplication* application = TheGuiApplication();
    if (!application || !application->captionMenuBarStyle)
        return;
    setWindowFlags(Qt::Window);
    if (const auto& frame = GuiHooks().createCustomFrame)
        frame(this);
}

void TAppMainWindow::doBeforeRestoreLayout()
{
}

void TAppMainWindow::doAfterRestoreLayout(const std::optional<TStartupSetup>&)
{
    const TScopedLogMarker marker(LogStartup(), "TAppMainWindow::doAfterRestoreLayout");
    QGuiApplication::setQuitOnLastWindowClosed(true);
    if (TGuiApplication* application = TheGuiApplication())
        application->finishSplashScreen();
    if (IsRegularRun()) {
        if (const auto& update = GuiHooks().updateWindowActions)
            update(this);
    }
    _SystemClipboardUpdated();
}

void TAppMainWindow::quitApplication()
{
    QGuiApplication::setQuitOnLastWindowClosed(true);
    TApplication* application = TheApplication();
    if (application) {
        application->mainWindowQuitRequested = true;
        // The quit begins before the close: nothing is left to ask.
        application->reportCurrentSessionErrors();
        application->initiateIrreversibleQuitting();
    }
    close();
    QCoreApplication::quit();
}

void TAppMainWindow::endRun()
{
    if (TApplication* application = TheApplication()) {
        application->reportCurrentSessionErrors();
        application->initiateIrreversibleQuitting();
    }
    QCoreApplication::quit();
}

void TAppMainWindow::applyDefaultLayout()
{
}

void TAppMainWindow::beforeStartupDialog()
{
}

TStartupDialogResult TAppMainWindow::execStartupDialog(QWidget* parent, int flags, const TStartupSetup& current)
{
    if (const auto& show = GuiHooks().showStartupDialog)
        return show(parent, flags, current);
    return TStartupDialogResult{};
}

void TAppMainWindow::showOnlineHelp()
{
    const TGuiApplication* application = TheGuiApplication();
    if (!application || !application->helpAssistant())
        return;
    if (const auto& show = GuiHooks().showHelp)
        show(QString());
}

QAction* TAppMainWindow::activationAction() const
{
    const auto& find = GuiHooks().windowAction;
    return find ? find(const_cast<TAppMainWindow*>(this), QByteArrayLiteral("ActActivateMainWindow")) : nullptr;
}

bool TAppMainWindow::dropMimeData(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    if (paths.isEmpty())
        return false;
    if (const auto& mayOpen = GuiHooks().dropMayOpenFiles; mayOpen && !mayOpen(data))
        return false;
    TTaskScope scope(TaskScopeKey(gUserExplicitlyOpensDocTag));
    if (const auto& open = GuiHooks().openFiles)
        open(paths);
    scope.leave();
    return true;
}

bool TAppMainWindow::wk_dropFiles(int, const TDocViewPlacement&, const QMimeData* mimeData, int)
{
    return dropMimeData(mimeData);
}

void TAppMainWindow::onModifierKey(int key)
{
    // The dispatch calls for presses and releases alike; a key whose
    // modifier is no longer held was let go.
    const Qt::KeyboardModifier modifier = AppMainWindowModifierOfKey(key);
    if (modifier != Qt::NoModifier && !(GetAsyncKeyboardModifiers() & modifier))
        keyReleased(key);
}

// --- the workspace's operations ---

void TAppMainWindow::keywordFocus()
{
}

// --- events ---

void TAppMainWindow::showEvent(QShowEvent* event)
{
    TDocWorkspace::showEvent(event);
    bool shown = false;
    for (const auto& [guard, widget] : std::as_const(m_hiddenSideWindows)) {
        if (QWidget* alive = guard.data()) {
            alive->show();
            shown = true;
        }
    }
    m_hiddenSideWindows.clear();
    if (shown)
        activateWindow();
}

void TAppMainWindow::hideEvent(QHideEvent* event)
{
    m_hiddenSideWindows.clear();
    if (const auto& visible = GuiHooks().visibleSideWindows) {
        for (QWidget* widget : visible())
            m_hiddenSideWindows.append({QPointer<QWidget>(widget), widget});
    }
    for (const auto& [guard, widget] : std::as_const(m_hiddenSideWindows)) {
        if (QWidget* alive = guard.data())
            alive->hide();
    }
    TDocWorkspace::hideEvent(event);
}

void TAppMainWindow::changeEvent(QEvent* event)
{
    const TApplication* application = TheApplication();
    if (event->type() == QEvent::WindowStateChange && application && !application->isQuitting()) {
        const TGuiHooks& hooks = GuiHooks();
        if (hooks.updateWindowAction)
            hooks.updateWindowAction(this, QByteArrayLiteral("ActViewFullScreen"));
        const TGuiApplication* gui = TheGuiApplication();
        if (gui && gui->captionMenuBarStyle && hooks.updateCaptionButtons)
            hooks.updateCaptionButtons(this);
    }
    TDocWorkspace::changeEvent(event);
}

void TAppMainWindow::closeEvent(QCloseEvent* event)
{
    TApplication* application = TheApplication();
    const bool ending = !application || application->isQuitting() || application->mainWindowQuitRequested;
    const bool visible = isVisible();
    // Running background tasks refuse the close before the quit question,
    // which would otherwise begin a quit that the close then refuses.
    if (!ending && !application->runningBackgroundTaskNames().isEmpty() && !application->canQuit(true)) {
        event->ignore();
        return;
    }
    m_keptLayoutRecorded = false;
    TDocWorkspace::closeEvent(event);
    if (!event->isAccepted())
        return;
    // The next start restores the layout the window had.
    if (visible && !m_keptLayoutRecorded)
        recordKeptLayout();
    if (!ending)
        endRun();
}

void TAppMainWindow::recordKeptLayout()
{
    if (m_keptLayoutRecorded)
        return;
    m_keptLayoutRecorded = true;
    if (IWindowLayout* layout = resetLastGeneralWindowLayout())
        layout->record(this);
}

bool TAppMainWindow::focusNextPrevChild(bool next)
{
    const auto& projectWindow = GuiHooks().projectMainWindow;
    if (QWidget* window = projectWindow ? projectWindow() : nullptr) {
        window->setFocus();
        return true;
    }
    return TDocWorkspace::focusNextPrevChild(next);
}

// --- commands ---

bool TAppMainWindow::reportState(bool enabled, uint8_t checked)
{
    const auto& report = GuiHooks().reportActionState;
    return report ? report(this, enabled, checked) : enabled;
}

bool TAppMainWindow::executing() const
{
    return TActionRegistry::isExecuting(actionRegistry());
}

bool TAppMainWindow::tabCommandEnabled(IPrevNextTabBar*& group)
{
    group = currentFileTabGroup();
    return reportState(group && group->tabCount() > 1);
}

void TAppMainWindow::_ActFocusOnWorkspace()
{
    if (!executing())
        return;
    BringToFront(gAppMainWindow, true);
    const auto& projectWindow = GuiHooks().projectMainWindow;
    if (QWidget* window = projectWindow ? projectWindow() : nullptr)
        window->setFocus();
}

void TAppMainWindow::_ActOpenClipboardFiles()
{
    if (!executing())
        return;
    if (const auto& open = GuiHooks().openClipboardFiles)
        open();
}

void TAppMainWindow::_ActToggleRibbonFolding()
{
    if (!executing())
        return;
    if (const auto& toggle = GuiHooks().toggleRibbonFolding)
        toggle(this);
}

void TAppMainWindow::closeCurrentWindowOrDocument()
{
    QWidget* active = QApplication::activeWindow();
    if (active && active != this) {
        active->close();
        return;
    }
    QObject* document = currentTabDocument();
    if (!document)
        return;
    if (const auto& close = GuiHooks().closeDocument)
        close(document);
}

void TAppMainWindow::_ActCloseWindow()
{
    if (!executing())
        return;
    closeCurrentWindowOrDocument();
}

void TAppMainWindow::_ActCloseWindow2()
{
    if (!executing())
        return;
    closeCurrentWindowOrDocument();
}

void TAppMainWindow::_ActNextTab()
{
    IPrevNextTabBar* group = nullptr;
    if (!tabCommandEnabled(group))
        return;
    const int next = group->currentTabIndex() + 1;
    group->setCurrentTabIndex(next >= group->tabCount() ? 0 : next);
}

void TAppMainWindow::_ActPrevTab()
{
    IPrevNextTabBar* group = nullptr;
    if (!tabCommandEnabled(group))
        return;
    const int previous = group->currentTabIndex() - 1;
    group->setCurrentTabIndex(previous < 0 ? group->tabCount() - 1 : previous);
}

void TAppMainWindow::_ActPrevTabWin()
{
    _ActPrevTab();
}

void TAppMainWindow::_ActNextTabWin()
{
    IPrevNextTabBar* group = nullptr;
    if (!tabCommandEnabled(group))
        return;
    const int count = group->tabCount();
    const int current = group->currentTabIndex();
    ++gNextTabWinPresses;
    int target = current + 1 >= count ? 0 : current + 1;
    if (gNextTabWinPresses >= 2) {
        gNextTabWinToggle = true;
    } else {
        // The first press while Control is held goes back to the tab that was
        // current before, so that two presses switch between two tabs.
        if (gNextTabWinToggle && (GetAsyncKeyboardModifiers() & Qt::ControlModifier)) {
            target = group->previousTabIndex();
            if (target < 0)
                target = current - 1 < 0 ? count - 1 : current - 1;
        }
        gNextTabWinToggle = !gNextTabWinToggle;
    }
    if (target >= 0 && target < count) {
        group->setCurrentTabIndex(target);
        return;
    }
    static std::atomic_flag warned = ATOMIC_FLAG_INIT;
    if (!warned.test_and_set())
        qCWarning(LogNoGoZone).noquote() << MakeFunctionLineText("_ActNextTabWin", 684);
}

void TAppMainWindow::_ActWhatsThis()
{
    if (reportState(true))
        QWhatsThis::enterWhatsThisMode();
}

void TAppMainWindow::_ActLockWorkspaceLayout()
{
    bool& locked = GuiGeneralPreferences().lockWorkspaceLayout;
    if (reportState(true, locked ? 1 : 0))
        locked = !locked;
}

void TAppMainWindow::_ActExitApp()
{
    if (!executing())
        return;
    if (const auto& running = GuiHooks().mouseActionsRunning; running && running())
        return;
    if (AppMainWindowClosePopupsExcept(nullptr)) {
        DelayedCall(this, "_ActExitApp", 0);
        return;
    }
    const TExitCommandScope exiting;
    close();
}

void TAppMainWindow::_ActExperienceBoardDialog()
{
    if (!executing())
        return;
    if (const auto& show = GuiHooks().showExperienceBoard)
        show();
}

void TAppMainWindow::_ActDumpShortcutMap()
{
    if (!executing())
        return;
    if (const auto& dump = GuiHooks().dumpShortcutMap) {
        dump();
        return;
    }
    // Without the action layer's dump: the shortcuts of this window's actions.
    for (const QAction* action : findChildren<QAction*>()) {
        if (!action->shortcut().isEmpty())
            qCInfo(LogStartup).noquote() << "Shortcut" << action->shortcut().toString() << action->objectName()
                                         << action->text();
    }
}

void TAppMainWindow::_ActHeapStat()
{
}

void TAppMainWindow::_ActOnlineHelp()
{
    if (!executing())
        return;
    showOnlineHelp();
}

void TAppMainWindow::_ActKeywordFocus()
{
    if (!executing())
        return;
    keywordFocus();
}

void TAppMainWindow::_ActStayOnTop()
{
    if (!reportState(true, gStayOnTop ? 1 : 0))
        return;
    gStayOnTop = !gStayOnTop;
    setWindowFlags(gStayOnTop ? windowFlags() | Qt::WindowStaysOnTopHint : windowFlags() & ~Qt::WindowStaysOnTopHint);
    // Changing the flags hides the window.
    DelayedCall(this, "show", 0);
}

void TAppMainWindow::_ActOpenSpecifiedFileGroup()
{
    if (!executing())
        return;
    if (const auto& open = GuiHooks().openActionPath)
        open(qobject_cast<QAction*>(sender()), 0x40000000u);
}

void TAppMainWindow::_ActOpenSpecifiedProject()
{
    if (!executing())
        return;
    if (const auto& open = GuiHooks().openActionPath)
        open(qobject_cast<QAction*>(sender()), 0x80000000u);
}

void TAppMainWindow::_SystemClipboardUpdated()
{
    const auto& find = GuiHooks().windowAction;
    QAction* action = find ? find(this, QByteArrayLiteral("ActOpenClipboardFiles")) : nullptr;
    if (!action)
        return;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    action->setEnabled(data && data->hasUrls());
}

void TAppMainWindow::_NewWorkspaceSignaled(bool)
{
}

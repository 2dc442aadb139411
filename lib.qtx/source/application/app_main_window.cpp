#include "lib.qtx/source/application/app_main_window.h"

#include "foundation/events/event_type_id.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/scoped_log.h"
#include "foundation/system/run_mode.h"
#include "foundation/tasks/task_scope.h"
#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/input_events.h"
#include "lib.qtx/source/application/input_state.h"
#include "lib.qtx/source/application/window_layout.h"

#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QCloseEvent>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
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

int gExitCommandDepth = 0;

TGuiApplication* Gui()
{
    return TheGuiApplication();
}

QWidget* BringToFront(QWidget* widget, bool activate)
{
    if (!widget)
        return nullptr;
    if (const auto& bring = GuiHooks().bringWindowToFront)
        return bring(widget, activate);
    QWidget* window = widget->window();
    window->show();
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    if (activate)
        window->activateWindow();
    return QApplication::activeModalWidget();
}

bool ClosePopupsExcept(QWidget* except)
{
    if (const auto& close = GuiHooks().closeActivePopups)
        return close(except);
    bool closed = false;
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (popup == except)
            break;
        popup->close();
        closed = true;
    }
    return closed;
}

// The framework's own main window, shown when no main-window layer builds
// the program's: a plain window that starts its procedure by itself.
class TDefaultMainWindow final : public TAppMainWindow
{
public:
    TDefaultMainWindow()
        : TAppMainWindow(nullptr, QStringLiteral("AppMainWindow"), 0)
    {
        setWindowTitle(QApplication::applicationName());
    }

    void initApplicationWindow() override
    {
        TAppMainWindow::initApplicationWindow();
        QTimer::singleShot(0, this, &TAppMainWindow::runStartupProcedure);
    }

    void applyDefaultLayout() override
    {
        if (!testAttribute(Qt::WA_Resized))
            resize(1024, 700);
    }

    void doAfterRestoreLayout(const std::optional<TStartupSetup>& setup) override
    {
        TAppMainWindow::doAfterRestoreLayout(setup);
        // The first layout is in place: a kept error log of the last run is
        // reported now.
        if (TApplication* application = TheApplication())
            application->reportLastSessionErrors();
    }
};

} // namespace

int ExitCommandDepth()
{
    return gExitCommandDepth;
}

TAppMainWindow* CreateApplicationMainWindow()
{
    TAppMainWindow* window = nullptr;
    if (const auto& create = GuiHooks().createMainWindow)
        window = create();
    if (!window)
        window = new TDefaultMainWindow;
    window->initApplicationWindow();
    return window;
}

// --- construction ---

TAppMainWindow::TAppMainWindow(QWidget* parent, const QString& name, uint32_t workspaceOptions)
    : QMainWindow(parent)
    , m_workspaceOptions(workspaceOptions | kAddedWorkspaceOptions)
{
    setObjectName(name);
    setAcceptDrops(true);
    TFontRegistry::create();
    const TGuiHooks& hooks = GuiHooks();
    if (hooks.registerMainWindow)
        hooks.registerMainWindow(this);
    gAppMainWindow = this;
    TGuiApplication* application = Gui();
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
    setPanelCategoryValue(QStringLiteral("Common"), 1000);
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &TAppMainWindow::_SystemClipboardUpdated,
                Qt::QueuedConnection);
    _SystemClipboardUpdated();
}

TAppMainWindow::~TAppMainWindow()
{
    if (gAppMainWindow == this)
        gAppMainWindow = nullptr;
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

ITabGroup* TAppMainWindow::currentFileTabGroup() const
{
    return nullptr;
}

void TAppMainWindow::initApplicationWindow()
{
    const TGuiApplication* application = Gui();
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
    if (TGuiApplication* application = Gui())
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
    if (TApplication* application = TheApplication())
        application->mainWindowQuitRequested = true;
    close();
    endRun();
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
    const TGuiApplication* application = Gui();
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

// --- the workspace's operations ---

void TAppMainWindow::focusWorkspace()
{
    const auto& projectWindow = GuiHooks().projectMainWindow;
    if (QWidget* window = projectWindow ? projectWindow() : nullptr)
        window->setFocus();
}

void TAppMainWindow::keywordFocus()
{
}

void TAppMainWindow::setPanelCategoryValue(const QString&, int)
{
}

// --- events ---

void TAppMainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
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
    QMainWindow::hideEvent(event);
}

void TAppMainWindow::changeEvent(QEvent* event)
{
    const TApplication* application = TheApplication();
    if (event->type() == QEvent::WindowStateChange && application && !application->isQuitting()) {
        const TGuiHooks& hooks = GuiHooks();
        if (hooks.updateWindowAction)
            hooks.updateWindowAction(this, QByteArrayLiteral("ActViewFullScreen"));
        const TGuiApplication* gui = Gui();
        if (gui && gui->captionMenuBarStyle && hooks.updateCaptionButtons)
            hooks.updateCaptionButtons(this);
    }
    QMainWindow::changeEvent(event);
}

void TAppMainWindow::closeEvent(QCloseEvent* event)
{
    TApplication* application = TheApplication();
    const bool ending = !application || application->isQuitting() || application->mainWindowQuitRequested;
    if (!ending && !application->canQuit(true)) {
        event->ignore();
        return;
    }
    // The next start restores the layout the window has now.
    if (isVisible()) {
        if (IWindowLayout* layout = resetLastGeneralWindowLayout())
            layout->record(this);
    }
    event->accept();
    if (!ending)
        endRun();
}

void TAppMainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TAppMainWindow::dropEvent(QDropEvent* event)
{
    if (dropMimeData(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

bool TAppMainWindow::focusNextPrevChild(bool next)
{
    const auto& projectWindow = GuiHooks().projectMainWindow;
    if (QWidget* window = projectWindow ? projectWindow() : nullptr) {
        window->setFocus();
        return true;
    }
    return QMainWindow::focusNextPrevChild(next);
}

// --- commands ---

bool TAppMainWindow::reportState(bool enabled, uint8_t checked)
{
    const auto& report = GuiHooks().reportActionState;
    return report ? report(this, enabled, checked) : enabled;
}

bool TAppMainWindow::tabCommandEnabled(ITabGroup*& group)
{
    group = currentFileTabGroup();
    return reportState(group && group->count() > 1);
}

void TAppMainWindow::_ActFocusOnWorkspace()
{
    BringToFront(gAppMainWindow, true);
    focusWorkspace();
}

void TAppMainWindow::_ActOpenClipboardFiles()
{
    if (const auto& open = GuiHooks().openClipboardFiles)
        open();
}

void TAppMainWindow::_ActToggleRibbonFolding()
{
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
    ITabGroup* group = currentFileTabGroup();
    if (!group || group->count() == 0)
        return;
    QObject* document = group->documentAt(group->currentIndex());
    if (!document)
        return;
    if (const auto& close = GuiHooks().closeDocument)
        close(document);
}

void TAppMainWindow::_ActCloseWindow()
{
    closeCurrentWindowOrDocument();
}

void TAppMainWindow::_ActCloseWindow2()
{
    closeCurrentWindowOrDocument();
}

void TAppMainWindow::_ActNextTab()
{
    ITabGroup* group = nullptr;
    if (!tabCommandEnabled(group))
        return;
    const int next = group->currentIndex() + 1;
    group->setCurrentIndex(next >= group->count() ? 0 : next);
}

void TAppMainWindow::_ActPrevTab()
{
    ITabGroup* group = nullptr;
    if (!tabCommandEnabled(group))
        return;
    const int previous = group->currentIndex() - 1;
    group->setCurrentIndex(previous < 0 ? group->count() - 1 : previous);
}

void TAppMainWindow::_ActPrevTabWin()
{
    _ActPrevTab();
}

void TAppMainWindow::_ActNextTabWin()
{
    ITabGroup* group = nullptr;
    if (!tabCommandEnabled(group))
        return;
    const int count = group->count();
    const int current = group->currentIndex();
    ++gNextTabWinPresses;
    int target = current + 1 >= count ? 0 : current + 1;
    if (gNextTabWinPresses >= 2) {
        gNextTabWinToggle = true;
    } else {
        // The first press while Control is held goes back to the tab that was
        // current before, so that two presses switch between two tabs.
        if (gNextTabWinToggle && (GetAsyncKeyboardModifiers() & Qt::ControlModifier)) {
            target = group->previousIndex();
            if (target < 0)
                target = current - 1 < 0 ? count - 1 : current - 1;
        }
        gNextTabWinToggle = !gNextTabWinToggle;
    }
    if (target >= 0 && target < count) {
        group->setCurrentIndex(target);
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
    if (const auto& running = GuiHooks().mouseActionsRunning; running && running())
        return;
    if (ClosePopupsExcept(nullptr)) {
        DelayedCall(this, "_ActExitApp", 0);
        return;
    }
    ++gExitCommandDepth;
    close();
    --gExitCommandDepth;
}

void TAppMainWindow::_ActExperienceBoardDialog()
{
    if (const auto& show = GuiHooks().showExperienceBoard)
        show();
}

void TAppMainWindow::_ActDumpShortcutMap()
{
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
    showOnlineHelp();
}

void TAppMainWindow::_ActKeywordFocus()
{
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
    if (const auto& open = GuiHooks().openActionPath)
        open(qobject_cast<QAction*>(sender()), 0x40000000u);
}

void TAppMainWindow::_ActOpenSpecifiedProject()
{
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

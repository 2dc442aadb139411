#include "lib.qtx/source/docking/main_window.h"

#include "lib.qtx/source/docking/command_bar.h"
#include "lib.qtx/source/docking/main_window_hooks.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_informer.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/exit_command.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/top_level_windows.h"
#include "lib.qtx/source/style/menus/menu_actions.h"
#include "lib.qtx/source/style/menus/menu.h"
#include "lib.qtx/source/style/menus/menu_and_bar_builder.h"
#include "lib.qtx/source/widgets/folder_preferences.h"

#include <QtCore/QDataStream>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// Qt's saveGeometry record starts with this magic number.
constexpr quint32 kMainWindowGeometryMagic = 0x1D9D0CB;

int gMainWindowClosingDepth = 0;
IMainWindowApplication* gMainWindowApplicationStandIn = nullptr;

QList<TMainWindow*>& MainWindowTopList()
{
    static QList<TMainWindow*> windows;
    return windows;
}

// The application object's side of the close protocol.
class TMainWindowApplicationObject final : public IMainWindowApplication
{
public:
    explicit TMainWindowApplicationObject(TApplication* application)
        : m_application(application)
    {
    }
    bool mayCloseMainWindow() override { return m_application->canQuit(true); }
    bool hasPendingQuit() const override { return m_application->mainWindowQuitRequested; }
    void initiateIrreversibleQuitting() override { m_application->initiateIrreversibleQuitting(); }
    bool isQuitting() const override { return m_application->isQuitting(); }
    bool isForcedQuit() const override { return false; }
    int exitRequestDepth() const override { return ExitCommandDepth(); }
    void beforeQuit() override {}
    void afterClose() override {}

private:
    TApplication* m_application;
};

QByteArray MainWindowKeyOf(const QByteArray& windowName)
{
    return windowName.contains("window") ? windowName : QByteArrayLiteral("window_") + windowName;
}

QWidget* MainWindowOfApplication()
{
    return ActionsMainWindow();
}

int MainWindowScreenNumber(const QWidget* window)
{
    const QScreen* screen = window->screen();
    return screen ? int(QGuiApplication::screens().indexOf(const_cast<QScreen*>(screen))) : -1;
}

QRect MainWindowScreenArea(const QWidget* window)
{
    const QScreen* screen = QGuiApplication::screenAt(window->frameGeometry().center());
    if (!screen)
        screen = window->screen();
    return screen ? screen->availableGeometry() : QRect();
}

void MainWindowAddObjectTreeItems(QTreeWidgetItem* parent, const QObject* object)
{
    for (const QObject* child : object->children()) {
        auto* item = new QTreeWidgetItem(parent, {QString::fromLatin1(child->metaObject()->className()),
                                                  child->objectName()});
        MainWindowAddObjectTreeItems(item, child);
    }
}

} // namespace

// --- hooks ---

TMainWindowHooks& MainWindowHooks()
{
    static TMainWindowHooks hooks;
    return hooks;
}

int MainWindowClosingDepth()
{
    return gMainWindowClosingDepth;
}

IMainWindowApplication* MainWindowApplication()
{
    if (gMainWindowApplicationStandIn)
        return gMainWindowApplicationStandIn;
    static TApplication* wrapped = nullptr;
    static std::unique_ptr<TMainWindowApplicationObject> object;
    TApplication* application = TheApplication();
    if (!application)
        return nullptr;
    if (wrapped != application) {
        object = std::make_unique<TMainWindowApplicationObject>(application);
        wrapped = application;
    }
    return object.get();
}

void SetMainWindowApplication(IMainWindowApplication* application)
{
    gMainWindowApplicationStandIn = application;
}

int ScreenNumberOfGeometry(const QByteArray& geometry)
{
    if (geometry.size() < 4)
        return -1;
    QDataStream stream(geometry);
    stream.setVersion(7);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    stream >> magic >> major >> minor;
    if (magic != kMainWindowGeometryMagic || major > 2)
        return -1;
    QRect frame;
    QRect normal;
    qint32 screen = -1;
    stream >> frame >> normal >> screen;
    return stream.status() == QDataStream::Ok ? screen : -1;
}

// --- free functions ---

const QList<TMainWindow*>& TopWindowList()
{
    return MainWindowTopList();
}

void ActivateWindowAction()
{
    if (QWidget* window = MainWindowOfApplication())
        DelayedCall(window, "_ActActivateWindow", 1);
}

void ConnectHelpButton(QWidget* window, QAbstractButton* button)
{
    if (window && button)
        QObject::connect(button, SIGNAL(clicked()), window, SLOT(_Help()));
}

void BringToFront(QWidget* window, bool activate)
{
    if (!window)
        return;
    if (const auto& bring = GuiHooks().bringWindowToFront) {
        bring(window, activate);
        return;
    }
    QWidget* top = window->window();
    top->show();
    if (top->isMinimized())
        top->showNormal();
    top->raise();
    if (activate)
        top->activateWindow();
}

// --- construction ---

TMainWindow::TMainWindow(QWidget* parent, const QByteArray& registryName, int registryOption, Qt::WindowFlags flags,
                         const QString& title, const QByteArray& windowName, const QByteArray& menuBarKey,
                         int builderOption)
    : QMainWindow(parent, flags)
    , m_builder(this, registryName, registryOption, TMenuCommandBarBuilder::TMenuReference{menuBarKey, 3},
                builderOption, QIcon())
    , m_windowName(windowName)
    , m_windowKey(MainWindowKeyOf(windowName))
    , m_title(title)
{
    setTopWindowTag(this, true);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setObjectName(QStringLiteral("TMainWindowClass"));
    resize(674, 337);
    setWindowTitle(title);
    setDockOptions({});
    setDocumentMode(true);
    setAttribute(Qt::WA_DeleteOnClose);
    MainWindowTopList().prepend(this);
}

TMainWindow::~TMainWindow()
{
    MainWindowTopList().removeAll(this);
}

// --- virtual operations ---

QAction* TMainWindow::MainWindowAction() const
{
    return nullptr;
}

QObject* TMainWindow::ForwardTarget(const TCommandDescriptor*, const QVariant&)
{
    return this;
}

QString TMainWindow::HelpPageName(bool withExtension, QByteArray* latin1) const
{
    QString name = QString::fromLatin1(m_windowKey);
    if (withExtension && !name.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
        name += QLatin1String(".html");
    if (latin1)
        *latin1 = name.toLatin1();
    return name;
}

void TMainWindow::PopupMenuAt(const QPoint&)
{
}

void TMainWindow::PopupAlternateMenuAt(const QPoint&)
{
}

void TMainWindow::ConnectMenu(QMenu* menu, const QByteArray& menuKey)
{
    if (!menu || menuKey.isEmpty())
        return;
    if (menuKey == m_fileMenuKey)
        connect(menu, &QMenu::aboutToShow, this, &TMainWindow::_UpdateFileMenu);
    else if (menuKey == m_projectMenuKey)
        connect(menu, &QMenu::aboutToShow, this, &TMainWindow::_UpdateProjectMenu);
}

QObject* TMainWindow::AuxiliaryObject() const
{
    return nullptr;
}

void TMainWindow::WriteInnerStateExtras(TArchiveSerializer&, const QByteArray&) const
{
}

bool TMainWindow::ReadInnerStateExtras(TArchiveDeserializer&, const QByteArray&)
{
    return false;
}

void TMainWindow::ActivationChanged(bool)
{
}

// --- inner state ---

TWindowInnerState TMainWindow::SaveInnerState() const
{
    TWindowInnerState state;
    QDataStream stream(&state.bytes, QIODevice::WriteOnly);
    qint32 flags = 0;
    if (isMinimized())
        flags |= kStateMinimized;
    if (isMaximized())
        flags |= kStateMaximized;
    if (isFullScreen())
        flags |= kStateFullScreen;
    stream << flags << MainWindowScreenArea(this) << saveGeometry() << saveState(0);
    // The in-memory writer cannot fail; a finished, non-empty archive is
    // what "no error" means here.
    TArchiveSerializer writer(0, QByteArrayLiteral("innerStates"));
    WriteInnerStateExtras(writer, m_windowName);
    const QByteArray archive = writer.data();
    if (!archive.isEmpty())
        stream << archive;
    return state;
}

bool TMainWindow::RestoreInnerState(const TWindowInnerState& state, bool* matchesScreen, bool checkScreen)
{
    if (matchesScreen)
        *matchesScreen = false;
    const bool wasFullScreen = isFullScreen();
    const bool wasMaximized = isMaximized();

    QDataStream stream(state.bytes);
    stream.setVersion(state.version);
    qint32 flags = 0;
    QRect screenArea;
    QByteArray geometry;
    stream >> flags >> screenArea >> geometry;
    // A record cut short leaves the window as it is.
    if (stream.status() != QDataStream::Ok)
        return false;

    const bool shown = isVisible() || (parentWidget() && parentWidget()->isVisible());
    if (checkScreen && shown && (flags & (kStateMaximized | kStateFullScreen))) {
        const int screen = ScreenNumberOfGeometry(geometry);
        // A maximized window moves to another screen only from the normal state.
        if (screen >= 0 && screen != MainWindowScreenNumber(this))
            showNormal();
    }
    if (isFullScreen() && !(flags & kStateFullScreen))
        showMaximized();
    bool restored = restoreGeometry(geometry);
    if ((flags & kStateFullScreen) && !MainWindowHooks().keepFullScreen)
        showMaximized();

    QByteArray dockState;
    stream >> dockState;
    restored = stream.status() == QDataStream::Ok && restoreState(dockState, 0) && restored;

    if (stream.status() == QDataStream::Ok && !stream.atEnd()) {
        QByteArray archive;
        stream >> archive;
        if (stream.status() == QDataStream::Ok && !archive.isEmpty()) {
            TArchiveDeserializer reader(0, archive, false, false);
            if (reader.valid())
                (void)ReadInnerStateExtras(reader, m_windowName);
        }
    }

    if (matchesScreen) {
        const QScreen* screen = this->screen();
        const bool sameScreen = screen && screenArea == screen->availableGeometry();
        const bool sameState = (wasFullScreen && isFullScreen())
                               || (wasMaximized && !wasFullScreen && isMaximized() && !isFullScreen());
        *matchesScreen = sameScreen && sameState;
    }
    return restored;
}

// --- command bars ---

void TMainWindow::sortCommandBars()
{
    const TActionInformer& informer = ActionInformer();
    std::stable_sort(m_commandBars.begin(), m_commandBars.end(), [&informer](TCommandBar* a, TCommandBar* b) {
        if (a->kind() != b->kind())
            return a->kind() < b->kind();
        const QString titleA = informer.categoryTitle(uint32_t(a->group()), a->index());
        const QString titleB = informer.categoryTitle(uint32_t(b->group()), b->index());
        return titleA.compare(titleB, Qt::CaseInsensitive) < 0;
    });
}

void TMainWindow::AddCommandBar(TCommandBar* bar)
{
    if (!bar)
        return;
    addToolBar(bar);
    if (!m_commandBars.contains(bar)) {
        m_commandBars.append(bar);
        sortCommandBars();
    }
}

void TMainWindow::AddCommandBar(TCommandBar* bar, Qt::ToolBarArea area)
{
    if (!bar)
        return;
    addToolBar(area, bar);
    if (!m_commandBars.contains(bar)) {
        m_commandBars.append(bar);
        sortCommandBars();
    }
}

bool TMainWindow::RemoveCommandBar(TCommandBar* bar)
{
    if (!bar || !m_commandBars.contains(bar))
        return true;
    removeToolBar(bar);
    m_commandBars.removeAll(bar);
    return false;
}

const TCommandDescriptor* TMainWindow::SenderActionDescriptor() const
{
    const TActionRegistry* registry = actionRegistry();
    const TAction* action = registry ? registry->actionOf(sender()) : nullptr;
    return action ? action->descriptor() : nullptr;
}

// --- AControllableParameterProxy ---

void TMainWindow::setParameterValue(const TControllableParameter&, double, int)
{
}

void TMainWindow::triggerParameter(const TControllableParameter&)
{
}

double TMainWindow::parameterValue(const TControllableParameter&) const
{
    return 0.0;
}

// --- slots ---

void TMainWindow::_SetBestFocus()
{
    setFocus(Qt::ActiveWindowFocusReason);
}

bool TMainWindow::reportCommandState(bool enabled, uint8_t checked) const
{
    return TActionRegistry::reportActionState(actionRegistry(), enabled, checked);
}

void TMainWindow::_ActActivateMainWindow()
{
    QWidget* mainWindow = MainWindowOfApplication();
    const bool active = mainWindow && mainWindow == QApplication::activeWindow();
    if (reportCommandState(true, active ? 1 : 0) && mainWindow)
        BringToFront(mainWindow, true);
}

void TMainWindow::_ActivateWindow()
{
    BringToFront(this, true);
}

void TMainWindow::_ActSaveGlobalDefaultLayout()
{
    // Command handlers also answer the registry's update passes.
    if (!reportCommandState(true))
        return;
    if (const auto& save = MainWindowHooks().saveGlobalDefaultLayout)
        save();
}

void TMainWindow::_ActExploreMultiLayoutPresets()
{
    if (!reportCommandState(true))
        return;
    if (const auto& explore = MainWindowHooks().exploreLayoutPresets)
        explore();
}

QMenu* TMainWindow::findMenu(const QByteArray& key) const
{
    if (key.isEmpty())
        return nullptr;
    const QString name = QString::fromLatin1(key);
    const QString tail = QLatin1Char('/') + name;
    for (QMenu* menu : findChildren<QMenu*>()) {
        const QString objectName = menu->objectName();
        if (objectName == name || objectName.endsWith(tail))
            return menu;
    }
    return nullptr;
}

int TMainWindow::_UpdateFileMenu()
{
    if (m_windowName != "AppMainWindow")
        return 0;
    QMenu* menu = findMenu(m_fileMenuKey);
    const TMainWindowHooks& hooks = MainWindowHooks();
    if (!menu || !hooks.fillRecentFiles)
        return 0;
    return hooks.fillRecentFiles(menu, actionRegistry(), hooks.fullRecentLists ? INT_MAX : -1);
}

int TMainWindow::_UpdateProjectMenu()
{
    QMenu* menu = nullptr;
    if (m_projectMenuKey.contains("SubMenuProject")) {
        if (QMenu* fileMenu = findMenu(m_fileMenuKey)) {
            const QString name = QString::fromLatin1(m_projectMenuKey);
            const QString tail = QLatin1Char('/') + name;
            for (QMenu* child : fileMenu->findChildren<QMenu*>()) {
                if (child->objectName() == name || child->objectName().endsWith(tail)) {
                    menu = child;
                    break;
                }
            }
        }
    } else {
        menu = findMenu(m_projectMenuKey);
    }
    const TMainWindowHooks& hooks = MainWindowHooks();
    if (!menu || !hooks.fillRecentProjects)
        return 0;
    return hooks.fillRecentProjects(menu, actionRegistry(), QByteArrayLiteral("Project"));
}

void TMainWindow::_ActActivateWindow()
{
    if (!reportCommandState(true))
        return;
    BringToFront(this, true);
}

void TMainWindow::_ActAbout()
{
    if (!reportCommandState(true))
        return;
    if (TGuiApplication* application = TheGuiApplication())
        application->showAboutWindow();
}

void TMainWindow::_ActFolderPref(int)
{
    if (!reportCommandState(true))
        return;
    // The dialog opens on its first page; it takes no page.
    ShowFolderPreferencesDialog(this);
}

void TMainWindow::_Help(int)
{
    if (!reportCommandState(true))
        return;
    const TGuiApplication* application = TheGuiApplication();
    if (!application || !application->helpAssistant())
        return;
    if (const auto& show = GuiHooks().showHelp)
        show(HelpPageName(false));
}

void TMainWindow::_ActCheckHelpLink()
{
    if (!reportCommandState(true))
        return;
    if (const auto& check = MainWindowHooks().checkHelpLinks)
        check();
}

void TMainWindow::_ActCallDevelopmentFunction1()
{
}

void TMainWindow::_ActCallDevelopmentFunction2()
{
}

void TMainWindow::_ActCallDevelopmentFunction3()
{
}

void TMainWindow::_ActDumpObjectStructure()
{
    if (!reportCommandState(true))
        return;
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->resize(600, 400);
    auto* tree = new QTreeWidget(dialog);
    tree->setHeaderLabels({QStringLiteral("Class"), QStringLiteral("Name")});
    tree->setColumnWidth(0, 200);
    auto* root = new QTreeWidgetItem(tree, {QString::fromLatin1(metaObject()->className()), objectName()});
    MainWindowAddObjectTreeItems(root, this);
    root->setExpanded(true);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(tree);
    dialog->show();
}

void TMainWindow::_ActDumpLayoutStructure()
{
    if (!reportCommandState(true))
        return;
    if (const auto& dump = MainWindowHooks().showLayoutDump)
        dump(this);
}

void TMainWindow::_ActHelpAboutCurrentWindow()
{
    _Help(0);
}

void TMainWindow::_ActHelpAboutWindow(int value)
{
    if (!reportCommandState(true))
        return;
    _Help(value);
}

int TMainWindow::_MenuInsertPoint(TMenuAndBarBuilderHelper* helper)
{
    if (!helper)
        return 0;
    // Filling the customisation tree adds no entries of its own.
    if (helper->commandKey == "ActShowCommandBar" && !helper->customizeNode) {
        QWidget* target = helper->menu ? static_cast<QWidget*>(helper->menu) : helper->toolBar;
        if (target) {
            bool addedBefore = false;
            for (const int kind : {TCommandBar::kMenuKind, TCommandBar::kToolWindowKind, TCommandBar::kCustomKind}) {
                bool addedNow = false;
                for (TCommandBar* bar : std::as_const(m_commandBars)) {
                    if (bar->kind() != kind)
                        continue;
                    if (addedBefore && !addedNow)
                        AddSeparator(target);
                    target->addAction(bar->toggleViewAction());
                    addedNow = true;
                }
                addedBefore = addedBefore || addedNow;
            }
        }
        return int(m_commandBars.size());
    }
    if (helper->commandKey == "ActApplyMultiLayout") {
        const TMainWindowHooks& hooks = MainWindowHooks();
        if (!hooks.multiLayoutPresets || !hooks.fillLayoutPresets)
            return 0;
        return hooks.fillLayoutPresets(helper, actionRegistry());
    }
    return 0;
}

bool TMainWindow::_WantedFiles(EFileAction, EDocType, const TPathVector&)
{
    return false;
}

void TMainWindow::_ForwardActionSimple()
{
    ForwardAction(actionRegistry(), sender(), true, [this](TAction* action, const QVariant& data) {
        return ForwardTarget(action->descriptor(), data);
    });
}

void TMainWindow::_ForwardAction()
{
    ForwardAction(actionRegistry(), sender(), false, [this](TAction* action, const QVariant& data) {
        return ForwardTarget(action->descriptor(), data);
    });
}

// --- events ---

bool TMainWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        // The floating frames of the window come up with it.
        for (QObject* child : children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (widget && widget->isWindow() && widget->isVisible() && !widget->isMinimized())
                widget->raise();
        }
        break;
    case QEvent::NonClientAreaMouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto& closePopups = GuiHooks().closeActivePopups;
        if (mouse->button() == Qt::LeftButton && closePopups && closePopups(nullptr))
            event->setAccepted(false);
        break;
    }
    default:
        break;
    }
    return QMainWindow::event(event);
}

void TMainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange) {
        const bool active = isActiveWindow();
        ActivationChanged(active);
        if (active && this != MainWindowOfApplication()) {
            QList<TMainWindow*>& windows = MainWindowTopList();
            windows.removeAll(this);
            windows.prepend(this);
        }
    }
    QMainWindow::changeEvent(event);
}

bool TMainWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    if (m_customFrameHandler && m_customFrameHandler->nativeEvent(eventType, message, result))
        return true;
    return QMainWindow::nativeEvent(eventType, message, result);
}

namespace {

// Another visible parentless window that ends the run when it closes keeps
// the application going after this one closes.
bool MainWindowOtherQuittingWindowShown(const QWidget* except)
{
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget == except || widget->parentWidget() || !widget->isWindow())
            continue;
        const Qt::WindowType type = widget->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
            continue;
        if (widget->isVisible() && !widget->isMinimized() && widget->testAttribute(Qt::WA_QuitOnClose))
            return true;
    }
    return false;
}

class TMainWindowClosingScope
{
public:
    TMainWindowClosingScope() { ++gMainWindowClosingDepth; }
    ~TMainWindowClosingScope() { --gMainWindowClosingDepth; }
    TMainWindowClosingScope(const TMainWindowClosingScope&) = delete;
    TMainWindowClosingScope& operator=(const TMainWindowClosingScope&) = delete;
};

} // namespace

void TMainWindow::closeEvent(QCloseEvent* event)
{
    IMainWindowApplication* application = MainWindowApplication();
    if (!application || gMainWindowClosingDepth > 0) {
        QMainWindow::closeEvent(event);
        return;
    }
    const bool fromExit = application->exitRequestDepth() > 0;
    if (!fromExit) {
        if (!testAttribute(Qt::WA_QuitOnClose) || !isWindow() || MainWindowOtherQuittingWindowShown(this)) {
            QMainWindow::closeEvent(event);
            return;
        }
    }
    if (!application->mayCloseMainWindow()) {
        event->ignore();
        return;
    }
    const TMainWindowClosingScope closing;
    if (application->hasPendingQuit())
        application->initiateIrreversibleQuitting();
    TMainWindowHooks& hooks = MainWindowHooks();
    if (!application->isForcedQuit() && !application->isQuitting()) {
        const bool saved = !hooks.saveAll || hooks.saveAll(this, fromExit ? 4 : 3);
        if (!saved) {
            if (hooks.withdrawCloseRequests)
                hooks.withdrawCloseRequests();
            event->ignore();
            return;
        }
    }
    if (application->isQuitting()) {
        if (!application->isForcedQuit() && !hooks.noLayoutAtExit && hooks.recordGlobalLayout)
            hooks.recordGlobalLayout();
        application->beforeQuit();
        if (hooks.closeAllWorkspaces)
            hooks.closeAllWorkspaces(this);
        application->afterClose();
        event->accept();
        if (QWidget* kept = hooks.keptDialog.data()) {
            hooks.keptDialog.clear();
            delete kept;
        }
    }
    QMainWindow::closeEvent(event);
}

#include "lib.qtx/source/application/gui_application.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/scoped_log.h"
#include "foundation/paths/path.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/system/elapsed_time.h"
#include "foundation/system/run_mode.h"
#include "foundation/tasks/main_thread_message.h"
#include "lib.qtx/source/application/app_settings.h"
#include "lib.qtx/source/application/background_tasks.h"
#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/framework_tables.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/input_state.h"
#include "lib.qtx/source/application/preferred_answers.h"
#include "lib.qtx/source/application/temp_messages.h"
#include "lib.qtx/source/application/wait_cursor.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtCore/QTimerEvent>
#include <QtGui/QClipboard>
#include <QtGui/QFileOpenEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPixmapCache>
#include <QtGui/QScreen>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QWhatsThis>

#include <atomic>
#include <limits>
#include <utility>

namespace {

std::atomic<TGuiApplication*> gGuiApplication{nullptr};

constexpr int kDefaultColorScheme = 2;
constexpr int kPostponedCommandLineMs = 50;

struct TStartupValues
{
    bool developerUi = false;
    int tabSelection = 0;
    QString betaHelp;
    int colorScheme = kDefaultColorScheme;
};

TStartupValues& StartupValues()
{
    static TStartupValues values;
    return values;
}

class TAutoSetting_GuiGenPref final : public TAutoSetting
{
public:
    TAutoSetting_GuiGenPref()
        : TAutoSetting(102, "GuiGenPref", 7)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        TGuiGeneralPreferences& values = GuiGeneralPreferences();
        values.autoOpenSystemFileSelectorOnSaveAs = reader.readBool(false, "AutoOpenSystemFileSelectorOnSaveAs");
        values.autoHideTopLevelWindows = reader.readBool(true, "AutoHideTopLevelWindows");
        values.lockWorkspaceLayout = reader.readBool(false, "LockWorkspaceLayout");
    }

    void write(TArchiveSerializer& writer) override
    {
        const TGuiGeneralPreferences& values = GuiGeneralPreferences();
        writer.writeBool(values.autoOpenSystemFileSelectorOnSaveAs, "AutoOpenSystemFileSelectorOnSaveAs");
        writer.writeBool(values.autoHideTopLevelWindows, "AutoHideTopLevelWindows");
        writer.writeBool(values.lockWorkspaceLayout, "LockWorkspaceLayout");
    }
};

class TAutoSetting_FileHistory final : public TAutoSetting
{
public:
    TAutoSetting_FileHistory()
        : TAutoSetting(102, "FileHistory", 7)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        TFileHistorySettings& values = FileHistorySettings();
        values.lruMax = reader.readInt(10, "lruMax");
        values.lruMaxEx = reader.readInt(100, "lruMaxEx");
        values.nRecentFolders = reader.readInt(20, "nRecentFolders");
        if (const auto& load = GuiHooks().loadRecentFolders)
            load();
    }

    void write(TArchiveSerializer& writer) override
    {
        const TFileHistorySettings& values = FileHistorySettings();
        writer.writeInt(values.lruMax, "lruMax");
        writer.writeInt(values.lruMaxEx, "lruMaxEx");
        writer.writeInt(values.nRecentFolders, "nRecentFolders");
    }
};

TAutoSetting_GuiGenPref gGuiGenPrefGroup;
TAutoSetting_FileHistory gFileHistoryGroup;

bool MasterTimerTicking()
{
    const TGuiApplication* application = gGuiApplication.load();
    return application && const_cast<TGuiApplication*>(application)->masterTimer().isTicking();
}

// Whether the menu holds, at any depth, an enabled command.
bool HoldsEnabledCommand(const QMenu* menu)
{
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (const QMenu* sub = action->menu()) {
            if (HoldsEnabledCommand(sub))
                return true;
            continue;
        }
        if (action->isEnabled())
            return true;
    }
    return false;
}

} // namespace

// --- process-wide values ---

int ScreenClassForWidth(int width)
{
    return width < 1920 ? 2 : width < 2560 ? 3 : 4;
}

bool DeveloperUi()
{
    return StartupValues().developerUi;
}

int TabSelectionMode()
{
    return StartupValues().tabSelection;
}

const QString& BetaHelpText()
{
    return StartupValues().betaHelp;
}

int ActiveColorSchemeId()
{
    return StartupValues().colorScheme;
}

TGuiGeneralPreferences& GuiGeneralPreferences()
{
    static TGuiGeneralPreferences values;
    return values;
}

TFileHistorySettings& FileHistorySettings()
{
    static TFileHistorySettings values;
    return values;
}

TGuiApplication* TheGuiApplication()
{
    return gGuiApplication.load(std::memory_order_acquire);
}

// --- master timer ---

void TApplicationMasterTimer::tickNow()
{
    ++m_tickDepth;
    tickUrgentOnly();
    --m_tickDepth;
}

void TApplicationMasterTimer::timerEvent(QTimerEvent* event)
{
    ++m_tickDepth;
    TMasterTimer::timerEvent(event);
    --m_tickDepth;
}

void TApplicationMasterTimer::customEvent(QEvent* event)
{
    ++m_tickDepth;
    TMasterTimer::customEvent(event);
    --m_tickDepth;
}

// --- construction ---

TGuiApplication::TGuiApplication(const TStartupOptions& options, int& argc, char** argv)
    : TApplication(options, argc, argv)
    , m_screenClass(std::numeric_limits<int>::max())
{
    const TScopedLogMarker marker(LogStartup(), "TGuiApplication ctor");
    QPixmapCache::setCacheLimit(1000000);
    gGuiApplication.store(this, std::memory_order_release);
    SetMasterTimerTickingQuery(&MasterTimerTicking);

    readStartupSettings();
    if (const auto& select = GuiHooks().selectColorScheme)
        select(StartupValues().colorScheme);

    if (const auto& create = GuiHooks().createStandardCursors)
        m_standardCursors = create();
    if (const auto& create = GuiHooks().createWindowManager)
        m_windowManager = create(this);

    if (options.projectFactory)
        m_project = options.projectFactory(this);
    if (const auto& create = GuiHooks().createDocumentManager)
        m_documentManager = create(m_project, !options.noFileHistory);

    connect(this, &TApplication::signalAboutToQuit_0, this, [this] { m_masterTimer.stop(); });

    m_backgroundTasks = std::make_unique<TBackgroundTaskListModel>(
        [this](int rate) -> TSubject<void()>& { return m_masterTimer.rateGroup(rate); });
    m_backgroundTasks->setFinishNotifier([this](int seconds, int flags) { onLongTaskFinished(seconds, flags); });
    connect(m_backgroundTasks.get(), &TBackgroundTaskListModel::signalAttentionableTaskController, this,
            &TGuiApplication::_NewVisibleTaskController);
    connect(m_backgroundTasks.get(), &TBackgroundTaskListModel::signalNoMoreAttentionableTaskController, this,
            &TGuiApplication::_NoMoreVisibleTaskController);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_screenClass = ScreenClassForWidth(screen->availableGeometry().width());

    m_secondTick = m_masterTimer.rateGroup(1).observe<&TGuiApplication::onSecondTick>(this);
    m_tenthSecondTick = m_masterTimer.rateGroup(10).observe<&TGuiApplication::onTenthSecondTick>(this);
    m_periodicTick = m_masterTimer.rateGroup(100).observe<&TGuiApplication::onPeriodicTick>(this);
}

TGuiApplication::~TGuiApplication()
{
    const TScopedLogMarker marker(LogQuitting(), "~TGuiApplication");
    m_backgroundTasks.reset();
    m_periodicTick.disconnect();
    m_tenthSecondTick.disconnect();
    m_secondTick.disconnect();
    m_documentManager.reset();
    SetMasterTimerTickingQuery(nullptr);
    gGuiApplication.store(nullptr, std::memory_order_release);
    m_themeChangeCallbacks.clear();
    m_themeChangedCallbacks.clear();
    m_resizeStack.clear();
    m_standardCursors.reset();
}

void TGuiApplication::readStartupSettings()
{
    TStartupValues& values = StartupValues();
    // During an acceptance test the user's own start-up file keeps the theme.
    QSettings* themeFile = !acceptanceTestingId().isEmpty() && appSettings() ? appSettings()->userStartup : nullptr;
    const QVariant theme = themeFile ? themeFile->value(QStringLiteral("ThemeId"), kDefaultColorScheme)
                                     : startupValue(QStringLiteral("ThemeId"), kDefaultColorScheme);
    values.colorScheme = theme.toInt() == 1 ? 0 : theme.toInt();
    values.developerUi = startupValue(QStringLiteral("DeveloperUi"), false).toBool();
    values.tabSelection = startupValue(QStringLiteral("TabSelection"), 0).toInt();
    values.betaHelp = startupValue(QStringLiteral("BetaHelp")).toString();
    if (startupValue(QStringLiteral("NoStartupDialog")).toInt() == 1)
        m_openedBySystem = true;
}

void TGuiApplication::PostCtorInit()
{
    const TScopedLogMarker marker(LogStartup(), "TGuiApplication::PostCtorInit");
    TApplication::PostCtorInit();
    const TGuiHooks& hooks = GuiHooks();
    if (IsRegularRun()) {
        if (hooks.loadFileHistory)
            hooks.loadFileHistory();
        if (hooks.registerFrameworkActions)
            hooks.registerFrameworkActions();
        if (hooks.registerMenuTable)
            hooks.registerMenuTable(kFrameworkMenus);
        if (options().installApplicationStyle && hooks.installApplicationStyle)
            hooks.installApplicationStyle();
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            connect(clipboard, &QClipboard::dataChanged, this, &TGuiApplication::_SystemClipboardUpdated_HL,
                    Qt::QueuedConnection);
    }
    if (hooks.createHelpAssistant)
        hooks.createHelpAssistant();
    connect(this, &QGuiApplication::focusWindowChanged, this, &TGuiApplication::rememberFocusWindow);
}

void TGuiApplication::rememberFocusWindow(QWindow* window)
{
    if (window)
        m_lastFocusWindow = window;
}

void TGuiApplication::PreDtorDeinit()
{
    const TScopedLogMarker marker(LogQuitting(), "TGuiApplication::PreDtorDeinit");
    const TGuiHooks& hooks = GuiHooks();
    if (hooks.storeFileHistory)
        hooks.storeFileHistory();
    TApplication::PreDtorDeinit();
    m_helpAssistant.reset();
    if (hooks.closeToolWindows)
        hooks.closeToolWindows();
    m_windowManager.reset();
}

// --- running state ---

void TGuiApplication::startRunning()
{
    if (m_running)
        return;
    m_running = true;
    m_masterTimer.start();
}

void TGuiApplication::notifyGeneralWindowLayout(bool ended)
{
    if (!ended) {
        ++m_generalLayoutCounter;
        return;
    }
    if (m_generalLayoutCounter > 0 && --m_generalLayoutCounter == 0)
        emit signalGeneralWindowLayoutEnded();
}

// --- options ---

int TGuiApplication::maskCommandFeatures(int bits) const
{
    if (!commandFeatureB)
        bits &= ~0x10;
    if (!commandFeatureA)
        bits &= ~0x8;
    if (!commandFeatureC)
        bits &= ~0x1;
    if (!commandFeatureD)
        bits &= ~0x2;
    return bits;
}

int TGuiApplication::maskShortcutFeatures(int bits) const
{
    if (!commandFeatureB)
        bits &= ~0x4;
    if (!commandFeatureA)
        bits &= ~0x2;
    if (!commandFeatureE)
        bits &= ~0x10;
    return bits;
}

// --- themes, dialogs, progress ---

void TGuiApplication::addThemeChangeCallback(std::function<void()> callback)
{
    m_themeChangeCallbacks.append(std::move(callback));
}

void TGuiApplication::addThemeChangedCallback(std::function<void()> callback)
{
    m_themeChangedCallbacks.append(std::move(callback));
}

int TGuiApplication::setColorScheme(int id)
{
    const int previous = StartupValues().colorScheme;
    if (id == previous)
        return -1;
    const TScopedWaitCursor waitCursor;
    m_themeChanged = true;
    StartupValues().colorScheme = id;
    const TGuiHooks& hooks = GuiHooks();
    if (hooks.selectColorScheme)
        hooks.selectColorScheme(id);
    setStartupValue(QStringLiteral("ThemeId"), id, false);
    for (const std::function<void()>& callback : std::as_const(m_themeChangeCallbacks))
        callback();
    // An open colour editor takes over only the colour refresh.
    const bool editorRefreshed = hooks.reapplySchemeInColorEditor && hooks.reapplySchemeInColorEditor();
    if (!editorRefreshed && hooks.applyColorScheme)
        hooks.applyColorScheme();
    for (const std::function<void()>& callback : std::as_const(m_themeChangedCallbacks))
        callback();
    emit signalNewTheme();
    return previous;
}

int TGuiApplication::dialogFont(QWidget* widget, bool apply)
{
    if (m_dialogPointSize < 0 && widget) {
        m_dialogFont = widget->font();
        m_dialogPointSize = m_dialogFont.pointSizeF();
    }
    if (!apply || !widget)
        return std::numeric_limits<int>::max();
    widget->setFont(m_dialogFont);
    return widget->font().pointSize();
}

QObject* TGuiApplication::setProgressOwner(QObject* owner)
{
    QObject* previous = m_progressOwner.data();
    m_progressOwner = owner;
    return previous;
}

QWidget* TGuiApplication::findGoodModalParent() const
{
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = qobject_cast<QWidget*>(m_progressOwner.data());
    if (parent && parent->property("_cm_IgnorePickingGoodModalParent").toBool())
        return nullptr;
    return parent;
}

void TGuiApplication::emitCommandBarCustomization(const QByteArray& keys, bool standard)
{
    for (const QByteArray& key : keys.split('|'))
        emit signalCommandBarCustomization(key, standard, true);
}

void TGuiApplication::emitMenuCustomization(const TMenuReference& menu)
{
    emit signalMenuCustomization(menu);
}

QList<QPointer<QObject>>& TGuiApplication::workspaces()
{
    static QList<QPointer<QObject>> list;
    return list;
}

void TGuiApplication::addWorkspace(QObject* workspace)
{
    workspaces().append(workspace);
    emit signalNewWorkspace(isInStartupOrLayout());
}

void TGuiApplication::HideTransientPopups()
{
    const TGuiHooks& hooks = GuiHooks();
    if (hooks.hideToolTipWindow)
        hooks.hideToolTipWindow();
    QToolTip::hideText();
    if (hooks.hideRichToolTip)
        hooks.hideRichToolTip();
    QWhatsThis::hideText();
    if (hooks.hideWhatsThisText)
        hooks.hideWhatsThisText();
    if (hooks.closePopupText)
        hooks.closePopupText(nullptr);
    if (hooks.deletePopupArrows)
        hooks.deletePopupArrows();
}

QStringList TGuiApplication::runningBackgroundTaskNames() const
{
    QStringList names;
    if (m_backgroundTasks)
        m_backgroundTasks->collectTaskNames(names);
    return names;
}

// --- virtual operations: defaults ---

void TGuiApplication::onLongTaskFinished(int, int)
{
}

bool TGuiApplication::isPresetPathOffered(const QString&, int) const
{
    return true;
}

QPair<QStringList, QStringList> TGuiApplication::categoryLists(int) const
{
    return {};
}

QStringList TGuiApplication::toFilePaths(const QStringList& texts) const
{
    QStringList paths;
    paths.reserve(texts.size());
    for (const QString& text : texts)
        paths.append(TPath(text).toSystemPath());
    return paths;
}

bool TGuiApplication::showsFileExtension(const QString&) const
{
    return false;
}

ECommandLineResults TGuiApplication::interpretCommandLineTokens(const QStringList& tokens)
{
    if (m_earlyCommandLine)
        return kCommandLineGoOn;
    qCInfo(LogCommandLine) << "TGuiApplication::interpretCommandLineTokens" << loggableArguments(tokens);
    QStringList existing;
    for (const QString& path : toFilePaths(tokens)) {
        if (QFileInfo(path).isFile())
            existing.append(path);
    }
    if (existing.isEmpty())
        return kCommandLineGoOn;
    for (const QString& path : std::as_const(existing))
        qCInfo(LogCommandLine).noquote() << "File to open:" << path;
    if (const auto& open = GuiHooks().openFiles)
        open(existing);
    return kCommandLineGoOn;
}

void TGuiApplication::onMouseButtonEvent(int)
{
}

void TGuiApplication::onWidgetShown(QWidget*)
{
}

QObject* TGuiApplication::wheelFallbackTarget()
{
    return nullptr;
}

bool TGuiApplication::isActionShownInMenu(const QByteArray&, const QByteArray&) const
{
    return true;
}

void TGuiApplication::onPeriodicTick()
{
}

void TGuiApplication::onTenthSecondTick()
{
    ++m_tickCounter;
    // A release that no event reported (outside the program's windows)
    // still ends the mouse actions.
    if (const auto& update = GuiHooks().updateMouseActionButtons)
        update(QGuiApplication::mouseButtons());
}

void TGuiApplication::onSecondTick()
{
    if (const auto& store = GuiHooks().storeFileHistoryIfDue)
        store();
    if (nativeWindowActive)
        _ActivationChanged2();
}

TToolWindowActionMap TGuiApplication::addToolWindowActions(TToolWindowActionMap map) const
{
    return map;
}

QIcon TGuiApplication::applicationIcon() const
{
    return {};
}

int TGuiApplication::styleKindOf(const QObject*) const
{
    return 2;
}

TIconColorSet TGuiApplication::themeAwareIconColors(const QObject*) const
{
    TIconColorSet set;
    set.suffix = QStringLiteral("-themeAware");
    if (const auto& color = GuiHooks().schemeTableColor) {
        set.colors[2] = color(264);
        set.colors[3] = color(265);
    }
    return set;
}

TIconColorSet TGuiApplication::dualColorIconColors(const QObject*) const
{
    TIconColorSet set;
    set.suffix = QStringLiteral("-themeAwareDualColor");
    if (const auto& color = GuiHooks().schemeTableColor) {
        for (int i = 0; i < 4; ++i)
            set.colors[i] = color(255 + i);
    }
    return set;
}

void TGuiApplication::showAboutWindow()
{
}

void TGuiApplication::closeDiagnosticWindows()
{
}

void TGuiApplication::stopRunningActivities()
{
}

QString TGuiApplication::resolveIconName(const QString& name) const
{
    return name;
}

QPixmap TGuiApplication::namedPixmap(const QString&, int) const
{
    return {};
}

int TGuiApplication::modifierMode() const
{
    const Qt::KeyboardModifiers modifiers = keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier
                                                                   | Qt::AltModifier | Qt::MetaModifier);
    if (modifiers == Qt::ShiftModifier)
        return 0;
    if (modifiers == Qt::AltModifier)
        return 2;
    return 1;
}

Qt::KeyboardModifiers TGuiApplication::filterKeyboardModifiers(Qt::KeyboardModifiers modifiers) const
{
    return modifiers;
}

void TGuiApplication::showBackstageDefaultPage()
{
}

QMenu* TGuiApplication::audioFilesInMontagesMenu(QWidget*, const QString&, int,
                                                 std::function<void(const QList<QObject*>&)> callable)
{
    callable = nullptr;
    return nullptr;
}

bool TGuiApplication::addContextMenuItems(QMenu*, int, QObject*, int)
{
    return true;
}

QWidget* TGuiApplication::focusFrameWindow() const
{
    QWidget* widget = QApplication::focusWidget();
    if (!widget)
        return QApplication::activeWindow();
    for (; widget; widget = widget->parentWidget()) {
        if (widget->isWindow() || qobject_cast<QMdiSubWindow*>(widget) || qobject_cast<QDockWidget*>(widget))
            return widget;
    }
    return nullptr;
}

QString TGuiApplication::colorSchemeFolderName(int) const
{
    return {};
}

void TGuiApplication::refreshStandardCursors()
{
    if (const auto& refresh = GuiHooks().refreshStandardCursors; refresh && m_standardCursors)
        refresh(m_standardCursors.get());
}

void TGuiApplication::onActiveChanged(bool)
{
}

int TGuiApplication::screenClass() const
{
    return m_screenClass;
}

QObject* TGuiApplication::objectByName(const QString& name) const
{
    return name == QLatin1String("AppMainWindow") ? m_mainWindow.data() : nullptr;
}

void TGuiApplication::openToolWindowByName(const QString& name, int first, int second)
{
    if (const auto& open = GuiHooks().openToolWindow)
        open(name, first, second, m_mainWindow.data());
}

int TGuiApplication::FindDockWindowSortIndex(const QByteArray&) const
{
    return 0;
}

void TGuiApplication::onSystemClipboardChanged()
{
}

// --- command lines ---

QStringList TGuiApplication::splitCommandLine(const QString& line) const
{
    static const QRegularExpression token(QStringLiteral("\"([^\"]+)\""),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList tokens;
    for (const QRegularExpressionMatch& match : token.globalMatch(line))
        tokens.append(match.captured(1));
    return tokens;
}

QString TGuiApplication::loggableCommandLine(const QString& line) const
{
    return line;
}

QStringList TGuiApplication::loggableArguments(const QStringList& arguments) const
{
    return arguments;
}

ECommandLineResults TGuiApplication::interpretCommandLine(const QString& line)
{
    qCInfo(LogCommandLine) << "TGuiApplication::_interpretCommandLine" << "Early" << m_earlyCommandLine
                           << loggableCommandLine(line);
    if (isQuitting())
        return kCommandLineGoOn;
    if (!m_earlyCommandLine && isInStartupOrLayout()) {
        qCInfo(LogCommandLine) << "postpone _interpretCommandLine";
        // A short pause between the tries: a queued call at once would keep
        // the event loop spinning for the whole start-up.
        QTimer::singleShot(kPostponedCommandLineMs, this, [this, line] { _interpretCommandLine(line); });
        return kCommandLineGoOn;
    }
    const QStringList tokens = splitCommandLine(line);
    if (tokens.isEmpty()) {
        if (!m_earlyCommandLine) {
            if (QWidget* window = m_mainWindow.data()) {
                window->show();
                if (window->isMinimized())
                    window->showNormal();
                window->raise();
                window->activateWindow();
            }
        }
        return kCommandLineGoOn;
    }
    return interpretCommandLineTokens(tokens);
}

void TGuiApplication::appendPendingFile(const QString& path)
{
    appendQuotedArgument(path);
}

ECommandLineResults TGuiApplication::_processPendingCommandLine()
{
    qCInfo(LogCommandLine) << "TGuiApplication::_processPendingCommandLine" << "Early" << m_earlyCommandLine;
    const QString line = std::exchange(commandLineMessage, QString());
    return interpretCommandLine(line);
}

// --- slots ---

void TGuiApplication::_WarnNotImplemented()
{
    ShowTempInfoMessage(tr("Not Implemented Yet"), 2000);
}

void TGuiApplication::_ExitWhatsThis()
{
    if (QWhatsThis::inWhatsThisMode())
        QWhatsThis::leaveWhatsThisMode();
    if (const auto& exit = GuiHooks().exitWhatsThisMode)
        exit();
}

void TGuiApplication::_EnterWhatsThis()
{
    if (QWhatsThis::inWhatsThisMode()) {
        QWhatsThis::leaveWhatsThisMode();
        emit signalWhatsThisActivated(false);
    } else {
        QWhatsThis::enterWhatsThisMode();
        emit signalWhatsThisActivated(true);
    }
}

void TGuiApplication::_InfoAboutDefaultOptions(bool show)
{
    ShowPreferredAnswersInfo(show);
}

void TGuiApplication::_InfoAboutDefaultOptions()
{
    _InfoAboutDefaultOptions(true);
}

void TGuiApplication::_Quit()
{
    if (IsRegularRun() && m_mainWindow) {
        DelayedCall(m_mainWindow.data(), "_ActExitApp", 0);
        return;
    }
    // Without user interface (or before the main window exists) nothing
    // else would end the run.
    initiateIrreversibleQuitting();
    if (const auto& close = GuiHooks().closeAllDocuments)
        close();
    QCoreApplication::quit();
}

void TGuiApplication::_ActionHovered(QAction*)
{
}

void TGuiApplication::_SystemClipboardUpdated_HL()
{
    if (isQuitting())
        return;
    if (QApplication::activeWindow()) {
        m_clipboardCheckPending = false;
        onSystemClipboardChanged();
    } else {
        m_clipboardCheckPending = true;
    }
}

void TGuiApplication::_DisableUnusedSubMenus()
{
    const QMenu* menu = qobject_cast<const QMenu*>(sender());
    if (!menu)
        return;
    for (QAction* action : menu->actions()) {
        if (const QMenu* sub = action->menu())
            action->setEnabled(HoldsEnabledCommand(sub));
    }
}

void TGuiApplication::_LastWindowClosed()
{
    QWidget* window = m_mainWindow.data();
    if (!window || isInStartupOrLayout())
        return;
    if (const auto& idle = GuiHooks().mainWindowIdle; idle && !idle(window))
        return;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->close();
}

void TGuiApplication::_ActivateCurrentWorkspace()
{
    if (isQuitting())
        return;
    if (QWidget* window = m_mainWindow.data(); window && !window->isActiveWindow())
        window->activateWindow();
}

void TGuiApplication::_NewVisibleTaskController()
{
}

void TGuiApplication::_NoMoreVisibleTaskController()
{
}

void TGuiApplication::_ItemViewShortcut(int shortcut)
{
    if (const auto& handle = GuiHooks().handleItemViewShortcut)
        handle(shortcut);
}

void TGuiApplication::_TempActivatedMessage()
{
    ShowToolTip(TempMessageSpec(ETempMessage::Activated));
}

void TGuiApplication::_TempDeactivatedMessage()
{
    ShowToolTip(TempMessageSpec(ETempMessage::Deactivated));
}

void TGuiApplication::_TempSuccessMessage()
{
    ShowToolTip(TempMessageSpec(ETempMessage::Success));
}

void TGuiApplication::_TempInfoMessage(QString in_mess, int timeDuration)
{
    ShowToolTip(TempMessageSpec(ETempMessage::Information, in_mess, timeDuration));
}

void TGuiApplication::_TempWarningMessage(QString in_mess, int timeDuration)
{
    ShowToolTip(TempMessageSpec(ETempMessage::Warning, in_mess, timeDuration));
}

void TGuiApplication::_SetUpdatesEnabled(const TAsynchroProcedure& proc)
{
    QWidget* widget = qobject_cast<QWidget*>(proc.target.data());
    if (!widget)
        return;
    if (const auto& enable = GuiHooks().setWidgetUpdatesEnabled)
        enable(widget);
    else
        widget->setUpdatesEnabled(true);
}

// --- events ---

bool TGuiApplication::event(QEvent* event)
{
    if (event->spontaneous())
        m_lastSpontaneousEventTime = ElapsedMilliseconds();
    switch (event->type()) {
    case QEvent::FileOpen: {
        const QString file = static_cast<QFileOpenEvent*>(event)->file();
        // A URL that names no local file is not a file to open.
        if (file.isEmpty())
            break;
        m_openedBySystem = true;
        qCInfo(LogCommandLine).noquote() << "QEvent::FileOpen" << loggableArguments({file}).value(0);
        appendPendingFile(file);
        if (m_running) {
            callAsap(this, "_processPendingCommandLine", 0);
            return true;
        }
        // The start-up processes the pending command line later.
        break;
    }
    case QEvent::ApplicationActivate:
        if (!isQuitting())
            DelayedCall(this, "_ActivationChanged", 0);
        break;
    case QEvent::ApplicationDeactivate:
        if (!isQuitting())
            DelayedCall(this, "_ActivationChanged", 0);
        finishSplashScreen();
        break;
    default:
        break;
    }
    return TApplication::event(event);
}

void TGuiApplication::timerEvent(QTimerEvent* event)
{
    TApplication::timerEvent(event);
    if (m_whatsThisTimerId != 0 && event->timerId() == m_whatsThisTimerId) {
        killTimer(m_whatsThisTimerId);
        m_whatsThisTimerId = 0;
        if (const auto& hide = GuiHooks().hideWhatsThisText)
            hide();
        else
            QWhatsThis::hideText();
    }
}

void TGuiApplication::customEvent(QEvent* event)
{
    if (event->type() == EvExecuteMainThreadTaskMessages::registeredType()) {
        ExecutePendingMainThreadTaskMessages();
        return;
    }
    if (event->type() == syntheticShortcutEventType()) {
        onSyntheticShortcutEvent(event);
        return;
    }
    TApplication::customEvent(event);
}

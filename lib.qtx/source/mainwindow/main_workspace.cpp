#include "lib.qtx/source/mainwindow/main_workspace.h"

#include "foundation/containers/object_id.h"
#include "foundation/events/event_loop.h"
#include "foundation/events/event_type_id.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/scoped_log.h"
#include "foundation/system/run_mode.h"
#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/tool_window.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/doc_view.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/mime_data.h"
#include "lib.qtx/source/documents/templates.h"
#include "lib.qtx/source/mainwindow/dock_factories_tool_windows.h"
#include "lib.qtx/source/mainwindow/doc_view.h"
#include "lib.qtx/source/mainwindow/edit_area.h"
#include "lib.qtx/source/mainwindow/edit_area_hooks.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"
#include "lib.qtx/source/mainwindow/main_workspace_hooks.h"
#include "lib.qtx/source/mainwindow/main_workspace_transport.h"
#include "lib.qtx/source/mainwindow/main_workspace_transport_hooks.h"
#include "lib.qtx/source/style/menus/menu_bar.h"

#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtCore/QTimerEvent>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QApplication>

#include <algorithm>

struct kCancelProjectClosing_tag
{
};

namespace {

TMainWorkspace* gMainWorkspace = nullptr;
// Only the outermost call of _WantedFiles acts.
int gMainWorkspaceWantedFilesDepth = 0;
// The playback connections are made by the first show in the process.
bool gMainWorkspacePlaybackConnected = false;

// The project's closing step uses the tag's event type.
[[maybe_unused]] const int64_t kMainWorkspaceCancelProjectClosingType =
    GetEventTypeId(nullptr, typeid(kCancelProjectClosing_tag));

// The track-control icons' ids, taken when the program starts.
const quint64 kMainWorkspaceSoloIconId = quint64(NewUniqueId());
const quint64 kMainWorkspaceSoloDefeatIconId = quint64(NewUniqueId());
const quint64 kMainWorkspaceMuteIconId = quint64(NewUniqueId());

// The commands the main window creates in its registry at construction.
constexpr const char* kMainWorkspaceGlobalActions[] = {
    "ActSimulShift",      "ActSimulAlt",      "ActSimulControl",          "ActSimulMeta",
    "ActLockParamAtMouse", "ActStartPlayback", "ActPlayRange",            "ActPlayFrom",
    "ActPlayTo",          "ActTogglePlayback", "ActStopPlayback",         "ActLoopPlayback",
    "ActRecordButton",    "ActSwitchToWaveWorkspace", "ActSwitchToMontageWorkspace",
    "ActSwitchToControlWindow", "ActSwitchToPluginWindow", "ActStandardRecordBox",
};


// Context ids of commands (the descriptor's context with the low byte cleared).
constexpr uint32_t kMainWorkspaceContextWindow = 0x100;
constexpr uint32_t kMainWorkspaceContextWindowToo = 0x400;
constexpr uint32_t kMainWorkspaceContextViewOrWave = 0x300;
constexpr uint32_t kMainWorkspaceContextWave = 0x10100;
constexpr uint32_t kMainWorkspaceContextMontage = 0x10200;
constexpr uint32_t kMainWorkspaceContextWaveOrDefault = 0x10300;
// The descriptor option that lets a command of the view-or-audio-file
// context leave the window.
constexpr uint64_t kMainWorkspaceViewOption = 0x10;

bool MainWorkspaceFlag(const std::function<bool()>& query, bool fallback = false)
{
    return query ? query() : fallback;
}

// An audio-file view's object for a command: its overview control when the
// data says so and it has one, else its main control.
QObject* MainWorkspaceWaveTarget(QObject* view, const QVariant& data)
{
    const TMainWorkspaceHooks& hooks = MainWorkspaceHooks();
    if (!view || !hooks.waveViewControl)
        return view;
    bool converted = false;
    const int overview = data.toInt(&converted);
    if (converted && overview != 0) {
        if (QObject* control = hooks.waveViewControl(view, true))
            return control;
    }
    return hooks.waveViewControl(view, false);
}

} // namespace

TMainWorkspaceHooks& MainWorkspaceHooks()
{
    static TMainWorkspaceHooks hooks;
    return hooks;
}

void InstallMainWorkspaceHooks()
{
    GuiHooks().mainWindowIdle = [](QWidget* window) {
        const auto* workspace = qobject_cast<const TMainWorkspace*>(window);
        return !workspace || workspace->closeState() == EMainWorkspaceCloseState::Idle;
    };
    TDocumentUiHooks& documents = DocumentUiHooks();
    if (!documents.chooseDockPlace) {
        // Wider search: a new view goes to some file tab group rather than none.
        documents.chooseDockPlace = [](TFileGroupId& group, bool groupGiven, int hint) {
            TMainWorkspace* workspace = TMainWorkspace::instance();
            if (workspace == nullptr)
                return TDockPlace();
            return TDockPlace(workspace->hostTabGroupKey(group, groupGiven, hint, true), kPlaceEnd);
        };
    }
}

quint64 TrackSoloIconId()
{
    return kMainWorkspaceSoloIconId;
}

quint64 TrackSoloDefeatIconId()
{
    return kMainWorkspaceSoloDefeatIconId;
}

quint64 TrackMuteIconId()
{
    return kMainWorkspaceMuteIconId;
}

// --- construction ---

TMainWorkspace::TMainWorkspace()
    : TAppMainWindow(nullptr, QStringLiteral("Korvane Zentho"), QByteArrayLiteral("KorvaneMainWindowRegistry"),
                     QByteArrayLiteral("MenuBarMain"), 0)
    , TEventObserver(QByteArrayLiteral("TMainWorkspace"))
{
    const TScopedLogMarker marker(LogStartup(), "TMainWorkspace ctor");
    // Collaborators built below already look for the main window.
    gMainWorkspace = this;
    setObjectName(QStringLiteral("MainWorkspace"));
    // The title leads with the product, not the base name above.
    setProductTitle(QStringLiteral("Korvane Zentho 12"));
    setWindowTitle(productTitle());
    SetFileMenuKey(QByteArrayLiteral("MenuBarMain/MenuFile"));

    InstallMainDockFactories(dockFactories);
    if (TDockSite* site = dockSite())
        RegisterMainDockClasses(site);
    addGlobalActions();
    RegisterToolWindowContents();
    AddTransportPresetAndExplicitActions(*this);

    commandBarBuilder().addMenuKey({QByteArrayLiteral("InvisibleMenuAppMisc"), 0});
    auto* bar = new TMenuBar(this, true);
    QMenuBar* built = commandBarBuilder().createMenuBar(bar);
    commandBarBuilder().buildMenus();
    commandBarBuilder().buildCommandBars();
    setMenuBar(built ? built : bar);

    editArea = TEditArea::instance();
    editArea->mainWindow = this;
    setEditArea(editArea);
    editArea->setupContent();
    if (!transportBar)
        transportBar = editArea->transportBar;

    // A project opened, created or started shows its active file group.
    if (TGuiApplication* application = TheGuiApplication())
        connect(application, &TGuiApplication::signalNewProject, this, [this] { afterProjectLoaded(); },
                Qt::QueuedConnection);

    blinkTimerId = startTimer(kBlinkPeriodMs, Qt::CoarseTimer);
    if (const auto& connectStopped = MainWorkspaceHooks().connectPlaybackStopped)
        connectStopped(this, [this](int playSessionId, qint64 lastPlayPos) {
            _OnPlaybackStop(playSessionId, lastPlayPos);
        });
    if (TWindowManager* manager = GetWindowManager())
        connect(manager, SIGNAL(signalUpdatedControlWindowNames()), this, SLOT(_UpdatedControlWindowNames()));
    if (auto* application = qobject_cast<TSingleApplication*>(QCoreApplication::instance()))
        connect(application, &TSingleApplication::messageReceived, this, [this] { activateWindow(); });
}

TMainWorkspace::~TMainWorkspace()
{
    const TScopedLogMarker marker(LogQuitting(), "~TMainWorkspace");
    if (blinkTimerId != 0) {
        killTimer(blinkTimerId);
        blinkTimerId = 0;
    }
    if (TDocument* document = ActiveDocument()) {
        if (const auto& detach = EditAreaHooks().disconnectDocumentActions)
            detach(document, ActiveDocView());
    }
    gMainWorkspace = nullptr;
    if (const auto& reset = MainWorkspaceHooks().resetPluginSlotMenus)
        reset();
    registeredObjects.clear();
    trackIconCache.clear();
    pendingNavigation.clear();
    editedFileHistory.clear();
    // The edit area belongs to the window's widget tree; its pointer goes
    // with the other members.
    editArea = nullptr;
    leadSequenceState.reset();
}

TMainWorkspace* TMainWorkspace::instance()
{
    return gMainWorkspace;
}

void TMainWorkspace::addGlobalActions()
{
    if (const auto& add = MainWorkspaceHooks().addModuleActions)
        add(this);
    TActionRegistry* registry = actionRegistry();
    if (!registry)
        return;
    if (const auto& addWave = MainWorkspaceHooks().addWaveEditorActions)
        addWave(registry);
    for (const char* key : kMainWorkspaceGlobalActions)
        registry->createAction(TActionKey(key));
    if (MainWorkspaceFlag(MainWorkspaceHooks().sequencerLinkDisabled))
        return;
    // The sequencer's audio-event file: its command and the audio-file view follow.
    QCoreApplication* application = QCoreApplication::instance();
    if (application && application->metaObject()->indexOfSignal("signalChangeAboutDrovarnAudioEventFile()") >= 0)
        connect(application, SIGNAL(signalChangeAboutDrovarnAudioEventFile()), this,
                SLOT(_DrovarnAudioEventFileChanged()));
}

// --- start-up ---

void TMainWorkspace::initApplicationWindow()
{
    const TScopedLogMarker marker(LogStartup(), "TMainWorkspace::initApplicationWindow()");
    TAppMainWindow::initApplicationWindow();
    if (const auto& install = MainWorkspaceHooks().installNumPadShortcuts)
        install(this);
    QTimer::singleShot(0, this, &TAppMainWindow::runStartupProcedure);
}

void TMainWorkspace::doBeforeRestoreLayout()
{
    const TScopedLogMarker marker(LogStartup(), "TMainWorkspace::DoBeforeRestoreLayout");
    const TMainWorkspaceHooks& hooks = MainWorkspaceHooks();
    if (hooks.setMeterManagerMode)
        hooks.setMeterManagerMode(1, true);
    // Every tool window exists before the layout is restored.
    if (TWindowManager* manager = GetWindowManager()) {
        manager->FindToolWindow(QByteArrayLiteral("MasterSectionWindow"));
        for (const TToolWindowRecipe& recipe : ToolWindowRecipes()) {
            const QByteArray key(recipe.key);
            if (key != "ProjectWindow")
                manager->FindToolWindow(key);
        }
    }
    PrepareMeterToolWindows(this);
    if (TActionRegistry* registry = actionRegistry())
        registry->updateActions(registry->actions().keys());
    const TApplication* application = TheApplication();
    if (application && !application->acceptanceTestingId().isEmpty()) {
        if (TActionRegistry* registry = actionRegistry()) {
            if (TAction* action = registry->action(TActionKey("ActAcceptanceTesting")))
                action->setVisible(true);
        }
    }
    PumpEventLoop("void __cdecl TMainWorkspace::doBeforeRestoreLayout(void)", 10,
                  QEventLoop::ExcludeUserInputEvents);
}

void TMainWorkspace::doAfterRestoreLayout(const std::optional<TStartupSetup>& setup)
{
    const TScopedLogMarker marker(LogStartup(), "TMainWorkspace::doAfterRestoreLayout");
    TAppMainWindow::doAfterRestoreLayout(setup);
    // The edit area is the dock space's centre; a layout that did not place
    // it (no factory layout, or one kept from such a run) would leave the
    // files out of the window.
    if (TDockSpace* space = dockSite() ? dockSite()->dockSpace() : nullptr; space && editArea && !space->center())
        space->setCenter(editArea);
    if (TActionRegistry* registry = actionRegistry())
        registry->_updateAllActions();
    const TMainWorkspaceHooks& hooks = MainWorkspaceHooks();
    if (!MainWorkspaceFlag(hooks.sequencerLinkDisabled) && hooks.startServiceDiscovery)
        hooks.startServiceDiscovery();
    if (!layoutApplied()) {
        if (TGuiApplication* application = TheGuiApplication())
            emit application->signalGeneralWindowLayoutEnded();
    }
    if (hooks.offerLostRecordings)
        hooks.offerLostRecordings();
    if (IsRegularRun()) {
        if (hooks.initStakeholderConnections)
            hooks.initStakeholderConnections();
        if (hooks.startRemoteControl)
            hooks.startRemoteControl();
    }
    emit signalAfterRestoreLayout();
    PumpEventLoop(
        "void __cdecl TMainWorkspace::doAfterRestoreLayout(const class std::optional<struct TStartupSetup> &)", 1,
        QEventLoop::ExcludeUserInputEvents);
    DelayedCall(QCoreApplication::instance(), "_processPendingCommandLine", 0);
    if (hooks.startCommandLineAcceptanceTests)
        hooks.startCommandLineAcceptanceTests();
    TApplication* application = TheApplication();
    if (application)
        application->markRunOnceOk();
    if (MainWorkspaceFlag(hooks.monitoringEnabled) && hooks.openMonitoringWindows)
        hooks.openMonitoringWindows();
    if (application)
        application->reportLastSessionErrors();
    if (setup)
        ApplyStartupSetup(*setup, true);
    if (IsRegularRun() && hooks.restoreMasterSection)
        hooks.restoreMasterSection();
}

void TMainWorkspace::beforeStartupDialog()
{
    if (IsRegularRun()) {
        if (const auto& connect = MainWorkspaceHooks().initStakeholderConnections)
            connect();
    }
}

TStartupDialogResult TMainWorkspace::execStartupDialog(QWidget* parent, int flags, const TStartupSetup& current)
{
    return TAppMainWindow::execStartupDialog(parent, flags, current);
}

void TMainWorkspace::quitApplication()
{
    if (editArea)
        editArea->deleteLater();
    TAppMainWindow::quitApplication();
}

void TMainWorkspace::applyDefaultLayout()
{
    ApplyFactoryWindowLayout("def");
}

void TMainWorkspace::showOnlineHelp()
{
    if (const auto& open = GuiHooks().showHelp)
        open(QStringLiteral("1756"));
}

void TMainWorkspace::ApplyStartupSetup(const TStartupSetup& setup, bool atStart)
{
    TDocManager* manager = GetDocManager();
    const TMainWorkspaceHooks& hooks = MainWorkspaceHooks();
    switch (setup.opcode) {
    case 2:
        if (atStart)
            break;
        [[fallthrough]];
    case 6:
        if (manager && !setup.paths.isEmpty())
            manager->openFiles(this, setup.paths, TDocViewPlacement());
        break;
    case 7: {
        if (atStart && setup.typeKey == "Project")
            break;
        TMetaDocument* type = manager ? manager->findMetaDocument(setup.typeKey) : nullptr;
        if (!type || setup.paths.isEmpty())
            break;
        const int mode = UseTemplateName() ? 3 : 2;
        manager->openAsNewDocument(this, type, mode, setup.paths.first(), false, 0, TDocViewPlacement());
        break;
    }
    case 8:
        if (setup.typeKey != "AudioMontage")
            break;
        if (!setup.paths.isEmpty() && !setup.paths.first().isEmpty()) {
            if (hooks.createMontageFromFiles)
                hooks.createMontageFromFiles(setup.paths, setup.path, atStart);
        } else if (hooks.createMontageFromSelectedFiles) {
            hooks.createMontageFromSelectedFiles(this);
        }
        break;
    case 3: {
        const TStartupSetup copy = setup;
        QMetaObject::invokeMethod(
            this, [this, copy, atStart] { createEmptyDocumentOfKind(copy, atStart); }, Qt::QueuedConnection);
        break;
    }
    default:
        break;
    }
}

void TMainWorkspace::createEmptyDocumentOfKind(const TStartupSetup& setup, bool atStart)
{
    TActionRegistry* registry = actionRegistry();
    if (setup.typeKey == "Project") {
        if (!atStart && registry)
            registry->triggerAction(TActionKey("ActNewEmptyProject"), 0);
    } else if (setup.typeKey == "AudioMontage") {
        if (const auto& create = MainWorkspaceHooks().createEmptyMontage)
            create();
    } else if (setup.typeKey == "Batch") {
        if (registry)
            registry->triggerAction(TActionKey("ActNewEmptyBatch"), 0);
    }
}

// --- the project and the edit area ---

void TMainWorkspace::instantiateProjectTabGroups()
{
    if (editArea)
        editArea->instantiateActiveProjectTabGroups(TFileItemId(), false);
}

void TMainWorkspace::keyReleased(int key)
{
    if (key == Qt::Key_Alt)
        editedFileHistory.clear();
}

void TMainWorkspace::afterProjectLoaded()
{
    instantiateProjectTabGroups();
    HideBackstage(this, 1);
    _UpdateTitle();
}

TFileGroupId TMainWorkspace::wk_currentFileGroupId() const
{
    return TFileGroupId();
}

TDocument* TMainWorkspace::wk_previousDocumentOfType(const QByteArray& typeKey) const
{
    TDocManager* manager = GetDocManager();
    const TMetaDocument* type = manager ? manager->findMetaDocument(typeKey) : nullptr;
    if (!type)
        return nullptr;
    const auto& centre = MainWorkspaceHooks().notificationCentreDocument;
    const int kind = type->id();
    if ((kind == 1 || kind == 2) && centre)
        return centre(kind, true);
    return nullptr;
}

TDocument* TMainWorkspace::wk_activeDocumentOfType(const QByteArray& typeKey) const
{
    TDocManager* manager = GetDocManager();
    const TMetaDocument* type = manager ? manager->findMetaDocument(typeKey) : nullptr;
    if (!type)
        return nullptr;
    const int kind = type->id();
    const auto& centre = MainWorkspaceHooks().notificationCentreDocument;
    if ((kind == 1 || kind == 2) && centre)
        return centre(kind, false);
    return nullptr;
}

TFileItemTabbedArea* TMainWorkspace::ActiveFileItemTabbedArea()
{
    const TMainWorkspace* window = gMainWorkspace;
    if (!window || !window->editArea)
        return nullptr;
    return qobject_cast<TFileItemTabbedArea*>(window->editArea->ea_activeTabGroup());
}

bool TMainWorkspace::IsActiveDocumentNotAudioFile()
{
    const TDocument* document = ActiveDocument();
    return !document || !document->type() || document->type()->id() != kWaveTypeId;
}

QObject* TMainWorkspace::currentTabDocument() const
{
    return ActiveDocument();
}

// --- commands the window's own ---

QObject* TMainWorkspace::ForwardTarget(const TCommandDescriptor* descriptor, const QVariant& data)
{
    if (!descriptor)
        return nullptr;
    const TMainWorkspaceHooks& hooks = MainWorkspaceHooks();
    const uint32_t context = descriptor->context & ~0xFFu;
    const bool viewOption = (descriptor->options & kMainWorkspaceViewOption) != 0;
    const auto activeWaveView = [&hooks] { return hooks.activeWaveView ? hooks.activeWaveView() : nullptr; };
    switch (context) {
    case kMainWorkspaceContextWindow:
    case kMainWorkspaceContextWindowToo:
        return this;
    case kMainWorkspaceContextViewOrWave:
        if (!viewOption)
            return this;
        if (MainWorkspaceFlag(hooks.waveEditorTargetsView))
            return ActiveDocView();
        return MainWorkspaceWaveTarget(activeWaveView(), data);
    case kMainWorkspaceContextWave:
        return MainWorkspaceWaveTarget(activeWaveView(), data);
    case kMainWorkspaceContextMontage:
        return hooks.activeMontageView ? hooks.activeMontageView() : nullptr;
    case kMainWorkspaceContextWaveOrDefault:
        if (QObject* view = activeWaveView())
            return MainWorkspaceWaveTarget(view, data);
        return hooks.applicationDefaultTarget ? hooks.applicationDefaultTarget() : nullptr;
    default:
        return nullptr;
    }
}

void TMainWorkspace::_SetBestFocus()
{
    const auto& best = MainWorkspaceHooks().bestFocusWidget;
    if (QWidget* widget = best ? best() : nullptr) {
        widget->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    if (TDocView* view = ActiveDocView())
        view->setFocus(Qt::ActiveWindowFocusReason);
}

void TMainWorkspace::ActivationChanged(bool active)
{
    TAppMainWindow::ActivationChanged(active);
    if (TActionRegistry* registry = actionRegistry())
        registry->setActionChecked(TActionKey("ActActivateMainWindow"), active, true);
}

void TMainWorkspace::wk_open()
{
    QMetaObject::invokeMethod(this, "_ActOpen", Qt::DirectConnection);
}

void TMainWorkspace::_DrovarnAudioEventFileChanged()
{
    if (TActionRegistry* registry = actionRegistry())
        registry->updateAction(TActionKey("ActTriggerDrovarnEventUpdate"));
    if (const auto& refresh = MainWorkspaceHooks().refreshActiveWaveView)
        refresh();
}

// --- files wanted and dropped ---

bool TMainWorkspace::_WantedFiles(EFileAction action, EDocType type, const TPathVector& paths)
{
    if (gMainWorkspaceWantedFilesDepth > 0)
        return false;
    ++gMainWorkspaceWantedFilesDepth;
    const struct TDepthGuard
    {
        ~TDepthGuard() { --gMainWorkspaceWantedFilesDepth; }
    } guard;

    const TMainWorkspaceHooks& hooks = MainWorkspaceHooks();
    if (action == EFileAction::kImport) {
        TDocManager* manager = GetDocManager();
        TMetaDocument* documentType = manager ? manager->metaDocumentById(int32_t(type)) : nullptr;
        if (!documentType)
            return false;
        QStringList list;
        for (const TPath& path : paths)
            list.append(path.text());
        TDocument* montage = hooks.activeMontage ? hooks.activeMontage() : nullptr;
        if (int32_t(type) == 1 && montage) {
            HideBackstage(this, 0);
            if (hooks.insertFilesIntoMontage)
                hooks.insertFilesIntoMontage(montage, this, list);
            return true;
        }
        for (const QString& path : std::as_const(list))
            manager->openFilesOfType(this, {path}, documentType, false, false, 1, TOpenContext(), TDocViewPlacement());
        HideBackstage(this, 1);
        return true;
    }
    if (action == EFileAction::kOpenSafeMode && int32_t(type) == 2) {
        const QString text = tr("Opening an Audio Montage in this mode does not load any plug-ins, in order to "
                                "prevent potential issues that could arise from these plug-ins.")
                             + QStringLiteral("\n\n")
                             + tr("This feature allows you to remove any plug-in you deem problematic in the "
                                  "Inspector window before saving the Audio Montage again.");
        if (!AskOkCancel(text, 1, QString(), this))
            return false;
    }
    return TAppMainWindow::_WantedFiles(action, type, paths);
}

bool TMainWorkspace::wk_canAcceptMime(const QMimeData* mimeData) const
{
    if (TAppMainWindow::wk_canAcceptMime(mimeData))
        return true;
    const auto& audio = MainWorkspaceHooks().hasAudioObjects;
    return mimeData && audio && audio(mimeData);
}

bool TMainWorkspace::wk_dropFiles(int kind, const TDocViewPlacement& placement, const QMimeData* mimeData,
                                  int action)
{
    const TMainWorkspaceHooks& hooks = MainWorkspaceHooks();
    const bool wave = mimeData && hooks.isWaveDocumentPayload && hooks.isWaveDocumentPayload(mimeData);
    const bool audio = mimeData && hooks.hasAudioObjects && hooks.hasAudioObjects(mimeData);
    if (!wave && !audio)
        return TAppMainWindow::wk_dropFiles(kind, placement, mimeData, action);
    const auto& mayOpen = GuiHooks().dropMayOpenFiles;
    if (qobject_cast<const TMimeData*>(mimeData) && mayOpen && !mayOpen(mimeData))
        return false;
    if (hooks.dropAudioOnWindow)
        hooks.dropAudioOnWindow(mimeData, kind, this, action, placement);
    return true;
}

// --- closing ---

void TMainWorkspace::closeEvent(QCloseEvent* event)
{
    IMainWorkspaceAudio& audio = MainWorkspaceAudio();
    if (audio.isPlaying()) {
        event->ignore();
        audio.stopPlayback(false);
        DelayedCall(this, "_ActExitApp", 0);
        return;
    }
    m_closeState = EMainWorkspaceCloseState::Closing;
    qCInfo(LogQuitting) << "Attempt: TMainWorkspace::closeEvent";
    const TMainWorkspaceHooks& hooks = MainWorkspaceHooks();
    if (MainWorkspaceFlag(hooks.acceptanceTestingEnabled) && !MainWorkspaceFlag(hooks.testerAllowsClose, true)) {
        event->ignore();
        m_closeState = EMainWorkspaceCloseState::Idle;
        return;
    }
    if (hooks.prepareProjectClosing)
        hooks.prepareProjectClosing();
    TAppMainWindow::closeEvent(event);
    m_closeState = event->isAccepted() ? EMainWorkspaceCloseState::Closed : EMainWorkspaceCloseState::Idle;
}

// --- events ---

QSize TMainWorkspace::sizeHint() const
{
    return QSize(geometry().width(), 30);
}

void TMainWorkspace::resizeEvent(QResizeEvent* event)
{
    TAppMainWindow::resizeEvent(event);
}

void TMainWorkspace::hideEvent(QHideEvent* event)
{
    TAppMainWindow::hideEvent(event);
}

void TMainWorkspace::showEvent(QShowEvent* event)
{
    TAppMainWindow::showEvent(event);
    if (!gMainWorkspacePlaybackConnected) {
        gMainWorkspacePlaybackConnected = true;
        connectPlayback();
    }
}

void TMainWorkspace::connectPlayback()
{
    if (const auto& connectStartOrStopped = EditAreaHooks().connectPlaybackStartOrStopped)
        connectStartOrStopped(this, [this] { _PlayStopChange(); });
    if (TActionRegistry* registry = actionRegistry())
        connect(registry, &TActionRegistry::signalActiveDocChange, this, &TMainWorkspace::_PlayStopChange,
                Qt::DirectConnection);
}

void TMainWorkspace::changeEvent(QEvent* event)
{
    trackIconCache.clear();
    TAppMainWindow::changeEvent(event);
}

void TMainWorkspace::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == blinkTimerId && blinkTimerId != 0) {
        const TMainWorkspaceHooks& hooks = MainWorkspaceHooks();
        if (QObject* view = hooks.activeAudioObjectView ? hooks.activeAudioObjectView() : nullptr) {
            blinkPhase = blinkPhase + 1 >= 2 ? 0 : blinkPhase + 1;
            if (hooks.showMasterSectionIndicator)
                hooks.showMasterSectionIndicator(view, blinkPhase == 0);
        }
    }
    TAppMainWindow::timerEvent(event);
}

// --- navigation between audio views ---

void TMainWorkspace::PublishNavigation(const QVariant& record)
{
    TMainWorkspace* window = gMainWorkspace;
    if (!window || window->navigationGuard != 0)
        return;
    const bool wasPending = window->pendingNavigation.isValid();
    window->pendingNavigation = record;
    if (!wasPending)
        QMetaObject::invokeMethod(window, "_DeliverNavigation", Qt::QueuedConnection);
}

void TMainWorkspace::_DeliverNavigation()
{
    if (!pendingNavigation.isValid())
        return;
    ++navigationGuard;
    const QVariant record = pendingNavigation;
    if (TDocManager* manager = GetDocManager()) {
        if (const auto& follow = MainWorkspaceHooks().followNavigation) {
            QList<QPointer<QWidget>> views;
            manager->forEachView([&views](IDocView* view) {
                if (QWidget* widget = view ? view->viewWidget() : nullptr)
                    views.append(widget);
                return 0;
            });
            for (const QPointer<QWidget>& view : std::as_const(views)) {
                if (view)
                    follow(view.data(), record);
            }
        }
    }
    pendingNavigation.clear();
    --navigationGuard;
}

// --- track-control icons ---

QIcon TMainWorkspace::TrackControlIcon(quint64 iconId)
{
    TMainWorkspace* window = gMainWorkspace;
    if (!window)
        return {};
    std::vector<std::pair<quint64, QIcon>>& cache = window->trackIconCache;
    if (cache.empty()) {
        cache = {{kMainWorkspaceSoloIconId, NamedIcon(QStringLiteral("track_control_solo 16"))},
                 {kMainWorkspaceSoloDefeatIconId, NamedIcon(QStringLiteral("track_control_solo_defeat 16"))},
                 {kMainWorkspaceMuteIconId, NamedIcon(QStringLiteral("track_control_mute 16"))}};
        std::sort(cache.begin(), cache.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    const auto found = std::lower_bound(cache.begin(), cache.end(), iconId,
                                        [](const auto& entry, quint64 id) { return entry.first < id; });
    return found != cache.end() && found->first == iconId ? found->second : QIcon();
}

// --- deferred change notification ---

void RegisterWithMainWorkspace(QObject* object)
{
    TMainWorkspace* window = TMainWorkspace::instance();
    if (!window || !object)
        return;
    auto& objects = window->registeredObjects;
    const auto found = std::lower_bound(objects.begin(), objects.end(), object,
                                        [](const auto& entry, const QObject* key) { return entry.first < key; });
    if (found != objects.end() && found->first == object) {
        // A new object at an old address: the old one is gone.
        found->second = object;
        return;
    }
    objects.insert(found, {object, QPointer<QObject>(object)});
}

void TMainWorkspace::NotifyRegisteredObjects()
{
    const auto objects = std::move(registeredObjects);
    registeredObjects.clear();
    for (const auto& [address, guard] : objects) {
        if (auto* document = qobject_cast<TDocument*>(guard.data()))
            emit document->signalDataChanged();
    }
}

// --- envelopes ---

void TMainWorkspace::EmitEditEnvelope(qint64 clipId, int envelopeType, int envelopePart)
{
    if (TMainWorkspace* window = gMainWorkspace)
        emit window->signalEditEnvelope(clipId, envelopeType, envelopePart);
}

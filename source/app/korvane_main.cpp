#include "source/app/korvane_main.h"

#include "foundation/testing/unit_test_runner.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/log_rules.h"
#include "foundation/logging/scoped_log.h"
#include "foundation/logging/tracer_channel.h"
#include "foundation/file_buffers/file_cache_pool_set.h"
#include "foundation/threads/named_thread_pools.h"
#include "foundation/file_buffers/parallel_writer_thread.h"
#include "foundation/paths/path.h"
#include "foundation/system/run_mode.h"
#include "foundation/threads/single_shot_thread_executor.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/document_ui/install_document_ui.h"
#include "lib.qtx/source/widgets/install_widget_hooks.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/drag_support.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"
#include "lib.qtx/source/style/install_style_hooks.h"
#include "lib.qtx/source/documents/install_document_hooks.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/project/korvane_project.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/actions/ribbon/ribbon_config.h"
#include "lib.qtx/source/actions/install_action_hooks.h"
#include "lib.qtx/source/application/app_settings.h"
#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/integration_test_runner.h"
#include "lib.qtx/source/application/quit_signals.h"
#include "lib.qtx/source/application/test_mode.h"
#include "source/app/korvane_application.h"
#include "source/app/older_settings.h"
#include "source/app/program_hooks.h"
#include "source/app/standard_error.h"
#include "source/audio_process/process_presets.h"
#include "source/wave_view/wave_styles.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtGui/QGuiApplication>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

std::atomic<bool> gProcessEnding{false};

constexpr char kEditionSuffix[] = "-zt";
const QString kApplicationName = QStringLiteral("Korvane Zentho 12");
// The plug-in registry survives the clean-up of an acceptance-test run.
const QString kPluginRegistryFile = QStringLiteral("plugin-registry.txt");

// Opens the settings scope for the whole run and closes it on every way
// out, which writes back the groups that save on exit.
class TSettingsScope
{
public:
    TSettingsScope() { BeginSettingsScope(); }
    ~TSettingsScope() { EndSettingsScope(); }
    TSettingsScope(const TSettingsScope&) = delete;
    TSettingsScope& operator=(const TSettingsScope&) = delete;
};

// The folder of the executable, from the kernel: Qt cannot tell it before
// the application object exists.
QString ExecutableFolder()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

// Whether Qt can reach a display: a platform the caller chose (the variable
// or the "-platform" argument Qt reads), or a display server the
// environment names.
bool DisplayNamed(int argc, char** argv)
{
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!qEnvironmentVariableIsEmpty(variable))
            return true;
    }
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0))
            return true;
    }
    return false;
}

// The quit signals' handlers for the whole of run, on every way out.
class TQuitSignalScope
{
public:
    explicit TQuitSignalScope(bool install)
    {
        if (install)
            InstallQuitSignalHandlers();
    }
    ~TQuitSignalScope() { RemoveQuitSignalHandlers(); }
    TQuitSignalScope(const TQuitSignalScope&) = delete;
    TQuitSignalScope& operator=(const TQuitSignalScope&) = delete;
};

// An acceptance-test run starts from empty settings, keeping only the
// plug-in registry.
void CleanSettingsForAcceptanceTesting(TApplication& application)
{
    if (application.acceptanceTestingId().isEmpty() || !application.appSettings())
        return;
    const QString folder = TPath(application.appSettings()->path(TAppSettings::Current)).toSystemPath();
    QDirIterator it(folder, {QStringLiteral("*")}, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName().compare(kPluginRegistryFile, Qt::CaseInsensitive) != 0)
            QFile::remove(path);
    }
    QDir().mkpath(folder);
    if (!QFileInfo(folder).isWritable())
        qCWarning(LogStartup).noquote() << "The settings folder is not writable:" << folder;
}

} // namespace

bool IsProcessEnding()
{
    return gProcessEnding.load(std::memory_order_acquire);
}

TKorvaneMain::TProcessEndingGuard::~TProcessEndingGuard()
{
    gProcessEnding.store(true, std::memory_order_release);
}

TKorvaneMain::TKorvaneMain(int argc, char** argv)
    : m_argc(argc)
    , m_argv(argv)
    , m_remainingArgumentCount(argc - 1)
{
}

TKorvaneMain::~TKorvaneMain()
{
    // Whatever run left behind goes in the order deinit uses.
    delete m_mainWindow.data();
    m_settingsHolder.reset();
    m_application.reset();
}

TMainWorkspace* TKorvaneMain::mainWindow() const
{
    return m_mainWindow.data();
}

int TKorvaneMain::run()
{
    // Groups the settings scope loads must be registered before it opens.
    EnsureRibbonSettingGroups();
    // The processes' window and preset commands register with the settings.
    RegisterProcessPresets();
    // The "Theme" group loads the audio-file display styles of the stored
    // theme with the other settings; asking it keeps it in the link.
    (void)WaveStyleTheme();
    const TSettingsScope settingsScope;
    setupProcess();
    parseTestSwitches();
    setupApplicationArguments();
    // Only a run with an event loop can answer them; a test runner keeps the
    // default actions. In before the application, so that no signal during
    // the start-up ends the process without its quit sequence.
    const bool quitBySignals = TestMode == kNoTestMode || TestMode == kIntegrationUiTestMode;
    const TQuitSignalScope quitSignals(quitBySignals);
    // The commands, documents, dialog, widget, style and docking libraries
    // take their places in the application's hooks before it exists.
    InstallActionHooks();
    InstallDocumentHooks();
    InstallDialogHooks();
    InstallDocumentUi();
    InstallWidgetHooks();
    InstallStyleHooks();
    InstallDragSupportHooks();
    InstallProgramHooks();
    createApplication();
    InstallApplicationEventFilters(m_application.get());
    // The project keeps its quit snapshot before the documents close.
    QObject::connect(m_application.get(), &TApplication::signalAboutToQuit_0, m_application.get(), [] {
        if (TProject* project = GetProject())
            project->aboutToQuit();
    });

    if (TestMode == kNoTestMode) {
        const ECommandLineResults result = m_application->preProcessCommandLine({});
        if (result & kCommandLineStop) {
            m_application->initiateIrreversibleQuitting();
            const int exitCode = m_application->startupExitCode();
            deinit();
            qCInfo(LogQuitting) << "Before quitting main";
            return exitCode;
        }
    }
    if (!m_application->isDisplayAvailable()) {
        WriteStandardError(QCoreApplication::translate(
            "TKorvaneMain", "Korvane Zentho needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set."));
        m_application->initiateIrreversibleQuitting();
        deinit();
        qCInfo(LogQuitting) << "Before quitting main";
        return 1;
    }

    init();
    if (HeadlessRun) {
        m_application->startRunning();
        DelayedCall(m_application.get(), "_processPendingCommandLine", 0);
    }

    if (TestMode == kIntegrationTestMode || TestMode == kBenchmarkTestMode || TestMode == kUnitTestMode) {
        m_exitCode = runTestRunner();
        m_application->initiateIrreversibleQuitting();
    } else {
        m_application->startRunning();
        qCInfo(LogStartup) << "Start of event loop";
        m_exitCode = QApplication::exec();
        qCInfo(LogQuitting) << "End of event loop" << m_exitCode;
    }

    deinit();
    qCInfo(LogQuitting) << "Before quitting main";
    return m_exitCode;
}

int TKorvaneMain::runTestRunner()
{
    const bool patternGiven = m_remainingArgumentCount != 0 && !m_testRunnerArguments.empty();
    const QByteArray pattern = patternGiven ? QByteArray(m_testRunnerArguments.front()) : QByteArray();
    switch (TestMode) {
    case kIntegrationTestMode:
        return RunNoUiTests(patternGiven, pattern, false);
    case kBenchmarkTestMode:
        return RunBenchmarks(patternGiven, pattern, false);
    default:
        return RunUnitTests(m_argc, m_argv);
    }
}

void TKorvaneMain::setupProcess()
{
    // No system error boxes: there is nothing to switch off on this platform.
    qputenv("UNICODEMAP_JP", "cp932");
    ResetLogRules(false);
    // Joins a log viewer that already runs; later lines reopen the channel
    // when a viewer appears.
    TracerOpen();
}

void TKorvaneMain::parseTestSwitches()
{
    if (m_argc > 1 && m_argv[1]) {
        const char* first = m_argv[1];
        const bool integration = std::strcmp(first, "--testIntegration") == 0;
        const bool integrationUi = std::strcmp(first, "--testIntegrationUi") == 0;
        const bool benchmark = std::strcmp(first, "--testBenchmark") == 0;
        if (integration || integrationUi || benchmark) {
            for (int i = 2; i < m_argc; ++i)
                m_testRunnerArguments.push_back(m_argv[i]);
            --m_remainingArgumentCount;
            if (integration) {
                TestMode = kIntegrationTestMode;
                HeadlessRun = true;
            } else if (benchmark) {
                TestMode = kBenchmarkTestMode;
                HeadlessRun = true;
            } else if (m_argc > 2 && m_argv[2] && m_argv[2][0] != '\0') {
                IntegrationTestName = QByteArray(m_argv[2]);
                TestMode = kIntegrationUiTestMode;
            } else {
                m_testRunnerArguments.clear();
            }
        } else if (std::strncmp(first, "--tester=", 9) == 0) {
            TesterName = QString::fromLatin1(first + 9);
        } else if (std::strncmp(first, "--unit_test", 11) == 0) {
            TestMode = kUnitTestMode;
            HeadlessRun = true;
        }
    }

    ProfilerContext = false;
    for (int i = 0; i < m_argc; ++i) {
        if (m_argv[i] && std::strstr(m_argv[i], "--profilerContext"))
            ProfilerContext = true;
    }

    // The lower layers ask the same question through the run mode.
    switch (TestMode) {
    case kIntegrationTestMode:
        SetRunModeFromFirstArgument(u"--testIntegration");
        break;
    case kBenchmarkTestMode:
        SetRunModeFromFirstArgument(u"--testBenchmark");
        break;
    case kUnitTestMode:
        SetRunModeFromFirstArgument(u"--unit_test");
        break;
    default:
        SetRunModeFromFirstArgument(u"");
        break;
    }
}

void TKorvaneMain::setupApplicationArguments()
{
    m_processEndingGuard = std::make_unique<TProcessEndingGuard>();
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QGuiApplication::setDesktopSettingsAware(false);

    TStartupOptions& options = m_startupOptions;
    options.productName = QStringLiteral("Korvane");
    options.productAndEdition = QStringLiteral("Korvane Zentho");
    options.productEditionWord = QStringLiteral("KorvaneZentho");
    options.compactApplicationKey = QStringLiteral("KorvaneZentho12");
    options.singleInstanceKey = SingleInstanceKey();
    options.organisationName = QStringLiteral("Halvorn");
    options.organisationDomain = QStringLiteral("halvorn.example");
    options.applicationName = kApplicationName;
    options.fullVersionText = QStringLiteral("Korvane Zentho 12.0.10 (build 556)");
    options.settingsFolderName = kApplicationName;
    options.splashImage = QStringLiteral("splash") + QLatin1String(kEditionSuffix);
    options.aboutImage = QStringLiteral("about") + QLatin1String(kEditionSuffix);
    options.startupImage = QStringLiteral("startup") + QLatin1String(kEditionSuffix);
    options.edition = QStringLiteral("Zentho");
    options.shortProductName = QStringLiteral("Korvane");
    options.testingId = TesterName;
    options.profilerContext = ProfilerContext;
    options.reservedFlag10 = false;
    options.keepMessageBoxesOnTop = false;

    options.projectFactory = [](QObject* parent) -> TProject* { return new TKorvaneProject(parent); };
    options.loggingSetupHook = &UpdateLogRules;
    options.startupCallback = &CleanSettingsForAcceptanceTesting;

    QCoreApplication::setOrganizationName(options.organisationName);
    QCoreApplication::setOrganizationDomain(options.organisationDomain);
    QCoreApplication::setApplicationName(kApplicationName);
    QCoreApplication::setApplicationVersion(kApplicationName);

    const QString folder = TPath(TAppSettings::scopeFolderFor(TAppSettings::UserSpecific, kApplicationName)).toSystemPath();
    ImportOldStartupFile(folder, options);
    const QSettings startup(QDir(folder).filePath(QStringLiteral("Startup.ini")), QSettings::IniFormat);
    options.hdpi = startup.value(QStringLiteral("hdpi"), true).toBool();
    options.vhdpi = startup.value(QStringLiteral("vhdpi"), true).toBool();
    if (options.vhdpi)
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    if (!options.hdpi)
        qputenv("QT_PGO_DPI_AWARENESS_LEVEL", "0");
}

void TKorvaneMain::createApplication()
{
    QCoreApplication::addLibraryPath(QDir(ExecutableFolder()).filePath(QStringLiteral("System")));
    // A run without user interface needs no display. Without one a regular
    // start still answers its command line (help, errors, the hand-off to a
    // running instance) on the offscreen platform, and then ends.
    const bool displayAvailable = HeadlessRun || DisplayNamed(m_argc, m_argv);
    const bool offscreenHere = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && (HeadlessRun || !displayAvailable);
    if (offscreenHere)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    m_application = std::make_unique<TKorvaneApplication>(m_startupOptions, m_argc, m_argv);
    if (offscreenHere && !displayAvailable)
        qunsetenv("QT_QPA_PLATFORM"); // not for the programs this one starts
    m_application->setDisplayAvailable(displayAvailable);
    m_application->setEditionSuffix(kEditionSuffix);
    if (QuitSignalHandlersInstalled()) {
        auto* watcher = new TQuitSignalWatcher(m_application.get());
        QObject::connect(watcher, &TQuitSignalWatcher::signalQuitRequested, m_application.get(),
                         &TKorvaneApplication::_QuitSignalReceived);
    }
}

bool TKorvaneMain::init()
{
    return IsRegularRun() ? initWithGui() : initWithoutGui();
}

bool TKorvaneMain::initWithGui()
{
    const TScopedLogMarker marker(LogStartup(), "TKorvaneMain::initWithGui");
    m_application->maybeSplahScreen();
    m_application->possiblyImportOldAppSettings(OlderVersionNames(), m_startupOptions.settingsFolderName);
    m_application->SyncSettings();
    m_application->setupFactoryDocTemplates();
    initGlobalObjects();
    InitGlobalServices();
    m_application->PostCtorInit();
    createMainWindow();
    return true;
}

bool TKorvaneMain::initWithoutGui()
{
    const TScopedLogMarker marker(LogStartup(), "TKorvaneMain::initWithoutGui()");
    initGlobalObjects();
    InitGlobalServices();
    m_application->PostCtorInit();
    m_application->startRunning();
    return true;
}

void TKorvaneMain::initGlobalObjects()
{
    const TScopedLogMarker marker(LogStartup(), "TKorvaneMain::initGlobalObjects");
    const QString folder = m_application->appSettings()->path(TAppSettings::Current);
    m_settingsHolder = std::make_unique<TAutoSettingsHolder>(folder, QStringLiteral("Preferences/General.dat"));
}

void TKorvaneMain::createMainWindow()
{
    auto* window = new TMainWorkspace;
    m_mainWindow = window;
    m_application->setMainWindow(window);
    if (TWindowManager* manager = GetWindowManager())
        manager->SetMainWindow(window, window->dockSite());
    window->initApplicationWindow();
    // The native window exists before the start-up procedure runs.
    window->show();
    window->hide();
    window->winId();
    QObject::connect(m_application.get(), &QGuiApplication::lastWindowClosed, m_application.get(),
                     &TGuiApplication::_LastWindowClosed);
}

void TKorvaneMain::deinit()
{
    if (!m_application)
        return;
    m_application->PreDtorDeinit();
    EndGlobalServices();
    m_settingsHolder.reset(); // writes the settings in a regular run
    delete m_mainWindow.data();
    m_application.reset();
}

void InitGlobalServices()
{
    const TScopedLogMarker marker(LogStartup(), "InitGlobalServices");
    StartFileCachePool();
    qCInfo(LogStartup) << "Started fileCacheThreadPool";
    StartDefaultNewThreadExecutor();
    qCInfo(LogStartup) << "Started DefaultNewThreadExecutor";
    CreateNamedThreadPools();
    qCInfo(LogStartup) << "Started ConcurrentTasksThreadPool, BackgroundTasksThreadPool, LongTasksThreadPool";
    CreateRealTimeThreadPool();
    qCInfo(LogStartup) << "Started RealTime";
    StartParallelWriter();
    qCInfo(LogStartup) << "Started Parallel Writer";
}

void EndGlobalServices()
{
    const TScopedLogMarker marker(LogQuitting(), "EndGlobalServices");
    DestroyRealTimeThreadPool();
    qCInfo(LogQuitting) << "Stopped RealTime";
    DestroyNamedThreadPools();
    qCInfo(LogQuitting) << "Stopped LongTasksThreadPool, BackgroundTasksThreadPool, ConcurrentTasksThreadPool";
    StopDefaultNewThreadExecutor();
    qCInfo(LogQuitting) << "Stopped DefaultNewThreadExecutor";
    StopFileCachePool();
    qCInfo(LogQuitting) << "Stopped fileCacheThreadPool";
    StopParallelWriter();
    qCInfo(LogQuitting) << "Stopped Parallel Writer";
}

int RunApplicationMain(int argc, char** argv)
{
    const auto startup = std::make_unique<TKorvaneMain>(argc, argv);
    return startup->run();
}

extern "C" int main_private(int argc, char** argv)
{
    return RunApplicationMain(argc, argv);
}

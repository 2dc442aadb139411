// The start-up procedure of the main window: the start dialog or the
// remembered choice, the start-up project, the last general window layout
// or the default one, then the window shown and the timers started; and the
// two settings groups that carry what the next start needs.

#include "lib.qtx/source/mainwindow/app_main_window.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/path.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/system/run_mode.h"
#include "lib.qtx/source/application/app_settings.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/input_events.h"
#include "lib.qtx/source/application/integration_test_runner.h"
#include "lib.qtx/source/application/preferred_answers.h"
#include "lib.qtx/source/application/test_mode.h"
#include "lib.qtx/source/application/window_layout.h"
#include "lib.qtx/source/docking/main_window.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>

TStartupSetup gLastStartupSetup;
int gStartupCodeForSingleFile = 1;
int commandLineStartupSetup = 0;
QString gCommandLineLayoutName;

namespace {

const QByteArray kStartupDialogAnswer = QByteArrayLiteral("StartupDialog");

std::unique_ptr<IWindowLayout>& StartupLastLayout()
{
    static std::unique_ptr<IWindowLayout> layout;
    return layout;
}

std::unique_ptr<IWindowLayout> StartupNewWindowLayout()
{
    const auto& create = GuiHooks().createWindowLayout;
    return create ? create() : nullptr;
}

bool StartupControlKeyDown()
{
    return GetAsyncKeyboardModifiers() & Qt::ControlModifier;
}

class TAutoSetting_AppMainWindow final : public TAutoSetting
{
public:
    TAutoSetting_AppMainWindow()
        : TAutoSetting(102, "AppMainWindow", 7)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        gLastStartupSetup.opcode = reader.readInt(1, "startupSetup");
        gStartupCodeForSingleFile = reader.readInt(1, "startupCodeWhenLaunchingKorvaneWithSingleFile");
    }

    void write(TArchiveSerializer& writer) override
    {
        writer.writeInt(gLastStartupSetup.opcode, "startupSetup");
        writer.writeInt(gStartupCodeForSingleFile, "startupCodeWhenLaunchingKorvaneWithSingleFile");
    }
};

// Keeps nothing in the settings file: its hooks load the last general
// window layout at start and save it at exit.
class TAutoSetting_Z_LastGeneralWindowLayout final : public TAutoSetting
{
public:
    TAutoSetting_Z_LastGeneralWindowLayout()
        : TAutoSetting(102, "Z_LastGeneralWindowLayout", 4)
    {
    }

    void loadHook(TArchiveDeserializer*) override
    {
        // Settings of an older version bring no layout of this one.
        if (const TApplication* application = TheApplication(); application && application->oldSettingsWereImported())
            return;
        std::unique_ptr<IWindowLayout>& layout = StartupLastLayout();
        layout = StartupNewWindowLayout();
        if (!layout)
            return;
        const bool loaded = gCommandLineLayoutName.isEmpty() ? layout->loadOwnFile()
                                                             : layout->loadNamed(gCommandLineLayoutName);
        if (!loaded)
            layout.reset();
    }

    void saveHook(bool, TArchiveSerializer*) override
    {
        const std::unique_ptr<IWindowLayout>& layout = StartupLastLayout();
        if (layout && IsRegularRun() && layout->entryCount() >= 1)
            layout->saveOwnFile();
    }
};

TAutoSetting_AppMainWindow gAppMainWindowGroup;
TAutoSetting_Z_LastGeneralWindowLayout gLastGeneralWindowLayoutGroup;

} // namespace

void setCommandLineLayoutName(const QString& name)
{
    gCommandLineLayoutName = name;
}

IWindowLayout* resetLastGeneralWindowLayout()
{
    std::unique_ptr<IWindowLayout>& layout = StartupLastLayout();
    layout = StartupNewWindowLayout();
    return layout.get();
}

IWindowLayout* LastGeneralWindowLayout()
{
    return StartupLastLayout().get();
}

void DropLastGeneralWindowLayout()
{
    StartupLastLayout().reset();
}

void TAppMainWindow::runStartupProcedure()
{
    const TApplication* application = TheApplication();
    if (application && application->isQuitting()) {
        quitApplication();
        return;
    }
    // Applying a layout and opening the start-up project process events: a
    // quit request (a signal, the session ending) can end the run, and the
    // window with it, in between.
    const QPointer<TAppMainWindow> self(this);
    auto quitMeanwhile = [&] {
        if (!self)
            return true;
        if (application && application->isQuitting()) {
            quitApplication();
            return true;
        }
        return false;
    };
    const std::optional<TStartupSetup> setup = SelectStartupProcedure();
    if (quitMeanwhile())
        return;
    if (!setup) {
        quitApplication();
        return;
    }
    doAfterRestoreLayout(setup);
    if (quitMeanwhile())
        return;
    show();
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && gAppMainWindow)
            BringToFront(gAppMainWindow, true);
    });
    if (application && application->appSettings())
        application->appSettings()->warnIfLocationRefused();
    if (TGuiApplication* gui = TheGuiApplication())
        gui->masterTimer().start();
    if (TestMode == kIntegrationUiTestMode)
        QTimer::singleShot(200, qApp, [] { RunUiTestsOfCommandLine(); });
}

std::optional<TStartupSetup> TAppMainWindow::SelectStartupProcedure()
{
    qCInfo(LogStartup) << "TAppMainWindow::SelectStartupProcedure";
    const QPointer<TAppMainWindow> self(this);
    ++m_layoutRestoreDepth;
    doBeforeRestoreLayout();
    // A quit handled in there may have ended the window.
    if (!self)
        return std::nullopt;
    --m_layoutRestoreDepth;

    TGuiApplication* gui = TheGuiApplication();
    const bool openedBySystem = gui && gui->isOpenedBySystem();
    const bool afterCrash = gui && gui->lastRunWasUnclean();
    const bool testerNamed = gui && !gui->acceptanceTestingId().isEmpty();
    qCInfo(LogStartup) << "TAppMainWindow::SelectStartupProcedure" << "commandLineStartupSetup"
                       << commandLineStartupSetup << "ignore" << int(openedBySystem) << "After Crash" << afterCrash;

    const bool controlDown = StartupControlKeyDown();
    TStartupSetup setup;
    setup.opcode = gStartupCodeForSingleFile;
    if (commandLineStartupSetup == 0 && !openedBySystem && !testerNamed) {
        // After a crash the dialog starts from the default, whatever was
        // chosen the last time.
        const TStartupSetup input = afterCrash ? TStartupSetup{} : gLastStartupSetup;
        const TStoredAnswer stored = GetPreferredAnswer(kStartupDialogAnswer);
        int remembered = stored.present ? int(stored.answer) : 0;
        if (controlDown) {
            remembered = 0;
            RemovePreferredAnswer(kStartupDialogAnswer);
        }
        if (stored.present)
            setup = gLastStartupSetup;
        if (!stored.present || remembered == 0) {
            if (gui)
                gui->finishSplashScreen();
            beforeStartupDialog();
            const TStartupDialogResult result = execStartupDialog(isVisible() ? this : nullptr, 0, input);
            if (result.cancelled)
                return std::nullopt;
            if (result.dontShowAgain != 255) {
                if (result.dontShowAgain != 0)
                    SetPreferredAnswer(kStartupDialogAnswer, 1, 0);
                else
                    RemovePreferredAnswer(kStartupDialogAnswer);
            }
            gLastStartupSetup = result.setup;
            setup = result.setup;
        }
    }
    qCInfo(LogStartup) << "startup opcode" << setup.opcode;

    const QString projectPath = gui ? TPath(gui->startupValue(QStringLiteral("Project12")).toString()).text()
                                    : QString();
    if (const auto& open = GuiHooks().openStartupProject)
        open(gui ? gui->project() : nullptr, this, projectPath, setup);

    // Applying a layout processes events: a quit handled in there ends the
    // window (the caller stops when it is gone).
    IWindowLayout* layout = LastGeneralWindowLayout();
    if (layout && !controlDown) {
        layout->apply(false);
        if (self)
            m_layoutApplied = true;
    } else {
        applyDefaultLayout();
        if (self)
            show();
    }
    if (layout)
        DropLastGeneralWindowLayout();
    return setup;
}

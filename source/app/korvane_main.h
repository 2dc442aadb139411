#pragma once

// The process from its entry to its exit code: TKorvaneMain prepares the
// process, reads the test switches, creates the application object, lets a
// running instance take over the command line, starts the global services,
// runs the event loop or a test runner, and tears everything down in the
// reverse order. Main thread.

#include "lib.qtx/source/application/startup_options.h"

#include <QtCore/QPointer>

#include <memory>
#include <vector>

class TAutoSettingsHolder;
class TKorvaneApplication;
class TMainWorkspace;

// True once the start-up object is gone: the process is ending, and
// notifications that would only feed closing windows are skipped.
bool IsProcessEnding();

class TKorvaneMain
{
public:
    TKorvaneMain(int argc, char** argv);
    ~TKorvaneMain();
    TKorvaneMain(const TKorvaneMain&) = delete;
    TKorvaneMain& operator=(const TKorvaneMain&) = delete;

    // The whole life of the process; returns its exit code.
    int run();

    TKorvaneApplication* application() const { return m_application.get(); }
    TMainWorkspace* mainWindow() const;
    const TStartupOptions& startupOptions() const { return m_startupOptions; }
    int remainingArgumentCount() const { return m_remainingArgumentCount; }
    const std::vector<char*>& testRunnerArguments() const { return m_testRunnerArguments; }

    // Reads the test mode from the first argument and the profiler switch
    // from any argument into the process-wide test state.
    void parseTestSwitches();

private:
    struct TProcessEndingGuard
    {
        ~TProcessEndingGuard();
    };

    void setupProcess();
    void setupApplicationArguments();
    void createApplication();
    bool init();
    bool initWithGui();
    bool initWithoutGui();
    void initGlobalObjects();
    void createMainWindow();
    void deinit();
    int runTestRunner();

    int m_exitCode = 0;
    int m_argc;
    char** m_argv;
    int m_remainingArgumentCount;
    std::vector<char*> m_testRunnerArguments;
    TStartupOptions m_startupOptions;
    std::unique_ptr<TKorvaneApplication> m_application;
    std::unique_ptr<TAutoSettingsHolder> m_settingsHolder;
    std::unique_ptr<TProcessEndingGuard> m_processEndingGuard;
    // Qt owns the window once it is shown (its close may delete it).
    QPointer<TMainWorkspace> m_mainWindow;
};

// Builds the start-up object, runs it and destroys it, also when run throws.
int RunApplicationMain(int argc, char** argv);

// The exported entry of the executable.
extern "C" int main_private(int argc, char** argv);

// The process-wide services, started before the application's own
// initialisation and stopped after its de-initialisation.
void InitGlobalServices();
void EndGlobalServices();

// Runs the built program in its start modes and checks exit codes, reports,
// log lines and the settings it leaves behind.

#include "program_run.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <csignal>
#include <ostream>
#include <string>
#include <utility>

namespace {

struct TModeCase
{
    const char* name;
    bool samples;
    QStringList arguments;
    int exitCode;
    const char* expectedOutput; // a text the output contains; may be empty
};

void PrintTo(const TModeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramModes : public ProgramRun, public ::testing::WithParamInterface<TModeCase>
{
};

TEST_P(ProgramModes, ExitCodeAndOutput)
{
    const TModeCase& c = GetParam();
    const TRun result = run(c.samples ? SamplesProgram() : Program(), c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.output.toStdString();
    EXPECT_TRUE(result.output.contains(QString::fromUtf8(c.expectedOutput))) << result.output.toStdString();
    EXPECT_TRUE(result.output.contains(QStringLiteral("Before quitting main"))) << result.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramModes,
    ::testing::Values(
        TModeCase{"UnitTestsWithAFailure", true, {"--unit_test"}, 1, "FAILED"},
        TModeCase{"UnitTestsFiltered", true, {"--unit_test", "--filter", "SamplePass"}, 0, "1 tests PASSED"},
        TModeCase{"UnitTestSwitchIsAPrefix", true, {"--unit_tests", "--filter", "SamplePass"}, 0, "1 tests PASSED"},
        TModeCase{"UnitTestsOfTheProgram", false, {"--unit_test"}, 0, ""},
        TModeCase{"IntegrationTestsWithAFailure", true, {"--testIntegration"}, 1, ""},
        TModeCase{"IntegrationTestsByPattern", true, {"--testIntegration", "samplepass"}, 0, ""},
        TModeCase{"Benchmarks", true, {"--testBenchmark"}, 0, ""},
        TModeCase{"UnknownOption", false, {"--bogus"}, 1, "Command line error: Unknown option: \"--bogus\""},
        TModeCase{"UnknownShortOption", false, {"-Z"}, 1, "Command line error: Unknown option: \"-Z\""},
        TModeCase{"MissingValue", false, {"--layout"}, 1, "Command line error: Parameter \"--layout\" needs a value"},
        TModeCase{"RefusedValue", false, {"--serviceLaunch=master"}, 1, "Command line error: Parse error with master"},
        TModeCase{"Help", false, {"--help"}, 0, "Usage:"},
        TModeCase{"QuitFromTheCommandLine", false, {"--quit", "--serviceLaunch=ALONE"}, 0, "End of event loop"}),
    [](const ::testing::TestParamInfo<TModeCase>& info) { return std::string(info.param.name); });

// Without any display the program still answers its command line, and a
// regular start says plainly why it cannot go on; Qt never aborts it.
struct TNoDisplayCase
{
    const char* name;
    QStringList arguments;
    int exitCode;
    const char* expectedOutput; // once in the output
};

void PrintTo(const TNoDisplayCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramWithoutDisplay : public ProgramRun, public ::testing::WithParamInterface<TNoDisplayCase>
{
};

TEST_P(ProgramWithoutDisplay, AnswersTheCommandLine)
{
    const TNoDisplayCase& c = GetParam();
    QProcessEnvironment bare = environment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        bare.remove(QString::fromLatin1(variable));
    const TRun result = run(Program(), c.arguments, bare);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.output.toStdString();
    EXPECT_EQ(result.output.count(QString::fromUtf8(c.expectedOutput)), 1) << result.output.toStdString();
    EXPECT_FALSE(result.output.contains(QStringLiteral("could not connect to display"))) << result.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(runMarker()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramWithoutDisplay,
    ::testing::Values(
        TNoDisplayCase{"Help", {"--help"}, 0, "Usage:"},
        TNoDisplayCase{"UnknownOption", {"--bogus"}, 1, "Command line error: Unknown option: \"--bogus\""},
        TNoDisplayCase{"MissingValue", {"--layout"}, 1, "Command line error: Parameter \"--layout\" needs a value"},
        TNoDisplayCase{"RegularStart", {}, 1, "Korvane Zentho needs a display"},
        TNoDisplayCase{"StartWithASwitch", {"--quit"}, 1, "Korvane Zentho needs a display"}),
    [](const ::testing::TestParamInfo<TNoDisplayCase>& info) { return std::string(info.param.name); });

// A bad option is told once, plainly; its log lines go to the error log
// only, never to the terminal.
TEST_F(ProgramRun, CommandLineErrorIsPrintedOnceAndLoggedToTheFile)
{
    {
        QFile startup(settingsFolder() + QStringLiteral("/Startup.ini"));
        ASSERT_TRUE(startup.open(QIODevice::WriteOnly));
        startup.write("[General]\nlogExternal=true\nerrorLogging=1\n");
    }
    const TRun result = run(Program(), {"--bogus"});
    EXPECT_EQ(result.exitCode, 1) << result.output.toStdString();
    EXPECT_EQ(result.output.count(QStringLiteral("Unknown option: \"--bogus\"")), 1) << result.output.toStdString();
    EXPECT_TRUE(result.output.contains(QStringLiteral("\nCommand line error: Unknown option: \"--bogus\"\n"))
                || result.output.startsWith(QStringLiteral("Command line error: Unknown option: \"--bogus\"\n")))
        << result.output.toStdString();
    EXPECT_FALSE(result.output.contains(QStringLiteral("Log.NoGoZone"))) << result.output.toStdString();

    QFile errorLog(path("cache") + QStringLiteral("/Korvane Zentho/Cache/error_log.txt"));
    ASSERT_TRUE(errorLog.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(errorLog.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("W Log.CommandLine] Command line error: Unknown option: \"--bogus\"")))
        << logged.toStdString();
}

// Logout, kill and Ctrl+C run the regular quit: the program ends through its
// quit sequence, and the next start does not count as unclean.
class ProgramQuitSignals : public ProgramRun, public ::testing::WithParamInterface<int>
{
};

TEST_P(ProgramQuitSignals, EndTheRunThroughItsQuitSequence)
{
    const int signalNumber = GetParam();
    QProcess process;
    start(process, Program(), {}, environment());
    ASSERT_TRUE(process.waitForStarted(10000)) << process.errorString().toStdString();
    // The handlers are in before the run marker is made.
    for (int i = 0; i < 300 && !QFileInfo::exists(runMarker()); ++i)
        process.waitForFinished(100);
    ASSERT_TRUE(QFileInfo::exists(runMarker())) << QString::fromLocal8Bit(process.readAll()).toStdString();
    // A program that has already ended has no id: kill(0) would hit the
    // test run's own process group.
    const pid_t pid = pid_t(process.processId());
    ASSERT_GT(pid, 0) << QString::fromLocal8Bit(process.readAll()).toStdString();
    ASSERT_EQ(kill(pid, signalNumber), 0);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        FAIL() << "still running after the signal";
    }
    const QString output = QString::fromLocal8Bit(process.readAll());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Quit requested by signal %1").arg(signalNumber))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Before quitting main"))) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(runMarker()));
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramQuitSignals, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "Term" : info.param == SIGINT ? "Int" : "Hup");
                         });

// Paths in the log are the user's own: "/" separators.
TEST_F(ProgramRun, LoggedPathsAreNative)
{
    QProcessEnvironment logging = environment();
    logging.insert(QStringLiteral("QT_LOGGING_RULES"),
                   QStringLiteral("Log.Startup.info=true;Log.Quitting.info=true;Log.Paths.info=true"));
    const TRun result = run(Program(), {"--quit"}, logging);
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_TRUE(result.output.contains(QStringLiteral("Current Setting Path: ") + settingsFolder() + u'\n'))
        << result.output.toStdString();
    QString backslashed = path("config");
    backslashed.replace(u'/', u'\\');
    EXPECT_FALSE(result.output.contains(backslashed)) << result.output.toStdString();
}

// One cache location: nothing beside "Korvane Zentho" below the cache base.
TEST_F(ProgramRun, EverythingCachedLiesInOneFolder)
{
    const TRun result = run(Program(), {"--quit"});
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_EQ(QDir(path("cache")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Korvane Zentho")});
    EXPECT_EQ(QDir(path("cache") + QStringLiteral("/Korvane Zentho")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Cache")});
}

TEST_F(ProgramRun, UnitTestsWriteAGtestStyleReport)
{
    const QString report = path("state") + QStringLiteral("/report.xml");
    const TRun result = run(SamplesProgram(), {"--unit_test", "--gtest_output=xml:" + report});
    EXPECT_EQ(result.exitCode, 1) << result.output.toStdString();
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << result.output.toStdString();
    const QByteArray xml = file.readAll();
    EXPECT_TRUE(xml.contains("<testsuites tests=\"2\" failures=\"1\"")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("name=\"SampleFail\"")) << xml.toStdString();
}

// Test runs never write the settings file: the one a normal run left
// stays as it was, byte for byte and in its time stamp.
TEST_F(ProgramRun, TestModesLeaveTheSettingsFileUntouched)
{
    ASSERT_EQ(run(Program(), {"--quit"}).exitCode, 0);
    const QString settingsFile = settingsFolder() + QStringLiteral("/Preferences/General.dat");
    const auto snapshot = [&] {
        QFile file(settingsFile);
        file.open(QIODevice::ReadOnly);
        return std::make_pair(file.readAll(), QFileInfo(settingsFile).lastModified());
    };
    const auto before = snapshot();
    ASSERT_FALSE(before.first.isEmpty());
    for (const QStringList& arguments : {QStringList{"--unit_test"}, QStringList{"--testIntegration"},
                                         QStringList{"--testBenchmark"}}) {
        const TRun result = run(SamplesProgram(), arguments);
        EXPECT_NE(result.exitCode, -100) << result.output.toStdString();
        EXPECT_TRUE(snapshot() == before) << arguments.join(u' ').toStdString();
    }
}

// A normal start writes its settings file when it ends.
TEST_F(ProgramRun, ARegularRunSavesTheSettings)
{
    const TRun result = run(Program(), {"--quit"});
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(settingsFolder() + QStringLiteral("/Preferences/General.dat")));
}

TEST_F(ProgramRun, ServicesStartAndStopInOrder)
{
    const TRun result = run(Program(), {"--quit"});
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    const QStringList order = {
        "Start of InitGlobalServices",
        "Started fileCacheThreadPool",
        "Started DefaultNewThreadExecutor",
        "Started ConcurrentTasksThreadPool, BackgroundTasksThreadPool, LongTasksThreadPool",
        "Started RealTime",
        "Started Parallel Writer",
        "Start of TKorvaneApplication::PostCtorInit",
        "Start of TGuiApplication::PostCtorInit",
        "Start of RegisterMenuSeeds",
        "Start of UpdateSystemPriority",
        "Start of Graphics::GraphicsFactory",
        "Start of lib.verodozava::ComponentFactory",
        "End of TKorvaneApplication::PostCtorInit",
        "Start of event loop",
        "End of event loop",
        "Start of TKorvaneApplication::PreDtorDeinit",
        "PreDtorDeinit 2",
        "PreDtorDeinit 3",
        "PreDtorDeinit 4",
        "PreDtorDeinit 5",
        "PreDtorDeinit 6",
        "PreDtorDeinit 7",
        "PreDtorDeinit 8",
        "PreDtorDeinit 9",
        "PreDtorDeinit 10",
        "PreDtorDeinit 11",
        "PreDtorDeinit 12",
        "Start of TGuiApplication::PreDtorDeinit",
        "End of TGuiApplication::PreDtorDeinit",
        "PreDtorDeinit 13",
        "End of TKorvaneApplication::PreDtorDeinit",
        "Start of EndGlobalServices",
        "Stopped RealTime",
        "Stopped LongTasksThreadPool, BackgroundTasksThreadPool, ConcurrentTasksThreadPool",
        "Stopped DefaultNewThreadExecutor",
        "Stopped fileCacheThreadPool",
        "Stopped Parallel Writer",
        "Before quitting main",
    };
    qsizetype from = 0;
    for (const QString& line : order) {
        const qsizetype at = result.output.indexOf(line, from);
        ASSERT_GE(at, 0) << line.toStdString() << "\n" << result.output.toStdString();
        from = at + line.size();
    }
    // Nothing of the program is logged after its last line.
    EXPECT_FALSE(result.output.mid(from).contains(QStringLiteral(" Log."))) << result.output.mid(from).toStdString();
}

// A run without user interface brings up the same services, without the
// menus of the user interface.
TEST_F(ProgramRun, HeadlessRunsRegisterNoMenuSeeds)
{
    const TRun headless = run(SamplesProgram(), {"--testIntegration", "samplepass"});
    ASSERT_EQ(headless.exitCode, 0) << headless.output.toStdString();
    EXPECT_FALSE(headless.output.contains(QStringLiteral("RegisterMenuSeeds"))) << headless.output.toStdString();
    for (const char* step : {"Start of TGuiApplication::PostCtorInit", "Start of lib.verodozava::ComponentFactory",
                             "End of TKorvaneApplication::PostCtorInit", "PreDtorDeinit 13"})
        EXPECT_TRUE(headless.output.contains(QString::fromLatin1(step))) << step;
}

} // namespace

// The application object's hooks, checked inside the running program.
TEST_F(ProgramRun, TheApplicationObjectsHooksHoldInsideTheProgram)
{
    const TRun result = run(TestBinaryDir() + QStringLiteral("/tests/korvane-zentho-checks"), {"--unit_test"});
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_TRUE(result.output.contains(QStringLiteral("PASSED"))) << result.output.toStdString();
}

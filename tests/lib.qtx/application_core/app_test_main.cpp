// Entry of the application core's tests: GoogleTest inside a TApplication,
// the one application object a process may have. The settings folders lie
// in a temporary folder: a test that starts a fresh process prepares them
// and sets KZ_APP_TEST_KEEP_XDG, so that the child keeps them.
#include "app_test_support.h"

#include "foundation/system/run_mode.h"
#include "tests/support/test_run_temp_folder.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

QStringList& TestApplicationTasks()
{
    static QStringList tasks;
    return tasks;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const TTestRunTempFolder tempFolder(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);

    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("KZ_APP_TEST_KEEP_XDG")) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + "/cache"));
        qputenv("XDG_STATE_HOME", QFile::encodeName(home.path() + "/state"));
    }
    SetRunModeFromFirstArgument(qEnvironmentVariable("KZ_APP_TEST_MODE"));
    QCoreApplication::setOrganizationName(QStringLiteral("Halvorn"));
    QCoreApplication::setApplicationName(QStringLiteral("Korvane Zentho 12"));

    TTestApplication app(TestStartupOptions(), argc, argv);
    app.PostCtorInit();
    const int result = RUN_ALL_TESTS();
    app.PreDtorDeinit();
    return result;
}

#include "source/app/placeholder_window.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

TEST(PlaceholderWindow, ShowsAndQuitsUnderOffscreenPlatform)
{
    QApplication::setApplicationName(QStringLiteral("Korvane Zentho"));
    auto window = CreatePlaceholderMainWindow();
    window->show();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Korvane Zentho"));
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    EXPECT_EQ(QApplication::exec(), 0);
}

TEST(Executable, RunsWithoutDisplayUntilClosed)
{
    // Its settings, written when it quits, and its single-instance channel
    // go to folders of the test's own.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
        environment.insert(QString::fromLatin1(variable), home.path() + u'/' + QString::fromLatin1(variable));
    ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/XDG_RUNTIME_DIR")));
    QFile::setPermissions(home.path() + QStringLiteral("/XDG_RUNTIME_DIR"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProgram(TestBinaryDir() + QStringLiteral("/source/app/korvane-zentho"));
    process.setArguments({QStringLiteral("-platform"), QStringLiteral("offscreen")});
    process.start();
    ASSERT_TRUE(process.waitForStarted(10000)) << qPrintable(process.errorString());
    // Still running after a while: it waits for its window to close.
    EXPECT_FALSE(process.waitForFinished(1500));
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(10000));
}

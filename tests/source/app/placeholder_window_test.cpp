#include "source/app/placeholder_window.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>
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
    QProcess process;
    process.setProgram(TestBinaryDir() + QStringLiteral("/source/app/korvane-zentho"));
    process.setArguments({QStringLiteral("-platform"), QStringLiteral("offscreen")});
    process.start();
    ASSERT_TRUE(process.waitForStarted(10000)) << qPrintable(process.errorString());
    // Still running after a while: it waits for its window to close.
    EXPECT_FALSE(process.waitForFinished(1500));
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(10000));
}

// The program's main window in real runs: on the offscreen platform it
// waits for its window to be closed; under Xvfb (when installed) it shows
// the splash screen and its main window, opens the file of its command line
// in one file tab with its view and shows the file's path in the title. The
// Xvfb run keeps its picture of the main window beside the test programs.

#include "program_run.h"

#include <gtest/gtest.h>

#include <QtCore/QStandardPaths>
#include <QtGui/QImage>

namespace {

TEST_F(ProgramRun, WaitsForItsMainWindowToBeClosed)
{
    QProcess process;
    start(process, Program(), {}, environment());
    ASSERT_TRUE(process.waitForStarted(10000)) << qPrintable(process.errorString());
    EXPECT_FALSE(process.waitForFinished(1500)) << "still running: it waits for its window";
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));
    const QString output = QString::fromLocal8Bit(process.readAll());
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    for (const char* line : {"TAppMainWindow::SelectStartupProcedure", "startup opcode 1",
                             "End of TAppMainWindow::doAfterRestoreLayout", "Before quitting main"})
        EXPECT_TRUE(output.contains(QLatin1String(line))) << line << "\n" << output.toStdString();
}

TEST_F(ProgramRun, UnderXvfbTheMainWindowShowsAndOpensTheFileOfItsCommandLine)
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    const QString shots = path("shots");
    ASSERT_TRUE(QDir().mkpath(shots));
    const QString file = home() + QStringLiteral("/take.kzshot");
    QFile shown(file);
    ASSERT_TRUE(shown.open(QIODevice::WriteOnly));
    shown.close();

    QProcessEnvironment display = environment();
    display.remove(QStringLiteral("QT_QPA_PLATFORM"));
    display.insert(QStringLiteral("KZ_MAIN_WINDOW_SHOT"), shots);
    const QString program = TestBinaryDir() + QStringLiteral("/tests/korvane-zentho-checks");
    const TRun result = run(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24"),
                                      program, file},
                            display);
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    for (const char* line : {"Show Splash Screen", "Finish Splash Screen"})
        EXPECT_TRUE(result.output.contains(QLatin1String(line))) << line << "\n" << result.output.toStdString();

    QFile title(shots + QStringLiteral("/title.txt"));
    ASSERT_TRUE(title.open(QIODevice::ReadOnly));
    const QString titleText = QString::fromUtf8(title.readAll()).trimmed();
    // The file's path in the title: its name, then its folder.
    EXPECT_EQ(titleText, QStringLiteral("Korvane Zentho 12 / take.kzshot (%1)").arg(home()));
    QFile opened(shots + QStringLiteral("/opened.txt"));
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(opened.readAll()).trimmed(), file) << "through the open request";
    QFile tabs(shots + QStringLiteral("/tabs.txt"));
    ASSERT_TRUE(tabs.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(tabs.readAll()).trimmed(), QStringLiteral("1 ") + file)
        << "one file tab whose view shows the file";

    const QString picture = shots + QStringLiteral("/main_window.png");
    const QImage shot(picture);
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 200);
    EXPECT_GE(shot.height(), 150);
    const QString kept = TestBinaryDir() + QStringLiteral("/tests/main_window_xvfb.png");
    QFile::remove(kept);
    EXPECT_TRUE(QFile::copy(picture, kept));
}

} // namespace

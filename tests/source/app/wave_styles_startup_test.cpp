// The program loads the audio-file display styles of its colour theme at
// start, with its other settings: a damaged style file of the stored theme
// (none stored: the light one) is read, reported in the log and replaced by
// the default styles, and the program keeps starting.

#include "program_run.h"

#include <gtest/gtest.h>

#include <QtCore/QDeadlineTimer>

namespace {

TEST_F(ProgramRun, AtStartTheDisplayStylesOfTheThemeAreLoaded)
{
    const QString styles = settingsFolder() + QStringLiteral("/Preferences/Style/Light");
    ASSERT_TRUE(QDir().mkpath(styles));
    QFile damaged(styles + QStringLiteral("/AudioFile.dat"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a style archive");
    damaged.close();

    QProcess process;
    start(process, Program(), {}, environment());
    ASSERT_TRUE(process.waitForStarted(10000)) << qPrintable(process.errorString());
    QString output;
    const QDeadlineTimer deadline(20000);
    // The log line comes while the settings load; the main window follows.
    while (!output.contains(QLatin1String("TAppMainWindow::SelectStartupProcedure")) && !deadline.hasExpired()
           && process.state() == QProcess::Running) {
        process.waitForReadyRead(200);
        output += QString::fromLocal8Bit(process.readAll());
    }
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));
    output += QString::fromLocal8Bit(process.readAll());
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("Audio-file styles not read, defaults used:"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QDir::toNativeSeparators(damaged.fileName()))) << output.toStdString();
}

} // namespace

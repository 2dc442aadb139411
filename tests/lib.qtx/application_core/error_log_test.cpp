#include "app_test_support.h"

#include "foundation/logging/log_switches.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>

#include <string>

namespace {

// The texts of the message boxes a run without user interface logged.
QStringList BoxTexts(TLogCapture& capture)
{
    QStringList texts;
    for (const TCapturedMessage& message : capture.take()) {
        if (message.text.startsWith(QLatin1String("Message box: ")))
            texts.append(message.text.mid(13));
    }
    return texts;
}

QString SystemPath(const QString& path)
{
    return TPath(path).toSystemPath();
}

QString Get(const QString& path)
{
    return QString::fromUtf8(ReadAllOrEmpty(SystemPath(path)));
}

QStringList& Revealed()
{
    static QStringList paths;
    return paths;
}

void InstallRevealHook()
{
    GuiHooks().revealInFileManager = [](const QString& path) { Revealed().append(path); };
}

// The cache folder's error log of the fresh application's settings.
QString CacheErrorLog(const FreshApplication& fresh)
{
    return fresh.home.path() + QStringLiteral("/cache/Korvane Zentho/Cache/error_log.txt");
}

} // namespace

TEST(ErrorLog, OffMeansNoWriterNoFileAndNoMessages)
{
    FreshApplication fresh;
    fresh.run(
        []() -> std::string {
            TApplication& application = *TheApplication();
            Put(SystemPath(application.keptErrorLogPath()), "old");
            TLogCapture capture;
            application.reportLastSessionErrors();
            application.reportCurrentSessionErrors();
            if (QFileInfo::exists(SystemPath(application.currentErrorLogPath())))
                return "a writer ran";
            if (!BoxTexts(capture).isEmpty())
                return "a message was shown";
            return {};
        },
        "--unit_test");
}

TEST(ErrorLog, ALogLeftByAKilledRunIsReportedAtTheNextStart)
{
    FreshApplication fresh;
    fresh.writeStartup({{"errorLogging", 1}});
    Put(CacheErrorLog(fresh), "W Log.Vst] something went wrong\n");
    fresh.run(
        []() -> std::string {
            TApplication& application = *TheApplication();
            InstallRevealHook();
            const QString kept = SystemPath(application.keptErrorLogPath());
            if (Get(kept) != "W Log.Vst] something went wrong\n")
                return "the old log was not moved: " + Get(kept).toStdString();
            TLogCapture capture;
            application.reportLastSessionErrors();
            const QStringList boxes = BoxTexts(capture);
            if (boxes.size() != 1 || !boxes.first().contains(QLatin1String("<b>last session</b>"))
                || !boxes.first().contains(TPath(kept).toNativeText()))
                return "last-session message: " + boxes.join('|').toStdString();
            if (Revealed() != QStringList{TPath(kept).toNativeText()})
                return "the log was not shown in the file manager";
            return {};
        },
        "--unit_test");
}

TEST(ErrorLog, ARunWithoutErrorsLeavesNothing)
{
    FreshApplication fresh;
    fresh.writeStartup({{"errorLogging", 1}});
    fresh.run(
        []() -> std::string {
            TApplication& application = *TheApplication();
            TLogCapture capture;
            application.reportCurrentSessionErrors();
            if (QFileInfo::exists(SystemPath(application.currentErrorLogPath())))
                return "the empty log stayed";
            if (QFileInfo::exists(SystemPath(application.keptErrorLogPath())))
                return "something was kept";
            if (!BoxTexts(capture).isEmpty())
                return "a message was shown";
            return {};
        },
        "--unit_test");
}

TEST(ErrorLog, ErrorsOfTheRunAreKeptWithTheInformationLines)
{
    FreshApplication fresh;
    fresh.writeStartup({{"errorLogging", 1}});
    fresh.run(
        []() -> std::string {
            TApplication& application = *TheApplication();
            InstallRevealHook();
            qWarning("an error nobody saw");
            TLogCapture capture;
            application.reportCurrentSessionErrors();
            const QString kept = SystemPath(application.keptErrorLogPath());
            const QString text = Get(kept);
            if (!text.contains(QLatin1String("an error nobody saw")))
                return "the error was not kept: " + text.toStdString();
            const qsizetype error = text.indexOf(QLatin1String("an error nobody saw"));
            const qsizetype system = text.indexOf(QLatin1String("*** SYSTEM INFO ***"));
            const qsizetype screen = text.indexOf(QLatin1String("*** SCREEN INFO ***"));
            if (!(error < system && system < screen) || !text.contains(QLatin1String("HDPI Var option:")))
                return "information lines: " + text.toStdString();
            const QStringList boxes = BoxTexts(capture);
            if (boxes.size() != 1 || !boxes.first().contains(QLatin1String("<b>current session</b>")))
                return "current-session message: " + boxes.join('|').toStdString();
            if (Revealed().size() != 1)
                return "the log was not shown in the file manager";
            return {};
        },
        "--unit_test");
}

TEST(ErrorLog, SwitchingOnDuringARunDeletesAnOldLogInsteadOfKeepingIt)
{
    FreshApplication fresh;
    Put(CacheErrorLog(fresh), "from another run\n");
    fresh.run(
        []() -> std::string {
            TApplication& application = *TheApplication();
            const QString current = SystemPath(application.currentErrorLogPath());
            if (Get(current) != "from another run\n")
                return "the old log was touched while logging was off";
            LogSwitches().errorLogging = 1;
            application.launchErrorLogThread(false);
            application.launchErrorLogThread(false);
            if (QFileInfo::exists(SystemPath(application.keptErrorLogPath())))
                return "the old log was kept";
            if (Get(current) == "from another run\n")
                return "the old log is still there";
            return {};
        },
        "--unit_test");
}

TEST(ErrorLog, ErrorRecordsGoToTheLogOrToTheUser)
{
    TApplication& application = *TheApplication();
    TLogCapture capture;
    application.logErrorRecord(TException(QString(), 5), false);
    EXPECT_TRUE(BoxTexts(capture).isEmpty());
}

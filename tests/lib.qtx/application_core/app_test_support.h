#pragma once

#include "lib.qtx/source/application/gui_application.h"

#include "tests/support/fresh_process.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTimer>

#include <functional>
#include <string>
#include <utility>

// The running background tasks the test application reports.
QStringList& TestApplicationTasks();

class TTestApplication : public TGuiApplication
{
public:
    using TGuiApplication::TGuiApplication;
    QStringList runningBackgroundTaskNames() const override { return TestApplicationTasks(); }
    int whatsThisTimer() const { return whatsThisTimerId(); }
    void onSystemClipboardChanged() override { ++clipboardChecks; }
    int clipboardChecks = 0;
    static int whatsThisDurationOf(const QString& text) { return whatsThisDuration(text); }
};

inline TStartupOptions TestStartupOptions()
{
    TStartupOptions options;
    options.productName = QStringLiteral("Korvane");
    options.singleInstanceKey = QStringLiteral("KorvaneZentho-12-test");
    options.compactApplicationKey = QStringLiteral("KorvaneZentho12");
    options.organisationName = QStringLiteral("Halvorn");
    options.applicationName = QStringLiteral("Korvane Zentho 12");
    options.fullVersionText = QStringLiteral("Korvane Zentho 12.0.10 (build 556)");
    options.settingsFolderName = QStringLiteral("Korvane Zentho 12");
    return options;
}

inline void RunEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The user's settings folder of the test application below an XDG config home.
inline QString UserSettingsFolder(const QString& configHome)
{
    return configHome + QStringLiteral("/Korvane Zentho");
}

// Runs check in a fresh test process whose application starts on the given
// "Startup.ini" (and run marker) in a folder of its own.
class FreshApplication
{
public:
    FreshApplication() { QDir().mkpath(UserSettingsFolder(config())); }

    QString config() const { return home.path() + "/config"; }
    QString userFolder() const { return UserSettingsFolder(config()); }

    void writeStartup(const QList<std::pair<QString, QVariant>>& values) const
    {
        QSettings ini(userFolder() + "/Startup.ini", QSettings::IniFormat);
        for (const auto& [key, value] : values)
            ini.setValue(key, value);
        ini.sync();
    }

    void run(const std::function<std::string()>& check, const char* mode = "") const
    {
        const QByteArray saved[] = {qgetenv("XDG_CONFIG_HOME"), qgetenv("XDG_CACHE_HOME"), qgetenv("XDG_STATE_HOME")};
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config()));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + "/cache"));
        qputenv("XDG_STATE_HOME", QFile::encodeName(home.path() + "/state"));
        qputenv("KZ_APP_TEST_KEEP_XDG", "1");
        qputenv("KZ_APP_TEST_MODE", mode);
        ExpectInFreshProcess(check);
        qputenv("XDG_CONFIG_HOME", saved[0]);
        qputenv("XDG_CACHE_HOME", saved[1]);
        qputenv("XDG_STATE_HOME", saved[2]);
        qunsetenv("KZ_APP_TEST_KEEP_XDG");
        qunsetenv("KZ_APP_TEST_MODE");
    }

    QTemporaryDir home;
};

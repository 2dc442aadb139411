#pragma once

#include "lib.qtx/source/application/application.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTimer>

// The running background tasks the test application reports.
QStringList& TestApplicationTasks();

class TTestApplication : public TApplication
{
public:
    using TApplication::TApplication;
    QStringList runningBackgroundTaskNames() const override { return TestApplicationTasks(); }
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

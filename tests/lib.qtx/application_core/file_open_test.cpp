// File-open requests of the system and command lines of the GUI
// application, in fresh applications (a request marks the run as opened by
// the system for good).

#include "app_test_support.h"

#include "lib.qtx/source/application/gui_hooks.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QUrl>
#include <QtGui/QFileOpenEvent>

namespace {

TEST(FileOpenRequests, BeforeTheRunTheyJoinThePendingLine)
{
    FreshApplication fresh;
    fresh.run([] {
        TGuiApplication& app = *TheGuiApplication();
        if (app.isRunning())
            return std::string("the test application runs already");
        for (const char* file : {"/m/a.wav", "/m/b c.wav"}) {
            QFileOpenEvent event(QString::fromLatin1(file));
            QCoreApplication::sendEvent(&app, &event);
        }
        QFileOpenEvent link(QUrl(QStringLiteral("https://example.org/x")));
        QCoreApplication::sendEvent(&app, &link);
        if (app.commandLine() != QStringLiteral("\"/m/a.wav\" \"/m/b c.wav\""))
            return "pending: " + app.commandLine().toStdString();
        if (!app.isOpenedBySystem())
            return std::string("not marked as opened by the system");
        return std::string();
    });
}

TEST(FileOpenRequests, WhileRunningTheyOpenExistingFilesSoon)
{
    FreshApplication fresh;
    const QString file = fresh.home.path() + QStringLiteral("/take.wav");
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    fresh.run([file] {
        TGuiApplication& app = *TheGuiApplication();
        QStringList opened;
        GuiHooks().openFiles = [&opened](const QStringList& paths) { opened += paths; };
        app.startRunning();
        QFileOpenEvent event(file);
        QCoreApplication::sendEvent(&app, &event);
        QFileOpenEvent missing(QStringLiteral("/no/such/take.wav"));
        QCoreApplication::sendEvent(&app, &missing);
        if (!PumpUntil([&opened] { return !opened.isEmpty(); }))
            return std::string("the file was not opened");
        PumpFor(std::chrono::milliseconds(50));
        if (opened != QStringList{file})
            return "opened: " + opened.join(u',').toStdString();
        return app.commandLine().isEmpty() ? std::string() : std::string("the pending line was not cleared");
    });
}

} // namespace

// In the checks program: when KZ_MAIN_WINDOW_SHOT names a folder, the run
// records the files that reach the open request, and once the main window
// is shown with them it writes the window's picture and title there and
// exits through the window's own command. Without the variable nothing
// happens.

#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace {

constexpr int kGiveUpMs = 20000;

QString ShotFolder()
{
    return qEnvironmentVariable("KZ_MAIN_WINDOW_SHOT");
}

void AppendLine(const QString& file, const QString& line)
{
    QFile out(QDir(ShotFolder()).filePath(file));
    if (out.open(QIODevice::Append | QIODevice::Text))
        out.write((line + u'\n').toUtf8());
}

void TakeShotWhenShown()
{
    auto* poll = new QTimer(QCoreApplication::instance());
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, clock] {
        const TGuiApplication* application = TheGuiApplication();
        QWidget* window = application ? application->mainWindow() : nullptr;
        const bool opened = QFile::exists(QDir(ShotFolder()).filePath(QStringLiteral("opened.txt")));
        const bool ready = window && window->isVisible() && opened;
        if (!ready && clock->elapsed() < kGiveUpMs)
            return;
        poll->stop();
        delete clock;
        if (window) {
            window->grab().save(QDir(ShotFolder()).filePath(QStringLiteral("main_window.png")), "PNG");
            AppendLine(QStringLiteral("title.txt"), window->windowTitle());
            DelayedCall(window, "_ActExitApp", 0);
        } else {
            QCoreApplication::exit(3);
        }
    });
    poll->start(100);
}

void InstallMainWindowShot()
{
    if (ShotFolder().isEmpty())
        return;
    GuiHooks().openFiles = [](const QStringList& paths) {
        for (const QString& path : paths)
            AppendLine(QStringLiteral("opened.txt"), path);
    };
    // Once the event loop runs.
    QTimer::singleShot(0, QCoreApplication::instance(), &TakeShotWhenShown);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallMainWindowShot)

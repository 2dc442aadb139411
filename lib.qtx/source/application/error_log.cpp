// The error log of a run and the run marker's partner reports: errors the
// user did not see are appended to "Cache/error_log.txt" by a writer thread;
// a log with lines is moved to "Log/error_log.txt" and the user is told
// where it is, at quit or at the next start after a run that ended early.

#include "lib.qtx/source/application/application.h"

#include "foundation/folders/file_operations.h"
#include "foundation/logging/log_message_handler.h"
#include "foundation/logging/log_switches.h"
#include "foundation/paths/path.h"
#include "lib.qtx/source/application/app_settings.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/application/rich_text.h"
#include "platform/ipc/file_logging_thread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QSysInfo>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <unistd.h>

namespace {

QString MemoryTotalLine()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith("MemTotal:"))
            return QStringLiteral("Memory: ") + QString::fromLatin1(line.mid(9).trimmed());
    }
    return {};
}

QStringList SystemInformationLines()
{
    QStringList lines{QStringLiteral("*** SYSTEM INFO ***"),
                      QStringLiteral("System: ") + QSysInfo::prettyProductName(),
                      QStringLiteral("Kernel: ") + QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion(),
                      QStringLiteral("Architecture: ") + QSysInfo::currentCpuArchitecture(),
                      QStringLiteral("Cores: %1").arg(QThread::idealThreadCount()),
                      QStringLiteral("Process: %1").arg(qint64(::getpid()))};
    if (const QString memory = MemoryTotalLine(); !memory.isEmpty())
        lines.append(memory);
    return lines;
}

QString RectText(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QStringList ScreenInformationLines(bool hdpi, bool vhdpi)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QScreen* primary = QGuiApplication::primaryScreen();
    QStringList lines{QStringLiteral("*** SCREEN INFO ***"), QStringLiteral("Screens: %1").arg(screens.size()),
                      QStringLiteral("Virtual desktop: ") + (primary ? RectText(primary->virtualGeometry()) : QString()),
                      QStringLiteral("HDPI option: %1").arg(hdpi), QStringLiteral("HDPI Var option: %1").arg(vhdpi)};
    for (const QScreen* screen : screens) {
        lines.append(QStringLiteral("Screen: ") + screen->name());
        lines.append(QStringLiteral("  Geometry: ") + RectText(screen->geometry()));
        lines.append(QStringLiteral("  Logical DPI: %1").arg(screen->logicalDotsPerInch()));
        lines.append(QStringLiteral("  Device pixel ratio: %1").arg(screen->devicePixelRatio()));
    }
    return lines;
}

void Reveal(const QString& path)
{
    if (const auto& reveal = GuiHooks().revealInFileManager)
        reveal(path);
}

} // namespace

// Decided once per run: the run's own log and the one it keeps stay where
// they were when the run began.
QString TApplication::currentErrorLogPath() const
{
    if (errorLogPaths[0].isEmpty())
        errorLogPaths[0] = TPath(settings->subFolder(QStringLiteral("Cache")), QStringLiteral("error_log.txt")).text();
    return errorLogPaths[0];
}

QString TApplication::keptErrorLogPath() const
{
    if (errorLogPaths[1].isEmpty())
        errorLogPaths[1] = TPath(settings->subFolder(QStringLiteral("Log")), QStringLiteral("error_log.txt")).text();
    return errorLogPaths[1];
}

QStringList TApplication::errorLogInformationLines() const
{
    QStringList lines{commandLineMessage};
    lines += SystemInformationLines();
    lines += ScreenInformationLines(settings->hdpiOption, settings->vhdpiOption);
    return lines;
}

void TApplication::launchErrorLogThread(bool newRun)
{
    if (LogSwitches().errorLogging.load() < 1 || errorLogThread)
        return;
    const TPath current(currentErrorLogPath());
    const TPath kept(keptErrorLogPath());
    DeleteFileWithMessage(kept, false, 0);
    if (PathExists(current, kPathFile)) {
        // A log left by a run that could not report it (a crash, a kill).
        if (newRun) {
            CreateDirectoryWithMessage(TPath::parentPath(kept), false);
            RenameWithMessage(current, kept, false, false);
        } else {
            DeleteFileWithMessage(current, false, 0);
        }
    }
    errorLogThread = std::make_unique<TFileLoggingThread>();
    errorLogThread->addTrailingLines(errorLogInformationLines());
    errorLogThread->startLogging(current.text());
    SetLogErrorHook([](const QString& text) {
        if (TApplication* application = TheApplication(); application && application->errorLogThread)
            application->errorLogThread->postLine(text);
    });
}

void TApplication::reportLastSessionErrors()
{
    const TPath kept(keptErrorLogPath());
    if (LogSwitches().errorLogging.load() <= 0 || !PathExists(kept, kPathFile))
        return;
    if (GetFileSizeWithMessage(kept, false) <= 0) {
        DeleteFileWithMessage(kept, false, 0);
        return;
    }
    ShowInformationMessage(tr("Unexpected errors occurred during the <b>last session</b> of $APP_NAME$.\n\nBefore "
                              "you continue, please send the following text file to the Halvorn support:")
                           + QStringLiteral("\n\n") + HtmlQuoted(HtmlEscape(kept.toNativeText(), false)));
    Reveal(kept.toNativeText());
}

void TApplication::reportCurrentSessionErrors()
{
    if (!errorLogThread)
        return;
    // Errors arriving from now on have no writer to go to.
    SetLogErrorHook({});
    const QString written = errorLogThread->stopLogging();
    if (written.isEmpty() || LogSwitches().errorLogging.load() <= 0)
        return;
    const TPath current(written);
    if (GetFileSizeWithMessage(current, false) <= 0) {
        DeleteFileWithMessage(current, false, 0);
        return;
    }
    const TPath kept(keptErrorLogPath());
    DeleteFileWithMessage(kept, false, 0);
    CreateDirectoryWithMessage(TPath::parentPath(kept), false);
    if (!RenameWithMessage(current, kept, false, false))
        return;
    ShowInformationMessage(tr("Unexpected errors occurred during the <b>current session</b> of $APP_NAME$.\n\nBefore "
                              "you restart $APP_NAME$, please send the following text file to the Halvorn support:")
                           + QStringLiteral("\n\n") + HtmlQuoted(HtmlEscape(kept.toNativeText(), false)));
    Reveal(kept.toNativeText());
}

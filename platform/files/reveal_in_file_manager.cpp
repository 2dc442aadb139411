#include "platform/files/reveal_in_file_manager.h"

#include "foundation/paths/path.h"

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

namespace {

TRevealLauncher& Launcher()
{
    static TRevealLauncher launcher;
    return launcher;
}

} // namespace

void SetRevealLauncher(TRevealLauncher launcher)
{
    Launcher() = std::move(launcher);
}

bool RevealInFileManager(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(TPath(path).toSystemPath());
    if (!info.exists())
        return false;
    // Absolute, so that the argument never reads as an option.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    const QStringList arguments{folder};
    const QString program = QStringLiteral("xdg-open");
    if (const TRevealLauncher& launcher = Launcher())
        return launcher(program, arguments);
    return QProcess::startDetached(program, arguments);
}

#include "platform/files/reveal_in_file_manager.h"

#include "foundation/files/file_content.h"
#include "foundation/files/text_file.h"
#include "foundation/paths/path.h"
#include "foundation/system/command_line_parts.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QProcess>
#include <QtCore/QUrl>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

#include <exception>

namespace {

Q_LOGGING_CATEGORY(LogReveal, "Log.Reveal")

TRevealLauncher& RevealLauncher()
{
    static TRevealLauncher launcher;
    return launcher;
}

TRevealShowItems& RevealShowItems()
{
    static TRevealShowItems showItems;
    return showItems;
}

bool RevealStart(const QString& program, const QStringList& arguments)
{
    if (const TRevealLauncher& launcher = RevealLauncher())
        return launcher(program, arguments);
    // No working folder of its own: the empty one keeps the program's.
    return QProcess::startDetached(program, arguments, QString());
}

// The desktop's file manager with the file selected (the freedesktop
// file-manager interface); false when no file manager answers.
bool RevealShowItemsCall(const QString& fileUrl)
{
    if (const TRevealShowItems& showItems = RevealShowItems())
        return showItems(fileUrl);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{fileUrl} << QString();
    // Bounded: a file manager that D-Bus starts on demand answers well within it.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

QString RevealSystemPath(const QString& path)
{
    TPath normalised(path);
    normalised.normalize();
    return normalised.toSystemPath();
}

bool RevealIsFile(const QString& systemPath)
{
    const QFileInfo info(systemPath);
    return info.exists() && !info.isDir();
}

// The path itself when it is a file (and files are wanted) or a folder,
// else its nearest existing parent folder; empty when there is none.
QString RevealNearestExisting(const QString& systemPath, bool acceptFile)
{
    QString current = systemPath;
    while (!current.isEmpty()) {
        const QFileInfo info(current);
        if (info.isDir() || (acceptFile && info.exists()))
            return current;
        const QString parent = info.path();
        if (parent == current || parent == QStringLiteral("."))
            return {};
        current = parent;
    }
    return {};
}

class TRevealBusyScope
{
public:
    TRevealBusyScope()
    {
        if (const auto& busy = RevealHooks().showBusy)
            busy(true);
    }
    ~TRevealBusyScope()
    {
        if (const auto& busy = RevealHooks().showBusy)
            busy(false);
    }
    TRevealBusyScope(const TRevealBusyScope&) = delete;
    TRevealBusyScope& operator=(const TRevealBusyScope&) = delete;
};

bool RevealWithAlternative(const TFileManagerChoice& choice, const QString& systemPath)
{
    const QString target = RevealNearestExisting(systemPath, true);
    if (target.isEmpty() || choice.program.isEmpty())
        return false;
    return RevealStart(RevealSystemPath(choice.program), FileManagerArguments(choice.commandLine, target));
}

bool RevealWithDesktop(const QString& systemPath)
{
    if (RevealIsFile(systemPath) && RevealShowItemsCall(QUrl::fromLocalFile(systemPath).toString()))
        return true;
    const QString folder = RevealNearestExisting(systemPath, false);
    if (folder.isEmpty())
        return false;
    // Absolute, so that the argument never reads as an option.
    return RevealStart(QStringLiteral("xdg-open"), {QFileInfo(folder).absoluteFilePath()});
}

} // namespace

TRevealHooks& RevealHooks()
{
    static TRevealHooks hooks;
    return hooks;
}

void SetRevealLauncher(TRevealLauncher launcher)
{
    RevealLauncher() = std::move(launcher);
}

void SetRevealShowItems(TRevealShowItems showItems)
{
    RevealShowItems() = std::move(showItems);
}

QStringList FileManagerArguments(const QString& commandLine, const QString& path)
{
    if (!commandLine.contains(QStringLiteral("%1")))
        return {path};
    // Split before the path goes in, so that its blanks and quotes stay in
    // its one argument.
    QStringList arguments;
    for (const QByteArray& token : SplitCommandLine(commandLine.toUtf8().constData())) {
        QString argument = QString::fromUtf8(token);
        argument.replace(QStringLiteral("%1"), path);
        arguments.append(argument);
    }
    return arguments;
}

bool OpenInDefaultApplication(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString systemPath = RevealSystemPath(path);
    if (!RevealIsFile(systemPath))
        return false;
    return RevealStart(QStringLiteral("xdg-open"), {QFileInfo(systemPath).absoluteFilePath()});
}

bool RevealInFileManager(const QString& path)
{
    if (path.isEmpty())
        return false;
    const TRevealBusyScope busy;
    try {
        const QString systemPath = RevealSystemPath(path);
        if (const auto& chosen = RevealHooks().fileManagerChoice) {
            const TFileManagerChoice choice = chosen();
            if (choice.useAlternative && RevealWithAlternative(choice, systemPath))
                return true;
        }
        return RevealWithDesktop(systemPath);
    } catch (const std::exception& error) {
        qCWarning(LogReveal) << "Reveal failed:" << error.what();
        return false;
    } catch (...) {
        qCWarning(LogReveal) << "Reveal failed";
        return false;
    }
}

void OpenPath(const QString& path, int mode)
{
    switch (mode) {
    case kOpenFile:
        if (!OpenInDefaultApplication(path))
            RevealInFileManager(path);
        break;
    case kRevealFile:
        if (!RevealInFileManager(path))
            OpenInDefaultApplication(path);
        break;
    case kCopyPath:
        if (const auto& copy = RevealHooks().copyText)
            copy(TPath::nativeText(path));
        break;
    default:
        break;
    }
}

void OpenTextInTempFile(const QStringList& lines, const QString& nameSource, int mode, const QString& extension)
{
    const QString path =
        TempFilePathInTempFolder(nameSource, extension.isEmpty() ? QStringLiteral("txt") : extension);
    WriteTextFileLines(path, lines);
    OpenPath(path, mode);
}

#include "foundation/folders/standard_location.h"

#include "foundation/logging/log_categories.h"
#include "foundation/paths/path.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

std::mutex& SettingsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<QString()>& TempFolderProvider()
{
    static std::function<QString()> provider;
    return provider;
}

QString& ProgramFolderSubPath()
{
    static QString subPath;
    return subPath;
}

// The target of a symbolic link such as /proc/self/exe, however long.
QString ReadLink(const char* link)
{
    std::vector<char> buffer(1024);
    for (;;) {
        const ssize_t length = ::readlink(link, buffer.data(), buffer.size());
        if (length < 0)
            return {};
        if (static_cast<size_t>(length) < buffer.size())
            return QFile::decodeName(QByteArray(buffer.data(), length));
        buffer.resize(buffer.size() * 2);
    }
}

TPath ExecutableFile()
{
    return TPath(ReadLink("/proc/self/exe"));
}

// The shared object that holds this code, for a program loaded as a plug-in.
TPath ModuleOfThisCode()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&ModuleOfThisCode), &info) == 0 || !info.dli_fname)
        return {};
    return TPath(QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath());
}

const TPath& ProgramFile()
{
    static const TPath file = [] {
        if (QCoreApplication::testAttribute(Qt::AA_PluginApplication)) {
            TPath module = ModuleOfThisCode();
            if (!module.isEmpty())
                return module;
        }
        return ExecutableFile();
    }();
    return file;
}

const TPath& ProgramFolder()
{
    static const TPath folder = [] {
        QString subPath;
        {
            const std::lock_guard lock(SettingsMutex());
            subPath = ProgramFolderSubPath();
        }
        return TPath::resolve(TPath::parentPath(ProgramFile()), subPath);
    }();
    return folder;
}

TPath SystemTempFolder()
{
    return TPath(QDir::tempPath());
}

} // namespace

TPath SpecialLocationPath(ESpecialLocation location)
{
    switch (location) {
    case ESpecialLocation::CurrentFolder:
        return TPath(QDir::currentPath());
    case ESpecialLocation::ProgramFolder:
        return ProgramFolder();
    case ESpecialLocation::ProgramFile:
        return ProgramFile();
    case ESpecialLocation::ExecutableFile:
        return ExecutableFile();
    case ESpecialLocation::SystemTempFolder:
        return SystemTempFolder();
    case ESpecialLocation::ApplicationTempFolder: {
        std::function<QString()> provider;
        {
            const std::lock_guard lock(SettingsMutex());
            provider = TempFolderProvider();
        }
        return provider ? TPath(provider()) : SystemTempFolder();
    }
    case ESpecialLocation::WindowsFolder:
        return TPath();
    }
    static std::atomic_flag warned = ATOMIC_FLAG_INIT;
    if (!warned.test_and_set())
        qCWarning(LogNoGoZone).noquote() << MakeFunctionLineText("TPath", 582);
    return TPath();
}

void SetTempFolderProvider(std::function<QString()> provider)
{
    const std::lock_guard lock(SettingsMutex());
    TempFolderProvider() = std::move(provider);
}

void SetProgramFolderSubPath(const QString& subPath)
{
    const std::lock_guard lock(SettingsMutex());
    ProgramFolderSubPath() = subPath;
}

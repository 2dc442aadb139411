#include "platform/ipc/system_information.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <vector>

namespace Halvorn {

namespace {

// Reads up to three leading numbers of a release text such as "6.1.0-18-amd64".
void parseRelease(const char* release, int32& major, int32& minor, int32& build)
{
    major = minor = build = 0;
    std::sscanf(release, "%d.%d.%d", &major, &minor, &build);
}

std::string unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    std::string result;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        result += value[i];
    }
    return result;
}

SystemInformation buildSystemInformation()
{
    SystemInformation info;
    info.userName = queryUserName();
    info.computerName = queryComputerName();
    info.platform = "Win64";
    info.platformCode = 2;
    utsname names {};
    if (uname(&names) == 0)
        parseRelease(names.release, info.majorVersion, info.minorVersion, info.buildNumber);
    info.osName = osDisplayName(info.majorVersion, info.minorVersion, info.buildNumber);
    info.accountName = queryUserName();
    return info;
}

} // namespace

const SystemInformation& systemInformation()
{
    static const SystemInformation info = buildSystemInformation();
    return info;
}

std::string queryUserName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    return found->pw_name;
}

std::string queryComputerName()
{
    std::array<char, 256> name {};
    if (gethostname(name.data(), name.size() - 1) != 0)
        return {};
    return name.data();
}

std::string osReleaseName(std::string_view text)
{
    std::string name;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.starts_with("PRETTY_NAME="))
            return unquote(line.substr(12));
        if (line.starts_with("NAME=") && name.empty())
            name = unquote(line.substr(5));
    }
    return name;
}

std::string osDisplayName(int32 major, int32 minor, int32 build)
{
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(QString::fromLatin1(path));
        // os-release is a few hundred bytes; read no more than a screenful.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = file.read(16384);
        std::string name = osReleaseName(std::string_view(text.constData(), size_t(text.size())));
        if (!name.empty())
            return name;
    }
    return "Linux " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build);
}

bool isDarkAppTheme()
{
    const QString theme = qEnvironmentVariable("GTK_THEME");
    if (!theme.isEmpty())
        return theme.endsWith(QLatin1String(":dark"), Qt::CaseInsensitive);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString path = QDir(folder).filePath(QStringLiteral("gtk-3.0/settings.ini"));
    if (!QFile::exists(path))
        return false;
    QSettings settings(path, QSettings::IniFormat);
    const QString value = settings.value(QStringLiteral("Settings/gtk-application-prefer-dark-theme")).toString();
    return value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace Halvorn

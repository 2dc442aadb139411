#include "source/app/command_line_requests.h"

#include "foundation/paths/path.h"

#include <QtCore/QFile>

namespace {

// The lines of a list file that are not blank; nothing when it cannot be read.
QStringList NonBlankLines(const TPath& path)
{
    QFile file(path.toSystemPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

} // namespace

TAcceptanceTestOptions& AcceptanceTestOptions()
{
    static TAcceptanceTestOptions options;
    return options;
}

void RecordEarlySwitch(const QString& name)
{
    TAcceptanceTestOptions& testing = AcceptanceTestOptions();
    if (name == QLatin1String("resetFactLay"))
        commandLineStartupSetup = 5;
    else if (name == QLatin1String("resetDefLay"))
        commandLineStartupSetup = 4;
    else if (name == QLatin1String("silentTesting"))
        testing.silentTesting = true;
    else if (name == QLatin1String("profilerContext"))
        testing.profilerContext = true;
    else if (name == QLatin1String("noTestUi"))
        testing.openTestUi = false;
}

ECommandLineResults RecordEarlyParameter(const QString& name, const QString& value)
{
    TAcceptanceTestOptions& testing = AcceptanceTestOptions();
    if (name == QLatin1String("serviceLaunch")) {
        // Only a program of its own may run as a service here.
        if (value.compare(QLatin1String("alone"), Qt::CaseInsensitive) != 0)
            return kCommandLineError;
    } else if (name == QLatin1String("persistentTestLogging")) {
        testing.persistentTestLogging = true;
    } else if (name == QLatin1String("quitAfterTesting")) {
        const QString mode = value.toLower();
        if (mode == QLatin1String("always"))
            testing.quitAfterTesting = 1;
        else if (mode == QLatin1String("ifsuccess"))
            testing.quitAfterTesting = 2;
    } else if (name == QLatin1String("test")) {
        testing.tests.append(value);
    } else if (name == QLatin1String("testingSource")) {
        testing.sourceRoot = TPath(value).text();
    } else if (name == QLatin1String("testingDest")) {
        testing.destinationRoot = TPath(value).text();
    } else if (name == QLatin1String("@test")) {
        testing.tests.append(NonBlankLines(TPath(value)));
    } else if (name == QLatin1String("layout")) {
        setCommandLineLayoutName(value);
    }
    return kCommandLineGoOn;
}

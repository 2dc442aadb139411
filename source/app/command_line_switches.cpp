#include "source/app/command_line_switches.h"

#include "lib.qtx/source/application/command_line_parser.h"

#include <QtCore/QDir>

namespace {

using E = TCommandLineEntry;
constexpr int32_t kOptional = E::Optional;
constexpr int32_t kRepeatable = E::Optional | E::Repeatable;

} // namespace

const TCommandLineDeclaration kCommandLineSwitches[] = {
    {E::Switch, 'q', "quit", "Quit Korvane", kOptional},
    {E::Switch, 'f', "resetFactLay", "Restore factory general layout", kOptional},
    {E::Switch, 'd', "resetDefLay", "Restore default general layout, if any", kOptional},
    {E::Switch, 'x', "xjex", "File Opened From Drovarn", kOptional},
    {E::Parameter, 'y', "layout", "Apply general layout preset", kOptional},
    {E::Parameter, 0, "tester", "Acceptance Testing mode, must be item first on the command line!", kOptional},
    {E::Parameter, 'S', "testingSource", "The path to the acceptance testing root", kOptional},
    {E::Parameter, 'D', "testingDest", "The path to the destination root", kOptional},
    {E::Parameter, 'Q', "quitAfterTesting", "quit or not after testing", kOptional},
    {E::Parameter, 0, "persistentTestLogging", "the logs are saved in files, and a global log is created too",
     kOptional},
    {E::Switch, 'n', "noTestUi", "Don't Open Acceptance Test Ui", kOptional},
    {E::Switch, 's', "silentTesting", "Don't show a modal message box in case of problem", kOptional},
    {E::Switch, 0, "profilerContext", "Configure to optimize with a profiler", kOptional},
    {E::Parameter, 't', "test", "Acceptance Test", kRepeatable},
    {E::Parameter, 'T', "@test", "File containing acceptance test relative paths", kOptional},
    {E::Parameter, 0, "serviceAuto",
     "Start Korvane as a service, according to the arguments specified from the Korvane GUI", kOptional},
    {E::Parameter, 0, "serviceLaunch", "Start Korvane as a service, argument is alone, master or slave", kOptional},
    {E::Parameter, 0, "serviceCommand", "argument is start, pause or stop", kOptional},
    {E::Parameter, 0, "servicePriority", "argument is normal, low or lowest", kOptional},
    {E::Parameter, 0, "servicePreset", "File path to the preset file", kOptional},
    {E::Parameter, 0, "serviceStatus", "File path to the status file to write", kOptional},
    {E::Parameter, 0, "serviceSettingPath", "Network path to shared settings", kOptional},
    {E::Parameter, 0, "protocol-uri", "Parameter passed by custom Korvane protocol handler", kOptional},
    {E::TaglessParameter, 0, "file", "File to open", kRepeatable},
    {E::None, 0, nullptr, nullptr, 0},
};

namespace {

// Whether the option named key (without its dashes) takes a value.
bool TakesValue(const QString& key, bool isLong)
{
    for (const TCommandLineDeclaration* row = kCommandLineSwitches; row->type != E::None; ++row) {
        const bool named = isLong ? key == QLatin1String(row->longName)
                                  : row->shortName != 0 && key == QChar::fromLatin1(row->shortName);
        if (named)
            return row->type == E::Parameter;
    }
    return false;
}

} // namespace

QStringList WithAbsoluteFileArguments(const QStringList& arguments, const QDir& folder)
{
    // The same reading as the parser's: a value follows its option unless
    // it is given after "=" or looks like an option itself.
    QStringList result = arguments;
    for (qsizetype a = 0; a < result.size(); ++a) {
        const QString& argument = result[a];
        const bool isLong = argument.startsWith(QLatin1String("--"));
        if (!isLong && !argument.startsWith(QLatin1Char('-'))) {
            if (!QDir::isAbsolutePath(argument))
                result[a] = QDir::cleanPath(folder.absoluteFilePath(argument));
            continue;
        }
        const QString key = argument.mid(isLong ? 2 : 1);
        if (key.contains(QLatin1Char('=')))
            continue;
        if (TakesValue(key, isLong) && a + 1 < result.size() && !result[a + 1].startsWith(QLatin1Char('-')))
            ++a;
    }
    return result;
}

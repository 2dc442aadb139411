#include "foundation/logging/log_switches.h"

#include "foundation/logging/log_message_handler.h"

#include <QtCore/QSettings>

namespace {

constexpr QLatin1String kLogging("logging");
constexpr QLatin1String kLogWindow("logWindow");
constexpr QLatin1String kLogExternal("logExternal");
constexpr QLatin1String kLogRules("LogRules");
constexpr QLatin1String kDiagExtreme("diagExtreme");
constexpr QLatin1String kDiagCode1("diagCode1");
constexpr QLatin1String kDiagCode2("diagCode2");
constexpr QLatin1String kErrorLogging("errorLogging");

} // namespace

TLogSwitches& LogSwitches()
{
    static TLogSwitches switches;
    return switches;
}

QByteArray& LogRulesSwitchText()
{
    return LogSwitches().logRules;
}

int ParseErrorLoggingLevel(const QString& text)
{
    if (text == QLatin1String("true"))
        return 1;
    bool ok = false;
    const int level = text.toInt(&ok, 10);
    return ok && level != 0 ? level : -1;
}

void ReadLogSwitches(QSettings& settings, const std::function<void(QtMessageHandler previous)>& previousHandlerCallback)
{
    TLogSwitches& switches = LogSwitches();
    const bool logging = settings.value(kLogging, false).toBool();
    switches.logging = logging;
    switches.logWindow = settings.value(kLogWindow, true).toBool();
    switches.logExternal = settings.value(kLogExternal, false).toBool();
    switches.logRules = settings.value(kLogRules).toByteArray();
    switches.diagExtreme = logging && settings.value(kDiagExtreme, false).toBool();
    switches.diagCode1 = settings.value(kDiagCode1).toString();
    switches.diagCode2 = settings.value(kDiagCode2).toString();
    if (settings.contains(kErrorLogging))
        switches.errorLogging = ParseErrorLoggingLevel(settings.value(kErrorLogging).toString());

    const QtMessageHandler previous = qInstallMessageHandler(LogMessageHandler);
    if (previousHandlerCallback)
        previousHandlerCallback(previous);
}

void WriteLogSwitches(QSettings& settings)
{
    const TLogSwitches& switches = LogSwitches();
    settings.setValue(kLogging, switches.logging.load());
    settings.setValue(kLogWindow, switches.logWindow.load());
    settings.setValue(kLogExternal, switches.logExternal.load());
    // A byte text, as the switches have always been stored; the reader also
    // takes a plain text written by hand.
    settings.setValue(kLogRules, switches.logRules);
    settings.setValue(kDiagExtreme, switches.diagExtreme.load());
}

#include "foundation/logging/log_rules.h"

#include "foundation/logging/log_message_handler.h"
#include "foundation/logging/log_switches.h"
#include "foundation/text/replace_all.h"

#include <QtCore/QByteArrayList>
#include <QtCore/QDebug>
#include <QtCore/QLoggingCategory>

#include <atomic>
#include <map>

namespace {

struct TRuleState
{
    TLogRuleMap map;
    QString rulesText;
    std::map<QByteArray, std::function<void(bool)>> observers; // sorted by name
    bool windowHookInstalled = false;
};

TRuleState& RuleState()
{
    static TRuleState state;
    return state;
}

std::atomic<LogWindowModelEntry> windowModelEntry{nullptr};
std::atomic<LogChannelsRefresher> channelsRefresher{nullptr};

constexpr char kTrue[] = "true";
constexpr char kFalse[] = "false";

// Switched off unless the user's text turns them on.
constexpr char kBuiltInSwitchText[] = "Bench.Generic=false;Log.Benchmark=false";

void ParseRuleLines(TLogRuleMap& map, const QByteArray& text)
{
    for (const QByteArray& rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        const QByteArrayList parts = line.split('=');
        if (parts.size() == 1) {
            map[line] = QByteArray(kTrue);
        } else if (parts.size() == 2) {
            const QByteArray value = parts[1].trimmed();
            if (value == kTrue || value == kFalse)
                map[parts[0].trimmed()] = value;
        }
    }
}

QString BuildRulesText(const TLogRuleMap& map, bool loggingOn)
{
    QByteArray text;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        text += it.key() + '=' + it.value() + '\n';
    if (loggingOn)
        text += "*.warning=true\n";
    // Qt lets the last matching rule win: critical always on, debug always off.
    text += "*.critical=true\n*.debug=false\n";
    return QString::fromUtf8(text);
}

} // namespace

void ApplyLogRules(const TLogRuleMap& startMap, const QByteArray& switchText, bool loggingOn)
{
    TRuleState& state = RuleState();
    TLogRuleMap map = startMap;
    QByteArray text = switchText;
    ReplaceAll(text, "\r\n", "\n");
    ReplaceAll(text, ";", "\n");

    QString rulesText;
    if (text.startsWith('>') && text.size() > 1)
        rulesText = QString::fromUtf8(text.constData() + 1, text.size() - 1);
    else {
        // A lone ">" carries no raw rules: go on with what follows it, nothing.
        ParseRuleLines(map, text.startsWith('>') ? QByteArray() : text);
        rulesText = BuildRulesText(map, loggingOn);
    }

    // Setting rules makes Qt re-evaluate every category: only on a change.
    if (rulesText != state.rulesText) {
        QLoggingCategory::setFilterRules(rulesText);
        state.rulesText = rulesText;
    }
    state.map = map;

    for (const auto& [name, callback] : state.observers)
        callback(map.value(name) == kTrue);
}

void ResetLogRules(bool loggingOn)
{
    QByteArray builtIn = kBuiltInSwitchText;
    ReplaceAll(builtIn, "\r\n", "\n");
    ReplaceAll(builtIn, "\n", ";");
    QByteArrayList kept;
    for (const QByteArray& rawEntry : builtIn.split(';')) {
        const QByteArray entry = rawEntry.trimmed();
        const QByteArrayList parts = entry.split('=');
        if (parts.size() == 2 && parts[1].trimmed() != kFalse)
            kept.append(entry);
    }
    ApplyLogRules(TLogRuleMap(), kept.join(';'), loggingOn);
    SetLogMessagePattern();
}

void UpdateLogRules()
{
    TRuleState& state = RuleState();
    if (!state.windowHookInstalled) {
        state.windowHookInstalled = true;
        InstallLogWindowHook();
    }

    const QString previousRules = state.rulesText;
    const TLogSwitches& switches = LogSwitches();
    const bool logging = switches.logging;
    ResetLogRules(logging);
    if (logging) {
        QByteArray text = switches.logRules;
        if (!text.contains("Log.SystemInfo"))
            text += ";Log.SystemInfo";
        AddLogRules(text);
    }
    if (state.rulesText != previousRules)
        DumpLogRules();
    if (const LogChannelsRefresher refresher = channelsRefresher.load())
        refresher();
}

void AddLogRules(const QByteArray& text)
{
    if (text.isEmpty())
        return;
    ApplyLogRules(RuleState().map, text, LogSwitches().logging);
}

QString CurrentLogRulesText()
{
    return RuleState().rulesText;
}

TLogRuleMap CurrentLogRuleMap()
{
    return RuleState().map;
}

void DumpLogRules()
{
    qInfo("*** Logging Rules ***");
    const QStringList lines = RuleState().rulesText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines)
        qInfo().noquote() << line;
}

void ObserveLogCategory(const QLoggingCategory& category, std::function<void(bool)> callback)
{
    RuleState().observers[QByteArray(category.categoryName())] = std::move(callback);
}

void SetLogMessagePattern()
{
    qSetMessagePattern(QStringLiteral(
        "[%{time process} / %{threadid} %{if-debug}D%{endif}%{if-info}I%{endif}%{if-warning}W%{endif}"
        "%{if-critical}C%{endif}%{if-fatal}F%{endif} %{category}] %{message}"));
}

void SetLogWindowModelEntry(LogWindowModelEntry entry)
{
    windowModelEntry = entry;
}

int LogWindowLevel(QtMsgType type)
{
    switch (type) {
    case QtWarningMsg:
        return 1;
    case QtCriticalMsg:
    case QtFatalMsg:
        return 2;
    default:
        return 0;
    }
}

void InstallLogWindowHook()
{
    SetLogWindowHook([](QtMsgType type, const QString& formatted) {
        if (const LogWindowModelEntry entry = windowModelEntry.load())
            entry(LogWindowLevel(type), formatted);
    });
}

void SetLogChannelsRefresher(LogChannelsRefresher refresher)
{
    channelsRefresher = refresher;
}

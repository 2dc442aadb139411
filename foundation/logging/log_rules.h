#pragma once

// Turns the logging switches into Qt filter rules. Rules, the rule map and
// the observers are changed on the main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/qlogging.h>

#include <functional>

class QLoggingCategory;

// Category pattern to "true" or "false".
using TLogRuleMap = QMap<QByteArray, QByteArray>;

// Parses the switch text into a copy of startMap and sets the resulting
// filter rules. Entries are separated by ";" or line ends; "name" alone
// means "name=true"; values other than exactly "true" or "false" are
// ignored. A text starting with ">" is taken unchanged as the rules text.
void ApplyLogRules(const TLogRuleMap& startMap, const QByteArray& text, bool loggingOn);
// Base rules from an empty map, then the message pattern.
void ResetLogRules(bool loggingOn);
// Rebuilds the rules from the switches, logging them when they changed.
void UpdateLogRules();
// Adds the text's rules to the current map; nothing for an empty text.
void AddLogRules(const QByteArray& text);
// The filter rules last set, one rule per line.
QString CurrentLogRulesText();
TLogRuleMap CurrentLogRuleMap();
// Info messages "*** Logging Rules ***" and each rule in the default category.
void DumpLogRules();

// Called after every rule change with whether the map switches the
// category's name (exactly, no pattern matching) to "true". One callback
// per name; a later one replaces the earlier.
void ObserveLogCategory(const QLoggingCategory& category, std::function<void(bool)> callback);

void SetLogMessagePattern();

// The log window's entry: level 0 (debug, info), 1 (warning) or 2
// (critical, fatal). The application framework sets it when it builds its
// log window; until then the window hook drops messages.
using LogWindowModelEntry = void (*)(int level, const QString& formatted);
void SetLogWindowModelEntry(LogWindowModelEntry entry);
int LogWindowLevel(QtMsgType type);
// Sets the window hook that feeds the log window's entry; the first
// UpdateLogRules does it.
void InstallLogWindowHook();

// Refreshes the asynchronous logger's channel flags after a rule update;
// the logger sets it when it starts.
using LogChannelsRefresher = void (*)();
void SetLogChannelsRefresher(LogChannelsRefresher refresher);

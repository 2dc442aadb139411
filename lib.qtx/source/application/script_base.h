#pragma once

// The base shared by everything that runs JavaScript in the program (user
// scripts, acceptance tests, command traces): TScriptable owns an engine,
// prepares its global context and evaluates a script; SLog is the object
// scripts see as "logWindow" and write to the log list through; the
// scripting layer logs under "Log.Scripting". Scripts run on the main thread.

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtQml/QJSValue>

#include <memory>

class QJSEngine;

class TScriptable
{
public:
    TScriptable();
    virtual ~TScriptable();
    TScriptable(const TScriptable&) = delete;
    TScriptable& operator=(const TScriptable&) = delete;

    // Created on the first call; owned.
    QJSEngine* engine();
    // Puts an SLog into the engine as the global "logWindow". False stops
    // the script from running.
    virtual bool initScriptContext(QJSEngine* engine);
    // Sets the globals, prepares the context and evaluates script. An error
    // is shown in a box, or with quiet only logged; false then.
    bool runScript(const QString& script, bool quiet, const QMap<QString, QJSValue>& globals = {});
    bool isRunningScript() const { return m_running; }

private:
    std::unique_ptr<QJSEngine> m_engine;
    bool m_running = false;
};

class SLog : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE void printInfo(const QString& text);
    Q_INVOKABLE void printError(const QString& text);
    Q_INVOKABLE void printWarning(const QString& text);
    // Empties the log list; from another thread the clearing is queued.
    Q_INVOKABLE void clear();
};

// Level 1 is a warning; any other level is information, written only while
// "Log.Scripting" logs information. With the setting "Lss" the text also
// goes to the log list with the level.
void ScriptLog(int level, const QString& text);
// While the user interface stays responsive during scripts, lets it process
// its pending events (a marked section named name); with announce, then
// logs "event loop done".
void ScriptTrace(const char* name, int count = 1, bool announce = false);
// "Invalid argument!" as a warning: a script passed an argument the
// scripting objects cannot use.
void ReportInvalidArgument();

// Process-wide; on at start. The scripting objects switch it.
void SetScriptResponsiveUi(bool on);
bool ScriptResponsiveUi();

// The setting "Lss" of the group "ScriptingBase".
bool CopyScriptLogToLogList();
void SetCopyScriptLogToLogList(bool on);

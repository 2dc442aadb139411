#include "lib.qtx/source/application/script_base.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/events/event_loop.h"
#include "foundation/settings/auto_setting.h"
#include "lib.qtx/source/application/framework_log_categories.h"
#include "lib.qtx/source/application/log_model.h"
#include "lib.qtx/source/application/message_box.h"

#include <QtCore/QCoreApplication>
#include <QtQml/QJSEngine>

#include <atomic>

namespace {

std::atomic<bool> gResponsiveUi{true};
bool gCopyToLogList = false; // "Lss"

class TAutoSetting_ScriptingBase final : public TAutoSetting
{
public:
    TAutoSetting_ScriptingBase()
        : TAutoSetting(102, "ScriptingBase", 7)
    {
    }

    void read(TArchiveDeserializer& reader) override { gCopyToLogList = reader.readBool(false, "Lss"); }
    void write(TArchiveSerializer& writer) override { writer.writeBool(gCopyToLogList, "Lss"); }
};

TAutoSetting_ScriptingBase gScriptingBaseGroup;

void Print(int level, const QString& text, const char* name)
{
    AddLogModelEntry(level, text);
    ScriptTrace(name);
}

} // namespace

void SetScriptResponsiveUi(bool on)
{
    gResponsiveUi.store(on);
}

bool ScriptResponsiveUi()
{
    return gResponsiveUi.load();
}

bool CopyScriptLogToLogList()
{
    return gCopyToLogList;
}

void SetCopyScriptLogToLogList(bool on)
{
    if (gCopyToLogList == on)
        return;
    gCopyToLogList = on;
    gScriptingBaseGroup.modified = true;
}

void ScriptLog(int level, const QString& text)
{
    if (level == 1)
        qCWarning(LogScripting).noquote() << text;
    else
        qCInfo(LogScripting).noquote() << text;
    if (gCopyToLogList)
        AddLogModelEntry(level, text);
}

void ScriptTrace(const char* name, int count, bool announce)
{
    if (!gResponsiveUi.load())
        return;
    PumpEventLoop(name, count);
    if (announce)
        ScriptLog(0, QStringLiteral("event loop done"));
}

void ReportInvalidArgument()
{
    ScriptLog(1, QStringLiteral("Invalid argument!"));
}

// --- SLog ---

void SLog::printInfo(const QString& text)
{
    Print(0, text, "printInfo");
}

void SLog::printError(const QString& text)
{
    Print(2, text, "printError");
}

void SLog::printWarning(const QString& text)
{
    Print(1, text, "printWarning");
}

void SLog::clear()
{
    ClearLogModel();
    ScriptTrace("clear");
}

// --- TScriptable ---

TScriptable::TScriptable() = default;

TScriptable::~TScriptable() = default;

QJSEngine* TScriptable::engine()
{
    if (!m_engine)
        m_engine = std::make_unique<QJSEngine>();
    return m_engine.get();
}

bool TScriptable::initScriptContext(QJSEngine* engine)
{
    // The engine owns the object it wraps (JavaScript ownership).
    engine->globalObject().setProperty(QStringLiteral("logWindow"), engine->newQObject(new SLog));
    return true;
}

bool TScriptable::runScript(const QString& script, bool quiet, const QMap<QString, QJSValue>& globals)
{
    QJSEngine* jsEngine = engine();
    for (auto it = globals.cbegin(); it != globals.cend(); ++it)
        jsEngine->globalObject().setProperty(it.key(), it.value());
    if (!initScriptContext(jsEngine)) {
        qCWarning(LogScripting) << "Fail Script initScriptContext";
        return false;
    }
    m_running = true;
    const QJSValue result = jsEngine->evaluate(script, QString(), 1);
    m_running = false;
    if (!result.isError())
        return true;
    const QString message = QCoreApplication::translate("TScriptView", "Error at line %1: %2")
                                .arg(result.property(QStringLiteral("lineNumber")).toInt())
                                .arg(result.toString());
    if (quiet)
        qCWarning(LogScripting).noquote() << message;
    else
        ShowCriticalMessage(message);
    return false;
}

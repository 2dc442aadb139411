#include "lib.qtx/source/application/app_log.h"

#include "foundation/system/run_mode.h"
#include "lib.qtx/source/application/log_model.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QThread>

#include <atomic>

namespace {

struct TLogRegistry
{
    QBasicMutex mutex;
    QHash<int, TLogInstancePtr> logs;
    int lastId = 0;
};

TLogRegistry& Registry()
{
    static TLogRegistry registry;
    return registry;
}

std::atomic<LogModelSink> gModelSink{nullptr};

QString TypeLabel(int type)
{
    switch (type) {
    case kLogWarning:
        return QCoreApplication::translate("TApplication", "Warning");
    case kLogError:
        return QCoreApplication::translate("TApplication", "Error");
    default:
        return QCoreApplication::translate("TApplication", "Info");
    }
}

} // namespace

TLogInstance::TLogInstance(const TLogConfig& config)
    : m_config(config)
    , m_mutex(std::make_unique<QRecursiveMutex>())
{
}

TLogInstance::~TLogInstance() = default;

int TLogInstance::errorCount() const
{
    const QMutexLocker lock(m_mutex.get());
    return m_errorCount;
}

int TLogInstance::warningCount() const
{
    const QMutexLocker lock(m_mutex.get());
    return m_warningCount;
}

void TLogInstance::write(int type, const QString& mess, bool addEol)
{
    const QMutexLocker lock(m_mutex.get());
    bool suppressed = false;
    switch (type) {
    case kLogInfo:
        suppressed = !m_config.logInfos;
        break;
    case kLogWarning:
        ++m_warningCount;
        emit signalErrorOrWarning(mess, kLogWarning);
        suppressed = !m_config.logWarnings;
        break;
    case kLogError:
    case kLogFurtherError:
        ++m_errorCount;
        emit signalErrorOrWarning(mess, ELogMessType(type));
        suppressed = !m_config.logErrors;
        break;
    default:
        break;
    }
    if (suppressed)
        return;
    if ((m_config.outputs & TLogConfig::kOutputModel) != 0) {
        if (LogModelSink sink = gModelSink.load())
            sink(type, mess);
        else
            AddLogModelEntry(type, mess);
    }
    // No log of the program asks for file output; addEol only matters there.
    (void)addEol;
}

void SetLogModelSink(LogModelSink sink)
{
    gModelSink.store(sink);
}

int OpenLog(const TLogConfig& config)
{
    if ((config.outputs & TLogConfig::kOutputFile) == 0
        && (!IsRegularRun() || (config.outputs & TLogConfig::kOutputModel) == 0))
        return 0;
    // A QObject goes on its own thread: the last user may be a worker.
    const TLogInstancePtr log(new TLogInstance(config), [](TLogInstance* instance) {
        if (instance->thread() == QThread::currentThread())
            delete instance;
        else
            instance->deleteLater();
    });
    TLogRegistry& registry = Registry();
    const QMutexLocker lock(&registry.mutex);
    const int id = ++registry.lastId;
    registry.logs.insert(id, log);
    return id;
}

TLogInstancePtr FindLog(int logId)
{
    if (logId == 0)
        return nullptr;
    TLogRegistry& registry = Registry();
    const QMutexLocker lock(&registry.mutex);
    return registry.logs.value(logId);
}

void CloseAllLogs()
{
    QHash<int, TLogInstancePtr> closed;
    {
        TLogRegistry& registry = Registry();
        const QMutexLocker lock(&registry.mutex);
        closed.swap(registry.logs);
    }
    // Released outside the registry mutex: a log's deletion may wait on
    // nothing of the registry.
}

QString FormatPlainLogLine(int type, const QString& mess, const QString& mess2)
{
    QString text = mess;
    if (text.contains(QLatin1String("\r\n"))) {
        text.replace(QLatin1String("\r\n\r\n"), QLatin1String(" "));
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    }
    if (text.contains(u'\n'))
        text.replace(u'\n', u' ');
    QString line = QDateTime::currentDateTime().toString(Qt::ISODate) + u';' + TypeLabel(type) + u';' + text + u';';
    if (!mess2.isEmpty())
        line += mess2 + u';';
    return line;
}

#pragma once

// The application's numbered logs: each counts the warnings and errors
// written to it, filters messages by type and hands the accepted ones to the
// log list model. Ids start at 1; 0 names no log.
//
// The registry and every writer share the log instances: closing the logs
// only drops the registry's share, so a thread that is writing keeps its
// log until it is done.

#include <QtCore/QFile>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>
#include <memory>

class QRecursiveMutex;

enum ELogMessType : int {
    kLogInfo = 0,
    kLogWarning = 1,
    kLogError = 2,
    kLogFurtherError = 3, // counted as an error, labelled "Info", not shown by the model
};
Q_DECLARE_METATYPE(ELogMessType)

struct TLogConfig
{
    bool logErrors = true;
    bool logWarnings = true;
    bool logInfos = true;
    bool overwrite = false;
    bool flushEachLine = false;
    bool processSuffix = false;
    uint32_t outputs = 0; // bit 0: the log list model; bit 1: a file
    QString path;
    uint32_t format = 0; // 0 plain text, 1 HTML, 2 XML

    static constexpr uint32_t kOutputModel = 0x1;
    static constexpr uint32_t kOutputFile = 0x2;
};

class TLogInstance : public QObject
{
    Q_OBJECT

public:
    explicit TLogInstance(const TLogConfig& config);
    ~TLogInstance() override;

    // Any thread. Counts and signals every warning and error, also those
    // the configuration filters out.
    void write(int type, const QString& mess, bool addEol);

    const TLogConfig& config() const { return m_config; }
    int errorCount() const;
    int warningCount() const;

signals:
    void signalErrorOrWarning(QString mess, ELogMessType type);

private:
    TLogConfig m_config;
    QFile m_file; // never opened: no log of the program writes a file
    std::unique_ptr<QRecursiveMutex> m_mutex;
    int m_errorCount = 0;
    int m_warningCount = 0;
};

// Where accepted model entries go: the log list model unless a sink is set
// (tests set one). Called on the writing thread.
using LogModelSink = void (*)(int type, const QString& text);
void SetLogModelSink(LogModelSink sink);

using TLogInstancePtr = std::shared_ptr<TLogInstance>;

// The registry of logs, process-wide, under one mutex.
// Returns 0 (and keeps nothing) for a model-only log outside a regular run.
int OpenLog(const TLogConfig& config);
// Null for 0 or an id that names no log.
TLogInstancePtr FindLog(int logId);
// Empties the registry; each log goes when its last user lets it go.
void CloseAllLogs();

// The line a plain-text log gets: local date and time, ";", the label,
// ";", the message with its line breaks made blanks, ";", then the second
// text and ";" when there is one.
QString FormatPlainLogLine(int type, const QString& mess, const QString& mess2);

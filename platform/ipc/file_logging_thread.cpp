#include "platform/ipc/file_logging_thread.h"

#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"

#include <QtCore/QTextStream>

TFileLoggingThread::TFileLoggingThread()
    : TThread(QByteArrayLiteral("File Logging"))
{
}

TFileLoggingThread::~TFileLoggingThread()
{
    stopLogging();
}

void TFileLoggingThread::addTrailingLines(const QStringList& lines)
{
    std::lock_guard lock(m_mutex);
    m_trailingLines.append(lines);
}

void TFileLoggingThread::startLogging(const QString& path)
{
    if (m_stream || m_launched || isStarted())
        return;
    if (!CreateDirectoryWithMessage(TPath::parentPath(path), false))
        return;
    const QString systemPath = TPath(path).toSystemPath();
    // A log left by the previous run is replaced, never continued.
    QFile::remove(systemPath);
    m_file.setFileName(systemPath);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stream = std::make_unique<QTextStream>(&m_file);
        m_open = true;
    }
    m_launched = true;
    startWithPriority(kNormalThreadPriority);
}

void TFileLoggingThread::postLine(QString line)
{
    if (line.isEmpty())
        return;
    {
        std::lock_guard lock(m_mutex);
        if (!m_open)
            return;
        m_pending.push(std::move(line));
    }
    m_wake.notify_one();
}

QString TFileLoggingThread::stopLogging()
{
    if (m_stopped || !m_launched)
        return {};
    {
        std::lock_guard lock(m_mutex);
        setStopRequested(1);
    }
    m_wake.notify_one();
    wait();
    m_stopped = true;
    return m_written ? m_file.fileName() : QString();
}

void TFileLoggingThread::writePending()
{
    if (m_pending.isEmpty())
        return;
    while (!m_pending.isEmpty()) {
        *m_stream << m_pending.pop() << Qt::endl;
        m_written = true;
    }
    m_stream->flush();
}

int TFileLoggingThread::execLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return stopRequested() != 0 || !m_pending.isEmpty(); });
        writePending();
        if (stopRequested() != 0)
            break;
        // Let waiting posters in between batches.
        lock.unlock();
        lock.lock();
    }
    // The closing lines come last, and only in a log that received anything.
    // They are written directly: more than the ring holds must not be lost.
    if (m_written && !m_trailingLines.isEmpty()) {
        for (const QString& line : std::as_const(m_trailingLines))
            *m_stream << line << Qt::endl;
        m_stream->flush();
    }
    m_stream.reset();
    m_open = false;
    m_file.close();
    if (!m_written)
        m_file.remove();
    return 0;
}

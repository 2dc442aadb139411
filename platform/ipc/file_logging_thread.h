#pragma once

// TFileLoggingThread: writes the application's log lines to a text file on a
// thread of its own, so that threads that log never wait for the disk
// (except while the writer holds the lock for one batch).
//
// At most 100 lines wait; when the writer falls behind, the oldest waiting
// line is overwritten. A log that received no line is deleted when logging
// stops. One object logs at most once: after stopLogging it stays stopped.

#include "foundation/containers/ring_buffer.h"
#include "foundation/threads/thread.h"

#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>

class QTextStream;

class TFileLoggingThread : public TThread
{
public:
    static constexpr int32_t kPendingLineCapacity = 100;

    TFileLoggingThread();
    // Stops a running log first, so the thread never outlives the object.
    ~TFileLoggingThread() override;

    // Lines written once at the very end of a log that received anything.
    // Main thread, before startLogging.
    void addTrailingLines(const QStringList& lines);
    // Replaces the file at that path and starts the writer. Does nothing when
    // a log is open or this object has logged before; a folder or file that
    // cannot be made leaves logging off (later posts are dropped).
    void startLogging(const QString& path);
    // Any thread. Empty lines and lines posted while no log is open are dropped.
    void postLine(QString line);
    // Writes what is pending, ends the thread and returns the file's name, or
    // an empty name when nothing was written (the file is then deleted) or
    // when the log was never started or is already stopped.
    QString stopLogging();

protected:
    int execLoop() override;

private:
    // Under m_mutex.
    void writePending();

    TRingBuffer<QString> m_pending{kPendingLineCapacity};
    QFile m_file;
    std::unique_ptr<QTextStream> m_stream;
    std::condition_variable m_wake;
    std::mutex m_mutex;
    QStringList m_trailingLines;
    bool m_written = false;
    bool m_stopped = false;
    // Set when startLogging launched the thread; the thread's own started flag
    // is set later, by the thread, so a stop right after the start must not
    // rely on it.
    bool m_launched = false;
    // Under m_mutex: true from a successful open until the writer closes.
    bool m_open = false;
};

#include "foundation/file_buffers/parallel_writer_thread.h"

#include "foundation/settings/auto_setting.h"
#include "foundation/logging/log_categories.h"
#include "foundation/system/exception.h"
#include "foundation/files/file.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "foundation/system/system_error.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtCore/QThread>

#include <exception>
#include <memory>
#include <mutex>
#include <new>

namespace {

constexpr TThreadPriority kWriterPriority = 5;
constexpr unsigned long kDrainPollMilliseconds = 20;
constexpr int64_t kWriterErrorDiskFull = 112;

std::atomic<TParallelWriterThread*> g_writer{nullptr};
// Serialises creation, start and stop of the writer.
std::mutex g_writerLifeMutex;

TException FailureOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TException& exception) {
        return exception;
    } catch (const std::bad_alloc&) {
        return TException(QStringLiteral("Out of memory"), 0);
    } catch (const std::exception& exception) {
        return TException(QString::fromLocal8Bit(exception.what()), 0);
    } catch (...) {
        return TException(QCoreApplication::translate("QFile",
                                                      "The program was unable to write properly to this "
                                                      "drive/partition. If this problem persists, please check the "
                                                      "integrity of the disk, it might be damaged."),
                          0);
    }
}

// The file's first failure, raised again for the producer.
void RaiseFileFailure(TFile& file)
{
    if (const TException* failure = file.parallelWriteFailure())
        RaiseException(TErrorPolicy{}, failure->message, failure->code);
    else
        ReportDiskFull(kWriterErrorDiskFull, TPath(file.path())); // failed without a record: the disk
}

void WarnHandOverFailure(const TFile& file, int step)
{
    qCWarning(LogFileSystem).noquote() << "writeInCache failure" << file.name() << step;
}

// Stops the writer at the latest when the settings are written at exit.
class TAutoSetting_ParallelWriterThread final : public TAutoSetting
{
public:
    TAutoSetting_ParallelWriterThread()
        : TAutoSetting(100, "ParallelWriterThread", 4)
    {
    }

    void saveHook(bool, TArchiveSerializer*) override { StopParallelWriter(); }
};

TAutoSetting_ParallelWriterThread parallelWriterGroup;

} // namespace

TParallelWriterThread::TParallelWriterThread()
    : TThread(QByteArrayLiteral("Parallel Writer"))
{
}

TParallelWriterThread::~TParallelWriterThread()
{
    if (isRunning()) {
        m_stopRequested.store(true);
        m_workAvailable.set();
        wait();
    }
}

bool TParallelWriterThread::queue(TFileWriteBuffer* buffer)
{
    m_roomAvailable.wait();
    std::lock_guard lock(m_mutex);
    TFile& file = *buffer->file;
    if (file.pendingWrites().load() < 0) {
        delete buffer;
        return false;
    }
    m_buffers.append(buffer);
    if (m_buffers.count() >= m_maxQueued)
        m_roomAvailable.reset();
    m_workAvailable.set();
    file.writesDone().reset();
    file.pendingWrites().fetch_add(1);
    return true;
}

int32_t TParallelWriterThread::queuedCount()
{
    std::lock_guard lock(m_mutex);
    return m_buffers.count();
}

void TParallelWriterThread::drainAndStop()
{
    // Buffers queued before any file started the thread still get written.
    if (queuedCount() > 0 && !isRunning() && !isFinished())
        startWithPriority(kWriterPriority);
    while (queuedCount() > 0)
        QThread::msleep(kDrainPollMilliseconds);
    m_stopRequested.store(true);
    m_workAvailable.set();
    if (isRunning())
        wait();
}

TFileWriteBuffer* TParallelWriterThread::takeNext()
{
    std::lock_guard lock(m_mutex);
    TFileWriteBuffer* head = m_buffers.head();
    if (head)
        m_buffers.remove(head);
    else
        m_workAvailable.reset();
    if (m_buffers.count() < m_maxQueued)
        m_roomAvailable.set();
    return head;
}

void TParallelWriterThread::finishBuffer(TFileWriteBuffer* buffer)
{
    {
        std::lock_guard lock(m_mutex);
        TFile& file = *buffer->file;
        if (file.pendingWrites().fetch_sub(1) == 1)
            file.writesDone().set();
    }
    delete buffer;
}

void TParallelWriterThread::failFile(TFileWriteBuffer* buffer, const TException& failure)
{
    {
        std::lock_guard lock(m_mutex);
        TFile* file = buffer->file;
        for (TFileWriteBuffer* other = m_buffers.head(); other;) {
            TFileWriteBuffer* next = TFlexList<TFileWriteBuffer>::next(other);
            if (other->file == file)
                m_buffers.removeAndDelete(other);
            other = next;
        }
        if (m_buffers.count() < m_maxQueued)
            m_roomAvailable.set();
        file->setParallelWriteFailure(failure);
        file->pendingWrites().store(-1);
        file->writesDone().set();
    }
    delete buffer;
}

// real-time: no; the writer may block on the disk for as long as it takes.
int TParallelWriterThread::execLoop()
{
    while (!m_stopRequested.load()) {
        m_workAvailable.wait();
        if (m_stopRequested.load())
            break;
        while (TFileWriteBuffer* buffer = takeNext()) {
            std::exception_ptr error;
            try {
                buffer->file->write(buffer->buffer->data, uint32_t(buffer->size));
            } catch (...) {
                error = std::current_exception();
            }
            if (error)
                failFile(buffer, FailureOf(error));
            else
                finishBuffer(buffer);
        }
    }
    return 0;
}

void StartParallelWriter()
{
    std::lock_guard lock(g_writerLifeMutex);
    if (!g_writer.load())
        g_writer.store(new TParallelWriterThread);
}

void EnsureParallelWriterRunning()
{
    std::lock_guard lock(g_writerLifeMutex);
    TParallelWriterThread* writer = g_writer.load();
    if (writer && !writer->isRunning() && !writer->isFinished())
        writer->startWithPriority(kWriterPriority);
}

void StopParallelWriter()
{
    std::lock_guard lock(g_writerLifeMutex);
    TParallelWriterThread* writer = g_writer.load();
    if (!writer)
        return;
    writer->drainAndStop();
    g_writer.store(nullptr);
    delete writer;
}

TParallelWriterThread* ParallelWriter()
{
    return g_writer.load(std::memory_order_acquire);
}

bool QueueFileWriteBuffer(TFileWriteBuffer* buffer)
{
    TParallelWriterThread* writer = ParallelWriter();
    if (writer && !writer->isRunning())
        EnsureParallelWriterRunning();
    if (!writer || !writer->isRunning()) {
        // Nobody to hand it to: written here, the failure raised here.
        std::unique_ptr<TFileWriteBuffer> owned(buffer);
        if (owned->file->pendingWrites().load() < 0)
            return false;
        owned->file->write(owned->buffer->data, uint32_t(owned->size));
        return true;
    }
    return writer->queue(buffer);
}

void WriteFileBuffer(TFile& file, TRetainPtr<TSharedBuffer> buffer, int32_t size)
{
    if (file.pendingWrites().load() < 0) {
        buffer.reset();
        WarnHandOverFailure(file, 1);
        RaiseFileFailure(file);
        return;
    }
    if (size <= 0)
        return;
    if (!file.flags().has(TFile::ParallelWrite)) {
        file.write(buffer->data, uint32_t(size));
        return;
    }
    if (!QueueFileWriteBuffer(new TFileWriteBuffer(&file, std::move(buffer), size))) {
        WarnHandOverFailure(file, 2);
        RaiseFileFailure(file);
    }
}

void WaitForFileWrites(TFile& file)
{
    file.writesDone().wait();
    if (file.pendingWrites().load() < 0)
        RaiseFileFailure(file);
}

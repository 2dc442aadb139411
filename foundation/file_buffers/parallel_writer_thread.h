#pragma once

// The parallel writer: one process-wide thread that puts the filled write
// buffers of files opened with ParallelWrite on disk, so that the producing
// thread can fill its next buffer meanwhile. At most four buffers wait; a
// faster producer is held up in QueueFileWriteBuffer instead of filling
// memory. Each file counts its buffers in flight (pendingWrites) and has an
// event (writesDone) that is set when none is left.
//
// A failed write fails the whole file: its other queued buffers are dropped
// unwritten, and its next hand-over or wait raises the first failure with
// its own message and code (the disk-space message only for a full disk).
//
// Lock order: the writer's mutex is never held while a buffer is written.

#include "foundation/containers/object_list.h"
#include "foundation/containers/shared_buffer.h"
#include "foundation/threads/thread.h"
#include "foundation/threads/thread_event.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QRecursiveMutex>

#include <atomic>
#include <cstdint>

class TException;
class TFile;

// One buffer on its way to its file; the buffer's first size bytes are written.
class TFileWriteBuffer : public TListElement
{
public:
    TFileWriteBuffer(TFile* file, TRetainPtr<TSharedBuffer> buffer, int32_t size)
        : file(file)
        , buffer(std::move(buffer))
        , size(size)
    {
    }

    TFile* file;
    TRetainPtr<TSharedBuffer> buffer;
    int32_t size;
};

class alignas(64) TParallelWriterThread final : public TThread
{
public:
    TParallelWriterThread();
    // A running thread is asked to end and joined; queued buffers are dropped.
    ~TParallelWriterThread() override;

    // Blocks while maxQueued buffers wait. False when the buffer's file has
    // failed (the buffer is deleted); true when queued (ownership passes).
    bool queue(TFileWriteBuffer* buffer);
    // Buffers waiting now.
    int32_t queuedCount();
    // Waits until nothing is queued, then ends the thread and joins it.
    void drainAndStop();

    static constexpr int32_t kMaxQueued = 4;

protected:
    int execLoop() override;

private:
    // Takes the oldest buffer off the list; null when none is left.
    TFileWriteBuffer* takeNext();
    void finishBuffer(TFileWriteBuffer* buffer);
    void failFile(TFileWriteBuffer* buffer, const TException& failure);

    TFlexList<TFileWriteBuffer> m_buffers{1}; // owned; oldest at the head
    TThreadEvent m_workAvailable{false, false, false};
    TThreadEvent m_roomAvailable{true, false, false};
    const int32_t m_maxQueued = kMaxQueued;
    std::atomic<bool> m_stopRequested{false};
    QRecursiveMutex m_mutex; // guards m_buffers and the transitions of both events
};

// Creates the writer when none exists; its thread starts with the first
// file opened for parallel writing, or with the first buffer handed over.
// Called at start-up, on the main thread.
void StartParallelWriter();
// Starts the writer's thread at priority 5 when a writer exists and its
// thread is not running yet.
void EnsureParallelWriterRunning();
// Waits until the queue is empty, ends and joins the thread, deletes the
// writer. Nothing without a writer, so calling it twice is harmless.
void StopParallelWriter();
// The writer, or null.
TParallelWriterThread* ParallelWriter();

// Hands the buffer to the writer (ownership passes). False, with the buffer
// deleted, when its file has failed. A writer whose thread has not started
// (its file was opened before the writer was made) is started here, so that
// no buffer waits in a queue that nobody serves. Without a writer, or with
// one that has stopped, the buffer is written at once on the calling thread,
// raising on failure.
bool QueueFileWriteBuffer(TFileWriteBuffer* buffer);

// The producer's hand-over of size bytes of buffer to the file: queued for
// the writer when the file was opened with ParallelWrite, written at once
// otherwise. Raises the file's first failure when it has failed already or
// the writer refuses the buffer.
void WriteFileBuffer(TFile& file, TRetainPtr<TSharedBuffer> buffer, int32_t size);

// Waits until every buffer handed over for the file is written, then raises
// the first failure when one of them failed.
void WaitForFileWrites(TFile& file);

#pragma once

// TFile: the disk file. One open system handle with its path, open flags,
// an id that is new at every opening, and the position the object keeps
// (every read and write happens at it and moves it on). Flags switch on a
// recursive mutex (ThreadSafe), a read cache (ReadAhead) and a block for
// small buffered reads (BufferedRead).
//
// Failures raise TException with the user's message (the file named by its
// native path) and the system code, unless the caller opened with NoThrow,
// which makes a failed open return false. Reads report failures as -1 or
// false and raise only when asked; writes always raise.
//
// Not synchronised inside, except that aligned reads and replaceWith take the
// mutex: callers that share a file between threads open it ThreadSafe and
// lock mutex() around their own sequences.

#include "foundation/events/event_publisher.h"
#include "foundation/files/file_interface.h"
#include "foundation/files/file_open_mode.h"
#include "foundation/containers/range.h"
#include "foundation/threads/thread_event.h"
#include "source/shared/function_view.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <cstdint>
#include <memory>

class QDateTime;
class QRecursiveMutex;
class TBufferCursor;
class TCacheFileNaming;
class TCachedBlock;
class TException;
class TFileReadCache;
class TFileStamp;

// What an aligned read does with the file's read cache.
struct TFileReadContext
{
    enum : uint8_t {
        Passive = 0, // the block read goes to the distributed store
        Sequential = 1, // look-ups in the sequential store, the next range prefetched
        Direct = 255, // no cache at all (the cache's own reads)
        // any other value: a parallel read; the block goes to the sequential store
    };
    uint8_t mode = Direct;
    int32_t lifetime = 0; // milliseconds a passive block stays fresh
};

// How commitSize ends a file that was being written.
struct TFileCommit
{
    TFileOpenMode flags; // the flags to reopen with when useFlags
    bool useFlags = false;
    bool close = false;
    bool reopen = false;
};

// Gives the buffer view to read size bytes into (size 0: a view that a
// cache hit points at the cached bytes). Called at most once per read, and
// only when the read needs it.
using TBufferProvider = TFunctionView<TBufferCursor&(int32_t size)>;

class TFile : public IFile
{
public:
    using enum EOpenFlag;

    // Publishes event 0 whenever a file object closes its file, with the
    // file object as the first value. One instance, created before main.
    class TGlobalFileNotifier : public TEventPublisher
    {
    public:
        static TGlobalFileNotifier& instance();

    private:
        TGlobalFileNotifier();
    };

    // Closed.
    TFile();
    // Open at once (open() with the flags).
    TFile(const QString& path, TFileOpenMode mode);
    // The cache file of source under naming (cachePath without force), with
    // the deletion flags cleared.
    TFile(const TFileStamp& source, const TCacheFileNaming& naming, TFileOpenMode mode);
    // Closes (after the parallel writer has written what it holds of the
    // file), then frees the read cache and the read block.
    ~TFile() override;
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    // True when the file is open; false only with NoThrow. An open file
    // object is not closed first: callers close before reopening. Opening
    // with ParallelWrite starts the parallel writer's thread.
    bool open(const QString& path, TFileOpenMode mode);
    bool openCacheFile(const TFileStamp& source, const TCacheFileNaming& naming, TFileOpenMode mode);
    // Nothing when closed. keepMutex keeps a built mutex for the next
    // opening. Buffers still with the parallel writer are written first; a
    // failure among them is not raised here (WaitForFileWrites raises it).
    void close(bool keepMutex = false);
    bool isOpen() const noexcept { return m_fd >= 0; }

    // IFile: the system's length, the native path, {this, id}. The length
    // is -1 when the file is closed or the system cannot tell it, so that
    // no caller takes a closed file for an empty one.
    int64_t size() const override;
    QString name() const override;
    TFileIdentity identity() const override { return {this, m_id}; }

    // Origin 0 from the start, 1 from the position, anything else from the
    // end. The new position, or -1 (raising when asked).
    int64_t seek(int64_t distance, int origin, bool raise);
    // Sets the length; growth is reserved on the disk. Always raises on failure.
    void resize(int64_t newSize);
    // Ends a file that was being written: resizes when needed, and with
    // commit.close closes (without deleting it) and maybe reopens.
    void commitSize(int64_t newSize, const TFileCommit& commit);
    // Replaces the file's contents by the file at otherPath, which goes:
    // otherPath is renamed over this path in one step, then this path is
    // reopened with the same flags. False when the rename failed (the file
    // then stays open, as it was) or the reopening failed.
    bool replaceWith(const QString& otherPath);
    // Either pointer may be null. A creation time the file system does not
    // record leaves its output as it was.
    bool fileTimes(QDateTime* creation, QDateTime* lastWrite) const;
    // Null leaves a time unchanged; the creation time cannot be set here.
    bool setFileTimes(const QDateTime* creation, const QDateTime* lastAccess, const QDateTime* lastWrite);

    bool isTemporary() const noexcept;
    void setDeleteAfterClose() noexcept { m_flags.set(DeleteAfterClose); }
    bool takeDeleteAfterClose() noexcept;
    // Buffered reads fetch blocks of 32 KiB instead of 64 KiB.
    void useSmallReadBlocks() noexcept { m_blockSize = kSmallBlockSize; }

    // --- reading ---
    // size bytes into view; 0 for size 0, else the bytes read (fewer only at
    // the end of the file) or -1. A view with room for fewer bytes fails.
    int readBuffer(TBufferCursor& view, int size, bool raise, bool backward, int overlap, bool lastRequest,
                   TFileReadContext context);
    int read(void* data, uint32_t size, bool raise);
    // True only when exactly size bytes were read.
    bool readExact(void* data, int size, bool raise);
    bool readAt(int64_t position, void* data, int size, bool raise);
    // The last 216 bytes (the descriptor of the peak and rainbow files).
    bool readTail(void* data, bool raise);
    // A read at position through the read cache when the file has one;
    // size on a cache hit, else the bytes read or -1.
    int readAligned(int64_t position, TBufferProvider provider, int size, bool raise, bool backward, int overlap,
                    bool lastRequest, TFileReadContext context);
    // Small reads through the cached block (BufferedRead). count, when given,
    // gets the bytes delivered, fewer than size at the end of the file.
    bool readBuffered(int64_t position, void* data, int size, bool raise, int* count, TFileReadContext context);
    // The range of the distributed store's block that contains range, or {0, -1}.
    TRange findCachedRange(const TRange& range);

    // --- writing ---
    void write(const void* data, uint32_t size);
    void writeByteArray(const QByteArray& bytes);
    // count bytes from data + offset at base + offset; a ParallelWrite file
    // writes at its position unless forceSeek.
    void writeAt(int64_t base, const void* data, int offset, int count, bool forceSeek);
    // count bytes of source from position on, at this file's position.
    void copyFrom(TFile& source, int64_t position, int64_t count);
    // Nothing to do: every write reaches the system in its own call.
    void flushWrites() {}

    // --- parallel writing (see parallel_writer_thread.h) ---
    // Set while none of the file's buffers waits for the parallel writer.
    TThreadEvent& writesDone() noexcept { return m_writesDone; }
    // Buffers handed to the parallel writer and not yet written; -1 once one
    // failed, which is final until the file is opened again.
    std::atomic<int32_t>& pendingWrites() noexcept { return m_pendingWrites; }
    // The first failed parallel write; null while none failed. Written by
    // the writer before it sets writesDone, read after waiting for it.
    const TException* parallelWriteFailure() const noexcept { return m_parallelWriteFailure.get(); }
    void setParallelWriteFailure(const TException& failure);

    // "id:<id> text detail" at info in "Log.FileSystem", when info is on there.
    void logAccess(const char* text) const;
    void logAccess(const char* text, const QByteArray& detail) const;

    const QString& path() const noexcept { return m_path; }
    const TFileOpenMode& flags() const noexcept { return m_flags; }
    int64_t id() const noexcept { return m_id; }
    int64_t position() const noexcept { return m_position; }
    int32_t blockSize() const noexcept { return m_blockSize; }
    // The system's descriptor, -1 while closed (for the memory mapping).
    int systemHandle() const noexcept { return m_fd; }
    bool logsAccess() const noexcept { return m_flags.has(LogAccess); }
    // Null unless the file was opened ThreadSafe (or kept from such an opening).
    QRecursiveMutex* mutex() const noexcept { return m_mutex.get(); }
    TFileReadCache* readCache() const noexcept { return m_readCache.get(); }

    static constexpr int32_t kBlockSize = 65536;
    static constexpr int32_t kSmallBlockSize = 32768;
    static constexpr int kTailSize = 216;

private:
    void reset();
    void waitForParallelWrites();
    void closeHandle(bool keepMutex, bool deletePath);
    QString openFailureMessage(int64_t code) const;
    // On a hit the view (obtained from provider) holds the range. view gets
    // the provider's view whenever the provider was called.
    bool tryReadingPrefetchedData(int64_t position, TBufferProvider provider, int size, bool backward, int overlap,
                                  bool lastRequest, TFileReadContext context, TBufferCursor*& view);
    void scheduleReadTaskAfterActualReading(int read, int size, bool backward, int overlap, bool lastRequest);
    void raiseReadFailure(int64_t code) const;

    QString m_path;
    std::unique_ptr<QRecursiveMutex> m_mutex;
    TFileOpenMode m_flags;
    int64_t m_id = 0;
    int m_fd = -1;
    int64_t m_position = 0;
    int32_t m_blockSize = kBlockSize;
    TRetainPtr<TCachedBlock> m_readBlock;
    std::unique_ptr<TFileReadCache> m_readCache;
    TThreadEvent m_writesDone{true, false, false};
    std::atomic<int32_t> m_pendingWrites{0};
    std::unique_ptr<TException> m_parallelWriteFailure;
};

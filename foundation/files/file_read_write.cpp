// The data operations of TFile: direct, exact and aligned reads, buffered
// small reads through the cached block, writes and copies.

#include "foundation/files/file.h"

#include "foundation/streams/buffer_cursor.h"
#include "foundation/memory/checked_allocation.h"
#include "foundation/logging/log_categories.h"
#include "foundation/file_buffers/cached_block.h"
#include "foundation/system/exception.h"
#include "foundation/memory/fast_bytes.h"
#include "foundation/file_buffers/file_buffer_pool.h"
#include "foundation/folders/file_operations.h"
#include "foundation/file_buffers/file_read_cache.h"
#include "foundation/paths/path.h"
#include "foundation/system/system_error.h"
#include "foundation/files/system_file_linux.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRecursiveMutex>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// What the other platform reports for a read that ended at the end of the file.
constexpr int64_t kErrorHandleEof = 38;
constexpr int32_t kCopyBufferSize = 1048576;

// Page size, read once: buffered blocks start on page boundaries.
const int64_t kPageSize = int64_t(MemoryPageSize());

void CopyMemoryBytes(const uint8_t* source, uint8_t* target, int64_t n)
{
    if (n > 32)
        FastCopyBytes(source, target, size_t(n));
    else if (n > 0)
        std::memcpy(target, source, size_t(n));
}

// A second view on the same bytes: one more reference to the buffer.
TBufferCursor SharedView(const TBufferCursor& view)
{
    TRetainPtr<TSharedBuffer> buffer = view.buffer();
    const uint64_t word = uint64_t(uint32_t(view.position())) | (uint64_t(uint32_t(view.last())) << 32);
    return TBufferCursor(buffer, word);
}

// Whether the cache may keep the view's buffer: it must hold its bytes
// itself (not the caller's memory behind the default buffer).
bool OwnsItsBytes(const TBufferCursor& view)
{
    return view.isWritable() && view.buffer()->data != nullptr;
}

const char* ReadModeText(uint8_t mode)
{
    switch (mode) {
    case TFileReadContext::Passive:
        return "$ CLIENT Read (Passive cache context)";
    case TFileReadContext::Sequential:
        return "$ CLIENT Read (Seq cache context)";
    default:
        return "$ PARALLEL Read (NO cache)";
    }
}

} // namespace

void TFile::raiseReadFailure(int64_t code) const
{
    RaiseException(TErrorPolicy{},
                   QCoreApplication::translate("QFile",
                                               "The program was unable to read %1 properly. If this problem persists, "
                                               "please check the integrity of the disk; it might be damaged.")
                       .arg(name()),
                   code);
}

int TFile::readBuffer(TBufferCursor& view, int size, bool raise, bool backward, int overlap, bool lastRequest,
                      TFileReadContext context)
{
    if (size == 0)
        return 0;
    const auto fail = [&](int64_t code) {
        if (raise)
            raiseReadFailure(code);
        return -1;
    };
    if (size < 0)
        return fail(kErrorInvalidParameter);
    if (logsAccess() && LogFileSystem().isInfoEnabled())
        logAccess(ReadModeText(context.mode), FormatRangeText({m_position, m_position + size - 1}));
    if (m_fd < 0)
        return fail(kErrorInvalidHandle);
    if (!m_flags.has(Read) && !m_flags.has(ReadWrite))
        return fail(kErrorAccessDenied);
    // Never past the end of the view's window.
    if (view.data() == nullptr || int64_t(view.last()) - view.position() + 1 < size)
        return fail(kErrorInvalidParameter);

    int64_t code = kErrorSuccess;
    const int64_t read = ReadSystemFile(m_fd, view.writePointer(), size, m_position, code);
    if (read < 0)
        return fail(code);

    if (m_readCache && context.mode != TFileReadContext::Direct && read > 0 && OwnsItsBytes(view)) {
        const TRange range{m_position, m_position + read - 1};
        const bool isShort = read != size;
        if (context.mode == TFileReadContext::Passive) {
            m_readCache->distributed().insert(SharedView(view), range, isShort ? 1 : 0, context.lifetime);
        } else if (view.position() == 0) {
            // The sequential store takes whole buffers: byte 0 is the range's first byte.
            m_readCache->sequential().insert(view.buffer(), range, isShort);
        }
    }
    if (m_readCache && context.mode == TFileReadContext::Passive)
        m_readCache->scheduleMaintenance();
    m_position += read;
    if (m_readCache && context.mode == TFileReadContext::Sequential)
        scheduleReadTaskAfterActualReading(int(read), size, backward, overlap, lastRequest);
    return int(read);
}

int TFile::read(void* data, uint32_t size, bool raise)
{
    TBufferCursor view(static_cast<uint8_t*>(data), int32_t(std::min<uint32_t>(size, INT32_MAX)));
    return readBuffer(view, size > uint32_t(INT32_MAX) ? -1 : int(size), raise, false, 0, false, TFileReadContext{});
}

bool TFile::readExact(void* data, int size, bool raise)
{
    if (size >= 0 && read(data, uint32_t(size), raise) == size)
        return true;
    if (raise)
        raiseReadFailure(size < 0 ? kErrorInvalidParameter : kErrorHandleEof);
    return false;
}

bool TFile::readAt(int64_t position, void* data, int size, bool raise)
{
    if (seek(position, 0, raise) < 0)
        return false;
    return readExact(data, size, raise);
}

bool TFile::readTail(void* data, bool raise)
{
    if (seek(-kTailSize, 2, raise) < 0)
        return false;
    return readExact(data, kTailSize, raise);
}

int TFile::readAligned(int64_t position, TBufferProvider provider, int size, bool raise, bool backward, int overlap,
                       bool lastRequest, TFileReadContext context)
{
    if (logsAccess() && LogFileSystem().isInfoEnabled())
        logAccess(">>> readAligned", FormatRangeText({position, position + size - 1}));
    if (!m_mutex) {
        TBufferCursor& view = provider(size);
        if (seek(position, 0, raise) < 0)
            return -1;
        return readBuffer(view, size, raise, backward, overlap, lastRequest, context);
    }

    if (m_readCache) {
        TFileCacheStatistics& statistics = m_readCache->statistics();
        TFileCacheStatistics::count(statistics.readRequestsChannel, statistics.readRequests);
    }
    TBufferCursor* view = nullptr;
    const bool useCache = m_readCache && context.mode != TFileReadContext::Direct;
    if (useCache
        && tryReadingPrefetchedData(position, provider, size, backward, overlap, lastRequest, context, view))
        return size;

    std::unique_lock<QRecursiveMutex> lock(*m_mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        lock.lock();
        // Whoever held the file may have brought the range in meanwhile.
        if (useCache && context.mode == TFileReadContext::Sequential
            && tryReadingPrefetchedData(position, provider, size, backward, overlap, lastRequest, context, view))
            return size;
    }
    if (!view)
        view = &provider(size);
    if (seek(position, 0, raise) < 0)
        return -1;
    return readBuffer(*view, size, raise, backward, overlap, lastRequest, context);
}

bool TFile::tryReadingPrefetchedData(int64_t position, TBufferProvider provider, int size, bool backward, int overlap,
                                     bool lastRequest, TFileReadContext context, TBufferCursor*& view)
{
    const TRange range{position, position + int64_t(size) - 1};
    const bool trace = logsAccess();
    TFileCacheStatistics& statistics = m_readCache->statistics();
    bool found = false;
    if (context.mode == TFileReadContext::Sequential) {
        TCacheStoreSnapshot<TSeqCacheStore> snapshot(m_readCache->sequential());
        TSeqCacheEntry entry = snapshot.find(range);
        if (entry.last < entry.first) {
            if (trace)
                logAccess("Nothing in cache for:", FormatRangeText(range));
        } else {
            TFileCacheStatistics::count(statistics.sequentialHitsChannel, statistics.sequentialHits);
            view = &provider(0);
            // No copy: the view now shows the cached bytes of the range.
            const uint64_t word = uint64_t(uint32_t(range.first - entry.first))
                | (uint64_t(uint32_t(range.last - entry.first)) << 32);
            *view = TBufferCursor(entry.buffer, word);
            if (trace)
                logAccess("@ get cached data SUCCESS", FormatRangeText(range));
            found = true;
            if (!lastRequest && (backward || !entry.isShort)) {
                const int64_t length = range.last - range.first + 1;
                const int64_t shift = backward ? overlap - length : length - overlap;
                const TRange next{range.first + shift, range.last + shift};
                if (next.first >= 0) {
                    if (trace)
                        logAccess("enqueue next range request", FormatRangeText(next));
                    if (!snapshot.contains(next))
                        m_readCache->scheduleRead(next);
                    else if (trace)
                        logAccess("@ ...already there", FormatRangeText(next));
                }
            }
        }
        if (!found && trace)
            logAccess("% tryReadingPrefetchedData SEQ NO", FormatRangeText(range));
        return found;
    }

    view = &provider(size);
    TCacheStoreSnapshot<TDistributedCacheStore> snapshot(m_readCache->distributed());
    const bool fits = view->data() != nullptr && int64_t(view->last()) - view->position() + 1 >= size;
    if (fits && snapshot.covers(range) && snapshot.copyRange(range, view->writePointer())) {
        TFileCacheStatistics::count(statistics.distributedHitsChannel, statistics.distributedHits);
        if (trace)
            logAccess("@ get Distributed cache SUCCESS", FormatRangeText(range));
        found = true;
    } else if (trace) {
        logAccess("% NOT distributed", FormatRangeText(range) + " (" + QByteArray::number(snapshot.entries().size())
                                           + " buffers)");
    }
    if (!found && trace)
        logAccess("% tryReadingPrefetchedData RAND NO", FormatRangeText(range));
    return found;
}

void TFile::scheduleReadTaskAfterActualReading(int read, int size, bool backward, int overlap, bool lastRequest)
{
    int64_t start = 0;
    if (backward)
        start = m_position + overlap - read - size; // the position is already past the bytes read
    else if (lastRequest)
        return;
    else
        start = m_position - overlap;
    if (start < 0)
        return;
    const TRange next{start, start + size - 1};
    TCacheStoreSnapshot<TSeqCacheStore> snapshot(m_readCache->sequential());
    if (!snapshot.contains(next)) {
        m_readCache->scheduleRead(next);
        if (logsAccess())
            logAccess("scheduleReadTaskAfterActualReading: enqueue", FormatRangeText(next));
    } else if (logsAccess()) {
        logAccess("@ scheduleReadTaskAfterActualReading: ALREADY OK 1", FormatRangeText(next));
    }
}

bool TFile::readBuffered(int64_t position, void* data, int size, bool raise, int* count, TFileReadContext context)
{
    if (count)
        *count = 0;
    if (size == 0)
        return true;
    if (size < 0 || position < 0 || !m_readBlock) {
        // A negative request, or a file opened without BufferedRead.
        if (raise)
            raiseReadFailure(kErrorInvalidParameter);
        return false;
    }
    auto* target = static_cast<uint8_t*>(data);
    int remaining = size;
    bool endReached = false;
    while (remaining > 0) {
        TCachedBlock& block = *m_readBlock;
        if (block.contains(position)) {
            const int n = int(std::min<int64_t>(block.last - position + 1, remaining));
            CopyMemoryBytes(block.bytes() + (position - block.first), target, n);
            position += n;
            target += n;
            remaining -= n;
            if (count)
                *count += n;
            continue;
        }
        if (endReached)
            return true; // the end of the file
        const int64_t first = position - position % kPageSize;
        const auto provide = [&](int32_t n) -> TBufferCursor& {
            if (int64_t(block.view.last()) - block.view.position() + 1 > n)
                return block.view;
            TRetainPtr<TSharedBuffer> buffer;
            GlobalFileBufferPool().reserveBuffer(buffer, m_blockSize, raise);
            block.view = TBufferCursor(buffer);
            return block.view;
        };
        const int result = readAligned(first, provide, m_blockSize, raise, false, 0, false, context);
        if (result < 0)
            return false;
        block.first = first;
        block.last = first + result - 1;
        if (result != m_blockSize)
            endReached = true;
    }
    return true;
}

TRange TFile::findCachedRange(const TRange& range)
{
    if (!m_readCache)
        return {0, -1};
    TCacheStoreSnapshot<TDistributedCacheStore> snapshot(m_readCache->distributed());
    if (const TRetainPtr<TCachedBlock> block = snapshot.findBlock(range, true))
        return {block->first, block->last};
    return {0, -1};
}

void TFile::write(const void* data, uint32_t size)
{
    if (size == 0)
        return;
    int64_t code = kErrorSuccess;
    int64_t written = 0;
    if (m_fd < 0)
        code = kErrorInvalidHandle;
    else if (!m_flags.has(Write) && !m_flags.has(ReadWrite))
        code = kErrorAccessDenied;
    else
        written = WriteSystemFile(m_fd, data, size, m_position, code);
    if (written != int64_t(size)) {
        const TPath filePath(m_path);
        ReportDiskFull(code, filePath);
        RaiseException(TErrorPolicy{},
                       QCoreApplication::translate("QFile",
                                                   "The program was unable to write properly to this "
                                                   "drive/partition. If this problem persists, please check the "
                                                   "integrity of the disk, it might be damaged.")
                           + QStringLiteral("\n\n(%1) [%2/%3]").arg(name()).arg(size).arg(written),
                       code);
        return;
    }
    m_position += written;
}

void TFile::writeByteArray(const QByteArray& bytes)
{
    write(bytes.constData(), uint32_t(bytes.size()));
}

void TFile::writeAt(int64_t base, const void* data, int offset, int count, bool forceSeek)
{
    if (count <= 0)
        return;
    if (!m_flags.has(ParallelWrite) || forceSeek)
        seek(base + offset, 0, true);
    write(static_cast<const uint8_t*>(data) + offset, uint32_t(count));
}

void TFile::copyFrom(TFile& source, int64_t position, int64_t count)
{
    TRetainPtr<TSharedBuffer> buffer;
    GlobalFileBufferPool().reserveBuffer(buffer, kCopyBufferSize, true);
    source.seek(position, 0, true);
    while (count > 0) {
        const int n = int(std::min<int64_t>(count, kCopyBufferSize));
        source.readExact(buffer->data, n, true);
        write(buffer->data, uint32_t(n));
        count -= n;
    }
}

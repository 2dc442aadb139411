#include "source/audio_files/buffers/buffered_file.h"

#include "source/audio_files/buffers/multi_file_buffer.h"
#include "source/audio_files/buffers/standard_file_memory_pool.h"
#include "foundation/file_buffers/file_buffer_pool.h"
#include "foundation/files/file.h"
#include "foundation/files/memory_file.h"
#include "foundation/memory/checked_allocation.h"
#include "foundation/memory/fast_bytes.h"
#include "foundation/system/exception.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cstring>

namespace {

int64_t PageSize()
{
    return int64_t(MemoryPageSize());
}

int64_t FloorTo(int64_t value, int64_t unit)
{
    const int64_t rest = value % unit;
    return rest < 0 ? value - rest - unit : value - rest;
}

int64_t CeilTo(int64_t value, int64_t unit)
{
    return -FloorTo(-value, unit);
}

void CopyBytes(const uint8_t* source, uint8_t* destination, int64_t n)
{
    if (n > 32)
        FastCopyBytes(source, destination, size_t(n));
    else if (n > 0)
        std::memcpy(destination, source, size_t(n));
}

} // namespace

// ---- ABufferedFile

ABufferedFile::ABufferedFile(IFile& file, int64_t dataStart, int64_t length, int32_t channels,
                             int32_t bytesPerSample, int64_t bufferSize, int64_t blockSize, bool isWrite)
    : file(&file)
    , fileIdentity(file.identity())
    , blockSize(blockSize)
    , bufferSize(bufferSize)
    , bytesPerSample(bytesPerSample)
    , dataStart(dataStart)
    , dataLength(length)
    , requestedLength(length)
    , channels(uint32_t(channels))
    , frameSize(channels * bytesPerSample)
    , requestedBufferSize(int32_t(bufferSize))
    , write(isWrite ? 1 : 0)
{
    // Every window and position is counted in frames: a frame of no bytes
    // comes only from damaged geometry and must never reach a division.
    if (channels <= 0 || bytesPerSample <= 0 || int64_t(channels) * bytesPerSample > 0x7FFFFFFF || dataStart < 0)
        RaiseException(TErrorPolicy{},
                       QCoreApplication::translate("QFile", "The file is damaged (or it is of the wrong format)."),
                       0);
    if (LogMultiFileBuffer().isInfoEnabled())
        qCInfo(LogMultiFileBuffer, "ABufferedFile::ABufferedFile %dch %d %d %s %s", channels, int32_t(bufferSize),
               int32_t(blockSize), isWrite ? "WRITE" : "READ", qPrintable(FileNameOf(&file)));
    if (!isWrite) {
        if (length <= 0)
            dataLength = std::max<int64_t>(0, file.size() - dataStart);
        if (this->bufferSize > dataLength)
            this->bufferSize = dataLength;
    }
    const uint64_t page = uint64_t(PageSize());
    uint64_t rounded = (uint64_t(this->bufferSize) + page - 1) / page * page;
    rounded = std::max<uint64_t>(rounded, 4 * page);
    this->bufferSize = int64_t(rounded);
    if (this->blockSize > this->bufferSize)
        this->blockSize = this->bufferSize;
}

ABufferedFile::~ABufferedFile() = default;

int64_t ABufferedFile::frameFloor(int64_t offset) const
{
    return FloorTo(offset, frameSize);
}

int64_t ABufferedFile::frameCeil(int64_t offset) const
{
    return CeilTo(offset, frameSize);
}

// ---- TStandardBufferedFile

static_assert(sizeof(TStandardBufferedFile) <= TMemoryBlockPool::kBlockSize,
              "a standard buffered file must fit one block of its pool");

int64_t TStandardBufferedFile::blockSizeFor(int64_t bufferSize)
{
    const int64_t page = PageSize();
    const int64_t size = (bufferSize - 1) / page * page;
    return size <= 0 ? 4 * page : size;
}

TStandardBufferedFile::TStandardBufferedFile(TFile& file, int64_t dataStart, int64_t length, int32_t channels,
                                             int32_t bytesPerSample, int64_t bufferSize, bool isWrite)
    : ABufferedFile(file, dataStart, length, channels, bytesPerSample, bufferSize, blockSizeFor(bufferSize),
                    isWrite)
{
}

void* TStandardBufferedFile::operator new(std::size_t size)
{
    return StandardFileMemoryPool().allocate(size, alignof(TStandardBufferedFile));
}

void TStandardBufferedFile::operator delete(void* memory) noexcept
{
    // After the exit hook the arena is gone with its pool: nothing to give back.
    if (TStandardFileMemoryPool* pool = StandardFileMemoryPoolIfAlive())
        pool->deallocate(memory, sizeof(TStandardBufferedFile), alignof(TStandardBufferedFile));
}

TFile& TStandardBufferedFile::diskFile() const
{
    return static_cast<TFile&>(*file);
}

void TStandardBufferedFile::prepareRead(int64_t a, TFileBufferRecord& r, bool forward, TFileBufferRecord* next)
{
    const int64_t page = PageSize();
    const int64_t dataEnd = dataStart + dataLength;
    const int64_t L = bufferSize;
    int64_t windowStart = 0;
    int64_t windowLength = L;
    int64_t position = 0;
    int64_t length = 0;
    int32_t pad = 0;
    bool cached = false;

    if ((owner->readOptions & 0xFF) == 0 && forward) {
        const int64_t s = std::max(a, dataStart);
        const TRange range = diskFile().findCachedRange({s, s + 10 * int64_t(frameSize) - 1});
        // The cached block is taken on frame boundaries inside the data only,
        // so that exposed bytes always start a frame.
        const int64_t first = dataStart + frameCeil(std::max<int64_t>(0, range.first - dataStart));
        const int64_t last = std::min(range.last, dataEnd - 1);
        if (range.first <= range.last && first <= a && a + frameSize <= last + 1) {
            position = first;
            length = frameFloor(last + 1 - first);
            windowStart = FloorTo(range.first, page);
            windowLength = CeilTo(range.first % page + (range.last - range.first + 1), page);
            cached = true;
        }
    }

    if (!cached) {
        const auto place = [&](bool useNext) {
            windowLength = L;
            bool backward = !forward;
            if (backward) {
                const int64_t e = a + 2 * int64_t(frameSize);
                if (e - L >= dataStart) {
                    windowStart = CeilTo(dataStart + frameCeil(e - L - dataStart), page);
                } else {
                    windowStart = FloorTo(dataStart, page);
                    if (dataStart + frameFloor(windowStart + L - dataStart) < e)
                        windowStart = CeilTo(dataStart, page);
                }
            } else {
                windowStart = FloorTo(a, page);
            }
            if (useNext && !backward && next && next->position < windowStart + L) {
                const int64_t m = next->data() - (next->block.data() + next->block.position());
                windowStart = next->position - m - L + (m != 0 ? page : 0);
                backward = true;
                if (windowStart < 0) {
                    windowLength += windowStart;
                    windowStart = 0;
                }
            }
            position = dataStart + frameCeil(std::max<int64_t>(0, windowStart - dataStart));
            length = frameFloor(windowStart + windowLength - position);
            length = std::min(length, dataEnd - position);
            const int64_t edge = backward ? windowStart : windowStart + windowLength;
            pad = (edge - dataStart) % frameSize != 0 ? int32_t(page) : 0;
            return backward;
        };
        bool backward = place(true);
        // A window moved before the next buffer must still hold the frame asked for.
        if (backward && forward && !(position <= a && a + frameSize <= position + length))
            backward = place(false);
        forward = !backward;
    }

    if (windowStart + windowLength >= dataEnd) {
        windowLength = dataEnd - windowStart;
        r.atEnd = forward ? 1 : 0;
    } else {
        r.atEnd = 0;
    }
    r.position = position;
    r.length = std::max<int64_t>(0, length);
    r.pad = pad;
    r.pendingStart = windowStart;
    r.pendingLength = windowLength;
    r.pendingOffset = position - windowStart;
    r.directData = nullptr;
    r.copiedData = nullptr;
    r.backward = forward ? 0 : 1;
    r.file = file;
    r.fileIdentity = fileIdentity;
    r.completion = &CompleteDiskRead;
    if (owner->readNow)
        CompleteDiskRead(*owner, r);
}

bool CompleteDiskRead(TMultiFileBuffer& owner, TFileBufferRecord& r)
{
    auto* disk = dynamic_cast<TFile*>(r.file);
    const int64_t windowLength = std::max<int64_t>(0, r.pendingLength);
    r.completion = nullptr;
    if (!disk)
        return false;
    try {
        EnsureBlock(r, std::max<int64_t>(windowLength, 1), nullptr);
        const auto provide = [&](int32_t count) -> TBufferCursor& {
            EnsureBlock(r, std::max<int64_t>({int64_t(count), windowLength, 1}), nullptr);
            return r.block;
        };
        int read = 0;
        if (windowLength > 0) {
            TFileReadContext context;
            context.mode = uint8_t(owner.readOptions & 0xFF);
            context.lifetime = int32_t(owner.readOptions >> 32);
            read = std::max(0, disk->readAligned(r.pendingStart, provide, int(windowLength), true, r.backward != 0,
                                                 r.pad, r.atEnd != 0, context));
        }
        // A file shorter than its header says: the missing bytes read as
        // silence, never as old memory.
        if (read < windowLength)
            std::memset(r.block.writePointer() + read, 0, size_t(windowLength - read));
    } catch (...) {
        // The record holds nothing now; the failure goes to the reader.
        r.file = nullptr;
        r.fileIdentity = {nullptr, 0};
        r.position = 0;
        r.length = 0;
        r.pendingStart = -1;
        r.pendingLength = -1;
        throw;
    }
    r.copiedData = r.block.data() + r.block.position() + r.pendingOffset;
    r.directData = nullptr;
    r.pendingStart = -1;
    r.pendingLength = -1;
    return true;
}

void TStandardBufferedFile::prepareWrite(int64_t a, TFileBufferRecord& r, bool fresh)
{
    if (!fresh) {
        r.position = a;
        return;
    }
    const int64_t n = frameCeil(blockSize);
    r.file = file;
    EnsureBlock(r, n, nullptr);
    r.length = n;
    r.directData = r.block.writePointer();
    r.copiedData = nullptr;
    r.position = a;
    r.fileIdentity = fileIdentity;
    TRetainPtr<TSharedBuffer> staging;
    GlobalFileBufferPool().reserveBuffer(staging, stagingBlockSize, true);
    r.staging = TAlignedBlockRef(staging);
    r.stagingFilePosition = FloorTo(a, stagingBlockSize);
    r.stagingOffset = int32_t(a - r.stagingFilePosition);
    r.stagingFill = 0;
}

void TStandardBufferedFile::writeOut(int64_t upTo)
{
    const TFileBufferView& view = owner->view(slot);
    if (view.bufferIndex < 0)
        return;
    TFileBufferRecord& b = owner->record(view.bufferIndex);
    const bool final = upTo >= 0;
    int64_t count = final ? upTo - view.start : b.length;
    count = std::clamp<int64_t>(count, 0, b.length);
    uint8_t* stagingData = b.staging.writePointer();
    int64_t taken = 0;
    const auto flush = [&] {
        diskFile().writeAt(b.stagingFilePosition, stagingData, b.stagingOffset, b.stagingFill,
                           owner->diskWriteCount == 0);
        ++owner->diskWriteCount;
        b.stagingFilePosition += b.stagingOffset + b.stagingFill;
        b.stagingOffset = 0;
        b.stagingFill = 0;
    };
    while (count > 0) {
        const int64_t piece = std::min<int64_t>(count, stagingBlockSize - b.stagingOffset - b.stagingFill);
        CopyBytes(b.data() + taken, stagingData + b.stagingOffset + b.stagingFill, piece);
        b.stagingFill += int32_t(piece);
        taken += piece;
        count -= piece;
        if (b.stagingOffset + b.stagingFill == stagingBlockSize || (count == 0 && final))
            flush();
    }
    // What an earlier buffer left in the staging block reaches the disk too.
    if (final && b.stagingFill > 0)
        flush();
    b.position += taken;
    owner->setViewStart(slot, b.position);
    if (final)
        owner->stopUsingFile(fileIdentity);
}

void TStandardBufferedFile::finishWrite(int64_t end, int64_t size, const TFileCommit& access, bool padToEven)
{
    writeOut(end);
    if (size < 0) {
        diskFile().flushWrites();
        return;
    }
    if (padToEven && (size & 1))
        ++size;
    diskFile().commitSize(size, access);
}

void TStandardBufferedFile::alignWriteBlock()
{
    const int64_t unit = int64_t(frameSize) * PageSize();
    blockSize = int64_t(int32_t(CeilTo(blockSize, unit)));
}

// ---- TMemoryBufferedFile

TMemoryBufferedFile::TMemoryBufferedFile(TMemoryFile& file, int64_t dataStart, int64_t length, int32_t channels,
                                         int32_t bytesPerSample, int64_t bufferSize, bool isWrite)
    : ABufferedFile(file, dataStart, length, channels, bytesPerSample, bufferSize, bufferSize, isWrite)
{
    if (isWrite)
        dataLength = std::max<int64_t>(0, file.size() - dataStart);
}

void TMemoryBufferedFile::prepareRead(int64_t, TFileBufferRecord& r, bool forward, TFileBufferRecord*)
{
    const int64_t granularity = int64_t(AllocationGranularity());
    r.position = dataStart;
    r.length = std::max<int64_t>(0, std::min(dataLength, file->size() - dataStart));
    r.pendingStart = FloorTo(dataStart, granularity);
    r.pendingLength = r.length + (dataStart - r.pendingStart);
    r.pendingOffset = 0;
    r.directData = nullptr;
    r.copiedData = nullptr;
    r.backward = forward ? 0 : 1;
    r.atEnd = 0;
    r.pad = 0;
    r.file = file;
    r.fileIdentity = fileIdentity;
    r.completion = &CompleteMemoryRead;
    if (owner->readNow)
        CompleteMemoryRead(*owner, r);
}

bool CompleteMemoryRead(TMultiFileBuffer&, TFileBufferRecord& r)
{
    auto* memory = dynamic_cast<TMemoryFile*>(r.file);
    r.completion = nullptr;
    if (!memory)
        return false;
    auto* base = reinterpret_cast<uint8_t*>(memory->bytes.data());
    EnsureBlock(r, r.pendingLength, base + r.pendingStart);
    if (r.writeMode)
        r.directData = base + r.position;
    else
        r.copiedData = base + r.position;
    r.pendingStart = -1;
    r.pendingLength = -1;
    return true;
}

void TMemoryBufferedFile::prepareWrite(int64_t position, TFileBufferRecord& record, bool)
{
    prepareRead(position, record, true, nullptr);
}

#include "source/audio_files/buffers/multi_file_buffer.h"

#include "foundation/files/file.h"
#include "foundation/files/memory_file.h"
#include "foundation/logging/log_categories.h"

#include <algorithm>

Q_LOGGING_CATEGORY(LogMultiFileBuffer, "Log.MultiFileBuffer", QtWarningMsg)

namespace {

const bool multiFileBufferAnnounced = RegisterLogCategoryApi(LogMultiFileBuffer, false);

} // namespace

TMultiFileBuffer::TMultiFileBuffer(int32_t writeFlag, int32_t channels, int32_t bufferCount, uint64_t readOptions)
    : readOptions(readOptions)
    , m_total(writeFlag ? std::max(channels, 1) : std::max({bufferCount, 2 * channels, 2}))
    , m_channels(channels)
    , m_buffersPerFileLimit(writeFlag ? 1 : m_total)
    , m_writeFlag(writeFlag)
    , m_writeMode(writeFlag != 0 ? 1 : 0)
{
    if (LogMultiFileBuffer().isInfoEnabled())
        qCInfo(LogMultiFileBuffer, "TMultiFileBuffer::TMultiFileBuffer %dch %dbuf %s", channels, m_total,
               m_writeMode ? "" : "READ");
    m_records.resize(size_t(m_total));
    m_order.resize(size_t(m_total));
    for (int32_t i = 0; i < m_total; ++i) {
        m_order[size_t(i)] = i;
        m_records[size_t(i)].writeMode = m_writeMode;
    }
}

TMultiFileBuffer::~TMultiFileBuffer()
{
    qCInfo(LogMultiFileBuffer, "TMultiFileBuffer::~TMultiFileBuffer");
    for (int32_t i = 0; i < m_usedCount; ++i) {
        if (m_records[size_t(i)].fileIdentity.first)
            m_records[size_t(i)].clearBuffer();
    }
    for (auto& file : m_slotFiles)
        file.reset();
}

void TMultiFileBuffer::setFile(int slot, TFile& file, int64_t dataStart, int64_t length, int32_t channels,
                               int32_t bytesPerSample, int32_t bufferSize, bool isWrite)
{
    const ABufferedFile* current = m_slotFiles[size_t(slot)].get();
    if (current && current->fileIdentity == file.identity() && current->dataStart == dataStart
        && current->requestedLength == length && current->channels == uint32_t(channels)
        && current->bytesPerSample == bytesPerSample && current->requestedBufferSize == bufferSize
        && current->write == (isWrite ? 1 : 0))
        return;
    resetCurrentFile(slot, std::unique_ptr<ABufferedFile>(new TStandardBufferedFile(
                               file, dataStart, length, channels, bytesPerSample, bufferSize, isWrite)));
}

void TMultiFileBuffer::setMemoryFile(int slot, TMemoryFile& file, int64_t dataStart, int64_t length,
                                     int32_t channels, int32_t bytesPerSample, bool isWrite)
{
    const ABufferedFile* current = m_slotFiles[size_t(slot)].get();
    if (current && current->fileIdentity == file.identity() && current->dataStart == dataStart
        && current->requestedLength == length && current->channels == uint32_t(channels)
        && current->bytesPerSample == bytesPerSample && current->requestedBufferSize == 0
        && current->write == (isWrite ? 1 : 0))
        return;
    resetCurrentFile(slot, std::make_unique<TMemoryBufferedFile>(file, dataStart, length, channels, bytesPerSample,
                                                                 0, isWrite));
}

void TMultiFileBuffer::resetCurrentFile(int slot, std::unique_ptr<ABufferedFile> file)
{
    if (LogMultiFileBuffer().isInfoEnabled())
        qCInfo(LogMultiFileBuffer, "resetCurrentFile %d %s", slot, qPrintable(FileNameOf(file ? file->file : nullptr)));
    std::unique_ptr<ABufferedFile> old = std::exchange(m_slotFiles[size_t(slot)], std::move(file));
    old.reset();
    ABufferedFile* current = m_slotFiles[size_t(slot)].get();
    if (!current)
        return;
    current->owner = this;
    current->slot = slot;
    if (m_writeMode)
        current->alignWriteBlock();
    else
        current->blockSize = current->frameCeil(current->blockSize);
}

void TMultiFileBuffer::moveToFront(size_t orderIndex)
{
    const int32_t index = m_order[orderIndex];
    std::move_backward(m_order.begin(), m_order.begin() + ptrdiff_t(orderIndex),
                       m_order.begin() + ptrdiff_t(orderIndex) + 1);
    m_order[0] = index;
}

int32_t TMultiFileBuffer::chooseRecord(const ABufferedFile& f, int32_t n, bool& holdsFile)
{
    holdsFile = false;
    const bool allInUse = m_usedCount >= m_total;
    if (allInUse || n >= m_buffersPerFileLimit) {
        if (m_writeMode) {
            for (const int32_t index : m_order) {
                if (index < m_usedCount && m_records[size_t(index)].holds(f.fileIdentity)) {
                    holdsFile = true;
                    return index;
                }
            }
        }
        for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
            const TFileBufferRecord& r = m_records[size_t(*it)];
            if (*it >= m_usedCount || r.users != 0)
                continue;
            if (n == m_buffersPerFileLimit && !r.holds(f.fileIdentity))
                continue;
            return *it;
        }
        return -1;
    }
    if (generation >= 0) {
        for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
            const TFileBufferRecord& r = m_records[size_t(*it)];
            if (*it < m_usedCount && r.users == 0 && r.stamp < generation - 1)
                return *it;
        }
    }
    return m_usedCount;
}

uint8_t* TMultiFileBuffer::getBuffer(int64_t position, int slot, bool forward)
{
    ABufferedFile* f = m_slotFiles[size_t(slot)].get();
    if (!f)
        return nullptr;
    const int64_t q = forward ? position : std::max<int64_t>(0, position - f->bytesPerSample);
    const int64_t a = f->dataStart + f->frameFloor(q - f->dataStart);

    int32_t n = 0;
    int32_t hit = -1;
    TFileBufferRecord* next = nullptr;
    for (size_t k = 0; k < m_order.size(); ++k) {
        const int32_t index = m_order[k];
        if (index >= m_usedCount)
            continue;
        TFileBufferRecord& r = m_records[size_t(index)];
        if (!r.holds(f->fileIdentity))
            continue;
        ++n;
        if (r.position > a) {
            if (!r.readPending() && (!next || r.position < next->position))
                next = &r;
            continue;
        }
        if (hit >= 0 || r.position + r.length < a + f->frameSize)
            continue;
        hit = index;
        moveToFront(k);
        if (readNow && r.readPending() && !r.completion(*this, r))
            return nullptr;
        useBuffer(index, slot);
        r.stamp = generation;
        if (m_writeMode)
            break;
    }

    if (hit < 0) {
        bool holdsFile = false;
        const int32_t c = chooseRecord(*f, n, holdsFile);
        if (c < 0 || c >= m_total)
            return nullptr;
        const auto at = std::find(m_order.begin(), m_order.end(), c);
        moveToFront(size_t(at - m_order.begin()));
        TFileBufferRecord& r = m_records[size_t(c)];
        r.stamp = generation;
        if (c == m_usedCount)
            ++m_usedCount;
        if (m_writeMode) {
            if (holdsFile)
                f->writeOut(-1);
            f->prepareWrite(a, r, !holdsFile);
        } else {
            f->prepareRead(a, r, forward, next == &r ? nullptr : next);
        }
        useBuffer(c, slot);
    }

    const TFileBufferView& view = m_views[size_t(slot)];
    // Nothing to expose yet (a pending read), or the position lies beyond
    // what the file's data holds.
    if (!view.data || position < view.start || position >= view.start + (view.dataEnd - view.data))
        return nullptr;
    return view.data + (position - view.start);
}

void TMultiFileBuffer::useBuffer(int bufferIndex, int slot)
{
    TFileBufferView& view = m_views[size_t(slot)];
    TFileBufferRecord& b = m_records[size_t(bufferIndex)];
    const ABufferedFile* f = m_slotFiles[size_t(slot)].get();
    const int64_t sample = f ? f->bytesPerSample : 0;
    view.data = b.data();
    view.dataEnd = view.data ? view.data + b.length : nullptr;
    view.innerStart = view.data ? view.data + sample : nullptr;
    view.innerEnd = view.dataEnd ? view.dataEnd - sample : nullptr;
    view.start = b.position;
    if (view.bufferIndex >= 0 && view.bufferIndex != bufferIndex)
        --m_records[size_t(view.bufferIndex)].users;
    if (view.bufferIndex != bufferIndex)
        ++b.users;
    view.bufferIndex = bufferIndex;
}

void TMultiFileBuffer::emptyView(TFileBufferView& view)
{
    view = TFileBufferView();
}

void TMultiFileBuffer::stopUsingFile(const TFileIdentity& file)
{
    if (LogMultiFileBuffer().isInfoEnabled())
        qCInfo(LogMultiFileBuffer, "stopUsingFile %s", qPrintable(FileNameOf(file.first)));
    for (int32_t i = 0; i < m_usedCount; ++i) {
        TFileBufferRecord& r = m_records[size_t(i)];
        if (!r.holds(file))
            continue;
        for (TFileBufferView& view : m_views) {
            if (view.bufferIndex == i)
                emptyView(view);
        }
        r.clearBuffer();
    }
}

void TMultiFileBuffer::reset()
{
    for (int32_t i = 0; i < m_usedCount; ++i)
        m_records[size_t(i)].clearBuffer();
    for (auto& file : m_slotFiles)
        file.reset();
    for (TFileBufferView& view : m_views)
        emptyView(view);
    for (int32_t i = 0; i < m_total; ++i)
        m_order[size_t(i)] = i;
    m_usedCount = 0;
}

TAudioFileReadBuffer::TAudioFileReadBuffer(int32_t channels, const TFileReadSpec& spec, int32_t bufferCount,
                                           bool readNow)
    : TMultiFileBuffer(0, channels,
                       bufferCount != 0 ? bufferCount
                                        : channels * ((spec.purpose & kPurposeTripleBuffers) ? 3 : 1),
                       spec.readOptions)
{
    this->readNow = readNow ? 1 : 0;
}

TAudioFileWriteBuffer::TAudioFileWriteBuffer(int32_t channels)
    : TMultiFileBuffer(1, channels, channels, kSequentialReadOptions)
{
}

void TAudioFileWriteBuffer::finishFile(int64_t end, int64_t size, const TFileCommit& access, bool stopUsing,
                                       bool padToEven)
{
    ABufferedFile* file = slotFile(0);
    if (!file)
        return;
    const TFileIdentity identity = file->fileIdentity;
    file->finishWrite(end, size, access, padToEven);
    if (stopUsing)
        stopUsingFile(identity);
}

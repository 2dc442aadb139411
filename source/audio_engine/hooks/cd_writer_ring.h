#pragma once

// The records that the CD writer (above the engine) shares with the CD
// ring-buffer output of a rendering queue: the ring of 16-bit samples the
// writer feeds the drive from, and the signals of the two sides. The writer
// owns and sizes them; the element writes samples in under the ring lock.

#include "foundation/threads/thread_event.h"

#include <QtCore/QMutex>

#include <atomic>
#include <cstdint>
#include <vector>

struct TCdWriterRing
{
    std::vector<int16_t> samples; // interleaved stereo; size() is the ring size in samples
    int32_t fill = 0; // samples held
    int32_t writeIndex = 0; // in samples

    int32_t size() const noexcept { return int32_t(samples.size()); }
};

// The end codes of the end-of-stream handshake.
inline constexpr int32_t kCdStreamEnded = 1;
inline constexpr int32_t kCdStreamAbandoned = 255;

struct TCdWriterSignals
{
    std::atomic<int32_t> abortState{0}; // non-zero: the writer gave up
    std::atomic<uint32_t> flags{0}; // bit 0: stop requested
    TThreadEvent spaceAvailable{true, false, true};
    TThreadEvent dataAvailable{false, false, true};
    TThreadEvent empty{true, false, true};

    // The handshake, under the ring lock: each side stores its end code.
    int32_t elementEndCode = 0;
    int32_t writerEndCode = 0;
    int32_t arrivals = 0;

    bool stopRequested() const noexcept { return (flags.load() & 1u) != 0 || abortState.load() != 0; }
};

// One side of the handshake, under the ring lock: stores the code and
// deletes the record when the other side arrived first (the pointer is then
// cleared). element: which side arrives.
inline void ArriveAtCdStreamEnd(TCdWriterSignals*& writerSignals, QRecursiveMutex* ringLock, bool element, int32_t code)
{
    if (writerSignals == nullptr)
        return;
    QMutexLocker<QRecursiveMutex> lock(ringLock);
    (element ? writerSignals->elementEndCode : writerSignals->writerEndCode) = code;
    if (++writerSignals->arrivals >= 2) {
        delete writerSignals;
        writerSignals = nullptr;
    }
}

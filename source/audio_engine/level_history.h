#pragma once

// The level history of a queue element: the peak of each of its first six
// channels per block, stamped with the block's output position. The meter
// thread appends, the meters take records out (opcode 30). Counted, so that
// a level task still waiting on the meter thread keeps the history alive
// after its element is gone.

#include "source/audio_engine/queue_state/overwriting_ring.h"
#include "source/shared/ref_counted.h"

#include <QtCore/QMutex>

#include <array>
#include <cstdint>

struct TLevelTimeStamp
{
    int64_t position = 0; // output position in the owner's time base
    int64_t second = 0;
};

struct TLevelRecord
{
    static constexpr int32_t kChannels = 6;

    std::array<double, kChannels> peaks{};
    TLevelTimeStamp stamp;
};

class TLevelHistory final : public TRefCounted<>
{
public:
    // Empties the history and gives it room for capacity records (0: none).
    void reset(int32_t capacity);
    void clear();
    // Overwrites the oldest record when full. Meter thread.
    void append(const TLevelRecord& record);
    // Zeroes count entries of peaks, then takes every record stamped at or
    // before until, keeping per channel below channels (at most six) the
    // largest peak. True when at least one record was taken.
    bool take(double* peaks, int32_t count, int32_t channels, const TLevelTimeStamp& until);

    int32_t size() const;
    int32_t capacity() const;

private:
    mutable QMutex m_mutex;
    TOverwritingRing<TLevelRecord> m_records; // guarded by m_mutex
};

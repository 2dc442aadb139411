#include "source/audio_engine/level_history.h"

#include <algorithm>

void TLevelHistory::reset(int32_t capacity)
{
    QMutexLocker lock(&m_mutex);
    m_records.setCapacity(capacity, true);
}

void TLevelHistory::clear()
{
    QMutexLocker lock(&m_mutex);
    m_records.clear();
}

void TLevelHistory::append(const TLevelRecord& record)
{
    QMutexLocker lock(&m_mutex);
    m_records.push(record);
}

bool TLevelHistory::take(double* peaks, int32_t count, int32_t channels, const TLevelTimeStamp& until)
{
    for (int32_t i = 0; i < count; ++i)
        peaks[i] = 0.0;
    const int32_t n = std::min({count, channels, TLevelRecord::kChannels});
    bool took = false;
    QMutexLocker lock(&m_mutex);
    while (!m_records.isEmpty() && m_records.oldest().stamp.position <= until.position) {
        const TLevelRecord& record = m_records.oldest();
        for (int32_t c = 0; c < n; ++c)
            peaks[c] = std::max(peaks[c], record.peaks[std::size_t(c)]);
        m_records.dropOldest();
        took = true;
    }
    return took;
}

int32_t TLevelHistory::size() const
{
    QMutexLocker lock(&m_mutex);
    return m_records.size();
}

int32_t TLevelHistory::capacity() const
{
    QMutexLocker lock(&m_mutex);
    return m_records.capacity();
}

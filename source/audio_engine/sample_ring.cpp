#include "source/audio_engine/sample_ring.h"

#include <algorithm>

void TSampleRing::resize(int32_t channelCount, int32_t capacity)
{
    m_channelCount = std::max(channelCount, 0);
    m_capacity = std::max(capacity, 0);
    m_channels.setSize(m_channelCount, m_capacity);
    clear();
}

int32_t TSampleRing::append(const double* const* source, int32_t sourceOffset, int32_t n, double gain)
{
    const int32_t count = std::min(m_capacity - m_writePosition, n);
    if (count <= 0)
        return 0;
    CopyOrMixChannelSamples(gain, m_channelCount, source, sourceOffset, count, channels(), m_writePosition);
    m_writePosition += count;
    return count;
}

bool TSampleRing::push(const double* const* source, int32_t sourceOffset, int32_t n, bool overwrite)
{
    if (!overwrite && m_capacity - m_fill < n)
        return false;
    write(source, sourceOffset, n, overwrite, kNoGainMarker);
    return true;
}

int32_t TSampleRing::write(const double* const* source, int32_t sourceOffset, int32_t n, bool overwrite, double gain)
{
    int32_t written = 0;
    while (written < n) {
        const int32_t run = std::min(contiguousSpace(overwrite), n - written);
        if (run <= 0)
            break;
        CopyOrMixChannelSamples(gain, m_channelCount, source, sourceOffset + written, run, channels(), m_writePosition);
        m_writePosition += run;
        if (m_writePosition >= m_capacity)
            m_writePosition = 0;
        m_fill = std::min(m_capacity, m_fill + run);
        written += run;
    }
    return written;
}

int32_t TSampleRing::contiguousSpace(bool overwrite) const noexcept
{
    if (overwrite)
        return m_capacity - m_writePosition;
    if (m_fill >= m_capacity)
        return 0;
    int32_t read = m_writePosition - m_fill;
    if (read < 0)
        read += m_capacity;
    return m_writePosition < read ? read - m_writePosition : m_capacity - m_writePosition;
}

bool TSampleRing::dropFront()
{
    if (m_fill <= 0)
        return false;
    const int32_t kept = std::max(m_writePosition - m_fill, 0);
    MoveChannelSamplesDouble(m_channelCount, channels(), m_fill, kept, 0);
    m_writePosition = kept;
    m_fill = 0;
    return true;
}

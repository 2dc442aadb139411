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

int32_t TSampleRing::read(double* const* target, int32_t targetChannels, int32_t targetOffset, int32_t n,
                          bool consume, double gain)
{
    const int32_t count = std::min(std::max(n, 0), m_fill);
    if (count <= 0 || m_channelCount <= 0 || target == nullptr)
        return 0;
    int32_t readPosition = m_writePosition - m_fill;
    if (readPosition < 0)
        readPosition += m_capacity;
    int32_t done = 0;
    while (done < count) {
        const int32_t run = std::min(count - done, m_capacity - readPosition);
        for (int32_t c = 0; c < targetChannels; ++c) {
            const double* from = channels()[c % m_channelCount];
            CopyOrMixChannelSamples(gain, 1, &from, readPosition, run, target + c, targetOffset + done);
        }
        done += run;
        readPosition += run;
        if (readPosition >= m_capacity)
            readPosition = 0;
    }
    if (consume)
        m_fill -= count;
    return count;
}

int32_t TSampleRing::drop(int32_t n) noexcept
{
    const int32_t count = std::min(std::max(n, 0), m_fill);
    m_fill -= count;
    return count;
}

void TSampleRing::grow(int32_t capacity)
{
    if (capacity <= m_capacity)
        return;
    TSampleBuffer<double> grown(m_channelCount, capacity);
    const int32_t kept = m_fill;
    read(grown.channelPointers(), m_channelCount, 0, kept, false);
    ClearChannelSamplesDouble(m_channelCount, grown.channelPointers(), kept, capacity - kept);
    m_channels = std::move(grown);
    m_capacity = capacity;
    m_writePosition = kept;
    m_fill = kept;
}

void TDelayLine::configure(int32_t channelCount, int32_t length, bool primed)
{
    m_length = std::max(length, 0);
    m_primed = primed;
    // Room for the delay and a block of the usual size beside it.
    m_ring.resize(channelCount, m_length + 4096);
    clear();
}

void TDelayLine::clear()
{
    m_ring.clear();
    ClearChannelSamplesDouble(m_ring.channelCount(), m_ring.channels(), 0, m_ring.capacity());
    if (m_primed) {
        m_toSwallow = m_length;
    } else {
        m_toSwallow = 0;
        // length zeros waiting to come out
        m_ring.setWritePosition(m_length);
        m_ring.setFill(m_length);
    }
}

int32_t TDelayLine::process(const double* const* input, double* const* output, int32_t outputOffset, int32_t n)
{
    if (n <= 0)
        return 0;
    if (m_ring.capacity() - m_ring.fill() < n)
        m_ring.grow(m_ring.fill() + n + 4096);
    m_ring.write(input, 0, n, false);
    m_toSwallow = std::max(0, m_length - m_ring.fill());
    const int32_t due = m_ring.fill() - m_length;
    if (due <= 0)
        return 0;
    return m_ring.read(output, m_ring.channelCount(), outputOffset, due, true);
}

#include "source/audio_io/device_output_stream.h"

#include "foundation/system/elapsed_time.h"

#include <QtCore/QThread>

#include <algorithm>
#include <cstring>

void TDeviceOutputStream::configure(int32_t channels, int32_t slotFrames, int32_t slotCount)
{
    m_channels = std::max(channels, 1);
    m_slotFrames = std::max(slotFrames, 1);
    m_slots.assign(std::size_t(std::max(slotCount, 1) + 1), TSlot());
    for (TSlot& slot : m_slots)
        slot.samples.assign(std::size_t(m_channels) * std::size_t(m_slotFrames), 0.0);
    clear();
}

void TDeviceOutputStream::clear() noexcept
{
    m_write.store(0);
    m_read.store(0);
    m_stall.store(0);
}

int32_t TDeviceOutputStream::write(uint8_t session, const double* const* channels, int32_t channelCount,
                                   int32_t offset, int32_t frames, uint8_t positionValid, int64_t position,
                                   const std::atomic<bool>& readerRunning)
{
    if (m_slots.empty() || channels == nullptr)
        return 0;
    int32_t taken = 0;
    while (taken < frames) {
        const int32_t write = m_write.load(std::memory_order_relaxed);
        if (next(write) == m_read.load(std::memory_order_acquire)) {
            if (!readerRunning.load(std::memory_order_acquire)) {
                m_dropped.fetch_add(frames - taken);
                return taken;
            }
            // The device has all the blocks it can hold: wait for it.
            const int64_t start = ElapsedNanoseconds();
            QThread::usleep(100);
            m_stall.fetch_add(ElapsedNanoseconds() - start);
            continue;
        }
        TSlot& slot = m_slots[std::size_t(write)];
        const int32_t chunk = std::min(m_slotFrames, frames - taken);
        for (int32_t c = 0; c < m_channels; ++c) {
            double* target = slot.samples.data() + std::size_t(c) * std::size_t(m_slotFrames);
            if (c < channelCount)
                std::memcpy(target, channels[c] + offset + taken, sizeof(double) * std::size_t(chunk));
            else
                std::memset(target, 0, sizeof(double) * std::size_t(chunk));
        }
        slot.frames = chunk;
        slot.consumed = 0;
        slot.session = session;
        slot.positionValid = positionValid;
        slot.position = positionValid ? position + taken : position;
        m_write.store(next(write), std::memory_order_release);
        taken += chunk;
    }
    return taken;
}

TDeviceOutputStream::TReadInfo TDeviceOutputStream::read(double* const* channels, int32_t channelCount, int32_t frames)
{
    TReadInfo info;
    int32_t done = 0;
    while (done < frames) {
        const int32_t read = m_read.load(std::memory_order_relaxed);
        if (read == m_write.load(std::memory_order_acquire))
            break;
        TSlot& slot = m_slots[std::size_t(read)];
        if (info.streamFrames == 0) {
            info.session = slot.session;
            info.positionValid = slot.positionValid;
            info.position = slot.positionValid ? slot.position + slot.consumed : slot.position;
        }
        const int32_t take = std::min(frames - done, slot.frames - slot.consumed);
        for (int32_t c = 0; c < channelCount; ++c) {
            if (c < m_channels) {
                const double* source = slot.samples.data() + std::size_t(c) * std::size_t(m_slotFrames) + slot.consumed;
                std::memcpy(channels[c] + done, source, sizeof(double) * std::size_t(take));
            } else {
                std::memset(channels[c] + done, 0, sizeof(double) * std::size_t(take));
            }
        }
        slot.consumed += take;
        done += take;
        info.streamFrames += take;
        if (slot.consumed == slot.frames)
            m_read.store(next(read), std::memory_order_release);
    }
    for (int32_t c = 0; c < channelCount; ++c)
        std::memset(channels[c] + done, 0, sizeof(double) * std::size_t(frames - done));
    return info;
}

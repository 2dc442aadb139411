#pragma once

// TDeviceOutputStream: the blocks that the playback queue hands to the
// device, from the queue thread to the device's real-time thread. A ring of
// slots made up front, each holding up to one queue block of every channel
// with the play session and the position of its first frame. The writer
// waits for a free slot while the reader runs (that wait is the queue's
// stall time); the reader takes frames in device blocks, whatever the
// writer's block sizes, and plays silence where nothing waits.
//
// One writer thread and one reader thread; neither locks, and neither
// allocates once the stream is configured.

#include <atomic>
#include <cstdint>
#include <vector>

class TDeviceOutputStream
{
public:
    // What the reader learnt of the frames it took.
    struct TReadInfo
    {
        int32_t streamFrames = 0; // taken from the stream; the rest is silence
        uint8_t session = 0; // of the first frame taken
        uint8_t positionValid = 0;
        int64_t position = -1; // document frame of the first frame taken
    };

    // Room for slotCount slots of channels x slotFrames. Main thread, while
    // neither side runs; drops what waits.
    void configure(int32_t channels, int32_t slotFrames, int32_t slotCount);
    // Drops what waits. Only while neither side runs.
    void clear() noexcept;

    // Writer. Takes the frames, waiting for room while readerRunning holds;
    // without a reader the rest is dropped. The frames taken.
    // real-time: no locks, no allocation (the wait sleeps)
    int32_t write(uint8_t session, const double* const* channels, int32_t channelCount, int32_t offset,
                  int32_t frames, uint8_t positionValid, int64_t position, const std::atomic<bool>& readerRunning);
    // Reader. Fills frames of every channel. real-time: no locks, no allocation
    TReadInfo read(double* const* channels, int32_t channelCount, int32_t frames);

    // Nanoseconds the writer waited since the last call.
    int64_t takeStallTime() noexcept { return m_stall.exchange(0); }
    int64_t droppedFrames() const noexcept { return m_dropped.load(); }
    int32_t channels() const noexcept { return m_channels; }
    bool isEmpty() const noexcept { return m_read.load(std::memory_order_acquire) == m_write.load(std::memory_order_acquire); }

private:
    struct TSlot
    {
        std::vector<double> samples; // channel after channel
        int32_t frames = 0;
        int32_t consumed = 0;
        uint8_t session = 0;
        uint8_t positionValid = 0;
        int64_t position = -1;
    };

    int32_t next(int32_t index) const noexcept { return index + 1 == int32_t(m_slots.size()) ? 0 : index + 1; }

    std::vector<TSlot> m_slots; // one more than the configured count: a full ring keeps one free
    int32_t m_channels = 0;
    int32_t m_slotFrames = 0;
    alignas(64) std::atomic<int32_t> m_write{0};
    alignas(64) std::atomic<int32_t> m_read{0};
    alignas(64) std::atomic<int64_t> m_stall{0};
    std::atomic<int64_t> m_dropped{0};
};

#pragma once

// Channel pointers moved on by an offset, for measuring a long block in
// pieces: room for 64 channels inside, more on the heap.

#include <cstdint>
#include <vector>

template <typename T>
class TShiftedChannels
{
public:
    explicit TShiftedChannels(int32_t channelCount)
        : m_count(channelCount < 0 ? 0 : channelCount)
    {
        if (m_count > kInline) {
            m_heap.resize(std::size_t(m_count));
            m_pointers = m_heap.data();
        }
    }
    TShiftedChannels(const TShiftedChannels&) = delete;
    TShiftedChannels& operator=(const TShiftedChannels&) = delete;

    // Every channel + offset.
    T** at(T* const* channels, int64_t offset)
    {
        for (int32_t c = 0; c < m_count; ++c)
            m_pointers[c] = channels[c] + offset;
        return m_pointers;
    }

    bool onHeap() const { return m_count > kInline; }

private:
    static constexpr int32_t kInline = 64;
    int32_t m_count;
    T* m_inline[kInline] = {};
    std::vector<T*> m_heap;
    T** m_pointers = m_inline;
};

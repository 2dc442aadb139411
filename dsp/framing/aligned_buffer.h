#pragma once

// Zeroed, 64-byte aligned sample arrays of the algorithm objects. Freed
// with their owner; allocation failure throws std::bad_alloc.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace Halvorn::DSP {

template <typename T>
class AlignedBuffer
{
public:
    AlignedBuffer() = default;
    explicit AlignedBuffer(int64_t count) { allocate(count); }
    AlignedBuffer(AlignedBuffer&& other) noexcept { swap(other); }
    AlignedBuffer& operator=(AlignedBuffer&& other) noexcept
    {
        AlignedBuffer taken(std::move(other));
        swap(taken);
        return *this;
    }
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;
    ~AlignedBuffer() { std::free(m_data); }

    // Replaces the array by count zeroed elements (none for count <= 0).
    void allocate(int64_t count)
    {
        release();
        if (count <= 0)
            return;
        const std::size_t bytes = (std::size_t(count) * sizeof(T) + 63) / 64 * 64;
        m_data = static_cast<T*>(std::aligned_alloc(64, bytes));
        if (!m_data)
            throw std::bad_alloc();
        std::memset(static_cast<void*>(m_data), 0, bytes);
        m_size = count;
    }
    void release()
    {
        std::free(m_data);
        m_data = nullptr;
        m_size = 0;
    }
    void zero()
    {
        if (m_data)
            std::memset(static_cast<void*>(m_data), 0, std::size_t(m_size) * sizeof(T));
    }
    void swap(AlignedBuffer& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
    }

    T* data() const { return m_data; }
    int64_t size() const { return m_size; }
    T& operator[](int64_t index) const { return m_data[index]; }
    explicit operator bool() const { return m_data != nullptr; }

private:
    T* m_data = nullptr;
    int64_t m_size = 0;
};

// One aligned array per channel, with the list of their pointers that the
// processing calls take.
template <typename T>
class ChannelBuffers
{
public:
    void allocate(int32_t channels, int64_t frames)
    {
        release();
        m_buffers.resize(std::size_t(std::max(channels, 0)));
        m_pointers.resize(m_buffers.size());
        for (std::size_t c = 0; c < m_buffers.size(); ++c) {
            m_buffers[c].allocate(frames);
            m_pointers[c] = m_buffers[c].data();
        }
        m_frames = frames;
    }
    void release()
    {
        m_buffers.clear();
        m_pointers.clear();
        m_frames = 0;
    }
    void zero()
    {
        for (AlignedBuffer<T>& buffer : m_buffers)
            buffer.zero();
    }

    bool empty() const { return m_buffers.empty(); }
    int32_t channels() const { return int32_t(m_buffers.size()); }
    int64_t frames() const { return m_frames; }
    T* operator[](int32_t channel) const { return m_pointers[std::size_t(channel)]; }
    T* const* pointers() const { return m_pointers.data(); }
    T** pointers() { return m_pointers.data(); }

private:
    std::vector<AlignedBuffer<T>> m_buffers;
    std::vector<T*> m_pointers;
    int64_t m_frames = 0;
};

} // namespace Halvorn::DSP

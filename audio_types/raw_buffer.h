#pragma once

// One channel of samples: a growable array whose first sample lies on an
// Alignment-byte boundary, so that vector kernels may use aligned loads.
// The block comes from the C allocator with Alignment spare bytes; a stamp
// travels with the samples (copied and swapped with them).
// Resizing within the capacity never touches the allocator.

#include "foundation/memory/fast_bytes.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

// Raises "Out of memory" (code 0) with the throwing policy.
[[noreturn]] void RaiseSampleOutOfMemory();

template<class T, int Alignment = 64>
class TRawBuffer
{
    static_assert((Alignment & (Alignment - 1)) == 0, "alignment must be a power of two");

public:
    // Up to this many frames the C routines zero, copy and move; above, the fast kernels.
    static constexpr int32_t kShortRun = 32;

    TRawBuffer() noexcept = default;
    TRawBuffer(int32_t frames, bool clear) { resize(frames, clear); }
    TRawBuffer(const TRawBuffer& other)
        : m_stamp(other.m_stamp)
    {
        if (other.m_allocation == nullptr)
            return;
        resize(other.m_size, false);
        copySamples(m_data, other.m_data, m_size);
    }
    TRawBuffer(TRawBuffer&& other) noexcept { swap(other); }
    TRawBuffer& operator=(TRawBuffer&& other) noexcept
    {
        if (this != &other) {
            free();
            swap(other);
        }
        return *this;
    }
    TRawBuffer& operator=(const TRawBuffer&) = delete;
    ~TRawBuffer() { std::free(m_allocation); }

    T* data() const noexcept { return m_data; }
    int32_t size() const noexcept { return m_size; }
    int32_t capacity() const noexcept { return m_capacity; }
    bool isAllocated() const noexcept { return m_allocation != nullptr; }
    int64_t stamp() const noexcept { return m_stamp; }
    void setStamp(int64_t stamp) noexcept { m_stamp = stamp; }

    // Sets the size (a negative count counts as 0). Within the capacity nothing is cleared, even when asked;
    // beyond it the old samples are dropped and a new block is made (cleared
    // when asked). Returns the data.
    T* resize(int32_t frames, bool clear)
    {
        if (frames < 0)
            frames = 0;
        if (m_allocation != nullptr) {
            if (frames == m_size)
                return m_data;
            if (frames <= m_capacity) {
                m_size = frames;
                return m_data;
            }
            free();
        }
        void* block = std::malloc(byteSize(frames));
        if (block == nullptr)
            RaiseSampleOutOfMemory();
        m_allocation = block;
        m_data = aligned(block);
        m_size = m_capacity = frames;
        if (clear)
            zeroSamples(m_data, frames);
        return m_data;
    }

#pragma GCC diagnostic push
    // GCC takes the offset of a later call, inlined after an earlier
    // realloc, for a use of the freed block.
#pragma GCC diagnostic ignored "-Wuse-after-free"
    // Sets the size keeping the samples; new frames are zeroed when asked.
    T* grow(int32_t frames, bool clear)
    {
        if (frames < 0)
            frames = 0;
        if (m_allocation == nullptr)
            return resize(frames, clear);
        const int32_t oldSize = m_size;
        if (frames <= oldSize) {
            m_size = frames;
            return m_data;
        }
        if (frames > m_capacity) {
            const std::ptrdiff_t oldOffset = reinterpret_cast<char*>(m_data) - static_cast<char*>(m_allocation);
            void* block = std::realloc(m_allocation, byteSize(frames));
            if (block == nullptr)
                RaiseSampleOutOfMemory(); // the old block stays valid and unchanged
            T* data = aligned(block);
            // realloc keeps the bytes, not the alignment: shift them onto the boundary.
            moveSamples(data, reinterpret_cast<T*>(static_cast<char*>(block) + oldOffset), oldSize);
            m_allocation = block;
            m_data = data;
            m_capacity = frames;
        }
        m_size = frames;
        if (clear)
            zeroSamples(m_data + oldSize, frames - oldSize);
        return m_data;
    }
#pragma GCC diagnostic pop

    // Frees the block; the stamp stays.
    void free() noexcept
    {
        std::free(m_allocation);
        m_allocation = nullptr;
        m_data = nullptr;
        m_size = m_capacity = 0;
    }

    void swap(TRawBuffer& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_allocation, other.m_allocation);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_stamp, other.m_stamp);
    }

    static void zeroSamples(T* destination, int32_t frames) noexcept
    {
        if (frames <= 0)
            return;
        if (frames <= kShortRun)
            std::memset(destination, 0, sizeof(T) * static_cast<std::size_t>(frames));
        else
            FastZeroBytes(destination, sizeof(T) * static_cast<std::size_t>(frames));
    }
    static void copySamples(T* destination, const T* source, int32_t frames) noexcept
    {
        if (frames <= 0)
            return;
        if (frames <= kShortRun)
            std::memcpy(destination, source, sizeof(T) * static_cast<std::size_t>(frames));
        else
            FastCopyBytes(source, destination, sizeof(T) * static_cast<std::size_t>(frames));
    }
    static void moveSamples(T* destination, const T* source, int32_t frames) noexcept
    {
        if (frames <= 0 || destination == source)
            return;
        if (frames <= kShortRun)
            std::memmove(destination, source, sizeof(T) * static_cast<std::size_t>(frames));
        else
            FastMoveBytes(source, destination, sizeof(T) * static_cast<std::size_t>(frames));
    }

private:
    static std::size_t byteSize(int32_t frames) noexcept { return static_cast<std::size_t>(frames) * sizeof(T) + Alignment; }
    static T* aligned(void* block) noexcept
    {
        const auto address = (reinterpret_cast<std::uintptr_t>(block) + Alignment - 1) & ~std::uintptr_t(Alignment - 1);
        return reinterpret_cast<T*>(address);
    }

    T* m_data = nullptr; // first sample, on the alignment boundary
    void* m_allocation = nullptr; // the C allocator's block
    int32_t m_size = 0; // frames in use
    int32_t m_capacity = 0; // frames the block holds
    int64_t m_stamp = -1;
};

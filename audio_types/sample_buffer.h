#pragma once

// Multi-channel blocks of samples: one aligned raw array per channel and a
// plain list of their data pointers, which is what processing code indexes.
// A buffer belongs to one thread at a time; nothing here locks. Allocation
// failures raise "Out of memory".

#include "audio_types/raw_buffer.h"
#include "source/shared/flex_vector.h"

#include <QtCore/QByteArray>

#include <algorithm>
#include <cstdint>
#include <utility>

class QLoggingCategory;
class TAudioBufferPool;

// The channel pointer list: pointer, 32-bit size, 32-bit capacity on the C allocator.
template<class T>
class TChannelPointerList
{
public:
    TChannelPointerList() noexcept = default;
    TChannelPointerList(TChannelPointerList&& other) noexcept { swap(other); }
    TChannelPointerList& operator=(TChannelPointerList&& other) noexcept
    {
        if (this != &other) {
            TChannelPointerList taken(std::move(other));
            swap(taken);
        }
        return *this;
    }
    TChannelPointerList(const TChannelPointerList&) = delete;
    TChannelPointerList& operator=(const TChannelPointerList&) = delete;
    ~TChannelPointerList() { std::free(m_items); }

    T** data() const noexcept { return m_items; }
    int32_t size() const noexcept { return m_size; }
    int32_t capacity() const noexcept { return m_capacity; }
    T*& operator[](int32_t index) noexcept { return m_items[index]; }
    T* operator[](int32_t index) const noexcept { return m_items[index]; }

    // Sets the size; storage grows to exactly n when it is too small. New entries are null.
    void setSize(int32_t n)
    {
        if (n > m_capacity) {
            void* items = std::realloc(m_items, sizeof(T*) * static_cast<std::size_t>(n));
            if (items == nullptr)
                RaiseSampleOutOfMemory();
            m_items = static_cast<T**>(items);
            m_capacity = n;
        }
        for (int32_t i = m_size; i < n; ++i)
            m_items[i] = nullptr;
        m_size = n < 0 ? 0 : n;
    }
    void fillNull() noexcept
    {
        for (int32_t i = 0; i < m_size; ++i)
            m_items[i] = nullptr;
    }
    void swap(TChannelPointerList& other) noexcept
    {
        std::swap(m_items, other.m_items);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

private:
    T** m_items = nullptr;
    int32_t m_size = 0;
    int32_t m_capacity = 0;
};

// What allocate zeroes besides the new frames.
enum class ESampleClear : int32_t {
    None = 0,
    AllChannels = 1, // every frame of every channel
    NewChannels = 2, // every frame of the channels this call adds; new frames of the others
};

// A text written at information level to its category when the buffer that
// carries it is destroyed.
struct TSampleBufferEndNote;
TSampleBufferEndNote* NewSampleBufferEndNote(const QLoggingCategory& category, const QByteArray& text);
// Writes the note (when the category has info on) and frees it; nothing for null.
void FinishSampleBufferEndNote(TSampleBufferEndNote* note) noexcept;

template<class T>
class TSampleBufferBase
{
public:
    using Channel = TRawBuffer<T, 64>;
    using Channels = TFlexVector<Channel>;
    using Pointers = TChannelPointerList<T>;

    TSampleBufferBase() noexcept = default;
    TSampleBufferBase(TSampleBufferBase&& other) noexcept { swap(other); }
    TSampleBufferBase& operator=(TSampleBufferBase&& other) noexcept
    {
        if (this != &other) {
            TSampleBufferBase taken(std::move(other));
            swap(taken);
        }
        return *this;
    }
    TSampleBufferBase(const TSampleBufferBase&) = delete;
    TSampleBufferBase& operator=(const TSampleBufferBase&) = delete;
    // The end note first; then the members go in reverse order: pointers, channels.
    ~TSampleBufferBase() { FinishSampleBufferEndNote(std::exchange(m_endNote, nullptr)); }

    void swap(TSampleBufferBase& other) noexcept
    {
        m_channels.swap(other.m_channels);
        m_pointers.swap(other.m_pointers);
        std::swap(m_channelCount, other.m_channelCount);
        std::swap(m_allocatedFrames, other.m_allocatedFrames);
        std::swap(m_endNote, other.m_endNote);
    }

    // Channels set up and frames allocated per channel (length plus reserve).
    int32_t allocatedChannels() const noexcept { return m_channelCount; }
    int32_t allocatedFrames() const noexcept { return m_allocatedFrames; }
    T* channel(int32_t index) const noexcept { return m_pointers[index]; }
    T* const* channelPointers() const noexcept { return m_pointers.data(); }
    Channels& channelArrays() noexcept { return m_channels; }
    const Channels& channelArrays() const noexcept { return m_channels; }
    Pointers& pointerList() noexcept { return m_pointers; }
    const Pointers& pointerList() const noexcept { return m_pointers; }

    // Replaces an earlier note (which is written and freed).
    void attachEndNote(const QLoggingCategory& category, const QByteArray& text)
    {
        FinishSampleBufferEndNote(std::exchange(m_endNote, NewSampleBufferEndNote(category, text)));
    }

    // Sets up channels x frames (negative counts count as 0), keeping the samples that already exist.
    void allocate(int32_t channels, int32_t frames, ESampleClear clear)
    {
        channels = std::max(channels, 0);
        frames = std::max(frames, 0);
        const int32_t oldChannels = m_channelCount;
        while (m_channels.size() < channels)
            m_channels.emplaceBack();
        for (int32_t i = 0; i < channels; ++i)
            m_channels[i].grow(frames, clear == ESampleClear::NewChannels);
        m_channelCount = channels;
        m_allocatedFrames = frames;
        const int32_t firstZeroed = clear == ESampleClear::AllChannels ? 0 : clear == ESampleClear::NewChannels ? oldChannels : channels;
        for (int32_t i = firstZeroed; i < channels; ++i)
            Channel::zeroSamples(m_channels[i].data(), frames);
        if (m_pointers.size() < channels)
            m_pointers.setSize(channels);
        for (int32_t i = 0; i < channels; ++i)
            m_pointers[i] = m_channels[i].data();
    }

    // Takes over a pooled set of containers: the channel vector and the
    // pointer list are adopted (what they held before goes to the source),
    // and produce(Channel&) fills each channel. Allocates only when the
    // adopted containers are too small.
    template<class Produce>
    void setupFromPool(int32_t channels, int32_t frames, Channels& sourceChannels, Pointers& sourcePointers, Produce&& produce)
    {
        channels = std::max(channels, 0);
        m_channels.swap(sourceChannels);
        while (m_channels.size() > channels)
            m_channels.removeLast();
        while (m_channels.size() < channels)
            m_channels.emplaceBack();
        m_channelCount = channels;
        for (int32_t i = 0; i < channels; ++i)
            produce(m_channels[i]);
        m_allocatedFrames = frames;
        m_pointers = std::move(sourcePointers);
        m_pointers.setSize(channels);
        for (int32_t i = 0; i < channels; ++i)
            m_pointers[i] = m_channels[i].data();
    }

private:
    Channels m_channels;
    Pointers m_pointers;
    int32_t m_channelCount = 0;
    int32_t m_allocatedFrames = 0;
    TSampleBufferEndNote* m_endNote = nullptr;
};

// The engine processes double samples, encoders and spectral analysis float.
template<class T>
class TSampleBuffer : public TSampleBufferBase<T>
{
    using Base = TSampleBufferBase<T>;

public:
    TSampleBuffer() noexcept = default;
    TSampleBuffer(int32_t channels, int32_t length) { setSize(channels, length); }
    TSampleBuffer(TSampleBuffer&& other) noexcept { swap(other); }
    TSampleBuffer& operator=(TSampleBuffer&& other) noexcept
    {
        if (this != &other) {
            TSampleBuffer taken(std::move(other));
            swap(taken);
        }
        return *this;
    }

    void swap(TSampleBuffer& other) noexcept
    {
        Base::swap(other);
        std::swap(m_channelCount, other.m_channelCount);
        std::swap(m_length, other.m_length);
        std::swap(m_reserve, other.m_reserve);
    }

    int32_t channelCount() const noexcept { return m_channelCount; }
    int32_t length() const noexcept { return m_length; }
    // Extra frames allocated after the length.
    int32_t reserve() const noexcept { return m_reserve; }
    void setReserve(int32_t frames) noexcept { m_reserve = frames; }

    // Within the storage only the length changes; otherwise every channel is
    // (re)allocated to length plus reserve, keeping its samples.
    void setSize(int32_t channels, int32_t length)
    {
        channels = std::max(channels, 0);
        length = std::max(length, 0);
        if (Base::pointerList().data() != nullptr && channels == m_channelCount) {
            if (length == m_length)
                return;
            if (length < m_length || Base::allocatedFrames() >= length + m_reserve) {
                m_length = length;
                return;
            }
        }
        Base::allocate(channels, length + m_reserve, ESampleClear::None);
        m_channelCount = channels;
        m_length = length;
    }

private:
    friend class TAudioBufferPool;

    int32_t m_channelCount = 0; // as seen by users
    int32_t m_length = 0; // frames
    int32_t m_reserve = 0;
};

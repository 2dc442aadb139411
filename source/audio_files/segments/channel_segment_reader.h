#pragma once

// TChannelSegmentReader: the block reader behind the streaming of an audio
// file document: one cached iterator per selected channel and one read
// buffer set, restarted on the current channel lists at every call.

#include "source/audio_files/buffers/multi_file_buffer.h"
#include "source/audio_files/segments/segment_list_iterator.h"

#include <cstdint>
#include <memory>
#include <vector>

// The streaming reader's 16-byte options record.
struct TChannelReadOptions
{
    // Bit 3 of the fifth byte: do not advance the buffer set's generation.
    static constexpr uint8_t kKeepGeneration = 0x08;

    bool keepsGeneration() const { return bytes[4] & kKeepGeneration; }

    uint8_t bytes[16] = {};
};

// How two channels are combined after reading (1 reads as 3).
enum ETwoChannelMode : int32_t {
    kTwoChannelNone = 0,
    kTwoChannelMidSideHalf = 1,
    kTwoChannelSumDifference = 2, // first + second, first - second
    kTwoChannelSumDifferenceHalf = 3, // the same times 0.5
    kTwoChannelMid = 4, // both (first + second) / 2
    kTwoChannelSide = 5, // both (first - second) / 2
};

class TChannelSegmentReader
{
public:
    // channelMask: bit n selects channel n (at most six channels are read).
    TChannelSegmentReader(uint64_t channelMask, const TFileReadSpec& readSpec);

    // count frames from position into buffers[k] at column, k counting the
    // selected channels; frames before 0, beyond a list's end and of muted
    // channels (unless a two-channel mode is set) are zeros. Returns count.
    int32_t read(TChannelLists lists, float* const* buffers, int32_t column, int64_t position, int32_t count,
                 bool sizeToRequest, const TChannelReadOptions& options, uint64_t mutedMask, int32_t twoChannelMode,
                 bool invert);
    int32_t read(TChannelLists lists, double* const* buffers, int32_t column, int64_t position, int32_t count,
                 bool sizeToRequest, const TChannelReadOptions& options, uint64_t mutedMask, int32_t twoChannelMode,
                 bool invert);

    TAudioFileReadBuffer& bufferSet() { return m_bufferSet; }
    uint64_t channelMask() const { return m_channelMask; }

private:
    template <class T>
    int32_t readBlock(const TChannelLists& lists, T* const* buffers, int32_t column, int64_t position, int32_t count,
                      bool sizeToRequest, const TChannelReadOptions& options, uint64_t mutedMask,
                      int32_t twoChannelMode, bool invert);

    uint64_t m_channelMask;
    TAudioFileReadBuffer m_bufferSet;
    std::vector<std::unique_ptr<TAudioSegmentListCachedReadIterator>> m_iterators;
};

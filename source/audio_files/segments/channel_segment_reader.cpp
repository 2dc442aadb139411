#include "source/audio_files/segments/channel_segment_reader.h"

#include "foundation/memory/fast_bytes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace {

constexpr int kMaxChannels = TMultiFileBuffer::kSlotCount;

int32_t SelectedChannels(uint64_t mask)
{
    return std::min(std::popcount(mask), kMaxChannels);
}

template <class T>
void Zero(T* out, int32_t n)
{
    if (n <= 0)
        return;
    if (int64_t(n) * int64_t(sizeof(T)) > 32)
        FastZeroBytes(out, size_t(n) * sizeof(T));
    else
        std::memset(out, 0, size_t(n) * sizeof(T));
}

template <class T>
void CombineTwoChannels(T* first, T* second, int32_t n, int32_t mode)
{
    if (mode == kTwoChannelMidSideHalf)
        mode = kTwoChannelSumDifferenceHalf;
    switch (mode) {
    case kTwoChannelSumDifference:
        for (int32_t i = 0; i < n; ++i) {
            const T a = first[i];
            const T b = second[i];
            first[i] = a + b;
            second[i] = a - b;
        }
        break;
    case kTwoChannelSumDifferenceHalf:
        for (int32_t i = 0; i < n; ++i) {
            const T a = first[i];
            const T b = second[i];
            first[i] = (a + b) * T(0.5);
            second[i] = (a - b) * T(0.5);
        }
        break;
    case kTwoChannelMid:
    case kTwoChannelSide:
        for (int32_t i = 0; i < n; ++i)
            first[i] = (mode == kTwoChannelMid ? first[i] + second[i] : first[i] - second[i]) * T(0.5);
        std::memcpy(second, first, size_t(n) * sizeof(T));
        break;
    default:
        break;
    }
}

} // namespace

TChannelSegmentReader::TChannelSegmentReader(uint64_t channelMask, const TFileReadSpec& readSpec)
    : m_channelMask(channelMask)
    , m_bufferSet(std::max(SelectedChannels(channelMask), 1), readSpec, 0, true)
{
    for (int32_t i = 0; i < SelectedChannels(channelMask); ++i)
        m_iterators.push_back(std::make_unique<TAudioSegmentListCachedReadIterator>(readSpec));
}

int32_t TChannelSegmentReader::read(TChannelLists lists, float* const* buffers, int32_t column, int64_t position,
                                    int32_t count, bool sizeToRequest, const TChannelReadOptions& options,
                                    uint64_t mutedMask, int32_t twoChannelMode, bool invert)
{
    return readBlock(lists, buffers, column, position, count, sizeToRequest, options, mutedMask, twoChannelMode,
                     invert);
}

int32_t TChannelSegmentReader::read(TChannelLists lists, double* const* buffers, int32_t column, int64_t position,
                                    int32_t count, bool sizeToRequest, const TChannelReadOptions& options,
                                    uint64_t mutedMask, int32_t twoChannelMode, bool invert)
{
    return readBlock(lists, buffers, column, position, count, sizeToRequest, options, mutedMask, twoChannelMode,
                     invert);
}

template <class T>
int32_t TChannelSegmentReader::readBlock(const TChannelLists& lists, T* const* buffers, int32_t column,
                                         int64_t position, int32_t count, bool sizeToRequest,
                                         const TChannelReadOptions& options, uint64_t mutedMask,
                                         int32_t twoChannelMode, bool invert)
{
    const int32_t total = count;
    const int32_t selected = int32_t(m_iterators.size());
    if (count <= 0)
        return 0;
    if (!options.keepsGeneration())
        ++m_bufferSet.generation;
    if (position < 0) {
        const int32_t z = int32_t(std::min<int64_t>(count, -position));
        for (int32_t k = 0; k < selected; ++k)
            Zero(buffers[k] + column, z);
        if (z == count)
            return total;
        column += z;
        count -= z;
        position = 0;
    }
    int32_t k = 0;
    for (int m = 0; m < lists.size() && m < 64 && k < selected; ++m) {
        if (!(m_channelMask & (uint64_t(1) << m)))
            continue;
        TAudioSegmentListCachedReadIterator& it = *m_iterators[size_t(k)];
        const TAudioSegmentList::Ptr& list = lists[m];
        int64_t t = list ? std::min<int64_t>(list->length() - position, count) : 0;
        const bool muted = (mutedMask & (uint64_t(1) << m)) && twoChannelMode == kTwoChannelNone;
        // Slots serve the first six channels only.
        if (t <= 0 || muted || m >= kMaxChannels)
            t = 0;
        int32_t got = 0;
        if (t > 0) {
            it.start(&m_bufferSet, sizeToRequest, m, list, TRange{position, position + t - 1}, 0);
            it.outputIndex = k;
            if constexpr (std::is_same_v<T, float>)
                got = it.readFloat(buffers, column, int32_t(t), invert);
            else
                got = it.readDouble(buffers, column, int32_t(t), invert);
        }
        Zero(buffers[k] + column + got, count - got);
        ++k;
    }
    for (; k < selected; ++k)
        Zero(buffers[k] + column, count);
    if (selected >= 2 && twoChannelMode != kTwoChannelNone)
        CombineTwoChannels(buffers[0] + column, buffers[1] + column, count, twoChannelMode);
    return total;
}

#include "source/audio_files/segments/segment_list_iterator.h"

#include "source/audio_files/audio_file.h"
#include "dsp/interleaved_conversion.h"

#include <algorithm>
#include <type_traits>

TAudioSegmentListIterator::TAudioSegmentListIterator(const TFileReadSpec& readSpec)
    : readSpec(readSpec)
{
}

TAudioSegmentListIterator::TAudioSegmentListIterator(TMultiFileBuffer* bufferSet, int32_t slot,
                                                     TAudioSegmentList::Ptr list, TRange& range,
                                                     int64_t frameOffset, bool writeFlag,
                                                     const TFileReadSpec& readSpec)
    : writeFlag(writeFlag ? 1 : 0)
    , readSpec(readSpec)
{
    start(bufferSet, true, slot, std::move(list), range, frameOffset);
    range = {rangeFirst, rangeLast};
    valid = 1;
}

TAudioSegmentListIterator::TAudioSegmentListIterator(TMultiFileBuffer* bufferSet, int32_t slot,
                                                     const TAudioSegmentList* list, TRange& range,
                                                     const TFileReadSpec& readSpec)
    : readSpec(readSpec)
{
    start(bufferSet, true, slot, list ? TAudioSegmentList::copySegments(*list) : TAudioSegmentList::Ptr(), range,
          0);
    range = {rangeFirst, rangeLast};
    valid = list ? 1 : 0;
}

TAudioSegmentListIterator::~TAudioSegmentListIterator() = default;

void TAudioSegmentListIterator::start(TMultiFileBuffer* bufferSet, bool sizeToRequest, int32_t slot,
                                      TAudioSegmentList::Ptr list, TRange range, int64_t frameOffset)
{
    positioned = 0;
    this->bufferSet = bufferSet;
    this->slot = slot;
    this->frameOffset = frameOffset;
    this->list = std::move(list);
    current = nullptr;
    data = nullptr;
    channelData = nullptr;
    formatWord = 0;
    partFirst = 0;
    partLast = -1;
    partSpan = -1;
    offset = 0;
    fileChannels = 1;
    setRange(range, sizeToRequest);
}

bool TAudioSegmentListIterator::setRange(TRange& range, bool sizeToRequest)
{
    positioned = 0;
    if (!list || !list->first()) {
        range = {0, -1};
        rangeFirst = 0;
        rangeLast = -1;
        return false;
    }
    if (range.first < 0)
        range.first = 0;
    if (range.last < 0)
        range.last = list->length() - 1;
    rangeFirst = range.first;
    rangeLast = range.last;
    return seekForward(range.first, list->first(), sizeToRequest ? range.last - range.first + 1 : 0);
}

void TAudioSegmentListIterator::enterSegment(AAudioFileSegment* s, int64_t position, bool backward,
                                             int64_t requestFrames)
{
    partFirst = std::max(s->position, rangeFirst);
    partLast = std::min(rangeLast, s->lastFrame());
    partSpan = partLast - partFirst;
    offset = position - partFirst;
    current = s;
    // A source that cannot bind leaves silence, never the last segment's bytes.
    data = nullptr;
    channelData = nullptr;
    formatWord = 0;
    fileChannels = 1;
    if (s->source && bufferSet)
        s->source->bindIterator(*this, backward, requestFrames);
}

bool TAudioSegmentListIterator::seekForward(int64_t position, AAudioFileSegment* from, int64_t requestFrames)
{
    if (position <= rangeLast) {
        AAudioFileSegment* s = from;
        while (s && s->lastFrame() < position)
            s = s->next;
        if (s) {
            enterSegment(s, position, false, requestFrames);
            positioned = 1;
            return true;
        }
    }
    positioned = 0;
    return false;
}

bool TAudioSegmentListIterator::seekBackward(int64_t position, AAudioFileSegment* from, bool backward)
{
    if (position >= rangeFirst) {
        AAudioFileSegment* s = from;
        while (s && s->position > position)
            s = s->previous;
        if (s) {
            enterSegment(s, position, backward, 0);
            positioned = 1;
            return true;
        }
    }
    positioned = 0;
    return false;
}

bool TAudioSegmentListIterator::seek(int64_t position)
{
    if (!positioned)
        return list && seekForward(position, list->first(), 0);
    if (position < partFirst)
        return seekBackward(position, current, false);
    if (position <= partLast) {
        offset = position - partFirst;
        return true;
    }
    return seekForward(position, current, 0);
}

template <class T>
int32_t TAudioSegmentListIterator::read(T* const* buffers, int32_t column, int32_t n, bool invert)
{
    int32_t done = 0;
    while (n > 0 && positioned && current) {
        const int32_t len = int32_t(std::min<int64_t>(partSpan - offset + 1, n));
        if (len <= 0)
            break;
        const int32_t channel = current->sourceChannel();
        // A channel the frame does not hold reads as silence.
        const void* source = channel < fileChannels ? data : nullptr;
        if constexpr (std::is_same_v<T, float>)
            DecodeInterleavedToFloat(source, offset, fileChannels, channel, len, buffers, column, outputIndex,
                                     formatWord);
        else
            DecodeInterleavedToDouble(source, offset, fileChannels, channel, len, buffers, column, outputIndex,
                                      formatWord);
        if (invert) {
            T* out = buffers[outputIndex] + column;
            for (int32_t i = 0; i < len; ++i)
                out[i] = -out[i];
        }
        offset += len;
        done += len;
        n -= len;
        column += len;
        if (n == 0 || !seekForward(partFirst + offset, current, 0))
            break;
    }
    return done;
}

int32_t TAudioSegmentListIterator::readFloat(float* const* buffers, int32_t column, int32_t n, bool invert)
{
    return read(buffers, column, n, invert);
}

int32_t TAudioSegmentListIterator::readDouble(double* const* buffers, int32_t column, int32_t n, bool invert)
{
    return read(buffers, column, n, invert);
}

TAudioSegmentListReadIterator::TAudioSegmentListReadIterator(const TFileReadSpec& readSpec,
                                                             TMultiFileBuffer* bufferSet, int32_t slot,
                                                             TAudioSegmentList::Ptr list, TRange& range)
    : TAudioSegmentListIterator(bufferSet, slot, std::move(list), range, 0, false, readSpec)
{
}

TAudioSegmentListWriteIterator::TAudioSegmentListWriteIterator(TMultiFileBuffer* writeBufferSet, int32_t slot,
                                                               TAudioSegmentList::Ptr list, TRange& range)
    : TAudioSegmentListIterator(writeBufferSet, slot, std::move(list), range, std::max<int64_t>(0, range.first),
                                true, TFileReadSpec())
{
}

TAudioSegmentListCachedReadIterator::TAudioSegmentListCachedReadIterator(const TFileReadSpec& readSpec)
    : TAudioSegmentListIterator(readSpec)
{
    valid = 1;
}

void MakeReadIterators(std::vector<std::unique_ptr<TAudioSegmentListReadIterator>>& iterators,
                       const TChannelLists& lists, TMultiFileBuffer* bufferSet, int count,
                       const TFileReadSpec& readSpec, TRange range)
{
    for (int i = 0; i < count && i < lists.size(); ++i) {
        TRange channelRange = range;
        iterators.push_back(
            std::make_unique<TAudioSegmentListReadIterator>(readSpec, bufferSet, i, lists[i], channelRange));
    }
}

void MakeWriteIterators(std::vector<std::unique_ptr<TAudioSegmentListWriteIterator>>& iterators, int count,
                        TMultiFileBuffer* writeBufferSet, const TChannelLists& lists)
{
    for (int i = 0; i < count && i < lists.size(); ++i) {
        TRange whole{0, -1};
        iterators.push_back(std::make_unique<TAudioSegmentListWriteIterator>(writeBufferSet, i, lists[i], whole));
    }
}

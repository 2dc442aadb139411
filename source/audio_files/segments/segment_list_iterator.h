#pragma once

// Iterators over a segment list: each walks the chain in a frame range and
// lets the current segment's source bind the iterator's slot of a buffer
// set to the right part of its file, then converts frames into sample
// buffers (reading) or exposes the buffer a writer fills (writing).
//
// One thread at a time, like the buffer set it uses.

#include "source/audio_files/file_read_setup.h"
#include "source/audio_files/segments/audio_segment_list.h"
#include "foundation/containers/range.h"

#include <cstdint>
#include <memory>
#include <vector>

class TMultiFileBuffer;

class TAudioSegmentListIterator
{
public:
    // Starts on the list in the range (written back clamped) and asks the
    // source for the whole range at once.
    TAudioSegmentListIterator(TMultiFileBuffer* bufferSet, int32_t slot, TAudioSegmentList::Ptr list, TRange& range,
                              int64_t frameOffset, bool writeFlag, const TFileReadSpec& readSpec);
    // Reads a private copy of the list, so that the document may change
    // meanwhile; invalid without a list.
    TAudioSegmentListIterator(TMultiFileBuffer* bufferSet, int32_t slot, const TAudioSegmentList* list,
                              TRange& range, const TFileReadSpec& readSpec);
    virtual ~TAudioSegmentListIterator();
    TAudioSegmentListIterator(const TAudioSegmentListIterator&) = delete;
    TAudioSegmentListIterator& operator=(const TAudioSegmentListIterator&) = delete;

    void start(TMultiFileBuffer* bufferSet, bool sizeToRequest, int32_t slot, TAudioSegmentList::Ptr list,
               TRange range, int64_t frameOffset);
    // An empty list gives the range (0, -1) and false; negative ends become
    // the list's ends. Positions the iterator at the range's first frame.
    bool setRange(TRange& range, bool sizeToRequest);
    // True when the position lies in a segment within the range.
    bool seek(int64_t position);
    bool seekForward(int64_t position, AAudioFileSegment* from, int64_t requestFrames);
    bool seekBackward(int64_t position, AAudioFileSegment* from, bool backward);

    // n frames of the current segment's channel from the current frame on
    // into buffers[outputIndex] at column, negated with invert. The frames
    // converted (fewer when the range ends first).
    int32_t readFloat(float* const* buffers, int32_t column, int32_t n, bool invert);
    int32_t readDouble(double* const* buffers, int32_t column, int32_t n, bool invert);

    int64_t currentFrame() const { return partFirst + offset; }

    AAudioFileSegment* current = nullptr;
    uint8_t* data = nullptr; // the part's first frame in the buffer; null for silence
    uint8_t* channelData = nullptr; // data plus the segment's channel within the frame
    int32_t formatWord = 0; // 0 for silence
    int32_t fileChannels = 1; // channels interleaved in the source data
    int64_t partFirst = 0; // the current segment's frames that the buffer holds, in the range
    int64_t partLast = -1;
    int64_t partSpan = -1;
    int64_t offset = 0; // the current frame minus partFirst
    TAudioSegmentList::Ptr list;
    TMultiFileBuffer* bufferSet = nullptr;
    int64_t frameOffset = 0; // the source frame where the slot's data range begins
    int64_t rangeFirst = 0;
    int64_t rangeLast = -1;
    int32_t slot = 0;
    int32_t outputIndex = 0; // the buffer that reads go to
    uint8_t writeFlag = 0;
    uint8_t positioned = 0;
    uint8_t valid = 0;
    TFileReadSpec readSpec;

protected:
    explicit TAudioSegmentListIterator(const TFileReadSpec& readSpec);

private:
    void enterSegment(AAudioFileSegment* segment, int64_t position, bool backward, int64_t requestFrames);
    template <class T>
    int32_t read(T* const* buffers, int32_t column, int32_t n, bool invert);
};

class TAudioSegmentListReadIterator : public TAudioSegmentListIterator
{
public:
    TAudioSegmentListReadIterator(const TFileReadSpec& readSpec, TMultiFileBuffer* bufferSet, int32_t slot,
                                  TAudioSegmentList::Ptr list, TRange& range);
};

class TAudioSegmentListWriteIterator : public TAudioSegmentListIterator
{
public:
    // Frame offset max(0, range first), write mode.
    TAudioSegmentListWriteIterator(TMultiFileBuffer* writeBufferSet, int32_t slot, TAudioSegmentList::Ptr list,
                                   TRange& range);
};

// Started per call by the streaming reader; no list until then.
class TAudioSegmentListCachedReadIterator : public TAudioSegmentListIterator
{
public:
    explicit TAudioSegmentListCachedReadIterator(const TFileReadSpec& readSpec);
};

// One read iterator per channel i < count, on slot i and channel i's list.
void MakeReadIterators(std::vector<std::unique_ptr<TAudioSegmentListReadIterator>>& iterators,
                       const TChannelLists& lists, TMultiFileBuffer* bufferSet, int count,
                       const TFileReadSpec& readSpec, TRange range);
// One write iterator per channel i < count over the whole of channel i's list.
void MakeWriteIterators(std::vector<std::unique_ptr<TAudioSegmentListWriteIterator>>& iterators, int count,
                        TMultiFileBuffer* writeBufferSet, const TChannelLists& lists);

#pragma once

// getOnePeak: the TPeak of one display column of one display channel, from
// the cheapest source valid for its frames: the levels of the audio file's
// peak image (the coarsest level not wider than the column, merged peak by
// peak), a small memo kept in each segment, or the audio itself; while the
// needed image is being built, the build's preview. Columns follow the peak
// grid of the image: the first column of a read starts at the grid point at
// or below it, and frames after a column's last whole peak are left to the
// next column, so the frames of one peak are never merged into two columns.
// At the document end the last column takes the partial last peak.
//
// Main thread only: the segment memos, the preview buffer and the decode
// table are used without locks.

#include "source/audio_files/peaks/waveform_image_format.h"
#include "source/audio_files/buffers/multi_file_buffer.h"
#include "source/audio_files/segments/segment_list_iterator.h"

#include <cstdint>
#include <memory>
#include <vector>

class IWaveformAudioObject;
class TAudioFile;
template <class T>
class TWaveformImageData;
template <class T>
struct TWaveformLevel;

// The buffer set and one read iterator per channel (the first six) over an
// audio object's segment lists, for one display read.
class TPeakSegmentReader
{
public:
    // Blocks of 32 KiB for spans up to about 1250 frames, else 64 KiB.
    TPeakSegmentReader(const TChannelLists& lists, int64_t cachedFirst, int64_t cachedLast);

    TAudioSegmentListReadIterator* iterator(int channel) const
    {
        return channel < int(m_iterators.size()) ? m_iterators[size_t(channel)].get() : nullptr;
    }
    int channels() const { return int(m_iterators.size()); }

    // Set when the audio blocks were loaded for reading samples; an image
    // read makes them unnecessary again.
    bool loaded = false;

private:
    TFileReadSpec m_spec;
    std::unique_ptr<TAudioFileReadBuffer> m_buffer;
    std::vector<std::unique_ptr<TAudioSegmentListReadIterator>> m_iterators;
};

struct TPeakChannelCursor
{
    TPeakSegmentReader* reader = nullptr;
    TAudioSegmentListReadIterator* own = nullptr;
    TAudioSegmentListReadIterator* partner = nullptr; // mid/side display only
    int32_t columnIndex = 0; // columns finished in this read
    int32_t step = 1; // frames per column
    int64_t columnStart = 0; // first frame of the current column
    int64_t position = 0; // next frame not merged yet; may lag behind the column start
    int64_t lastFrame = -1; // the audio object's length - 1
    int32_t columnCount = 0;
    int32_t status = 0; // 0 ready, 1 the needed image is being built, 3 its build failed
    IWaveformAudioObject* audioObject = nullptr;
    float meanSquare = 0.0f;
    float coefficient = 0.0f; // of the RMS smoothing
    const TPeak* preview = nullptr;
    int32_t previewCount = 0;
    int32_t previewStride = 0;
    TAudioFile* pendingFile = nullptr; // whose image build is awaited
    TPeakChannelCursor* previous = nullptr; // of channel i - 1
    int32_t channel = 0; // the display channel, which picks its entry of a preview column
};

// kind: 0 the own channel, 1 mid = (own + partner) / 2, 2 side =
// (partner - own) / 2. depth 0 merges the frames from the cursor's position
// to the end of its column into a fresh peak; depth > 0 merges frames more
// into the peak given.
void getOnePeak(int32_t imageKind, TPeakChannelCursor& cursor, TPeak& peak, int64_t frames, int32_t depth,
                int32_t kind);

// The last level in table order whose samples per point do not exceed the
// width, else the first level.
TWaveformLevel<TPeak> ChoosePeakLevel(const TWaveformImageData<TPeak>& image, int64_t width);

// A fresh column: maximum -65504, minimum +65504, RMS 0.
TPeak FreshPeak();
// Merges a flat (0, 0, 0) stretch: maximum at least 0, minimum at most 0.
void MergeZeroPeak(TPeak& peak);

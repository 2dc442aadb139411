#pragma once

// TWavePhotoCache: the columns a waveform view has drawn, one TPeak per
// column and display channel. ReadPeakColumns returns them again when the
// view repaints at the same zoom, reuses the overlapping columns when it
// scrolls (through one process-wide spare cache whose column stores are
// exchanged, not copied), and fills the missing columns itself: straight
// from the audio when a column covers fewer than 9 frames, else through
// getOnePeak and the peak images.
//
// Display modes: 0 every channel as stored; 1 mid and side of a stereo
// file (display channel 0 = (L + R) / 2, channel 1 = (L - R) / 2). The mode
// is also the image kind read. Main thread only.

#include "source/audio_files/peaks/display/column_peak_merging.h"
#include "source/audio_files/peaks/display/waveform_zoom.h"
#include "source/audio_files/peaks/waveform_image_format.h"

#include <QtGui/QColor>

#include <cstdint>
#include <vector>

class IWaveformAudioObject;

class TWavePhotoCache
{
public:
    // -1: as wide as all screens together plus 32 in a regular run (views
    // of audio files); 0 grows on demand (montage views, the spare).
    explicit TWavePhotoCache(int32_t capacity);
    ~TWavePhotoCache();
    TWavePhotoCache(const TWavePhotoCache&) = delete;
    TWavePhotoCache& operator=(const TWavePhotoCache&) = delete;

    bool isEmpty() const { return cachedLast < cachedFirst; }
    void empty()
    {
        cachedFirst = 0;
        cachedLast = -1;
    }

    std::vector<TPeakChannelCursor> cursors;
    std::vector<std::vector<TPeak>> stores; // one per display channel, capacity columns each
    std::vector<std::vector<QColor>> rainbowStores; // the rainbow reader's normal colours
    std::vector<std::vector<QColor>> rainbowDimmedStores;
    int32_t capacity = 0;
    bool capacityFollowsScreens = false;
    int32_t lastColumn = -1;
    int64_t cachedFirst = 0;
    int64_t cachedLast = -1; // inclusive
    int32_t mode = 0; // the key: display mode and channel count
    int32_t channelCount = 0;
    int64_t rainbowRequest = 0;
    double zoomFactor = 0.0; // samples per pixel of the cached columns
    int32_t status = 0; // 0 ready, 1 a needed image is being built, 3 it cannot be built
};

// Sizes the stores for the channel count (all stores are discarded first
// when more are needed), each to the capacity.
void SetPeakCacheChannelCount(TWavePhotoCache& cache, int32_t channels);
// Resizes every store; returns the new capacity.
int32_t GrowPeakCacheCapacity(TWavePhotoCache& cache, int32_t capacity);
// The cache's columns go to the spare (its stores exchanged with the
// spare's, with the cached range, last column and zoom factor), and the
// spare gets the cache's capacity.
void MovePeakCacheToSpare(TWavePhotoCache& cache, TWavePhotoCache& spare);
// The process-wide spare, made on first use.
TWavePhotoCache& SparePeakCache();
void DestroySparePeakCache();

// request: channel count in the upper 32 bits, mode in the lower. Fills
// columns[i] with the address of the TPeak of the range's first column of
// display channel i (consecutive columns follow) and capacity with the
// cache's capacity. 0 ready; 1 pending (an image is being built; columns
// show the preview or zeros; ask again later); 3 failed.
int32_t ReadPeakColumns(TWavePhotoCache& cache, IWaveformAudioObject& object, int64_t request,
                        const TWaveformZoom& zoom, int64_t rangeFirst, int64_t rangeLast,
                        std::vector<const TPeak*>& columns, int32_t& capacity);

inline int64_t PeakColumnRequest(int32_t channels, int32_t mode)
{
    return int64_t(uint64_t(uint32_t(channels)) << 32 | uint32_t(mode));
}

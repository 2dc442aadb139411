#pragma once

// TPeakFileBuilder: turns a stream of sample frames into a peak image: a
// TPeak per 256 frames and channel at level 0 (maximum, minimum, the RMS
// follower's value at the block's end, crest byte), each coarser level
// merging eight points of the one below, written to an image file or kept
// in memory, with the header at the end. Blocks are aligned to frame 0 of
// the file. The RMS follower runs across blocks for the whole file.
//
// Fed by the background build of an audio file (on a pool thread), by the
// in-memory build of a short file and by rendering. While a build of an
// existing audio file runs, displays on the main thread read its newest
// points (GetBuildPreviewPeaks). Lock order: the registry of running
// builds, then a builder.

#include "source/audio_files/peaks/image_levels.h"
#include "source/audio_files/peaks/waveform_image_format.h"

#include <cstdint>
#include <memory>
#include <vector>

class TAudioFile;

class TPeakFileBuilder : public AWaveformImageBuilder
{
public:
    // Kind 0 or 1; without an output file the level data goes to memory.
    TPeakFileBuilder(int32_t kind, int32_t sampleRate, int32_t channels, TFile* output,
                     const TImageSettingsWord& settings);
    // Leaves the registry of running builds first, then waits for a preview
    // read that found it.
    ~TPeakFileBuilder() override;

    void addSamples(const float* const* channels, int32_t frames);
    // Frames from firstFrame on of each array; squared in double precision,
    // compared as floats.
    void addSamples(const double* const* channels, int64_t firstFrame, int32_t frames);
    // Writes the final points, the remaining level data and the header.
    // After finish the builder takes no samples and gives no previews.
    bool finish(const QDateTime& date);
    bool finish() { return finish(audioDate()); }

    // Makes the build previewable for the display of that audio file.
    void setAudioFile(std::shared_ptr<TAudioFile> file);
    const TAudioFile* audioFile() const { return m_audioFile.get(); }

    // The newest points for a preview: see GetBuildPreviewPeaks.
    int32_t copyPreview(TPeak* destination, int64_t capacity, int32_t wanted, int32_t* samplesPerPoint,
                        int32_t* channels);
    // The millisecond clock reading the preview's feeding rate counts from.
    void setStartMilliseconds(int64_t milliseconds) { m_startMilliseconds = milliseconds; }

private:
    template <class T>
    void add(const T* const* channels, int64_t firstFrame, int32_t frames);
    // Level-0 point of every channel from the running values.
    void writeBlockPoints(TPeak* slot);
    // Merges the points into level `from` and upwards while levels complete.
    void pushPoints(int from, const TPeak* points);

    std::vector<float> m_maximum;
    std::vector<float> m_minimum;
    std::vector<float> m_meanSquare;
    // Per level, one accumulator per channel.
    std::vector<TPeak> m_accumulators;
    float m_coefficient;
    int64_t m_startMilliseconds;
    std::shared_ptr<TAudioFile> m_audioFile;
};

// The running build of an audio file's peaks copies its newest points into
// destination (point-major, all channels): at most wanted points, what the
// chosen level's last buffer holds and capacity / channels. The level is the
// coarsest one with points whose factor is below the frames fed per 10 ms.
// Returns the points per channel, or -1 when no build of the file runs or
// it has nothing to show.
int32_t GetBuildPreviewPeaks(const TAudioFile* file, TPeak* destination, int64_t capacity, int32_t wanted,
                             int32_t* samplesPerPoint, int32_t* channels);

// Memory to reserve for an in-memory image: s = ceil(frames / 256) rounded
// up to a multiple of 256, × channels × 8; then, while s is not 0, add s
// rounded up to a multiple of 8 and divide s by 8.
int64_t EstimatePeakImageSize(int32_t channels, int64_t frames);

// The registry of running builds (one list, one mutex).
void RegisterRunningPeakBuilder(TPeakFileBuilder* builder);
void UnregisterRunningPeakBuilder(TPeakFileBuilder* builder);

#pragma once

// TRainbowFileBuilder: the level pyramid of a rainbow image from the
// analyser's level-0 values. A complete point of level L ≥ 1 holds, per
// field, the mean of the eight points below it, rounded half away from
// zero; the last, partial point of a level the mean of what it covers so far
// (over 8), the final partial point of the level below not included. The
// header is a rainbow header with the kind, RMS time and filter of the
// settings word.

#include "source/audio_files/peaks/image_levels.h"
#include "source/audio_files/peaks/rainbow/rainbow_analyser.h"

#include <cstdint>
#include <vector>

class IProgressObserver;
class TAudioFile;
class TImageFileTaskArgs;
template <class T>
class TWaveformImageData;

class TRainbowFileBuilder : public AWaveformImageBuilder
{
public:
    TRainbowFileBuilder(int32_t kind, int32_t channels, TFile* output, const TImageSettingsWord& settings);

    // One point per channel and 256-frame block: values[c][i] for i < count;
    // frames is the length of the range they cover. True when the last
    // block was partial and got no point yet (finish takes it).
    bool addSamples(const TRainbow* const* values, int64_t count, int64_t frames);
    // lastValues: one point per channel for the final partial block, or null.
    bool finish(const QDateTime& date, const TRainbow* lastValues);

private:
    void pushPoints(int from, const TRainbow* points);

    std::vector<float> m_sums; // per level and channel: average, dominant
};

// Feeds the whole report and finishes the builder with its stored date.
void FeedRainbowReport(TRainbowFileBuilder& builder, int64_t frames, const TRainbowReport& report);

// The build of a rainbow image into the reference's file (the job's settings
// word); on failure the reference is released with its file deleted.
bool BuildRainbowImageFile(const TImageFileTaskArgs& job, TAudioFile& file, TWaveformImageData<TRainbow>& reference,
                           IProgressObserver* observer);
// 1 when the reference holds the image afterwards, -1 otherwise.
int32_t BuildRainbowImageInMemory(TAudioFile& file, int32_t kind, const TImageSettingsWord& settings);

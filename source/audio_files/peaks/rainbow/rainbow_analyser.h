#pragma once

// TRainbowAnalyser: the level-0 values of a rainbow image: for every step of
// 256 frames and every channel the average frequency (the bin frequencies
// weighted by the power spectrum, bins above 20 kHz left out) and the
// dominant frequency (the bin of the largest power). A 40 ms analysis
// window (the power of two at or above, 2048 frames at 44.1 and 48 kHz)
// with the four-term Blackman-Nuttall window is centred on each step's
// first frame; silence stands outside the file. A rainbow filter weights
// the bins from its low gain at bin 0 to its high gain at 20 kHz.

#include "source/audio_files/peaks/image_build_pass.h"
#include "source/audio_files/peaks/waveform_image_format.h"

#include <cstdint>
#include <optional>
#include <vector>

class IProgressObserver;
class TAudioFile;

struct TRainbowReport
{
    std::vector<std::vector<TRainbow>> channels; // one entry per step
    int32_t step = 256;

    int64_t length() const { return channels.empty() ? 0 : int64_t(channels.front().size()); }
};

class TRainbowAnalyser
{
public:
    // range: first and last frame (the margin is the analyser's own).
    TRainbowAnalyser(IProgressObserver* observer, const TAudioFile& file, int64_t first, int64_t last, bool midSide,
                     uint32_t filter);

    // Empty when the pass is cancelled or fails.
    std::optional<TRainbowReport> run();

    int32_t fftSize() const { return m_fftSize; }
    double binWidth() const { return m_binWidth; }
    int32_t upperBin() const { return m_upperBin; }

private:
    IProgressObserver* m_observer;
    const TAudioFile& m_file;
    int64_t m_first;
    int64_t m_last;
    bool m_midSide;
    uint32_t m_filter;
    int32_t m_fftSize = 2048;
    double m_binWidth = 0.0;
    int32_t m_upperBin = 0;
};

// The power of two at or above 40 ms of frames.
int32_t RainbowFftSize(int32_t sampleRate);

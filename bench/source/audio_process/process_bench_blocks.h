#pragma once

// What the level processes' benchmarks share: one stereo block of the
// runner's size, fed again and again to a block processor, or scaled by a
// constant as the plain baseline, until a length of frames is done.

#include "source/audio_process/block_processor.h"

#include "dsp/vector/vector_scale.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

struct TProcessBenchStereoBlock
{
    TProcessBenchStereoBlock()
        : left(size_t(kProcessBlockFrames))
        , right(size_t(kProcessBlockFrames))
    {
        for (int32_t f = 0; f < kProcessBlockFrames; ++f) {
            left[size_t(f)] = 0.5 * std::sin(double(f) * 0.003);
            right[size_t(f)] = 0.5 * std::cos(double(f) * 0.003);
        }
    }
    std::vector<double> left;
    std::vector<double> right;
};

// A template, so the processor's call stays as direct as in the program.
template <typename Processor>
void ProcessBenchRunBlocks(Processor& processor, TProcessBenchStereoBlock& input, TSampleBuffer<double>& output,
                           int64_t totalFrames)
{
    double* channels[] = {input.left.data(), input.right.data()};
    for (int64_t done = 0; done < totalFrames; done += kProcessBlockFrames) {
        const int32_t frames = int32_t(std::min<int64_t>(kProcessBlockFrames, totalFrames - done));
        (void)processor.process({channels, 2, frames}, output, kBlock);
        benchmark::DoNotOptimize(output.channel(0));
    }
}

inline void ProcessBenchScaleBlocks(double gain, const TProcessBenchStereoBlock& input,
                                    TSampleBuffer<double>& output, int64_t totalFrames)
{
    for (int64_t done = 0; done < totalFrames; done += kProcessBlockFrames) {
        const int32_t frames = int32_t(std::min<int64_t>(kProcessBlockFrames, totalFrames - done));
        VectorScale(gain, input.left.data(), output.channel(0), frames);
        VectorScale(gain, input.right.data(), output.channel(1), frames);
        benchmark::DoNotOptimize(output.channel(0));
    }
}

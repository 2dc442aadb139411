#pragma once

// Test signals of the loudness and true-peak tests: sine sequences built
// from segments of a level and a duration, on every channel alike.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace DspTest {

struct TSegment
{
    double seconds;
    double dbfs; // peak level of the sine; below -300 is silence
};

// One channel of a sine of `frequency` whose phase runs on across segments.
inline std::vector<float> SineSequence(const std::vector<TSegment>& segments, double sampleRate,
                                       double frequency = 1000.0, double phaseDegrees = 0.0)
{
    std::vector<float> samples;
    int64_t index = 0;
    for (const TSegment& segment : segments) {
        const int64_t count = int64_t(std::llround(segment.seconds * sampleRate));
        const double amplitude = segment.dbfs < -300.0 ? 0.0 : std::pow(10.0, segment.dbfs / 20.0);
        for (int64_t i = 0; i < count; ++i, ++index)
            samples.push_back(float(amplitude * std::sin(2.0 * std::numbers::pi * frequency * double(index) / sampleRate
                                                         + phaseDegrees * std::numbers::pi / 180.0)));
    }
    return samples;
}

// The same samples on every channel, as the pointer list the meters take.
struct TChannels
{
    TChannels(int channelCount, const std::vector<float>& samples)
        : data(std::size_t(channelCount), samples)
    {
        for (auto& channel : data)
            pointers.push_back(channel.data());
    }
    int64_t frames() const { return data.empty() ? 0 : int64_t(data[0].size()); }

    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

inline double ToDb(double gain)
{
    return 20.0 * std::log10(gain);
}

} // namespace DspTest

#pragma once

// TLimiter: the look-ahead peak limiter core of the mastering plug-ins. The
// gain needed to keep a frame under the ceiling is known a look-ahead
// before the frame plays, so the gain ramps down in time and no frame
// leaves above the ceiling; the gain recovers at the release rate that the
// softness picks. With channel link every channel takes the smallest gain,
// otherwise each channel has its own. In true-peak mode the detector also
// looks between samples (cubic interpolation at quarter steps), one frame
// later, so the latency grows by one frame.
//
// One thread at a time; process and flush do not allocate once prepared.

#include <cstdint>
#include <vector>

class TLimiter
{
public:
    // Release times of softness -5 to 5, in milliseconds.
    static constexpr int32_t kSoftnessSteps = 11;
    static double ReleaseMilliseconds(int32_t softness) noexcept;

    // inputGain multiplies the input before detection; ceiling is linear
    // (1.0 full scale); softness is clamped to -5..5.
    void initialise(double inputGain, double ceiling, int32_t softness, bool linkChannels, bool truePeak);
    // Sizes the delay lines and clears every state.
    void prepare(int32_t sampleRate, int32_t channelCount);

    // The frames of input go through the delay; the limited frames that come
    // out are written from frame 0 of output, which may be the input itself.
    // Returns the frames written: fewer than given while the look-ahead fills.
    // real-time: no locks, no allocation
    int32_t process(const double* const* input, double* const* output, int32_t frames);
    // Frames held inside: what flush writes.
    int32_t latency() const noexcept { return m_latency; }
    // The input has ended: writes the latency() frames still held (the
    // delay filled with silence) and returns their count.
    int32_t flush(double* const* output);

    double ceiling() const noexcept { return m_ceiling; }
    int32_t channelCount() const noexcept { return m_channels; }

private:
    // Level of the newest detector frame per channel into m_levels; false
    // while the true-peak detector still waits for its first frame.
    bool detect(const double* frame);
    void pushFrame(const double* frame, double* const* output, int32_t outputIndex, int32_t& written);

    double m_inputGain = 1.0;
    double m_ceiling = 1.0;
    int32_t m_softness = 0;
    bool m_link = false;
    bool m_truePeak = false;

    int32_t m_channels = 0;
    int32_t m_lookAhead = 1; // frames over which the gain ramps down
    int32_t m_latency = 1;
    double m_release = 0.0; // share of the distance to 1 recovered per frame
    int64_t m_framesIn = 0;

    // Per channel: the delay line of samples (m_latency + 1), the last four
    // input samples of the true-peak detector, the current gain.
    std::vector<double> m_delay;
    std::vector<double> m_history;
    std::vector<double> m_levels;
    std::vector<double> m_frame;
    int32_t m_delayWrite = 0;
    int32_t m_delayCount = 0;
    // Per gain channel (one when linked): needed gains of the last
    // m_lookAhead + 1 detector frames, and the gain of the last output frame.
    std::vector<double> m_needed;
    std::vector<double> m_gains;
    // Per gain channel: entries of the window below 1; none means no ramp.
    std::vector<int32_t> m_reducing;
    int32_t m_neededWrite = 0;
    int32_t m_neededCount = 0;
};

#include "source/audio_process/tone_generator.h"

#include "source/audio_process/pitch_detection.h"
#include "source/audio_process/range_read_write.h"
#include "source/wave/wave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

double ToneTestSample(const QByteArray& tone, int64_t n)
{
    return reinterpret_cast<const double*>(tone.constData())[n];
}

double ToneTestExpected(int32_t rate, double gain, double hz, int64_t n)
{
    const double twoPi = 8.0 * std::atan(1.0);
    return gain * std::sin(std::fmod(twoPi / rate * double(float(hz)) * double(n), twoPi));
}

} // namespace

TEST(ToneGenerator, SamplesFollowTheSine)
{
    const struct
    {
        int32_t rate;
        float gain;
        double seconds;
        float hz;
        int64_t frames;
        double expectedHz; // the frequency the samples carry
    } cases[] = {
        {44100, 1.0f, 0.5, 1000.0f, 22050, 1000.0},
        {48000, 0.5f, 0.1, 440.0f, 4800, 440.0},
        {2, 0.25f, 1.25, 0.25f, 3, 0.25},           // 2.5 frames: halves away from zero
        {2, 0.25f, 0.2, 0.25f, 0, 0.25},            // 0.4 frames: none
        {22050, 0.8f, 0.2, 0.0f, 4410, 220.0},      // 0 Hz: the default 220 Hz
        {96000, 1.0f, 0.05, 12345.6f, 4800, 12345.6},
    };
    for (const auto& c : cases) {
        const QByteArray tone = GenerateTone(c.rate, c.gain, c.seconds, c.hz);
        ASSERT_EQ(tone.size(), c.frames * 8) << c.rate << " " << c.seconds;
        double peak = 0.0;
        for (int64_t n = 0; n < c.frames; ++n) {
            const double sample = ToneTestSample(tone, n);
            ASSERT_NEAR(sample, ToneTestExpected(c.rate, c.gain, c.expectedHz, n), 1e-9) << c.hz << " frame " << n;
            peak = std::max(peak, std::fabs(sample));
        }
        EXPECT_LE(peak, double(c.gain));
        if (c.frames > 0) {
            EXPECT_EQ(ToneTestSample(tone, 0), 0.0); // phase 0
        }
    }
}

TEST(ToneGenerator, LongToneKeepsItsPhase)
{
    // Twenty seconds: the re-based phase counter stays on the sine.
    const QByteArray tone = GenerateTone(44100, 1.0f, 20.0, 997.0f);
    ASSERT_EQ(tone.size(), 882000 * 8);
    for (const int64_t n : {int64_t(0), int64_t(441000), int64_t(881999)})
        EXPECT_NEAR(ToneTestSample(tone, n), ToneTestExpected(44100, 1.0, 997.0, n), 1e-7) << n;
}

TEST(ToneGenerator, ParametersThatMakeNoTone)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        int32_t channels;
        int32_t rate;
        float gain;
        double seconds;
        float hz;
    } cases[] = {
        {"no channels", 0, 44100, 1.0f, 0.1, 440.0f},
        {"too many channels", 65, 44100, 1.0f, 0.1, 440.0f},
        {"rate 0", 1, 0, 1.0f, 0.1, 440.0f},
        {"negative rate", 1, -44100, 1.0f, 0.1, 440.0f},
        {"negative duration", 1, 44100, 1.0f, -0.1, 440.0f},
        {"duration not a number", 1, 44100, 1.0f, nan, 440.0f},
        {"infinite gain", 1, 44100, inf, 0.1, 440.0f},
        {"infinite frequency", 1, 44100, 1.0f, 0.1, inf},
        {"beyond memory", 1, 44100, 1.0f, 1.0e6, 440.0f},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(CreateToneWave(c.channels, c.rate, c.gain, c.seconds, c.hz)) << c.name;
        if (c.channels >= 1 && c.channels <= 64) {
            EXPECT_TRUE(GenerateTone(c.rate, c.gain, c.seconds, c.hz).isEmpty()) << c.name;
        }
    }
}

TEST(ToneGenerator, DocumentCarriesTheToneOnEveryChannel)
{
    const struct
    {
        int32_t channels;
        int32_t rate;
        float gain;
        double seconds;
        float hz;
    } cases[] = {
        {1, 44100, 0.5f, 0.5, 1000.0f},
        {2, 48000, 0.25f, 0.25, 0.0f},
        {6, 32000, 1.0f, 0.1, 3000.0f},
        {2, 44100, 1.0f, 0.0, 440.0f}, // an empty file
    };
    for (const auto& c : cases) {
        TRetainPtr<TWave> wave = CreateToneWave(c.channels, c.rate, c.gain, c.seconds, c.hz);
        ASSERT_TRUE(wave) << c.channels;
        const TRetainPtr<TWaveModel> version = wave->currentModel();
        const int64_t frames = std::llround(c.seconds * c.rate);
        EXPECT_EQ(version->length(), frames);
        EXPECT_EQ(version->audioFormat.sampleRate, c.rate);
        EXPECT_EQ(version->audioFormat.sampleFormat, kFormatFloat64);
        EXPECT_EQ(version->audioFormat.channelLayout.channelCount, c.channels);

        if (frames == 0)
            continue;
        TSampleBuffer<double> buffer;
        ReadVersionRange(version, TAudioRange({0, frames - 1}), &buffer, kStereoLeftRight);
        ASSERT_EQ(buffer.channelCount(), c.channels);
        const QByteArray tone = GenerateTone(c.rate, c.gain, c.seconds, c.hz);
        for (int32_t channel = 0; channel < c.channels; ++channel) {
            for (int64_t n = 0; n < frames; ++n)
                ASSERT_EQ(buffer.channel(channel)[n], ToneTestSample(tone, n)) << "channel " << channel << " frame " << n;
        }
    }
}

TEST(ToneGenerator, PitchOfTheToneIsItsFrequency)
{
    TRetainPtr<TWave> wave = CreateToneWave(2, 44100, 0.7f, 1.0, 0.0f);
    ASSERT_TRUE(wave);
    EXPECT_NEAR(DetectPitch(*wave, {0, 44099}, kStereoLeftRight), 220.0, 0.7);
}

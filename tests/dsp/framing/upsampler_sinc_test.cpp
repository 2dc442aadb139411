#include "dsp/framing/fir_filter.h"
#include "dsp/framing/upsampler_sinc.h"

#include "tests/dsp/test_signals.h"
#include "tests/support/real_time_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Halvorn::DSP::Fir;
using Halvorn::DSP::UpsamplerSinc;

std::vector<float> Noise(int n)
{
    std::vector<float> values(static_cast<std::size_t>(n));
    uint32_t state = 12345;
    for (float& v : values) {
        state = state * 1664525u + 1013904223u;
        v = float(int32_t(state >> 8) - (1 << 23)) / float(1 << 23);
    }
    return values;
}

TEST(UpsamplerSinc, KernelLengthCentreAndZerosFollowTheFactor)
{
    struct TCase
    {
        float factor;
        int taps;
        int centre;
        int firLatency;
    };
    const TCase cases[] = {{4.0f, 81, 40, 41}, {2.0f, 41, 20, 21}, {1.0f, 21, 10, 11}, {25.0f, 501, 250, 251}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.factor);
        UpsamplerSinc upsampler(48000.0, 256, c.factor);
        ASSERT_FALSE(upsampler.activate());
        EXPECT_EQ(upsampler.tapCount(), c.taps);
        EXPECT_EQ(upsampler.centre(), c.centre);
        ASSERT_NE(upsampler.fir(), nullptr);
        EXPECT_EQ(upsampler.fir()->getLatency(), c.firLatency);
        EXPECT_EQ(upsampler.getLatency(), 0);
        const float* kernel = upsampler.kernel();
        EXPECT_EQ(kernel[c.centre], 1.0f);
        for (int k = 1; k <= c.centre; ++k) {
            EXPECT_EQ(kernel[c.centre + k], kernel[c.centre - k]) << k;
            if (k % int(c.factor) == 0) {
                EXPECT_NEAR(kernel[c.centre + k], 0.0f, 1e-6f) << k;
            }
        }
    }
}

TEST(UpsamplerSinc, FactorsOutsideOneToTwentyFiveAreRefused)
{
    for (float factor : {0.5f, 26.0f, 100.0f}) {
        SCOPED_TRACE(factor);
        UpsamplerSinc upsampler(48000.0, 64, factor);
        EXPECT_TRUE(upsampler.activate());
        std::vector<float> in(64, 0.5f), out(64 * 100, 7.0f);
        upsampler.upsample(in.data(), out.data(), 64);
        EXPECT_EQ(out, std::vector<float>(64 * 100, 7.0f)); // nothing written
        EXPECT_EQ(upsampler.upsampleToInternal(in.data(), 64), nullptr);
    }
}

TEST(UpsamplerSinc, AcceptsOnlyOneChannel)
{
    UpsamplerSinc upsampler(48000.0, 64, 4.0f);
    EXPECT_EQ(upsampler.setChannelCount(1, 1), 0);
    EXPECT_EQ(upsampler.setChannelCount(2, 2), 1);
    EXPECT_EQ(upsampler.setChannelCount(1, 2), 1);
}

// The whole-factor path skips the products with stuffed zeros; it must give
// exactly what the FIR gives on the zero-stuffed signal.
TEST(UpsamplerSinc, EqualsTheFirOverTheZeroStuffedSignal)
{
    const int n = 300;
    const std::vector<float> input = Noise(n);
    UpsamplerSinc upsampler(44100.0, 128, 4.0f);
    ASSERT_FALSE(upsampler.activate());
    std::vector<float> fast(std::size_t(n) * 4);
    upsampler.upsample(input.data(), fast.data(), n);

    std::vector<float> stuffed(std::size_t(n) * 4, 0.0f);
    for (int i = 0; i < n; ++i)
        stuffed[std::size_t(i) * 4] = input[std::size_t(i)];
    Fir fir(4 * 44100.0f, 512, upsampler.tapCount(), upsampler.kernel());
    std::vector<float> direct(stuffed.size());
    fir.filter(stuffed.data(), direct.data(), int32_t(stuffed.size()));
    EXPECT_EQ(std::memcmp(fast.data(), direct.data(), fast.size() * sizeof(float)), 0);
}

TEST(UpsamplerSinc, SplitCallsGiveTheSameOutputAsOneCall)
{
    const std::vector<float> input = Noise(200);
    for (float factor : {4.0f, 3.0f}) {
        SCOPED_TRACE(factor);
        // The maximum block is 64: the single call of 200 is split inside.
        UpsamplerSinc whole(48000.0, 64, factor), split(48000.0, 64, factor);
        ASSERT_FALSE(whole.activate());
        ASSERT_FALSE(split.activate());
        const int produced = int(200 * factor);
        std::vector<float> a(static_cast<std::size_t>(produced)), b(static_cast<std::size_t>(produced));
        whole.upsample(input.data(), a.data(), 200);
        for (int i = 0; i < 200; i += 20)
            split.upsample(input.data() + i, b.data() + int(i * factor), 20);
        EXPECT_EQ(std::memcmp(a.data(), b.data(), std::size_t(produced) * sizeof(float)), 0);
    }
}

TEST(UpsamplerSinc, InputSamplesComeBackAtTheKernelCentre)
{
    const std::vector<float> input = Noise(100);
    UpsamplerSinc upsampler(48000.0, 128, 4.0f);
    ASSERT_FALSE(upsampler.activate());
    std::vector<float> out(400);
    upsampler.upsample(input.data(), out.data(), 100);
    for (int k = 0; k + 10 < 100; ++k)
        EXPECT_NEAR(out[std::size_t(4 * k + 40)], input[std::size_t(k)], 2e-5f) << k;

    upsampler.reset();
    std::vector<float> again(400);
    upsampler.upsample(input.data(), again.data(), 100);
    EXPECT_EQ(again, out);
}

TEST(UpsamplerSinc, UpsamplesWithoutAllocatingOrLocking)
{
    UpsamplerSinc upsampler(48000.0, 512, 4.0f);
    ASSERT_FALSE(upsampler.activate());
    const std::vector<float> input = Noise(2000);
    std::vector<float> out(8000);
    const float taps[5] = {0.1f, 0.2f, 0.4f, 0.2f, 0.1f};
    Fir fir(48000.0f, 256, 5, taps);
    ExpectRealTime([&] {
        upsampler.upsample(input.data(), out.data(), 2000);
        upsampler.upsampleToInternal(input.data(), 512);
        fir.filter(input.data(), out.data(), 2000);
    });
}

TEST(Fir, MissingTapsFilterToZeroAndTooManyTapsLeaveNoFilter)
{
    std::vector<float> in = Noise(50), out(50, 3.0f);
    Fir silent(48000.0f, 64, 8, nullptr);
    EXPECT_TRUE(silent.hasFilter());
    silent.filter(in.data(), out.data(), 50);
    EXPECT_EQ(out, std::vector<float>(50, 0.0f));

    std::vector<float> taps(513, 0.1f);
    Fir tooLong(48000.0f, 64, 513, taps.data());
    EXPECT_FALSE(tooLong.hasFilter());
    std::fill(out.begin(), out.end(), 3.0f);
    tooLong.filter(in.data(), out.data(), 50);
    EXPECT_EQ(out, std::vector<float>(50, 3.0f));
}

TEST(Fir, DelayLineRunsOnAcrossCallsAndResetClearsIt)
{
    const float taps[3] = {0.5f, 0.25f, 0.125f};
    Fir fir(48000.0f, 4, 3, taps);
    const float in[6] = {1, 2, 3, 4, 5, 6};
    float out[6];
    fir.filter(in, out, 2);
    fir.filter(in + 2, out + 2, 4); // longer than the maximum block: in pieces
    const float expected[6] = {0.5f, 1.25f, 2.125f, 3.0f, 3.875f, 4.75f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
    fir.setEnabled(true); // always resets
    fir.filter(in, out, 1);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
}

} // namespace

#include "source/audio_process/mix_processor.h"

#include "source/wave/wave.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"
#include "tests/source/audio_process/process_test_documents.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ProcessTestDocuments;

namespace {

// Exact in float; different from RampSample on every channel.
float MixTestSourceSample(int64_t frame, int32_t channel)
{
    return 0.125f - float(frame % 50) / 256.0f + float(channel) / 4.0f;
}

} // namespace

TEST(MixProcessor, WeightedSumWithExactSamples)
{
    constexpr int64_t kDestinationFrames = 6000;
    const struct
    {
        const char* name;
        float destinationGain;
        float sourceGain;
        int32_t destinationChannels;
        int32_t sourceChannels;
        uint64_t mask;
        int64_t position;
        int64_t sourceFrames;
    } cases[] = {
        {"sum", 1.0f, 1.0f, 2, 2, 0b11, 100, 300},
        {"destination replaced by the scaled source", 0.0f, 0.5f, 2, 2, 0b11, 0, 300},
        {"both inverted", -1.0f, -1.0f, 2, 2, 0b11, 10, 300},
        {"mono source feeds every channel", 1.0f, 2.0f, 2, 1, 0b11, 10, 300},
        {"source channels repeat over three", 1.0f, 1.0f, 3, 2, 0b111, 10, 300},
        {"extra source channels unused", 0.5f, 1.0f, 2, 4, 0b11, 10, 300},
        {"second channel only takes the first source channel", 1.0f, 1.0f, 2, 2, 0b10, 10, 300},
        {"source read on across blocks", 1.0f, -0.5f, 2, 2, 0b11, 500, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> destination = MakeWave(c.destinationChannels, kDestinationFrames, RampSample);
        const TRetainPtr<TWave> source = MakeWave(c.sourceChannels, c.sourceFrames, MixTestSourceSample);
        const std::vector<std::vector<double>> before = Samples(*destination);
        const TAudioRange mixed =
            MixClipboardIntoWave(nullptr, *destination, {c.position, c.mask}, c.destinationGain,
                                 source->currentModel(), TAudioRange({0, c.sourceFrames - 1}), c.sourceGain);
        EXPECT_EQ(mixed, TAudioRange({c.position, c.position + c.sourceFrames - 1}, c.mask));

        const std::vector<std::vector<double>> after = Samples(*destination);
        ASSERT_EQ(after[0].size(), size_t(kDestinationFrames));
        int32_t blockChannel = 0;
        for (int32_t ch = 0; ch < c.destinationChannels; ++ch) {
            const bool masked = (c.mask >> ch) & 1;
            for (int64_t f = 0; f < kDestinationFrames; ++f) {
                const double d = before[size_t(ch)][size_t(f)];
                double expected = d;
                if (masked && f >= c.position && f < c.position + c.sourceFrames) {
                    const int32_t sourceChannel = blockChannel % c.sourceChannels;
                    expected = double(c.sourceGain) * MixTestSourceSample(f - c.position, sourceChannel) +
                               double(c.destinationGain) * d;
                }
                ASSERT_EQ(after[size_t(ch)][size_t(f)], expected) << "channel " << ch << " frame " << f;
            }
            if (masked)
                ++blockChannel;
        }
    }
}

TEST(MixProcessor, IdenticalAudioInvertedCancelsToSilence)
{
    const TRetainPtr<TWave> destination = MakeWave(2, 3000, RampSample);
    const TRetainPtr<TWave> source = MakeWave(2, 3000, RampSample);
    ASSERT_FALSE(MixClipboardIntoWave(nullptr, *destination, {0, 0b11}, 1.0f, source->currentModel(),
                                      TAudioRange({0, 2999}), -1.0f)
                     .isEmpty());
    for (const std::vector<double>& channel : Samples(*destination)) {
        for (const double sample : channel)
            ASSERT_EQ(sample, 0.0);
    }
}

TEST(MixProcessor, FramesPastTheSourceEndMixSilence)
{
    // A source range that does not start at 0 still reads from frame 0: the
    // frames beyond the source's end add nothing.
    const TRetainPtr<TWave> destination = MakeWave(1, 100, RampSample);
    const TRetainPtr<TWave> source = MakeWave(1, 10, MixTestSourceSample);
    const std::vector<double> before = Samples(*destination)[0];
    const TAudioRange mixed = MixClipboardIntoWave(nullptr, *destination, {20, 0}, 1.0f, source->currentModel(),
                                                   TAudioRange({5, 19}), 1.0f);
    EXPECT_EQ(mixed.range(), TAudioRange::TRange(20, 34));
    const std::vector<double> after = Samples(*destination)[0];
    for (int64_t f = 20; f < 30; ++f)
        EXPECT_EQ(after[size_t(f)], before[size_t(f)] + MixTestSourceSample(f - 20, 0)) << f;
    for (int64_t f = 30; f < 35; ++f)
        EXPECT_EQ(after[size_t(f)], before[size_t(f)]) << f;
}

TEST(MixProcessor, CallersTransactionMakesOneUndoStep)
{
    const TRetainPtr<TWave> destination = MakeWave(2, 2000, RampSample);
    const TRetainPtr<TWave> source = MakeWave(2, 500, MixTestSourceSample);
    const std::vector<std::vector<double>> before = Samples(*destination);
    const size_t steps = destination->versionManager().history().size();
    {
        TScopedWaveTransaction transaction(*destination, WaveKinds::kAudioMixedIn);
        ASSERT_FALSE(MixClipboardIntoWave(nullptr, *destination, {1000, 0b11}, 0.5f, source->currentModel(),
                                          TAudioRange({0, 499}), 0.5f)
                         .isEmpty());
    }
    EXPECT_EQ(destination->versionManager().history().size(), steps + 1);
    EXPECT_EQ(UndoTexts(*destination).back(), QStringLiteral("Audio Mixed-in"));
    EXPECT_NE(Samples(*destination), before);
    ASSERT_TRUE(destination->versionManager().undo());
    EXPECT_EQ(Samples(*destination), before);
}

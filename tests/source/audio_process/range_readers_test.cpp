#include "source/audio_process/range_readers.h"

#include "source/audio_process/range_read_write.h"
#include "source/wave/wave.h"
#include "source/wave/wave_version_manager.h"
#include "tests/source/audio_process/process_test_documents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ProcessTestDocuments;

namespace {

// Channel 0 alternates -0.5 and 0.25, channel 1 is the ramp.
float RangeReadersSample(int64_t frame, int32_t channel)
{
    if (channel == 0)
        return frame % 2 == 0 ? -0.5f : 0.25f;
    return RampSample(frame, channel);
}

} // namespace

TEST(RangeReaders, BuffersTakeTheMaskOrMidSideAndReadSilenceOutsideTheFile)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 10000, RampSample);
    const std::vector<std::vector<double>> samples = Samples(*wave);
    struct
    {
        const char* name;
        int64_t first, last;
        uint64_t mask;
        int32_t mode;
        int32_t channels;
    } const cases[] = {
        {"right channel alone", 100, 199, 0b10, kStereoLeftRight, 1},
        {"mask 0 is every channel", 0, 4095, 0, kStereoLeftRight, 2},
        {"one channel in mid/side gives both", 5000, 9999, 0b01, kStereoMidSide, 2},
        {"one block and one frame", 4000, 8096, 0b11, kStereoLeftRight, 2},
        {"past the end", 9990, 10009, 0b11, kStereoLeftRight, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TAudioRange range({c.first, c.last}, c.mask);
        TSampleBuffer<float> plain;
        TSampleBuffer<float> withMode;
        TSampleBuffer<double> wide;
        if (c.mode == kStereoLeftRight) {
            ASSERT_TRUE(ReadWaveRangeFloat(*wave, range, plain));
            EXPECT_EQ(plain.channelCount(), c.channels);
        }
        ASSERT_TRUE(ReadWaveRangeFloatEx(*wave, range, withMode, c.mode));
        ASSERT_TRUE(ReadWaveRangeDouble(*wave, range, wide, c.mode));
        ASSERT_EQ(withMode.channelCount(), c.channels);
        ASSERT_EQ(wide.channelCount(), c.channels);
        ASSERT_EQ(withMode.length(), c.last - c.first + 1);
        ASSERT_EQ(wide.length(), c.last - c.first + 1);

        const int32_t firstChannel = c.mask == 0b10 ? 1 : 0;
        for (int64_t f = c.first; f <= c.last; ++f) {
            const int64_t i = f - c.first;
            for (int32_t k = 0; k < c.channels; ++k) {
                double expected = 0.0;
                if (f < wave->length()) {
                    if (c.mode == kStereoMidSide) {
                        const double l = samples[0][size_t(f)];
                        const double r = samples[1][size_t(f)];
                        expected = k == 0 ? (l + r) / 2 : (l - r) / 2;
                    } else {
                        expected = samples[size_t(firstChannel + k)][size_t(f)];
                    }
                }
                ASSERT_EQ(withMode.channel(k)[i], float(expected)) << "frame " << f << " channel " << k;
                ASSERT_EQ(wide.channel(k)[i], expected) << "frame " << f << " channel " << k;
                if (c.mode == kStereoLeftRight) {
                    ASSERT_EQ(plain.channel(k)[i], float(expected)) << "frame " << f << " channel " << k;
                }
            }
        }
    }
}

TEST(RangeReaders, MinimumLengthMessageNamesOneHundredMilliseconds)
{
    EXPECT_EQ(MinimumLengthMessage(), QStringLiteral("This process must be applied to at least 100 milliseconds of audio."));
}

TEST(RangeReaders, ProcessTestWritesMagnitudesAsOneUndoableStep)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 9000, RangeReadersSample);
    const std::vector<std::vector<double>> before = Samples(*wave);
    const size_t steps = wave->versionManager().history().size();
    wave->setSelectedRange({1000, 5999}, 0b11, BUserAction(false));

    ASSERT_TRUE(RunProcessTest(nullptr, *wave, kStereoLeftRight));

    const std::vector<std::vector<double>> after = Samples(*wave);
    EXPECT_EQ(wave->length(), 9000);
    EXPECT_EQ(wave->versionManager().history().size(), steps + 1);
    EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Process Test"));
    for (int64_t f = 0; f < 9000; ++f) {
        const bool inside = f >= 1000 && f <= 5999;
        for (int32_t c = 0; c < 2; ++c) {
            const double old = before[size_t(c)][size_t(f)];
            ASSERT_EQ(after[size_t(c)][size_t(f)], inside ? std::abs(old) : old) << "frame " << f << " channel " << c;
        }
    }
    EXPECT_EQ(after[0][1000], 0.5) << "-0.5 turns into 0.5";

    ASSERT_TRUE(wave->versionManager().undo());
    EXPECT_EQ(Samples(*wave), before);
}

#include "source/audio_process/swap_channels.h"

#include "source/audio_objects/selection_ranges.h"
#include "source/wave/wave.h"
#include "source/wave/wave_version_manager.h"
#include "tests/source/audio_process/process_test_documents.h"

#include "audio_types/channel_groups.h"
#include "audio_types/layout_registry.h"
#include "lib.qtx/source/documents/document.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ProcessTestDocuments;

namespace {

class SwapChannels : public ::testing::Test
{
protected:
    void SetUp() override { BuildLayoutRegistry(); } // the channel groups of the pair check
};

} // namespace

TEST_F(SwapChannels, WholeStereoFileSwapsAndSwapsBackOneStepEach)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 5000, RampSample);
    const auto before = Samples(*wave);
    const size_t steps = wave->versionManager().history().size();
    SwapStereoChannels(*wave);

    EXPECT_EQ(wave->versionManager().history().size(), steps + 1);
    EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Stereo Channels Swapped"));
    const auto swapped = Samples(*wave);
    EXPECT_EQ(swapped[0], before[1]);
    EXPECT_EQ(swapped[1], before[0]);

    SwapStereoChannels(*wave);
    EXPECT_EQ(wave->versionManager().history().size(), steps + 2);
    EXPECT_EQ(Samples(*wave), before);

    ASSERT_TRUE(wave->versionManager().undo());
    EXPECT_EQ(Samples(*wave), swapped);
    ASSERT_TRUE(wave->versionManager().undo());
    EXPECT_EQ(Samples(*wave), before);
    ASSERT_TRUE(wave->versionManager().redo());
    EXPECT_EQ(Samples(*wave), swapped);
}

TEST_F(SwapChannels, PartOfTheFileIsSwappedAndSelected)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 3000, RampSample);
    const auto before = Samples(*wave);
    SwapChannelsInRange(*wave, TAudioRange({1000, 1999}, 0b11));

    EXPECT_EQ(wave->length(), 3000);
    const auto after = Samples(*wave);
    for (int64_t f = 0; f < 3000; ++f) {
        const bool inside = f >= 1000 && f <= 1999;
        ASSERT_EQ(after[0][size_t(f)], before[inside ? 1 : 0][size_t(f)]) << f;
        ASSERT_EQ(after[1][size_t(f)], before[inside ? 0 : 1][size_t(f)]) << f;
    }
    EXPECT_EQ(SelectedRange(*wave), TAudioRange({1000, 1999}, 0b11));
}

TEST_F(SwapChannels, RefusedRangesChangeNothing)
{
    const struct
    {
        const char* name;
        int32_t channels;
        TAudioRange range;
        bool busy;
    } cases[] = {
        {"mono file", 1, TAudioRange({0, 999}, 0b1), false},
        {"only the left channel", 2, TAudioRange({0, 999}, 0b01), false},
        {"empty range", 2, TAudioRange({500, 499}, 0b11), false},
        {"beyond the end", 2, TAudioRange({1000, 1999}, 0b11), false},
        {"busy document", 2, TAudioRange({0, 999}, 0b11), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = MakeWave(c.channels, 1000, RampSample);
        const auto before = Samples(*wave);
        const size_t steps = wave->versionManager().history().size();
        {
            const TDocumentLocker locker(c.busy ? wave.get() : nullptr);
            SwapChannelsInRange(*wave, c.range);
        }
        EXPECT_EQ(Samples(*wave), before);
        EXPECT_EQ(wave->versionManager().history().size(), steps);
    }
}

TEST_F(SwapChannels, SecondPairOfAQuadroFileSwapsItsOwnChannels)
{
    const TRetainPtr<TWave> wave =
        TWave::createFromMemory(nullptr, MakeFrames(4, 1000, RampSample),
                                TSamplePattern(kFormatFloat32, TChannelLayout(kLayoutQuadro), 44100), BUntitledCopy(true));
    ASSERT_TRUE(IsStereoPairSelection(wave->audioFormat().channelLayout.layout, 0b1100));
    const auto before = Samples(*wave);
    SwapChannelsInRange(*wave, TAudioRange({0, 999}, 0b1100));
    const auto after = Samples(*wave);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2], before[3]);
    EXPECT_EQ(after[3], before[2]);
}

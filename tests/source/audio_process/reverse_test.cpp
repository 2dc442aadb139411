#include "source/audio_process/reverse.h"

#include "source/markers/marker.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave.h"
#include "source/wave/wave_version_manager.h"
#include "tests/source/audio_process/process_test_documents.h"
#include "tests/support/modal_script.h"

#include "foundation/files/memory_file.h"
#include "lib.qtx/source/documents/document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

using namespace ProcessTestDocuments;

namespace {

std::vector<double> ReverseExpected(const std::vector<double>& before, int64_t first, int64_t last)
{
    std::vector<double> expected = before;
    std::reverse(expected.begin() + first, expected.begin() + last + 1);
    return expected;
}

// 64-bit values that 32-bit float cannot hold.
TRetainPtr<TWave> ReverseWave64(int32_t channels, int64_t frames)
{
    auto memory = std::make_unique<TMemoryFile>(int(frames * channels * int64_t(sizeof(double))));
    double* out = reinterpret_cast<double*>(memory->bytes.data());
    for (int64_t f = 0; f < frames; ++f) {
        for (int32_t c = 0; c < channels; ++c)
            *out++ = 0.1 + double(f) * 1e-7 + double(c) * 1e-9;
    }
    return TWave::createFromMemory(nullptr, std::move(memory), TSamplePattern(kFormatFloat64, channels, 48000),
                                   BUntitledCopy(true));
}

} // namespace

TEST(Reverse, RangeOverSeveralBlocksIsReversedUndoneAndRedone)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 80000, RampSample);
    for (const int64_t position : {5, 40000, 79000})
        wave->writableMarkers().insertMarker(new TMarker({}, {}, position, kMarkerGeneric, 0, 0));
    const auto before = Samples(*wave);
    const size_t steps = wave->versionManager().history().size();
    ReverseWaveRange(nullptr, *wave, TAudioRange({10, 70009}, 0b11));

    EXPECT_EQ(wave->versionManager().history().size(), steps + 1);
    EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Audio Reversed"));
    EXPECT_EQ(wave->length(), 80000);
    const auto after = Samples(*wave);
    for (int32_t ch = 0; ch < 2; ++ch)
        EXPECT_EQ(after[size_t(ch)], ReverseExpected(before[size_t(ch)], 10, 70009)) << "channel " << ch;
    std::vector<int64_t> markers;
    for (const TRetainPtr<TMarker>& marker : wave->rawMarkers()->markers())
        markers.push_back(marker->position());
    EXPECT_EQ(markers, (std::vector<int64_t>{5, 40000, 79000}));

    ASSERT_TRUE(wave->versionManager().undo());
    EXPECT_EQ(Samples(*wave), before);
    ASSERT_TRUE(wave->versionManager().redo());
    EXPECT_EQ(Samples(*wave), after);
}

TEST(Reverse, SixtyFourBitDataKeepsItsPrecision)
{
    const TRetainPtr<TWave> wave = ReverseWave64(1, 5000);
    const auto before = Samples(*wave);
    ASSERT_NE(double(float(before[0][1])), before[0][1]) << "the fixture must need 64 bits";
    ReverseWaveRange(nullptr, *wave, TAudioRange({100, 4099}, uint64_t(0)));
    EXPECT_EQ(Samples(*wave)[0], ReverseExpected(before[0], 100, 4099));
    ReverseWaveRange(nullptr, *wave, TAudioRange({100, 4099}, uint64_t(0)));
    EXPECT_EQ(Samples(*wave), before);
}

TEST(Reverse, OnlyTheSecondChannelOfTheMask)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 3000, RampSample);
    const auto before = Samples(*wave);
    ReverseWaveRange(nullptr, *wave, TAudioRange({0, 2999}, 0b10));
    const auto after = Samples(*wave);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], ReverseExpected(before[1], 0, 2999));
}

TEST(Reverse, OneFrameEmptyRangeAndBusyDocumentChangeNothing)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 1000, RampSample);
    const auto before = Samples(*wave);
    const size_t steps = wave->versionManager().history().size();
    ReverseWaveRange(nullptr, *wave, TAudioRange({500, 500}, 0b11));
    ReverseWaveRange(nullptr, *wave, TAudioRange({500, 499}, 0b11));
    {
        const TDocumentLocker locker(wave.get());
        ReverseWaveRange(nullptr, *wave, TAudioRange({0, 999}, 0b11));
    }
    EXPECT_EQ(Samples(*wave), before);
    EXPECT_EQ(wave->versionManager().history().size(), steps);
}

TEST(Reverse, RangeBeyondTheEndReversesOnlyTheFilesFrames)
{
    const TRetainPtr<TWave> wave = MakeWave(1, 1000, RampSample);
    const auto before = Samples(*wave);
    ReverseWaveRange(nullptr, *wave, TAudioRange({900, 1199}, uint64_t(0)));
    EXPECT_EQ(wave->length(), 1000);
    EXPECT_EQ(Samples(*wave)[0], ReverseExpected(before[0], 900, 999));
}

TEST(Reverse, FileOfFourChannelsIsRefused)
{
    const TRetainPtr<TWave> wave = MakeWave(4, 1000, RampSample);
    const auto before = Samples(*wave);
    const size_t steps = wave->versionManager().history().size();
    TModalScript script({TModalScript::button(QMessageBox::Ok)});
    ReverseWaveRange(nullptr, *wave, TAudioRange({0, 999}, 0b11));
    ASSERT_EQ(script.shown(), 1);
    EXPECT_EQ(script.texts.front(),
              QStringLiteral("This option is only available for selection ranges in mono and stereo channels."));
    EXPECT_EQ(Samples(*wave), before);
    EXPECT_EQ(wave->versionManager().history().size(), steps);
}

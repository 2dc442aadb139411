#include "source/audio_process/invert_mute.h"

#include "source/audio_engine/fade_curves.h"
#include "source/audio_objects/selection_ranges.h"
#include "source/audio_process/range_read_write.h"
#include "source/markers/marker.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"
#include "tests/source/audio_process/process_test_documents.h"

#include "audio_types/layout_registry.h"
#include "foundation/files/memory_file.h"
#include "lib.qtx/source/documents/document.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

using namespace ProcessTestDocuments;

namespace {

// A document of the format holding the values (one value list per channel)
// as the format stores them.
TRetainPtr<TWave> InvertMuteWaveOfFormat(int32_t format, const std::vector<std::vector<double>>& channels)
{
    const TSamplePattern pattern(format, int32_t(channels.size()), 44100);
    const int32_t bytes = StoredSampleBytes(format);
    const int64_t frames = int64_t(channels.front().size());
    auto memory = std::make_unique<TMemoryFile>(int(frames * int64_t(channels.size()) * bytes));
    for (int64_t f = 0; f < frames; ++f) {
        for (size_t c = 0; c < channels.size(); ++c)
            StoreSampleInFormat(memory->bytes.data(), int32_t(f * int64_t(channels.size()) + int64_t(c)), 1, format,
                                channels[c][size_t(f)]);
    }
    return TWave::createFromMemory(nullptr, std::move(memory), pattern, BUntitledCopy(true));
}

std::vector<std::vector<uint64_t>> InvertMuteBits(const TWave& wave)
{
    std::vector<std::vector<uint64_t>> bits;
    for (const std::vector<double>& channel : Samples(wave)) {
        bits.emplace_back();
        for (const double sample : channel)
            bits.back().push_back(std::bit_cast<uint64_t>(sample));
    }
    return bits;
}

// One undo step of its own, so that undoing a later edit keeps them.
void InvertMuteAddMarkers(TWave& wave, const std::vector<int64_t>& positions)
{
    TScopedWaveTransaction transaction(wave, WaveKinds::kMarkersAdded);
    for (const int64_t position : positions)
        wave.writableMarkers().insertMarker(new TMarker({}, {}, position, kMarkerGeneric, 0, 0));
}

std::vector<int64_t> InvertMuteMarkerPositions(const TWave& wave)
{
    std::vector<int64_t> positions;
    for (const TRetainPtr<TMarker>& marker : wave.rawMarkers()->markers())
        positions.push_back(marker->position());
    return positions;
}

int64_t InvertMuteChannelLength(const TWave& wave, int32_t channel)
{
    const TAudioSegmentList::Ptr list = ChannelList(wave.currentModel()->channelLists, channel);
    return list ? list->length() : 0;
}

// Non-zero everywhere, so silence and fades stand out.
float InvertMuteSample(int64_t frame, int32_t channel)
{
    return 0.5f + float(frame % 256) / 1024.0f - float(channel) / 4.0f;
}

class InvertMute : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildLayoutRegistry();
        m_preferences = Wave::Preferences();
    }
    void TearDown() override { Wave::Preferences() = m_preferences; }

    Wave::TPreferences m_preferences;
};

} // namespace

TEST_F(InvertMute, InvertingTwiceGivesBackEverySampleBitForBitInEveryFormat)
{
    const double tiny = 1.0 / 32768.0;
    // Full-scale negative has no positive twin in the integer formats: the
    // result must not wrap or clamp on the way.
    const std::vector<double> common{-1.0, 1.0 - tiny, 0.0, 0.5, -0.25, tiny, -tiny, 0.75};
    const struct
    {
        const char* name;
        int32_t format;
        std::vector<double> extra;
    } cases[] = {
        {"8-bit unsigned", kFormatUInt8, {}},
        {"16-bit", kFormatInt16, {}},
        {"16-bit big-endian", kFormatInt16BigEndian, {}},
        {"24-bit", kFormatInt24, {1.0 / 8388608.0}},
        {"32-bit integer", kFormatInt32, {-1.0 / 2147483648.0, 0.123456789}},
        {"32-bit float", kFormatFloat32, {-0.0, 1.5, std::numeric_limits<double>::quiet_NaN(), 1e-30}},
        {"64-bit float", kFormatFloat64, {-0.0, 0.1, 1e-300, -std::numeric_limits<double>::quiet_NaN()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> values = common;
        values.insert(values.end(), c.extra.begin(), c.extra.end());
        std::vector<double> second = values;
        std::reverse(second.begin(), second.end());
        const TRetainPtr<TWave> wave = InvertMuteWaveOfFormat(c.format, {values, second});
        ASSERT_TRUE(wave);
        const auto before = InvertMuteBits(*wave);
        const TAudioRange whole({0, int64_t(values.size()) - 1}, 0b11);

        InvertPhase(nullptr, *wave, whole, 0);
        const auto once = InvertMuteBits(*wave);
        for (size_t ch = 0; ch < before.size(); ++ch) {
            for (size_t f = 0; f < before[ch].size(); ++f)
                EXPECT_EQ(once[ch][f], before[ch][f] ^ (uint64_t(1) << 63)) << "channel " << ch << " frame " << f;
        }
        InvertPhase(nullptr, *wave, whole, 0);
        EXPECT_EQ(InvertMuteBits(*wave), before);
    }
}

TEST_F(InvertMute, InversionIsOneUndoStepOnTheRangeOnly)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 6000, InvertMuteSample);
    const auto before = Samples(*wave);
    const size_t steps = wave->versionManager().history().size();
    InvertPhase(nullptr, *wave, TAudioRange({1000, 4999}, 0b10), 0);

    EXPECT_EQ(wave->versionManager().history().size(), steps + 1);
    EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Phase Inverted"));
    const auto after = Samples(*wave);
    EXPECT_EQ(after[0], before[0]);
    for (int64_t f = 0; f < 6000; ++f) {
        const bool inside = f >= 1000 && f <= 4999;
        ASSERT_EQ(after[1][size_t(f)], inside ? -before[1][size_t(f)] : before[1][size_t(f)]) << f;
    }
    ASSERT_TRUE(wave->versionManager().undo());
    EXPECT_EQ(Samples(*wave), before);
    ASSERT_TRUE(wave->versionManager().redo());
    EXPECT_EQ(Samples(*wave), after);
}

TEST_F(InvertMute, PlainMuteSilencesOneChannelWithOneSegmentAndKeepsMarkers)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 1000, InvertMuteSample);
    InvertMuteAddMarkers(*wave, {50, 150, 500});
    wave->setSelectedRange({100, 199}, 0b01, BUserAction(false));
    const auto before = Samples(*wave);
    MuteRange(nullptr, *wave, 0);

    EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Audio Muted"));
    EXPECT_EQ(wave->length(), 1000);
    const auto after = Samples(*wave);
    EXPECT_EQ(after[1], before[1]);
    for (int64_t f = 0; f < 1000; ++f) {
        const bool inside = f >= 100 && f <= 199;
        ASSERT_EQ(after[0][size_t(f)], inside ? 0.0 : before[0][size_t(f)]) << f;
    }
    int32_t silences = 0;
    const TAudioSegmentList::Ptr list = ChannelList(wave->currentModel()->channelLists, 0);
    for (const AAudioFileSegment* segment = list->first(); segment; segment = segment->next) {
        if (!segment->source) {
            ++silences;
            EXPECT_EQ(segment->position, 100);
            EXPECT_EQ(segment->length, 100);
        }
    }
    EXPECT_EQ(silences, 1);
    EXPECT_EQ(InvertMuteMarkerPositions(*wave), (std::vector<int64_t>{50, 150, 500}));
    ASSERT_TRUE(wave->versionManager().undo());
    EXPECT_EQ(Samples(*wave), before);
}

TEST_F(InvertMute, MuteAtTheEndOfEveryChannelKeepsTheLength)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 1000, InvertMuteSample);
    wave->setSelectedRange({900, 999}, 0b11, BUserAction(false));
    MuteRange(nullptr, *wave, 0);
    EXPECT_EQ(wave->length(), 1000);
    EXPECT_EQ(InvertMuteChannelLength(*wave, 1), 1000);
    EXPECT_EQ(Samples(*wave)[1][950], 0.0);
}

TEST_F(InvertMute, EmptyProcessRangeMutesNothing)
{
    const TRetainPtr<TWave> wave = MakeWave(1, 500, InvertMuteSample);
    // The preference's own query, as its settings group installs it.
    SetProcessAllIfNoSelectionQuery([] { return Wave::Preferences().processAllIfNoSelection; });
    Wave::Preferences().processAllIfNoSelection = false;
    const size_t steps = wave->versionManager().history().size();
    MuteRange(nullptr, *wave, 0);
    MuteRangeCrossfaded(nullptr, *wave, 0);
    EXPECT_EQ(wave->versionManager().history().size(), steps);
}

TEST_F(InvertMute, CrossfadedMuteFadesInsideTheRange)
{
    // 10 ms at 44100 Hz: 441 frames.
    Wave::Preferences().defFadeTimeMs = 10;
    Wave::Preferences().defFadeShape = int32_t(EFadeCurve::Sine);
    const struct
    {
        const char* name;
        std::pair<int64_t, int64_t> selection;
        int64_t head;
        int64_t tail;
    } cases[] = {
        {"long selection", {1000, 2999}, 441, 441},
        {"shorter than two fades", {1000, 1299}, 150, 150},
        {"from the first frame", {0, 1999}, 0, 441},
        {"up to the last frame", {3000, 3999}, 441, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = MakeWave(2, 4000, InvertMuteSample);
        InvertMuteAddMarkers(*wave, {500, 1100, 3500});
        wave->setSelectedRange(c.selection, 0b01, BUserAction(false));
        const auto before = Samples(*wave);
        MuteRangeCrossfaded(nullptr, *wave, 0);

        EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Audio Muted"));
        EXPECT_EQ(wave->length(), 4000);
        const auto after = Samples(*wave);
        EXPECT_EQ(after[1], before[1]);
        const auto [first, last] = c.selection;
        const int64_t end = last + 1;
        for (int64_t f = 0; f < 4000; ++f) {
            double expected = 0.0;
            const double former = before[0][size_t(f)];
            if (f < first || f > last) {
                expected = former;
            } else if (f < first + c.head) {
                expected = (1.0 - FadeCurveValue(EFadeCurve::Sine, double(f - first) / double(c.head))) * former;
            } else if (f >= end - c.tail) {
                expected = FadeCurveValue(EFadeCurve::Sine, double(f - (end - c.tail)) / double(c.tail)) * former;
            }
            ASSERT_NEAR(after[0][size_t(f)], expected, 1e-12) << "frame " << f;
        }
        EXPECT_EQ(InvertMuteMarkerPositions(*wave), (std::vector<int64_t>{500, 1100, 3500}));
        EXPECT_EQ(wave->waveEditState().selectionFirst, first);
        EXPECT_EQ(wave->waveEditState().selectionLast, last);
        ASSERT_TRUE(wave->versionManager().undo());
        EXPECT_EQ(Samples(*wave), before);
    }
}

TEST_F(InvertMute, CrossfadedMuteWithoutSelectionReplacesTheWholeFile)
{
    // Replacing "the selection" would have inserted the silence instead.
    Wave::Preferences().defFadeTimeMs = 10;
    const TRetainPtr<TWave> wave = MakeWave(2, 3000, InvertMuteSample);
    ASSERT_FALSE(wave->hasSelection());
    MuteRangeCrossfaded(nullptr, *wave, 0);

    EXPECT_EQ(wave->length(), 3000);
    EXPECT_EQ(InvertMuteChannelLength(*wave, 0), 3000);
    EXPECT_EQ(InvertMuteChannelLength(*wave, 1), 3000);
    for (const std::vector<double>& channel : Samples(*wave))
        EXPECT_EQ(channel, std::vector<double>(3000, 0.0));
}

TEST_F(InvertMute, MuteCommandFollowsTheCrossfadePreference)
{
    Wave::Preferences().defFadeTimeMs = 10;
    for (const bool crossfade : {false, true}) {
        SCOPED_TRACE(crossfade);
        Wave::Preferences().canXFadePasteOperations = crossfade;
        const TRetainPtr<TWave> wave = MakeWave(1, 4000, InvertMuteSample);
        wave->setSelectedRange({1000, 2999}, 0b1, BUserAction(false));
        const auto before = Samples(*wave);
        MuteAudioRange(nullptr, *wave, 0);
        // The first muted frame keeps the former audio only under a fade.
        EXPECT_EQ(Samples(*wave)[0][1000], crossfade ? before[0][1000] : 0.0);
        EXPECT_EQ(Samples(*wave)[0][2000], 0.0);
    }
}

TEST_F(InvertMute, MutingMidInMidSideChangesOnlyMid)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 2000, InvertMuteSample);
    wave->setSelectedRange({500, 1499}, 0b01, BUserAction(false));
    const auto before = Samples(*wave);
    MuteRange(nullptr, *wave, 1);

    EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Audio Muted"));
    const auto after = Samples(*wave);
    for (int64_t f = 0; f < 2000; ++f) {
        const double l = before[0][size_t(f)];
        const double r = before[1][size_t(f)];
        const bool inside = f >= 500 && f <= 1499;
        // Mid gone, side kept: left = side, right = -side.
        ASSERT_NEAR(after[0][size_t(f)], inside ? (l - r) / 2 : l, 1e-12) << f;
        ASSERT_NEAR(after[1][size_t(f)], inside ? (r - l) / 2 : r, 1e-12) << f;
    }
}

TEST_F(InvertMute, InsertedSilenceMovesMarkersOnlyWhenEveryChannelTakesIt)
{
    const struct
    {
        const char* name;
        uint64_t mask;
        bool equalise;
        std::vector<int64_t> markers;
        int64_t lengths[2];
    } cases[] = {
        {"both channels", 0b11, false, {100, 500, 1800}, {3000, 3000}},
        {"one channel, equalised", 0b01, true, {100, 500, 800}, {3000, 3000}},
        {"one channel, not equalised", 0b01, false, {100, 500, 800}, {3000, 2000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = MakeWave(2, 2000, InvertMuteSample);
        InvertMuteAddMarkers(*wave, {100, 500, 800});
        const auto before = Samples(*wave);
        {
            TScopedWaveTransaction transaction(*wave, WaveKinds::kAudioSilenced);
            InsertSilence(*wave, TAudioRange({500, 1499}, c.mask), c.equalise);
        }
        EXPECT_EQ(InvertMuteMarkerPositions(*wave), c.markers);
        EXPECT_EQ(InvertMuteChannelLength(*wave, 0), c.lengths[0]);
        EXPECT_EQ(InvertMuteChannelLength(*wave, 1), c.lengths[1]);

        const auto after = Samples(*wave);
        for (int64_t f = 0; f < 3000; ++f) {
            const double expected = f < 500 ? before[0][size_t(f)] : f < 1500 ? 0.0 : before[0][size_t(f - 1000)];
            ASSERT_EQ(after[0][size_t(f)], expected) << f;
        }
        if (c.mask == 0b01 && c.equalise) {
            EXPECT_EQ(std::vector<double>(after[1].begin(), after[1].begin() + 2000), before[1]);
            EXPECT_EQ(std::vector<double>(after[1].begin() + 2000, after[1].end()), std::vector<double>(1000, 0.0));
        }
        ASSERT_TRUE(wave->versionManager().undo());
        EXPECT_EQ(Samples(*wave), before);
        EXPECT_EQ(InvertMuteMarkerPositions(*wave), (std::vector<int64_t>{100, 500, 800}));
    }
}

TEST_F(InvertMute, BusyDocumentIsLeftAlone)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 1000, InvertMuteSample);
    wave->setSelectedRange({100, 199}, 0b11, BUserAction(false));
    const auto before = Samples(*wave);
    const size_t steps = wave->versionManager().history().size();
    {
        const TDocumentLocker locker(wave.get());
        InvertPhase(nullptr, *wave, TAudioRange({0, 999}, 0b11), 0);
        MuteRange(nullptr, *wave, 0);
        MuteRangeCrossfaded(nullptr, *wave, 0);
        InsertSilence(*wave, TAudioRange({0, 99}, 0b11), true);
    }
    EXPECT_EQ(Samples(*wave), before);
    EXPECT_EQ(wave->versionManager().history().size(), steps);
}

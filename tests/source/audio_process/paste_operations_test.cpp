#include "source/audio_process/paste_operations.h"

#include "source/markers/marker.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_version_manager.h"
#include "tests/source/audio_process/process_test_documents.h"

#include "audio_types/layout_registry.h"
#include "lib.qtx/source/documents/document.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace ProcessTestDocuments;

namespace {

float PasteClipSample(int64_t frame, int32_t channel)
{
    return -float(frame + 1) / 1024.0f - float(channel) / 16.0f;
}

// A stretch of expected audio: count frames of the destination's former
// audio ('D'), of the clip ('C') or silence ('0'), from start on.
struct TPastePiece
{
    int64_t count;
    char kind;
    int64_t start;
};

std::vector<double> PasteExpected(const std::vector<TPastePiece>& pieces, int32_t channel)
{
    std::vector<double> samples;
    for (const TPastePiece& piece : pieces) {
        for (int64_t i = 0; i < piece.count; ++i) {
            const int64_t frame = piece.start + i;
            samples.push_back(piece.kind == 'D'   ? double(RampSample(frame, channel))
                              : piece.kind == 'C' ? double(PasteClipSample(frame, channel))
                                                  : 0.0);
        }
    }
    return samples;
}

std::vector<std::pair<int64_t, int32_t>> PasteMarkers(const TWave& wave)
{
    std::vector<std::pair<int64_t, int32_t>> result;
    for (const TRetainPtr<TMarker>& marker : wave.rawMarkers()->markers())
        result.emplace_back(marker->position(), marker->type());
    return result;
}

void PasteAddMarker(TWave& wave, int64_t position)
{
    wave.writableMarkers().insertMarker(new TMarker({}, {}, position, kMarkerGeneric, 0, 0));
}

class PasteOperations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildLayoutRegistry(); // the channel pairs of the spread rule
        m_preferences = Wave::Preferences();
    }
    void TearDown() override { Wave::Preferences() = m_preferences; }

    static void setCrossfade(bool on, int32_t milliseconds, int32_t shape)
    {
        Wave::Preferences().canXFadePasteOperations = on;
        Wave::Preferences().defFadeTimeMs = milliseconds;
        Wave::Preferences().defFadeShape = shape;
    }

    Wave::TPreferences m_preferences;
};

} // namespace

TEST_F(PasteOperations, ClipboardModesPutTheAudioWhereTheyShould)
{
    setCrossfade(false, 10, 0);
    const struct
    {
        const char* name;
        int32_t mode;
        int64_t cursor;
        std::pair<int64_t, int64_t> selection; // empty: none
        std::vector<TPastePiece> result;
        std::pair<int64_t, int64_t> selectedAfter;
    } cases[] = {
        {"insert at the cursor", kPasteModeInsert, 40, {0, -1}, {{40, 'D', 0}, {10, 'C', 0}, {60, 'D', 40}}, {40, 49}},
        {"insert over a selection replaces it", kPasteModeInsert, 0, {20, 29},
         {{20, 'D', 0}, {10, 'C', 0}, {70, 'D', 30}}, {20, 29}},
        {"replace a shorter selection", kPasteModeReplaceSelection, 0, {20, 24},
         {{20, 'D', 0}, {10, 'C', 0}, {75, 'D', 25}}, {20, 29}},
        {"overwrite at the cursor", kPasteModeOverwrite, 30, {0, -1}, {{30, 'D', 0}, {10, 'C', 0}, {60, 'D', 40}},
         {30, 39}},
        {"overwrite past the end extends", kPasteModeOverwrite, 95, {0, -1}, {{95, 'D', 0}, {10, 'C', 0}}, {95, 104}},
        {"overwrite with a selection replaces it", kPasteModeOverwrite, 0, {20, 24},
         {{20, 'D', 0}, {10, 'C', 0}, {75, 'D', 25}}, {20, 29}},
        {"append", kPasteModeAppend, 10, {0, -1}, {{100, 'D', 0}, {10, 'C', 0}}, {100, 109}},
        {"prepend", kPasteModePrepend, 50, {60, 69}, {{10, 'C', 0}, {100, 'D', 0}}, {0, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = MakeWave(2, 100, RampSample);
        const TRetainPtr<TWave> clip = MakeWave(2, 10, PasteClipSample);
        wave->setCursor(0b11, c.cursor, false, BUserAction(false));
        if (c.selection.second >= c.selection.first)
            wave->setSelectedRange(c.selection, 0b11, BUserAction(false));
        const auto before = Samples(*wave);

        PasteFromClipboard(*wave, clip.get(), c.mode, 1);

        const auto after = Samples(*wave);
        EXPECT_EQ(after[0], PasteExpected(c.result, 0));
        EXPECT_EQ(after[1], PasteExpected(c.result, 1));
        const TWaveEditState& state = wave->waveEditState();
        EXPECT_EQ(std::make_pair(state.selectionFirst, state.selectionLast), c.selectedAfter);
        EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Audio Pasted"));
        EXPECT_EQ(wave->versionManager().history().size(), 2) << "one undo step";
        ASSERT_TRUE(wave->versionManager().undo());
        EXPECT_EQ(Samples(*wave), before);
    }
}

TEST_F(PasteOperations, CopiesFollowEachOtherAndAreSelected)
{
    setCrossfade(false, 10, 0);
    const TRetainPtr<TWave> wave = MakeWave(1, 400, RampSample);
    const TRetainPtr<TWave> clip = MakeWave(1, 100, PasteClipSample);
    wave->setCursor(1, 50, false, BUserAction(false));
    PasteFromClipboard(*wave, clip.get(), kPasteModeInsert, 3);
    EXPECT_EQ(Samples(*wave)[0],
              PasteExpected({{50, 'D', 0}, {100, 'C', 0}, {100, 'C', 0}, {100, 'C', 0}, {350, 'D', 50}}, 0));
    EXPECT_EQ(wave->waveEditState().selectionFirst, 50);
    EXPECT_EQ(wave->waveEditState().selectionLast, 349);
    EXPECT_EQ(wave->versionManager().history().size(), 2) << "all copies are one step";

    // Only the first copy replaces a selection.
    const TRetainPtr<TWave> selected = MakeWave(1, 400, RampSample);
    selected->setSelectedRange({50, 59}, 1, BUserAction(false));
    PasteFromClipboard(*selected, clip.get(), kPasteModeInsert, 2);
    EXPECT_EQ(Samples(*selected)[0], PasteExpected({{50, 'D', 0}, {100, 'C', 0}, {100, 'C', 0}, {340, 'D', 60}}, 0));
    EXPECT_EQ(selected->waveEditState().selectionLast, 249);
}

TEST_F(PasteOperations, ClipboardRefusals)
{
    setCrossfade(false, 10, 0);
    const TRetainPtr<TWave> wave = MakeWave(1, 100, RampSample);
    const TRetainPtr<TWave> clip = MakeWave(1, 10, PasteClipSample);
    const TRetainPtr<TWave> emptyClip = MakeWave(1, 0, PasteClipSample);
    PasteFromClipboard(*wave, nullptr, kPasteModeInsert, 1);
    PasteFromClipboard(*wave, emptyClip.get(), kPasteModeInsert, 1);
    PasteFromClipboard(*wave, clip.get(), kPasteModeInsert, 0);
    {
        const TDocumentLocker busy(wave.get());
        PasteFromClipboard(*wave, clip.get(), kPasteModeInsert, 1);
    }
    EXPECT_EQ(wave->length(), 100);
    EXPECT_EQ(wave->versionManager().history().size(), 1);
}

TEST_F(PasteOperations, SourceChannelsMeetTargetChannels)
{
    const struct
    {
        const char* name;
        int32_t sourceChannels;
        uint64_t sourceMask;
        uint64_t targetMask;
        std::vector<TPastePiece> left;
        std::vector<TPastePiece> right;
        int32_t leftSource; // the clip channel each side receives
        int32_t rightSource;
    } cases[] = {
        {"mono spreads to the pair", 1, 0b1, 0b11, {{40, 'D', 0}, {10, 'C', 0}, {60, 'D', 40}},
         {{40, 'D', 0}, {10, 'C', 0}, {60, 'D', 40}}, 0, 0},
        {"stereo to stereo", 2, 0b11, 0b11, {{40, 'D', 0}, {10, 'C', 0}, {60, 'D', 40}},
         {{40, 'D', 0}, {10, 'C', 0}, {60, 'D', 40}}, 0, 1},
        {"stereo into one channel takes the first", 2, 0b11, 0b10, {{100, 'D', 0}, {10, '0', 0}},
         {{40, 'D', 0}, {10, 'C', 0}, {60, 'D', 40}}, 0, 0},
        {"one channel of a stereo clip spreads", 2, 0b10, 0b11, {{40, 'D', 0}, {10, 'C', 0}, {60, 'D', 40}},
         {{40, 'D', 0}, {10, 'C', 0}, {60, 'D', 40}}, 1, 1},
        {"mono into the left only", 1, 0b1, 0b01, {{40, 'D', 0}, {10, 'C', 0}, {60, 'D', 40}},
         {{100, 'D', 0}, {10, '0', 0}}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = MakeWave(2, 100, RampSample);
        const TRetainPtr<TWave> clip = MakeWave(c.sourceChannels, 10, PasteClipSample);
        ASSERT_TRUE(PasteAudioRange(*wave, {}, *clip, TAudioRange({0, 9}, c.sourceMask), {40, c.targetMask}, {},
                                    false));
        const auto samples = Samples(*wave);
        // The clip's samples of the channel it gave, with the destination's own channel elsewhere.
        const auto expected = [](const std::vector<TPastePiece>& pieces, int32_t own, int32_t clipChannel) {
            std::vector<double> result;
            for (const TPastePiece& piece : pieces) {
                for (int64_t i = 0; i < piece.count; ++i) {
                    const int64_t f = piece.start + i;
                    result.push_back(piece.kind == 'D'   ? double(RampSample(f, own))
                                     : piece.kind == 'C' ? double(PasteClipSample(f, clipChannel))
                                                         : 0.0);
                }
            }
            return result;
        };
        EXPECT_EQ(samples[0], expected(c.left, 0, c.leftSource));
        EXPECT_EQ(samples[1], expected(c.right, 1, c.rightSource));
    }
}

TEST_F(PasteOperations, ChannelsOutsideTheTargetKeepTheirAudio)
{
    // Channels 0 and 2 of three: the middle one receives nothing.
    const TRetainPtr<TWave> wave = MakeWave(3, 100, RampSample);
    const TRetainPtr<TWave> clip = MakeWave(2, 10, PasteClipSample);
    ASSERT_TRUE(PasteAudioRange(*wave, {}, *clip, TAudioRange({0, 9}, 0b11), {40, 0b101}, {}, false));
    const auto samples = Samples(*wave);
    std::vector<double> left = PasteExpected({{40, 'D', 0}, {10, 'C', 0}, {60, 'D', 40}}, 0);
    std::vector<double> third;
    for (int64_t f = 0; f < 110; ++f)
        third.push_back(f < 40 ? RampSample(f, 2) : f < 50 ? PasteClipSample(f - 40, 1) : RampSample(f - 10, 2));
    std::vector<double> middle;
    for (int64_t f = 0; f < 110; ++f)
        middle.push_back(f < 100 ? RampSample(f, 1) : 0.0);
    EXPECT_EQ(samples[0], left);
    EXPECT_EQ(samples[1], middle);
    EXPECT_EQ(samples[2], third);
}

TEST_F(PasteOperations, OverwriteBeyondTheEndLeavesSilenceInTheGap)
{
    const TRetainPtr<TWave> wave = MakeWave(1, 100, RampSample);
    const TRetainPtr<TWave> clip = MakeWave(1, 10, PasteClipSample);
    ASSERT_TRUE(PasteAudioRange(*wave, kPasteOverwrite, *clip, TAudioRange({0, 9}, 1), {105, 1}, {}, true));
    EXPECT_EQ(Samples(*wave)[0], PasteExpected({{100, 'D', 0}, {5, '0', 0}, {10, 'C', 0}}, 0));
    EXPECT_EQ(wave->waveEditState().selectionFirst, 105);
    EXPECT_EQ(wave->waveEditState().selectionLast, 114);
}

TEST_F(PasteOperations, CrossfadesBlendTheSeams)
{
    // 1000 Hz: 10 ms are 10 frames.
    const auto linear = [](double x) { return x; };
    const auto square = [](double x) { return x * x; };
    const auto d = [](int64_t f) { return double(RampSample(f, 0)); };
    const auto s = [](int64_t f) { return double(PasteClipSample(f, 0)); };
    const struct
    {
        const char* name;
        int32_t milliseconds;
        int32_t shape;
        std::function<double(double)> curve;
        TPasteFlags flags;
        int64_t position;
        std::pair<int64_t, int64_t> selection;
        int64_t length;
        // Expected sample at a frame of the result, from the curve.
        std::function<double(int64_t, const std::function<double(double)>&)> sample;
    } cases[] = {
        {"insert: head and tail", 10, 0, linear, {}, 40, {0, -1}, 130,
         [&](int64_t f, const auto& curve) {
             if (f < 40)
                 return d(f);
             if (f < 50) {
                 const double a = curve((f - 40) / 10.0);
                 return a * s(f - 40) + (1 - a) * d(f);
             }
             if (f < 60)
                 return s(f - 40);
             if (f < 70) {
                 const double w = curve((f - 60) / 10.0);
                 return (1 - w) * s(f - 40) + w * d(f - 30);
             }
             return d(f - 30);
         }},
        {"insert, square shape", 10, 5, square, {}, 40, {0, -1}, 130,
         [&](int64_t f, const auto& curve) {
             if (f < 40)
                 return d(f);
             if (f < 50) {
                 const double a = curve((f - 40) / 10.0);
                 return a * s(f - 40) + (1 - a) * d(f);
             }
             if (f < 60)
                 return s(f - 40);
             if (f < 70) {
                 const double w = curve((f - 60) / 10.0);
                 return (1 - w) * s(f - 40) + w * d(f - 30);
             }
             return d(f - 30);
         }},
        {"no end crossfade", 10, 0, linear, kPasteNoEndCrossfade, 40, {0, -1}, 130,
         [&](int64_t f, const auto& curve) {
             if (f < 40)
                 return d(f);
             if (f < 50) {
                 const double a = curve((f - 40) / 10.0);
                 return a * s(f - 40) + (1 - a) * d(f);
             }
             return f < 70 ? s(f - 40) : d(f - 30);
         }},
        {"at frame 0: tail only", 10, 0, linear, {}, 0, {0, -1}, 130,
         [&](int64_t f, const auto& curve) {
             if (f < 20)
                 return s(f);
             if (f < 30) {
                 const double w = curve((f - 20) / 10.0);
                 return (1 - w) * s(f) + w * d(f - 20);
             }
             return d(f - 30);
         }},
        {"tail window stays inside the file", 10, 0, linear, kPasteReplaceSelection, 0, {0, 4}, 125,
         [&](int64_t f, const auto& curve) {
             if (f < 20)
                 return s(f);
             if (f < 30) {
                 const double w = curve((f - 20) / 10.0);
                 return (1 - w) * s(f) + w * d(f - 20);
             }
             return d(f - 25);
         }},
        {"overwrite: the tail meets the overwritten audio", 10, 0, linear, kPasteOverwrite, 40, {0, -1}, 100,
         [&](int64_t f, const auto& curve) {
             if (f < 40)
                 return d(f);
             if (f < 50) {
                 const double a = curve((f - 40) / 10.0);
                 return a * s(f - 40) + (1 - a) * d(f);
             }
             if (f < 60)
                 return s(f - 40);
             if (f < 70) {
                 const double w = curve((f - 60) / 10.0);
                 return (1 - w) * s(f - 40) + w * d(f);
             }
             return d(f);
         }},
        {"append replaces the last frames with the head", 10, 0, linear, kPasteAppend, 0, {0, -1}, 120,
         [&](int64_t f, const auto& curve) {
             if (f < 90)
                 return d(f);
             if (f < 100) {
                 const double a = curve((f - 90) / 10.0);
                 return a * s(f - 90) + (1 - a) * d(f);
             }
             return s(f - 90);
         }},
        {"one frame is no crossfade", 1, 0, linear, {}, 40, {0, -1}, 130,
         [&](int64_t f, const auto&) { return f < 40 ? d(f) : f < 70 ? s(f - 40) : d(f - 30); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setCrossfade(true, c.milliseconds, c.shape);
        const TRetainPtr<TWave> wave = MakeWave(1, 100, RampSample, 1000);
        const TRetainPtr<TWave> clip = MakeWave(1, 30, PasteClipSample, 1000);
        if (c.selection.second >= c.selection.first)
            wave->setSelectedRange(c.selection, 1, BUserAction(false));
        ASSERT_TRUE(PasteAudioRange(*wave, c.flags, *clip, TAudioRange({0, 29}, 1), {c.position, 1},
                                    CrossfadeSpecFromPreferences(true, 1000), false));
        const auto samples = Samples(*wave);
        ASSERT_EQ(wave->length(), c.length);
        for (int64_t f = 0; f < c.length; ++f)
            ASSERT_NEAR(samples[0][size_t(f)], c.sample(f, c.curve), 1e-12) << "frame " << f;
    }
}

TEST(PasteCrossfadeLengths, RoomAndHalfTheSource)
{
    const struct
    {
        const char* name;
        int64_t a;
        int64_t b;
        int64_t c;
        int64_t sourceLength;
        std::pair<int64_t, int64_t> expected;
    } cases[] = {
        {"inside the file", 40, 40, 10, 30, {10, 10}},
        {"half the source at most", 40, 40, 10, 8, {4, 4}},
        {"near the end", 95, 95, 10, 30, {5, 10}},
        {"at the start: tail only", 0, 0, 10, 30, {0, 10}},
        {"the whole file replaced", 0, 100, 10, 30, {0, 0}},
        {"past the end", 100, 100, 10, 30, {0, 0}},
        {"one frame each is none", 99, 1, 10, 30, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComputePasteCrossfadeLengths({0, 99}, TAudioRange({0, c.sourceLength - 1}), c.a, c.b, c.c),
                  c.expected);
    }
    EXPECT_EQ(CrossfadeSpecFromPreferences(false, 44100).length(), 0u);
}

TEST_F(PasteOperations, MarkersFollowTheFlags)
{
    setCrossfade(false, 10, 0);
    using TMarkers = std::vector<std::pair<int64_t, int32_t>>;
    const struct
    {
        const char* name;
        TPasteFlags flags;
        int64_t position;
        std::pair<int64_t, int64_t> selection;
        TMarkers expected;
    } cases[] = {
        {"insert: later ones move, the clip's come along", {}, 40, {0, -1},
         {{10, kMarkerGeneric}, {45, kMarkerGeneric}, {90, kMarkerGeneric}, {129, kMarkerGeneric}}},
        {"a selection that stays does not shorten the shift", {}, 40, {20, 29},
         {{10, kMarkerGeneric}, {45, kMarkerGeneric}, {90, kMarkerGeneric}, {129, kMarkerGeneric}}},
        {"replacing a selection", kPasteReplaceSelection, 0, {20, 29},
         {{10, kMarkerGeneric}, {25, kMarkerGeneric}, {60, kMarkerGeneric}, {80, kMarkerGeneric},
          {119, kMarkerGeneric}}},
        {"no source markers", kPasteNoSourceMarkers, 40, {0, -1},
         {{10, kMarkerGeneric}, {40, kMarkerGeneric}, {90, kMarkerGeneric}, {129, kMarkerGeneric}}},
        {"keep markers", kPasteKeepMarkers, 40, {0, -1},
         {{10, kMarkerGeneric}, {40, kMarkerGeneric}, {60, kMarkerGeneric}, {99, kMarkerGeneric}}},
        {"overwrite", kPasteOverwrite, 40, {0, -1},
         {{10, kMarkerGeneric}, {40, kMarkerGeneric}, {60, kMarkerGeneric}, {99, kMarkerGeneric}}},
        {"temporary marker", kPasteAddTemporaryMarker | kPasteNoSourceMarkers, 40, {0, -1},
         {{10, kMarkerGeneric}, {40, kMarkerGeneric}, {40, kMarkerTemporary}, {90, kMarkerGeneric},
          {129, kMarkerGeneric}}},
        {"no temporary marker at 0", kPasteAddTemporaryMarker | kPasteNoSourceMarkers, 0, {0, -1},
         {{40, kMarkerGeneric}, {70, kMarkerGeneric}, {90, kMarkerGeneric}, {129, kMarkerGeneric}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = MakeWave(1, 100, RampSample);
        for (const int64_t position : {10, 40, 60, 99})
            PasteAddMarker(*wave, position);
        const TRetainPtr<TWave> clip = MakeWave(1, 30, PasteClipSample);
        PasteAddMarker(*clip, 5);
        if (c.selection.second >= c.selection.first)
            wave->setSelectedRange(c.selection, 1, BUserAction(false));
        ASSERT_TRUE(PasteAudioRange(*wave, c.flags, *clip, TAudioRange({0, 29}, 1), {c.position, 1}, {}, false));
        TMarkers markers = PasteMarkers(*wave);
        std::sort(markers.begin(), markers.end());
        EXPECT_EQ(markers, c.expected);
        EXPECT_EQ(clip->rawMarkers()->count(), 1) << "the clip keeps its markers";
    }
}

TEST_F(PasteOperations, SpliceRefusals)
{
    const TRetainPtr<TWave> wave = MakeWave(1, 100, RampSample);
    const TRetainPtr<TWave> clip = MakeWave(1, 30, PasteClipSample);
    EXPECT_FALSE(PasteAudioRange(*wave, {}, *clip, TAudioRange({5, 4}, 1), {40, 1}, {}, false)) << "empty range";
    EXPECT_FALSE(PasteAudioRange(*wave, {}, *clip, TAudioRange({-1, 4}, 1), {40, 1}, {}, false)) << "before 0";
    EXPECT_FALSE(PasteAudioRange(*wave, {}, *clip, TAudioRange({0, 4}, 0b10), {40, 1}, {}, false))
        << "no channel of the source";
    EXPECT_EQ(wave->length(), 100);
    EXPECT_EQ(Samples(*wave)[0], PasteExpected({{100, 'D', 0}}, 0));
}

TEST_F(PasteOperations, RepeatedPasteLeavesTheSourceMarkers)
{
    setCrossfade(true, 10, 0);
    const TRetainPtr<TWave> wave = MakeWave(1, 100, RampSample);
    PasteAddMarker(*wave, 60);
    const TRetainPtr<TWave> loop = MakeWave(1, 30, PasteClipSample);
    PasteAddMarker(*loop, 5);
    PasteAudioRangeRepeated(*wave, *loop, 0, 29, {40, 1}, 3, false);
    EXPECT_EQ(Samples(*wave)[0],
              PasteExpected({{40, 'D', 0}, {30, 'C', 0}, {30, 'C', 0}, {30, 'C', 0}, {60, 'D', 40}}, 0));
    EXPECT_EQ(PasteMarkers(*wave), (std::vector<std::pair<int64_t, int32_t>>{{150, kMarkerGeneric}}));
    EXPECT_EQ(wave->waveEditState().selectionFirst, 40);
    EXPECT_EQ(wave->waveEditState().selectionLast, 129);
    EXPECT_EQ(UndoTexts(*wave), (std::vector<QString>{QStringLiteral("Initial Version"), QStringLiteral("Audio Pasted")}));
}

#include "source/wave/wave.h"

#include "source/audio_engine/read_map/read_map.h"
#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/markers/marker.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave_crop.h"
#include "source/wave/wave_input_streamer.h"
#include "source/wave/wave_options.h"
#include "tests/support/test_wav_files.h"
#include "tests/source/wave/wave_read_back.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

double CropTestSample(int64_t frame, int32_t channel)
{
    return double(WaveFiles::SampleAt(frame, channel)) / 32768.0;
}

struct TCropFadeCall
{
    TAudioRange range;
    int32_t shape;
    bool fadeIn;
};

class WaveCrop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_preferences = Wave::Preferences();
        SetCropFade([this](TWave&, const TAudioRange& range, int32_t shape, bool fadeIn) {
            m_fades.push_back({range, shape, fadeIn});
        });
    }
    void TearDown() override
    {
        SetCropFade({});
        Wave::Preferences() = m_preferences;
    }

    TRetainPtr<TWave> open(int32_t channels, int64_t frames)
    {
        TAudioFileOpenOptions options;
        options.path = WaveFiles::WriteWav(m_folder.filePath(QStringLiteral("crop%1.wav").arg(m_count++)), channels,
                                           frames);
        const std::shared_ptr<TAudioFile> file = OpenAudioFile(options);
        EXPECT_TRUE(file);
        return TWave::createFromAudioFile(nullptr, file);
    }
    static void addMarker(TWave& wave, int64_t position, int32_t type, const char* name)
    {
        wave.writableMarkers().insertMarker(new TMarker(QString::fromLatin1(name), {}, position, type, 0, 0));
    }
    static std::vector<std::pair<QString, int64_t>> markers(const TWave& wave)
    {
        std::vector<std::pair<QString, int64_t>> result;
        for (const TRetainPtr<TMarker>& marker : wave.rawMarkers()->markers())
            result.emplace_back(marker->name(), marker->position());
        return result;
    }

    QTemporaryDir m_folder;
    int32_t m_count = 0;
    Wave::TPreferences m_preferences;
    std::vector<TCropFadeCall> m_fades;
};

} // namespace

TEST_F(WaveCrop, AllChannelsKeepOnlyTheRangeAndMoveItsMarkers)
{
    const TRetainPtr<TWave> wave = open(2, 1000);
    addMarker(*wave, 100, kMarkerGeneric, "before");
    addMarker(*wave, 200, kMarkerGeneric, "first");
    addMarker(*wave, 350, kMarkerGeneric, "inside");
    addMarker(*wave, 499, kMarkerGeneric, "last");
    addMarker(*wave, 700, kMarkerGeneric, "after");
    addMarker(*wave, 1000, kMarkerGeneric, "end");

    const TAudioRange kept = wave->cropToRange(TAudioRange({200, 499}, 3), false);
    EXPECT_EQ(kept, TAudioRange({0, 299}, 3));
    EXPECT_EQ(wave->length(), 300);
    const auto samples = WaveFiles::DocumentSamples(*wave);
    for (int64_t frame : {0, 150, 299}) {
        EXPECT_EQ(samples[0][size_t(frame)], CropTestSample(frame + 200, 0)) << frame;
        EXPECT_EQ(samples[1][size_t(frame)], CropTestSample(frame + 200, 1)) << frame;
    }
    const auto after = markers(*wave);
    const std::vector<std::pair<QString, int64_t>> expected = {
        {QStringLiteral("first"), 0}, {QStringLiteral("inside"), 150}, {QStringLiteral("last"), 299}};
    EXPECT_EQ(after, expected);
}

TEST_F(WaveCrop, PartOfTheChannelsSilencesOutsideAndKeepsTheLength)
{
    const TRetainPtr<TWave> wave = open(2, 1000);
    addMarker(*wave, 700, kMarkerGeneric, "untouched");
    const TAudioRange kept = wave->cropToRange(TAudioRange({200, 499}, 1), false);
    EXPECT_EQ(kept, TAudioRange({200, 499}, 1));
    EXPECT_EQ(wave->length(), 1000);
    const auto samples = WaveFiles::DocumentSamples(*wave);
    for (int64_t frame : {0, 199, 500, 999})
        EXPECT_EQ(samples[0][size_t(frame)], 0.0) << frame;
    for (int64_t frame : {200, 499})
        EXPECT_EQ(samples[0][size_t(frame)], CropTestSample(frame, 0)) << frame;
    for (int64_t frame : {0, 300, 999})
        EXPECT_EQ(samples[1][size_t(frame)], CropTestSample(frame, 1)) << frame;
    EXPECT_EQ(markers(*wave).size(), 1u);
}

TEST_F(WaveCrop, EmptyRangeChangesNothing)
{
    const TRetainPtr<TWave> wave = open(1, 100);
    EXPECT_EQ(wave->cropToRange(TAudioRange({50, 10}, 1), true), TAudioRange());
    EXPECT_EQ(wave->length(), 100);
    EXPECT_TRUE(m_fades.empty());
}

TEST_F(WaveCrop, FadesOnlyWhereAudioWasRemoved)
{
    Wave::Preferences().defFadeTimeMs = 10;
    Wave::Preferences().defFadeShape = 2;
    struct
    {
        const char* what;
        uint64_t mask;
        TAudioRange::TRange range;
        std::vector<TCropFadeCall> fades;
    } cases[] = {
        {"both sides, all channels", 3, {1000, 40999},
         {{TAudioRange({0, 440}, 3), 2, true}, {TAudioRange({39559, 39999}, 3), 2, false}}},
        {"from the start", 3, {0, 9999}, {{TAudioRange({9559, 9999}, 3), 2, false}}},
        {"to the end", 3, {5000, 44099}, {{TAudioRange({0, 440}, 3), 2, true}}},
        {"part of the channels", 2, {1000, 1599},
         {{TAudioRange({1000, 1299}, 2), 2, true}, {TAudioRange({1300, 1599}, 2), 2, false}}},
        {"six frames left: no fade", 3, {100, 105}, {}},
        {"eight frames left: fades of 4", 3, {100, 107},
         {{TAudioRange({0, 3}, 3), 2, true}, {TAudioRange({4, 7}, 3), 2, false}}},
        {"whole file", 3, {0, 44099}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_fades.clear();
        const TRetainPtr<TWave> wave = open(2, 44100);
        wave->cropToRange(TAudioRange(c.range, c.mask), true);
        ASSERT_EQ(m_fades.size(), c.fades.size());
        for (size_t i = 0; i < c.fades.size(); ++i) {
            EXPECT_EQ(m_fades[i].range, c.fades[i].range) << i;
            EXPECT_EQ(m_fades[i].shape, c.fades[i].shape);
            EXPECT_EQ(m_fades[i].fadeIn, c.fades[i].fadeIn);
        }
    }
}

TEST_F(WaveCrop, FadeFramesRoundHalvesAwayFromZero)
{
    EXPECT_EQ(CropFadeFrames(10, 44100), 441);
    EXPECT_EQ(CropFadeFrames(1, 22050), 22); // 22.05
    EXPECT_EQ(CropFadeFrames(1, 1500), 2); // 1.5
    EXPECT_EQ(CropFadeFrames(0, 48000), 0);
}

TEST_F(WaveCrop, DeletingInSomeChannelsLeavesTheMarkers)
{
    const TRetainPtr<TWave> wave = open(2, 1000);
    addMarker(*wave, 500, kMarkerGeneric, "m");
    wave->deleteRangeInChannels(TAudioRange({100, 199}, 1), false);
    EXPECT_EQ(wave->length(), 1000); // the shorter channel is padded
    EXPECT_EQ(markers(*wave).front().second, 500);
    EXPECT_EQ(WaveFiles::DocumentSamples(*wave)[0][100], CropTestSample(200, 0));

    wave->deleteRangeInChannels(TAudioRange({100, 199}, 3), false);
    EXPECT_EQ(markers(*wave).front().second, 400);
}

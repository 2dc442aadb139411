#include "source/audio_process/level_normalizer.h"

#include "source/audio_process/offline_runner.h"
#include "source/wave/wave.h"
#include "source/wave/wave_version_manager.h"
#include "tests/source/audio_process/process_test_documents.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace ProcessTestDocuments;

namespace {

// Channel c peaks at 0.5 / (c + 1) in the middle of the file, under a
// quieter ramp, so each channel needs its own gain.
float NormalizerSample(int64_t frame, int32_t channel)
{
    const float peak = 0.5f / float(channel + 1);
    if (frame == 2500)
        return -peak;
    return peak * float(frame % 100) / 128.0f;
}

TNormalizerConfig NormalizerConfig(float level, bool stereoLink, bool mixToMono)
{
    TNormalizerConfig config;
    config.level = level;
    config.stereoLink = stereoLink;
    config.mixToMono = mixToMono;
    return config;
}

double NormalizerPeak(const std::vector<double>& channel)
{
    double peak = 0.0;
    for (const double sample : channel)
        peak = std::max(peak, std::abs(sample));
    return peak;
}

} // namespace

TEST(LevelNormalizer, PerChannelGainsLinkedAndUnlinked)
{
    // Peaks 0.5, 0.25, 0.1667, ... per channel; the last case is beyond
    // the six channels older versions kept state for.
    struct
    {
        const char* name;
        int32_t channels;
        bool link;
    } const cases[] = {
        {"mono", 1, true},
        {"stereo linked", 2, true},
        {"stereo unlinked", 2, false},
        {"eight channels linked", 8, true},
        {"eight channels unlinked", 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = MakeWave(c.channels, 5000, NormalizerSample);
        const std::vector<std::vector<double>> before = Samples(*wave);
        const size_t steps = wave->versionManager().history().size();
        ASSERT_TRUE(RunLevelNormalizer(nullptr, *wave, TAudioRange({0, 4999}, uint64_t(0)), NormalizerConfig(1.0f, c.link, false),
                                       0));
        const std::vector<std::vector<double>> after = Samples(*wave);
        EXPECT_EQ(wave->versionManager().history().size(), steps + 1);
        EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Level Normalizer"));
        for (int32_t k = 0; k < c.channels; ++k) {
            // Linked: the loudest channel (0, peak 0.5) sets one gain of 2.
            const double gain = c.link ? 2.0 : 1.0 / NormalizerPeak(before[size_t(k)]);
            for (int64_t f = 0; f < 5000; f += 7)
                ASSERT_NEAR(after[size_t(k)][size_t(f)], before[size_t(k)][size_t(f)] * gain, 1e-6)
                    << "frame " << f << " channel " << k;
            EXPECT_NEAR(NormalizerPeak(after[size_t(k)]), c.link ? 1.0 / (k + 1) : 1.0, 1e-6) << "channel " << k;
        }
        ASSERT_TRUE(wave->versionManager().undo());
        EXPECT_EQ(Samples(*wave), before);
    }
}

TEST(LevelNormalizer, StereoExampleDoublesLeftAndQuadruplesRightUnlinked)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 3000, NormalizerSample);
    const std::vector<std::vector<double>> before = Samples(*wave);
    ASSERT_TRUE(RunLevelNormalizer(nullptr, *wave, TAudioRange({0, 2999}, 0b11), NormalizerConfig(1.0f, false, false),
                                   0));
    const std::vector<std::vector<double>> after = Samples(*wave);
    EXPECT_NEAR(after[0][2500], before[0][2500] * 2, 1e-7);
    EXPECT_NEAR(after[1][2500], before[1][2500] * 4, 1e-7);
}

TEST(LevelNormalizer, MixToMonoOpensTheScaledSumAndLeavesTheSource)
{
    const auto identical = [](int64_t frame, int32_t) { return frame == 700 ? 0.5f : float(frame % 50) / 200.0f; };
    const TRetainPtr<TWave> wave = MakeWave(2, 2000, identical);
    const std::vector<std::vector<double>> before = Samples(*wave);
    const size_t steps = wave->versionManager().history().size();
    TRetainPtr<TWave> mono;
    ASSERT_TRUE(RunLevelNormalizer(nullptr, *wave, TAudioRange({0, 1999}, 0b11), NormalizerConfig(0.5f, false, true), 0,
                                   &mono));
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->audioFormat().channelLayout.channelCount, 1);
    ASSERT_EQ(mono->length(), 2000);
    const std::vector<std::vector<double>> mixed = Samples(*mono);
    for (int64_t f = 0; f < 2000; ++f)
        ASSERT_NEAR(mixed[0][size_t(f)], (before[0][size_t(f)] + before[1][size_t(f)]) * 0.5, 1e-7) << "frame " << f;
    EXPECT_NEAR(NormalizerPeak(mixed[0]), 0.5, 1e-7);
    EXPECT_EQ(Samples(*wave), before);
    EXPECT_EQ(wave->versionManager().history().size(), steps);
}

TEST(LevelNormalizer, MixToMonoOnlyMixesTwoChannels)
{
    for (const int32_t channels : {1, 3}) {
        SCOPED_TRACE(channels);
        const TRetainPtr<TWave> wave = MakeWave(channels, 3000, NormalizerSample);
        const std::vector<std::vector<double>> before = Samples(*wave);
        TRetainPtr<TWave> mono;
        ASSERT_TRUE(RunLevelNormalizer(nullptr, *wave, TAudioRange({0, 2999}, uint64_t(0)), NormalizerConfig(1.0f, false, true), 0,
                                       &mono));
        EXPECT_FALSE(mono) << "no new document";
        const std::vector<std::vector<double>> after = Samples(*wave);
        ASSERT_EQ(int32_t(after.size()), channels);
        for (int32_t k = 0; k < channels; ++k)
            EXPECT_NEAR(NormalizerPeak(after[size_t(k)]), 1.0, 1e-6) << "channel " << k << " normalised in place";
    }
}

TEST(LevelNormalizer, RangesThatNeedNoChangeWriteNothing)
{
    struct
    {
        const char* name;
        TSampleFunction sample;
        float level;
    } const cases[] = {
        {"silent range", [](int64_t, int32_t) { return 0.0f; }, 1.0f},
        {"peak at the level", [](int64_t frame, int32_t) { return frame == 10 ? 0.5f : 0.125f; }, 0.5f},
        {"peak within the tolerance", [](int64_t frame, int32_t) { return frame == 10 ? 0.50004f : 0.125f; }, 0.5f},
        {"level zero", NormalizerSample, 0.0f},
        {"negative level", NormalizerSample, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = MakeWave(2, 1500, c.sample);
        const std::vector<std::vector<double>> before = Samples(*wave);
        const size_t steps = wave->versionManager().history().size();
        (void)RunLevelNormalizer(nullptr, *wave, TAudioRange({0, 1499}, 0b11), NormalizerConfig(c.level, true, false),
                                 0);
        EXPECT_EQ(Samples(*wave), before);
        EXPECT_EQ(wave->versionManager().history().size(), steps);
    }
}

TEST(LevelNormalizer, ProcessorEndsAfterOnePassUnlessAGainChangesOrItMixes)
{
    TSampleBuffer<double> source(2, 1000);
    for (int32_t f = 0; f < 1000; ++f) {
        source.channel(0)[f] = f == 3 ? 0.8 : 0.1;
        source.channel(1)[f] = 0.0;
    }
    struct
    {
        const char* name;
        float target;
        bool mix;
        int32_t passes;
        double gain0, gain1;
    } const cases[] = {
        {"already at the level", 0.8f, false, 1, 1.0, 1.0},
        {"turned down", 0.4f, false, 2, 0.5, 1.0},
        {"mixing always writes", 0.8f, true, 2, 1.0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TNormalizerProcessor processor(kNormalizerSamplePeaks, 44100, 2, c.mix);
        processor.target = double(c.target);
        TSampleBuffer<double> destination(c.mix ? 1 : 2, 0);
        ASSERT_TRUE(ProcessBuffer(nullptr, source, destination, 0, processor, nullptr));
        EXPECT_EQ(processor.passCount(), 1) << "the counter moves once, at the end of the measuring pass";
        EXPECT_EQ(destination.length(), c.passes == 2 ? 1000 : 0);
        EXPECT_NEAR(processor.value(0), c.gain0, 1e-7);
        if (!c.mix) {
            EXPECT_DOUBLE_EQ(processor.value(1), c.gain1) << "a silent channel keeps gain 1";
        }
    }
}

TEST(LevelNormalizer, TruePeaksCatchWhatSamplePeaksMiss)
{
    // A quarter-rate sine at 45 degrees: every sample is 0.7071, the wave between them reaches 1.
    TSampleBuffer<double> source(1, 4000);
    for (int32_t f = 0; f < 4000; ++f)
        source.channel(0)[f] = std::sin(M_PI / 2 * f + M_PI / 4);
    double gains[2] = {};
    for (const int32_t peakType : {kNormalizerSamplePeaks, kNormalizerTruePeaks}) {
        TNormalizerProcessor processor(peakType, 44100, 1, false);
        processor.target = 1.0;
        TSampleBuffer<double> destination(1, 0);
        ASSERT_TRUE(ProcessBuffer(nullptr, source, destination, 0, processor, nullptr));
        gains[peakType] = processor.value(0);
    }
    EXPECT_NEAR(gains[kNormalizerSamplePeaks], std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(gains[kNormalizerTruePeaks], 1.0, 0.02);
}

TEST(LevelNormalizer, PresetRecordRoundTripsAndKeepsValuesOfMissingKeys)
{
    TNormalizerConfig stored;
    stored.level = 0.25f;
    stored.peakType = kNormalizerTruePeaks;
    stored.stereoLink = false;
    stored.onlyIfClipping = true;
    stored.mixToMono = true;
    TArchiveSerializer writer(0, "Test");
    stored.ap_writeTo(writer, "cfg");
    const QByteArray bytes = writer.data();

    TNormalizerConfig read;
    TArchiveDeserializer reader(0, bytes, false, false);
    ASSERT_TRUE(read.ap_readFrom(reader, "cfg"));
    EXPECT_EQ(read.ap_compare(stored, 0), 0);
    EXPECT_EQ(read.level, 0.25f);
    EXPECT_EQ(read.peakType, kNormalizerTruePeaks);
    EXPECT_TRUE(read.onlyIfClipping);

    // A record without the section leaves every value as it was.
    TNormalizerConfig untouched = stored;
    TArchiveDeserializer empty(0, TArchiveSerializer(0, "Test").data(), false, false);
    EXPECT_FALSE(untouched.ap_readFrom(empty, "cfg"));
    EXPECT_EQ(untouched.ap_compare(stored, 0), 0);

    TNormalizerConfig defaults;
    EXPECT_NE(defaults.ap_compare(stored, 0), 0);
    ASSERT_TRUE(untouched.ap_setDefaultValues(kDefaultsFromDialog, 0));
    EXPECT_EQ(untouched.ap_compare(defaults, 0), 0);
    EXPECT_EQ(defaults.level, 1.0f);
    EXPECT_TRUE(defaults.stereoLink);
    EXPECT_FALSE(defaults.mixToMono);
}

TEST(LevelNormalizer, StoredPresetRunsOnTheProcessRange)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TNormalizerConfig stored = NormalizerConfig(0.5f, false, false);
    stored.setSaveInTestRuns(true);
    const QString path = folder.filePath(QStringLiteral("half.dat"));
    ASSERT_TRUE(stored.ap_save(nullptr, path, FPresetLoadContexts(kLoadByUser), false, nullptr));

    const TRetainPtr<TWave> wave = MakeWave(2, 3000, NormalizerSample);
    wave->setSelectedRange({2000, 2999}, 0b10, BUserAction(false));
    const std::vector<std::vector<double>> before = Samples(*wave);
    ASSERT_TRUE(LevelNormalizeFromPreset(nullptr, wave.get(), path, 0));
    const std::vector<std::vector<double>> after = Samples(*wave);
    EXPECT_EQ(after[0], before[0]) << "outside the selected channel";
    EXPECT_NEAR(after[1][2500], before[1][2500] * 2, 1e-7) << "0.25 brought to 0.5";
    EXPECT_EQ(after[1][1999], before[1][1999]) << "before the selection";

    EXPECT_FALSE(LevelNormalizeFromPreset(nullptr, wave.get(), folder.filePath(QStringLiteral("missing.dat")), 0));
    EXPECT_FALSE(LevelNormalizeRange(nullptr, nullptr, stored, 0));
}

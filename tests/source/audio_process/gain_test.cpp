#include "source/audio_process/gain.h"

#include "source/audio_engine/fade_curves.h"
#include "source/audio_process/process_presets.h"
#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_version_manager.h"
#include "tests/source/audio_process/process_test_documents.h"

#include "audio_types/layout_registry.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/dialogs/preset.h"
#include "lib.qtx/source/dialogs/save_preset_dialog.h"
#include "lib.qtx/source/documents/document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace ProcessTestDocuments;

namespace {

// Different on every frame and channel, never zero, exact in float.
float GainTestSample(int64_t frame, int32_t channel)
{
    return 0.25f + float(frame % 512) / 4096.0f + float(channel) / 16.0f;
}

// Linear fades of 10 ms, restored afterwards.
class Gain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildLayoutRegistry();
        m_preferences = Wave::Preferences();
        Wave::Preferences().defFadeTimeMs = 10;
        Wave::Preferences().defFadeShape = int32_t(EFadeCurve::Linear);
    }
    void TearDown() override { Wave::Preferences() = m_preferences; }

    Wave::TPreferences m_preferences;
};

} // namespace

TEST_F(Gain, EachCrossfadeKindGivesExactFactorsAtAndBetweenTheFadeFrames)
{
    constexpr float kGain = 0.5f;
    // factor(frame); 1 outside the run.
    const auto inFade = [](double position, double length) { return position / length * (kGain - 1.0) + 1.0; };
    const auto outFade = [](double position, double length) { return position / length * (1.0 - kGain) + kGain; };
    const struct
    {
        const char* name;
        int32_t type;
        TAudioRange::TRange selection;
        std::vector<std::pair<int64_t, double>> factors; // frame -> expected factor
    } cases[] = {
        {"none",
         kNoCrossfade,
         {100, 999},
         {{0, 1.0}, {99, 1.0}, {100, kGain}, {550, kGain}, {999, kGain}, {1000, 1.0}, {2999, 1.0}}},
        // The run covers 0 .. 1440: fade-in over 0 .. 99, fade-out over 1000 .. 1440.
        {"outer at frame 100",
         kOuterCrossfade,
         {100, 999},
         {{0, 1.0},
          {50, inFade(50, 100)},
          {99, inFade(99, 100)},
          {100, kGain},
          {999, kGain},
          {1000, kGain},
          {1220, outFade(220, 441)},
          {1440, outFade(440, 441)},
          {1441, 1.0}}},
        // Fades of 441 inside 500 .. 1999: full gain from 941 to 1558.
        {"inner",
         kInnerCrossfade,
         {500, 1999},
         {{499, 1.0},
          {500, 1.0},
          {720, inFade(220, 441)},
          {940, inFade(440, 441)},
          {941, kGain},
          {1558, kGain},
          {1559, kGain},
          {1779, outFade(220, 441)},
          {1999, outFade(440, 441)},
          {2000, 1.0}}},
        {"inner from frame 0: no fade-in", kInnerCrossfade, {0, 999}, {{0, kGain}, {558, kGain}, {999, outFade(440, 441)}}},
        {"outer at the file end: no fade-out",
         kOuterCrossfade,
         {2000, 2999},
         {{1558, 1.0}, {1559, 1.0}, {1779, inFade(220, 441)}, {2000, kGain}, {2999, kGain}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = MakeWave(2, 3000, GainTestSample);
        ASSERT_TRUE(ApplyGain(nullptr, *wave, TAudioRange(c.selection, 0b11), kGain, c.type, 0));
        const std::vector<std::vector<double>> samples = Samples(*wave);
        ASSERT_EQ(samples[0].size(), 3000u);
        for (const auto& [frame, factor] : c.factors) {
            SCOPED_TRACE(frame);
            for (int32_t channel = 0; channel < 2; ++channel)
                EXPECT_NEAR(samples[size_t(channel)][size_t(frame)], factor * GainTestSample(frame, channel), 1e-6);
        }
        // The selection itself gets exactly the gain outside inner fades.
        if (c.type != kInnerCrossfade) {
            for (int64_t frame = c.selection.first; frame <= c.selection.second; ++frame)
                ASSERT_EQ(samples[1][size_t(frame)], double(kGain * GainTestSample(frame, 1))) << frame;
        }
    }
}

TEST_F(Gain, ProcessorDropsFadesOfOneFrameAndCountsEveryFrame)
{
    TGainProcessor processor(1, 2.0f, 10, 1, 1);
    EXPECT_EQ(processor.fadeInLength(), 0);
    EXPECT_EQ(processor.fadeOutLength(), 0);
    // A single long fade keeps a one-frame partner.
    const TGainProcessor kept(1, 2.0f, 10, 1, 4);
    EXPECT_EQ(kept.fadeInLength(), 1);

    // Blocks split inside the fades continue where the last one stopped.
    TGainProcessor fading(1, 3.0f, 8, 4, 4);
    std::vector<double> ones(8, 1.0);
    std::vector<double> result;
    for (const int32_t split : {3, 5}) {
        double* channel = ones.data() + result.size();
        TSampleBuffer<double> output(1, split);
        const TProcessBlockView view{&channel, 1, split};
        ASSERT_EQ(fading.process(view, output, kBlock), kOutputReady);
        ASSERT_EQ(output.length(), split);
        result.insert(result.end(), output.channel(0), output.channel(0) + split);
    }
    TSampleBuffer<double> none(1, 0);
    EXPECT_EQ(fading.process({}, none, kEndOfInput), kFinished);
    EXPECT_EQ(fading.position(), 8);
    const std::vector<double> expected{1.0, 1.5, 2.0, 2.5, 3.0, 2.5, 2.0, 1.5};
    EXPECT_EQ(result, expected);
}

TEST_F(Gain, ScalesEveryChannelOfFilesWithMoreThanSixChannels)
{
    const TRetainPtr<TWave> wave = MakeWave(8, 500, GainTestSample);
    ASSERT_TRUE(ApplyGain(nullptr, *wave, TAudioRange({0, 499}, 0xFF), 2.0f, kNoCrossfade, 0));
    const std::vector<std::vector<double>> samples = Samples(*wave);
    for (int32_t channel = 0; channel < 8; ++channel) {
        SCOPED_TRACE(channel);
        for (const int64_t frame : {0, 250, 499})
            EXPECT_EQ(samples[size_t(channel)][size_t(frame)], 2.0 * GainTestSample(frame, channel));
    }
}

TEST_F(Gain, MidSideWithTheMidComponentChangesOnlyTheMid)
{
    const auto left = [](int64_t frame) { return 0.5f + float(frame % 64) / 256.0f; };
    const auto right = [](int64_t frame) { return 0.125f - float(frame % 32) / 512.0f; };
    const TRetainPtr<TWave> wave =
        MakeWave(2, 400, [&](int64_t frame, int32_t channel) { return channel == 0 ? left(frame) : right(frame); });
    ASSERT_TRUE(ApplyGain(nullptr, *wave, TAudioRange({0, 399}, 0b01), 0.5f, kNoCrossfade, 1));
    const std::vector<std::vector<double>> samples = Samples(*wave);
    for (const int64_t frame : {0, 17, 399}) {
        SCOPED_TRACE(frame);
        const double mid = (double(left(frame)) + right(frame)) / 2;
        const double side = (double(left(frame)) - right(frame)) / 2;
        const double outLeft = samples[0][size_t(frame)];
        const double outRight = samples[1][size_t(frame)];
        EXPECT_NEAR((outLeft + outRight) / 2, 0.5 * mid, 1e-6);
        EXPECT_NEAR((outLeft - outRight) / 2, side, 1e-6);
    }
}

TEST_F(Gain, PresetRunIsOneUndoStepEvenAtGainZero)
{
    for (const float gain : {0.25f, 0.0f}) {
        SCOPED_TRACE(gain);
        const TRetainPtr<TWave> wave = MakeWave(2, 1000, GainTestSample);
        wave->setSelectedRange({200, 599}, 0b11, BUserAction(false));
        const std::vector<std::vector<double>> before = Samples(*wave);
        const size_t steps = UndoTexts(*wave).size();

        TGainConfig configuration;
        configuration.gain = gain;
        configuration.crossfadeType = kNoCrossfade;
        ASSERT_TRUE(RunGainPreset(nullptr, *wave, configuration, 0));
        const std::vector<std::vector<double>> after = Samples(*wave);
        EXPECT_EQ(after[0][400], double(gain * GainTestSample(400, 0)));
        EXPECT_EQ(after[1][100], before[1][100]);
        const std::vector<QString> texts = UndoTexts(*wave);
        ASSERT_EQ(texts.size(), steps + 1);
        EXPECT_EQ(texts.back(), QStringLiteral("Level Changed"));

        ASSERT_TRUE(wave->versionManager().undo());
        EXPECT_EQ(Samples(*wave), before);
        ASSERT_TRUE(wave->versionManager().redo());
        EXPECT_EQ(Samples(*wave), after);
    }
}

TEST_F(Gain, BusyDocumentIsLeftAlone)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 1000, GainTestSample);
    wave->setSelectedRange({0, 999}, 0b11, BUserAction(false));
    const std::vector<std::vector<double>> before = Samples(*wave);
    const size_t steps = UndoTexts(*wave).size();
    TGainConfig configuration;
    configuration.gain = 2.0f;
    {
        const TDocumentLocker locker(wave.get());
        EXPECT_FALSE(RunGainPreset(nullptr, *wave, configuration, 0));
    }
    EXPECT_EQ(Samples(*wave), before);
    EXPECT_EQ(UndoTexts(*wave).size(), steps);
}

TEST_F(Gain, PresetValuesRoundTripAndMissingKeysKeepTheirValues)
{
    TGainConfig written;
    written.gain = 0.125f;
    written.crossfadeType = kOuterCrossfade;
    TArchiveSerializer writer(0, "Test");
    written.ap_writeTo(writer, "cfg");
    const QByteArray bytes = writer.data();

    TGainConfig read;
    {
        TArchiveDeserializer reader(0, bytes, false, false);
        ASSERT_TRUE(read.ap_readFrom(reader, "cfg"));
    }
    EXPECT_EQ(read.gain, 0.125f);
    EXPECT_EQ(read.crossfadeType, kOuterCrossfade);
    EXPECT_EQ(read.ap_compare(written, 0), 0);

    // Only the gain stored: the crossfade type stays.
    TArchiveSerializer partial(0, "Test");
    {
        const TArchiveWriteSection section(partial, "cfg");
        partial.writeFloat(2.0f, "gai");
    }
    TGainConfig kept;
    kept.crossfadeType = kNoCrossfade;
    {
        TArchiveDeserializer reader(0, partial.data(), false, false);
        ASSERT_TRUE(kept.ap_readFrom(reader, "cfg"));
    }
    EXPECT_EQ(kept.gain, 2.0f);
    EXPECT_EQ(kept.crossfadeType, kNoCrossfade);

    TGainConfig absent;
    {
        TArchiveDeserializer reader(0, bytes, false, false);
        EXPECT_FALSE(absent.ap_readFrom(reader, "other"));
    }
    EXPECT_EQ(absent.gain, 1.0f);
    EXPECT_EQ(absent.crossfadeType, kInnerCrossfade);
}

TEST_F(Gain, ANanGainAlwaysDiffers)
{
    TGainConfig first;
    TGainConfig second;
    EXPECT_EQ(first.ap_compare(second, 0), 0);
    first.gain = std::numeric_limits<float>::quiet_NaN();
    second.gain = first.gain;
    EXPECT_NE(first.ap_compare(second, 0), 0);
    second.gain = 1.0f;
    first.gain = 1.0f;
    second.crossfadeType = kOuterCrossfade;
    EXPECT_NE(first.ap_compare(second, 0), 0);
}

TEST_F(Gain, RegistrationRowPairsTheCommandsWithTheGainPreset)
{
    RegisterProcessPresets();
    const TProcessPresetRegistration& row = GainPresetRegistration();
    EXPECT_EQ(&row, &GainPresetRegistration()) << "made once";
    EXPECT_EQ(row.name, QByteArray("AutoRegisterPresetActGainTGainConfig"));
    EXPECT_EQ(row.kind, 4);
    EXPECT_EQ(row.sortKey, 200);

    const_cast<TProcessPresetRegistration&>(row).load(nullptr);
    EXPECT_EQ(GetExplicitPresetCommand("ActGain"), QByteArray("ActExplicitGain"));
    const std::unique_ptr<APreset> preset(CreatePresetForCommand("ActExplicitGain"));
    const auto* configuration = dynamic_cast<const TGainConfig*>(preset.get());
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(configuration->classKey(), QByteArray("Gain"));
    EXPECT_EQ(configuration->classFolder(0), QStringLiteral("Presets\\Gain"));
    EXPECT_EQ(configuration->gain, 1.0f);
    EXPECT_EQ(configuration->crossfadeType, kInnerCrossfade);
}

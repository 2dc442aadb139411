#include "source/audio_process/loudness_normalizer_engine.h"

#include "source/audio_process/master_section_plugin_processor.h"
#include "source/audio_process/offline_runner.h"

#include "dsp/loudness/loudness.h"
#include "dsp/loudness/true_peak.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/numbers/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr int32_t kLoudnessEngineTestRate = 44100;

struct TLoudnessEngineTestSignal
{
    int32_t channels = 2;
    int32_t frames = 2 * kLoudnessEngineTestRate;
    double amplitude = 0.05;
    double dc = 0.0;
    double spike = 0.0; // a click of 20 frames every half second on channel 0
};

TSampleBuffer<double> LoudnessEngineTestBuffer(const TLoudnessEngineTestSignal& signal)
{
    TSampleBuffer<double> buffer(signal.channels, signal.frames);
    for (int32_t c = 0; c < signal.channels; ++c)
        for (int32_t i = 0; i < signal.frames; ++i) {
            const double phase = 2.0 * std::numbers::pi * 1000.0 * i / kLoudnessEngineTestRate + 0.5 * c;
            const bool burst = c == 0 && signal.spike > 0.0 && i % (kLoudnessEngineTestRate / 2) < 20;
            buffer.channel(c)[i] = (burst ? signal.spike : signal.amplitude) * std::sin(phase) + signal.dc;
        }
    return buffer;
}

double LoudnessEngineTestLoudnessLufs(const TSampleBuffer<double>& buffer)
{
    Halvorn::DSP::Loudness meter(1, kLoudnessEngineTestRate, 4096);
    (void)meter.activate();
    meter.reset();
    meter.setupArrangement(buffer.channelCount(), buffer.channelCount(), 0,
                           (uint64_t(1) << buffer.channelCount()) - 1);
    meter.process(static_cast<const double* const*>(buffer.channelPointers()), buffer.length());
    const double lufs = meter.integrated();
    (void)meter.deactivate();
    return lufs;
}

double LoudnessEngineTestSamplePeak(const TSampleBuffer<double>& buffer)
{
    double peak = 0.0;
    for (int32_t c = 0; c < buffer.channelCount(); ++c)
        for (int32_t i = 0; i < buffer.length(); ++i)
            peak = std::max(peak, std::abs(buffer.channel(c)[i]));
    return peak;
}

double LoudnessEngineTestTruePeak(const TSampleBuffer<double>& buffer)
{
    Halvorn::DSP::TruePeak meter(kLoudnessEngineTestRate, 4096, 4.0f);
    (void)meter.activate();
    meter.reset();
    (void)meter.setupChannels(buffer.channelCount(), buffer.channelCount(), 0);
    meter.process(TExecutorRef {}, static_cast<const double* const*>(buffer.channelPointers()), buffer.length());
    const double peak = meter.truePeak();
    (void)meter.deactivate();
    return peak;
}

struct TLoudnessEngineTestRun
{
    bool succeeded = false;
    int32_t passesRun = 0;
    int32_t passCount = 0;
    TSampleBuffer<double> output;
};

TLoudnessEngineTestRun LoudnessEngineTestProcess(TRmsNormalizerPlugIn& element, const TSampleBuffer<double>& source)
{
    TLoudnessEngineTestRun run;
    TMasterSectionPluginProcessor adaptor(element, nullptr, source.channelCount(), source.channelCount(),
                                          kLoudnessEngineTestRate);
    run.output.setSize(source.channelCount(), 0);
    run.succeeded = ProcessBuffer(nullptr, source, run.output, 0, adaptor, nullptr);
    run.passesRun = adaptor.passesRun();
    run.passCount = adaptor.passCount();
    return run;
}

TRmsNormalizerOpcodePack LoudnessEngineTestPack(double targetLufs)
{
    TRmsNormalizerOpcodePack pack;
    pack.DesiredRms = float(LoudnessFactorFromLufs(targetLufs));
    pack.maxPeak = float(DbToGain(-1.0));
    return pack;
}

} // namespace

TEST(LoudnessNormalizerEngine, PassesFollowTheSettingsAndStopOnceSettled)
{
    struct TCase
    {
        const char* name;
        bool removeDC;
        int32_t maxPasses;
        int32_t peakType;
        double spike;
        int32_t passCount;
        int32_t passesRun;
    };
    const TCase cases[] = {
        {"gain only, with DC removal", true, 5, 0, 0.0, 7, 3},
        {"gain only, without DC removal", false, 5, 0, 0.0, 6, 2},
        {"true peaks add a pass", true, 5, 1, 0.0, 8, 3},
        {"limiting with one pass writes after the analysis", true, 1, 0, 0.9, 3, 3},
        {"limiting with two passes", true, 2, 0, 0.9, 4, 4},
        {"limiting without DC removal, two passes", false, 2, 0, 0.9, 3, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TLoudnessEngineTestSignal signal;
        signal.spike = c.spike;
        TRmsNormalizerOpcodePack pack = LoudnessEngineTestPack(-16.0);
        pack.removeDC = c.removeDC;
        pack.nMaxPasses = c.maxPasses;
        pack.peakType = c.peakType;
        TRmsNormalizerPlugIn element(nullptr, &pack, false);
        const TLoudnessEngineTestRun run = LoudnessEngineTestProcess(element, LoudnessEngineTestBuffer(signal));
        ASSERT_TRUE(run.succeeded);
        EXPECT_EQ(run.passCount, c.passCount);
        EXPECT_EQ(run.passesRun, c.passesRun);
        EXPECT_EQ(element.needsLimiting(), c.spike > 0.0);
        EXPECT_EQ(run.output.length(), signal.frames) << "the limiter's tail is part of the result";
    }
}

TEST(LoudnessNormalizerEngine, GainOnlyRunScalesByTargetOverMeasured)
{
    for (int32_t channels : {1, 2}) {
        SCOPED_TRACE(channels);
        TLoudnessEngineTestSignal signal;
        signal.channels = channels;
        const TSampleBuffer<double> source = LoudnessEngineTestBuffer(signal);
        TRmsNormalizerOpcodePack pack = LoudnessEngineTestPack(-16.0);
        pack.removeDC = false;
        TRmsNormalizerPlugIn element(nullptr, &pack, false);
        const TLoudnessEngineTestRun run = LoudnessEngineTestProcess(element, source);
        ASSERT_TRUE(run.succeeded);
        ASSERT_EQ(run.output.length(), source.length());
        const double gain = element.exactGain();
        EXPECT_GT(gain, 1.5);
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 0; i < source.length(); i += 97)
                ASSERT_DOUBLE_EQ(run.output.channel(c)[i], source.channel(c)[i] * gain) << i;
        EXPECT_NEAR(LoudnessEngineTestLoudnessLufs(run.output), -16.0, pack.precision);
        EXPECT_NEAR(LoudnessFactorToLufs(element.measured()), -16.0, pack.precision);
    }
}

TEST(LoudnessNormalizerEngine, LimitedRunsReachTheTargetUnderTheCeiling)
{
    struct TCase
    {
        const char* name;
        int32_t peakType;
        bool link;
        int32_t channels;
    };
    const TCase cases[] = {
        {"digital peaks, unlinked", 0, false, 2},
        {"digital peaks, linked", 0, true, 2},
        {"digital peaks, mono", 0, false, 1},
        {"true peaks", 1, false, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TLoudnessEngineTestSignal signal;
        signal.channels = c.channels;
        // As loud in mono as in stereo: the gain stays under the cap of the authorized compression.
        signal.amplitude = c.channels == 1 ? 0.14 : 0.1;
        signal.spike = 0.9;
        const TSampleBuffer<double> source = LoudnessEngineTestBuffer(signal);
        TRmsNormalizerOpcodePack pack = LoudnessEngineTestPack(-12.0);
        pack.setValue(13, c.peakType); // presets cannot store true peaks; the pack can
        pack.stereoLinkPeak = c.link;
        TRmsNormalizerPlugIn element(nullptr, &pack, false);
        const TLoudnessEngineTestRun run = LoudnessEngineTestProcess(element, source);
        ASSERT_TRUE(run.succeeded);
        ASSERT_EQ(run.output.length(), source.length());
        EXPECT_TRUE(element.needsLimiting());
        const double ceiling = pack.maxPeak;
        EXPECT_LE(LoudnessEngineTestSamplePeak(run.output), ceiling * (1.0 + 1e-9));
        if (c.peakType == 1) {
            EXPECT_LE(LoudnessEngineTestTruePeak(run.output), ceiling * 1.005);
        }
        EXPECT_NEAR(LoudnessEngineTestLoudnessLufs(run.output), -12.0, pack.precision);
        EXPECT_NEAR(LoudnessFactorToLufs(element.measured()), -12.0, pack.precision);
    }
}

TEST(LoudnessNormalizerEngine, OnePassCapsTheGainAtTheAuthorizedCompression)
{
    TLoudnessEngineTestSignal signal;
    signal.spike = 0.9;
    TRmsNormalizerOpcodePack pack = LoudnessEngineTestPack(-6.0); // far more gain than the limiter may take
    pack.nMaxPasses = 1;
    pack.maxOverload = float(DbToGain(-6.0));
    TRmsNormalizerPlugIn element(nullptr, &pack, false);
    const TLoudnessEngineTestRun run = LoudnessEngineTestProcess(element, LoudnessEngineTestBuffer(signal));
    ASSERT_TRUE(run.succeeded);
    EXPECT_EQ(run.passesRun, 3);
    EXPECT_GT(element.exactGain(), element.maxGain());
    EXPECT_DOUBLE_EQ(element.gain(), element.maxGain());
    EXPECT_LE(LoudnessEngineTestSamplePeak(run.output), pack.maxPeak * (1.0 + 1e-9));
}

TEST(LoudnessNormalizerEngine, SilenceKeepsUnityGainAndLosesOnlyItsOffset)
{
    struct TCase
    {
        const char* name;
        double dc;
    };
    for (const TCase& c : {TCase {"digital silence", 0.0}, TCase {"offset only", 0.01}}) {
        SCOPED_TRACE(c.name);
        TLoudnessEngineTestSignal signal;
        signal.amplitude = 0.0;
        signal.dc = c.dc;
        TRmsNormalizerOpcodePack pack = LoudnessEngineTestPack(-16.0);
        TRmsNormalizerPlugIn element(nullptr, &pack, false);
        const TLoudnessEngineTestRun run = LoudnessEngineTestProcess(element, LoudnessEngineTestBuffer(signal));
        ASSERT_TRUE(run.succeeded);
        EXPECT_EQ(element.measured(), 0.0);
        EXPECT_EQ(element.gain(), 1.0);
        EXPECT_EQ(run.passesRun, 3);
        ASSERT_EQ(run.output.length(), signal.frames);
        EXPECT_NEAR(element.dcOffsets()[0], c.dc, 1e-7);
        EXPECT_LE(LoudnessEngineTestSamplePeak(run.output), 1e-9);
    }
}

TEST(LoudnessNormalizerEngine, OffsetIsRemovedBeforeMeasuringAndWriting)
{
    TLoudnessEngineTestSignal signal;
    signal.dc = 0.2;
    TRmsNormalizerOpcodePack pack = LoudnessEngineTestPack(-16.0);
    TRmsNormalizerPlugIn element(nullptr, &pack, false);
    const TLoudnessEngineTestRun run = LoudnessEngineTestProcess(element, LoudnessEngineTestBuffer(signal));
    ASSERT_TRUE(run.succeeded);
    EXPECT_NEAR(element.dcOffsets()[1], 0.2, 1e-6);
    double mean = 0.0;
    for (int32_t i = 0; i < run.output.length(); ++i)
        mean += run.output.channel(1)[i];
    EXPECT_NEAR(mean / run.output.length(), 0.0, 1e-6);
    EXPECT_NEAR(LoudnessEngineTestLoudnessLufs(run.output), -16.0, pack.precision);
}

TEST(LoudnessNormalizerEngine, AnalysisOnlyMeasuresInTwoPassesAndWritesNothing)
{
    TLoudnessEngineTestSignal signal;
    signal.spike = 0.9;
    signal.dc = 0.05;
    TRmsNormalizerOpcodePack pack = LoudnessEngineTestPack(-14.0);
    pack.removeDC = false; // the analysis still finds the offsets
    pack.nMaxPasses = 4;
    TRmsNormalizerPlugIn element(nullptr, &pack, true);
    const TLoudnessEngineTestRun run = LoudnessEngineTestProcess(element, LoudnessEngineTestBuffer(signal));
    ASSERT_TRUE(run.succeeded);
    EXPECT_EQ(run.passCount, 2);
    EXPECT_EQ(run.passesRun, 2);
    EXPECT_EQ(run.output.length(), 0);
    EXPECT_NEAR(element.dcOffsets()[0], 0.05, 1e-3);
    EXPECT_NEAR(element.peaks()[0], 0.95, 1e-3);
    EXPECT_NEAR(element.peaks()[1], 0.1, 1e-3);
    EXPECT_DOUBLE_EQ(element.maxPeak(), element.peaks()[0]);
    EXPECT_GT(element.measured(), 0.0);
    EXPECT_TRUE(element.needsLimiting());
}

TEST(LoudnessNormalizerConfig, PresetRoundTripKeepsEveryStoredField)
{
    TLoudnessNormalizerConfig written;
    written.DesiredRms = 0.125f;
    written.windowAsMs = 1500;
    written.softness = -3;
    written.maxPeak = 0.5f;
    written.precision = 0.35f;
    written.filter = 40;
    written.nMaxPasses = 0;
    written.maxOverload = 0.3f;
    written.peakType = 1;
    written.method = kLoudnessTopOfRange;
    written.slidingAnalysis = true;
    written.stereoLinkRms = true;
    written.stereoLinkPeak = true;
    written.removeDC = false;
    written.warnIfNotMatched = false;
    TArchiveSerializer writer(0, "RmsNormalizer");
    written.ap_writeTo(writer, TArchiveKey("pre"));
    const QByteArray bytes = writer.data();

    TLoudnessNormalizerConfig read;
    TArchiveDeserializer reader(0, bytes, false, false);
    ASSERT_TRUE(read.ap_readFrom(reader, TArchiveKey("pre")));
    TLoudnessNormalizerConfig expected = written;
    expected.peakType = 0; // never read back
    expected.filter = 0; // never read back
    expected.nMaxPasses = 1; // at least one pass
    EXPECT_TRUE(read.sameValues(expected));
    EXPECT_EQ(read.ap_compare(expected, 0), 0);
    EXPECT_NE(read.ap_compare(TLoudnessNormalizerConfig(), 0), 0);

    // A missing record changes nothing.
    TLoudnessNormalizerConfig untouched;
    TArchiveDeserializer other(0, bytes, false, false);
    EXPECT_FALSE(untouched.ap_readFrom(other, TArchiveKey("xyz")));
    EXPECT_TRUE(untouched.sameValues(TLoudnessNormalizerConfig()));
}

TEST(LoudnessNormalizerConfig, DamagedRecordGivesAnErrorOrTheDefaultsWithoutCrashing)
{
    TArchiveSerializer writer(0, "RmsNormalizer");
    TLoudnessNormalizerConfig().ap_writeTo(writer, TArchiveKey("pre"));
    const QByteArray bytes = writer.data();
    for (int cut : {8, int(bytes.size()) / 2, int(bytes.size()) - 3}) {
        SCOPED_TRACE(cut);
        TLoudnessNormalizerConfig read;
        try {
            TArchiveDeserializer reader(0, bytes.left(cut), false, false);
            (void)read.ap_readFrom(reader, TArchiveKey("pre"));
        } catch (...) {
        }
        EXPECT_GE(read.nMaxPasses, 1);
        EXPECT_EQ(read.peakType, 0);
    }
}

TEST(LoudnessNormalizerConfig, DefaultsFollowTheLoudnessReference)
{
    const double previous = LoudnessReferenceLufs();
    TLoudnessNormalizerConfig standard;
    EXPECT_NEAR(standard.DesiredRms, 0.050059326, 1e-8);
    EXPECT_FLOAT_EQ(standard.maxOverload, 0.25118864f);
    SetLoudnessReferenceLufs(-16.0);
    EXPECT_NEAR(LoudnessFactorToLufs(TLoudnessNormalizerConfig().DesiredRms), -16.0, 1e-5);
    SetLoudnessReferenceLufs(previous);
}

TEST(RmsNormalizerOpcodePack, ParametersStoreAsTheirFieldsDo)
{
    struct TCase
    {
        int32_t index;
        double set;
        double get;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const TCase cases[] = {
        {0, 0.1, double(0.1f)},
        {2, -4.7, -4},
        {6, 3.9, 3},
        {6, 0.0, 1}, // at least one pass
        {6, nan, 1},
        {12, 0.5, 1},
        {12, 0.0, 0},
        {11, nan, 1},
        {14, 2.0, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.index);
        TRmsNormalizerOpcodePack pack;
        pack.setValue(c.index, c.set);
        EXPECT_EQ(pack.getValue(c.index), c.get);
    }
    TRmsNormalizerOpcodePack pack;
    pack.setValue(15, 1.0);
    EXPECT_EQ(pack.getValue(15), 0.0);
    EXPECT_EQ(pack.getValue(-1), 0.0);
    EXPECT_TRUE(pack.parameterTitle(15).isEmpty());
    EXPECT_EQ(pack.parameterTitle(6), QStringLiteral("nMaxPasses"));
    TOpcodeParameterInfo info;
    pack.parameterInfo(4, info);
    EXPECT_EQ(info.step, 0.009999999776482582);
    EXPECT_EQ(info.unit, QStringLiteral("dB"));
}

TEST(RmsNormalizerOpcodePack, CopiesAndTheElementExchangeEveryValue)
{
    TRmsNormalizerOpcodePack source = LoudnessEngineTestPack(-18.0);
    source.nMaxPasses = 3;
    source.method = kLoudnessMaxShortTerm;
    source.stereoLinkPeak = true;

    const TRmsNormalizerOpcodePack copy(source);
    EXPECT_TRUE(copy.sameValues(source));
    std::unique_ptr<AOpcodePack> cloned(source.clone()->pack);
    EXPECT_TRUE(static_cast<TRmsNormalizerOpcodePack&>(*cloned).sameValues(source));
    EXPECT_TRUE(SameDescriptor(copy.header.descriptor, LoudnessNormalizerDescriptor()));

    TRmsNormalizerPlugIn element(nullptr, nullptr, false);
    EXPECT_FALSE(element.pack().sameValues(source));
    element.ap_setParameter(&source.header);
    EXPECT_TRUE(element.pack().sameValues(source));
    TRmsNormalizerOpcodePack out;
    element.ap_getParameter(&out.header);
    EXPECT_TRUE(out.sameValues(source));
    EXPECT_EQ(element.ap_getPassCount(-1), 1 + 1 + 3);
}

TEST(RmsNormalizerOpcodePack, BuiltInDescriptorMakesElementsAndPacks)
{
    const TPluginDescriptorHandle descriptor = LoudnessNormalizerDescriptor();
    EXPECT_EQ(descriptor->name, QStringLiteral("Loudness Normalizer"));
    EXPECT_EQ(descriptor->kind, kPluginKindMultiPass);
    EXPECT_EQ(descriptor->category, QStringLiteral("Mastering"));
    std::unique_ptr<AOpcodePack> pack(descriptor->packFactory(descriptor));
    auto* normalizerPack = dynamic_cast<TRmsNormalizerOpcodePack*>(pack.get());
    ASSERT_NE(normalizerPack, nullptr);
    normalizerPack->nMaxPasses = 2;
    TElementConstruction construction;
    construction.pack = &pack->header;
    TPluginReference* reference = descriptor->elementFactory(descriptor, construction);
    ASSERT_NE(reference, nullptr);
    auto* element = dynamic_cast<TRmsNormalizerPlugIn*>(reference->element());
    ASSERT_NE(element, nullptr);
    EXPECT_FALSE(element->analysisOnly());
    EXPECT_EQ(element->pack().nMaxPasses, 2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(element) % 64, 0u);
    delete element;
}

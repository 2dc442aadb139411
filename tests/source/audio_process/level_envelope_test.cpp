#include "source/audio_process/level_envelope.h"

#include "source/wave/wave.h"
#include "source/wave/wave_version_manager.h"
#include "tests/source/audio_process/process_test_documents.h"

#include "audio_types/envelope/envelope_point.h"
#include "audio_types/layout_registry.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/documents/document.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

using namespace ProcessTestDocuments;

namespace {

float LevelEnvelopeSample(int64_t frame, int32_t channel)
{
    return 0.25f + float(frame % 256) / 1024.0f + float(channel) / 16.0f;
}

// A plain envelope through the (position, level) points, as the editor makes them.
TRetainPtr<TEnvelope> LevelEnvelopeOf(std::initializer_list<std::pair<double, float>> points)
{
    TRetainPtr<TEnvelope> envelope(new TEnvelope());
    const int count = int(points.size());
    int i = 0;
    for (const auto& [position, level] : points) {
        const uint32_t flags = i == 0 ? kFlatStartFlags : (i == count - 1 ? kFlatEndFlags : kSustainInnerFlags);
        envelope->points.append({position, level, flags});
        ++i;
    }
    return envelope;
}

// The factor of every frame: the processor run over a channel of ones, in
// blocks of the given sizes (repeated) so that block edges fall anywhere.
std::vector<float> LevelEnvelopeFactors(TGainEnvelopeProcessor& processor, int64_t frames,
                                        const std::vector<int32_t>& blockSizes)
{
    std::vector<float> factors;
    TSampleBuffer<double> input(1, kProcessBlockFrames);
    TSampleBuffer<double> output(1, kProcessBlockFrames);
    size_t block = 0;
    while (int64_t(factors.size()) < frames) {
        const int32_t count = int32_t(std::min<int64_t>(blockSizes[block++ % blockSizes.size()],
                                                        frames - int64_t(factors.size())));
        input.setSize(1, count);
        for (int32_t f = 0; f < count; ++f)
            input.channel(0)[f] = 1.0;
        EXPECT_EQ(processor.process(MakeProcessBlockView(input), output, kBlock), kOutputReady);
        EXPECT_EQ(output.length(), count);
        for (int32_t f = 0; f < count; ++f)
            factors.push_back(float(output.channel(0)[f]));
    }
    return factors;
}

class LevelEnvelope : public ::testing::Test
{
protected:
    void SetUp() override { BuildLayoutRegistry(); }
};

} // namespace

TEST_F(LevelEnvelope, FactorsAtAndBetweenThePoints)
{
    struct TCase
    {
        const char* name;
        QList<TLevelEnvelopePoint> points;
        int64_t frames;
        std::vector<std::pair<int64_t, float>> factors; // frame -> exact factor
    };
    // One step of the 1 -> 0 ramp over 1000 frames, in single precision.
    const float step = (0.0f - 1.0f) / 1000.0f;
    const TCase cases[] = {
        {"ramp down over 1000 frames", {{0, 1.0f}, {1000, 0.0f}}, 1200,
         {{0, 1.0f}, {1, 1.0f + step}, {500, 0.5f}, {999, 999.0f * step + 1.0f}, {1000, 999.0f * step + 1.0f},
          {1199, 999.0f * step + 1.0f}}},
        {"frames before the first point are left alone", {{100, 0.5f}, {300, 1.5f}}, 400,
         {{0, 1.0f}, {99, 1.0f}, {100, 0.5f}, {200, 100.0f * (1.0f / 200.0f) + 0.5f},
          {299, 199.0f * (1.0f / 200.0f) + 0.5f}}},
        {"a vertical jump: its frame keeps the first factor",
         {{0, 1.0f}, {500, 0.5f}, {500, 0.25f}, {1000, 0.75f}}, 1000,
         {{250, 250.0f * (-0.5f / 500.0f) + 1.0f}, {499, 499.0f * (-0.5f / 500.0f) + 1.0f}, {500, 0.5f},
          {501, 1.0f * (0.5f / 500.0f) + 0.25f}, {750, 250.0f * (0.5f / 500.0f) + 0.25f}}},
        {"no points: unity", {}, 10, {{0, 1.0f}, {9, 1.0f}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::vector<int32_t>& blocks : {std::vector<int32_t>{4096}, std::vector<int32_t>{1, 7, 500}}) {
            TGainEnvelopeProcessor processor(c.points, c.frames);
            const std::vector<float> factors = LevelEnvelopeFactors(processor, c.frames, blocks);
            EXPECT_EQ(processor.position(), c.frames);
            for (const auto& [frame, factor] : c.factors)
                EXPECT_EQ(factors[size_t(frame)], factor) << "frame " << frame << ", first block " << blocks[0];
        }
    }
}

TEST_F(LevelEnvelope, ProcessorEndsAtTheEndOfInputAndLeavesEmptyBlocksAlone)
{
    TGainEnvelopeProcessor processor(QList<TLevelEnvelopePoint>{{0, 1.0f}, {10, 0.0f}}, 10);
    TSampleBuffer<double> input(1, 16);
    TSampleBuffer<double> output(1, 16);
    input.setSize(1, 0);
    output.setSize(1, 3);
    EXPECT_EQ(processor.process(MakeProcessBlockView(input), output, kBlock), kOutputReady);
    EXPECT_EQ(output.length(), 3) << "a block of no frames keeps the output as it is";
    EXPECT_EQ(processor.position(), 0);
    EXPECT_EQ(processor.process(MakeProcessBlockView(input), output, kEndOfInput), kFinished);
}

TEST_F(LevelEnvelope, RunScalesTheSelectionAsOneUndoStep)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 2000, LevelEnvelopeSample);
    wave->setSelectedRange({200, 1199}, 0b11, BUserAction(false));
    const std::vector<std::vector<double>> before = Samples(*wave);
    const size_t steps = UndoTexts(*wave).size();

    TLevelEnvelopeConfig configuration;
    configuration.envelopes = {LevelEnvelopeOf({{0, 1.0f}, {1000, 0.0f}})};
    ASSERT_TRUE(RunLevelEnvelopePreset(nullptr, *wave, configuration, 0));

    const std::vector<std::vector<double>> after = Samples(*wave);
    const float step = -1.0f / 1000.0f;
    for (int32_t c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(after[size_t(c)][199], before[size_t(c)][199]);
        EXPECT_EQ(after[size_t(c)][200], before[size_t(c)][200]);
        EXPECT_EQ(after[size_t(c)][700], double(float(0.5 * before[size_t(c)][700])));
        EXPECT_EQ(after[size_t(c)][1199], double(float(double(999.0f * step + 1.0f) * before[size_t(c)][1199])));
        EXPECT_EQ(after[size_t(c)][1200], before[size_t(c)][1200]);
    }
    const std::vector<QString> texts = UndoTexts(*wave);
    ASSERT_EQ(texts.size(), steps + 1);
    EXPECT_EQ(texts.back(), QStringLiteral("Level envelope"));

    ASSERT_TRUE(wave->versionManager().undo());
    EXPECT_EQ(Samples(*wave), before);
    ASSERT_TRUE(wave->versionManager().redo());
    EXPECT_EQ(Samples(*wave), after);
}

TEST_F(LevelEnvelope, OneSelectedChannelIsTheOnlyOneScaled)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 1000, LevelEnvelopeSample);
    wave->setSelectedRange({0, 999}, 0b10, BUserAction(false));
    const std::vector<std::vector<double>> before = Samples(*wave);
    TLevelEnvelopeConfig configuration;
    configuration.envelopes = {LevelEnvelopeOf({{0, 0.5f}, {999, 0.5f}})};
    ASSERT_TRUE(RunLevelEnvelopePreset(nullptr, *wave, configuration, 0));
    const std::vector<std::vector<double>> after = Samples(*wave);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1][400], 0.5 * before[1][400]);
}

TEST_F(LevelEnvelope, NeutralEnvelopeOrBusyDocumentChangesNothing)
{
    const TRetainPtr<TWave> wave = MakeWave(1, 1000, LevelEnvelopeSample);
    wave->setSelectedRange({0, 999}, 1, BUserAction(false));
    const std::vector<std::vector<double>> before = Samples(*wave);
    const size_t steps = UndoTexts(*wave).size();

    TLevelEnvelopeConfig neutral;
    neutral.envelopes = {LevelEnvelopeOf({{0, 1.0f}, {999, 1.0f}})};
    EXPECT_FALSE(RunLevelEnvelopePreset(nullptr, *wave, neutral, 0));

    TLevelEnvelopeConfig halving;
    halving.envelopes = {LevelEnvelopeOf({{0, 0.5f}, {999, 0.5f}})};
    {
        const TDocumentLocker locker(wave.get());
        EXPECT_FALSE(RunLevelEnvelopePreset(nullptr, *wave, halving, 0));
    }
    EXPECT_EQ(Samples(*wave), before);
    EXPECT_EQ(UndoTexts(*wave).size(), steps);

    // A three-point envelope at 1.0 is not neutral by the rule, but scales by 1.
    TLevelEnvelopeConfig flatThree;
    flatThree.envelopes = {LevelEnvelopeOf({{0, 1.0f}, {500, 1.0f}, {999, 1.0f}})};
    EXPECT_TRUE(RunLevelEnvelopePreset(nullptr, *wave, flatThree, 0));
    EXPECT_EQ(Samples(*wave), before);
}

TEST_F(LevelEnvelope, PresetRoundTripsItsEnvelopeList)
{
    TLevelEnvelopeConfig written;
    written.envelopes = {LevelEnvelopeOf({{0, 1.0f}, {300, 0.25f}, {999, 1.5f}}),
                         LevelEnvelopeOf({{0, 0.5f}, {999, 0.5f}})};
    TArchiveSerializer writer(0, "Test");
    written.ap_writeTo(writer, "cfg");
    const QByteArray bytes = writer.data();

    TLevelEnvelopeConfig read;
    {
        TArchiveDeserializer reader(0, bytes, false, false);
        ASSERT_TRUE(read.ap_readFrom(reader, "cfg"));
    }
    ASSERT_EQ(read.envelopes.size(), 2);
    EXPECT_EQ(read.ap_compare(written, 0), 0);
    ASSERT_EQ(read.envelopes[0]->points.size(), 3);
    EXPECT_EQ(read.envelopes[0]->points[1].position, 300.0);
    EXPECT_EQ(read.envelopes[0]->points[1].level, 0.25f);

    // One point changed: the presets differ.
    TLevelEnvelopeConfig changed = read;
    TEnvelope::detach(changed.envelopes[0]);
    changed.envelopes[0]->points[1].level = 0.5f;
    EXPECT_NE(changed.ap_compare(written, 0), 0);
    EXPECT_EQ(read.envelopes[0]->points[1].level, 0.25f) << "a copy shares the list until it detaches";
}

TEST_F(LevelEnvelope, PresetWithoutAReadableListGetsTheDefaultEnvelope)
{
    // The section holds only its common part: no "env".
    TArchiveSerializer writer(0, "Test");
    {
        const TArchiveWriteSection section(writer, "cfg");
        writer.writeInt(3, "cnt");
    }
    TLevelEnvelopeConfig read;
    read.envelopes = {LevelEnvelopeOf({{0, 0.5f}, {999, 0.5f}})};
    {
        TArchiveDeserializer reader(0, writer.data(), false, false);
        ASSERT_TRUE(read.ap_readFrom(reader, "cfg"));
    }
    ASSERT_EQ(read.envelopes.size(), 1);
    EXPECT_TRUE(IsNeutralLevelEnvelope(*read.envelopes[0]));
    EXPECT_EQ(read.envelopes[0]->lastPosition(), TLevelEnvelopeConfig::kDefaultEnvelopeLength);

    TLevelEnvelopeConfig absent;
    TArchiveDeserializer reader(0, writer.data(), false, false);
    EXPECT_FALSE(absent.ap_readFrom(reader, "other"));
    ASSERT_EQ(absent.envelopes.size(), 1);
}

TEST_F(LevelEnvelope, NeutralMeansTwoPointsAtUnityAndNoFadeEnvelope)
{
    struct
    {
        const char* name;
        TRetainPtr<TEnvelope> envelope;
        bool neutral;
    } const cases[] = {
        {"two points at 1", LevelEnvelopeOf({{0, 1.0f}, {999, 1.0f}}), true},
        {"two points, one off", LevelEnvelopeOf({{0, 1.0f}, {999, 0.9f}}), false},
        {"three points at 1", LevelEnvelopeOf({{0, 1.0f}, {9, 1.0f}, {999, 1.0f}}), false},
        {"the default", TLevelEnvelopeConfig::makeDefaultEnvelope(), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNeutralLevelEnvelope(*c.envelope), c.neutral) << c.name;

    TRetainPtr<TEnvelope> fade = LevelEnvelopeOf({{0, 1.0f}, {999, 1.0f}});
    fade->typeKey.code = kVolume;
    EXPECT_FALSE(IsNeutralLevelEnvelope(*fade));
}

#include "source/audio_process/time_stretch.h"

#include "source/markers/marker.h"
#include "source/wave/wave.h"
#include "tests/source/audio_process/process_test_documents.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/dialogs/settings/scoped_state_tags.h"
#include "lib.qtx/source/widgets/numeric_spin_box.h"

#include <QtWidgets/QComboBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace ProcessTestDocuments;

namespace {

constexpr int32_t kStretchTestRate = 44100;

float StretchToneSample(int64_t frame, int32_t channel)
{
    const double frequency = channel == 0 ? 441.0 : 882.0;
    return float(0.5 * std::sin(2.0 * std::numbers::pi * frequency * double(frame) / kStretchTestRate));
}

// Upward zero crossings per second over the middle of the frames, where the
// kit has settled.
double StretchToneFrequency(const std::vector<double>& samples, int64_t first, int64_t last)
{
    const int64_t margin = (last - first + 1) / 5;
    int64_t crossings = 0;
    int64_t firstCrossing = -1;
    int64_t lastCrossing = -1;
    for (int64_t i = first + margin + 1; i <= last - margin; ++i) {
        if (samples[size_t(i - 1)] < 0.0 && samples[size_t(i)] >= 0.0) {
            if (firstCrossing < 0)
                firstCrossing = i;
            else
                ++crossings;
            lastCrossing = i;
        }
    }
    if (crossings == 0)
        return 0.0;
    return double(crossings) * kStretchTestRate / double(lastCrossing - firstCrossing);
}

std::vector<int64_t> StretchMarkerPositions(const TWave& wave)
{
    std::vector<int64_t> positions;
    for (const TRetainPtr<TMarker>& marker : wave.rawMarkers()->markers())
        positions.push_back(marker->position());
    return positions;
}

TTimeStretchConfig StretchPreset(double ratio, bool keepPitch)
{
    TTimeStretchConfig preset;
    preset.stretchRatio = ratio;
    preset.keepPitch = keepPitch;
    return preset;
}

// Frames in memory in, frames in memory out.
class TStretchMemoryInput final : public IStretchInput
{
public:
    TStretchMemoryInput(int32_t channels, int64_t frames)
        : m_channels(channels)
        , m_frames(frames)
    {
    }
    int32_t read(float* const* channels, int32_t frames) override
    {
        const int32_t n = int32_t(std::min<int64_t>(frames, m_frames - m_position));
        for (int32_t c = 0; c < m_channels; ++c) {
            for (int32_t i = 0; i < n; ++i)
                channels[c][i] = StretchToneSample(m_position + i, c);
        }
        m_position += n;
        return n;
    }

private:
    int32_t m_channels;
    int64_t m_frames;
    int64_t m_position = 0;
};

class TStretchMemoryOutput final : public IStretchOutput
{
public:
    explicit TStretchMemoryOutput(int32_t channels)
        : samples(size_t(channels))
    {
    }
    bool write(const float* const* channels, int32_t frames) override
    {
        for (size_t c = 0; c < samples.size(); ++c)
            samples[c].insert(samples[c].end(), channels[c], channels[c] + frames);
        return true;
    }
    std::vector<std::vector<float>> samples;
};

} // namespace

TEST(TimeStretch, RangeTakesItsLengthTimesTheRatioAndLaterMarkersFollow)
{
    struct TCase
    {
        double ratio;
        bool keepPitch;
    };
    const TCase cases[] = {{1.5, true}, {0.75, true}, {1.5, false}, {0.75, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "ratio " << c.ratio << " keep pitch " << c.keepPitch);
        const int64_t length = kStretchTestRate * 2;
        const TRetainPtr<TWave> wave = MakeWave(2, length, StretchToneSample, kStretchTestRate);
        const int64_t first = 20000;
        const int64_t last = 64099; // 44100 frames
        for (const int64_t position : {int64_t(10000), int64_t(42050), int64_t(70000)})
            wave->writableMarkers().insertMarker(new TMarker({}, {}, position, kMarkerGeneric, 0, 0));
        wave->setSelectedRange({first, last}, 0b11, BUserAction(false));

        RunTimeStretch(nullptr, wave.get(), StretchPreset(c.ratio, c.keepPitch), 0);

        const int64_t stretched = int64_t(std::llround(double(last - first + 1) * c.ratio));
        EXPECT_EQ(wave->length(), length - (last - first + 1) + stretched);
        const int64_t delta = wave->length() - length;
        const std::vector<int64_t> markers = StretchMarkerPositions(*wave);
        ASSERT_EQ(markers.size(), 3u);
        EXPECT_EQ(markers[0], 10000); // before the range: stays
        EXPECT_NEAR(double(markers[1]), double(first) + 22050.0 * c.ratio, 2.0);
        EXPECT_EQ(markers[2], 70000 + delta);
        EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Time Stretching"));
        const TWaveEditState& state = wave->waveEditState();
        EXPECT_EQ(state.selectionFirst, first);
        EXPECT_EQ(state.selectionLast, first + (wave->length() - length) + (last - first));

        // Audio before the range is untouched; after it, it is the old audio shifted.
        const std::vector<std::vector<double>> samples = Samples(*wave);
        EXPECT_EQ(samples[0][100], double(StretchToneSample(100, 0)));
        EXPECT_EQ(samples[1][length + delta - 1], double(StretchToneSample(length - 1, 1)));
    }
}

TEST(TimeStretch, PitchFollowsTheRatioOnlyWithoutPitchPreservation)
{
    struct TCase
    {
        double ratio;
        bool keepPitch;
        double leftFrequency; // the 441 Hz channel afterwards
    };
    const TCase cases[] = {
        {2.0, false, 220.5}, // slower, like a tape: an octave down
        {0.5, false, 882.0},
        {2.0, true, 441.0},
        {0.5, true, 441.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "ratio " << c.ratio << " keep pitch " << c.keepPitch);
        const int64_t length = kStretchTestRate;
        const TRetainPtr<TWave> wave = MakeWave(2, length, StretchToneSample, kStretchTestRate);
        RunTimeStretch(nullptr, wave.get(), StretchPreset(c.ratio, c.keepPitch), 0);

        EXPECT_NEAR(double(wave->length()), double(length) * c.ratio, 2.0);
        const std::vector<std::vector<double>> samples = Samples(*wave);
        EXPECT_NEAR(StretchToneFrequency(samples[0], 0, wave->length() - 1), c.leftFrequency, c.leftFrequency * 0.02);
        EXPECT_NEAR(StretchToneFrequency(samples[1], 0, wave->length() - 1), c.leftFrequency * 2.0,
                    c.leftFrequency * 0.04);
    }
}

TEST(TimeStretch, RangesShorterThanATenthOfASecondAreRefused)
{
    const int64_t length = kStretchTestRate;
    const TRetainPtr<TWave> wave = MakeWave(1, length, StretchToneSample, kStretchTestRate);
    const std::vector<QString> undoBefore = UndoTexts(*wave);

    wave->setSelectedRange({1000, 1000 + 4409 - 1}, 1, BUserAction(false));
    try {
        RunTimeStretch(nullptr, wave.get(), StretchPreset(1.5, true), 0);
        ADD_FAILURE() << "a range of 4409 frames was stretched";
    } catch (const TException& error) {
        EXPECT_EQ(error.message, QStringLiteral("This process must be applied to at least 100 milliseconds of audio."));
    }
    EXPECT_EQ(wave->length(), length);
    EXPECT_EQ(UndoTexts(*wave), undoBefore);

    // Exactly 100 ms is enough.
    wave->setSelectedRange({1000, 1000 + 4410 - 1}, 1, BUserAction(false));
    RunTimeStretch(nullptr, wave.get(), StretchPreset(1.5, true), 0);
    EXPECT_NEAR(double(wave->length()), double(length + 2205), 2.0);
}

TEST(TimeStretch, CancelledProgressStopsTheJobEarly)
{
    const int64_t frames = kStretchTestRate;
    TStretchMemoryInput input(1, frames);
    TStretchMemoryOutput output(1);
    TStretchJob job;
    job.input = &input;
    job.output = &output;
    job.channelCount = 1;
    job.sampleRate = kStretchTestRate;
    job.inputLength = frames;
    job.stretchFactor = 1.5;

    const TStateTagScope cancel(StateTagKey<kProgressCancel_tag>(), 1);
    EXPECT_FALSE(job.run());
    EXPECT_TRUE(job.cancelled);
    EXPECT_LT(job.outputFrames, frames);
}

TEST(TimeStretch, NoDocumentDoesNothing)
{
    RunTimeStretch(nullptr, nullptr, StretchPreset(1.5, true), 0);
}

TEST(TimeStretch, EnvelopeModulatedFactors)
{
    TStretchJob job;
    struct TCase
    {
        double stretch;
        double pitch;
        bool pitchBend;
        double preservation;
        double o;
        double expectedStretch;
        double expectedPitch;
    };
    const TCase cases[] = {
        {1.5, 1.0, false, 0.0, 1.0, 1.5, 1.0},
        {1.5, 1.0, false, 0.0, 0.0, 1.0, 1.0},
        {1.5, 1.0, false, 0.0, -1.0, 1.0 / 1.5, 1.0},
        {0.5, 2.0, true, 0.0, 1.0, 0.5, 2.0}, // a tape at twice the speed
        {0.5, 2.0, true, 1.0, 1.0, 1.0, 2.0}, // full length preservation
        {0.5, 2.0, true, 0.0, -1.0, 2.0, 0.5},
        {0.5, 2.0, true, 0.5, 0.5, 5.0 / 6.0, 1.5}, // q = 1.5: a third of the speed-up kept at half
        {1.5, 1.0 / 1.5, false, 0.0, -1.0, 1.5, 1.0 / 1.5}, // neither: the factors as they are
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stretch << " " << c.pitch << " o " << c.o);
        job.stretchFactor = c.stretch;
        job.pitchFactor = c.pitch;
        job.pitchBend = c.pitchBend;
        job.lengthPreservation = c.preservation;
        const auto [stretch, pitch] = StretchFactorsAt(job, c.o);
        EXPECT_NEAR(stretch, c.expectedStretch, 1e-12);
        EXPECT_NEAR(pitch, c.expectedPitch, 1e-12);
    }
}

TEST(TimeStretch, BlockSizeFollowsTheRateOnlyWithAnEnvelope)
{
    EXPECT_EQ(StretchBlockSize(44100, false), 512);
    EXPECT_EQ(StretchBlockSize(44100, true), 448); // 441 up to a multiple of 16
    EXPECT_EQ(StretchBlockSize(48000, true), 480);
    EXPECT_EQ(StretchBlockSize(192000, true), 1024);
    EXPECT_EQ(StretchBlockSize(20, true), 256); // 0.2 rounds to nothing
}

TEST(TimeStretchConfig, RoundTripsEveryStoredFieldAndAlwaysReadsEngineZero)
{
    TTimeStretchConfig source;
    source.engine = 3;
    source.stretchRatio = 1.25;
    source.pitchFactor = 0.75;
    source.lengthPreservation = 0.5;
    source.direction = 2;
    source.quality = 5;
    source.algorithm = kStretchSpeech;
    source.accuracy = 1;
    source.keepPitch = true;
    source.pitchBendMode = true;
    source.useEnvelope = true;
    TRetainPtr<TEnvelope> envelope(new TEnvelope());
    envelope->resetFlat(nullptr, 1000, 1.5f);
    source.envelopes.append(envelope);

    for (const uint32_t format : {0u, 1u}) {
        SCOPED_TRACE(format);
        TArchiveSerializer writer(qint32(format), source.classKey());
        source.ap_writeTo(writer, TArchiveKey("pre"));
        const QByteArray bytes = writer.data();

        TTimeStretchConfig target;
        TArchiveDeserializer reader(qint32(format), bytes, true, true);
        ASSERT_TRUE(target.ap_readFrom(reader, TArchiveKey("pre")));
        EXPECT_EQ(target.engine, 0);
        EXPECT_EQ(target.lengthPreservation, 0.0); // never stored
        ASSERT_EQ(target.envelopes.size(), 1);
        EXPECT_TRUE(target.envelopes[0]->isEqual(*envelope));
        target.engine = source.engine;
        EXPECT_EQ(target.ap_compare(source, 0), 0);
        target.stretchRatio = 1.5;
        EXPECT_NE(target.ap_compare(source, 0), 0);
    }

    TTimeStretchConfig defaults;
    EXPECT_EQ(defaults.classKey(), QByteArray("TimeStretching"));
    EXPECT_EQ(defaults.classFolder(0), QStringLiteral("Presets\\TimeStretching"));
    EXPECT_EQ(defaults.stretchRatio, 1.0);
    EXPECT_EQ(defaults.pitchFactor, 1.0);
    EXPECT_FALSE(defaults.keepPitch);
}

TEST(TimeStretchConfig, DamagedBytesLeaveAUsablePreset)
{
    TTimeStretchConfig source;
    source.stretchRatio = 1.75;
    TRetainPtr<TEnvelope> envelope(new TEnvelope());
    envelope->resetFlat(nullptr, 1000, 1.0f);
    source.envelopes.append(envelope);
    TArchiveSerializer writer(0, source.classKey());
    source.ap_writeTo(writer, TArchiveKey("pre"));
    const QByteArray bytes = writer.data();

    for (const qsizetype cut : {bytes.size() / 2, bytes.size() - 3, qsizetype(5)}) {
        SCOPED_TRACE(cut);
        TTimeStretchConfig target;
        TArchiveDeserializer reader(0, bytes.left(cut), true, false);
        (void)target.ap_readFrom(reader, TArchiveKey("pre"));
        EXPECT_EQ(target.engine, 0);
        EXPECT_TRUE(target.stretchRatio == 1.0 || target.stretchRatio == 1.75);
        for (const TRetainPtr<TEnvelope>& read : target.envelopes)
            EXPECT_TRUE(read);
    }
}

TEST(TimeStretchConfig, FactorsThatAreNoPositiveNumberAreNotTaken)
{
    for (const double bad : {0.0, -1.5, std::nan(""), HUGE_VAL}) {
        SCOPED_TRACE(bad);
        TTimeStretchConfig source;
        source.stretchRatio = bad;
        source.pitchFactor = bad;
        TArchiveSerializer writer(0, source.classKey());
        source.ap_writeTo(writer, TArchiveKey("pre"));
        const QByteArray bytes = writer.data();

        TTimeStretchConfig target;
        target.stretchRatio = 1.25;
        target.pitchFactor = 0.8;
        TArchiveDeserializer reader(0, bytes, true, true);
        ASSERT_TRUE(target.ap_readFrom(reader, TArchiveKey("pre")));
        EXPECT_EQ(target.stretchRatio, 1.25);
        EXPECT_EQ(target.pitchFactor, 0.8);
    }
}

TEST(StretchEngines, OneEngineWithItsFactorRangeAndNoChoice)
{
    EXPECT_EQ(StretchEngineCount(), 1);
    EXPECT_EQ(DefaultStretchEngine(), 0);
    EXPECT_EQ(StretchEngineFactorRange(0), std::make_pair(0.5, 2.0));
    EXPECT_EQ(StretchEngineFactorRange(1), std::make_pair(0.5, 2.0));
    EXPECT_EQ(StretchEngineFactorRange(2), std::make_pair(1.0, 1.0));

    QComboBox combo;
    combo.show();
    EXPECT_FALSE(FillStretchEngineCombo(&combo, 0));
    EXPECT_TRUE(combo.isHidden());
}

TEST(StretchEngines, BindingOffersTheAllowedModesAndCarriesTheSelection)
{
    int32_t engine = 0;
    int32_t algorithm = kStretchFastPreview;
    int32_t accuracy = 1;
    QComboBox engineCombo;
    QComboBox algorithmCombo;
    QComboBox accuracyCombo;
    TNumericSpinBox factor;
    TStretchMethodBinding binding(&engineCombo, &algorithmCombo, &accuracyCombo, &factor,
                                  {&engine, &algorithm, &accuracy, nullptr, nullptr}, {0, 1}, false);
    EXPECT_EQ(binding.selectEngine(), 0);
    ASSERT_EQ(algorithmCombo.count(), 2);
    EXPECT_EQ(algorithmCombo.itemText(0), QStringLiteral("High Quality (Multi-Purpose)"));
    EXPECT_EQ(algorithmCombo.itemText(1), QStringLiteral("Fast Preview"));
    EXPECT_EQ(algorithmCombo.currentData().toInt(), kStretchFastPreview);
    ASSERT_EQ(accuracyCombo.count(), 2);
    EXPECT_EQ(accuracyCombo.itemText(0), QStringLiteral("Favor Duration Accuracy"));
    EXPECT_EQ(accuracyCombo.currentData().toInt(), 1);
    EXPECT_EQ(factor.minimum(), 50.0);
    EXPECT_EQ(factor.maximum(), 200.0);

    algorithmCombo.setCurrentIndex(0);
    accuracyCombo.setCurrentIndex(0);
    binding.readCombos();
    EXPECT_EQ(algorithm, kStretchHighQuality);
    EXPECT_EQ(accuracy, 0);

    // A stored mode this window does not offer falls back to the first one.
    int32_t speech = kStretchSpeech;
    TStretchMethodBinding pitchBinding(nullptr, &algorithmCombo, nullptr, nullptr,
                                       {&engine, &speech, nullptr, nullptr, nullptr}, {0}, true);
    pitchBinding.selectEngine();
    ASSERT_EQ(algorithmCombo.count(), 1);
    pitchBinding.readCombos();
    EXPECT_EQ(speech, kStretchHighQuality);
}

TEST(TimeStretch, EnvelopeScalesTheFactorsOverTheRange)
{
    struct TCase
    {
        const char* name;
        float level; // flat over the whole range; 1 is neutral
        double stretch;
        double pitch;
        bool pitchBend;
        int32_t midSide;
        double lengthRatio;
    };
    const TCase cases[] = {
        {"full deflection up", 2.0f, 1.5, 1.0, false, 0, 1.5},
        {"full deflection down", 0.0f, 1.5, 1.0, false, 0, 1.0 / 1.5},
        {"neutral", 1.0f, 1.5, 1.0, false, 0, 1.0},
        {"pitch bend an octave up, like a tape", 2.0f, 0.5, 2.0, true, 0, 0.5},
        {"mid/side pair", 2.0f, 1.5, 1.0, false, 1, 1.5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t frames = kStretchTestRate / 2;
        TStretchMemoryInput input(2, frames);
        TStretchMemoryOutput output(2);
        TRetainPtr<TEnvelope> envelope(new TEnvelope());
        envelope->resetFlat(nullptr, 1000, c.level);

        TStretchJob job;
        job.input = &input;
        job.output = &output;
        job.channelCount = 2;
        job.sampleRate = kStretchTestRate;
        job.inputLength = frames;
        job.stretchFactor = c.stretch;
        job.pitchFactor = c.pitch;
        job.pitchBend = c.pitchBend;
        job.useEnvelope = 1;
        job.envelopes = {envelope};
        job.midSideMode = c.midSide;
        ASSERT_TRUE(job.run());

        EXPECT_NEAR(double(job.outputFrames), double(frames) * c.lengthRatio, 2.0);
        ASSERT_EQ(output.samples[0].size(), size_t(job.outputFrames));
        // Both channels keep their own tone: nothing leaked through mid/side.
        std::vector<double> left(output.samples[0].begin(), output.samples[0].end());
        std::vector<double> right(output.samples[1].begin(), output.samples[1].end());
        const double pitch = c.pitchBend ? c.pitch : 1.0;
        EXPECT_NEAR(StretchToneFrequency(left, 0, job.outputFrames - 1), 441.0 * pitch, 441.0 * pitch * 0.02);
        EXPECT_NEAR(StretchToneFrequency(right, 0, job.outputFrames - 1), 882.0 * pitch, 882.0 * pitch * 0.02);
    }
}

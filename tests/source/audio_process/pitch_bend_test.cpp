#include "source/audio_process/pitch_bend.h"

#include "source/audio_process/process_presets.h"

#include "source/markers/marker.h"
#include "source/wave/wave.h"
#include "tests/source/audio_process/process_test_documents.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/dialogs/save_preset_dialog.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

using namespace ProcessTestDocuments;

namespace {

constexpr int32_t kPitchBendTestRate = 44100;

float PitchBendToneSample(int64_t frame, int32_t)
{
    return float(0.5 * std::sin(2.0 * std::numbers::pi * 441.0 * double(frame) / kPitchBendTestRate));
}

// Upward zero crossings per second over the middle of the frames.
double PitchBendFrequency(const std::vector<double>& samples, int64_t first, int64_t last)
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
    return crossings == 0 ? 0.0 : double(crossings) * kPitchBendTestRate / double(lastCrossing - firstCrossing);
}

// An envelope flat at level (1 is neutral, 2 full upward deflection).
TRetainPtr<TEnvelope> PitchBendFlatEnvelope(float level)
{
    TRetainPtr<TEnvelope> envelope(new TEnvelope());
    envelope->resetFlat(nullptr, TPitchBendConfig::kDefaultEnvelopeLength, level);
    return envelope;
}

TPitchBendConfig PitchBendConfigOf(double range, float envelopeLevel, bool preserve = false, int32_t percent = 100)
{
    TPitchBendConfig config;
    config.range = range;
    config.envelopes = {PitchBendFlatEnvelope(envelopeLevel)};
    config.lengthPreservationOn = preserve;
    config.lengthPreservation = percent;
    return config;
}

std::vector<int64_t> PitchBendMarkerPositions(const TWave& wave)
{
    std::vector<int64_t> positions;
    for (const TRetainPtr<TMarker>& marker : wave.rawMarkers()->markers())
        positions.push_back(marker->position());
    return positions;
}

} // namespace

TEST(PitchBend, FullDeflectionReachesTheRangeInSemitones)
{
    const struct
    {
        double range;
        double factor;
    } cases[] = {{12.0, 2.0}, {-12.0, 0.5}, {0.0, 1.0}, {7.0, 1.4983070768766815}, {-24.0, 0.25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        EXPECT_NEAR(PitchBendFactor(c.range), c.factor, 1e-12);
    }
}

TEST(PitchBend, StretchPresetCarriesTheBendSettings)
{
    const struct
    {
        double range;
        bool preserve;
        int32_t percent;
        double pitch;
        double ratio;
        double preservation;
    } cases[] = {
        {12.0, false, 100, 2.0, 0.5, 0.0}, // a new preset's 100 % is not applied
        {-12.0, true, 100, 0.5, 2.0, 1.0},
        {12.0, true, 40, 2.0, 0.5, 0.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.range << " " << c.preserve << " " << c.percent);
        TPitchBendConfig config = PitchBendConfigOf(c.range, 2.0f, c.preserve, c.percent);
        config.direction = 3;
        config.quality = 4;
        config.algorithm = kStretchSpeech;
        config.accuracy = 0;
        const TTimeStretchConfig preset = PitchBendStretchPreset(config);
        EXPECT_NEAR(preset.pitchFactor, c.pitch, 1e-12);
        EXPECT_NEAR(preset.stretchRatio, c.ratio, 1e-12);
        EXPECT_NEAR(preset.lengthPreservation, c.preservation, 1e-12);
        EXPECT_FALSE(preset.keepPitch);
        EXPECT_TRUE(preset.pitchBendMode);
        EXPECT_TRUE(preset.useEnvelope);
        EXPECT_EQ(preset.direction, 3);
        EXPECT_EQ(preset.quality, 4);
        EXPECT_EQ(preset.algorithm, kStretchSpeech);
        EXPECT_EQ(preset.accuracy, 0);
        ASSERT_EQ(preset.envelopes.size(), 1);
        EXPECT_EQ(preset.envelopes[0].get(), config.envelopes[0].get()) << "shared, not copied";
    }
}

// The whole file bent by a flat envelope: like a tape at the momentary
// speed unless the length is preserved.
TEST(PitchBend, BendChangesPitchAndLengthAsATapeWould)
{
    const struct
    {
        const char* name;
        double range;
        float envelopeLevel;
        bool preserve;
        double lengthRatio;
        double frequency;
    } cases[] = {
        {"flat at zero", 12.0, 1.0f, false, 1.0, 441.0},
        {"range 0", 0.0, 2.0f, false, 1.0, 441.0},
        {"an octave up", 12.0, 2.0f, false, 0.5, 882.0},
        {"an octave down", -12.0, 2.0f, false, 2.0, 220.5},
        {"downward deflection", 12.0, 0.0f, false, 2.0, 220.5},
        {"up, length kept", 12.0, 2.0f, true, 1.0, 882.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t length = kPitchBendTestRate;
        const TRetainPtr<TWave> wave = MakeWave(1, length, PitchBendToneSample, kPitchBendTestRate);
        RunPitchBend(nullptr, wave.get(), PitchBendConfigOf(c.range, c.envelopeLevel, c.preserve), 0);

        EXPECT_NEAR(double(wave->length()), double(length) * c.lengthRatio, double(length) * 0.01);
        const std::vector<std::vector<double>> samples = Samples(*wave);
        EXPECT_NEAR(PitchBendFrequency(samples[0], 0, wave->length() - 1), c.frequency, c.frequency * 0.02);
        EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Time Stretching"));
    }
}

TEST(PitchBend, MarkersFollowTheBentRange)
{
    const int64_t length = kPitchBendTestRate * 2;
    const TRetainPtr<TWave> wave = MakeWave(1, length, PitchBendToneSample, kPitchBendTestRate);
    const int64_t first = 20000;
    const int64_t last = 64099; // 1 s
    for (const int64_t position : {int64_t(10000), int64_t(42050), int64_t(70000)})
        wave->writableMarkers().insertMarker(new TMarker({}, {}, position, kMarkerGeneric, 0, 0));
    wave->setSelectedRange({first, last}, 0b1, BUserAction(false));

    RunPitchBend(nullptr, wave.get(), PitchBendConfigOf(12.0, 2.0f), 0);

    const int64_t delta = wave->length() - length;
    EXPECT_NEAR(double(delta), -22050.0, 441.0) << "the range plays twice as fast";
    const std::vector<int64_t> markers = PitchBendMarkerPositions(*wave);
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_EQ(markers[0], 10000) << "before the range";
    EXPECT_NEAR(double(markers[1]), double(first) + 22050.0 * 0.5, 250.0) << "inside: scaled";
    EXPECT_EQ(markers[2], 70000 + delta) << "after: moved with the end";
}

TEST(PitchBend, NothingHappensWithoutADocumentForARangeTooShortOrABusyOne)
{
    RunPitchBend(nullptr, nullptr, PitchBendConfigOf(12.0, 2.0f), 0);

    const TRetainPtr<TWave> wave = MakeWave(1, 20000, PitchBendToneSample, kPitchBendTestRate);
    wave->setSelectedRange({1000, 2000}, 0b1, BUserAction(false)); // under 100 ms
    const std::vector<std::vector<double>> before = Samples(*wave);
    const size_t steps = UndoTexts(*wave).size();
    RunPitchBend(nullptr, wave.get(), PitchBendConfigOf(12.0, 2.0f), 0); // logged, never raised
    wave->setSelectedRange({1000, 9999}, 0b1, BUserAction(false));
    {
        const TDocumentLocker busy(wave.get());
        RunPitchBend(nullptr, wave.get(), PitchBendConfigOf(12.0, 2.0f), 0);
    }
    EXPECT_EQ(Samples(*wave), before);
    EXPECT_EQ(UndoTexts(*wave).size(), steps);
}

TEST(PitchBendConfig, RoundTripsEveryStoredFieldAndAlwaysReadsEngineZero)
{
    TPitchBendConfig source = PitchBendConfigOf(-7.5, 1.5f, true, 60);
    source.engine = 2;
    source.direction = 1;
    source.quality = 2;
    source.algorithm = kStretchMonophonic;
    source.accuracy = 0;
    for (const uint32_t format : {0u, 1u}) {
        SCOPED_TRACE(format);
        TArchiveSerializer writer(qint32(format), source.classKey());
        source.ap_writeTo(writer, TArchiveKey("pre"));
        TPitchBendConfig target;
        TArchiveDeserializer reader(qint32(format), writer.data(), true, true);
        ASSERT_TRUE(target.ap_readFrom(reader, TArchiveKey("pre")));
        EXPECT_EQ(target.engine, 0);
        EXPECT_EQ(target.range, -7.5);
        EXPECT_TRUE(target.lengthPreservationOn);
        EXPECT_EQ(target.lengthPreservation, 60);
        EXPECT_EQ(target.direction, 1);
        EXPECT_EQ(target.quality, 2);
        EXPECT_EQ(target.algorithm, kStretchMonophonic);
        EXPECT_EQ(target.accuracy, 0);
        ASSERT_EQ(target.envelopes.size(), 1);
        EXPECT_TRUE(target.envelopes[0]->isEqual(*source.envelopes[0]));
        target.engine = source.engine;
        EXPECT_EQ(target.ap_compare(source, 0), 0);
    }

    const auto changed = [&source](auto change) {
        TPitchBendConfig copy(source);
        change(copy);
        return copy.ap_compare(source, 0) != 0;
    };
    EXPECT_TRUE(changed([](TPitchBendConfig& c) { c.range = 7.5; }));
    EXPECT_TRUE(changed([](TPitchBendConfig& c) { c.lengthPreservationOn = false; }));
    EXPECT_TRUE(changed([](TPitchBendConfig& c) { c.lengthPreservation = 61; }));
    EXPECT_TRUE(changed([](TPitchBendConfig& c) { c.algorithm = kStretchSpeech; }));
    EXPECT_TRUE(changed([](TPitchBendConfig& c) { c.envelopes = {PitchBendFlatEnvelope(1.25f)}; }));
    TPitchBendConfig notANumber(source);
    notANumber.range = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(notANumber.ap_compare(notANumber, 0), 0);
}

TEST(PitchBendConfig, NewPresetBendsOneSemitoneWithANeutralEnvelope)
{
    TPitchBendConfig defaults;
    EXPECT_EQ(defaults.classKey(), QByteArray("PitchBend"));
    EXPECT_EQ(defaults.classFolder(0), QStringLiteral("Presets\\Pitch Bend"));
    EXPECT_EQ(defaults.range, 1.0);
    EXPECT_EQ(defaults.accuracy, 1);
    EXPECT_FALSE(defaults.lengthPreservationOn);
    EXPECT_EQ(defaults.lengthPreservation, 100);
    ASSERT_EQ(defaults.envelopes.size(), 1);
    EXPECT_TRUE(defaults.envelopes[0]->isNeutralFlat());

    TPitchBendConfig changed = PitchBendConfigOf(5.0, 2.0f, true, 10);
    ASSERT_TRUE(changed.ap_setDefaultValues(kDefaultsFromDialog, 0));
    EXPECT_EQ(changed.ap_compare(defaults, 0), 0);
}

TEST(PitchBendConfig, MissingOrDamagedEnvelopesLeaveOneNeutralEnvelope)
{
    const TPitchBendConfig source = PitchBendConfigOf(3.0, 1.75f);
    TArchiveSerializer writer(0, source.classKey());
    source.ap_writeTo(writer, TArchiveKey("pre"));
    const QByteArray bytes = writer.data();
    for (const qsizetype cut : {bytes.size() / 2, bytes.size() - 3, qsizetype(5)}) {
        SCOPED_TRACE(cut);
        TPitchBendConfig target = PitchBendConfigOf(9.0, 2.0f);
        TArchiveDeserializer reader(0, bytes.left(cut), true, false);
        if (target.ap_readFrom(reader, TArchiveKey("pre"))) {
            ASSERT_EQ(target.envelopes.size(), 1);
            EXPECT_TRUE(target.envelopes[0]->isNeutralFlat() || target.envelopes[0]->isEqual(*source.envelopes[0]));
        }
        EXPECT_EQ(target.engine, 0);
    }

    // A section without "env" at all.
    TArchiveSerializer bare(0, source.classKey());
    {
        const TArchiveWriteSection section(bare, TArchiveKey("pre"));
        bare.writeDouble(4.0, TArchiveKey("ran"));
    }
    TPitchBendConfig target = PitchBendConfigOf(9.0, 2.0f);
    TArchiveDeserializer reader(0, bare.data(), true, true);
    ASSERT_TRUE(target.ap_readFrom(reader, TArchiveKey("pre")));
    EXPECT_EQ(target.range, 4.0);
    ASSERT_EQ(target.envelopes.size(), 1);
    EXPECT_TRUE(target.envelopes[0]->isNeutralFlat());
}

TEST(PitchBendConfig, StoredPresetBendsTheProcessRange)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TPitchBendConfig stored = PitchBendConfigOf(12.0, 2.0f);
    stored.setSaveInTestRuns(true);
    const QString path = folder.filePath(QStringLiteral("octave.dat"));
    ASSERT_TRUE(stored.ap_save(nullptr, path, FPresetLoadContexts(kLoadByUser), false, nullptr));

    const TRetainPtr<TWave> wave = MakeWave(1, 22050, PitchBendToneSample, kPitchBendTestRate);
    ASSERT_TRUE(PitchBendFromPreset(nullptr, wave.get(), path, 0));
    EXPECT_NEAR(double(wave->length()), 11025.0, 220.0);
    EXPECT_FALSE(PitchBendFromPreset(nullptr, wave.get(), folder.filePath(QStringLiteral("missing.dat")), 0));
}

TEST(PitchBendConfig, WindowCommandIsRegisteredWithItsPresetCommand)
{
    auto& row = const_cast<TProcessPresetRegistration&>(PitchBendPresetRegistration());
    EXPECT_EQ(row.name, QByteArray("AutoRegisterPresetActPitchBendTPitchBendConfig"));
    row.load(nullptr);
    EXPECT_EQ(GetExplicitPresetCommand("ActPitchBend"), QByteArray("ActExplicitPitchBend"));
    const std::unique_ptr<APreset> preset(CreatePresetForCommand("ActExplicitPitchBend"));
    EXPECT_NE(dynamic_cast<TPitchBendConfig*>(preset.get()), nullptr);
}

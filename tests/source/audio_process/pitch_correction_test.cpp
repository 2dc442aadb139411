#include "source/audio_process/pitch_correction.h"

#include "source/audio_process/pitch_detection.h"
#include "source/audio_process/process_presets.h"
#include "source/markers/marker.h"
#include "source/wave/wave.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"
#include "source/wave_view/wave_notification_center.h"
#include "tests/source/audio_process/process_test_documents.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/dialogs/save_preset_dialog.h"
#include "lib.qtx/source/dialogs/progress/progress_dialog.h"
#include "lib.qtx/source/documents/document.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

using namespace ProcessTestDocuments;

namespace {

constexpr int32_t kPitchCorrectionTestRate = 44100;

// 441 Hz on the left, 882 Hz on the right.
float PitchCorrectionToneSample(int64_t frame, int32_t channel)
{
    const double frequency = channel == 0 ? 441.0 : 882.0;
    return float(0.5 * std::sin(2.0 * std::numbers::pi * frequency * double(frame) / kPitchCorrectionTestRate));
}

TPitchCorrectionConfig PitchCorrectionPreset(int32_t semitones, int32_t cents, int32_t lengthPreservation)
{
    TPitchCorrectionConfig config;
    config.semitones = semitones;
    config.cents = cents;
    config.lengthPreservation = lengthPreservation;
    return config;
}

std::vector<int64_t> PitchCorrectionMarkerPositions(const TWave& wave)
{
    std::vector<int64_t> positions;
    for (const TRetainPtr<TMarker>& marker : wave.rawMarkers()->markers())
        positions.push_back(marker->position());
    return positions;
}

QByteArray PitchCorrectionWritten(const TPitchCorrectionConfig& config, uint32_t format = 0)
{
    TArchiveSerializer writer(qint32(format), config.classKey());
    config.ap_writeTo(writer, TArchiveKey("pre"));
    return writer.data();
}

} // namespace

TEST(PitchCorrectionFactors, PitchAndStretchFromSemitonesCentsAndPreservation)
{
    struct TCase
    {
        int32_t semitones;
        int32_t cents;
        int32_t preservation;
        double pitch;
        double stretch;
    };
    const double down = double(float(std::exp(-3.5 / 12.0 * std::numbers::ln2)));
    const TCase cases[] = {
        {0, 0, 100, 1.0, 1.0},
        {12, 0, 0, 2.0, 0.5},   // a tape at twice the speed
        {12, 0, 100, 2.0, 1.0}, // the length stays
        {12, 0, 50, 2.0, 1.0 / 1.5},
        {-12, 0, 0, 0.5, 2.0},
        {-3, -50, 0, down, 1.0 / down},
        {0, 100, 0, 1.0594630943592953 /* one semitone */, 1.0 / 1.0594630943592953},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.semitones << " semitones " << c.cents << " cents " << c.preservation
                                        << " %");
        const double pitch = PitchCorrectionFactor(c.semitones, c.cents);
        // The factor carries float precision only.
        EXPECT_EQ(pitch, double(float(pitch)));
        EXPECT_NEAR(pitch, c.pitch, 1e-7);
        EXPECT_NEAR(PitchCorrectionStretchFactor(pitch, c.preservation), c.stretch, 1e-7);
    }
    EXPECT_EQ(PitchCorrectionFactor(-3, -50), down);
}

TEST(PitchCorrectionFactors, RequiredShiftToReachTheTargetPitch)
{
    struct TCase
    {
        double detected;
        double target;
        bool found;
        int32_t semitones;
        int32_t cents;
    };
    const TCase cases[] = {
        {220.0, 440.0, true, 12, 0},
        {445.0, 440.0, true, 0, -20}, // -19.56 cents
        {440.0, 220.0, true, -12, 0},
        {400.0, 440.0, true, 1, 65},   // 165.0 cents
        {440.0, 400.0, true, -1, -65}, // the cents keep the sign of the shift
        {110.0, 440.0, true, 24, 0},   // beyond the semitone field: stored as it is
        {440.0, 440.0, true, 0, 0},
        {0.0, 440.0, false, 0, 0},
        {-1.0, 440.0, false, 0, 0}, // the detection failed
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.detected << " Hz to " << c.target << " Hz");
        const std::optional<TPitchShiftAmount> shift = RequiredPitchShift(c.detected, c.target);
        ASSERT_EQ(shift.has_value(), c.found);
        if (c.found) {
            EXPECT_EQ(shift->semitones, c.semitones);
            EXPECT_EQ(shift->cents, c.cents);
        }
    }
}

TEST(PitchCorrection, ShiftWithoutPreservationChangesTheLengthByItsRatioAndMovesMarkers)
{
    struct TCase
    {
        int32_t semitones;
        double ratio; // new length / old length
    };
    const TCase cases[] = {{12, 0.5}, {-12, 2.0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.semitones);
        const int64_t length = kPitchCorrectionTestRate * 2;
        const TRetainPtr<TWave> wave = MakeWave(2, length, PitchCorrectionToneSample, kPitchCorrectionTestRate);
        const int64_t first = 20000;
        const int64_t last = 64099; // 44100 frames
        {
            TScopedWaveTransaction markers(*wave, WaveKinds::kMarkersAdded);
            for (const int64_t position : {int64_t(10000), int64_t(42050), int64_t(70000)})
                wave->writableMarkers().insertMarker(new TMarker({}, {}, position, kMarkerGeneric, 0, 0));
        }
        wave->setSelectedRange({first, last}, 0b11, BUserAction(false));

        const int64_t produced = RunPitchCorrection(nullptr, *wave, TAudioRange({first, last}, 0b11),
                                                    PitchCorrectionPreset(c.semitones, 0, 0), 0);

        const int64_t expected = int64_t(std::llround(44100.0 * c.ratio));
        EXPECT_NEAR(double(produced), double(expected), 2.0);
        EXPECT_EQ(wave->length(), length - 44100 + produced);
        const int64_t delta = wave->length() - length;
        const std::vector<int64_t> markers = PitchCorrectionMarkerPositions(*wave);
        ASSERT_EQ(markers.size(), 3u);
        EXPECT_EQ(markers[0], 10000); // before the range
        EXPECT_NEAR(double(markers[1]), double(first) + 22050.0 * c.ratio, 2.0);
        EXPECT_EQ(markers[2], 70000 + delta);
        const TWaveEditState& state = wave->waveEditState();
        EXPECT_EQ(state.selectionFirst, first);
        EXPECT_EQ(state.selectionLast, first + produced - 1);
        EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Pitch Shifted"));

        // Audio before the range is untouched; after it, it is the old audio moved.
        const std::vector<std::vector<double>> samples = Samples(*wave);
        EXPECT_EQ(samples[0][100], double(PitchCorrectionToneSample(100, 0)));
        EXPECT_EQ(samples[1][size_t(length + delta - 1)], double(PitchCorrectionToneSample(length - 1, 1)));

        // One undo step gives the file back.
        ASSERT_TRUE(wave->versionManager().undo());
        EXPECT_EQ(wave->length(), length);
        EXPECT_EQ(PitchCorrectionMarkerPositions(*wave), (std::vector<int64_t>{10000, 42050, 70000}));
    }
}

TEST(PitchCorrection, ShiftWithPreservationKeepsTheLengthAndMovesThePitch)
{
    struct TCase
    {
        int32_t semitones;
        int32_t cents;
        double pitchRatio;
    };
    const TCase cases[] = {{12, 0, 2.0}, {-12, 0, 0.5}, {0, 50, 1.0293022366434921}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.semitones << " semitones " << c.cents << " cents");
        const int64_t length = kPitchCorrectionTestRate;
        const TRetainPtr<TWave> wave = MakeWave(2, length, PitchCorrectionToneSample, kPitchCorrectionTestRate);
        const TAudioRange whole({0, length - 1}, 0b11);
        const double before = DetectPitch(*wave, whole.range(), 0);
        ASSERT_NEAR(before, 441.0, 441.0 * 0.01);

        const int64_t produced =
            RunPitchCorrection(nullptr, *wave, whole, PitchCorrectionPreset(c.semitones, c.cents, 100), 0);

        EXPECT_NEAR(double(produced), double(length), 2.0);
        EXPECT_EQ(wave->length(), produced);
        const double after = DetectPitch(*wave, {0, wave->length() - 1}, 0);
        EXPECT_NEAR(after / before, c.pitchRatio, c.pitchRatio * 0.01);
    }
}

TEST(PitchCorrection, OneChannelOfAStereoFileKeepsBothChannelsEquallyLong)
{
    const int64_t length = kPitchCorrectionTestRate;
    const TRetainPtr<TWave> wave = MakeWave(2, length, PitchCorrectionToneSample, kPitchCorrectionTestRate);
    const int64_t produced =
        RunPitchCorrection(nullptr, *wave, TAudioRange({0, length - 1}, 0b01), PitchCorrectionPreset(-12, 0, 0), 0);
    EXPECT_NEAR(double(produced), double(length * 2), 2.0);
    const TRetainPtr<TWaveModel> version = wave->currentModel();
    EXPECT_EQ(version->length(), produced);
    const std::vector<std::vector<double>> samples = Samples(*wave);
    // The right channel is the old audio, then silence up to the new length.
    EXPECT_EQ(samples[1][1000], double(PitchCorrectionToneSample(1000, 1)));
    EXPECT_EQ(samples[1][size_t(produced - 1)], 0.0);
}

TEST(PitchCorrection, ZeroShiftStillRewritesTheRange)
{
    const int64_t length = kPitchCorrectionTestRate / 2;
    const TRetainPtr<TWave> wave = MakeWave(1, length, PitchCorrectionToneSample, kPitchCorrectionTestRate);
    const size_t stepsBefore = UndoTexts(*wave).size();
    const int64_t produced =
        RunPitchCorrection(nullptr, *wave, TAudioRange({0, length - 1}, 1), PitchCorrectionPreset(0, 0, 100), 0);
    EXPECT_NEAR(double(produced), double(length), 2.0);
    EXPECT_EQ(UndoTexts(*wave).size(), stepsBefore + 1);
    EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Pitch Shifted"));
}

TEST(PitchCorrection, RefusalsLeaveTheFileAsItWas)
{
    struct TCase
    {
        const char* name;
        std::function<void(TWave& wave)> run;
        QString message; // of the raised exception; none: nothing is raised
        bool raises;
    };
    const TCase cases[] = {
        {"shorter than 100 ms",
         [](TWave& wave) {
             RunPitchCorrection(nullptr, wave, TAudioRange({1000, 1000 + 4409 - 1}, 0b11),
                                PitchCorrectionPreset(12, 0, 0), 0);
         },
         QStringLiteral("This process must be applied to at least 100 milliseconds of audio."), true},
        {"selection shorter than 100 ms",
         [](TWave& wave) {
             wave.setSelectedRange({0, 99}, 0b11, BUserAction(false));
             PitchCorrectRange(nullptr, &wave, PitchCorrectionPreset(12, 0, 0), 0);
         },
         QStringLiteral("This process must be applied to at least 100 milliseconds of audio."), true},
        {"mid/side on one channel",
         [](TWave& wave) {
             EXPECT_EQ(RunPitchCorrection(nullptr, wave, TAudioRange({0, 22049}, 0b10),
                                          PitchCorrectionPreset(12, 0, 0), 1),
                       -1);
         },
         {}, false},
        {"busy document",
         [](TWave& wave) {
             wave.setSelectedRange({0, 22049}, 0b11, BUserAction(false));
             const TDocumentLocker locker(&wave);
             PitchCorrectRange(nullptr, &wave, PitchCorrectionPreset(12, 0, 0), 0);
         },
         {}, false},
        {"cancelled", // the silent cancel: an exception without message
         [](TWave& wave) {
             // The user's cancel, as soon as the run's progress display exists.
             QTimer::singleShot(0, [] {
                 if (TProgressDialog* progress = CurrentProgressDialog())
                     progress->done(QDialog::Rejected);
             });
             RunPitchCorrection(nullptr, wave, TAudioRange({0, 22049}, 0b11), PitchCorrectionPreset(12, 0, 0), 0);
         },
         QString(), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t length = kPitchCorrectionTestRate;
        const TRetainPtr<TWave> wave = MakeWave(2, length, PitchCorrectionToneSample, kPitchCorrectionTestRate);
        const std::vector<QString> undoBefore = UndoTexts(*wave);
        const std::vector<std::vector<double>> samplesBefore = Samples(*wave);
        try {
            c.run(*wave);
            EXPECT_FALSE(c.raises) << "nothing was raised";
        } catch (const TException& error) {
            EXPECT_TRUE(c.raises);
            EXPECT_EQ(error.message, c.message);
        }
        EXPECT_EQ(wave->length(), length);
        EXPECT_EQ(UndoTexts(*wave), undoBefore);
        EXPECT_TRUE(Samples(*wave) == samplesBefore);
        EXPECT_FALSE(wave->isLocked()) << "the run let go of the document";
    }
}

TEST(PitchCorrection, PresetFileRunsAndSwallowsErrors)
{
    QTemporaryDir folder;
    const QString stored = folder.filePath(QStringLiteral("Octave Down.dat"));
    TPitchCorrectionConfig saved = PitchCorrectionPreset(-12, 0, 0);
    saved.setSaveInTestRuns(true);
    ASSERT_TRUE(saved.ap_save(nullptr, stored, FPresetLoadContexts(kLoadByUser), false, nullptr));

    const int64_t length = kPitchCorrectionTestRate / 2;
    const TRetainPtr<TWave> wave = MakeWave(1, length, PitchCorrectionToneSample, kPitchCorrectionTestRate);
    wave->setSelectedRange({0, length - 1}, 1, BUserAction(false));
    EXPECT_TRUE(PitchCorrectionFromPreset(nullptr, wave.get(), folder.filePath(QStringLiteral("Octave Down")), 0));
    EXPECT_NEAR(double(wave->length()), double(length * 2), 2.0);

    EXPECT_FALSE(PitchCorrectionFromPreset(nullptr, wave.get(), folder.filePath(QStringLiteral("None")), 0));
    EXPECT_FALSE(PitchCorrectionFromPreset(nullptr, nullptr, stored, 0));
    // Too short a range: the run's error ends here.
    wave->setSelectedRange({0, 99}, 1, BUserAction(false));
    const int64_t lengthBefore = wave->length();
    EXPECT_FALSE(PitchCorrectionFromPreset(nullptr, wave.get(), stored, 0));
    EXPECT_EQ(wave->length(), lengthBefore);
}

TEST(PitchCorrectionConfig, NewPresetValues)
{
    const TPitchCorrectionConfig config;
    EXPECT_EQ(config.classKey(), QByteArray("PitchCorrection"));
    EXPECT_EQ(config.classFolder(0), QStringLiteral("Presets\\PitchCorrection"));
    EXPECT_EQ(config.engine, 0);
    EXPECT_EQ(config.semitones, 0);
    EXPECT_EQ(config.cents, 0);
    EXPECT_EQ(config.lengthPreservation, 100);
    EXPECT_FALSE(config.formantCorrection);
    EXPECT_EQ(config.direction, 0);
    EXPECT_EQ(config.quality, 0);
    EXPECT_EQ(config.algorithm, 0);
    EXPECT_EQ(config.accuracy, 0);
    EXPECT_FALSE(config.useEnvelope);
    ASSERT_EQ(config.envelopes.size(), 1);
    EXPECT_TRUE(config.envelopes[0]->isNeutralFlat());
}

TEST(PitchCorrectionConfig, RoundTripsEveryStoredFieldAndReadsEngineZero)
{
    TPitchCorrectionConfig source;
    source.engine = 3;
    source.semitones = -7;
    source.cents = -35;
    source.lengthPreservation = 40;
    source.formantCorrection = true;
    source.direction = 2;
    source.quality = 5;
    source.algorithm = kStretchSpeech;
    source.accuracy = 1;
    source.useEnvelope = true;
    TRetainPtr<TEnvelope> envelope(new TEnvelope());
    envelope->resetFlat(nullptr, 1000, 1.5f);
    source.envelopes = {envelope};

    for (const uint32_t format : {0u, 1u}) {
        SCOPED_TRACE(format);
        TPitchCorrectionConfig target;
        TArchiveDeserializer reader(qint32(format), PitchCorrectionWritten(source, format), true, true);
        ASSERT_TRUE(target.ap_readFrom(reader, TArchiveKey("pre")));
        EXPECT_EQ(target.engine, 0);
        ASSERT_EQ(target.envelopes.size(), 1);
        EXPECT_TRUE(target.envelopes[0]->isEqual(*envelope));
        target.engine = source.engine;
        EXPECT_EQ(target.ap_compare(source, 0), 0);
    }

    // Every stored field takes part in the comparison.
    const std::vector<std::function<void(TPitchCorrectionConfig&)>> changes = {
        [](TPitchCorrectionConfig& c) { c.semitones = 1; },
        [](TPitchCorrectionConfig& c) { c.cents = 1; },
        [](TPitchCorrectionConfig& c) { c.lengthPreservation = 99; },
        [](TPitchCorrectionConfig& c) { c.formantCorrection = false; },
        [](TPitchCorrectionConfig& c) { c.direction = 0; },
        [](TPitchCorrectionConfig& c) { c.quality = 0; },
        [](TPitchCorrectionConfig& c) { c.algorithm = 0; },
        [](TPitchCorrectionConfig& c) { c.accuracy = 0; },
        [](TPitchCorrectionConfig& c) { c.useEnvelope = false; },
        [](TPitchCorrectionConfig& c) { c.envelopes = {TPitchCorrectionConfig::makeNeutralEnvelope()}; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        TPitchCorrectionConfig changed(source);
        changes[i](changed);
        EXPECT_NE(changed.ap_compare(source, 0), 0);
    }

    // Copies share the envelopes.
    const TPitchCorrectionConfig copy(source);
    EXPECT_EQ(copy.envelopes[0].get(), envelope.get());
    const std::unique_ptr<APreset> clone = source.ap_clone();
    EXPECT_EQ(clone->ap_compare(source, 0), 0);
    TPitchCorrectionConfig reset(source);
    EXPECT_TRUE(reset.ap_setDefaultValues(kDefaultsFromDialog, 0));
    EXPECT_EQ(reset.ap_compare(TPitchCorrectionConfig(), 0), 0);
}

TEST(PitchCorrectionConfig, MissingOrDamagedEnvelopesLeaveOneNeutralEnvelope)
{
    // A preset written without "env": only the scalar fields.
    TArchiveSerializer writer(0, QByteArray("PitchCorrection"));
    {
        const TArchiveWriteSection section(writer, TArchiveKey("pre"));
        writer.writeInt(12, TArchiveKey("sem"));
    }
    TPitchCorrectionConfig withoutList;
    withoutList.envelopes.clear();
    TArchiveDeserializer reader(0, writer.data(), true, true);
    ASSERT_TRUE(withoutList.ap_readFrom(reader, TArchiveKey("pre")));
    EXPECT_EQ(withoutList.semitones, 12);
    EXPECT_EQ(withoutList.cents, 0); // missing: kept
    ASSERT_EQ(withoutList.envelopes.size(), 1);
    EXPECT_TRUE(withoutList.envelopes[0]->isNeutralFlat());

    TPitchCorrectionConfig source = PitchCorrectionPreset(5, 20, 0);
    const QByteArray bytes = PitchCorrectionWritten(source);
    for (const qsizetype cut : {bytes.size() / 2, bytes.size() - 3, qsizetype(5)}) {
        SCOPED_TRACE(cut);
        TPitchCorrectionConfig target;
        TArchiveDeserializer damaged(0, bytes.left(cut), true, false);
        (void)target.ap_readFrom(damaged, TArchiveKey("pre"));
        EXPECT_EQ(target.engine, 0);
        ASSERT_GE(target.envelopes.size(), 1);
        for (const TRetainPtr<TEnvelope>& read : target.envelopes)
            EXPECT_TRUE(read);
    }
}

TEST(PitchCorrectionConfig, BothCommandsShareThePresetCommand)
{
    const TProcessPresetRegistration& window = PitchCorrectionPresetRegistration();
    const TProcessPresetRegistration& clip = ClipPitchCorrectionPresetRegistration();
    EXPECT_EQ(window.name, QByteArray("AutoRegisterPresetActPitchCorrectionTPitchCorrectionConfig"));
    EXPECT_EQ(clip.name, QByteArray("AutoRegisterPresetActClipPitchCorrectTPitchCorrectionConfig"));
    EXPECT_EQ(window.kind, 4);
    EXPECT_EQ(clip.sortKey, 200);

    const_cast<TProcessPresetRegistration&>(window).load(nullptr);
    const_cast<TProcessPresetRegistration&>(clip).load(nullptr);
    EXPECT_EQ(GetExplicitPresetCommand("ActPitchCorrection"), QByteArray("ActExplicitPitchCorrection"));
    EXPECT_EQ(GetExplicitPresetCommand("ActClipPitchCorrect"), QByteArray("ActExplicitPitchCorrection"));
    const std::unique_ptr<APreset> made(CreatePresetForCommand("ActExplicitPitchCorrection"));
    EXPECT_NE(dynamic_cast<TPitchCorrectionConfig*>(made.get()), nullptr);
}

TEST(PitchCorrection, MenuEntryWithoutAnAudioFileGoesToTheClipRunner)
{
    ASSERT_EQ(GetWaveNotificationCenter()->activeDocument(), nullptr);
    EXPECT_FALSE(RunExplicitPitchCorrectionPreset(QStringLiteral("Octave Up"))) << "no runner installed";

    QString handed;
    SetClipPitchCorrectionRunner([&](const QString& path) {
        handed = path;
        return true;
    });
    EXPECT_TRUE(RunExplicitPitchCorrectionPreset(QStringLiteral("Octave Up")));
    EXPECT_EQ(handed, QStringLiteral("Octave Up"));
    SetClipPitchCorrectionRunner(nullptr);
}

#include "source/audio_process/silence_ambience.h"

#include "source/audio_files/opening/audio_file_opener.h"
#include "source/markers/marker.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"
#include "tests/source/audio_process/process_test_documents.h"
#include "tests/support/modal_script.h"
#include "tests/support/test_wav_files.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace ProcessTestDocuments;

namespace {

// Never zero, so that silence and the fades show.
float SilenceSample(int64_t frame, int32_t channel)
{
    return 0.25f + float(frame % 64) / 256.0f + float(channel) / 16.0f;
}

// The weight of sample s of the faded-out neighbour and of sample m of the
// faded-in one, with the reciprocal in single precision as the block uses it.
double SilenceFadeOutWeight(int64_t s, int64_t fade)
{
    return double(fade - 1 - s) * double(1.0f / float(fade));
}
double SilenceFadeInWeight(int64_t m, int64_t fade)
{
    return double(m + 1) * double(1.0f / float(fade));
}

// The file a silence block should leave: the original with the region's
// neighbours faded and `middle` (frame of the block -> sample) between them.
std::vector<double> SilenceExpected(const std::vector<double>& original, int32_t destination, int64_t first,
                                    int64_t count, int64_t fadeIn, int64_t fadeOut,
                                    const std::function<double(int64_t)>& middle)
{
    std::vector<double> out;
    const int64_t length = int64_t(original.size());
    if (destination == kSilenceReplace) {
        out = original;
        for (int64_t i = 0; i < count; ++i) {
            double value = middle(i);
            if (i < fadeIn)
                value = original[size_t(first + i)] * SilenceFadeOutWeight(i, fadeIn);
            else if (i >= count - fadeOut)
                value = original[size_t(first + i)] * SilenceFadeInWeight(i - (count - fadeOut), fadeOut);
            out[size_t(first + i)] = value;
        }
        return out;
    }
    out.assign(original.begin(), original.begin() + (first - fadeIn));
    for (int64_t s = 0; s < fadeIn; ++s)
        out.push_back(original[size_t(first - fadeIn + s)] * SilenceFadeOutWeight(s, fadeIn));
    for (int64_t i = 0; i < count; ++i)
        out.push_back(middle(i));
    for (int64_t m = 0; m < fadeOut; ++m)
        out.push_back(original[size_t(first + m)] * SilenceFadeInWeight(m, fadeOut));
    out.insert(out.end(), original.begin() + std::min(first + fadeOut, length), original.end());
    return out;
}

TSilenceBlockSettings SilenceSettings(bool crossfade, int32_t type = 0, const QString& file = {}, float gain = 1.0f)
{
    TSilenceBlockSettings settings;
    settings.crossfade = crossfade;
    settings.fadeTimeMs = 10; // 441 frames at 44100 Hz
    settings.silenceType = type;
    settings.ambienceFile = file;
    settings.ambienceGain = gain;
    return settings;
}

// The region through the block inside an "Audio Silenced" edit; the result.
bool SilenceRun(TWave& wave, const TAudioRange& region, const TSilenceBlockSettings& settings, int32_t destination,
                int32_t editMode = 0)
{
    TScopedWaveTransaction transaction(wave, WaveKinds::kAudioSilenced);
    return InsertSilenceBlock(nullptr, wave, region, settings, destination, editMode, &transaction);
}

std::vector<std::vector<double>> SilenceFileSamples(const QString& path)
{
    TAudioFileOpenOptions open;
    open.path = path;
    const TRetainPtr<TWave> file = TWave::createFromAudioFile(nullptr, OpenAudioFile(open));
    EXPECT_TRUE(file);
    return file ? Samples(*file) : std::vector<std::vector<double>>();
}

} // namespace

TEST(SilenceAmbience, TrueSilenceCrossfadesTakeTheNeighbouringFrames)
{
    struct
    {
        const char* name;
        int32_t destination;
        int64_t first, count;
        int64_t fadeIn, fadeOut;
        int64_t length;
    } const cases[] = {
        {"replace inside", kSilenceReplace, 1000, 2000, 441, 441, 5000},
        {"replace from frame 0: no leading fade", kSilenceReplace, 0, 1000, 0, 441, 5000},
        {"replace to the last frame: no trailing fade", kSilenceReplace, 4000, 1000, 441, 0, 5000},
        {"replace 300 frames: both fades 150", kSilenceReplace, 1000, 300, 150, 150, 5000},
        {"insert grows by the count", kSilenceInsert, 2000, 1000, 441, 441, 6000},
        {"insert at frame 0", kSilenceInsert, 0, 1000, 0, 441, 6000},
        {"insert near the start: the fade is what lies before", kSilenceInsert, 100, 1000, 100, 441, 6000},
        {"extend: no trailing fade", kSilenceExtend, 5000, 1000, 441, 0, 6000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = MakeWave(2, 5000, SilenceSample);
        const std::vector<std::vector<double>> before = Samples(*wave);
        const size_t steps = wave->versionManager().history().size();
        ASSERT_TRUE(SilenceRun(*wave, TAudioRange({c.first, c.first + c.count - 1}, 0b11), SilenceSettings(true),
                               c.destination));
        ASSERT_EQ(wave->length(), c.length);
        EXPECT_EQ(wave->versionManager().history().size(), steps + 1);
        const std::vector<std::vector<double>> after = Samples(*wave);
        for (int32_t k = 0; k < 2; ++k) {
            const std::vector<double> expected = SilenceExpected(before[size_t(k)], c.destination, c.first, c.count,
                                                                 c.fadeIn, c.fadeOut, [](int64_t) { return 0.0; });
            ASSERT_EQ(int64_t(expected.size()), c.length);
            for (int64_t f = 0; f < c.length; ++f)
                ASSERT_NEAR(after[size_t(k)][size_t(f)], expected[size_t(f)], 1e-12) << "frame " << f << " channel " << k;
        }
        ASSERT_TRUE(wave->versionManager().undo());
        EXPECT_EQ(Samples(*wave), before);
    }
}

TEST(SilenceAmbience, WithoutCrossfadeOnlyTheMaskedChannelsChange)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 3000, SilenceSample);
    const std::vector<std::vector<double>> before = Samples(*wave);
    ASSERT_TRUE(SilenceRun(*wave, TAudioRange({1000, 1999}, 0b10), SilenceSettings(false), kSilenceReplace));
    const std::vector<std::vector<double>> after = Samples(*wave);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1][999], before[1][999]);
    EXPECT_EQ(after[1][1000], 0.0);
    EXPECT_EQ(after[1][1999], 0.0);
    EXPECT_EQ(after[1][2000], before[1][2000]);
}

TEST(SilenceAmbience, InsertMovesLaterMarkersByTheCount)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 5000, SilenceSample);
    {
        TScopedWaveTransaction transaction(*wave, WaveKinds::kAudioSilenced);
        wave->writableMarkers().insertMarker(new TMarker({}, {}, 1000, kMarkerTemporary, 0, 0));
        wave->writableMarkers().insertMarker(new TMarker({}, {}, 3000, kMarkerTemporary, 0, 0));
    }
    ASSERT_TRUE(SilenceRun(*wave, TAudioRange({2000, 2999}, 0b11), SilenceSettings(true), kSilenceInsert));
    const TRetainPtr<TMarkerSequence> markers = wave->rawMarkers();
    ASSERT_EQ(markers->count(), 2);
    EXPECT_EQ(markers->at(0).position(), 1000);
    EXPECT_EQ(markers->at(1).position(), 4000);
}

TEST(SilenceAmbience, AmbienceLoopsThroughTheRegionWithGain)
{
    QTemporaryDir folder;
    const QString path = WaveFiles::WriteWav(folder.filePath(QStringLiteral("room.wav")), 2, 1000);
    const std::vector<std::vector<double>> room = SilenceFileSamples(path);
    ASSERT_EQ(room.size(), 2u);

    const TRetainPtr<TWave> wave = MakeWave(2, 5000, SilenceSample);
    const std::vector<std::vector<double>> before = Samples(*wave);
    ASSERT_TRUE(SilenceRun(*wave, TAudioRange({2000, 4499}, 0b11), SilenceSettings(false, 1, path, 0.5f),
                           kSilenceInsert));
    ASSERT_EQ(wave->length(), 7500);
    const std::vector<std::vector<double>> after = Samples(*wave);
    for (int32_t k = 0; k < 2; ++k) {
        const std::vector<double> expected =
            SilenceExpected(before[size_t(k)], kSilenceInsert, 2000, 2500, 0, 0,
                            [&](int64_t i) { return double(float(0.5 * room[size_t(k)][size_t(i % 1000)])); });
        for (int64_t f = 0; f < 7500; ++f)
            ASSERT_NEAR(after[size_t(k)][size_t(f)], expected[size_t(f)], 1e-7) << "frame " << f << " channel " << k;
    }
}

TEST(SilenceAmbience, AmbienceCrossfadesWithTheNeighboursWithoutDoublingThem)
{
    QTemporaryDir folder;
    const QString path = WaveFiles::WriteWav(folder.filePath(QStringLiteral("room.wav")), 2, 5000);
    const std::vector<std::vector<double>> room = SilenceFileSamples(path);
    ASSERT_EQ(room.size(), 2u);
    const double inverse = double(1.0f / 441.0f);

    for (const int32_t destination : {kSilenceReplace, kSilenceInsert}) {
        SCOPED_TRACE(destination);
        const TRetainPtr<TWave> wave = MakeWave(2, 5000, SilenceSample);
        const std::vector<std::vector<double>> before = Samples(*wave);
        ASSERT_TRUE(SilenceRun(*wave, TAudioRange({1000, 2999}, 0b11), SilenceSettings(true, 1, path), destination));
        const int64_t grown = destination == kSilenceInsert ? 2000 : 0;
        ASSERT_EQ(wave->length(), 5000 + grown);
        const std::vector<std::vector<double>> after = Samples(*wave);
        // The block starts where the leading fade starts and runs over the trailing one.
        const int64_t start = destination == kSilenceInsert ? 1000 - 441 : 1000;
        const int64_t block = destination == kSilenceInsert ? 2000 + 882 : 2000;
        const int64_t headFrom = start;
        const int64_t tailFrom = destination == kSilenceInsert ? 1000 : 3000 - 441;
        for (int32_t k = 0; k < 2; ++k) {
            const std::vector<double>& a = room[size_t(k)];
            const std::vector<double>& o = before[size_t(k)];
            const std::vector<double>& r = after[size_t(k)];
            const auto at = [&](int64_t i) { return double(float(r[size_t(start + i)])); };
            const auto near = [](double value) { return double(float(value)); };
            EXPECT_EQ(r[size_t(start - 1)], o[size_t(start - 1)]);
            EXPECT_EQ(at(0), near(o[size_t(headFrom)] * SilenceFadeOutWeight(0, 441)));
            EXPECT_EQ(at(1), near(o[size_t(headFrom + 1)] * SilenceFadeOutWeight(1, 441) + a[1] * 1 * inverse));
            EXPECT_EQ(at(440), near(o[size_t(headFrom + 440)] * 0.0 + a[440] * 440 * inverse));
            EXPECT_EQ(at(441), near(a[441]));
            EXPECT_EQ(at(block - 442), near(a[size_t(block - 442)]));
            EXPECT_EQ(at(block - 441), near(o[size_t(tailFrom)] * SilenceFadeInWeight(0, 441)
                                            + a[size_t(block - 441)] * 441 * inverse));
            EXPECT_EQ(at(block - 1), near(o[size_t(tailFrom + 440)] * SilenceFadeInWeight(440, 441)
                                          + a[size_t(block - 1)] * 1 * inverse));
            // What follows the block is the audio after the trailing fade's source, once.
            EXPECT_EQ(r[size_t(start + block)], o[size_t(tailFrom + 441)]);
            EXPECT_EQ(r.back(), o.back());
        }
    }
}

TEST(SilenceAmbience, LongAmbienceLoopsOverItsFirst960000Frames)
{
    QTemporaryDir folder;
    const QString path = WaveFiles::WriteWav(folder.filePath(QStringLiteral("long.wav")), 1, 1000000);
    const std::vector<std::vector<double>> room = SilenceFileSamples(path);
    ASSERT_EQ(room.size(), 1u);
    const TRetainPtr<TWave> wave = MakeWave(1, 100, SilenceSample);
    ASSERT_TRUE(SilenceRun(*wave, TAudioRange({100, 100 + 960099}, 1), SilenceSettings(false, 1, path), kSilenceExtend));
    ASSERT_EQ(wave->length(), 100 + 960100);
    const std::vector<std::vector<double>> after = Samples(*wave);
    EXPECT_EQ(after[0][99], double(SilenceSample(99, 0)));
    EXPECT_EQ(after[0][100], double(float(room[0][0])));
    EXPECT_EQ(after[0][100 + 959999], double(float(room[0][959999])));
    EXPECT_EQ(after[0][100 + 960000], double(float(room[0][0]))) << "the loop starts again";
    EXPECT_EQ(after[0][100 + 960099], double(float(room[0][99])));
}

TEST(SilenceAmbience, RefusalsLeaveTheFileUntouched)
{
    QTemporaryDir folder;
    const QString stereo = WaveFiles::WriteWav(folder.filePath(QStringLiteral("stereo.wav")), 2, 3000);
    const QString mono = WaveFiles::WriteWav(folder.filePath(QStringLiteral("mono.wav")), 1, 3000);
    const QString shortFile = WaveFiles::WriteWav(folder.filePath(QStringLiteral("short.wav")), 2, 100);
    const QString otherRate = WaveFiles::WriteWav(folder.filePath(QStringLiteral("rate.wav")), 2, 3000);
    {
        // 48000 Hz in the format chunk: rate and byte rate.
        QFile file(otherRate);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        QByteArray rate;
        WaveFiles::PutLe(rate, 48000, 4);
        WaveFiles::PutLe(rate, 48000 * 4, 4);
        bytes.replace(24, 8, rate);
        file.seek(0);
        file.write(bytes);
    }
    const QString damaged = folder.filePath(QStringLiteral("damaged.wav"));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("RIFF\x04\x00\x00\x00WAVE", 12));
    }

    struct
    {
        const char* name;
        QString path;
        int32_t editMode;
        const char* message; // null: refused without a message box
    } const cases[] = {
        {"missing file", folder.filePath(QStringLiteral("none.wav")), 0, "The ambience sound file does not exist."},
        {"no path", QString(), 0, "The ambience sound file does not exist."},
        {"damaged file", damaged, 0, nullptr},
        {"other sample rate", otherRate, 0,
         "The ambience sound file must have the same sample rate as the edited file."},
        {"shorter than both fades", shortFile, 0,
         "The ambience sound file must be longer than twice the specified fade time."},
        {"other channel count at the same rate", mono, 0,
         "The ambience sound file must have the same number of channels as the edited audio file."},
        {"mid/side edit mode", stereo, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = MakeWave(2, 5000, SilenceSample);
        const std::vector<std::vector<double>> before = Samples(*wave);
        const size_t steps = wave->versionManager().history().size();
        TModalScript boxes;
        if (c.message)
            boxes.add(TModalScript::button(QMessageBox::Ok));
        EXPECT_FALSE(SilenceRun(*wave, TAudioRange({1000, 2999}, 0b11), SilenceSettings(true, 1, c.path),
                                kSilenceInsert, c.editMode));
        EXPECT_EQ(wave->length(), 5000);
        EXPECT_EQ(Samples(*wave), before);
        EXPECT_EQ(wave->versionManager().history().size(), steps);
        EXPECT_EQ(boxes.unexpected, 0);
        if (c.message) {
            EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8(c.message)});
        } else {
            EXPECT_TRUE(boxes.texts.isEmpty());
        }
    }

    // The good file works on the same wave.
    const TRetainPtr<TWave> wave = MakeWave(2, 5000, SilenceSample);
    EXPECT_TRUE(SilenceRun(*wave, TAudioRange({1000, 2999}, 0b11), SilenceSettings(true, 1, stereo), kSilenceInsert));
    EXPECT_EQ(wave->length(), 7000);
}

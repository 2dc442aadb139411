#include "source/wave/wave_zero_crossing.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "tests/support/test_wav_files.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr int32_t kZeroCrossingRate = 8000; // 50 ms scan: 400 steps
constexpr int64_t kZeroCrossingFrames = 2000;

using TZeroCrossingSignal = std::function<int16_t(int64_t frame)>;

// Low before the frame, high from it on.
TZeroCrossingSignal ZeroCrossingStep(int64_t frame, int16_t low, int16_t high)
{
    return [=](int64_t f) { return f < frame ? low : high; };
}

// A 16-bit WAV at 8000 Hz whose channels follow the signals.
QString WriteZeroCrossingWav(const QString& path, const std::vector<TZeroCrossingSignal>& channels)
{
    using WaveFiles::PutLe;
    const int32_t count = int32_t(channels.size());
    QByteArray data;
    for (int64_t f = 0; f < kZeroCrossingFrames; ++f) {
        for (const TZeroCrossingSignal& signal : channels)
            PutLe(data, uint16_t(signal(f)), 2);
    }
    QByteArray body = "WAVEfmt ";
    PutLe(body, 16, 4);
    PutLe(body, 1, 2);
    PutLe(body, uint32_t(count), 2);
    PutLe(body, kZeroCrossingRate, 4);
    PutLe(body, uint32_t(kZeroCrossingRate * count * 2), 4);
    PutLe(body, uint32_t(count * 2), 2);
    PutLe(body, 16, 2);
    body += "data";
    PutLe(body, uint32_t(data.size()), 4);
    body += data;
    QByteArray file = "RIFF";
    PutLe(file, uint32_t(body.size()), 4);
    file += body;
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    return path;
}

class WaveZeroCrossing : public ::testing::Test
{
protected:
    void SetUp() override { m_preferences = Wave::Preferences(); }
    void TearDown() override { Wave::Preferences() = m_preferences; }

    TRetainPtr<TWave> open(const std::vector<TZeroCrossingSignal>& channels)
    {
        TAudioFileOpenOptions options;
        options.path = WriteZeroCrossingWav(m_folder.filePath(QStringLiteral("zc%1.wav").arg(m_count++)), channels);
        const std::shared_ptr<TAudioFile> file = OpenAudioFile(options);
        EXPECT_TRUE(file);
        return file ? TWave::createFromAudioFile(nullptr, file) : TRetainPtr<TWave>();
    }

    QTemporaryDir m_folder;
    int32_t m_count = 0;
    Wave::TPreferences m_preferences;
};

} // namespace

TEST_F(WaveZeroCrossing, ScanWidthFollowsRateAndRange)
{
    EXPECT_EQ(ZeroCrossingScanWidth(44100, 50), 2205);
    EXPECT_EQ(ZeroCrossingScanWidth(8000, 50), 400);
    EXPECT_EQ(ZeroCrossingScanWidth(44100, 0), 1);
}

TEST_F(WaveZeroCrossing, FindsOnlyRisingCrossingsWithinTheScan)
{
    const TZeroCrossingSignal rising600 = ZeroCrossingStep(600, -1000, 1000);
    const TZeroCrossingSignal falling600 = ZeroCrossingStep(600, 1000, -1000);
    const TZeroCrossingSignal rising1200 = ZeroCrossingStep(1200, -1000, 1000);
    const TZeroCrossingSignal positive = [](int64_t) { return int16_t(1000); };
    const TZeroCrossingSignal silence = [](int64_t) { return int16_t(0); };
    struct TCase
    {
        const char* name;
        std::vector<TZeroCrossingSignal> channels;
        int64_t position;
        uint64_t mask;
        int64_t bound;
        int32_t scanMs;
        int64_t expected;
    };
    const int64_t last = kZeroCrossingFrames - 1;
    const TCase cases[] = {
        // Forwards the result is the last frame at or below zero.
        {"rising, forwards", {rising600}, 500, 1, last, 50, 599},
        // Backwards it is the first frame at or above zero.
        {"rising, backwards", {rising600}, 700, 1, 0, 50, 600},
        {"falling is no crossing, forwards", {falling600}, 500, 1, last, 50, 500},
        {"falling is no crossing, backwards", {falling600}, 700, 1, 0, 50, 700},
        {"beyond the scan width", {rising1200}, 500, 1, last, 50, 500},
        {"within a wider scan range", {rising1200}, 500, 1, last, 100, 1199},
        {"scan range 0: one step finds nothing", {rising600}, 599, 1, last, 0, 599},
        {"the bound comes before the crossing", {rising600}, 500, 1, 550, 50, 500},
        {"position on the bound", {rising600}, 600, 1, 600, 50, 600},
        {"silence counts at once, forwards", {silence}, 500, 1, last, 50, 499},
        {"silence counts at once, backwards", {silence}, 500, 1, 0, 50, 501},
        {"file start as position and bound", {silence}, 0, 1, 0, 50, 0},
        {"backwards from the last frame", {ZeroCrossingStep(1990, -5, 5)}, last, 1, 0, 50, 1990},
        {"forwards to the last frame", {ZeroCrossingStep(1999, -5, 5)}, 1990, 1, last, 50, 1998},
        {"only the right channel scanned", {positive, rising600}, 500, 2, last, 50, 599},
        {"only the left channel scanned", {positive, rising600}, 500, 1, last, 50, 500},
        // The read before the right channel's sample is the left one of the same frame.
        {"both channels, crossing on the right", {positive, rising600}, 500, 3, last, 50, 600},
        {"both channels, crossing on the left", {rising600, positive}, 500, 3, last, 50, 599},
        {"a third channel is never scanned", {positive, positive, rising600}, 500, 7, last, 50, 500},
        {"no channel of the file in the mask", {rising600}, 500, 4, last, 50, 500},
    };
    for (const TCase& test : cases) {
        const TRetainPtr<TWave> wave = open(test.channels);
        ASSERT_TRUE(wave) << test.name;
        EXPECT_EQ(FindZeroCrossing(wave->currentModel(), test.position, test.mask, test.bound, test.scanMs),
                  test.expected)
            << test.name;
    }
}

TEST_F(WaveZeroCrossing, SnapsTheSelectionEdgesOutwards)
{
    const TZeroCrossingSignal silence = [](int64_t) { return int16_t(0); };
    // A square wave rising at 200, 600, 1000, 1400 and falling at 400, 800, 1200.
    const TZeroCrossingSignal square = [](int64_t f) { return int16_t((f / 200) % 2 ? 1000 : -1000); };
    struct TCase
    {
        const char* name;
        TZeroCrossingSignal signal;
        std::pair<int64_t, int64_t> selection;
        bool snapStart;
        bool snapEnd;
        int32_t displayType;
        bool enabled;
        std::pair<int64_t, int64_t> expected;
    };
    const TCase cases[] = {
        {"silence: start later, end earlier", silence, {100, 1200}, true, true, 0, true, {101, 1199}},
        {"rainbow waveform snaps too", silence, {100, 1200}, true, true, 4, true, {101, 1199}},
        {"start only", silence, {100, 1200}, true, false, 0, true, {101, 1200}},
        {"end only", silence, {100, 1200}, false, true, 0, true, {100, 1199}},
        {"spectrogram does not snap", silence, {100, 1200}, true, true, 1, true, {100, 1200}},
        {"wavelet does not snap", silence, {100, 1200}, true, true, 2, true, {100, 1200}},
        {"option off", silence, {100, 1200}, true, true, 0, false, {100, 1200}},
        {"start at frame 0 stays", silence, {0, 1200}, true, false, 0, true, {0, 1200}},
        {"square wave: past the falling edge to the rising ones", square, {700, 1100}, true, true, 0, true, {600, 1399}},
    };
    for (const TCase& test : cases) {
        Wave::Preferences().snapToZeroCrossing = test.enabled;
        Wave::Preferences().snapScanRange = 50;
        const TRetainPtr<TWave> wave = open({test.signal});
        ASSERT_TRUE(wave) << test.name;
        wave->setSelectedRange(test.selection, 1, BUserAction(true));
        wave->snapSelectionToZeroCrossings(test.snapStart, test.snapEnd, test.displayType);
        EXPECT_EQ(wave->selectionRange(), test.expected) << test.name;
    }
}

TEST_F(WaveZeroCrossing, EmptySelectionStaysEmpty)
{
    const TRetainPtr<TWave> wave = open({[](int64_t) { return int16_t(0); }});
    ASSERT_TRUE(wave);
    wave->snapSelectionToZeroCrossings(true, true, 0);
    EXPECT_FALSE(wave->hasSelection());
}

TEST_F(WaveZeroCrossing, SinglePositionsSnapTowardsTheirBound)
{
    Wave::Preferences().snapScanRange = 50;
    const TRetainPtr<TWave> wave = open({ZeroCrossingStep(600, -1000, 1000)});
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->snapToZeroCrossing(500, true), 599);
    EXPECT_EQ(wave->snapToZeroCrossing(700, false), 600);
    EXPECT_EQ(wave->snapToZeroCrossing(1500, true), 1500);
}

#include "source/audio_process/easy_fades.h"

#include "source/wave/wave.h"
#include "source/wave/wave_crop.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"
#include "tests/source/audio_process/process_test_documents.h"
#include "tests/support/setting_groups.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

using namespace ProcessTestDocuments;

namespace {

constexpr double kEasyFadeTestPi = std::numbers::pi;

// Restores the temporary sample depth at the end of a test.
class TEasyFadeTempBits
{
public:
    explicit TEasyFadeTempBits(int32_t bits)
        : m_saved(NumBitsInTempFiles())
    {
        SetNumBitsInTempFiles(bits);
    }
    ~TEasyFadeTempBits() { SetNumBitsInTempFiles(m_saved); }

private:
    int32_t m_saved;
};

float EasyFadeTestOne(int64_t, int32_t)
{
    return 1.0f;
}

// Fades inside a transaction of the kind, as the commands do.
bool EasyFadeTestApply(TWave& wave, const TAudioRange& range, bool fadeOut, int32_t shape, int32_t midSide = 0)
{
    TScopedWaveTransaction transaction(wave, fadeOut ? WaveKinds::kFadeOut : WaveKinds::kFadeIn);
    return ApplyFade(nullptr, wave, range, fadeOut, shape, midSide);
}

// The curves written out independently, t in [0, 1].
double EasyFadeTestCurve(int32_t shape, double t)
{
    switch (shape) {
    case 1:
        return std::sin(t * kEasyFadeTestPi / 2);
    default:
        return t;
    }
}

// Inked pixels near (x, y): the curve is antialiased and fractional.
bool EasyFadeTestInk(const QImage& image, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = x + dx;
            const int py = y + dy;
            if (px >= 0 && py >= 0 && px < image.width() && py < image.height() && qAlpha(image.pixel(px, py)) > 0)
                return true;
        }
    }
    return false;
}

} // namespace

TEST(EasyFades, ShapesAtSamplePointsOnEveryPath)
{
    // g at t = 0.25, 0.5 and 0.75 for the shapes 0 to 6, and shape 9, which reads as linear.
    const struct
    {
        int32_t shape;
        std::array<double, 3> gain;
    } shapes[] = {
        {0, {0.25, 0.5, 0.75}},
        {1, {0.382683432365, 0.707106781187, 0.923879532511}},
        {2, {0.5, 0.707106781187, 0.866025403784}},
        {3, {0.146446609407, 0.5, 0.853553390593}},
        {4, {0.799775518980, 0.899815712044, 0.958407971229}},
        {5, {0.0625, 0.25, 0.5625}},
        {6, {0.021841188487, 0.090909090909, 0.309320975775}},
        {9, {0.25, 0.5, 0.75}},
    };
    const struct
    {
        const char* name;
        int64_t frames; // a multiple of 4: the points fall on frames
        int32_t channels;
        int32_t tempBits;
        int32_t midSide;
        double tolerance;
    } paths[] = {
        {"in memory, 32-bit", 8, 1, -32, 0, 1e-7},
        {"in memory, 64-bit", 8, 2, -64, 0, 1e-11},
        {"runner, long range", 20000, 1, -32, 0, 1e-11},
        {"runner, mid/side", 8, 2, -32, 1, 1e-11},
    };
    for (const auto& path : paths) {
        const TEasyFadeTempBits bits(path.tempBits);
        for (const auto& s : shapes) {
            for (const bool fadeOut : {false, true}) {
                SCOPED_TRACE(testing::Message() << path.name << ", shape " << s.shape << (fadeOut ? ", out" : ", in"));
                const TRetainPtr<TWave> wave = MakeWave(path.channels, path.frames + 4, EasyFadeTestOne);
                ASSERT_TRUE(EasyFadeTestApply(*wave, TAudioRange({2, path.frames + 1}), fadeOut, s.shape,
                                              path.midSide));
                const std::vector<std::vector<double>> after = Samples(*wave);
                for (const std::vector<double>& channel : after) {
                    EXPECT_EQ(channel[0], 1.0);
                    EXPECT_EQ(channel[size_t(path.frames + 2)], 1.0) << "after the range";
                    // A fade-in starts at 0, a fade-out at full level.
                    EXPECT_NEAR(channel[2], fadeOut ? 1.0 : 0.0, path.tolerance);
                    for (int32_t point = 0; point < 3; ++point) {
                        const int64_t frame = 2 + path.frames * (point + 1) / 4;
                        const double expected = s.gain[size_t(fadeOut ? 2 - point : point)];
                        EXPECT_NEAR(channel[size_t(frame)], expected, std::max(path.tolerance, 1e-12 + 5e-13))
                            << "t = " << (point + 1) / 4.0;
                    }
                }
            }
        }
    }
}

TEST(EasyFades, ShortRangesUnchangedAndFourFramesExact)
{
    const struct
    {
        int64_t frames;
        std::vector<double> fadeIn;
        std::vector<double> fadeOut;
    } cases[] = {
        {1, {1.0}, {1.0}},
        {2, {1.0, 1.0}, {1.0, 1.0}},
        {3, {1.0, 1.0, 1.0}, {1.0, 1.0, 1.0}},
        {4, {0.0, 0.25, 0.5, 0.75}, {1.0, 0.75, 0.5, 0.25}},
    };
    for (const auto& c : cases) {
        for (const bool fadeOut : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.frames << " frames" << (fadeOut ? ", out" : ", in"));
            const TRetainPtr<TWave> wave = MakeWave(2, 10, EasyFadeTestOne);
            EXPECT_TRUE(EasyFadeTestApply(*wave, TAudioRange({3, 3 + c.frames - 1}, 0b11), fadeOut, 0));
            const std::vector<double>& expected = fadeOut ? c.fadeOut : c.fadeIn;
            for (const std::vector<double>& channel : Samples(*wave)) {
                for (int64_t j = 0; j < c.frames; ++j)
                    EXPECT_EQ(channel[size_t(3 + j)], expected[size_t(j)]) << "frame " << j;
            }
        }
    }
}

TEST(EasyFades, EmptyAndOutsideRangesAreRefused)
{
    const struct
    {
        const char* name;
        TAudioRange::TRange range;
    } cases[] = {
        {"empty", {5, 4}},
        {"before the file", {-2, 5}},
        {"past the end", {95, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = MakeWave(1, 100, RampSample);
        const std::vector<std::vector<double>> before = Samples(*wave);
        EXPECT_FALSE(EasyFadeTestApply(*wave, TAudioRange(c.range), false, 0));
        EXPECT_EQ(Samples(*wave), before);
    }
}

TEST(EasyFades, MaskedChannelsFadedAsOneUndoStep)
{
    for (const int64_t frames : {int64_t(64), int64_t(20000)}) {
        SCOPED_TRACE(frames);
        const TRetainPtr<TWave> wave = MakeWave(2, frames, RampSample);
        const std::vector<std::vector<double>> before = Samples(*wave);
        const size_t steps = wave->versionManager().history().size();
        ASSERT_TRUE(EasyFadeTestApply(*wave, TAudioRange({0, frames - 1}, 0b10), true, 1));
        EXPECT_EQ(wave->versionManager().history().size(), steps + 1);
        EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Fade Out"));

        const std::vector<std::vector<double>> after = Samples(*wave);
        EXPECT_EQ(after[0], before[0]);
        const int64_t half = frames / 2;
        EXPECT_NEAR(after[1][size_t(half)], before[1][size_t(half)] * std::cos(kEasyFadeTestPi / 4), 1e-6);
        ASSERT_TRUE(wave->versionManager().undo());
        EXPECT_EQ(Samples(*wave), before);
    }
}

TEST(EasyFades, DefaultShapesComeFromTheFadingGroup)
{
    const TFadingSettings saved = FadingSettings();
    TAutoSetting* group = FindAutoSettingGroup("Fading");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->kind, 7);
    EXPECT_EQ(group->sortKey, 200);
    FadingSettings() = {5, 1};
    const QByteArray written = WrittenGroup(*group);
    FadingSettings() = {};
    ReadGroup(*group, written);
    EXPECT_EQ(FadingSettings().fadeIn, 5);
    EXPECT_EQ(FadingSettings().fadeOut, 1);
    // Missing keys keep what is in memory.
    ReadGroup(*group, QByteArray("damaged"));
    EXPECT_EQ(FadingSettings().fadeIn, 5);
    EXPECT_EQ(FadingSettings().fadeOut, 1);

    for (const bool fadeOut : {false, true}) {
        const TRetainPtr<TWave> wave = MakeWave(1, 8, EasyFadeTestOne);
        ASSERT_TRUE(EasyFadeTestApply(*wave, TAudioRange({0, 7}), fadeOut, kFadeShapeDefault));
        // Square law in, sinus out, at t = 0.5.
        EXPECT_NEAR(Samples(*wave)[0][4], fadeOut ? std::sin(kEasyFadeTestPi / 4) : 0.25, 1e-7);
    }
    FadingSettings() = saved;
}

TEST(EasyFades, CrossfadedInsertion)
{
    constexpr int64_t kDestinationFrames = 30000;
    const struct
    {
        const char* name;
        int64_t length; // of the selection, which ends at the file's end
        int64_t extra;  // source frames beyond it
        int32_t sourceChannels;
        int32_t shape;
        int32_t midSide;
    } cases[] = {
        {"in memory, rest appended", 8, 5, 2, 0, 0},
        {"source as long as the selection", 8, 0, 2, 1, 0},
        {"one frame more", 8, 1, 2, 0, 0},
        {"mono source on both channels", 8, 3, 1, 1, 0},
        {"through the runner", 12000, 500, 2, 1, 0},
        {"both channels in mid/side", 8, 2, 2, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> destination = MakeWave(2, kDestinationFrames, RampSample);
        const TRetainPtr<TWave> source = MakeWave(c.sourceChannels, c.length + c.extra, [](int64_t f, int32_t ch) {
            return 0.5f - float(f % 64) / 128.0f + float(ch) / 16.0f;
        });
        const std::vector<std::vector<double>> before = Samples(*destination);
        const std::vector<std::vector<double>> incoming = Samples(*source);
        const size_t steps = destination->versionManager().history().size();
        const int64_t first = kDestinationFrames - c.length;
        ASSERT_TRUE(CrossFadeInsert(nullptr, *destination, TAudioRange({first, kDestinationFrames - 1}, 0b11),
                                    c.shape, *source, {0, c.length + c.extra - 1}, c.midSide));

        EXPECT_EQ(destination->length(), kDestinationFrames + c.extra);
        EXPECT_EQ(destination->versionManager().history().size(), steps + 1);
        EXPECT_EQ(UndoTexts(*destination).back(), QStringLiteral("Audio Crossfaded"));
        const std::vector<std::vector<double>> after = Samples(*destination);
        for (int32_t ch = 0; ch < 2; ++ch) {
            const std::vector<double>& in = incoming[size_t(ch % c.sourceChannels)];
            EXPECT_EQ(after[size_t(ch)][size_t(first - 1)], before[size_t(ch)][size_t(first - 1)]);
            for (int64_t j = 0; j < c.length; j += std::max<int64_t>(1, c.length / 16)) {
                const double t = double(j) / double(c.length);
                const double expected = before[size_t(ch)][size_t(first + j)] * EasyFadeTestCurve(c.shape, 1 - t) +
                                        in[size_t(j)] * EasyFadeTestCurve(c.shape, t);
                ASSERT_NEAR(after[size_t(ch)][size_t(first + j)], expected, 1e-6) << "channel " << ch << " j " << j;
            }
            for (int64_t k = 0; k < c.extra; ++k)
                ASSERT_EQ(after[size_t(ch)][size_t(kDestinationFrames + k)], in[size_t(c.length + k)])
                    << "channel " << ch << " appended frame " << k;
        }
        ASSERT_TRUE(destination->versionManager().undo());
        EXPECT_EQ(Samples(*destination), before);
    }
}

TEST(EasyFades, CrossfadeRefusalsChangeNothing)
{
    const struct
    {
        const char* name;
        TAudioRange range;
        int64_t sourceFrames;
        int32_t midSide;
    } cases[] = {
        {"left channel alone in mid/side", TAudioRange({90, 99}, 0b01), 20, 1},
        {"right channel alone in mid/side", TAudioRange({90, 99}, 0b10), 20, 1},
        {"one frame", TAudioRange({99, 99}, 0b11), 20, 0},
        {"source shorter than the selection", TAudioRange({90, 99}, 0b11), 9, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> destination = MakeWave(2, 100, RampSample);
        const TRetainPtr<TWave> source = MakeWave(2, c.sourceFrames, RampSample);
        const std::vector<std::vector<double>> before = Samples(*destination);
        const size_t steps = destination->versionManager().history().size();
        EXPECT_FALSE(CrossFadeInsert(nullptr, *destination, c.range, 0, *source, {0, c.sourceFrames - 1}, c.midSide));
        EXPECT_EQ(Samples(*destination), before);
        EXPECT_EQ(destination->versionManager().history().size(), steps);
    }
}

TEST(EasyFades, CrossfadeWhoseFadeInFailsLeavesTheFileUnchanged)
{
    // The one-channel fade-out stays in memory; the incoming copy holds two
    // channels, so its fade-in goes through the runner, whose scratch file
    // cannot be made below a plain file.
    constexpr int64_t kLength = 10000;
    const QString blocker = QDir(QDir::tempPath()).filePath(QStringLiteral("easy-fade-not-a-folder"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QByteArray savedTemp = qgetenv("TMPDIR");
    const TRetainPtr<TWave> destination = MakeWave(1, 2 * kLength, RampSample);
    const TRetainPtr<TWave> source = MakeWave(2, kLength + 100, RampSample);
    const std::vector<std::vector<double>> before = Samples(*destination);
    const size_t steps = destination->versionManager().history().size();

    qputenv("TMPDIR", QFile::encodeName(blocker));
    const bool made = CrossFadeInsert(nullptr, *destination, TAudioRange({kLength, 2 * kLength - 1}), 0,
                                      *source, {0, kLength + 99}, 0);
    qputenv("TMPDIR", savedTemp);
    QFile::remove(blocker);

    EXPECT_FALSE(made);
    EXPECT_EQ(destination->length(), 2 * kLength);
    EXPECT_EQ(Samples(*destination), before);
    EXPECT_EQ(destination->versionManager().history().size(), steps);
}

TEST(EasyFades, IconCurveValues)
{
    const struct
    {
        uint32_t word;
        double t;
        double value;
    } cases[] = {
        {0x000000, 0.5, 0.5},
        {0x100000, 0.5, 0.707106781187},
        {0x400000, 0.5, 0.899815712044},
        {0x500000, 0.5, 0.25},
        {0x600000, 0.5, 0.090909090909},
        {0x900000, 0.3, 0.3},                       // unknown shape: linear
        {0x080000, 0.5, 0.866025403784},            // power complement of linear: sqrt(1 - (1 - t)^2)
        {0x540000, 0.25, 0.4375},                   // amplitude complement of the square: 1 - (1 - t)^2
        {0x0C0000, 0.5, (0.5 + 0.866025403784) / 2}, // the mean of both
        {0x000000, 1.5, 1.0},
        {0x000000, -0.5, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(FadeIconShapeValue(c.word, c.t), c.value, 1e-6) << std::hex << c.word << " at " << c.t;
}

TEST(EasyFades, IconsDrawTheirCurve)
{
    constexpr int kSize = 32; // curve from x = 2 to 30; full level at y = 2, silence at y = 30
    const QImage fadeOut = DrawFadeIcon(QStringLiteral("@fade_out_sinus"), kSize).toImage();
    ASSERT_EQ(fadeOut.size(), QSize(kSize, kSize));
    EXPECT_TRUE(EasyFadeTestInk(fadeOut, 2, 2));
    EXPECT_TRUE(EasyFadeTestInk(fadeOut, 30, 30));
    EXPECT_FALSE(EasyFadeTestInk(fadeOut, 30, 2));
    EXPECT_FALSE(EasyFadeTestInk(fadeOut, 2, 30));

    const QImage fadeIn = DrawFadeIcon(QStringLiteral("@fade_in_linear"), kSize).toImage();
    EXPECT_TRUE(EasyFadeTestInk(fadeIn, 2, 30));
    EXPECT_TRUE(EasyFadeTestInk(fadeIn, 30, 2));
    EXPECT_TRUE(EasyFadeTestInk(fadeIn, 16, 16));
    EXPECT_FALSE(EasyFadeTestInk(fadeIn, 2, 2));

    // At t = 0.5 the equal-power partner stands at 0.866, y = 5.75.
    const QImage power = DrawFadeIcon(QStringLiteral("@fade_in_linear_ep"), kSize).toImage();
    EXPECT_TRUE(EasyFadeTestInk(power, 16, 6));
    EXPECT_FALSE(EasyFadeTestInk(power, 16, 16));

    EXPECT_EQ(DrawFadeIcon(QStringLiteral("@fade_in_no_such_shape"), kSize).toImage(), fadeIn);

    const QImage tiny = DrawFadeIcon(QStringLiteral("@fade_in_linear"), 4).toImage();
    ASSERT_EQ(tiny.size(), QSize(4, 4));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(qAlpha(tiny.pixel(x, y)), 0);
    }
}

TEST(EasyFades, CroppingFadesTheNewEdgesOnceInstalled)
{
    InstallEasyFadeHooks();
    const TRetainPtr<TWave> wave = MakeWave(1, 1000, EasyFadeTestOne);
    {
        TScopedWaveTransaction transaction(*wave, WaveKinds::kAudioRangeCropped);
        // 10 ms at 44100 is more than half the 300 frames kept: 150-frame fades.
        wave->cropToRange(TAudioRange({200, 499}, 1), true);
    }
    SetCropFade({});
    const std::vector<double> after = Samples(*wave)[0];
    ASSERT_EQ(after.size(), 300u);
    EXPECT_EQ(after[0], 0.0);
    EXPECT_NEAR(after[75], 0.5, 1e-7);
    EXPECT_EQ(after[150], 1.0);
    EXPECT_NEAR(after[299], 1.0 / 150.0, 1e-7);
}

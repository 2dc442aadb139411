#include "source/audio_process/bleep_censor.h"

#include "source/audio_process/process_presets.h"

#include "source/audio_process/tone_generator.h"
#include "source/wave/wave.h"
#include "source/wave/wave_version_manager.h"
#include "tests/source/audio_process/process_test_documents.h"
#include "tests/support/modal_script.h"
#include "tests/support/pump_until.h"

#include "audio_types/sample_pattern.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/dialogs/save_preset_dialog.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QMessageBox>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

using namespace ProcessTestDocuments;

namespace {

// Never zero, and different on every channel, so that the fades show.
float BleepSample(int64_t frame, int32_t channel)
{
    return 0.25f + float(frame % 100) / 400.0f + float(channel) / 16.0f;
}

// The tone at index j as the generator makes it (gain and frequency in single precision).
double BleepToneAt(const TBleepCensorConfig& config, int32_t rate, int64_t j)
{
    return double(float(config.level))
           * std::sin(2.0 * std::numbers::pi * double(float(config.frequency)) * double(j) / double(rate));
}

TBleepCensorConfig BleepConfig(bool crossfade, int32_t crossfadeMs = 20)
{
    TBleepCensorConfig config;
    config.crossfade = crossfade;
    config.crossfadeTimeMs = crossfadeMs;
    return config;
}

// Upward zero crossings per second between two frames.
double BleepFrequency(const std::vector<double>& samples, int64_t first, int64_t last, int32_t rate)
{
    int64_t crossings = 0;
    int64_t firstCrossing = -1;
    int64_t lastCrossing = -1;
    for (int64_t i = first + 1; i <= last; ++i) {
        if (samples[size_t(i - 1)] < 0.0 && samples[size_t(i)] >= 0.0) {
            if (firstCrossing < 0)
                firstCrossing = i;
            else
                ++crossings;
            lastCrossing = i;
        }
    }
    return crossings == 0 ? 0.0 : double(crossings) * rate / double(lastCrossing - firstCrossing);
}

// Restores the temporary sample format preference.
class TBleepTempBitsGuard
{
public:
    TBleepTempBitsGuard()
        : m_bits(NumBitsInTempFiles())
    {
    }
    ~TBleepTempBitsGuard() { SetNumBitsInTempFiles(m_bits); }

private:
    int32_t m_bits;
};

} // namespace

TEST(BleepCensor, CrossfadeLengthsFollowTheFileEdgesAndShrinkForShortRanges)
{
    struct TCase
    {
        const char* name;
        bool crossfade;
        int32_t crossfadeMs;
        int32_t rate;
        int64_t first;
        int64_t last;
        int64_t fileLength;
        int64_t head;
        int64_t tail;
    };
    const TCase cases[] = {
        {"inside the file", true, 20, 44100, 10000, 29999, 44100, 882, 882},
        {"at the file's start", true, 20, 44100, 0, 19999, 44100, 0, 882},
        {"at the file's end", true, 20, 44100, 10000, 44099, 44100, 882, 0},
        {"the whole file", true, 20, 44100, 0, 44099, 44100, 0, 0},
        {"30 ms inside", true, 20, 44100, 10000, 11322, 44100, 661, 661},
        {"30 ms at the start", true, 20, 44100, 0, 1322, 44100, 0, 882},
        {"crossfade off", false, 20, 44100, 10000, 29999, 44100, 0, 0},
        {"a fade of one frame", true, 1, 1000, 100, 199, 1000, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TBleepCrossfades fades =
            BleepCrossfadeLengths(BleepConfig(c.crossfade, c.crossfadeMs), c.rate, c.first, c.last, c.fileLength);
        EXPECT_EQ(fades.head, c.head);
        EXPECT_EQ(fades.tail, c.tail);
    }
}

TEST(BleepCensor, ToneLengthIsRoundedUpToOneDigitAndCappedAtTenSeconds)
{
    struct TCase
    {
        bool crossfade;
        int64_t frames;
        double seconds;
    };
    const TCase cases[] = {
        {true, 1323, 1.0},     // 30 ms, but at least twice the crossfade time in whole seconds
        {false, 1323, 0.03},   // 30 ms
        {false, 5424, 0.2},    // 0.123 s
        {false, 110250, 3.0},  // 2.5 s
        {true, 1102500, 10.0}, // 25 s
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, crossfade " << c.crossfade);
        EXPECT_NEAR(BleepToneSeconds(BleepConfig(c.crossfade), c.frames, 44100), c.seconds, 1e-9);
    }
}

// The censored file frame by frame: outside the range as it was, the tone
// inside, and at the ends the faded audio plus the faded tone.
TEST(BleepCensor, RangeBecomesTheToneWithCrossfadesAtItsEnds)
{
    struct TCase
    {
        const char* name;
        bool crossfade;
        int64_t fileLength;
        int64_t first;
        int64_t last;
        uint64_t mask;
        int64_t head; // expected crossfade lengths
        int64_t tail;
    };
    const TCase cases[] = {
        {"inside the file", true, 44100, 10000, 29999, 0b11, 882, 882},
        {"30 ms inside", true, 44100, 10000, 11322, 0b11, 661, 661},
        {"at the file's start", true, 30000, 0, 19999, 0b11, 0, 882},
        {"at the file's end", true, 30000, 10000, 29999, 0b11, 882, 0},
        {"crossfade off", false, 44100, 10000, 29999, 0b11, 0, 0},
        {"one channel of two", true, 44100, 10000, 29999, 0b10, 882, 882},
    };
    constexpr int32_t rate = 44100;
    const TBleepCensorConfig defaults;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = MakeWave(2, c.fileLength, BleepSample, rate);
        const std::vector<std::vector<double>> before = Samples(*wave);
        const TBleepCensorConfig config = BleepConfig(c.crossfade);

        ASSERT_TRUE(ApplyBleepCensor(nullptr, wave.get(), TAudioRange({c.first, c.last}, c.mask), config, 0));

        ASSERT_EQ(wave->length(), c.fileLength);
        const std::vector<std::vector<double>> after = Samples(*wave);
        const int64_t length = c.last - c.first + 1;
        for (int32_t channel = 0; channel < 2; ++channel) {
            SCOPED_TRACE(channel);
            if (!((c.mask >> channel) & 1)) {
                EXPECT_EQ(after[size_t(channel)], before[size_t(channel)]);
                continue;
            }
            const std::vector<double>& out = after[size_t(channel)];
            const std::vector<double>& in = before[size_t(channel)];
            for (int64_t frame = 0; frame < c.fileLength; ++frame) {
                const int64_t i = frame - c.first;
                double expected = in[size_t(frame)];
                if (i >= 0 && i < length) {
                    const double tone = BleepToneAt(defaults, rate, i);
                    if (i < c.head) {
                        expected = in[size_t(frame)] * double(c.head - 1 - i) / double(c.head)
                                   + tone * double(i) * double(1.0f / float(c.head));
                    } else if (i >= length - c.tail) {
                        const int64_t k = i - (length - c.tail);
                        expected = in[size_t(frame)] * double(k + 1) / double(c.tail)
                                   + tone * double(length - i) * double(1.0f / float(c.tail));
                    } else {
                        expected = tone;
                    }
                }
                ASSERT_NEAR(out[size_t(frame)], expected, 1e-6) << "frame " << frame;
            }
        }
        EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Bleep Censor"));
    }
}

TEST(BleepCensor, ToneInsideTheRangeHasTheSetFrequencyAndLevel)
{
    struct TCase
    {
        double frequency;
        double levelDb;
    };
    const TCase cases[] = {{493.883, -6.0}, {110.0, 0.0}, {1760.0, -20.0}};
    constexpr int32_t rate = 44100;
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz at " << c.levelDb << " dB");
        const TRetainPtr<TWave> wave = MakeWave(1, rate, BleepSample, rate);
        TBleepCensorConfig config;
        config.frequency = c.frequency;
        config.level = std::pow(10.0, c.levelDb / 20.0);
        wave->setSelectedRange({4410, 39689}, 0b1, BUserAction(false));
        ASSERT_TRUE(RunBleepCensor(nullptr, wave.get(), config, true, 0));

        const std::vector<double> out = Samples(*wave)[0];
        EXPECT_NEAR(BleepFrequency(out, 6000, 38000, rate), c.frequency, c.frequency * 0.002);
        double peak = 0.0;
        for (int64_t i = 6000; i <= 38000; ++i)
            peak = std::max(peak, std::abs(out[size_t(i)]));
        EXPECT_NEAR(peak, config.level, config.level * 0.01);
    }
}

TEST(BleepCensor, RangeLongerThanTheToneLoopsItFromTheHeadCrossfadeOn)
{
    constexpr int32_t rate = 8000;
    const int64_t fileLength = 12 * rate;
    const TRetainPtr<TWave> wave = MakeWave(1, fileLength, BleepSample, rate);
    const TBleepCensorConfig config;
    const int64_t first = 1000;
    const int64_t last = fileLength - 1001; // 11.75 s
    ASSERT_TRUE(ApplyBleepCensor(nullptr, wave.get(), TAudioRange({first, last}), config, 0));

    const std::vector<double> out = Samples(*wave)[0];
    const int64_t toneFrames = 10 * rate;
    const int64_t fade = 160; // 20 ms
    const double r = double(1.0f / float(fade));
    // The tone's last frames crossfade into its start...
    for (const int64_t j : {toneFrames - fade, toneFrames - 100, toneFrames - 1}) {
        const int64_t back = j - (toneFrames - fade);
        const double expected = BleepToneAt(config, rate, j) * double(toneFrames - j) * r
                                + double(back) * BleepToneAt(config, rate, back) * r;
        EXPECT_NEAR(out[size_t(first + j)], expected, 1e-6) << j;
    }
    // ...and then it goes on from the frame after the head crossfade.
    for (int64_t k = 0; k < 100; ++k)
        ASSERT_NEAR(out[size_t(first + toneFrames + k)], BleepToneAt(config, rate, fade + k), 1e-6) << k;
}

// The output is written in the temporary files' sample format.
TEST(BleepCensor, CensoredFramesKeepThePrecisionOfTheTemporaryFormat)
{
    const TBleepTempBitsGuard guard;
    constexpr int32_t rate = 44100;
    const TBleepCensorConfig config = BleepConfig(false);
    const QByteArray toneBytes = GenerateTone(rate, float(config.level), 0.5, float(config.frequency));
    const auto* tone = reinterpret_cast<const double*>(toneBytes.constData());
    for (const int32_t bits : {-64, -32}) {
        SCOPED_TRACE(bits);
        SetNumBitsInTempFiles(bits);
        const TRetainPtr<TWave> wave = MakeWave(1, rate, BleepSample, rate);
        ASSERT_TRUE(ApplyBleepCensor(nullptr, wave.get(), TAudioRange({1000, 20999}), config, 0));
        const std::vector<double> out = Samples(*wave)[0];
        for (int64_t i = 1; i < 20000; i += 997) {
            const double expected = bits == -64 ? tone[i] : double(float(tone[i]));
            EXPECT_EQ(out[size_t(1000 + i)], expected) << i;
        }
    }
}

TEST(BleepCensor, UndoBringsBackTheAudio)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 20000, BleepSample);
    const std::vector<std::vector<double>> before = Samples(*wave);
    ASSERT_TRUE(ApplyBleepCensor(nullptr, wave.get(), TAudioRange({5000, 9999}, 0b11), TBleepCensorConfig(), 0));
    EXPECT_NE(Samples(*wave), before);
    ASSERT_TRUE(wave->versionManager().undo());
    EXPECT_EQ(Samples(*wave), before);
}

TEST(BleepCensor, RefusalsLeaveTheFileAndItsHistoryAlone)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 20000, BleepSample);
    const std::vector<std::vector<double>> before = Samples(*wave);
    const size_t steps = UndoTexts(*wave).size();
    const TBleepCensorConfig config;

    EXPECT_FALSE(ApplyBleepCensor(nullptr, wave.get(), TAudioRange({5000, 9999}, 0b11), config, 1))
        << "mid/side mode";
    EXPECT_FALSE(ApplyBleepCensor(nullptr, wave.get(), TAudioRange({9999, 5000}, 0b11), config, 0)) << "empty";
    EXPECT_FALSE(ApplyBleepCensor(nullptr, wave.get(), TAudioRange({30000, 30999}, 0b11), config, 0))
        << "beyond the end";
    EXPECT_FALSE(ApplyBleepCensor(nullptr, nullptr, TAudioRange({5000, 9999}), config, 0));
    EXPECT_FALSE(RunBleepCensor(nullptr, nullptr, config, false, 0));
    EXPECT_FALSE(RunBleepCensor(nullptr, wave.get(), config, true, 0)) << "no selection, quiet";
    {
        const TDocumentLocker busy(wave.get());
        EXPECT_FALSE(ApplyBleepCensor(nullptr, wave.get(), TAudioRange({5000, 9999}, 0b11), config, 0)) << "busy";
    }

    TModalScript script({TModalScript::button(QMessageBox::Ok)});
    EXPECT_FALSE(RunBleepCensor(nullptr, wave.get(), config, false, 0));
    ASSERT_EQ(script.texts.size(), 1);
    EXPECT_TRUE(script.texts[0].startsWith(QStringLiteral("Make an audio selection in ")))
        << script.texts[0].toStdString();
    EXPECT_EQ(script.unexpected, 0);

    EXPECT_EQ(Samples(*wave), before);
    EXPECT_EQ(UndoTexts(*wave).size(), steps);
}

TEST(BleepCensorConfig, RoundTripsEveryFieldAndComparesThemAll)
{
    TBleepCensorConfig source;
    source.crossfade = false;
    source.crossfadeTimeMs = 125;
    source.level = 0.25;
    source.frequency = 1000.5;
    for (const uint32_t format : {0u, 1u}) {
        SCOPED_TRACE(format);
        TArchiveSerializer writer(qint32(format), source.classKey());
        source.ap_writeTo(writer, TArchiveKey("pre"));
        TBleepCensorConfig target;
        TArchiveDeserializer reader(qint32(format), writer.data(), true, true);
        ASSERT_TRUE(target.ap_readFrom(reader, TArchiveKey("pre")));
        EXPECT_FALSE(target.crossfade);
        EXPECT_EQ(target.crossfadeTimeMs, 125);
        EXPECT_EQ(target.level, 0.25);
        EXPECT_EQ(target.frequency, 1000.5);
        EXPECT_EQ(target.ap_compare(source, 0), 0);
    }

    const auto changed = [&source](auto change) {
        TBleepCensorConfig copy(source);
        change(copy);
        return copy.ap_compare(source, 0) != 0;
    };
    EXPECT_TRUE(changed([](TBleepCensorConfig& c) { c.crossfade = true; }));
    EXPECT_TRUE(changed([](TBleepCensorConfig& c) { c.crossfadeTimeMs = 126; }));
    EXPECT_TRUE(changed([](TBleepCensorConfig& c) { c.level = 0.5; }));
    EXPECT_TRUE(changed([](TBleepCensorConfig& c) { c.frequency = 1000.0; }));
    TBleepCensorConfig notANumber(source);
    notANumber.level = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(notANumber.ap_compare(notANumber, 0), 0);

    TArchiveDeserializer empty(0, TArchiveSerializer(0, "Test").data(), false, false);
    TBleepCensorConfig untouched(source);
    EXPECT_FALSE(untouched.ap_readFrom(empty, TArchiveKey("pre")));
    EXPECT_EQ(untouched.ap_compare(source, 0), 0);
}

TEST(BleepCensorConfig, DefaultsAreAMinusSixDecibelToneWithTwentyMillisecondFades)
{
    TBleepCensorConfig defaults;
    EXPECT_EQ(defaults.classKey(), QByteArray("BleepCensor"));
    EXPECT_EQ(defaults.classFolder(0), QStringLiteral("Presets\\Bleep Censor"));
    EXPECT_TRUE(defaults.crossfade);
    EXPECT_EQ(defaults.crossfadeTimeMs, 20);
    EXPECT_EQ(defaults.level, 0.5011872336272722);
    EXPECT_NEAR(20.0 * std::log10(defaults.level), -6.0, 1e-12);
    EXPECT_EQ(defaults.frequency, 493.883);

    TBleepCensorConfig changed;
    changed.frequency = 200.0;
    changed.crossfade = false;
    ASSERT_TRUE(changed.ap_setDefaultValues(kDefaultsFromDialog, 0));
    EXPECT_EQ(changed.ap_compare(defaults, 0), 0);
    EXPECT_EQ(defaults.ap_clone()->ap_compare(defaults, 0), 0);
}

TEST(BleepCensorConfig, DamagedBytesLeaveAUsablePreset)
{
    TBleepCensorConfig source;
    source.frequency = 300.0;
    TArchiveSerializer writer(0, source.classKey());
    source.ap_writeTo(writer, TArchiveKey("pre"));
    const QByteArray bytes = writer.data();
    for (const qsizetype cut : {bytes.size() / 2, bytes.size() - 3, qsizetype(5)}) {
        SCOPED_TRACE(cut);
        TBleepCensorConfig target;
        TArchiveDeserializer reader(0, bytes.left(cut), true, false);
        (void)target.ap_readFrom(reader, TArchiveKey("pre"));
        EXPECT_TRUE(target.frequency == 300.0 || target.frequency == TBleepCensorConfig::kDefaultFrequency);
    }
}

TEST(BleepCensorConfig, StoredPresetCensorsTheSelection)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TBleepCensorConfig stored = BleepConfig(false);
    stored.level = 0.125;
    stored.setSaveInTestRuns(true);
    const QString path = folder.filePath(QStringLiteral("quiet.dat"));
    ASSERT_TRUE(stored.ap_save(nullptr, path, FPresetLoadContexts(kLoadByUser), false, nullptr));

    const TRetainPtr<TWave> wave = MakeWave(1, 20000, BleepSample);
    wave->setSelectedRange({1000, 10999}, 0b1, BUserAction(false));
    ASSERT_TRUE(RunBleepCensorPreset(nullptr, wave.get(), path, true, 0));
    const std::vector<double> out = Samples(*wave)[0];
    EXPECT_NEAR(out[size_t(1000 + 25)], BleepToneAt(stored, 44100, 25), 1e-6);

    EXPECT_FALSE(RunBleepCensorPreset(nullptr, wave.get(), folder.filePath(QStringLiteral("missing.dat")), true, 0));
}

TEST(BleepCensorConfig, WindowCommandIsRegisteredWithItsPresetCommand)
{
    auto& row = const_cast<TProcessPresetRegistration&>(BleepCensorPresetRegistration());
    EXPECT_EQ(row.name, QByteArray("AutoRegisterPresetActBleepCensorTBleepCensorConfig"));
    row.load(nullptr);
    EXPECT_EQ(GetExplicitPresetCommand("ActBleepCensor"), QByteArray("ActExplicitBleepCensor"));
    const std::unique_ptr<APreset> preset(CreatePresetForCommand("ActExplicitBleepCensor"));
    EXPECT_NE(dynamic_cast<TBleepCensorConfig*>(preset.get()), nullptr);
}

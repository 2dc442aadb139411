#include "source/audio_process/silence_generator.h"

#include "source/audio_objects/selection_ranges.h"
#include "source/markers/marker.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"
#include "tests/source/audio_process/process_test_documents.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_wav_files.h"

#include "audio_types/layout_registry.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/system/run_mode.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace ProcessTestDocuments;

namespace {

constexpr int32_t kSilenceGeneratorRate = 44100;
constexpr int64_t kSilenceGeneratorFrames = 5000;

// Never zero, so that inserted or replaced silence shows.
float SilenceGeneratorSample(int64_t frame, int32_t channel)
{
    return 0.25f + float(frame % 128) / 512.0f + float(channel) / 16.0f;
}

double SilenceGeneratorSeconds(int64_t frames)
{
    return double(frames) / kSilenceGeneratorRate;
}

// Plain silence of a length in frames into a destination.
TSilenceConfig SilenceGeneratorConfig(int32_t destination, int64_t frames, bool asSelection = false)
{
    TSilenceConfig config;
    config.destination = destination;
    config.duration = SilenceGeneratorSeconds(frames);
    config.asSelection = asSelection;
    config.crossfade = false;
    return config;
}

void SilenceGeneratorAddMarkers(TWave& wave, const std::vector<int64_t>& positions)
{
    TScopedWaveTransaction transaction(wave, WaveKinds::kMarkersAdded);
    for (const int64_t position : positions)
        wave.writableMarkers().insertMarker(new TMarker({}, {}, position, kMarkerGeneric, 0, 0));
}

std::vector<int64_t> SilenceGeneratorMarkers(const TWave& wave)
{
    std::vector<int64_t> positions;
    if (const TRetainPtr<TMarkerSequence> markers = wave.rawMarkers()) {
        for (const TRetainPtr<TMarker>& marker : markers->markers())
            positions.push_back(marker->position());
    }
    return positions;
}

// Message boxes are logged, not shown, while it lives.
class TSilenceGeneratorHeadless
{
public:
    TSilenceGeneratorHeadless() { SetRunModeFromFirstArgument(u"--unit_test"); }
    ~TSilenceGeneratorHeadless() { SetRunModeFromFirstArgument(u""); }
    TSilenceGeneratorHeadless(const TSilenceGeneratorHeadless&) = delete;
    TSilenceGeneratorHeadless& operator=(const TSilenceGeneratorHeadless&) = delete;
};

// The message boxes logged since the last call.
std::vector<QString> SilenceGeneratorBoxes(TLogCapture& log)
{
    std::vector<QString> boxes;
    for (const TCapturedMessage& message : log.take()) {
        if (message.text.startsWith(QStringLiteral("Message box:")))
            boxes.push_back(message.text);
    }
    return boxes;
}

// A frame of the result that should be silence: -1 in the table.
constexpr int64_t kSilent = -1;

class SilenceGenerator : public ::testing::Test
{
protected:
    void SetUp() override { BuildLayoutRegistry(); }

    // A stereo file; the selection (when given) first, then the cursor.
    TRetainPtr<TWave> makeWave(std::optional<TAudioRange::TRange> selection, uint64_t mask, int64_t cursor)
    {
        const TRetainPtr<TWave> wave = MakeWave(2, kSilenceGeneratorFrames, SilenceGeneratorSample);
        if (selection)
            wave->setSelectedRange(*selection, mask, BUserAction(false));
        wave->setCursorPosition(cursor);
        EXPECT_EQ(wave->editState()->cursor, cursor);
        EXPECT_EQ(SelectedRange(*wave).isEmpty(), !selection.has_value());
        return wave;
    }
};

} // namespace

TEST_F(SilenceGenerator, DestinationsGiveTheirLengthsAndSilenceAsOneUndoStep)
{
    struct TCase
    {
        const char* name;
        std::optional<TAudioRange::TRange> selection;
        int64_t cursor;
        TSilenceConfig config;
        int64_t length;
        // (first frame of the result, source frame of that first frame or
        // kSilent, count): consecutive runs that cover the result.
        std::vector<std::tuple<int64_t, int64_t, int64_t>> runs;
    };
    const TCase cases[] = {
        {"replace 1000 frames by 400: 600 leave from the middle",
         TAudioRange::TRange{1000, 1999}, 0, SilenceGeneratorConfig(kSilenceReplace, 400), 4400,
         {{0, 0, 1000}, {1000, kSilent, 400}, {1400, 2000, 3000}}},
        {"replace 1000 frames by 1500: 500 more in the middle",
         TAudioRange::TRange{1000, 1999}, 0, SilenceGeneratorConfig(kSilenceReplace, 1500), 5500,
         {{0, 0, 1000}, {1000, kSilent, 1500}, {2500, 2000, 3000}}},
        {"replace as long as the selection", TAudioRange::TRange{1000, 1999}, 0,
         SilenceGeneratorConfig(kSilenceReplace, 7, true), 5000,
         {{0, 0, 1000}, {1000, kSilent, 1000}, {2000, 2000, 3000}}},
        {"insert at the cursor", std::nullopt, 2000, SilenceGeneratorConfig(kSilenceInsert, 300), 5300,
         {{0, 0, 2000}, {2000, kSilent, 300}, {2300, 2000, 3000}}},
        {"insert as the selection without one takes the duration", std::nullopt, 2000,
         SilenceGeneratorConfig(kSilenceInsert, 300, true), 5300,
         {{0, 0, 2000}, {2000, kSilent, 300}, {2300, 2000, 3000}}},
        {"insert as long as the selection", TAudioRange::TRange{100, 199}, 3000,
         SilenceGeneratorConfig(kSilenceInsert, 300, true), 5100,
         {{0, 0, 3000}, {3000, kSilent, 100}, {3100, 3000, 2000}}},
        {"insert at the end of the file", std::nullopt, 5000, SilenceGeneratorConfig(kSilenceInsert, 300), 5300,
         {{0, 0, 5000}, {5000, kSilent, 300}}},
        {"extend up to the cursor", std::nullopt, 6000, SilenceGeneratorConfig(kSilenceExtend, 1), 6000,
         {{0, 0, 5000}, {5000, kSilent, 1000}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = makeWave(c.selection, 0b11, c.cursor);
        const std::vector<std::vector<double>> before = Samples(*wave);
        const size_t steps = UndoTexts(*wave).size();

        ASSERT_TRUE(ApplySilence(nullptr, wave.get(), c.config, true, 0));
        ASSERT_EQ(wave->length(), c.length);
        const std::vector<std::vector<double>> after = Samples(*wave);
        for (int32_t k = 0; k < 2; ++k) {
            int64_t covered = 0;
            for (const auto& [first, source, count] : c.runs) {
                ASSERT_EQ(first, covered);
                for (int64_t i = 0; i < count; ++i) {
                    const double expected = source == kSilent ? 0.0 : before[size_t(k)][size_t(source + i)];
                    ASSERT_EQ(after[size_t(k)][size_t(first + i)], expected)
                        << "frame " << first + i << " channel " << k;
                }
                covered += count;
            }
            EXPECT_EQ(covered, c.length);
        }
        const std::vector<QString> texts = UndoTexts(*wave);
        ASSERT_EQ(texts.size(), steps + 1);
        EXPECT_EQ(texts.back(), QStringLiteral("Audio Silenced"));
        ASSERT_TRUE(wave->versionManager().undo());
        EXPECT_EQ(Samples(*wave), before);
        ASSERT_TRUE(wave->versionManager().redo());
        EXPECT_EQ(Samples(*wave), after);
    }
}

TEST_F(SilenceGenerator, SilenceAtTheEndOfOneSelectedChannelIsKept)
{
    // Equalising would drop silence appended to one channel only; the file
    // must still grow by the user's silence on every channel.
    struct
    {
        const char* name;
        int32_t destination;
        int64_t cursor;
        int64_t length;
    } const cases[] = {
        {"extend", kSilenceExtend, 5600, 5600},
        {"insert at the end", kSilenceInsert, 5000, 5400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = makeWave(TAudioRange::TRange{100, 199}, 0b10, c.cursor);
        const std::vector<std::vector<double>> before = Samples(*wave);
        ASSERT_TRUE(ApplySilence(nullptr, wave.get(), SilenceGeneratorConfig(c.destination, 400), true, 0));
        ASSERT_EQ(wave->length(), c.length);
        const std::vector<std::vector<double>> after = Samples(*wave);
        for (int32_t k = 0; k < 2; ++k) {
            const std::vector<double>& channel = after[size_t(k)];
            EXPECT_EQ(std::vector<double>(channel.begin(), channel.begin() + 5000), before[size_t(k)]);
            EXPECT_EQ(std::vector<double>(channel.begin() + 5000, channel.end()),
                      std::vector<double>(size_t(c.length - 5000), 0.0));
        }
    }
}

TEST_F(SilenceGenerator, ReplacingOneChannelLeavesTheOtherAlone)
{
    const TRetainPtr<TWave> wave = makeWave(TAudioRange::TRange{1000, 1999}, 0b01, 0);
    const std::vector<std::vector<double>> before = Samples(*wave);
    ASSERT_TRUE(ApplySilence(nullptr, wave.get(), SilenceGeneratorConfig(kSilenceReplace, 1000), true, 0));
    const std::vector<std::vector<double>> after = Samples(*wave);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[0][999], before[0][999]);
    EXPECT_EQ(after[0][1000], 0.0);
    EXPECT_EQ(after[0][1999], 0.0);
    EXPECT_EQ(after[0][2000], before[0][2000]);
}

TEST_F(SilenceGenerator, MarkersFollowTheSplices)
{
    struct
    {
        const char* name;
        std::optional<TAudioRange::TRange> selection;
        int64_t cursor;
        TSilenceConfig config;
        std::vector<int64_t> markers;
    } const cases[] = {
        // The cut runs over frames 1200 to 1799 of the old file.
        {"replace by less: markers in the cut go, later ones move back", TAudioRange::TRange{1000, 1999}, 0,
         SilenceGeneratorConfig(kSilenceReplace, 400), {500, 1100, 3400}},
        {"insert: later markers move on", std::nullopt, 1000, SilenceGeneratorConfig(kSilenceInsert, 250),
         {500, 1100 + 250, 1500 + 250, 4000 + 250}},
        {"plain replace keeps them", TAudioRange::TRange{1000, 1999}, 0,
         SilenceGeneratorConfig(kSilenceReplace, 1000), {500, 1100, 1500, 4000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = makeWave(c.selection, 0b11, c.cursor);
        SilenceGeneratorAddMarkers(*wave, {500, 1100, 1500, 4000});
        ASSERT_TRUE(ApplySilence(nullptr, wave.get(), c.config, true, 0));
        EXPECT_EQ(SilenceGeneratorMarkers(*wave), c.markers);
        ASSERT_TRUE(wave->versionManager().undo());
        EXPECT_EQ(SilenceGeneratorMarkers(*wave), (std::vector<int64_t>{500, 1100, 1500, 4000}));
    }
}

TEST_F(SilenceGenerator, CrossfadedSilenceGoesThroughTheBlock)
{
    const TRetainPtr<TWave> wave = makeWave(std::nullopt, 0, 2000);
    const std::vector<std::vector<double>> before = Samples(*wave);
    TSilenceConfig config = SilenceGeneratorConfig(kSilenceInsert, 1000);
    config.crossfade = true; // 10 ms: 441 frames
    ASSERT_TRUE(ApplySilence(nullptr, wave.get(), config, true, 0));
    ASSERT_EQ(wave->length(), 6000);
    const std::vector<std::vector<double>> after = Samples(*wave);
    EXPECT_EQ(after[0][2000 - 442], before[0][2000 - 442]);
    EXPECT_NE(after[0][2000 - 100], before[0][2000 - 100]) << "faded out";
    EXPECT_EQ(after[0][2500], 0.0);
    EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Audio Silenced"));
}

TEST_F(SilenceGenerator, RefusalsChangeNothing)
{
    QTemporaryDir folder;
    const QString shortRoom = WaveFiles::WriteWav(folder.filePath(QStringLiteral("short.wav")), 2, 100);
    const QString mono = WaveFiles::WriteWav(folder.filePath(QStringLiteral("mono.wav")), 1, 3000);
    const auto ambience = [](const QString& path, int64_t frames) {
        TSilenceConfig config = SilenceGeneratorConfig(kSilenceReplace, frames);
        config.silenceType = 1;
        config.crossfade = true;
        config.ambienceFile = path;
        return config;
    };
    TSilenceConfig crossfaded = SilenceGeneratorConfig(kSilenceReplace, 400);
    crossfaded.crossfade = true;

    struct
    {
        const char* name;
        std::optional<TAudioRange::TRange> selection;
        int64_t cursor;
        TSilenceConfig config;
        bool quiet;
        int32_t editMode;
        const char* message; // null: no message looked for
    } const cases[] = {
        {"replace without a selection", std::nullopt, 0, SilenceGeneratorConfig(kSilenceReplace, 400), false, 0,
         "Make an audio selection in"},
        {"replace without a selection, quiet", std::nullopt, 0, SilenceGeneratorConfig(kSilenceReplace, 400), true,
         0, nullptr},
        {"extend with the cursor at the end", std::nullopt, 5000, SilenceGeneratorConfig(kSilenceExtend, 1), true, 0,
         nullptr},
        {"extend with the cursor inside", std::nullopt, 100, SilenceGeneratorConfig(kSilenceExtend, 1), true, 0,
         nullptr},
        {"no length", std::nullopt, 100, SilenceGeneratorConfig(kSilenceInsert, 0), true, 0, nullptr},
        {"missing ambience file, selection to shorten", TAudioRange::TRange{1000, 1999}, 0,
         ambience(folder.filePath(QStringLiteral("none.wav")), 400), true, 0,
         "The ambience sound file does not exist."},
        {"ambience of another channel count, selection to lengthen", TAudioRange::TRange{1000, 1999}, 0,
         ambience(mono, 1500), true, 0, "The ambience sound file must have the same number of channels"},
        // Found unusable only once the fades are known, after the selection was resized.
        {"ambience shorter than the fades", TAudioRange::TRange{1000, 1999}, 0, ambience(shortRoom, 400), true, 0,
         "longer than twice the specified fade time"},
        {"crossfades in mid/side mode", TAudioRange::TRange{1000, 1999}, 0, crossfaded, true, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = makeWave(c.selection, 0b11, c.cursor);
        SilenceGeneratorAddMarkers(*wave, {1500});
        const std::vector<std::vector<double>> before = Samples(*wave);
        const size_t steps = UndoTexts(*wave).size();
        const TSilenceGeneratorHeadless headless;
        TLogCapture log;
        EXPECT_FALSE(ApplySilence(nullptr, wave.get(), c.config, c.quiet, c.editMode));
        const std::vector<QString> boxes = SilenceGeneratorBoxes(log);
        EXPECT_EQ(wave->length(), kSilenceGeneratorFrames);
        EXPECT_EQ(Samples(*wave), before);
        EXPECT_EQ(SilenceGeneratorMarkers(*wave), std::vector<int64_t>{1500});
        EXPECT_EQ(UndoTexts(*wave).size(), steps);
        if (c.message) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_TRUE(boxes[0].contains(QString::fromUtf8(c.message))) << boxes[0].toStdString();
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
    EXPECT_FALSE(ApplySilence(nullptr, nullptr, SilenceGeneratorConfig(kSilenceInsert, 10), true, 0));
}

TEST_F(SilenceGenerator, BusyWaveIsLeftAlone)
{
    const TRetainPtr<TWave> wave = makeWave(std::nullopt, 0, 100);
    const size_t steps = UndoTexts(*wave).size();
    {
        const TDocumentLocker locker(wave.get());
        EXPECT_FALSE(ApplySilence(nullptr, wave.get(), SilenceGeneratorConfig(kSilenceInsert, 10), true, 0));
    }
    EXPECT_EQ(wave->length(), kSilenceGeneratorFrames);
    EXPECT_EQ(UndoTexts(*wave).size(), steps);
}

TEST_F(SilenceGenerator, PresetRoundTripsEveryField)
{
    TSilenceConfig written;
    written.duration = 2.5;
    written.asSelection = true;
    written.crossfade = false;
    written.fadeTimeMs = 35;
    written.silenceType = 1;
    written.ambienceFile = QStringLiteral("/rooms/hall.wav");
    written.ambienceGain = 0.25f;
    written.destination = kSilenceExtend;
    TArchiveSerializer writer(0, "Test");
    written.ap_writeTo(writer, "cfg");

    TSilenceConfig read;
    {
        TArchiveDeserializer reader(0, writer.data(), false, false);
        ASSERT_TRUE(read.ap_readFrom(reader, "cfg"));
    }
    EXPECT_EQ(read.ap_compare(written, 0), 0);
    EXPECT_EQ(read.duration, 2.5);
    EXPECT_EQ(read.ambienceFile, QStringLiteral("/rooms/hall.wav"));
    EXPECT_EQ(read.destination, kSilenceExtend);

    const std::function<void(TSilenceConfig&)> changes[] = {
        [](TSilenceConfig& p) { p.duration = 2.0; },        [](TSilenceConfig& p) { p.asSelection = false; },
        [](TSilenceConfig& p) { p.crossfade = true; },      [](TSilenceConfig& p) { p.fadeTimeMs = 36; },
        [](TSilenceConfig& p) { p.silenceType = 0; },       [](TSilenceConfig& p) { p.ambienceFile += 'x'; },
        [](TSilenceConfig& p) { p.ambienceGain = 0.5f; },   [](TSilenceConfig& p) { p.destination = 0; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        TSilenceConfig changed = read;
        changes[i](changed);
        EXPECT_NE(changed.ap_compare(written, 0), 0) << "field " << i;
    }

    TSilenceConfig absent;
    TArchiveDeserializer reader(0, writer.data(), false, false);
    EXPECT_FALSE(absent.ap_readFrom(reader, "other"));
    EXPECT_EQ(absent.ap_compare(TSilenceConfig(), 0), 0);
}

TEST_F(SilenceGenerator, OlderPresetsGiveTheLengthInFramesAt44100)
{
    struct
    {
        const char* name;
        std::optional<int64_t> frames;
        std::optional<double> duration;
        double expected;
    } const cases[] = {
        {"frames only", 88200, std::nullopt, 2.0},
        {"a negative frame count", -1, std::nullopt, 1.0},
        {"neither key", std::nullopt, std::nullopt, 1.0},
        {"a duration wins", 88200, 0.5, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TArchiveSerializer writer(0, "Test");
        {
            const TArchiveWriteSection section(writer, "cfg");
            if (c.duration)
                writer.writeDouble(*c.duration, "dur");
            if (c.frames)
                writer.writeInt64(*c.frames, "fra");
            writer.writeInt(kSilenceInsert, "emo");
        }
        TSilenceConfig read;
        read.duration = 7.0;
        read.fadeTimeMs = 99;
        TArchiveDeserializer reader(0, writer.data(), false, false);
        ASSERT_TRUE(read.ap_readFrom(reader, "cfg"));
        EXPECT_EQ(read.duration, c.expected);
        EXPECT_EQ(read.destination, kSilenceInsert);
        EXPECT_EQ(read.fadeTimeMs, 99) << "a missing key keeps its value";
    }
}

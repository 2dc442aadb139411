#include "source/audio_files/peaks/rainbow/rainbow_analyser.h"
#include "source/audio_files/peaks/rainbow/rainbow_config.h"
#include "source/audio_files/peaks/rainbow/rainbow_file_builder.h"
#include "source/audio_files/peaks/rainbow/rainbow_reader.h"

#include "source/audio_files/peaks/display/display_peak_cache.h"
#include "source/audio_files/peaks/waveform_audio_object.h"
#include "source/audio_files/peaks/waveform_image_access.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_key.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/files/file.h"
#include "tests/source/audio_files/peaks/peak_image_fixture.h"

#include <cmath>
#include <numbers>

namespace {

using PeakReference::TChannels;

TEST(RainbowConfigTest, DefaultsAndComparison)
{
    TRainbowConfig config;
    EXPECT_EQ(config.colorMap.size(), 7);
    EXPECT_EQ(config.colorMap[1].second, QColor(207, 156, 207));
    EXPECT_EQ(config.overlayColor, QColor(255, 0, 0));
    EXPECT_EQ(config.sensitivity, 0.5f);
    EXPECT_EQ(config.frequencyMapping, kAverageFrequency);
    EXPECT_EQ(config.filter, 0);
    EXPECT_FALSE(config.overlayRegions);

    using TChange = void (*)(TRainbowConfig&);
    const struct
    {
        const char* what;
        TChange change;
    } changes[] = {
        {"stop position", [](TRainbowConfig& c) { c.colorMap[3].first += 1e-12; }},
        {"stop colour", [](TRainbowConfig& c) { c.colorMap[0].second = QColor(1, 0, 0); }},
        {"stop count", [](TRainbowConfig& c) { c.colorMap.removeLast(); }},
        {"sensitivity", [](TRainbowConfig& c) { c.sensitivity = 0.51f; }},
        {"NaN sensitivity", [](TRainbowConfig& c) { c.sensitivity = std::nanf(""); }},
        {"overlay colour", [](TRainbowConfig& c) { c.overlayColor = Qt::green; }},
        {"mapping", [](TRainbowConfig& c) { c.frequencyMapping = kDominantFrequency; }},
        {"overlay switch", [](TRainbowConfig& c) { c.overlayRegions = true; }},
        {"filter", [](TRainbowConfig& c) { c.filter = 3; }},
    };
    for (const auto& c : changes) {
        TRainbowConfig changed;
        c.change(changed);
        EXPECT_NE(changed.compare(config), 0) << c.what;
        changed.setDefaultValues();
        EXPECT_EQ(changed.compare(config), 0) << c.what;
    }
    // The colour lookup takes no part and is never copied.
    TRainbowConfig withLookup;
    withLookup.colorLookup().stale = 0;
    EXPECT_EQ(withLookup.compare(config), 0);
    const TRainbowConfig copy(withLookup);
    EXPECT_FALSE(copy.hasColorLookup());
    TRainbowConfig assigned;
    assigned.colorLookup();
    assigned = withLookup;
    EXPECT_FALSE(assigned.hasColorLookup());
    EXPECT_EQ(copy.colorLookup().stale, 1);
}

TEST(RainbowConfigTest, ArchiveRoundTripAndMissingColourMap)
{
    TRainbowConfig config;
    config.colorMap = {{0.0, QColor(1, 2, 3)}, {0.25, QColor(4, 5, 6, 7)}, {1.0, QColor(8, 9, 10)}};
    config.overlayColor = QColor(10, 20, 30);
    config.sensitivity = 0.125f;
    config.frequencyMapping = kDominantFrequency;
    config.filter = 8;
    config.overlayRegions = true;
    for (const int mode : {0, 1}) {
        TArchiveSerializer writer(mode, "RainbowConfig");
        config.writeTo(writer, "pre");
        const QByteArray data = writer.data();
        TArchiveDeserializer reader(mode, data, false, true);
        TRainbowConfig read;
        ASSERT_TRUE(read.readFrom(reader, "pre")) << mode;
        EXPECT_EQ(read.compare(config), 0) << mode;
        EXPECT_FALSE(read.readFrom(reader, "absent"));
    }
    // Without "cpt", or with an empty map, the default stops come back; keys
    // that are missing keep their values.
    for (const bool emptyList : {false, true}) {
        TArchiveSerializer writer(0, "RainbowConfig");
        {
            TArchiveWriteSection section(writer, "pre");
            if (emptyList) {
                TArchiveWriteSection list(writer, "cpt");
                writer.writeInt(0, "cnt");
            }
            writer.writeInt(2, "Fil");
        }
        const QByteArray data = writer.data();
        TArchiveDeserializer reader(0, data, false, true);
        TRainbowConfig read;
        read.colorMap = {{0.5, Qt::blue}};
        read.sensitivity = 0.75f;
        ASSERT_TRUE(read.readFrom(reader, "pre"));
        EXPECT_EQ(read.colorMap, DefaultRainbowColorMap()) << emptyList;
        EXPECT_EQ(read.filter, 2);
        EXPECT_EQ(read.sensitivity, 0.75f);
    }
    // A damaged count reads the stops that are there, and no more.
    TArchiveSerializer writer(0, "RainbowConfig");
    {
        TArchiveWriteSection section(writer, "pre");
        TArchiveWriteSection list(writer, "cpt");
        writer.writeInt(1000000000, "cnt");
        TArchiveWriteSection item(writer, TArchiveKey("itm", 0));
        writer.writeDouble(0.5, "pos");
    }
    const QByteArray data = writer.data();
    TArchiveDeserializer reader(0, data, false, true);
    TRainbowConfig read;
    ASSERT_TRUE(read.readFrom(reader, "pre"));
    EXPECT_EQ(read.colorMap.size(), 1);
}

TEST(RainbowConfigTest, FilterGainsAndTheUpperBin)
{
    const struct
    {
        int32_t filter;
        float low;
        float high;
    } gains[] = {{0, 0, 0}, {1, -6, 0}, {3, -18, 0}, {5, -36, 0}, {6, 0, -6}, {8, 0, -18}, {10, 0, -36}, {11, 0, 0}, {-1, 0, 0}};
    for (const auto& g : gains) {
        EXPECT_EQ(RainbowFilterGains(g.filter).low, g.low) << g.filter;
        EXPECT_EQ(RainbowFilterGains(g.filter).high, g.high) << g.filter;
    }
    EXPECT_EQ(RainbowUpperBin(4096, 44100), 1858);
    EXPECT_EQ(RainbowUpperBin(4096, 32000), 2047);
    EXPECT_EQ(RainbowFftSize(44100), 2048);
    EXPECT_EQ(RainbowFftSize(48000), 2048);
    EXPECT_EQ(RainbowFftSize(96000), 4096);
    EXPECT_DOUBLE_EQ(RainbowPositionOfFrequency(20.0), 0.0);
    EXPECT_DOUBLE_EQ(RainbowPositionOfFrequency(10.0), 0.0);
    EXPECT_NEAR(RainbowPositionOfFrequency(20000.0), 1.0, 1e-12);
    EXPECT_NEAR(RainbowFrequencyOfPosition(0.4946921444), 610.0, 1.0);
}

class RainbowBuilderTest : public ::testing::Test
{
protected:
    // Builds from one value pair per block: average 100 + k, dominant 1000 + 3k.
    QByteArray build(int64_t frames)
    {
        TRainbowReport report;
        const int64_t count = (frames + 255) / 256;
        report.channels.assign(1, {});
        for (int64_t k = 0; k < count; ++k)
            report.channels[0].push_back({uint16_t(100 + k), uint16_t(1000 + 3 * k)});
        const QString path = m_folder.filePath(QStringLiteral("x.grb"));
        {
            TFile output(path, TFileOpenMode(EOpenFlag::Create | EOpenFlag::ReadWrite));
            TRainbowFileBuilder builder(2, 1, &output, {7, 500});
            FeedRainbowReport(builder, frames, report);
        }
        return PeakReference::ReadFileBytes(path);
    }

    QTemporaryDir m_folder;
};

TEST_F(RainbowBuilderTest, LevelsHoldRoundedMeansAndTheLastPartialPoint)
{
    const struct
    {
        int64_t frames;
        std::vector<uint64_t> counts;
    } cases[] = {{1000, {4}}, {2048, {8, 1}}, {2049, {9, 2}}, {1, {1}}};
    for (const auto& c : cases) {
        const QByteArray file = build(c.frames);
        const TWaveformImageHeader header = PeakReference::HeaderOf(file);
        EXPECT_TRUE(HasFamilyTagAndVersion(header, kRainbowFamily));
        EXPECT_EQ(header.frames, uint64_t(c.frames));
        EXPECT_EQ(header.rainbowFilter, 7u);
        EXPECT_EQ(header.kind, 2u);
        EXPECT_EQ(header.checksum, WaveformImageHeaderCrc(header));
        for (size_t level = 0; level < 3; ++level)
            EXPECT_EQ(header.counts[level], level < c.counts.size() ? c.counts[level] : 0) << c.frames;
        const auto* points = reinterpret_cast<const TRainbow*>(file.constData());
        // Level 0 is the report, the partial block's value included.
        for (uint64_t k = 0; k < c.counts[0]; ++k) {
            EXPECT_EQ(points[k].average, 100 + k) << c.frames;
            EXPECT_EQ(points[k].dominant, 1000 + 3 * k) << c.frames;
        }
        // Padding: level data of 4-byte points up to a multiple of 8.
        EXPECT_EQ(file.size() % 8, 0);
    }
    // Level 1 of 2048 frames: the means of 100..107 (103.5 rounds up) and 1000..1021.
    const QByteArray file = build(2049);
    const TWaveformImageHeader header = PeakReference::HeaderOf(file);
    const auto* level1 = reinterpret_cast<const TRainbow*>(file.constData() + header.offsets[1]);
    EXPECT_EQ(level1[0].average, 104);
    EXPECT_EQ(level1[0].dominant, 1011); // 1010.5 rounds away from zero
    // The last, partial level-1 point has no whole point below it.
    EXPECT_EQ(level1[1].average, 0);
    EXPECT_EQ(level1[1].dominant, 0);
}

class RainbowAnalysisTest : public PeakImageFixture
{
};

TEST_F(RainbowAnalysisTest, FrequenciesOfToneAndSilence)
{
    TChannels signal(2, std::vector<float>(44100));
    for (size_t i = 0; i < signal[0].size(); ++i)
        signal[0][i] = float(std::sin(2.0 * std::numbers::pi * 440.0 * double(i) / 44100.0));
    auto file = openSignal(signal, QStringLiteral("tone.raw"));
    TRainbowAnalyser analyser(nullptr, *file, 0, -1, false, 0);
    const std::optional<TRainbowReport> report = analyser.run();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->length(), (44100 + 255) / 256);
    // Away from the file's edges, where the window runs into silence.
    for (size_t k = 10; k + 10 < report->channels[0].size(); ++k) {
        ASSERT_NEAR(report->channels[0][k].dominant, 440, 21.5) << k;
        ASSERT_NEAR(report->channels[0][k].average, 440, 25) << k;
        // The silent channel: no power, average 0; the first bin dominates.
        ASSERT_EQ(report->channels[1][k].average, 0) << k;
        ASSERT_EQ(report->channels[1][k].dominant, 0) << k;
    }
}

TEST_F(RainbowAnalysisTest, AFilterMovesTheDominantFrequencyToTheLouderWeightedPartial)
{
    TChannels signal(1, std::vector<float>(20000));
    for (size_t i = 0; i < signal[0].size(); ++i)
        signal[0][i] = float(0.6 * std::sin(2.0 * std::numbers::pi * 200.0 * double(i) / 44100.0)
                             + 0.4 * std::sin(2.0 * std::numbers::pi * 5000.0 * double(i) / 44100.0));
    auto file = openSignal(signal, QStringLiteral("two.raw"));
    const auto entryAt = [&](uint32_t filter) {
        TRainbowAnalyser analyser(nullptr, *file, 0, -1, false, filter);
        return analyser.run()->channels[0][40];
    };
    const TRainbow plain = entryAt(0);
    EXPECT_NEAR(plain.dominant, 200, 21.5);
    EXPECT_NEAR(entryAt(5).dominant, 5000, 21.5); // the lows reduced by 36 dB
    EXPECT_NEAR(entryAt(10).dominant, 200, 21.5); // the highs reduced
    // The weights only ever shrink: every filter lowers the average.
    EXPECT_LT(entryAt(5).average, plain.average);
    EXPECT_LT(entryAt(10).average, plain.average);
}

class RainbowReaderTest : public PeakImageFixture
{
protected:
    void TearDown() override
    {
        RainbowDisplayHooks().hasActiveAudioView = nullptr;
        SharedRainbowConfig().setDefaultValues();
        PeakImageFixture::TearDown();
    }
};

class TOneFileObject final : public IWaveformAudioObject
{
public:
    TOneFileObject(std::shared_ptr<TAudioFile> file, int64_t silence)
        : m_file(std::move(file))
    {
        for (uint32_t c = 0; c < m_file->channelCount(); ++c) {
            TAudioSegmentList::Ptr list = TAudioSegmentList::create();
            list->insertSegment(new TAudioFileSegment(m_file, m_file->frameCount(), int32_t(c)), 0);
            list->appendSilence(silence);
            m_lists.append(list);
        }
    }
    int32_t sampleRate() const override { return 44100; }
    int64_t length() const override { return m_lists[0]->length(); }
    TChannelLists channelLists() const override { return m_lists; }
    const TRainbowConfig* rainbowConfig() const override { return ownConfig ? &config : nullptr; }

    TRainbowConfig config;
    bool ownConfig = false;

private:
    std::shared_ptr<TAudioFile> m_file;
    TChannelLists m_lists;
};

TEST_F(RainbowReaderTest, ColoursOfTheFrequenciesAndTheirDimmedTwins)
{
    TChannels signal(1, std::vector<float>(50000));
    for (size_t i = 0; i < signal[0].size(); ++i)
        signal[0][i] = float(std::sin(2.0 * std::numbers::pi * 3763.0 * double(i) / 44100.0));
    auto file = openSignal(signal, QStringLiteral("colour.raw"));
    TOneFileObject object(file, 10000);
    TWavePhotoCache cache(0);
    std::vector<const QColor*> colors;
    std::vector<const QColor*> dimmed;
    const TWaveformZoom zoom = TWaveformZoom::fromSamplesPerPixel(1024);
    const int64_t request = PeakColumnRequest(1, 2);
    // No active audio view: nothing is read.
    EXPECT_EQ(ReadRainbowColumns(cache, object, request, 100, zoom, 0, colors, dimmed, 58), 5);
    RainbowDisplayHooks().hasActiveAudioView = [] { return true; };
    ASSERT_EQ(ReadRainbowColumns(cache, object, request, 200, zoom, 0, colors, dimmed, 58), 0);
    ASSERT_EQ(colors.size(), 1u);
    // 3763 Hz lies on the green stop of the default map.
    const QColor middle = colors[0][20];
    EXPECT_NEAR(middle.green(), 255, 8);
    EXPECT_NEAR(middle.red(), 75, 12);
    // Brightness 200 halves the HSV value.
    EXPECT_NEAR(dimmed[0][20].value(), middle.value() / 2, 2);
    // Columns over the silence after the file have no colour.
    EXPECT_FALSE(colors[0][55].isValid());
    EXPECT_FALSE(dimmed[0][55].isValid());
    EXPECT_TRUE(colors[0][40].isValid());

    // The object's own configuration with the overlay: a steady tone is not
    // dynamic, so its colour stays; the dominant frequency gives the same colour.
    object.ownConfig = true;
    object.config.overlayRegions = true;
    object.config.frequencyMapping = kDominantFrequency;
    ASSERT_EQ(ReadRainbowColumns(cache, object, request, 100, zoom, 0, colors, dimmed, 58), 0);
    EXPECT_NEAR(colors[0][20].green(), 255, 8);
    EXPECT_EQ(dimmed[0][20].value(), colors[0][20].value());
}

TEST_F(RainbowReaderTest, TheColourIndexFollowsTheLogarithmicAxis)
{
    const struct
    {
        int32_t frequency;
        int32_t index;
    } cases[] = {{0, 0}, {20, 0}, {19, 0}, {20000, 511}, {65535, 511}, {632, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(RainbowColorIndex(c.frequency), c.index) << c.frequency;
}

} // namespace

#include "source/audio_process/rendered_audio_delivery.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_process/offline_runner.h"
#include "source/markers/marker.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave.h"
#include "source/wave/wave_version_manager.h"
#include "tests/source/audio_process/process_test_documents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace ProcessTestDocuments;

namespace {

float DeliveryRenderedSample(int64_t frame, int32_t channel)
{
    return -0.5f + float(frame) / 2048.0f + float(channel) / 32.0f;
}

std::vector<std::pair<int64_t, int32_t>> DeliveryMarkers(const TWave& wave)
{
    std::vector<std::pair<int64_t, int32_t>> result;
    for (const TRetainPtr<TMarker>& marker : wave.rawMarkers()->markers())
        result.emplace_back(marker->position(), marker->type());
    std::sort(result.begin(), result.end());
    return result;
}

// Every frame comes out twice: the result is twice as long as its range.
class TDeliveryDoublingProcessor final : public IReadWriteProcessor<double>
{
public:
    EProcessResult process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                           EProcessInput flag) override
    {
        if (flag != kBlock)
            return kFinished;
        output.setSize(output.channelCount(), 2 * input.frameCount);
        for (int32_t c = 0; c < output.channelCount(); ++c) {
            for (int32_t f = 0; f < input.frameCount; ++f)
                output.channel(c)[2 * f] = output.channel(c)[2 * f + 1] = input.channels[c][f];
        }
        return kOutputReady;
    }
};

// Halves the samples; the length stays.
class TDeliveryHalvingProcessor final : public IReadWriteProcessor<double>
{
public:
    EProcessResult process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                           EProcessInput flag) override
    {
        if (flag != kBlock)
            return kFinished;
        output.setSize(output.channelCount(), input.frameCount);
        for (int32_t c = 0; c < output.channelCount(); ++c) {
            for (int32_t f = 0; f < input.frameCount; ++f)
                output.channel(c)[f] = input.channels[c][f] * 0.5;
        }
        return kOutputReady;
    }
};

class RenderedAudioDelivery : public ::testing::Test
{
protected:
    void TearDown() override { RenderedAudioDeliveryHooks() = {}; }

    // The rendered file: frames of known samples held in memory.
    static std::shared_ptr<TAudioFile> rendered(int32_t channels, int64_t frames)
    {
        return MakeAudioFile(channels, frames, DeliveryRenderedSample);
    }
};

} // namespace

TEST_F(RenderedAudioDelivery, InPlaceReplacesTheRangeAndRescalesMarkers)
{
    const struct
    {
        const char* name;
        int32_t markerMode;
        std::vector<std::pair<int64_t, int32_t>> markers;
    } cases[] = {
        {"longer audio moves the markers inside in proportion", 2,
         {{50, kMarkerGeneric}, {155, kMarkerGeneric}, {310, kMarkerGeneric}}},
        {"marker mode 9 leaves them", 9, {{50, kMarkerGeneric}, {150, kMarkerGeneric}, {300, kMarkerGeneric}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = MakeWave(2, 400, RampSample);
        for (const int64_t position : {50, 150, 300})
            wave->writableMarkers().insertMarker(new TMarker({}, {}, position, kMarkerGeneric, 0, 0));
        wave->versionManager().setupHistory();
        const auto before = Samples(*wave);

        TRenderedAudioRequest request;
        request.renderedFile = rendered(2, 110); // 10 % longer
        request.source = wave;
        request.first = 100;
        request.last = 199;
        request.inPlace = true;
        request.markerMode = c.markerMode;
        request.title = QStringLiteral("Time Stretching");
        EXPECT_EQ(DeliverRenderedAudio(request).get(), wave.get());

        ASSERT_EQ(wave->length(), 410);
        const auto samples = Samples(*wave);
        for (int32_t channel = 0; channel < 2; ++channel) {
            EXPECT_EQ(samples[size_t(channel)][99], RampSample(99, channel));
            EXPECT_EQ(samples[size_t(channel)][100], DeliveryRenderedSample(0, channel));
            EXPECT_EQ(samples[size_t(channel)][209], DeliveryRenderedSample(109, channel));
            EXPECT_EQ(samples[size_t(channel)][210], RampSample(200, channel));
        }
        EXPECT_EQ(DeliveryMarkers(*wave), c.markers);
        EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Time Stretching"));
        ASSERT_TRUE(wave->versionManager().undo());
        EXPECT_EQ(Samples(*wave), before);
    }
}

TEST_F(RenderedAudioDelivery, RegionsAreReplacedWhereTheyWere)
{
    const struct
    {
        const char* name;
        int64_t renderedFrames;
        int64_t regionLength; // of each rendered region
    } cases[] = {{"length-neutral", 30, 10}, {"twice as long", 60, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = MakeWave(1, 100, RampSample);
        TRenderedAudioRequest request;
        request.renderedFile = rendered(1, c.renderedFrames);
        request.source = wave;
        request.regions = {{50, 59}, {10, 19}, {80, 89}}; // taken in ascending order
        request.inPlace = true;
        DeliverRenderedAudio(request);

        const int64_t grow = c.regionLength - 10;
        ASSERT_EQ(wave->length(), 100 + 3 * grow);
        const auto samples = Samples(*wave)[0];
        std::vector<double> expected;
        int64_t read = 0;
        int64_t frame = 0;
        for (const int64_t start : {10, 50, 80}) {
            for (; frame < start; ++frame)
                expected.push_back(RampSample(frame, 0));
            for (int64_t i = 0; i < c.regionLength; ++i)
                expected.push_back(DeliveryRenderedSample(read++, 0));
            frame += 10;
        }
        for (; frame < 100; ++frame)
            expected.push_back(RampSample(frame, 0));
        EXPECT_EQ(samples, expected);
    }
}

TEST_F(RenderedAudioDelivery, InPlaceOptions)
{
    // Region markers around a range, and a mono result assigned to the right channel.
    const TRetainPtr<TWave> wave = MakeWave(2, 3000, RampSample);
    TRenderedAudioRequest request;
    request.renderedFile = rendered(1, 1000);
    request.source = wave;
    request.first = 1000;
    request.last = 1999;
    request.inPlace = true;
    request.channelAssignment = {1};
    request.destination.addRegionMarkers = true;
    DeliverRenderedAudio(request);
    EXPECT_EQ(DeliveryMarkers(*wave),
              (std::vector<std::pair<int64_t, int32_t>>{{1000, kMarkerRegionStart}, {2000, kMarkerRegionEnd}}));
    const auto samples = Samples(*wave);
    EXPECT_EQ(samples[0][1500], RampSample(1500, 0)) << "the left channel was not assigned";
    EXPECT_EQ(samples[1][1500], DeliveryRenderedSample(500, 0));
}

TEST_F(RenderedAudioDelivery, IntoAnOpenFileAtItsCursor)
{
    const TRetainPtr<TWave> destination = MakeWave(1, 100, RampSample);
    destination->setCursor(1, 40, false, BUserAction(false));
    TRenderedAudioRequest request;
    request.renderedFile = rendered(1, 20);
    request.destination.wave = destination;
    request.destination.position = -1;
    request.destination.moveCursorAfter = true;
    request.destination.cursorOffset = 5;
    request.title = QStringLiteral("Audio Processed");
    std::pair<int64_t, int64_t> shown{0, -1};
    RenderedAudioDeliveryHooks().showRange = [&shown](TWave&, int64_t first, int64_t last) { shown = {first, last}; };

    EXPECT_FALSE(DeliverRenderedAudio(request));
    ASSERT_EQ(destination->length(), 120);
    const auto samples = Samples(*destination)[0];
    EXPECT_EQ(samples[39], RampSample(39, 0));
    EXPECT_EQ(samples[40], DeliveryRenderedSample(0, 0));
    EXPECT_EQ(samples[59], DeliveryRenderedSample(19, 0));
    EXPECT_EQ(samples[60], RampSample(40, 0));
    EXPECT_EQ(shown, std::make_pair(int64_t(40), int64_t(59)));
    EXPECT_EQ(destination->cursorPosition(), 65);
    EXPECT_EQ(destination->versionManager().history().size(), 2) << "one undo step";
}

TEST_F(RenderedAudioDelivery, NewDocuments)
{
    const struct
    {
        const char* name;
        bool openResult;
        bool placed;
    } cases[] = {
        {"an untitled copy", true, true},
        {"the rendered file itself", false, true},
        {"one that cannot be shown", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int placements = 0;
        RenderedAudioDeliveryHooks().placeDocument = [&](const TRetainPtr<TWave>&, const std::optional<TDockLocation>&) {
            ++placements;
            return c.placed;
        };
        TRenderedAudioRequest request;
        request.renderedFile = rendered(2, 50);
        request.first = 0;
        request.last = 24; // twice as long: the markers follow in marker mode 0
        request.markerMode = 0;
        request.openResult = c.openResult;
        request.markers = TRetainPtr<TMarkerSequence>(new TMarkerSequence());
        request.markers->insertMarker(new TMarker({}, {}, 10, kMarkerGeneric, 0, 0));

        const TRetainPtr<TWave> result = DeliverRenderedAudio(request);
        EXPECT_EQ(placements, 1);
        if (!c.placed) {
            EXPECT_FALSE(result);
            continue;
        }
        ASSERT_TRUE(result);
        ASSERT_EQ(result->length(), 50);
        EXPECT_EQ(Samples(*result)[1][49], DeliveryRenderedSample(49, 1));
        EXPECT_EQ(DeliveryMarkers(*result), (std::vector<std::pair<int64_t, int32_t>>{{20, kMarkerGeneric}}));
        EXPECT_EQ(request.markers->at(0).position(), 10) << "the request's markers are copied";
    }
}

// A process run in place goes through the delivery: a result of another
// length moves the markers after the range (unless they never rescale) and
// the selection covers the result.
TEST_F(RenderedAudioDelivery, LongerResultOfARunInPlace)
{
    const struct
    {
        const char* name;
        bool neverRescale;
        std::vector<std::pair<int64_t, int32_t>> markers;
    } cases[] = {
        {"markers follow the longer range", false,
         {{50, kMarkerGeneric}, {300, kMarkerGeneric}, {800, kMarkerGeneric}}},
        {"markers that never rescale stay", true, {{50, kMarkerGeneric}, {250, kMarkerGeneric}, {600, kMarkerGeneric}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = MakeWave(2, 1000, RampSample);
        for (const int64_t position : {50, 250, 600})
            wave->writableMarkers().insertMarker(new TMarker({}, {}, position, kMarkerGeneric, 0, 0));
        wave->versionManager().setupHistory();
        wave->setSelectedRange({200, 399}, 0b11, BUserAction(false));
        const auto before = Samples(*wave);

        TDeliveryDoublingProcessor doubling;
        TProcessWaveRangeOptions options;
        options.title = QStringLiteral("Doubling");
        options.withUndo = true;
        options.neverRescaleMarkers = c.neverRescale;
        ASSERT_TRUE(ProcessWaveRange(nullptr, *wave, TAudioRange({200, 399}, 0b11), doubling, std::move(options)));

        ASSERT_EQ(wave->length(), 1200);
        const auto samples = Samples(*wave);
        for (int32_t channel = 0; channel < 2; ++channel) {
            const auto& after = samples[size_t(channel)];
            EXPECT_EQ(after[199], RampSample(199, channel));
            EXPECT_EQ(after[200], RampSample(200, channel));
            EXPECT_EQ(after[201], RampSample(200, channel));
            EXPECT_EQ(after[599], RampSample(399, channel));
            EXPECT_EQ(after[600], RampSample(400, channel));
            EXPECT_EQ(after[1199], RampSample(999, channel));
        }
        EXPECT_EQ(DeliveryMarkers(*wave), c.markers);
        EXPECT_EQ(wave->selectionRange(), std::make_pair(int64_t(200), int64_t(599)));
        EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Doubling"));
        ASSERT_TRUE(wave->versionManager().undo());
        EXPECT_EQ(Samples(*wave), before);
        EXPECT_EQ(DeliveryMarkers(*wave), (std::vector<std::pair<int64_t, int32_t>>{
                                              {50, kMarkerGeneric}, {250, kMarkerGeneric}, {600, kMarkerGeneric}}));
    }
}

// Mid/side over one channel of the pair writes both channels back; the
// selection stays on the one edited.
TEST_F(RenderedAudioDelivery, MidSideRunInPlaceKeepsTheSelectionOnItsChannel)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 600, RampSample);
    wave->setSelectedRange({100, 199}, 0b10, BUserAction(false));
    TDeliveryHalvingProcessor halving;
    TProcessWaveRangeOptions options;
    options.title = QStringLiteral("Halving");
    options.stereoMode = 1;
    ASSERT_TRUE(ProcessWaveRange(nullptr, *wave, TAudioRange({100, 199}, 0b10), halving, std::move(options)));
    EXPECT_EQ(wave->selectionRange(), std::make_pair(int64_t(100), int64_t(199)));
    EXPECT_EQ(wave->editChannelMask(), 0b10u);
}

TEST_F(RenderedAudioDelivery, ResultOfAnotherRateInPlaceGivesTheDocumentThatRate)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 400, RampSample, 44100);
    const int64_t stamp = wave->changeStamp();
    TRenderedAudioRequest request;
    request.renderedFile = MakeAudioFile(2, 100, DeliveryRenderedSample, 48000);
    request.source = wave;
    request.first = 100;
    request.last = 199;
    request.inPlace = true;
    ASSERT_EQ(DeliverRenderedAudio(request).get(), wave.get());
    EXPECT_EQ(wave->audioFormat().sampleRate, 48000);
    EXPECT_NE(wave->changeStamp(), stamp) << "the engine must see another document";
    EXPECT_EQ(wave->length(), 400);
    EXPECT_EQ(Samples(*wave)[1][150], DeliveryRenderedSample(50, 1));
}

// A montage destination takes the new document as a clip through the
// program's hook; the document is placed at the request's dock location.
TEST_F(RenderedAudioDelivery, NewDocumentIntoAMontage)
{
    QObject montage;
    const QObject* clipMontage = nullptr;
    const TWave* clip = nullptr;
    RenderedAudioDeliveryHooks().insertIntoMontage = [&](QObject& into, TWave& document,
                                                         const TRenderedAudioDestination& destination) {
        clipMontage = &into;
        clip = &document;
        EXPECT_EQ(destination.position, 4410);
    };
    std::optional<TDockLocation> placedAt;
    RenderedAudioDeliveryHooks().placeDocument = [&](const TRetainPtr<TWave>&,
                                                     const std::optional<TDockLocation>& location) {
        placedAt = location;
        return true;
    };
    TRenderedAudioRequest request;
    request.renderedFile = rendered(2, 50);
    request.last = 49;
    request.openResult = false;
    request.destination.montage = &montage;
    request.destination.position = 4410;
    request.dockLocation = TDockLocation();
    const TRetainPtr<TWave> result = DeliverRenderedAudio(request);
    ASSERT_TRUE(result);
    EXPECT_EQ(clipMontage, &montage);
    EXPECT_EQ(clip, result.get());
    EXPECT_TRUE(placedAt.has_value());
}

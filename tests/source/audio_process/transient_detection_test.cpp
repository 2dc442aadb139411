#include "source/audio_process/transient_detection.h"

#include "source/wave/wave.h"
#include "source/wave/wave_model.h"
#include "source/wave_view/wave_scene_pointer.h"

#include "foundation/files/memory_file.h"
#include "tests/source/audio_process/process_test_documents.h"
#include "tests/support/setting_groups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using TTransientTestSignal = std::vector<float>;

// An in-memory 32-bit float audio file of the channels (all of one length).
TRetainPtr<TWave> TransientTestWave(int32_t sampleRate, const std::vector<TTransientTestSignal>& channels)
{
    return ProcessTestDocuments::MakeWave(
        int32_t(channels.size()), int64_t(channels.front().size()),
        [&channels](int64_t frame, int32_t channel) { return float(channels[size_t(channel)][size_t(frame)]); },
        sampleRate);
}

// A struck note from the frame on: noise-like partials under an exponential
// decay, added to what is there.
void TransientTestHit(TTransientTestSignal& signal, int32_t rate, int64_t at, double seconds, double decay = 0.05)
{
    const int64_t end = std::min<int64_t>(int64_t(signal.size()), at + int64_t(seconds * rate));
    for (int64_t n = at; n < end; ++n) {
        const double t = double(n - at) / rate;
        const double tone = 0.5 * std::sin(2 * M_PI * 211.0 * t) + 0.3 * std::sin(2 * M_PI * 1733.0 * t + 1.0) +
                            0.2 * std::sin(2 * M_PI * 3119.0 * t + 2.0);
        signal[size_t(n)] += float(0.9 * std::exp(-t / decay) * tone);
    }
}

void TransientTestTone(TTransientTestSignal& signal, int32_t rate, int64_t from, int64_t to, double amplitude)
{
    for (int64_t n = from; n < to && n < int64_t(signal.size()); ++n)
        signal[size_t(n)] += float(amplitude * std::sin(2 * M_PI * 300.0 * double(n) / rate));
}

TCuePointRequest TransientTestRequest(int64_t position, bool onsets, bool ends, int32_t count = 0)
{
    TCuePointRequest request;
    request.position = position;
    request.count = count;
    request.detectOnsets = onsets;
    request.detectEnds = ends;
    return request;
}

TCuePointResult TransientTestDetect(const TRetainPtr<TWave>& wave, const TCuePointRequest& request)
{
    return DetectAudioCuePoints(wave->currentModel(), request);
}

} // namespace

TEST(TransientDetection, AnalysisWindowAroundThePosition)
{
    constexpr int32_t kRate = 8000;
    TRetainPtr<TWave> wave = TransientTestWave(kRate, {TTransientTestSignal(12 * kRate, 0.0f)});
    ASSERT_TRUE(wave);
    const struct
    {
        int64_t position;
        TAudioRange::TRange window;
    } cases[] = {
        {1 * kRate, {0, 10 * kRate - 1}},           // moved right, not before the file
        {0, {0, 10 * kRate - 1}},
        {6 * kRate, {1 * kRate, 11 * kRate - 1}},
        {11 * kRate, {6 * kRate, 12 * kRate - 1}}, // cut at the end
        {20 * kRate, {0, 12 * kRate - 1}},         // nothing left: the whole file
    };
    for (const auto& c : cases) {
        TSampleBuffer<float> buffer;
        EXPECT_EQ(ReadCuePointWindow(wave->currentModel(), TransientTestRequest(c.position, true, false), &buffer),
                  c.window)
            << c.position;
        EXPECT_EQ(buffer.length(), c.window.second - c.window.first + 1) << c.position;
    }

    TRetainPtr<TWave> empty = TWave::createFromMemory(nullptr, std::make_unique<TMemoryFile>(0),
                                                      TSamplePattern(kFormatFloat32, 1, kRate), BUntitledCopy(true));
    ASSERT_TRUE(empty);
    TSampleBuffer<float> buffer;
    EXPECT_EQ(ReadCuePointWindow(empty->currentModel(), TransientTestRequest(0, true, true), &buffer),
              TAudioRange::TRange(0, -1));
    const TCuePointResult none = TransientTestDetect(empty, TransientTestRequest(0, true, true));
    EXPECT_FALSE(none.hasCuePoints());
    EXPECT_EQ(none.onsetAfter, -1);
    EXPECT_EQ(none.onsetBefore, -1);
    EXPECT_EQ(none.endAfter, -1);
    EXPECT_EQ(none.endBefore, -1);
}

TEST(TransientDetection, FloatRangeReadsChannelsOrMidSide)
{
    constexpr int32_t kRate = 8000;
    TTransientTestSignal left(100);
    TTransientTestSignal right(100);
    for (int i = 0; i < 100; ++i) {
        left[size_t(i)] = 0.01f * float(i);
        right[size_t(i)] = -0.005f * float(i);
    }
    TRetainPtr<TWave> wave = TransientTestWave(kRate, {left, right});
    ASSERT_TRUE(wave);
    const TRetainPtr<TWaveModel> version = wave->currentModel();

    TSampleBuffer<float> buffer;
    ASSERT_TRUE(ReadRangeFloat(version, TAudioRange({10, 19}, 0b10), &buffer, 0));
    ASSERT_EQ(buffer.channelCount(), 1);
    ASSERT_EQ(buffer.length(), 10);
    EXPECT_FLOAT_EQ(buffer.channel(0)[0], right[10]);

    ASSERT_TRUE(ReadRangeFloat(version, TAudioRange({10, 19}, 0b10), &buffer, 1));
    ASSERT_EQ(buffer.channelCount(), 2);
    EXPECT_FLOAT_EQ(buffer.channel(0)[5], (left[15] + right[15]) / 2);
    EXPECT_FLOAT_EQ(buffer.channel(1)[5], (left[15] - right[15]) / 2);

    // Frames beyond the end read as silence.
    ASSERT_TRUE(ReadRangeFloat(version, TAudioRange({95, 104}), &buffer, 0));
    ASSERT_EQ(buffer.channelCount(), 2);
    EXPECT_FLOAT_EQ(buffer.channel(0)[4], left[99]);
    EXPECT_EQ(buffer.channel(0)[5], 0.0f);
    EXPECT_EQ(buffer.channel(1)[9], 0.0f);
}

TEST(TransientDetection, OnsetsAtHitsAfterSilence)
{
    constexpr int32_t kRate = 44100;
    const int64_t zeroCrossingReach = kRate * 11 / 1000;
    const struct
    {
        const char* name;
        std::vector<int64_t> hits;
        bool click; // one full-scale sample instead of a struck note
        std::vector<size_t> expected; // indexes into hits that give an onset
    } cases[] = {
        {"one hit", {kRate / 2}, false, {0}},
        {"hits apart", {kRate / 4, kRate, 7 * kRate / 4}, false, {0, 1, 2}},
        // The hold of 100 ms skips the second hit.
        {"two hits 50 ms apart", {kRate / 2, kRate / 2 + kRate / 20}, false, {0}},
        {"clicks", {kRate / 3, kRate, 3 * kRate / 2}, true, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        TTransientTestSignal signal(2 * kRate, 0.0f);
        for (const int64_t hit : c.hits) {
            if (c.click)
                signal[size_t(hit)] = 0.9f;
            else
                TransientTestHit(signal, kRate, hit, 0.4);
        }
        TRetainPtr<TWave> wave = TransientTestWave(kRate, {signal, signal});
        ASSERT_TRUE(wave);
        const TCuePointResult found = TransientTestDetect(wave, TransientTestRequest(kRate, true, false));
        ASSERT_EQ(found.onsets.size(), c.expected.size()) << c.name;
        for (size_t k = 0; k < c.expected.size(); ++k) {
            const int64_t hit = c.hits[c.expected[k]];
            EXPECT_LE(found.onsets[k], hit) << c.name << " " << k;
            EXPECT_GE(found.onsets[k], hit - zeroCrossingReach) << c.name << " " << k;
        }
        EXPECT_TRUE(found.ends.empty()) << c.name;
    }
}

TEST(TransientDetection, NothingInSteadyToneOrSilence)
{
    constexpr int32_t kRate = 22050;
    TTransientTestSignal tone(2 * kRate, 0.0f);
    TransientTestTone(tone, kRate, 0, 2 * kRate, 0.5);
    const TTransientTestSignal quiet(2 * kRate, 0.0005f); // below -60 dB
    for (const TTransientTestSignal* signal : std::vector<const TTransientTestSignal*>{&tone, &quiet}) {
        TRetainPtr<TWave> wave = TransientTestWave(kRate, {*signal});
        ASSERT_TRUE(wave);
        const TCuePointResult found = TransientTestDetect(wave, TransientTestRequest(kRate, true, true, 2));
        EXPECT_FALSE(found.hasCuePoints());
        EXPECT_EQ(found.onsetAfter, -1);
        EXPECT_EQ(found.endBefore, -1);
    }
}

TEST(TransientDetection, EndsWhereTheSoundStops)
{
    constexpr int32_t kRate = 22050;
    const int64_t endReach = kRate * 12 / 1000;
    TTransientTestSignal signal(3 * kRate, 0.0f);
    TransientTestTone(signal, kRate, kRate / 2, kRate, 0.5);
    TransientTestTone(signal, kRate, 3 * kRate / 2, 2 * kRate, 0.5);
    TRetainPtr<TWave> wave = TransientTestWave(kRate, {signal});
    ASSERT_TRUE(wave);

    const TCuePointResult both = TransientTestDetect(wave, TransientTestRequest(5 * kRate / 4, true, true));
    ASSERT_EQ(both.onsets.size(), 2u);
    ASSERT_EQ(both.ends.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        const int64_t stop = int64_t(k) * kRate + kRate;
        EXPECT_GE(both.ends[k], stop) << k;
        EXPECT_LE(both.ends[k], stop + endReach) << k;
        EXPECT_LT(both.onsets[k], both.ends[k]) << k;
    }
    EXPECT_EQ(both.endBefore, 0);
    EXPECT_EQ(both.endAfter, 1);

    // Asked for ends only, no onsets come back, and the ends are the same.
    const TCuePointResult ends = TransientTestDetect(wave, TransientTestRequest(5 * kRate / 4, false, true));
    EXPECT_TRUE(ends.onsets.empty());
    EXPECT_EQ(ends.ends, both.ends);
    EXPECT_EQ(ends.onsetAfter, -1);
}

TEST(TransientDetection, EndWithoutOnsetBeforeTheNextEndIsDropped)
{
    // A tone from 0.5 s to 1 s, then a swell of 10 dB per 100 ms up to the
    // end at 2.5 s: too slow for an onset. Over a quiet floor the first
    // tone's end has no onset before the next end and goes; after true
    // silence the swell's first sample is an onset, and both ends stay.
    constexpr int32_t kRate = 22050;
    const struct
    {
        const char* name;
        int64_t swellFrom;
        std::vector<double> endsNear;
    } cases[] = {
        {"swell over a floor", kRate, {2.5}},
        {"swell after silence", 6 * kRate / 5, {1.0, 2.5}},
    };
    for (const auto& c : cases) {
        TTransientTestSignal signal(3 * kRate, 0.0f);
        TransientTestTone(signal, kRate, kRate / 2, kRate, 0.5);
        for (int64_t n = c.swellFrom; n < 5 * kRate / 2; ++n) {
            const double t = double(n - c.swellFrom) / kRate;
            const double amplitude = std::min(0.5, 1e-4 * std::pow(10.0, t * 100.0 / 20.0));
            signal[size_t(n)] += float(amplitude * std::sin(2 * M_PI * 300.0 * double(n) / kRate));
        }
        TRetainPtr<TWave> wave = TransientTestWave(kRate, {signal});
        ASSERT_TRUE(wave);
        const TCuePointResult found = TransientTestDetect(wave, TransientTestRequest(kRate, true, true));
        ASSERT_EQ(found.ends.size(), c.endsNear.size()) << c.name;
        for (size_t k = 0; k < c.endsNear.size(); ++k)
            EXPECT_NEAR(double(found.ends[k]) / kRate, c.endsNear[k], 0.012) << c.name << " " << k;
    }
}

TEST(TransientDetection, HitsOutsideTheWindowAreNotSeen)
{
    constexpr int32_t kRate = 8000;
    TTransientTestSignal signal(12 * kRate, 0.0f);
    TransientTestHit(signal, kRate, kRate, 0.3);
    TransientTestHit(signal, kRate, 11 * kRate, 0.3);
    TRetainPtr<TWave> wave = TransientTestWave(kRate, {signal});
    ASSERT_TRUE(wave);

    const TCuePointResult early = TransientTestDetect(wave, TransientTestRequest(2 * kRate, true, false));
    ASSERT_EQ(early.onsets.size(), 1u);
    EXPECT_NEAR(double(early.onsets[0]), double(kRate), kRate * 0.011);
    EXPECT_EQ(early.onsetBefore, 0);
    EXPECT_EQ(early.onsetAfter, -1);

    const TCuePointResult late = TransientTestDetect(wave, TransientTestRequest(10 * kRate, true, false));
    ASSERT_EQ(late.onsets.size(), 1u);
    EXPECT_NEAR(double(late.onsets[0]), double(11 * kRate), kRate * 0.011);
    EXPECT_EQ(late.onsetBefore, -1);
    EXPECT_EQ(late.onsetAfter, 0);
}

TEST(TransientDetection, CountKeepsTheNearestOnEachSide)
{
    const std::vector<int64_t> twelve{10, 20, 30, 40, 50, 60, 110, 120, 130, 140, 150, 160};
    const struct
    {
        const char* name;
        std::vector<int64_t> list;
        int64_t position;
        int32_t count;
        std::vector<int64_t> kept;
        int32_t after;
        int32_t before;
    } cases[] = {
        {"six on each side", twelve, 100, 2, {50, 60, 110, 120}, 2, 1},
        {"count 1", twelve, 100, 1, {60, 110}, 1, 0},
        {"count 0 keeps all", twelve, 100, 0, twelve, 6, 5},
        {"one on the position", {10, 20, 30, 40, 50}, 30, 1, {20, 30, 40}, 2, 0},
        {"none after", {10, 20, 30, 40}, 100, 2, {30, 40}, -1, 1},
        {"none before", {10, 20, 30, 40}, 0, 3, {10, 20, 30}, 0, -1},
        {"empty", {}, 0, 2, {}, -1, -1},
    };
    for (const auto& c : cases) {
        std::vector<int64_t> list = c.list;
        int32_t after = -2;
        int32_t before = -2;
        TrimCuePoints(list, c.position, c.count, &after, &before);
        EXPECT_EQ(list, c.kept) << c.name;
        EXPECT_EQ(after, c.after) << c.name;
        EXPECT_EQ(before, c.before) << c.name;
    }
    EXPECT_EQ(FirstCuePointAtOrAbove(twelve, 60), 5);
    EXPECT_EQ(FirstCuePointAtOrAbove(twelve, 161), -1);

    // Twelve clicks 200 ms apart, six before the position and six after.
    constexpr int32_t kRate = 8000;
    TTransientTestSignal signal(4 * kRate, 0.0f);
    std::vector<int64_t> clicks;
    for (int i = 0; i < 12; ++i) {
        clicks.push_back(kRate / 4 + i * kRate / 5);
        signal[size_t(clicks.back())] = 0.8f;
    }
    TRetainPtr<TWave> wave = TransientTestWave(kRate, {signal});
    ASSERT_TRUE(wave);
    const int64_t position = (clicks[5] + clicks[6]) / 2;
    const TCuePointResult found = TransientTestDetect(wave, TransientTestRequest(position, true, false, 2));
    ASSERT_EQ(found.onsets.size(), 4u);
    EXPECT_EQ(found.onsetBefore, 1);
    EXPECT_EQ(found.onsetAfter, 2);
    EXPECT_LT(found.onsets[1], position);
    EXPECT_GT(found.onsets[2], position);
    EXPECT_NEAR(double(found.onsets[0]), double(clicks[4]), 1.0 + kRate * 0.011);
}

TEST(TransientDetection, RequestsAndSettings)
{
    const TTransientDetectorConfig saved = TransientDetectorConfig();
    TransientDetectorConfig().maxTransients = 3;
    const TCuePointRequest request = MakeCuePointRequest(1234, 0b11, 1, (1u << 16) | 1u);
    EXPECT_EQ(request.position, 1234);
    EXPECT_EQ(request.channelMask, 0b11u);
    EXPECT_EQ(request.midSideMode, 1);
    EXPECT_EQ(request.radius, 5);
    EXPECT_EQ(request.count, 3);
    EXPECT_FALSE(request.detectOnsets);
    EXPECT_TRUE(request.detectEnds);
    EXPECT_TRUE(MakeCuePointRequest(0, 1, 0, 1u << 15).detectOnsets);

    TAutoSetting* group = FindAutoSettingGroup("TransientDetectorConfig");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->kind, 7);
    TransientDetectorConfig() = {5, false, true, false};
    const QByteArray written = WrittenGroup(*group);
    TransientDetectorConfig() = TTransientDetectorConfig();
    ReadGroup(*group, written);
    EXPECT_EQ(TransientDetectorConfig().maxTransients, 5);
    EXPECT_FALSE(TransientDetectorConfig().detectTransients_whenSelecting);
    EXPECT_TRUE(TransientDetectorConfig().detectTransients_whenTimeRulerCursor);
    EXPECT_FALSE(TransientDetectorConfig().detectTransients_whenCursorShift);
    // A damaged section leaves the values as they are.
    ReadGroup(*group, QByteArray("damaged"));
    EXPECT_EQ(TransientDetectorConfig().maxTransients, 5);
    TransientDetectorConfig() = saved;
}

TEST(TransientDetection, InstalledHooksDetectForSceneAndDocument)
{
    const TWaveScenePointerHooks saved = WaveScenePointerHooks();
    InstallTransientDetectionHooks();
    ASSERT_TRUE(WaveScenePointerHooks().detectCuePoints);
    // The scene takes the count on the main thread and hands it over.
    ASSERT_TRUE(WaveScenePointerHooks().cuePointCount);
    EXPECT_EQ(WaveScenePointerHooks().cuePointCount(), TransientDetectorConfig().maxTransients);

    constexpr int32_t kRate = 22050;
    TTransientTestSignal signal(2 * kRate, 0.0f);
    TransientTestHit(signal, kRate, kRate / 2, 0.3);
    TransientTestTone(signal, kRate, kRate, 3 * kRate / 2, 0.5);
    TRetainPtr<TWave> wave = TransientTestWave(kRate, {signal, signal});
    ASSERT_TRUE(wave);

    TWaveCuePointRequest request;
    request.position = kRate;
    request.transients = true;
    request.releases = true;
    request.count = WaveScenePointerHooks().cuePointCount();
    const TWaveCuePoints points = WaveScenePointerHooks().detectCuePoints(wave->currentModel(), request);
    const TCuePointResult direct =
        TransientTestDetect(wave, [&] {
            TCuePointRequest r = TransientTestRequest(kRate, true, true, TransientDetectorConfig().maxTransients);
            r.channelMask = 0b11;
            return r;
        }());
    EXPECT_EQ(points.transients, direct.onsets);
    EXPECT_EQ(points.releases, direct.ends);
    EXPECT_FALSE(points.transients.empty());

    wave->detectTransients(0, 0b11, 0);
    ASSERT_FALSE(wave->transients().first.empty());
    EXPECT_NEAR(double(wave->transients().first.front()), double(kRate / 2), kRate * 0.011);
    WaveScenePointerHooks() = saved;
    TWave::setTransientDetector({});
}

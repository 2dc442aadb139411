#include "source/audio_process/transient_detection.h"

#include "source/audio_process/range_read_write.h"

#include "source/audio_engine/read_map/read_map.h"
#include "source/audio_files/file_read_setup.h"
#include "source/wave/wave.h"
#include "source/wave/wave_input_streamer.h"
#include "source/wave/wave_model.h"
#include "source/wave/wave_options.h"
#include "source/wave_view/wave_scene_pointer.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/numbers/number_text.h"
#include "foundation/numbers/time_conversion.h"
#include "foundation/settings/auto_setting.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {

// Below this peak (-60 dB) a window is taken for silence.
constexpr float kCuePointSilentPeak = 0.001f;
constexpr double kCuePointFloorDb = -144.0;

class TAutoSetting_TransientDetectorConfig final : public TAutoSetting
{
public:
    TAutoSetting_TransientDetectorConfig()
        : TAutoSetting(200, "TransientDetectorConfig", 7)
    {
    }
    void read(TArchiveDeserializer& reader) override
    {
        TTransientDetectorConfig& config = TransientDetectorConfig();
        config.maxTransients = reader.readInt(config.maxTransients, "num2");
        config.detectTransients_whenSelecting = reader.readBool(config.detectTransients_whenSelecting, "d1");
        config.detectTransients_whenTimeRulerCursor =
            reader.readBool(config.detectTransients_whenTimeRulerCursor, "d2");
        config.detectTransients_whenCursorShift = reader.readBool(config.detectTransients_whenCursorShift, "d3");
    }
    void write(TArchiveSerializer& writer) override
    {
        const TTransientDetectorConfig& config = TransientDetectorConfig();
        writer.writeInt(config.maxTransients, "num2");
        writer.writeBool(config.detectTransients_whenSelecting, "d1");
        writer.writeBool(config.detectTransients_whenTimeRulerCursor, "d2");
        writer.writeBool(config.detectTransients_whenCursorShift, "d3");
    }
};

TAutoSetting_TransientDetectorConfig transientDetectorConfigGroup;

// The timing of one pass, in frames (step at least one).
struct TCuePointPassTimes
{
    double fastMs;
    double slowMs;
    double thresholdDb;
    double lookBackMs;
    double stepMs;
    double skipMs;
    double zeroCrossingMs;
    double holdMs;
};

constexpr TCuePointPassTimes kCuePointOnsetPass{1.0, 10.0, 12.0, 50.0, 0.5, 1.0, 10.0, 100.0};
constexpr TCuePointPassTimes kCuePointEndPass{20.0, 50.0, 6.0, 100.0, 10.0, 10.0, 10.0, 100.0};

// The fast and the slow one-pole follower, each settled by a backward run
// over the first tenth of a second, then run forwards over the whole
// signal. Both in one loop: their recursions are independent and overlap.
void CuePointEnvelopes(const std::vector<float>& input, int32_t sampleRate, double fastMs, double slowMs,
                       std::vector<float>& fast, std::vector<float>& slow)
{
    const int64_t length = int64_t(input.size());
    fast.resize(input.size());
    slow.resize(input.size());
    if (length == 0)
        return;
    const double fastA = std::exp(-1.0 / (double(sampleRate) * fastMs / 1000.0));
    const double slowA = std::exp(-1.0 / (double(sampleRate) * slowMs / 1000.0));
    const double fastB = 1.0 - fastA;
    const double slowB = 1.0 - slowA;
    double fastState = 0.0;
    double slowState = 0.0;
    for (int64_t n = std::min<int64_t>(sampleRate / 10, length - 1); n >= 0; --n) {
        const double x = input[size_t(n)];
        fastState = fastB * x + fastA * fastState;
        slowState = slowB * x + slowA * slowState;
    }
    for (int64_t n = 0; n < length; ++n) {
        const double x = input[size_t(n)];
        fastState = fastB * x + fastA * fastState;
        slowState = slowB * x + slowA * slowState;
        fast[size_t(n)] = float(fastState);
        slow[size_t(n)] = float(slowState);
    }
}

// A level as a linear factor whose ratios compare as the dB levels of
// GainToDb with the -144 dB floor do, without a logarithm per test.
double CuePointLevel(float value)
{
    static const double floor = DbToGain(kCuePointFloorDb, false);
    return std::max(double(value), floor);
}

// The position of the smallest value of [from, to] (the later one on ties).
int64_t CuePointMinimumAt(const std::vector<float>& values, int64_t from, int64_t to)
{
    int64_t best = to;
    for (int64_t k = to; k >= from; --k) {
        if (values[size_t(k)] < values[size_t(best)])
            best = k;
    }
    return best;
}

bool CuePointSignChange(const TSampleBuffer<float>& channels, int64_t k)
{
    for (int32_t c = 0; c < channels.channelCount(); ++c) {
        const float* samples = channels.channel(c);
        if (samples[k - 1] * samples[k] < 0.0f)
            return true;
    }
    return false;
}

// One pass over the mixed, rectified signal: window-relative positions.
std::vector<int64_t> CuePointPass(const TSampleBuffer<float>& channels, const std::vector<float>& mixed,
                                  float peak, int32_t sampleRate, const TCuePointPassTimes& times, bool endPass)
{
    std::vector<int64_t> found;
    const int64_t length = int64_t(mixed.size());
    std::vector<float> fast;
    std::vector<float> slow;
    CuePointEnvelopes(mixed, sampleRate, times.fastMs, times.slowMs, fast, slow);

    const auto frames = [sampleRate](double ms) { return MillisecondsToSamples(ms, sampleRate); };
    const double threshold = DbToGain(times.thresholdDb); // as a factor
    const int64_t lookBack = frames(times.lookBackMs);
    const int64_t step = std::max<int64_t>(frames(times.stepMs), 1);
    const int64_t skip = frames(times.skipMs);
    const int64_t zeroCrossing = frames(times.zeroCrossingMs);
    const int64_t hold = frames(times.holdMs);

    int64_t i = lookBack;
    while (i < length) {
        const int64_t b = i - lookBack;
        const double risenFrom = CuePointLevel(slow[size_t(b)]) * threshold;
        if (CuePointLevel(slow[size_t(i)]) < risenFrom) {
            i += skip + 1;
            continue;
        }
        // An end must come out of quiet: the reversed signal before it is low.
        if (endPass && slow[size_t(b)] / peak > 0.01f) {
            i += 1;
            continue;
        }
        // The earliest tested position already risen by the threshold...
        int64_t risen = i;
        for (int64_t g = i; g > b; g -= step) {
            if (CuePointLevel(slow[size_t(g)]) >= risenFrom)
                risen = g;
        }
        const double risenBelow = CuePointLevel(slow[size_t(risen)]) / threshold;
        // ...and the latest one still the threshold below it.
        int64_t p = b;
        for (int64_t q = b; q < risen; q += step) {
            if (CuePointLevel(slow[size_t(q)]) <= risenBelow)
                p = q;
        }
        p = CuePointMinimumAt(fast, std::max<int64_t>(p - skip, 0), p);

        const int64_t windowStart = std::max<int64_t>(p - zeroCrossing, 0);
        int64_t crossing = -1;
        for (int64_t k = windowStart + 1; k <= p; ++k) {
            if (fast[size_t(k)] >= slow[size_t(k)] && CuePointSignChange(channels, k)) {
                crossing = k;
                break;
            }
        }
        if (crossing < 0 && p > windowStart) {
            const int64_t quiet = CuePointMinimumAt(fast, windowStart + 1, p);
            for (int64_t k = std::max<int64_t>(quiet - zeroCrossing, 0) + 1; k <= quiet; ++k) {
                if (CuePointSignChange(channels, k)) {
                    crossing = k;
                    break;
                }
            }
        }
        if (crossing >= 0)
            p = crossing;
        found.push_back(p);
        i = p + hold + lookBack + 1;
    }
    return found;
}

void CuePointReverse(TSampleBuffer<float>& channels, std::vector<float>& mixed)
{
    for (int32_t c = 0; c < channels.channelCount(); ++c)
        std::reverse(channels.channel(c), channels.channel(c) + channels.length());
    std::reverse(mixed.begin(), mixed.end());
}

} // namespace

TTransientDetectorConfig& TransientDetectorConfig()
{
    static TTransientDetectorConfig config;
    return config;
}

TCuePointRequest MakeCuePointRequest(int64_t position, uint64_t channelMask, int32_t midSideMode,
                                     uint32_t snappingOptions)
{
    TCuePointRequest request;
    request.position = position;
    request.channelMask = channelMask;
    request.midSideMode = midSideMode;
    request.radius = 5;
    request.count = TransientDetectorConfig().maxTransients;
    request.detectOnsets = (snappingOptions >> kCuePointOnsetBit) & 1;
    request.detectEnds = (snappingOptions >> kCuePointEndBit) & 1;
    return request;
}

bool ReadRangeFloat(const TRetainPtr<TWaveModel>& version, const TAudioRange& range, TSampleBuffer<float>* buffer,
                    int32_t midSideMode)
{
    if (!buffer)
        return true;
    const int64_t wanted = std::min<int64_t>(range.length(), std::numeric_limits<int32_t>::max());
    const bool midSide = midSideMode == 1;
    const uint64_t all = version ? version->channelMask() : 0;
    const bool stereoSource = version && version->audioFormat.channelLayout.channelCount >= 2;
    const uint64_t mask = midSide && stereoSource ? 0b11 : (range.channelMask == 0 ? all : range.channelMask & all);
    const int32_t channels = midSide ? 2 : std::popcount(mask);
    buffer->setSize(channels, int32_t(wanted));
    for (int32_t c = 0; c < channels; ++c)
        std::fill_n(buffer->channel(c), wanted, 0.0f);
    if (!version || wanted == 0)
        return true;

    const int64_t first = std::max<int64_t>(range.first, 0);
    const int64_t last = std::min(range.first + wanted, version->length()) - 1;
    if (last >= first)
        ReadVersionFramesInto(version, mask, first, int32_t(last - first + 1), buffer->channelPointers(),
                         std::min(channels, std::popcount(mask)), int32_t(first - range.first));
    if (midSide && stereoSource) {
        float* left = buffer->channel(0);
        float* right = buffer->channel(1);
        for (int64_t i = 0; i < wanted; ++i) {
            const float l = left[i];
            const float r = right[i];
            left[i] = (l + r) / 2;
            right[i] = (l - r) / 2;
        }
    }
    return true;
}

TAudioRange::TRange ReadCuePointWindow(const TRetainPtr<TWaveModel>& version, const TCuePointRequest& request,
                                       TSampleBuffer<float>* buffer)
{
    if (!version || version->length() <= 0)
        return {0, -1};
    const int64_t length = version->length();
    const int64_t reach = request.radius * int64_t(version->audioFormat.sampleRate);
    int64_t first = request.position - reach;
    int64_t last = request.position + reach - 1;
    if (first < 0) {
        first = 0;
        last = 2 * reach - 1;
    }
    last = std::min(last, length - 1);
    if (last < first) {
        first = 0;
        last = length - 1;
    }
    if (buffer)
        ReadRangeFloat(version, TAudioRange({first, last}, request.channelMask), buffer, request.midSideMode);
    return {first, last};
}

int32_t FirstCuePointAbove(const std::vector<int64_t>& list, int64_t position)
{
    const auto found = std::upper_bound(list.begin(), list.end(), position);
    return found == list.end() ? -1 : int32_t(found - list.begin());
}

int32_t LastCuePointBelow(const std::vector<int64_t>& list, int64_t position)
{
    const auto found = std::lower_bound(list.begin(), list.end(), position);
    return found == list.begin() ? -1 : int32_t(found - list.begin()) - 1;
}

int32_t FirstCuePointAtOrAbove(const std::vector<int64_t>& list, int64_t position)
{
    const auto found = std::lower_bound(list.begin(), list.end(), position);
    return found == list.end() ? -1 : int32_t(found - list.begin());
}

void TrimCuePoints(std::vector<int64_t>& list, int64_t position, int32_t count, int32_t* after, int32_t* before)
{
    int32_t above = FirstCuePointAbove(list, position);
    int32_t below = LastCuePointBelow(list, position);
    if (count > 0) {
        if (above >= 0) {
            const int32_t keepTo = std::min<int32_t>(above + count - 1, int32_t(list.size()) - 1);
            list.erase(list.begin() + keepTo + 1, list.end());
        }
        if (below >= 0) {
            const int32_t keepFrom = std::max(below - count + 1, 0);
            list.erase(list.begin(), list.begin() + keepFrom);
            if (above >= 0)
                above -= keepFrom;
            below -= keepFrom;
        }
    }
    if (after)
        *after = above;
    if (before)
        *before = below;
}

TCuePointResult DetectAudioCuePoints(const TRetainPtr<TWaveModel>& version, const TCuePointRequest& request)
{
    TCuePointResult result;
    if (!version || (!request.detectOnsets && !request.detectEnds))
        return result;
    TSampleBuffer<float> channels;
    const TAudioRange::TRange window = ReadCuePointWindow(version, request, &channels);
    const int64_t length = window.second - window.first + 1;
    if (length <= 0 || channels.channelCount() < 1)
        return result;
    const int32_t sampleRate = version->audioFormat.sampleRate;
    if (sampleRate <= 0)
        return result;

    std::vector<float> mixed(channels.channel(0), channels.channel(0) + length);
    for (int32_t c = 1; c < channels.channelCount(); ++c) {
        const float* samples = channels.channel(c);
        for (int64_t n = 0; n < length; ++n)
            mixed[size_t(n)] = (mixed[size_t(n)] + samples[n]) * 0.5f;
    }
    float peak = 0.0f;
    for (float& value : mixed) {
        value = std::fabs(value);
        peak = std::max(peak, value);
    }
    // The same peak in both directions: a silent window has neither.
    if (peak < kCuePointSilentPeak)
        return result;

    // The onsets are found even when only ends are asked for: an end is kept
    // only when an onset lies between it and the next end.
    std::vector<int64_t> onsets = CuePointPass(channels, mixed, peak, sampleRate, kCuePointOnsetPass, false);
    for (int64_t& onset : onsets)
        onset += window.first;

    std::vector<int64_t> ends;
    if (request.detectEnds) {
        CuePointReverse(channels, mixed);
        // Found as onsets of the reversed sound; back on the file's axis each
        // is one frame after the sound's last frame.
        for (int64_t index : CuePointPass(channels, mixed, peak, sampleRate, kCuePointEndPass, true))
            ends.push_back(window.second - index + 1);
        std::reverse(ends.begin(), ends.end());
        for (size_t k = 0; k + 1 < ends.size(); ++k) {
            const int32_t next = FirstCuePointAtOrAbove(onsets, ends[k]);
            if (next < 0 || onsets[size_t(next)] >= ends[k + 1])
                ends[k] = -1;
        }
        std::erase_if(ends, [](int64_t end) { return end < 0; });
        TrimCuePoints(ends, request.position, request.count, &result.endAfter, &result.endBefore);
        result.ends = std::move(ends);
    }
    if (request.detectOnsets) {
        TrimCuePoints(onsets, request.position, request.count, &result.onsetAfter, &result.onsetBefore);
        result.onsets = std::move(onsets);
    }
    return result;
}

void InstallTransientDetectionHooks()
{
    WaveScenePointerHooks().cuePointCount = [] { return TransientDetectorConfig().maxTransients; };
    WaveScenePointerHooks().detectCuePoints = [](const TRetainPtr<TWaveModel>& version,
                                                 const TWaveCuePointRequest& asked) {
        TCuePointRequest request;
        request.position = asked.position;
        request.channelMask = version ? version->channelMask() : 0;
        request.midSideMode = asked.stereoMode;
        request.count = asked.count;
        request.detectOnsets = asked.transients;
        request.detectEnds = asked.releases;
        TCuePointResult found = DetectAudioCuePoints(version, request);
        return TWaveCuePoints{std::move(found.onsets), std::move(found.ends)};
    };
    TWave::setTransientDetector([](const TWave& wave, int64_t start, uint64_t channels, int32_t midSideMode,
                                   TWave::TTransients& transients) {
        const uint32_t options = uint32_t(Wave::Preferences().magnetFlags);
        TCuePointRequest request = MakeCuePointRequest(start, channels, midSideMode, options);
        // Stepping to a transient needs something to step to.
        if (!request.detectOnsets && !request.detectEnds)
            request.detectOnsets = true;
        try {
            TCuePointResult found = DetectAudioCuePoints(wave.currentModel(), request);
            transients.first = std::move(found.onsets);
            transients.second = std::move(found.ends);
        } catch (...) {
            // A file that cannot be read has no transients to step to.
            transients = {};
        }
    });
}

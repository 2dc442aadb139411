#include "source/audio_files/peaks/peak_file_builder.h"

#include "source/audio_files/peaks/peak_code.h"
#include "source/audio_files/peaks/waveform_preferences.h"
#include "dsp/vector/vector_statistics.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/system/elapsed_time.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

constexpr float kBuilderSqrt2 = 1.4142135f;

struct TRunningBuilds
{
    std::mutex mutex;
    std::vector<TPeakFileBuilder*> builders;
};

TRunningBuilds& RunningBuilds()
{
    static TRunningBuilds builds;
    return builds;
}

// Room for the usual number of parallel builds, made when the settings load.
class TAutoSetting_PeakFileSystem final : public TAutoSetting
{
public:
    TAutoSetting_PeakFileSystem()
        : TAutoSetting(200, "PeakFileSystem", 4)
    {
    }

    void loadHook(TArchiveDeserializer*) override
    {
        TRunningBuilds& builds = RunningBuilds();
        std::lock_guard lock(builds.mutex);
        builds.builders.reserve(16);
    }
};

TAutoSetting_PeakFileSystem peakFileSystemGroup;

} // namespace

void RegisterRunningPeakBuilder(TPeakFileBuilder* builder)
{
    TRunningBuilds& builds = RunningBuilds();
    std::lock_guard lock(builds.mutex);
    builds.builders.push_back(builder);
}

void UnregisterRunningPeakBuilder(TPeakFileBuilder* builder)
{
    TRunningBuilds& builds = RunningBuilds();
    std::lock_guard lock(builds.mutex);
    std::erase(builds.builders, builder);
}

int32_t GetBuildPreviewPeaks(const TAudioFile* file, TPeak* destination, int64_t capacity, int32_t wanted,
                             int32_t* samplesPerPoint, int32_t* channels)
{
    if (!file)
        return -1;
    TRunningBuilds& builds = RunningBuilds();
    std::unique_lock registryLock(builds.mutex);
    const auto found = std::find_if(builds.builders.begin(), builds.builders.end(),
                                    [file](const TPeakFileBuilder* builder) { return builder->audioFile() == file; });
    if (found == builds.builders.end())
        return -1;
    TPeakFileBuilder* builder = *found;
    return builder->copyPreview(destination, capacity, wanted, samplesPerPoint, channels);
}

int64_t EstimatePeakImageSize(int32_t channels, int64_t frames)
{
    if (channels <= 0 || frames <= 0)
        return 0;
    int64_t points = (frames + kFramesPerPeak - 1) / kFramesPerPeak;
    points = (points + 255) / 256 * 256;
    int64_t size = points * channels * int64_t(sizeof(TPeak));
    int64_t total = 0;
    while (size != 0) {
        total += (size + 7) / 8 * 8;
        size /= 8;
    }
    return total;
}

TPeakFileBuilder::TPeakFileBuilder(int32_t kind, int32_t sampleRate, int32_t channels, TFile* output,
                                   const TImageSettingsWord& settings)
    : AWaveformImageBuilder(kind, channels, int32_t(sizeof(TPeak)), output, settings)
    , m_maximum(size_t(m_channels), -FLT_MAX)
    , m_minimum(size_t(m_channels), FLT_MAX)
    , m_meanSquare(size_t(m_channels), 0.0f)
    , m_accumulators(size_t(m_channels) * kWaveformLevels, kEmptyPeak)
    , m_coefficient(RmsFollowerCoefficient(sampleRate, settings.rmsMilliseconds))
    , m_startMilliseconds(ElapsedMilliseconds())
{
    PeakCodeTable(); // built before the first sample, not inside the feeding lock
}

TPeakFileBuilder::~TPeakFileBuilder()
{
    if (m_audioFile) {
        UnregisterRunningPeakBuilder(this);
        // A preview that found the builder before it left holds its mutex.
        std::lock_guard lock(m_mutex);
    }
}

void TPeakFileBuilder::setAudioFile(std::shared_ptr<TAudioFile> file)
{
    if (!file || m_audioFile)
        return;
    m_audioFile = std::move(file);
    RegisterRunningPeakBuilder(this);
}

void TPeakFileBuilder::addSamples(const float* const* channels, int32_t frames)
{
    add(channels, 0, frames);
}

void TPeakFileBuilder::addSamples(const double* const* channels, int64_t firstFrame, int32_t frames)
{
    add(channels, firstFrame, frames);
}

template <class T>
void TPeakFileBuilder::add(const T* const* channels, int64_t firstFrame, int32_t frames)
{
    std::lock_guard lock(m_mutex);
    if (m_closed || !channels)
        return;
    const float oneMinusC = 1.0f - m_coefficient;
    const float c = m_coefficient;
    int64_t done = 0;
    while (done < frames) {
        uint8_t* slot = nextPointSlot(0);
        const TLevel& first = level(0);
        const int64_t inBlock = int64_t(m_total % uint64_t(kFramesPerPeak));
        const int64_t room = int64_t(first.capacity - first.buffers.back().count) * kFramesPerPeak - inBlock;
        const int64_t chunk = std::min({int64_t(frames) - done, kFramesPerPeak - inBlock, room});
        int32_t channel = 0;
        if constexpr (std::is_same_v<T, float>) {
            // Two followers side by side: each stays its own chain of
            // operations, but the processor works on both at once.
            for (; channel + 1 < m_channels; channel += 2) {
                const float* first = channels[channel] + firstFrame + done;
                const float* second = channels[channel + 1] + firstFrame + done;
                float firstSquare = m_meanSquare[size_t(channel)];
                float secondSquare = m_meanSquare[size_t(channel + 1)];
                for (int64_t i = 0; i < chunk; ++i) {
                    firstSquare = first[i] * first[i] * oneMinusC + firstSquare * c;
                    secondSquare = second[i] * second[i] * oneMinusC + secondSquare * c;
                }
                m_meanSquare[size_t(channel)] = firstSquare;
                m_meanSquare[size_t(channel + 1)] = secondSquare;
                for (const int32_t index : {channel, channel + 1}) {
                    const auto [low, high] = VectorMinMax32(channels[index] + firstFrame + done, int32_t(chunk));
                    m_minimum[size_t(index)] = std::min(m_minimum[size_t(index)], low);
                    m_maximum[size_t(index)] = std::max(m_maximum[size_t(index)], high);
                }
            }
        }
        for (; channel < m_channels; ++channel) {
            const T* in = channels[channel] + firstFrame + done;
            float maximum = m_maximum[size_t(channel)];
            float minimum = m_minimum[size_t(channel)];
            float meanSquare = m_meanSquare[size_t(channel)];
            if constexpr (std::is_same_v<T, float>) {
                const auto [low, high] = VectorMinMax32(in, int32_t(chunk));
                minimum = std::min(minimum, low);
                maximum = std::max(maximum, high);
                for (int64_t i = 0; i < chunk; ++i)
                    meanSquare = in[i] * in[i] * oneMinusC + meanSquare * c;
            } else {
                for (int64_t i = 0; i < chunk; ++i) {
                    const float value = float(in[i]);
                    minimum = std::min(minimum, value);
                    maximum = std::max(maximum, value);
                    const float square = float(in[i] * in[i]);
                    meanSquare = square * oneMinusC + meanSquare * c;
                }
            }
            m_maximum[size_t(channel)] = maximum;
            m_minimum[size_t(channel)] = minimum;
            m_meanSquare[size_t(channel)] = meanSquare;
        }
        m_total += uint64_t(chunk);
        done += chunk;
        if (m_total % uint64_t(kFramesPerPeak) == 0) {
            auto* points = reinterpret_cast<TPeak*>(slot);
            writeBlockPoints(points);
            pushPoints(1, points);
            countPoint(0);
        }
    }
}

void TPeakFileBuilder::writeBlockPoints(TPeak* slot)
{
    for (int32_t channel = 0; channel < m_channels; ++channel) {
        const float maximum = m_maximum[size_t(channel)];
        const float minimum = m_minimum[size_t(channel)];
        const float rms = kBuilderSqrt2 * std::sqrt(m_meanSquare[size_t(channel)]);
        TPeak& point = slot[channel];
        point.maximum = FloatToPeakCode(maximum * kPeakCodeScale);
        point.minimum = FloatToPeakCode(minimum * kPeakCodeScale);
        point.rms = FloatToPeakCode(rms * kPeakCodeScale);
        point.crest = CrestFactorByte(maximum, minimum, rms);
        point.zero = 0;
        m_maximum[size_t(channel)] = -FLT_MAX;
        m_minimum[size_t(channel)] = FLT_MAX;
    }
}

void TPeakFileBuilder::pushPoints(int from, const TPeak* points)
{
    const TPeak* incoming = points;
    for (int index = from; index < kWaveformLevels; ++index) {
        TPeak* accumulators = m_accumulators.data() + size_t(index) * size_t(m_channels);
        for (int32_t channel = 0; channel < m_channels; ++channel)
            MergePeak(accumulators[channel], incoming[channel]);
        if (m_total % WaveformLevelFactor(index) != 0)
            return;
        auto* slot = reinterpret_cast<TPeak*>(nextPointSlot(index));
        for (int32_t channel = 0; channel < m_channels; ++channel) {
            slot[channel] = accumulators[channel];
            accumulators[channel] = kEmptyPeak;
        }
        countPoint(index);
        incoming = slot;
    }
}

bool TPeakFileBuilder::finish(const QDateTime& date)
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return true;
    m_closed = true;
    // The final, partial point of every level; the partial point of a level
    // is not merged into the next.
    for (int index = 0; index < kWaveformLevels; ++index) {
        if (m_total % WaveformLevelFactor(index) == 0) {
            if (!levelHasBuffer(index))
                break;
            continue;
        }
        auto* slot = reinterpret_cast<TPeak*>(nextPointSlot(index));
        if (index == 0) {
            writeBlockPoints(slot);
        } else {
            TPeak* accumulators = m_accumulators.data() + size_t(index) * size_t(m_channels);
            for (int32_t channel = 0; channel < m_channels; ++channel) {
                slot[channel] = accumulators[channel];
                accumulators[channel] = kEmptyPeak;
            }
        }
        countPoint(index);
    }
    finishLevels(date);
    return true;
}

int32_t TPeakFileBuilder::copyPreview(TPeak* destination, int64_t capacity, int32_t wanted, int32_t* samplesPerPoint,
                                      int32_t* channels)
{
    std::lock_guard lock(m_mutex);
    if (m_closed || !destination)
        return -1;
    if (channels)
        *channels = m_channels;
    const int64_t elapsed = std::max<int64_t>(ElapsedMilliseconds() - m_startMilliseconds, 1);
    const double framesPer10Ms = double(m_total) / (double(elapsed) * 0.001) / 100.0;
    int index = 0;
    while (index + 1 < kWaveformLevels && levelHasBuffer(index + 1)
           && double(WaveformLevelFactor(index + 1)) < framesPer10Ms)
        ++index;
    if (!levelHasBuffer(index))
        return -1;
    const TBuffer& last = level(index).buffers.back();
    const int64_t count = std::min<int64_t>({int64_t(std::max(wanted, 0)), int64_t(last.count),
                                             capacity / int64_t(m_channels)});
    if (count <= 0)
        return 0;
    std::memcpy(static_cast<void*>(destination),
                last.bytes.data() + size_t(last.count - count) * size_t(m_pointBytes),
                size_t(count) * size_t(m_pointBytes));
    if (samplesPerPoint)
        *samplesPerPoint = WaveformSamplesPerPoint(index);
    return int32_t(count);
}

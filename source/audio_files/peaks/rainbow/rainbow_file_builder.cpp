#include "source/audio_files/peaks/rainbow/rainbow_file_builder.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/peaks/image_build_jobs.h"
#include "source/audio_files/peaks/peak_file_builder.h"
#include "source/audio_files/waveform_image_set.h"
#include "foundation/events/null_progress_observer.h"
#include "foundation/files/file.h"
#include "foundation/files/memory_mapped_file.h"
#include "foundation/folders/file_times.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/path.h"
#include "foundation/system/elapsed_time.h"
#include "foundation/system/exception.h"
#include "foundation/system/stopwatch.h"

#include <algorithm>
#include <cmath>

namespace {

uint16_t MeanOfEight(float sum)
{
    return uint16_t(std::min(std::floor(sum / 8.0f + 0.5f), 65535.0f));
}

bool RainbowIsMidSideKind(int32_t kind)
{
    return kind == 1 || kind == 3;
}

} // namespace

TRainbowFileBuilder::TRainbowFileBuilder(int32_t kind, int32_t channels, TFile* output,
                                         const TImageSettingsWord& settings)
    : AWaveformImageBuilder(kind, channels, int32_t(sizeof(TRainbow)), output, settings)
    , m_sums(size_t(m_channels) * kWaveformLevels * 2, 0.0f)
{
}

bool TRainbowFileBuilder::addSamples(const TRainbow* const* values, int64_t count, int64_t frames)
{
    std::lock_guard lock(m_mutex);
    if (m_closed || !values)
        return false;
    for (int64_t i = 0; i < count; ++i) {
        m_total += uint64_t(std::min<int64_t>(std::max<int64_t>(frames, 0), kFramesPerPeak));
        if (frames < kFramesPerPeak)
            return true;
        auto* slot = reinterpret_cast<TRainbow*>(nextPointSlot(0));
        for (int32_t channel = 0; channel < m_channels; ++channel)
            slot[channel] = values[channel][i];
        pushPoints(1, slot);
        countPoint(0);
        frames -= kFramesPerPeak;
    }
    return false;
}

void TRainbowFileBuilder::pushPoints(int from, const TRainbow* points)
{
    const TRainbow* incoming = points;
    for (int index = from; index < kWaveformLevels; ++index) {
        float* sums = m_sums.data() + size_t(index) * size_t(m_channels) * 2;
        for (int32_t channel = 0; channel < m_channels; ++channel) {
            sums[2 * channel] += float(incoming[channel].average);
            sums[2 * channel + 1] += float(incoming[channel].dominant);
        }
        if (m_total % WaveformLevelFactor(index) != 0)
            return;
        auto* slot = reinterpret_cast<TRainbow*>(nextPointSlot(index));
        for (int32_t channel = 0; channel < m_channels; ++channel) {
            slot[channel] = {MeanOfEight(sums[2 * channel]), MeanOfEight(sums[2 * channel + 1])};
            sums[2 * channel] = 0.0f;
            sums[2 * channel + 1] = 0.0f;
        }
        countPoint(index);
        incoming = slot;
    }
}

bool TRainbowFileBuilder::finish(const QDateTime& date, const TRainbow* lastValues)
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return true;
    m_closed = true;
    for (int index = 0; index < kWaveformLevels; ++index) {
        if (m_total % WaveformLevelFactor(index) == 0) {
            if (!levelHasBuffer(index))
                break;
            continue;
        }
        auto* slot = reinterpret_cast<TRainbow*>(nextPointSlot(index));
        float* sums = m_sums.data() + size_t(index) * size_t(m_channels) * 2;
        for (int32_t channel = 0; channel < m_channels; ++channel) {
            if (index == 0) {
                slot[channel] = lastValues ? lastValues[channel] : TRainbow{0, 0};
            } else {
                slot[channel] = {MeanOfEight(sums[2 * channel]), MeanOfEight(sums[2 * channel + 1])};
                sums[2 * channel] = 0.0f;
                sums[2 * channel + 1] = 0.0f;
            }
        }
        countPoint(index);
    }
    finishLevels(date);
    return true;
}

void FeedRainbowReport(TRainbowFileBuilder& builder, int64_t frames, const TRainbowReport& report)
{
    std::vector<const TRainbow*> arrays;
    for (const std::vector<TRainbow>& channel : report.channels)
        arrays.push_back(channel.data());
    if (int32_t(arrays.size()) != builder.channels())
        return;
    const int64_t count = report.length();
    if (count > 0 && builder.addSamples(arrays.data(), count, frames)) {
        std::vector<TRainbow> last;
        for (const std::vector<TRainbow>& channel : report.channels)
            last.push_back(channel.back());
        builder.finish(builder.audioDate(), last.data());
        return;
    }
    builder.finish(builder.audioDate(), nullptr);
}

bool BuildRainbowImageFile(const TImageFileTaskArgs& job, TAudioFile& file, TWaveformImageData<TRainbow>& reference,
                           IProgressObserver* observer)
{
    bool success = false;
    try {
        TStopwatch stopwatch(2);
        const bool timed = LogBenchmark().isInfoEnabled();
        if (timed)
            stopwatch.restart(ElapsedNanoseconds());
        TRainbowAnalyser analyser(observer, file, 0, -1, RainbowIsMidSideKind(job.kind), job.settings.rainbowFilter);
        const std::optional<TRainbowReport> report = analyser.run();
        if (report && reference.file) {
            TRainbowFileBuilder builder(job.kind, int32_t(file.channelCount()), reference.file.get(), job.settings);
            builder.setAudioDate(LastModified(TPath(file.diskFile() ? file.diskFile()->path() : QString())));
            reference.building.store(1, std::memory_order_release);
            FeedRainbowReport(builder, file.frameCount(), *report);
            reference.mapping = std::make_unique<TMemoryMappedFile>(reference.file.get(), 0);
            reference.data = reference.mapping->base();
            builder.attachTo(reference);
            success = true;
        }
        if (timed)
            qCInfo(LogBenchmark).noquote() << "Rainbow file created in:" << stopwatch.elapsedText();
    } catch (const TException& failure) {
        if (!failure.message.isEmpty())
            qCWarning(LogException).noquote() << failure.message;
        success = false;
    } catch (...) {
        success = false;
    }
    if (!success)
        reference.release(true);
    return success;
}

int32_t BuildRainbowImageInMemory(TAudioFile& file, int32_t kind, const TImageSettingsWord& settings)
{
    TWaveformImageData<TRainbow>& reference = file.images().rainbows[kind == 3 ? 1 : 0];
    try {
        TRainbowAnalyser analyser(NullProgressObserver(), file, 0, -1, RainbowIsMidSideKind(kind), settings.rainbowFilter);
        const std::optional<TRainbowReport> report = analyser.run();
        if (report) {
            TRainbowFileBuilder builder(kind, int32_t(file.channelCount()), nullptr, settings);
            builder.reserveMemory(EstimatePeakImageSize(int32_t(file.channelCount()), file.frameCount()));
            FeedRainbowReport(builder, file.frameCount(), *report);
            reference.memory = builder.takeMemory();
            reference.data = reference.memory.empty() ? nullptr : reference.memory.data();
            builder.attachTo(reference);
            if (reference.data)
                return 1;
        }
    } catch (const TException& failure) {
        if (!failure.message.isEmpty())
            qCWarning(LogException).noquote() << failure.message;
    } catch (...) {
    }
    reference.release(false);
    return -1;
}

#include "source/audio_engine/hooks/meter_sink.h"

#include "dsp/vector/vector_statistics.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<IMeterSink*> installedMeterSink{nullptr};
std::atomic<TAudioBufferPool*> installedPool{nullptr};

} // namespace

void TMeterLevelTask::run()
{
    if (!history || !buffer)
        return;
    TLevelRecord record;
    record.stamp = stamp;
    const int32_t recorded = std::min({channels, buffer->buffer.channelCount(), TLevelRecord::kChannels});
    for (int32_t c = 0; c < recorded; ++c)
        record.peaks[std::size_t(c)] = frames > 0 ? VectorMaxAbs(buffer->buffer.channel(c), frames) : 0.0;
    history->append(record);
}

void InstallMeterSink(IMeterSink* sink)
{
    installedMeterSink.store(sink, std::memory_order_release);
}

IMeterSink* MeterSink()
{
    return installedMeterSink.load(std::memory_order_acquire);
}

void InstallRealTimeBufferPool(TAudioBufferPool* pool)
{
    installedPool.store(pool, std::memory_order_release);
}

TAudioBufferPool* RealTimeBufferPool()
{
    return installedPool.load(std::memory_order_acquire);
}

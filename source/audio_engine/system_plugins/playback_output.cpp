#include "source/audio_engine/system_plugins/playback_output.h"

#include "audio_types/sample_pattern.h"
#include "foundation/logging/log_categories.h"
#include "foundation/system/elapsed_time.h"
#include "source/audio_engine/ae_audio_queue.h"
#include "source/audio_engine/audio_queue_block.h"
#include "source/audio_engine/audio_queue_context.h"
#include "source/audio_engine/audio_queue_interface.h"
#include "source/audio_engine/hooks/device_hooks.h"
#include "source/audio_engine/hooks/master_section_state.h"
#include "source/audio_engine/processing_load.h"

#include <algorithm>

namespace {

constexpr int32_t kOutputStream = 1;

} // namespace

std::atomic<int64_t>& PlaybackPositionRequest()
{
    static std::atomic<int64_t> request{-1};
    return request;
}

TPlaybackOutputPlugin::TPlaybackOutputPlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner)
    : ASinkPlugin(descriptor, owner)
{
}

TAudioQueueResult TPlaybackOutputPlugin::ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr&)
{
    m_outputSampleRate = sampleRate;
    m_inputChannels = channelCount;
    m_outputChannels = channelCount;
    qCInfo(LogSampleRate, "TPlaybackOutputPlugin::ap_insertInQueue: %d Hz", sampleRate);
    return 0;
}

TAudioQueueResult TPlaybackOutputPlugin::ap_prepareProcessingPass(const TAudioQueueContext& context)
{
    return prepareMediaStreaming(context);
}

TAudioQueueResult TPlaybackOutputPlugin::ap_switchToMediaStreaming()
{
    APlugin::ap_switchToMediaStreaming();
    return prepareMediaStreaming(ownerContext());
}

int32_t TPlaybackOutputPlugin::ap_getOutputLatency()
{
    return AudioDeviceHooks().deviceOutputLatency();
}

TAudioQueueResult TPlaybackOutputPlugin::prepareMediaStreaming(const TAudioQueueContext& context)
{
    // Made here, off the device thread: the ring's first use allocates it.
    (void)ProcessingLoadRing();
    TSpeedInformation speed;
    if (notifyOwner(int32_t(EOwnerCode::SpeedInformation), &speed) == 0)
        return 1002;
    IAudioDeviceHooks& device = AudioDeviceHooks();
    const TSpeakerMap::Ptr mono = MonoSpeakerMap();
    if (context.tailFlags[1] != 0 || (speakerMap() && *speakerMap() == *mono))
        setSpeakerMap(device.mainPlaybackBusHasMono() ? mono : StereoSpeakerMap());
    m_deliveredFrames = 0;
    m_latencySkip = 0;
    m_latencyFetched = 0;

    const TSamplePattern pattern(kFormatFloat64, TChannelLayout(speakerMap()), m_outputSampleRate);
    if (MasterSectionResetCounter().load() == 0 && !device.acceptPlaybackPattern(pattern))
        return 1007;
    const int32_t active = device.activeSampleRate();
    if (active == m_outputSampleRate) {
        device.resetPlayPositions();
        if (context.tailFlags[0] == 0)
            m_previousStreamState = 0;
        return 0;
    }
    qCInfo(LogSampleRate, "TPlaybackOutputPlugin::prepareMediaStreaming -> SampleRateChangeNeeded %d / %d", active,
           m_outputSampleRate);
    return 1025;
}

void TPlaybackOutputPlugin::measureLoad(int32_t frames)
{
    IAudioDeviceHooks& device = AudioDeviceHooks();
    const int64_t now = ElapsedNanoseconds();
    if (m_deliveredFrames == 0 || frames <= 0) {
        device.takeStallTime();
        m_loadMark = now;
        m_reportThreshold = m_outputSampleRate / 10;
        m_busyTime = 0;
        m_measuredFrames = 0;
        return;
    }
    const int64_t elapsed = now - m_loadMark;
    m_loadMark = now;
    // Time spent waiting for a free device buffer is not work.
    m_busyTime += std::max<int64_t>(0, elapsed - device.takeStallTime());
    m_measuredFrames += frames;
    if (m_measuredFrames >= m_reportThreshold && m_measuredFrames > 0) {
        const double load = double(m_busyTime) * 1e-9 * double(m_outputSampleRate) / double(m_measuredFrames);
        ProcessingLoadRing().push(double(load)); // a full ring drops it
        m_busyTime = 0;
        m_measuredFrames = 0;
    }
}

TAudioQueueResult TPlaybackOutputPlugin::ap_process(TAudioQueueBlock& block)
{
    IAudioDeviceHooks& device = AudioDeviceHooks();
    IAudioQueue* queue = owner();
    const int32_t n = block.blockFrames;
    device.startBlockTiming();
    measureLoad(n);

    const int64_t request = PlaybackPositionRequest().load(std::memory_order_relaxed);
    if (request < 0)
        device.trimPlayPositions();
    else if (request > 0)
        device.dropPlayPositionsBefore(request);

    TStreamState state{};
    state[0] = queue ? queue->playSessionNumber() : 0;
    state[3] = block.meterSelector();
    if (block.streamStatus == 2)
        state[1] = m_previousStreamState == 2 ? 3 : 1;
    else
        state[1] = m_previousStreamState == block.streamStatus ? 4 : 2;
    state[2] = block.streamStatus == 2 && (block.passValue & 7) != 0 && !block.positionInvalid() ? 1 : 0;

    int32_t offset = 0;
    int32_t count = n;
    bool withPosition = true;
    if (block.passFlag()) {
        if (m_latencyFetched == 0) {
            m_latencySkip = std::max(0, m_latencySkip + (queue ? queue->positionOffset() : 0));
            m_latencyFetched = 1;
        }
        if (m_latencySkip >= n) {
            m_latencySkip -= n;
            withPosition = false;
        } else if (m_latencySkip > 0) {
            offset = m_latencySkip;
            count = n - m_latencySkip;
            m_latencySkip = 0;
        }
    } else {
        m_latencySkip -= n;
        withPosition = false;
    }
    int64_t position = state[2] != 0 ? block.position : block.endPosition;
    if (!withPosition) {
        position = -1;
        state[2] = 0;
    }
    device.routeBlock(kOutputStream, state[0], block.inputChannels, speakerMap(), offset, count, state[2], position);
    device.accountDeliveredBlock(position, count, state);
    m_previousStreamState = block.passFlag() ? block.streamStatus : 0;
    m_deliveredFrames += count;
    return count;
}

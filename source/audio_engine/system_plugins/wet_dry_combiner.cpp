#include "source/audio_engine/system_plugins/wet_dry_combiner.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/containers/object_id.h"
#include "foundation/settings/auto_setting.h"
#include "source/audio_engine/ae_audio_queue.h"
#include "source/audio_engine/audio_engine_error.h"
#include "source/audio_engine/audio_queue_block.h"
#include "source/audio_engine/audio_queue_context.h"
#include "source/audio_engine/audio_queue_interface.h"
#include "source/audio_engine/hooks/device_hooks.h"
#include "source/audio_engine/hooks/master_section_state.h"
#include "source/audio_engine/queue_state/queue_taps.h"
#include "source/audio_engine/sample_blocks.h"
#include "source/audio_engine/system_plugins/audio_broadcaster.h"
#include "source/audio_engine/system_plugins/playback_source.h"

#include <QtCore/QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {

class TAutoSetting_SmartBypassPlugin final : public TAutoSetting
{
public:
    TAutoSetting_SmartBypassPlugin()
        : TAutoSetting(200, "SmartBypassPlugin", 7)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        TSmartBypassSettings& values = SmartBypassSettings();
        values.timeResolution = reader.readInt(values.timeResolution.load(), "TimeRes");
        values.correction = reader.readInt(values.correction.load(), "corr");
        values.gain = reader.readFloat(values.gain.load(), "Gain");
        values.lastBypassMode = reader.readInt(values.lastBypassMode.load(), "LastBypassMode");
    }
    void write(TArchiveSerializer& writer) override
    {
        const TSmartBypassSettings& values = SmartBypassSettings();
        writer.writeInt(values.timeResolution.load(), "TimeRes");
        writer.writeInt(values.correction.load(), "corr");
        writer.writeFloat(values.gain.load(), "Gain");
        writer.writeInt(values.lastBypassMode.load(), "LastBypassMode");
    }
};

TAutoSetting_SmartBypassPlugin smartBypassGroup;

} // namespace

TSmartBypassSettings& SmartBypassSettings()
{
    static TSmartBypassSettings values;
    return values;
}

// ---------------------------------------------------------------------------
// TWetDryCombinerPlugin

TWetDryCombinerPlugin::TWetDryCombinerPlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner)
    : APlugin(descriptor, owner, 0, -1, uint64_t(NewUniqueId()))
{
    setMetered(true);
    setMeteredWanted(true);
    const TSmartBypassSettings& values = SmartBypassSettings();
    m_timeResolution = values.timeResolution.load();
    m_correction = values.correction.load();
    m_correctionGains[2] = double(values.gain.load());
}

TWetDryCombinerPlugin::~TWetDryCombinerPlugin()
{
    TSmartBypassSettings& values = SmartBypassSettings();
    values.gain = float(m_correctionGains[2]);
    values.correction = m_correction;
    values.timeResolution = m_timeResolution;
    InstallPlaybackSourceDryTap(nullptr, nullptr);
}

TAudioQueueResult TWetDryCombinerPlugin::ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr&)
{
    m_inputSampleRate = sampleRate;
    return PlainInsertion(sampleRate, channelCount, m_inputChannels, m_outputChannels, m_outputSampleRate);
}

void TWetDryCombinerPlugin::setTimeResolution(int32_t seconds)
{
    QMutexLocker lock(&m_mutex);
    m_timeResolution = seconds;
    const double product = double(seconds) * double(m_inputSampleRate);
    const double coefficient = product != 0.0 ? std::exp(-1.0 / product) : std::exp(-1.0 / 1024.0);
    m_dryCoefficient = coefficient;
    m_wetCoefficient = coefficient;
    m_dryPower = 0.0;
    m_wetPower = 0.0;
    m_latchCountdown = seconds / 2;
}

void TWetDryCombinerPlugin::setCorrectionGain(int32_t index, double gain)
{
    QMutexLocker lock(&m_mutex);
    if (index >= 0 && index < 3)
        m_correctionGains[index] = gain;
}

TWetDryCombinerPlugin::TMeasurement TWetDryCombinerPlugin::measurement() const
{
    QMutexLocker lock(&m_mutex);
    return TMeasurement{m_dryPower, m_wetPower, m_latchedDry, m_latchedWet};
}

TAudioQueueResult TWetDryCombinerPlugin::ap_prepareProcessingPass(const TAudioQueueContext& context)
{
    m_dryTapReady = 0;
    TSpeedInformation speed;
    if (notifyOwner(int32_t(EOwnerCode::SpeedInformation), &speed) == 0)
        return ToCode(EAudioEngineError::PushFailed);
    m_normalSpeed = speed.speed == 1.0;
    if (!m_normalSpeed && m_bypassMode == 0)
        m_bypassMode = 1; // the dry signal does not follow another speed
    if (context.option(EQueueOption::DeviceDriven) && m_dryRing.capacity() != kDryFrames)
        m_dryRing.resize(kDryChannels, kDryFrames);
    if (PlaybackSourceExists()) {
        if (context.sourceKind == 2 && speed.speed != 1.0 && speed.speed != -1.0)
            return ToCode(EAudioEngineError::SampleCountChanged);
        setTimeResolution(m_timeResolution);
        InstallPlaybackSourceDryTap(&m_dryRing, &m_dryTapReady);
    }
    return 0;
}

TAudioQueueResult TWetDryCombinerPlugin::ap_process(TAudioQueueBlock& block)
{
    const int32_t n = block.blockFrames;
    double* const* output = block.writeChannels();
    if (block.dryListening) {
        const int32_t available = std::min(n, block.dryRing.fill());
        if (block.capacityFrames < available && !block.resize(available, block.channels))
            return kElementGrowFailed;
        output = block.writeChannels();
        block.dryRing.read(output, m_outputChannels, 0, available, true);
        if (available != n)
            (void)block.setFrames(available);
        return available;
    }
    block.dryRing.drop(std::min(block.dryRing.fill(), n));

    const bool measure = m_measuring.load() != 0 && m_dryTapReady != 0 && m_dryRing.channelCount() == m_inputChannels;
    if (!measure) {
        if (output != block.inputChannels)
            CopyChannelSamplesDouble(m_inputChannels, block.inputChannels, 0, n, output, 0);
        return n;
    }
    QMutexLocker lock(&m_mutex);
    const auto smooth = [](const double* const* channels, int32_t channelCount, int32_t frames, double coefficient,
                           double& power, double& largest) {
        for (int32_t i = 0; i < frames; ++i) {
            double sum = 0.0;
            for (int32_t c = 0; c < channelCount; ++c) {
                const double square = channels[c][i] * channels[c][i];
                largest = std::max(largest, square);
                sum += square;
            }
            power = (1.0 - coefficient) * sum + coefficient * power;
        }
    };
    smooth(block.inputChannels, m_inputChannels, n, m_wetCoefficient, m_wetPower, m_largestWet);
    // The dry signal of the same frames, read without taking it.
    const int32_t dryFrames = std::min(n, m_dryRing.fill());
    int32_t readPosition = m_dryRing.writePosition() - m_dryRing.fill();
    if (readPosition < 0)
        readPosition += m_dryRing.capacity();
    for (int32_t done = 0; done < dryFrames;) {
        const int32_t run = std::min(dryFrames - done, m_dryRing.capacity() - readPosition);
        const double* dry[kDryChannels];
        for (int32_t c = 0; c < m_inputChannels && c < kDryChannels; ++c)
            dry[c] = m_dryRing.channels()[c] + readPosition;
        smooth(dry, m_inputChannels, run, m_dryCoefficient, m_dryPower, m_largestDry);
        done += run;
        readPosition = (readPosition + run) % m_dryRing.capacity();
    }

    if (m_bypassMode == 0) {
        const int32_t taken = m_dryRing.read(output, m_outputChannels, 0, n, true);
        ClearChannelSamplesDouble(m_outputChannels, output, taken, n - taken);
    } else {
        if (output != block.inputChannels)
            CopyChannelSamplesDouble(m_inputChannels, block.inputChannels, 0, n, output, 0);
        if (m_bypassMode == 2) {
            const double gain = m_correctionGains[m_correction == 0 ? 0 : m_correction == 1 ? 1 : 2];
            for (int32_t c = 0; c < m_outputChannels; ++c)
                for (int32_t i = 0; i < n; ++i)
                    output[c][i] *= gain;
        }
    }
    m_latchCountdown -= n;
    if (m_latchCountdown <= 0) {
        m_latchedDry = m_largestDry;
        m_latchedWet = m_largestWet;
        m_largestDry = 0.0;
        m_largestWet = 0.0;
        // The stored resolution halved, not resolution x rate / 2.
        m_latchCountdown = m_timeResolution / 2;
    }
    return n;
}

TAudioQueueResult TWetDryCombinerPlugin::ap_afterProcessingPass(bool, bool)
{
    InstallPlaybackSourceDryTap(nullptr, nullptr);
    return 0;
}

TAudioQueueResult TWetDryCombinerPlugin::ap_switchToMediaStreaming()
{
    APlugin::ap_switchToMediaStreaming();
    return ap_prepareProcessingPass(ownerContext());
}

bool TWetDryCombinerPlugin::ap_isMetered()
{
    return isMetered() || !IsMasterSectionPlaybackOn();
}

// ---------------------------------------------------------------------------
// TRoomCorrectionPatchBayPlugin

TRoomCorrectionPatchBayPlugin::TRoomCorrectionPatchBayPlugin(const TPluginDescriptorHandle& descriptor,
                                                             IAudioQueue* owner)
    : APlugin(descriptor, owner, 0, -1, uint64_t(NewUniqueId()))
    , m_taps(owner ? owner->taps() : nullptr)
{
}

TAudioQueueResult TRoomCorrectionPatchBayPlugin::ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount,
                                                                  TSpeakerMap::Ptr& speakerMap)
{
    m_inputSampleRate = sampleRate;
    m_outputSampleRate = sampleRate;
    m_inputChannels = channelCount;
    if (channelCount == 1) {
        m_outputChannels = 2;
        speakerMap = StereoSpeakerMap();
    } else {
        m_outputChannels = channelCount;
    }
    channelCount = m_outputChannels;
    return 0;
}

TAudioQueueResult TRoomCorrectionPatchBayPlugin::ap_process(TAudioQueueBlock& block)
{
    const int32_t n = block.blockFrames;
    double* const* output = block.writeChannels();
    if (m_inputChannels == 1) {
        if (output != block.inputChannels)
            CopyChannelSamplesDouble(1, block.inputChannels, 0, n, output, 0);
        CopyChannelSamplesDouble(1, block.inputChannels, 0, n, output + 1, 0);
    }
    double* const* channels = m_inputChannels == 1 ? output : block.inputChannels;
    const bool positioned = block.live == 0 && !block.positionInvalid() && (block.passValue & 7) != 0;
    const uint8_t positionValid = positioned ? 1 : 0;
    const int64_t position = positioned ? block.position : block.endPosition;
    IAudioDeviceHooks& device = AudioDeviceHooks();

    int32_t buses[kMostBuses];
    const int32_t busCount = ExtraOutputBuses(buses, kMostBuses);
    const uint8_t ownerFlag = uint8_t(notifyOwner(int32_t(EOwnerCode::GetFlag13)) != 0 ? 1 : 0);
    for (int32_t i = 0; i < busCount; ++i)
        device.routeBlock(buses[i], ownerFlag, channels, speakerMap(), 0, n, positionValid, position);
    if (!device.readReturnStream(output, speakerMap(), 0, n, positionValid, position) && output != channels)
        CopyChannelSamplesDouble(m_outputChannels, channels, 0, n, output, 0);

    if (m_taps && !m_taps->isEmpty()) {
        block.tapped = 1;
        for (int32_t t = 0; t < m_taps->size(); ++t) {
            IQueueTap& tap = m_taps->at(t);
            if (!tap.isActive()) {
                if (tap.misses.fetch_add(1) + 1 > TQueueTapList::kMostMisses)
                    m_taps->cleanUp();
                break;
            }
            // The newest frames when the tap has less room than the block.
            const int32_t frames = std::min(tap.freeSpace(), n);
            tap.write(output, speakerMap(), n - frames, frames);
            tap.advance(frames);
            tap.misses.store(0);
        }
    }
    return n;
}

#include "source/audio_engine/system_plugins/render_source.h"

#include "audio_types/layout_registry.h"
#include "source/audio_engine/ae_audio_queue.h"
#include "source/audio_engine/audio_queue_block.h"
#include "source/audio_engine/audio_queue_context.h"
#include "source/audio_engine/audio_queue_interface.h"
#include "source/audio_engine/hooks/device_hooks.h"
#include "source/audio_engine/hooks/playback_hooks.h"
#include "source/audio_engine/hooks/rendering_hooks.h"
#include "source/audio_engine/playback/global_playback.h"
#include "source/audio_engine/sample_blocks.h"
#include "source/audio_engine/system_plugins/playback_source.h"
#include "source/audio_engine/system_plugins/rendering_job.h"

#include <algorithm>

namespace {

constexpr int32_t kCancelled = 1001;
constexpr int32_t kPreparationFailed = 1002;
constexpr int32_t kNoStreamer = 1026;
constexpr int32_t kReadFailed = -1012;

} // namespace

TSourcePluginToRenderAudioObject* RenderSourceOfJob(const TRenderingOpcodePack* job)
{
    return job ? dynamic_cast<TSourcePluginToRenderAudioObject*>(job->elementSlot) : nullptr;
}

TSourcePluginToRenderAudioObject::TSourcePluginToRenderAudioObject(const TPluginDescriptorHandle& descriptor,
                                                                   IAudioQueue* owner, TRenderingOpcodePack* job)
    : ASourcePlugin(descriptor, owner)
    , m_setupMap(job && job->speakerMap ? job->speakerMap : EmptySpeakerMap())
    , m_job(job)
{
    if (m_job)
        m_job->elementSlot = this;
}

TSourcePluginToRenderAudioObject::~TSourcePluginToRenderAudioObject()
{
    m_streamer.reset();
    if (m_job && m_job->elementSlot == this)
        m_job->elementSlot = nullptr;
}

TAudioQueueResult TSourcePluginToRenderAudioObject::ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount,
                                                                     TSpeakerMap::Ptr& speakerMap)
{
    IPlaybackDocument* document = m_job ? m_job->audioObject.get() : nullptr;
    if (document == nullptr)
        return kPreparationFailed; // a job without material cannot be rendered
    const TSamplePattern pattern = document->audioFormat();
    const int32_t channels = pattern.channelLayout.channelCount;
    if (channels <= 0 || pattern.sampleRate <= 0)
        return kPreparationFailed;
    m_inputSampleRate = pattern.sampleRate;
    m_outputSampleRate = pattern.sampleRate;
    m_inputChannels = channels;
    m_sourceLayoutCode = pattern.channelLayout.layout;
    sampleRate = pattern.sampleRate;
    if (!m_setupMap || m_setupMap->isEmpty()) {
        m_outputChannels = channels;
        speakerMap = GetSpeakerMap(m_sourceLayoutCode);
    } else {
        m_outputChannels = m_setupMap->size();
        speakerMap = StereoSpeakerMap();
        BuildSpeakerRouting(m_setupMap, m_sourceLayoutCode, m_routing);
    }
    channelCount = m_outputChannels;
    return 0;
}

TAudioQueueResult TSourcePluginToRenderAudioObject::ap_prepareProcessingPass(const TAudioQueueContext& context)
{
    if (m_job == nullptr)
        return kPreparationFailed;
    try {
        const bool deviceDriven = context.option(EQueueOption::DeviceDriven);
        if (deviceDriven)
            AudioDeviceHooks().resetPlayPositions();

        const int32_t channels = std::max(m_inputChannels, m_outputChannels);
        m_work.setSize(channels, kFlushFrames);
        ClearChannelSamplesDouble(channels, m_work.channelPointers(), 0, kFlushFrames);
        wantsSpectralInput = context.sourceKind == 1 || context.sourceKind == 2 ? 1 : 0;
        m_produced = 0;

        m_edgeLength = 0;
        if ((m_job->crossfadeStart || m_job->crossfadeEnd) && m_job->edgeCopy) {
            m_edgeLength =
                int32_t(int64_t(CrossfadeDefaults().durationMs.load()) * int64_t(m_outputSampleRate) / 1000);
            m_edgeLength = std::max(m_edgeLength, 0);
            m_head.resize(m_inputChannels, m_edgeLength);
            m_tail.resize(m_inputChannels, m_edgeLength);
        }

        std::shared_ptr<void> cached = m_streamer ? m_streamer->takeCachedState() : std::shared_ptr<void>();
        m_streamer.reset();
        int32_t skip = 0;
        m_streamer = RenderingHooks().createJobStreamer(*m_job, context.options, owner(), skip);
        if (!m_streamer)
            return kNoStreamer;
        m_skip = std::max(skip, 0);
        if (cached)
            m_streamer->giveBackCachedState(std::move(cached));

        if (TAudioQueueController* controller = m_job->controller) {
            if (!m_job->itemNames.isEmpty()) {
                const int32_t item = std::min<int32_t>(m_passCount, int32_t(m_job->itemNames.size()) - 1);
                m_job->selectedItem = item;
                controller->setTaskName(m_job->itemNames[item]);
            } else {
                controller->setTaskName(QString());
            }
            const TReadMapSystem& system = m_streamer->readMapSystem();
            controller->total.store(system.map().playableLength(system.frame));
            controller->progress.store(0);
        }

        m_registered = 0;
        if (deviceDriven) {
            IPlaybackDocument* found = PlaybackHooks().findDocument(context.mediatorKey);
            const EDocumentType type = found ? found->documentType() : EDocumentType::Other;
            TGlobalPlayback* playback = GlobalPlayback();
            if ((type == EDocumentType::Wave || type == EDocumentType::AudioMontage) && playback
                && playback->attachRenderDocument(TRetainPtr<IPlaybackDocument>(found)))
                m_registered = 1;
        }
    } catch (...) {
        m_streamer.reset();
        return kPreparationFailed;
    }
    return 0;
}

TAudioQueueResult TSourcePluginToRenderAudioObject::ap_process(TAudioQueueBlock& block)
{
    TAudioQueueController* controller = m_job ? m_job->controller : nullptr;
    if (controller && !block.isAudible())
        controller->waitAtPauseGate();
    if (lastResult() != 0 || (controller && controller->isCancelled())) {
        setLastResult(kCancelled);
        (void)block.setFrames(0);
        return -kCancelled;
    }
    if (!m_streamer) {
        (void)block.setFrames(0);
        return kReadFailed;
    }

    double* const* channels = block.inputChannels;
    const int32_t channelCount = std::max(m_inputChannels, m_outputChannels);
    int64_t position = -1;
    int32_t count = 0;
    bool end = false;
    const int32_t silence = m_streamer->leadingSilence();
    if (silence > 0) {
        // Leading silence feeds neither the edge copies nor the progress.
        count = std::min(silence, block.blockFrames);
        ClearChannelSamplesDouble(channelCount, channels, 0, count);
        m_streamer->setLeadingSilence(silence - count);
        (void)block.setFrames(count);
    } else {
        int32_t n = 0;
        if (block.samplesFilled()) {
            n = block.blockFrames;
        } else {
            TStreamerReadOptions options;
            options.passState = block.passState.data();
            options.tempo = &block.tempo;
            options.live = block.live != 0;
            options.meterSelector = &block.monitorFlags[2];
            if (wantsSpectralInput) {
                options.spectralSettings = ownerContext().spectrumSettings.get();
                options.spectralBuffer = &block.floatBuffers;
            }
            n = m_streamer->read(channels, 0, block.blockFrames, position, options);
        }
        if (n < 0) {
            (void)block.setFrames(0);
            return kReadFailed;
        }
        if (n > 0 && m_skip > 0) {
            if (m_skip >= n) {
                m_skip -= n;
                (void)block.setFrames(0);
                return 0;
            }
            MoveChannelSamplesDouble(channelCount, channels, m_skip, n - m_skip, 0);
            n -= m_skip;
            m_skip = 0;
        }
        count = n;
        (void)block.setFrames(count);
        if (count > 0) {
            if (m_edgeLength > 0) {
                m_head.append(channels, 0, count);
                (void)m_tail.push(channels, 0, count, true);
            }
            if (controller)
                controller->progress.fetch_add(count);
        } else {
            end = true;
            // Later reads (the source mixed in at the end) go on past the range.
            TReadMapSystem system = m_streamer->readMapSystem();
            system.detachMap().openEnd();
            system.locate(m_job->range.second + 1, true, true);
            m_streamer->setReadMapSystem(system);
        }
    }

    ApplySpeakerRouting(m_routing, channels, m_inputChannels, count);
    block.monitorFlags[2] = 1;
    if (m_registered) {
        block.position = position;
        block.endPosition = position;
        if (IAudioQueue* queue = owner())
            queue->pushPosition(TPositionPair{m_produced, position});
    }
    if (end)
        return kEndOfStream;
    m_produced += count;
    return count;
}

TAudioQueueResult TSourcePluginToRenderAudioObject::ap_finalizeProcessingPass(const TPassOutput*)
{
    ++m_passCount;
    return 0;
}

TAudioQueueResult TSourcePluginToRenderAudioObject::ap_finalizeSourcePass()
{
    IAudioQueue* queue = owner();
    int32_t remaining = queue ? queue->positionOffset() : 0;
    while (remaining > 0) {
        TPushRequest request;
        request.channels = m_work.channelPointers();
        request.frames = std::min(kFlushFrames, remaining);
        request.channelCount = std::max(m_inputChannels, m_outputChannels);
        request.after = &reference();
        notifyOwner(int32_t(EOwnerCode::PushThrough), &request);
        remaining -= request.frames;
    }
    return 0;
}

TAudioQueueResult TSourcePluginToRenderAudioObject::ap_afterProcessingPass(bool lastPass, bool)
{
    if (m_registered) {
        if (TGlobalPlayback* playback = GlobalPlayback())
            playback->afterProcessingPass(this, false, false);
    }
    if (lastPass)
        m_streamer.reset();
    return 0;
}

int32_t TSourcePluginToRenderAudioObject::ap_getSourceLead()
{
    return m_streamer ? m_streamer->sourceLead() : 0;
}

bool TSourcePluginToRenderAudioObject::ap_getSourceState()
{
    return m_streamer ? m_streamer->sourceState() : false;
}

#include "source/audio_engine/system_plugins/file_rendering.h"

#include "audio_types/channel_layout.h"
#include "audio_types/layout_registry.h"
#include "foundation/containers/any.h"
#include "foundation/events/event_loop.h"
#include "foundation/events/progress_observer.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/path_rules.h"
#include "foundation/paths/path_validity.h"
#include "source/audio_engine/audio_engine_error.h"
#include "source/audio_engine/audio_queue_block.h"
#include "source/audio_engine/audio_queue_context.h"
#include "source/audio_engine/audio_queue_interface.h"
#include "source/audio_engine/hooks/application_hooks.h"
#include "source/audio_engine/sample_blocks.h"
#include "source/audio_engine/system_plugins/background_queue_messages.h"
#include "source/audio_engine/system_plugins/render_source.h"
#include "source/audio_engine/system_plugins/rendering_job.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr int32_t kBadFrequency = 1015;
constexpr int32_t kWriteFailed = -1012;
constexpr int32_t kFloat64Format = 0x80111;
constexpr int32_t kEdgeCopyFormatCode = 10;
constexpr int32_t kInlineTasks = 32;

// The error of a preparation that the user is told about.
struct TPreparationError
{
    QString text;
};

class TProgressObserver final : public IProgressObserver
{
public:
    explicit TProgressObserver(TAudioQueueController* controller)
        : m_controller(controller)
    {
    }

    int progress(double fraction) override
    {
        PumpEventLoop("enum EProcessFlow __cdecl "
                      "TFileRenderingPlugin::ap_finalizeProcessingPass::TProgressObserver::reportProgress(double)",
                      1, QEventLoop::ExcludeUserInputEvents);
        if (m_controller == nullptr)
            return 0;
        return m_controller->setProgressFraction(fraction) == EProcessFlow::Stop ? 1 : 0;
    }
    void notify(int value) override
    {
        if (m_controller)
            m_controller->displayFlags[0].store(value != 0);
    }
    void notifyDetail(int value) override
    {
        if (m_controller)
            m_controller->displayFlags[1].store(value != 0);
    }

private:
    TAudioQueueController* m_controller;
};

} // namespace

TFileRenderingPlugin::TFileRenderingPlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner,
                                           TRenderingOpcodePack* job)
    : ASinkPlugin(descriptor, owner)
    , m_job(job)
    , m_endMessage(std::make_unique<TMessOnEndOfBackgroundQueue>())
{
    if (m_job) {
        m_job->elementSlot = this;
        m_monitorGain = m_job->monitorGain;
    }
}

TFileRenderingPlugin::~TFileRenderingPlugin()
{
    finishTasks(true);
    m_endMessage.reset(); // never posted
    if (m_job && m_job->elementSlot == this) {
        m_job->elementSlot = nullptr;
        delete m_job;
    }
}

TAudioQueueResult TFileRenderingPlugin::ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount,
                                                         TSpeakerMap::Ptr& speakerMap)
{
    m_routing.clear();
    m_inputSampleRate = sampleRate;
    m_outputSampleRate = sampleRate;
    m_inputChannels = m_job && m_job->cdImage ? 2 : channelCount;
    if (m_job && m_job->selectedChannelCount > 0) {
        const int32_t mapped = speakerMap ? speakerMap->size() : m_inputChannels;
        m_outputChannels = std::min(mapped, m_job->selectedChannelCount);
    } else {
        m_outputChannels = m_inputChannels;
    }
    if (m_job && m_job->requiredSampleRate > 0 && m_job->requiredSampleRate != sampleRate)
        return kBadFrequency;
    return 0;
}

void TFileRenderingPlugin::createTasks(const TAudioQueueContext& context, const TSpeedInformation& speed)
{
    TRenderingOpcodePack& job = *m_job;
    IRenderFormatList* formats = job.formats.get();
    if (formats == nullptr)
        throw std::runtime_error("no format list");
    const bool plain = (job.setupKind == 1 && !job.edgeCopy) || context.option(EQueueOption::SpontaneousAudio);

    int32_t layoutCode = -1;
    const bool selectsWithoutMap = !plain && job.selectedChannelCount > 0 && (!job.speakerMap || job.speakerMap->isEmpty());
    if (selectsWithoutMap) {
        // The selected channels in ascending order.
        for (int32_t bit = 0; bit < 64 && m_routing.size() < job.selectedChannelCount; ++bit) {
            if (job.channelMask & (uint64_t(1) << bit))
                m_routing.append(uint8_t(bit));
        }
        const int32_t n = m_routing.size();
        layoutCode = n == 1 ? kLayoutMono : n == 2 ? kLayoutStereo : 3000 + n - 1;
    } else if (!plain && job.channelMask != 0) {
        layoutCode = TChannelLayout::fromChannelMask(job.channelMask).layout;
    }
    if (layoutCode < 0 && speakerMap() && !speakerMap()->isEmpty())
        layoutCode = LayoutFromSpeakerMap(*speakerMap());
    if (layoutCode < 0)
        layoutCode = DefaultLayoutForChannelCount(m_inputChannels, false);
    if (layoutCode < 0)
        layoutCode = kLayoutStereo;
    const int32_t rate = speed.lastSampleRate > 0 ? speed.lastSampleRate : m_outputSampleRate;
    TChannelLayout layout(std::max(m_outputChannels, 1));
    layout.layout = layoutCode;
    const TSamplePattern pattern(kFloat64Format, layout, rate);

    if (!plain && job.edgeCopy)
        formats->setFormatCode(kEdgeCopyFormatCode);
    if (job.formatsFromDocument) {
        const int32_t documentLayout = m_outputChannels <= 2 ? kLayoutUnspecified : layoutCode;
        formats->fillFromDocument(m_outputChannels, rate, documentLayout);
    } else {
        formats->fillFromPattern(pattern);
    }

    if (speed.speed != 1.0 && speed.speed > 0.0 && job.hasSamplerMetadata) {
        QList<TFrameRange> scaled;
        for (const TFrameRange& loop : job.samplerLoops)
            scaled.append({int64_t(double(loop.first) / speed.speed), int64_t(double(loop.second) / speed.speed)});
        job.samplerLoops = scaled;
    }

    for (int32_t i = 0; i < formats->count(); ++i) {
        if (!formats->hasFormat(i)) {
            if (plain)
                continue;
            throw TPreparationError{QCoreApplication::translate("Audio", "The following preset could not be loaded:\n\n%1")
                                        .arg(formats->failedPresetName(i))};
        }
        QString name;
        if (plain) {
            name = job.outputName != job.initialOutputName ? job.outputName : formats->outputName(job.outputName, i);
        } else if (!job.initialOutputName.isEmpty() && (!job.itemNames.isEmpty() || !job.edgeCopy)) {
            name = formats->outputName(job.initialOutputName, i);
        }
        std::unique_ptr<IFileOutputTask> task =
            RenderingHooks().createFileOutputTask(job, i, pattern, name, job.initialOutputName);
        if (!task)
            throw std::runtime_error("no output task");
        m_tasks.push_back(std::move(task));
        m_tasks.back()->startWriterThread();
    }
}

TAudioQueueResult TFileRenderingPlugin::ap_prepareProcessingPass(const TAudioQueueContext& context)
{
    m_latencySkip = 0;
    m_latencyFetched = 0;
    if (m_job == nullptr)
        return ToCode(EAudioEngineError::PushFailed);
    if (m_passCount > 0 && m_job->passCount != 0 && m_job->edgeCopy)
        return 0; // the tasks of the first pass go on
    if (context.option(EQueueOption::DeviceDriven) && context.option(EQueueOption::CreatorDriven)
        && (context.option(EQueueOption::PassFilter) || !context.option(EQueueOption::SpontaneousAudio))) {
        setMetered(true);
        setMeterInput(true);
    }
    if (!m_job->itemNames.isEmpty()) {
        // An item's name is the user's text: it becomes a name a file may carry.
        const int32_t item = std::min<int32_t>(m_passCount, int32_t(m_job->itemNames.size()) - 1);
        m_job->outputName =
            ValidFileName(m_job->itemNames[item], false, true, true, FileNameReplacementChar());
        m_job->initialOutputName = m_job->outputName;
    }
    m_speed = TSpeedInformation();
    if (notifyOwner(int32_t(EOwnerCode::SpeedInformation), &m_speed) == 0)
        return ToCode(EAudioEngineError::PushFailed);

    try {
        createTasks(context, m_speed);
    } catch (const TPreparationError& error) {
        deleteTasks();
        if (!context.option(EQueueOption::Requester4))
            ShowEngineErrorText(error.text);
        return ToCode(EAudioEngineError::PushFailed);
    } catch (...) {
        deleteTasks();
        return ToCode(EAudioEngineError::PushFailed);
    }

    if (m_passCount == 0) {
        auto* message = new TMessOnStartOfBackgroundQueue;
        message->controller = m_job->taskController.get();
        message->job = m_job;
        m_job->elementSlot = nullptr; // the messages carry the job from now on
        PostMainThreadTaskMessage(message, 1);
    }
    m_finished = 0;
    m_previousGain = 0.0;
    m_produced = 0;
    return 0;
}

void TFileRenderingPlugin::deleteTasks()
{
    QStringList ignored;
    for (std::unique_ptr<IFileOutputTask>& task : m_tasks) {
        try {
            task->terminate(false, TFileFinalizeInfo(), ignored);
        } catch (...) {
        }
    }
    m_tasks.clear();
}

bool TFileRenderingPlugin::writeToTasks(const double* const* channels, int32_t channelCount, int32_t frames)
{
    const int32_t count = int32_t(m_tasks.size());
    if (count == 0)
        return true;
    if (count == 1)
        return m_tasks[0]->write(channels, channelCount, frames, nullptr);
    bool inlineServed[kInlineTasks] = {};
    std::vector<bool> heapServed;
    if (count > kInlineTasks)
        heapServed.assign(std::size_t(count), false);
    const auto served = [&](int32_t i) -> bool {
        return count > kInlineTasks ? bool(heapServed[std::size_t(i)]) : inlineServed[i];
    };
    const auto markServed = [&](int32_t i) {
        if (count > kInlineTasks)
            heapServed[std::size_t(i)] = true;
        else
            inlineServed[i] = true;
    };
    for (int32_t sweep = 1; sweep <= count; ++sweep) {
        const bool last = sweep == count;
        bool remaining = false;
        for (int32_t i = 0; i < count; ++i) {
            if (served(i))
                continue;
            bool done = false;
            if (!m_tasks[std::size_t(i)]->write(channels, channelCount, frames, last ? nullptr : &done))
                return false;
            if (last || done)
                markServed(i);
            else
                remaining = true;
        }
        if (!remaining)
            break;
    }
    return true;
}

void TFileRenderingPlugin::ApplyMonitorGain(const double* const* input, double* const* output, int32_t channelCount,
                                            int32_t frames, double gain, double previousGain)
{
    if (frames <= 0 || input == nullptr || output == nullptr)
        return;
    if (gain == 0.0 && previousGain == 0.0) {
        ClearChannelSamplesDouble(channelCount, output, 0, frames);
        return;
    }
    const double scale = gain != 0.0 ? gain : previousGain;
    const bool fadeIn = gain != 0.0 && previousGain == 0.0;
    const bool fadeOut = gain == 0.0;
    const double last = double(std::max(frames - 1, 1));
    for (int32_t c = 0; c < channelCount; ++c) {
        const double* source = input[c];
        double* target = output[c];
        for (int32_t i = 0; i < frames; ++i) {
            double value = scale == 1.0 ? source[i] : source[i] * scale;
            if (fadeIn)
                value *= double(i) / last;
            else if (fadeOut)
                value *= double(frames - 1 - i) / last;
            target[i] = value;
        }
    }
}

void TFileRenderingPlugin::applyMonitorGain(TAudioQueueBlock& block, int32_t frames)
{
    if (!m_monitorGain)
        return;
    const double gain = m_monitorGain->mute.load() ? 0.0 : m_monitorGain->gain.load();
    ApplyMonitorGain(block.inputChannels, block.writeChannels(), m_inputChannels, frames, gain, m_previousGain);
    m_previousGain = gain;
}

TAudioQueueResult TFileRenderingPlugin::ap_process(TAudioQueueBlock& block)
{
    const int32_t n = block.blockFrames;
    if (n == 0)
        return kStopped;
    m_produced += n;

    int32_t offset = 0;
    int32_t count = n;
    if (block.passFlag()) {
        if (m_latencyFetched == 0) {
            IAudioQueue* queue = owner();
            m_latencySkip = std::max(0, m_latencySkip + (queue ? queue->positionOffset() : 0));
            m_latencyFetched = 1;
        }
        if (m_latencySkip >= n) {
            m_latencySkip -= n;
            count = 0;
        } else if (m_latencySkip > 0) {
            offset = m_latencySkip;
            count = n - m_latencySkip;
            m_latencySkip = 0;
        }
    } else {
        m_latencySkip -= n;
        count = 0;
    }

    if (count > 0) {
        m_view.clear();
        if (m_routing.isEmpty()) {
            for (int32_t c = 0; c < m_outputChannels; ++c)
                m_view.append(block.inputChannels[c] + offset);
        } else {
            for (int32_t i = 0; i < m_routing.size(); ++i)
                m_view.append(block.inputChannels[m_routing[i]] + offset);
        }
        if (m_wavescope)
            m_wavescope->feed(m_view.data(), m_view.size(), count);
        if (!writeToTasks(m_view.data(), m_view.size(), count)) {
            setLastResult(ToCode(EAudioEngineError::PushFailed));
            return kWriteFailed;
        }
    }
    applyMonitorGain(block, n);
    return n;
}

int32_t TFileRenderingPlugin::processRest(TAudioQueueBlock& block)
{
    const int32_t n = block.blockFrames;
    TSourcePluginToRenderAudioObject* source = RenderSourceOfJob(m_job ? m_job->sourceJob : nullptr);
    AAudioInputStreamer<double>* streamer = source ? source->streamer() : nullptr;
    const int32_t outputs = std::max(m_outputChannels, 1);
    if (streamer) {
        const int32_t sourceChannels = std::max(source->inputChannels(), 1);
        TSampleBuffer<double> scratch(sourceChannels, n);
        int64_t position = -1;
        const int32_t read = std::max(0, streamer->read(scratch.channelPointers(), 0, n, position, TStreamerReadOptions()));
        ClearChannelSamplesDouble(sourceChannels, scratch.channelPointers(), read, n - read);
        for (std::unique_ptr<IFileOutputTask>& task : m_tasks) {
            if (task->keepsFrameCounter())
                task->addFrames(read);
        }
        double* const* output = block.inputChannels;
        for (int32_t j = 0; j < sourceChannels; ++j) {
            const double* from = scratch.channel(j);
            CopyOrMixChannelSamples(1.0, 1, &from, 0, n, output + std::min(j, outputs - 1), 0);
        }
    }
    if (!writeToTasks(block.inputChannels, outputs, n)) {
        setLastResult(ToCode(EAudioEngineError::PushFailed));
        return kWriteFailed;
    }
    applyMonitorGain(block, n);
    return n;
}

TAudioQueueResult TFileRenderingPlugin::ap_processFinal(TAudioQueueBlock& block)
{
    const int32_t n = block.blockFrames;
    if (n == 0)
        return kStopped;
    if (m_job == nullptr || !m_job->mixInSource)
        return n;
    TSourcePluginToRenderAudioObject* source = RenderSourceOfJob(m_job->sourceJob);
    const int64_t ahead = source ? source->produced() - m_produced : 0;
    const double speed = m_speed.speed;
    const int64_t m = ahead > 0 && speed > 0 ? std::min<int64_t>(int64_t(double(ahead) * speed), n) : 0;
    if (m <= 0)
        return processRest(block); // a share that rounds to nothing would never shrink

    const int32_t direct = int32_t(m);
    block.blockFrames = direct;
    int32_t result = ap_process(block).code;
    block.blockFrames = n;
    if (result < 0 || direct == n)
        return result;
    const int32_t left = n - direct;
    const int32_t channels = std::max(m_inputChannels, 1);
    TAudioQueueBlock rest(block.sampleRate, left, channels, EBlockBufferMode::InPlace);
    rest.copyPassState(block);
    (void)rest.setFrames(left);
    rest.blockFrames = left;
    CopyChannelSamplesDouble(channels, block.inputChannels, direct, left, rest.inputChannels, 0);
    return ap_processFinal(rest);
}

TAudioQueueResult TFileRenderingPlugin::ap_finalizeProcessingPass(const TPassOutput*)
{
    const bool anyFinalPass =
        std::any_of(m_tasks.begin(), m_tasks.end(), [](const auto& task) { return task->needsFinalPass(); });
    if (!anyFinalPass)
        return 0;
    TProgressObserver observer(m_job ? m_job->controller : nullptr);
    bool failed = false;
    for (std::unique_ptr<IFileOutputTask>& task : m_tasks) {
        try {
            if (task->needsFinalPass() && !task->runFinalPass(observer))
                failed = true;
        } catch (...) {
            failed = true;
        }
    }
    return failed ? ToCode(EAudioEngineError::PushFailed) : 0;
}

QList<TRenderMarker> TFileRenderingPlugin::MarkersForFile(QList<TRenderMarker> markers, TFrameRange range,
                                                          bool cdTitles, double speed, int32_t outputRate,
                                                          int32_t documentRate)
{
    QList<TRenderMarker> cut;
    for (const TRenderMarker& marker : markers) {
        if (marker.position >= range.first && marker.position <= range.second + 1) {
            TRenderMarker moved = marker;
            moved.position -= range.first;
            cut.append(moved);
        }
    }
    std::stable_sort(cut.begin(), cut.end(),
                     [](const TRenderMarker& a, const TRenderMarker& b) { return a.position < b.position; });
    if (cdTitles && !cut.isEmpty()) {
        int64_t firstStart = -1;
        int64_t lastEnd = -1;
        for (const TRenderMarker& marker : cut) {
            if (marker.type == kMarkerTitleStart && firstStart < 0)
                firstStart = marker.position;
            if (marker.type == kMarkerTitleEnd)
                lastEnd = marker.position;
        }
        for (TRenderMarker& marker : cut) {
            if (marker.type == kMarkerTitleSplice && (firstStart < 0 || marker.position < firstStart)) {
                marker.type = kMarkerTitleStart;
                break;
            }
        }
        for (int32_t i = int32_t(cut.size()) - 1; i >= 0; --i) {
            TRenderMarker& marker = cut[i];
            if (marker.type == kMarkerTitleSplice && marker.position > lastEnd) {
                marker.type = kMarkerTitleEnd;
                break;
            }
        }
    }
    for (TRenderMarker& marker : cut) {
        if (speed > 0.0 && speed != 1.0)
            marker.position = int64_t(double(marker.position) / speed);
        else if (outputRate > 0 && documentRate > 0 && outputRate != documentRate)
            marker.position = marker.position * outputRate / documentRate;
    }
    return cut;
}

bool TFileRenderingPlugin::finishTasks(bool last)
{
    if (m_finished)
        return false;
    const bool keep = lastResult() == 0 && RenderingJobSucceeds(m_job);
    QStringList messages;
    int32_t successes = 0;
    const int32_t count = int32_t(m_tasks.size());
    try {
        while (!m_tasks.empty()) {
            std::unique_ptr<IFileOutputTask> task = std::move(m_tasks.front());
            m_tasks.erase(m_tasks.begin());
            if (keep) {
                IPlaybackDocument* document = m_job ? m_job->audioObject.get() : nullptr;
                const QString path = task->outputPath();
                if (m_job && m_job->cdImage && !m_job->excludeCueSheet && document
                    && document->documentType() == EDocumentType::AudioMontage && QFileInfo::exists(path)) {
                    RenderingHooks().writeCueSheet(document, path);
                }
                TFileFinalizeInfo info;
                info.time = QDateTime::currentDateTime();
                info.speed = m_speed.speed;
                info.firstSampleRate = m_speed.firstSampleRate;
                info.lastSampleRate = m_speed.lastSampleRate;
                info.metadataOptions = m_job ? m_job->metadataOptions : 0;
                if (m_job && m_job->writeMarkers && document) {
                    const int32_t documentRate = document->audioFormat().sampleRate;
                    info.markers = MarkersForFile(
                        RenderingHooks().extractRangeMarkers(document, m_job->range, documentRate, m_speed.speed),
                        m_job->range, m_job->cdTitles, m_speed.speed, m_speed.lastSampleRate, documentRate);
                }
                if (task->terminate(true, info, messages))
                    ++successes;
            } else {
                task->terminate(false, TFileFinalizeInfo(), messages);
            }
        }
    } catch (...) {
        qCWarning(LogAudioQueue, "TFileRenderingPlugin: an output task failed to finish");
        deleteTasks();
    }
    const bool success = keep && count > 0 && successes == count;
    if (last && m_endMessage) {
        TMessOnEndOfBackgroundQueue* message = m_endMessage.release();
        message->files = messages;
        notifyOwner(int32_t(EOwnerCode::GiveSharedRecord), &message->result);
        if (m_job)
            message->controller = std::move(m_job->taskController);
        message->job = m_job;
        message->success = success;
        if (m_job && m_job->elementSlot == this)
            m_job->elementSlot = nullptr;
        PostMainThreadTaskMessage(message, 1);
    }
    m_finished = 1;
    return success;
}

TAudioQueueResult TFileRenderingPlugin::ap_afterProcessingPass(bool lastPass, bool failed)
{
    if (failed)
        return 0;
    if (m_job && m_job->passCount != 0 && m_job->edgeCopy && !lastPass) {
        ++m_passCount; // the tasks stay open for the next pass
        return 0;
    }
    if (finishTasks(lastPass)) {
        ++m_passCount;
        return 0;
    }
    return ToCode(EAudioEngineError::PushFailed);
}

TAny TFileRenderingPlugin::ap_handleEvent(const TAny& event)
{
    if (IWavescopeLite* const* wavescope = event.get<IWavescopeLite*>())
        m_wavescope = *wavescope;
    return {};
}

int32_t TFileRenderingPlugin::ap_getPassCount(int32_t)
{
    return m_job ? std::max(m_job->passCount, 1) : 1;
}

// Changing the chain of a running queue: rearrangement (every element
// reconnects to what the one before it delivers, a new element may join),
// and pushing frames through the rest of a creator-driven chain.

#include "source/audio_engine/ae_audio_queue.h"

#include "foundation/logging/log_categories.h"
#include "source/audio_engine/ae_playback_queue_thread.h"
#include "source/audio_engine/audio_engine_error.h"
#include "source/audio_engine/hooks/device_hooks.h"
#include "source/audio_engine/hooks/master_section_state.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <algorithm>

namespace {

constexpr int32_t kWalkBlockSize = 4096;
constexpr int32_t kPushChannels = 6;

void LogRearrangeFatal(int line)
{
    qCWarning(LogAudioQueue).noquote() << "Fatal"
                                       << QStringLiteral("%1 (%2)").arg(QLatin1StringView("ae_audio_queue")).arg(line);
}

bool IsPlaybackEnd(const TPluginReference* reference)
{
    return DescriptorNamed(reference->descriptor, kPlaybackOutputName)
        || DescriptorNamed(reference->descriptor, kPlaybackSourceName);
}

QByteArray SpeakerText(const TSpeakerMap::Ptr& map)
{
    QByteArray text;
    if (!map)
        return text;
    for (ESpeaker speaker : *map) {
        if (!text.isEmpty())
            text += ' ';
        text += QByteArray::number(int(speaker));
    }
    return text;
}

} // namespace

TRearrangeResult TAudioQueueThread::rearrangeQueue(const TElementInsertion* insertion)
{
    TScopedQueueCommand command(m_handshake);
    TRearrangeResult result;
    bool restart = false;
    if (!rearrangeWalk(1, insertion, result, restart)) {
        // Once more without the element that could not join.
        result = TRearrangeResult();
        if (!rearrangeWalk(2, nullptr, result, restart))
            result.succeeded = false;
    }
    if (restart)
        restartAfterRearrangement();
    emit signalMonitorNeedsUpdate();
    return result;
}

bool TAudioQueueThread::rearrangeWalk(int32_t pass, const TElementInsertion* insertion, TRearrangeResult& result,
                                      bool& restart)
{
    qCInfo(LogAudioQueue, "Rearrange; pass #%d", pass);
    try {
        TPluginReference* inserted = insertion ? createElementForInsertion(*insertion, nullptr) : nullptr;
        if (m_elements.isEmpty()) {
            result.succeeded = true;
            return true;
        }
        TPluginReference* first = m_elements.firstActive().reference;
        first->send(EPluginOpcode::RefreshSourceFormat);
        TInsertionRequest request;
        request.maxBlockSize = kWalkBlockSize;
        request.sampleRate = first->send(EPluginOpcode::GetSampleRate);
        if (request.sampleRate == 0)
            request.sampleRate = 44100;
        request.channelCount = first->send(EPluginOpcode::GetOutputChannels);
        if (request.channelCount == 0)
            request.channelCount = 2;
        first->send(EPluginOpcode::GetSpeakerMap, &request.speakerMap);
        if (!request.speakerMap || request.speakerMap->isEmpty())
            request.speakerMap = StereoSpeakerMap();
        qCInfo(LogSampleRate, "rearrangeQueue start: %d Hz", request.sampleRate);
        const int32_t startRate = request.sampleRate;
        // A master section that does not play keeps its stages from changing the rate.
        const bool holdRate = isLivePlaybackQueue() && !IsMasterSectionPlaybackOn();
        bool reported = false;

        for (int32_t i = 0; i < m_elements.size(); ++i) {
            TPluginReference* reference = m_elements[i].reference;
            const QByteArray name = DescriptorName(reference->descriptor).toUtf8();
            if (reference->isBypassed()) {
                qCInfo(LogAudioQueue, "Rearrange Hardwired Bypass: %s", name.constData());
                continue;
            }
            qCInfo(LogAudioQueue, "Rearrange Stage: %s %d hz %d ch (%s)", name.constData(), request.sampleRate,
                   request.channelCount, SpeakerText(request.speakerMap).constData());
            const bool isNew = reference == inserted;
            const TInsertionRequest before = request;
            int32_t code = 0;
            try {
                code = reference->send(isNew ? EPluginOpcode::InsertInQueue : EPluginOpcode::ReconnectInQueue, &request);
            } catch (...) {
                LogRearrangeFatal(isNew ? 2287 : 2327);
                code = ToCode(EAudioEngineError::PluginException);
            }
            const int32_t stageKind = m_elements[i].stageKind;
            if (holdRate && stageKind >= 1 && stageKind <= 5)
                request.sampleRate = startRate;
            if (code == 0)
                continue;
            if (isNew) {
                if (code == ToCode(EAudioEngineError::UnsupportedInputLayout)) {
                    // A notice: the element stays, bypassed, and the chain keeps the format it had.
                    reference->send(EPluginOpcode::SetBypass, nullptr, 1);
                    request = before;
                    report(code, reference, before.sampleRate, before.channelCount);
                    reported = true;
                    continue;
                }
                const TPluginDescriptorHandle descriptor = reference->descriptor;
                m_elements.remove(reference);
                onElementRemoved(reference);
                reference->send(EPluginOpcode::Release);
                throw TAudioEngineError(code, descriptor);
            }
            if (!IsPlaybackEnd(reference))
                reference->send(EPluginOpcode::SetBypass, nullptr, 1);
            report(code, reference, request.sampleRate, request.channelCount);
            reported = true;
            restart = true;
            if (code == ToCode(EAudioEngineError::SampleRateChangeNeeded))
                break;
        }

        if (isLivePlaybackQueue()) {
            if (QObject* masterSection = MasterSectionEventTarget())
                PostEventToObject(masterSection, QueueChangedEventType());
        }
        result.sampleRateChanged = request.sampleRate != startRate;
        updateLatencies();
        if (inserted && status() > kQueueSuspended && !inserted->isBypassed()) {
            const int32_t code = inserted->send(EPluginOpcode::PrepareProcessingPass, &m_context);
            if (code != 0) {
                if (!IsPlaybackEnd(inserted))
                    inserted->send(EPluginOpcode::SetBypass, nullptr, 1);
                report(code, inserted);
                reported = true;
            }
        }
        result.inserted = inserted ? inserted->element() : nullptr;
        result.succeeded = !reported;
        return true;
    } catch (const TAudioEngineError& error) {
        ReportAudioEngineError(queueKey(), error.descriptor, error.code);
        return false;
    }
}

void TAudioQueueThread::restartAfterRearrangement()
{
    const TAudioQueueContext copy = m_context;
    const int32_t statusBefore = status();
    suspend();
    if (statusBefore == kQueueSuspended)
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [statusBefore, copy] {
            if (statusBefore == kQueueMediaStreaming)
                AudioDeviceHooks().restartPlayback(copy);
            else
                AudioDeviceHooks().ensureLiveStreaming(copy);
        },
        Qt::QueuedConnection);
}

int32_t TAudioQueueThread::pushThrough(const TPushRequest& request)
{
    if (!isCreatorDriven() || m_error != 0)
        return 0;
    if (request.frames == 0)
        return 1;
    const int32_t rate = request.after ? request.after->send(EPluginOpcode::GetSampleRate) : 44100;
    if (request.final)
        m_streamFinal = true;
    const int32_t first = request.after ? m_elements.indexOf(request.after) + 1 : 0;
    const int32_t lastActive = m_elements.isEmpty() ? -1 : m_elements.lastActiveIndex();
    const int32_t chunkLimit = std::max(m_blockSize, 1);
    const int32_t channels = std::min(request.channelCount, kPushChannels);

    for (int32_t offset = 0; offset < request.frames;) {
        if (m_error != 0)
            return 0;
        const int32_t n = std::min(chunkLimit, request.frames - offset);
        TAudioQueueBlock block(rate, 4 * n, kPushChannels, EBlockBufferMode::InPlace);
        block.copyPassState(m_block);
        (void)block.setFrames(n);
        for (int32_t c = 0; c < channels; ++c) {
            double* target = block.inputChannels[c];
            if (request.channels)
                std::copy_n(request.channels[c] + offset, n, target);
            else
                std::fill_n(target, n, 0.0);
        }
        if (m_applyMeteredWanted.exchange(false)) {
            for (TQueueEntry& entry : m_elements)
                entry.reference->element()->applyMeteredWanted();
        }
        for (int32_t i = first; i < m_elements.size(); ++i) {
            TPluginReference* reference = m_elements[i].reference;
            if (reference->isBypassed())
                continue;
            if (!takesPart(i, EPassFilter::PushThrough))
                break;
            const bool final = m_streamFinal && i == lastActive;
            const int32_t answer = final ? reference->processFinal(block) : reference->process(block);
            if (answer == kEndOfStream || answer == 0)
                break;
            if (answer < 0) {
                m_error = ToCode(EAudioEngineError::PushFailed);
                setStatus(kQueueSuspended);
                return 0;
            }
        }
        offset += n;
    }
    return 1;
}

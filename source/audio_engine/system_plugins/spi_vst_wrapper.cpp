#include "source/audio_engine/system_plugins/spi_vst_wrapper.h"

#include "audio_types/layout_registry.h"
#include "foundation/files/crc32.h"
#include "foundation/logging/log_categories.h"
#include "foundation/tasks/task_scope.h"
#include "source/audio_engine/ae_audio_queue.h"
#include "source/audio_engine/audio_engine_error.h"
#include "source/audio_engine/audio_queue_block.h"
#include "source/audio_engine/audio_queue_context.h"
#include "source/audio_engine/audio_queue_interface.h"
#include "source/audio_engine/engine_task_scopes.h"
#include "source/audio_engine/sample_blocks.h"
#include "source/audio_engine/system_plugins/vst_opcode_pack.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QThread>

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kMaxQueueChannels = 6;
constexpr int32_t kParameterInlineValues = 100;

enum EChannelMode : int32_t {
    kAllChannels = 0,
    kMixToMono = 1,
    kLeftChannel = 2,
    kRightChannel = 3,
    kMidChannel = 4,
    kSideChannel = 5,
    kMixToStereo = 6,
    kLeftStereoMix = 7,
    kRightStereoMix = 8,
    kMidStereoMix = 9,
    kSideStereoMix = 10,
    kMixToMonoInvert = 11,
    kMidSide = 12,
};

void LogCaughtInVstWrapper(int line)
{
    qCInfo(LogVst).noquote() << QStringLiteral("%1 (%2)")
                                    .arg(QLatin1StringView("source\\audio_engine\\system_plugins\\spi_vst_wrapper"))
                                    .arg(line);
}

void Fill(double* samples, int32_t frames, double value)
{
    std::fill_n(samples, std::max(frames, 0), value);
}

uint64_t ArrangementOfMap(const TSpeakerMap::Ptr& map)
{
    const int32_t code = map && !map->isEmpty() ? LayoutFromSpeakerMap(*map) : -1;
    return code >= 0 ? ArrangementOfLayout(code) : ArrangementForChannelCount(map ? map->size() : 2);
}

int32_t BitCount(uint64_t arrangement)
{
    return int32_t(__builtin_popcountll(arrangement));
}

} // namespace

TPluginReference* MakeHostedQueueElement(const TPluginDescriptorHandle& descriptor,
                                         const TElementConstruction& construction)
{
    const auto* state = construction.pack ? dynamic_cast<const TVstOpcodePack*>(construction.pack->pack) : nullptr;
    auto* element = new TVstAudioQueueElement(descriptor, DescriptorName(descriptor), nullptr, construction.owner, state,
                                              construction.optionD, construction.channelHint, construction.elementId);
    return &element->reference();
}

TVstAudioQueueElement::TVstAudioQueueElement(const TPluginDescriptorHandle& descriptor, const QString& name,
                                             THostedInstanceHolder* holder, IAudioQueue* owner,
                                             const TVstOpcodePack* initialState, int32_t optionD, int32_t channelHint,
                                             uint64_t elementId)
    : APlugin(descriptor, owner, optionD, channelHint, elementId)
{
    m_instance = holder && *holder ? *holder : PluginHostingHooks().openPluginInstance(descriptor, name);
    if (!m_instance)
        throw TAudioEngineError(EAudioEngineError::PluginFailedToStart, descriptor);
    if (holder && !*holder)
        *holder = m_instance;
    m_vst2 = m_instance->vst2();
    m_vst3 = m_instance->vst3();
    if (m_vst2 == nullptr && m_vst3 == nullptr)
        throw TAudioEngineError(EAudioEngineError::PluginFailedToStart, descriptor);
    m_instance->registerQueueElement(this);
    m_replacing = m_vst3 || (m_vst2->flags() & (kVst2CanReplace | kVst2CanDoubleReplace)) != 0;

    THostedInstanceHolder shared = m_instance;
    m_pack = new TVstOpcodePack(descriptor, name, &shared);
    setOpcodePack(m_pack, true);
    if (m_pack->failed()) {
        m_instance->registerQueueElement(nullptr);
        throw TAudioEngineError(EAudioEngineError::PluginFailedToStart, descriptor);
    }
    if (initialState) {
        m_pack->assign(initialState->header);
        ap_setParameter(&m_pack->header);
    }
}

TVstAudioQueueElement::~TVstAudioQueueElement()
{
    if (m_instance)
        m_instance->registerQueueElement(nullptr);
}

int32_t TVstAudioQueueElement::vst3Latency()
{
    return m_vst3 ? m_vst3->latencySamples() : 0;
}

TAudioQueueResult TVstAudioQueueElement::ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount,
                                                          TSpeakerMap::Ptr& speakerMap)
{
    const int32_t offered = channelCount;
    const TSpeakerMap::Ptr inputMap = speakerMap ? speakerMap : GetSpeakerMap(DefaultLayoutForChannelCount(offered, false));
    TSpeakerMap::Ptr outputMap = channelHint() != -1 ? GetSpeakerMap(channelHint()) : inputMap;
    if (!outputMap || outputMap->isEmpty())
        outputMap = inputMap;
    int32_t pluginInputs = offered;
    m_arrangementMismatched = false;
    m_copyFirstInput = false;

    if (m_vst2) {
        TVst2Arrangement input{inputMap ? LayoutFromSpeakerMap(*inputMap) : -1, offered, inputMap};
        TVst2Arrangement output{LayoutFromSpeakerMap(*outputMap), outputMap->size(), outputMap};
        intptr_t accepted = 0;
        {
            QMutexLocker lock(&m_instance->mutex());
            accepted = m_vst2->dispatcher(kVst2SetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&input), &output, 0.0f);
        }
        m_pluginOutputs = outputMap->size();
        if (accepted == 1) {
            m_vst2->setNumInputs(offered);
            m_vst2->setNumOutputs(m_pluginOutputs);
        } else {
            // The plug-in plays on with what it has.
            m_arrangementMismatched = true;
            pluginInputs = m_vst2->numInputs();
        }
    } else {
        const uint64_t inputArrangement = ArrangementOfMap(inputMap);
        const uint64_t outputArrangement = ArrangementOfMap(outputMap);
        bool flag = false;
        if (!m_vst3->setBusArrangements(inputArrangement, outputArrangement, flag)) {
            qCInfo(LogAudioStreaming, "Input Channel Mismatch %d", offered);
            return ToCode(EAudioEngineError::UnsupportedInputLayout);
        }
        m_copyFirstInput = flag;
        m_pluginOutputs = BitCount(outputArrangement);
        speakerMap = outputMap;
        if (FindEngineScope<kPluginRestartingWithIoChange_tag>())
            setChannelHint(LayoutFromSpeakerMap(*outputMap));
    }
    m_pluginInputs = pluginInputs;
    m_downmix = m_pluginInputs == 1 && offered == 2;
    if (m_downmix)
        m_pack->setValue(kVstPackMonoFromStereo, 1);

    try {
        if (m_vst2) {
            QMutexLocker lock(&m_instance->mutex());
            m_vst2->dispatcher(kVst2SetSampleRate, 0, 0, nullptr, float(sampleRate));
        } else {
            const bool realTime = (ownerOptions() & 0xFF) != 0;
            if (!realTime && m_vst3->vendor().contains(QLatin1StringView("Waves")))
                QThread::msleep(100);
            m_vst3->setupProcessing(double(sampleRate), kMaxChunk, realTime ? 0 : 2);
            if (PluginHostingHooks().reappliesStateAfterSetup(m_vst3->classId()))
                m_vst3->setComponentState(m_pack->chunk());
        }
    } catch (...) {
        LogCaughtInVstWrapper(282);
        return ToCode(EAudioEngineError::PluginException);
    }

    const int32_t a = offered;
    const int32_t b = m_pluginInputs;
    if (a != b && ((b == 1 && !m_downmix) || (b > 1 && a != 1)))
        return ToCode(EAudioEngineError::UnsupportedInputChannels);

    m_inputSampleRate = sampleRate;
    m_outputSampleRate = sampleRate;
    m_inputChannels = a;
    m_outputChannels = std::min(m_pluginOutputs, kMaxQueueChannels);
    if (m_vst2 && (m_vst2->flags() & kVst2CanMono) != 0 && a == 1 && !m_arrangementMismatched)
        m_outputChannels = 1;
    channelCount = m_outputChannels;
    if (!speakerMap || speakerMap->size() != m_outputChannels)
        speakerMap = GetSpeakerMap(DefaultLayoutForChannelCount(m_outputChannels, false));
    return 0;
}

void TVstAudioQueueElement::prepareBuffers(int32_t blockSize)
{
    m_blockSize = std::clamp(blockSize, 1, kMaxChunk);
    m_latency = std::max(m_vst2 ? m_vst2->initialDelay() : vst3Latency(), 0);
    m_latencyToSkip = m_latency;
    m_hasLatency = m_latency > 0;
    m_processed = 0;
    m_delivered = 0;
    m_fifoFill = 0;
    // The plug-in sees at most six channels each way; further inputs are not heard.
    const int32_t inputs = std::clamp(m_inputChannels, 2, kMaxQueueChannels);
    const int32_t wide = std::max(inputs, std::min(m_outputChannels, kMaxQueueChannels));
    m_conversion.setSize(inputs, kMaxChunk);
    m_spareIn.setSize(kPluginChannels, kMaxChunk);
    m_spareOut.setSize(kPluginChannels, kMaxChunk);
    m_floatIn.setSize(kPluginChannels, kMaxChunk);
    m_floatOut.setSize(kPluginChannels, kMaxChunk);
    if (m_inputChannels < 3) {
        m_modeDelay[0].configure(1, m_latency, false);
        m_modeDelay[1].configure(1, m_latency, false);
        m_modeScratch.setSize(2, kMaxChunk);
    }
    m_dryDelay.configure(inputs, m_latency, false);
    m_dryOut.setSize(inputs, kMaxChunk);
    if (m_hasLatency) {
        m_fifo.setSize(wide, m_blockSize);
        m_tail.setSize(wide, kMaxChunk + m_blockSize);
    }
}

TAudioQueueResult TVstAudioQueueElement::ap_prepareProcessingPass(const TAudioQueueContext& context)
{
    m_offline = !context.option(EQueueOption::DeviceDriven);
    try {
        if (m_vst2) {
            QMutexLocker lock(&m_instance->mutex());
            if (m_vst2BlockSize != kMaxChunk) {
                m_vst2->dispatcher(kVst2SetBlockSize, 0, kMaxChunk, nullptr, 0.0f);
                m_vst2BlockSize = kMaxChunk;
            }
            m_instance->setSampleRateAndOffline(m_inputSampleRate, m_offline);
            m_vst2->dispatcher(kVst2MainsChanged, 0, 1, nullptr, 0.0f);
        } else {
            m_vst3->refreshProcessData();
            if (!m_vst3->setActive(true))
                return ToCode(EAudioEngineError::NotConnected);
            if (!m_vst3->setProcessing(true)) {
                m_vst3->setActive(false);
                return ToCode(EAudioEngineError::NotConnected);
            }
        }
        prepareBuffers(context.blockSize > 0 ? context.blockSize : kMaxChunk);
    } catch (...) {
        LogCaughtInVstWrapper(384);
        return ToCode(EAudioEngineError::PluginException);
    }
    return 0;
}

TAudioQueueResult TVstAudioQueueElement::ap_switchToMediaStreaming()
{
    APlugin::ap_switchToMediaStreaming();
    if (m_vst3)
        m_vst3->refreshProcessingState();
    prepareBuffers(ownerContext().blockSize > 0 ? ownerContext().blockSize : kMaxChunk);
    return 0;
}

void TVstAudioQueueElement::applyModeBefore(double* in0, double* in1, int32_t frames)
{
    double* keepA = m_modeScratch.channel(0);
    double* keepB = m_modeScratch.channel(1);
    const auto delay = [&](int32_t which, const double* source) {
        const double* from[] = {source};
        double* to[] = {which == 0 ? keepA : keepB};
        m_modeDelay[which].process(from, to, 0, frames);
    };
    switch (optionD()) {
    case kLeftChannel:
        delay(0, in1);
        Fill(in1, frames, kSilencedInput);
        break;
    case kRightChannel:
        delay(0, in0);
        Fill(in0, frames, kSilencedInput);
        break;
    case kMidChannel:
    case kSideChannel:
    case kMidStereoMix:
    case kSideStereoMix:
    case kMidSide:
        for (int32_t i = 0; i < frames; ++i) {
            const double mid = (in0[i] + in1[i]) * 0.5;
            const double side = (in0[i] - in1[i]) * 0.5;
            in0[i] = mid;
            in1[i] = side;
        }
        if (optionD() == kMidChannel) {
            delay(0, in1);
            Fill(in1, frames, kSilencedInput);
        } else if (optionD() == kSideChannel) {
            delay(0, in0);
            Fill(in0, frames, kSilencedInput);
        } else if (optionD() == kMidStereoMix) {
            delay(0, in0);
            std::copy_n(in0, frames, in1);
        } else if (optionD() == kSideStereoMix) {
            delay(0, in1);
            std::copy_n(in1, frames, in0);
        }
        break;
    case kLeftStereoMix:
        delay(0, in1);
        delay(1, in0);
        std::copy_n(in0, frames, in1);
        break;
    case kRightStereoMix:
        delay(0, in0);
        delay(1, in1);
        std::copy_n(in1, frames, in0);
        break;
    default:
        break;
    }
}

void TVstAudioQueueElement::applyModeAfter(double* out0, double* out1, const double* const* dry, int32_t frames)
{
    const double* keptA = m_modeScratch.channel(0);
    const double* keptB = m_modeScratch.channel(1);
    switch (optionD()) {
    case kLeftChannel:
        std::copy_n(keptA, frames, out1);
        break;
    case kRightChannel:
        std::copy_n(keptA, frames, out0);
        break;
    case kMidChannel:
        for (int32_t i = 0; i < frames; ++i) {
            const double mid = out0[i];
            out0[i] = mid + keptA[i];
            out1[i] = mid - keptA[i];
        }
        break;
    case kSideChannel:
        for (int32_t i = 0; i < frames; ++i) {
            const double side = out1[i];
            out0[i] = keptA[i] + side;
            out1[i] = keptA[i] - side;
        }
        break;
    case kLeftStereoMix:
        for (int32_t i = 0; i < frames; ++i)
            out1[i] += keptA[i] - keptB[i];
        break;
    case kRightStereoMix:
        for (int32_t i = 0; i < frames; ++i)
            out0[i] += keptA[i] - keptB[i];
        break;
    case kMidStereoMix:
    case kSideStereoMix:
        for (int32_t i = 0; i < frames; ++i) {
            out0[i] += -keptA[i] + dry[0][i];
            out1[i] += -keptA[i] + dry[1][i];
        }
        break;
    case kMidSide:
        for (int32_t i = 0; i < frames; ++i) {
            const double mid = out0[i];
            const double side = out1[i];
            out0[i] = mid + side;
            out1[i] = mid - side;
        }
        break;
    default:
        break;
    }
}

void TVstAudioQueueElement::callPlugin(double* const* inputs, double* const* outputs, int32_t frames)
{
    if (m_vst3) {
        m_vst3->process(inputs, outputs, frames);
        return;
    }
    QMutexLocker lock(&m_instance->mutex());
    const int32_t flags = m_vst2->flags();
    if ((flags & kVst2CanDoubleReplace) != 0) {
        m_vst2->processDoubleReplacing(inputs, outputs, frames);
        return;
    }
    float* const* floatIn = m_floatIn.channelPointers();
    float* const* floatOut = m_floatOut.channelPointers();
    for (int32_t c = 0; c < kPluginChannels; ++c) {
        for (int32_t i = 0; i < frames; ++i)
            floatIn[c][i] = float(inputs[c][i]);
        // An accumulating plug-in adds to what its outputs hold: nothing.
        std::fill_n(floatOut[c], frames, 0.0f);
    }
    if (m_replacing)
        m_vst2->processReplacing(floatIn, floatOut, frames);
    else
        m_vst2->processAccumulating(floatIn, floatOut, frames);
    for (int32_t c = 0; c < kPluginChannels; ++c) {
        for (int32_t i = 0; i < frames; ++i)
            outputs[c][i] = double(floatOut[c][i]);
    }
}

void TVstAudioQueueElement::runPlugin(const double* const* input, double* const* output, int32_t frames)
{
    const int32_t queueInputs = std::min(m_inputChannels, kMaxQueueChannels);
    const int32_t queueOutputs = m_outputChannels;
    const int32_t wide = std::max(queueInputs, queueOutputs);
    double* inputs[kPluginChannels];
    double* outputs[kPluginChannels];
    for (int32_t c = 0; c < kPluginChannels; ++c) {
        inputs[c] = m_spareIn.channel(c);
        std::fill_n(inputs[c], frames, 0.0);
        outputs[c] = m_spareOut.channel(c);
    }
    double* const* conversion = m_conversion.channelPointers();
    const int32_t kept = std::min(queueInputs, m_conversion.channelCount());
    CopyChannelSamplesDouble(kept, input, 0, frames, conversion, 0);
    if (m_downmix) {
        double* mix = m_spareIn.channel(0);
        for (int32_t i = 0; i < frames; ++i)
            mix[i] = (input[0][i] + input[1][i]) * 0.5;
    } else {
        for (int32_t c = 0; c < wide && c < kPluginChannels; ++c) {
            if (c < kept)
                inputs[c] = conversion[c];
            else if (queueInputs == 2)
                std::copy_n(conversion[c % 2], frames, inputs[c]);
        }
    }
    if (queueInputs == 1 || m_copyFirstInput)
        std::copy_n(inputs[0], frames, inputs[1]);

    // Every chunk's input enters the dry delay; its output is the dry signal
    // of bypass monitoring, crossfades and the stereo mixes.
    const double* dryInput[kMaxQueueChannels];
    for (int32_t c = 0; c < m_dryOut.channelCount(); ++c)
        dryInput[c] = input[c % std::max(queueInputs, 1)];
    m_dryDelay.process(dryInput, m_dryOut.channelPointers(), 0, frames);
    const double* const* dry = m_dryOut.channelPointers();

    const bool modes = optionD() != kAllChannels && queueInputs == 2;
    if (modes)
        applyModeBefore(inputs[0], inputs[1], frames);

    const bool monitoring = optionA();
    if (!monitoring) {
        for (int32_t c = 0; c < queueOutputs; ++c)
            outputs[c] = output[c];
    }
    callPlugin(inputs, outputs, frames);
    m_processed += frames;

    if (modes)
        applyModeAfter(outputs[0], outputs[1], dry, frames);

    if (monitoring) {
        // The plug-in processed into scratch; the dry signal plays.
        const bool subtract = optionC() == 1;
        for (int32_t c = 0; c < queueOutputs; ++c) {
            const double* from = dry[c % std::max(queueInputs, 1)];
            for (int32_t i = 0; i < frames; ++i)
                output[c][i] = subtract ? from[i] - outputs[c][i] : from[i];
        }
    } else if (m_hasCrossfade) {
        for (int32_t i = 0; i < frames; ++i) {
            const int32_t frame = m_crossfade.current + i;
            double x = 1.0;
            if (frame < m_crossfade.start)
                x = 0.0;
            else if (frame < m_crossfade.start + m_crossfade.length)
                x = double(frame - m_crossfade.start) / double(m_crossfade.length);
            for (int32_t c = 0; c < queueOutputs; ++c) {
                const double from = dry[c % std::max(queueInputs, 1)][i];
                output[c][i] = (1.0 - x) * from + x * output[c][i];
            }
        }
        m_crossfade.current += frames;
        m_crossfade.remaining = std::max(0, m_crossfade.start + m_crossfade.length - m_crossfade.current);
        if (m_crossfade.remaining == 0)
            m_hasCrossfade = false;
    }
}

int32_t TVstAudioQueueElement::processFrames(double* const* channels, int32_t n)
{
    const int32_t wide = std::min(std::max(m_inputChannels, m_outputChannels), kMaxQueueChannels);
    int32_t produced = 0;
    for (int32_t offset = 0; offset < n;) {
        const int32_t chunk = std::min(kMaxChunk, n - offset);
        double* view[kMaxQueueChannels];
        for (int32_t c = 0; c < wide && c < kMaxQueueChannels; ++c)
            view[c] = channels[c] + offset;
        if (!m_hasLatency) {
            runPlugin(view, view, chunk);
            produced += chunk;
        } else {
            for (int32_t taken = 0; taken < chunk;) {
                const int32_t run = std::min(m_blockSize - m_fifoFill, chunk - taken);
                CopyChannelSamplesDouble(wide, view, taken, run, m_fifo.channelPointers(), m_fifoFill);
                m_fifoFill += run;
                taken += run;
                if (m_fifoFill < m_blockSize)
                    continue;
                if (m_tail.length() < produced + m_blockSize)
                    m_tail.setSize(m_tail.channelCount(), produced + m_blockSize + kMaxChunk);
                double* out[kMaxQueueChannels];
                for (int32_t c = 0; c < wide && c < kMaxQueueChannels; ++c)
                    out[c] = m_tail.channel(c) + produced;
                runPlugin(m_fifo.channelPointers(), out, m_blockSize);
                produced += m_blockSize;
                m_fifoFill = 0;
            }
        }
        offset += chunk;
    }
    if (m_hasLatency)
        CopyChannelSamplesDouble(m_outputChannels, m_tail.channelPointers(), 0, produced, channels, 0);

    if (m_latencyToSkip > 0) {
        if (m_latencyToSkip >= produced) {
            m_latencyToSkip -= produced;
            produced = 0;
        } else {
            MoveChannelSamplesDouble(m_outputChannels, channels, m_latencyToSkip, produced - m_latencyToSkip, 0);
            produced -= m_latencyToSkip;
            m_latencyToSkip = 0;
        }
    }
    return produced;
}

TAudioQueueResult TVstAudioQueueElement::ap_process(TAudioQueueBlock& block)
{
    const int32_t n = block.blockFrames;
    if (block.crossfadeLength > 0) {
        m_crossfade = TCrossfade{block.crossfadeStart, block.crossfadeLength, 0, block.crossfadeLength};
        m_hasCrossfade = true;
    }
    const int32_t wide = std::max(m_inputChannels, m_outputChannels);
    if (block.capacityFrames < n + kMaxChunk || block.channels < wide)
        (void)block.resize(std::max(block.capacityFrames, n + kMaxChunk), wide);
    double* const* channels = block.inputChannels;
    if (m_inputChannels == 1 && block.channels >= 2)
        std::copy_n(channels[0], n, channels[1]);

    const int32_t produced = processFrames(channels, n);
    if (block.outputChannels && block.outputChannels != block.inputChannels)
        CopyChannelSamplesDouble(m_outputChannels, channels, 0, produced, block.outputChannels, 0);
    m_delivered += produced;
    if (produced > 0 && block.isAudible() && block.live == 0 && (block.passValue & 7) != 0) {
        // The plug-in's delay moves the positions the block reports.
        const int64_t g = m_processed + block.passMark - m_delivered;
        block.passMark = 0;
        if (block.endPosition >= 0)
            block.endPosition = std::max<int64_t>(0, block.endPosition - g);
        if (block.resetFlag && block.position >= 0)
            block.position = std::max<int64_t>(0, block.position - g);
    }
    (void)block.setFrames(produced);
    return produced;
}

bool TVstAudioQueueElement::emitSilence(int32_t frames, int64_t due)
{
    const int32_t wide = std::max(std::max(m_inputChannels, m_outputChannels), 1);
    bool emitted = false;
    for (int32_t done = 0; done < frames && due > 0;) {
        const int32_t chunk = std::min(kMaxChunk, frames - done);
        m_flush.setSize(wide, chunk + kMaxChunk + m_blockSize);
        ClearChannelSamplesDouble(wide, m_flush.channelPointers(), 0, chunk);
        const int32_t produced = processFrames(m_flush.channelPointers(), chunk);
        const int32_t count = int32_t(std::min<int64_t>(produced, due));
        if (count > 0) {
            TPushRequest request;
            request.channels = m_flush.channelPointers();
            request.frames = count;
            request.channelCount = m_outputChannels;
            request.after = &reference();
            notifyOwner(int32_t(EOwnerCode::PushThrough), &request);
            due -= count;
            m_delivered += count;
            emitted = true;
        }
        done += chunk;
    }
    return emitted;
}

TAudioQueueResult TVstAudioQueueElement::ap_finalizeProcessingPass(const TPassOutput*)
{
    try {
        const TAudioQueueContext& context = ownerContext();
        if (context.option(EQueueOption::CreatorDriven)) {
            int32_t tail = 0;
            if (m_vst2) {
                QMutexLocker lock(&m_instance->mutex());
                tail = int32_t(m_vst2->dispatcher(kVst2GetTailSize, 0, 0, nullptr, 0.0f));
            } else {
                tail = m_vst3->tailSamples();
            }
            if (tail > 1 && context.extraByte == 1)
                emitSilence(tail, tail);
        }
        if (m_hasLatency) {
            const int64_t covered = m_processed + m_blockSize + m_fifoFill + m_latency - 1;
            const int64_t flush = covered / m_blockSize * m_blockSize - m_processed;
            const int64_t due = m_fifoFill + std::min<int64_t>(m_processed, m_latency);
            if (flush > 0) {
                try {
                    emitSilence(int32_t(flush), due);
                } catch (...) {
                    // The suspension follows all the same.
                }
            }
        }
        suspend();
    } catch (...) {
        LogCaughtInVstWrapper(568);
        return ToCode(EAudioEngineError::PluginException);
    }
    return 0;
}

void TVstAudioQueueElement::suspend()
{
    if (m_vst2) {
        QMutexLocker lock(&m_instance->mutex());
        m_instance->setSampleRateAndOffline(m_inputSampleRate, m_offline);
        m_vst2->dispatcher(kVst2MainsChanged, 0, 0, nullptr, 0.0f);
    } else if (m_vst3) {
        m_vst3->setProcessing(false);
        m_vst3->setActive(false);
    }
    m_hasCrossfade = false;
}

TAudioQueueResult TVstAudioQueueElement::ap_afterProcessingPass(bool, bool)
{
    suspend();
    return 0;
}

TAudioQueueResult TVstAudioQueueElement::ap_removedFromQueue()
{
    suspend();
    return 0;
}

void TVstAudioQueueElement::ap_setParameter(TOpcodePackHeader* header)
{
    auto* pack = header ? dynamic_cast<TVstOpcodePack*>(header->pack) : nullptr;
    if (pack == nullptr)
        return;
    QMutexLocker options(&optionLock());
    if (pack->usesChunks()) {
        if (m_vst3) {
            m_vst3->setComponentState(pack->chunk());
            m_vst3->setControllerState(pack->controllerState());
            return;
        }
        QMutexLocker lock(&m_instance->mutex());
        const QByteArray& chunk = pack->chunk();
        qCInfo(LogVst, "will call plugin effSetChunk with size: %d (checksum: %08X)", int(chunk.size()),
               unsigned(Crc32(chunk.constData(), chunk.size())));
        const bool bank = PluginHostingHooks().isOnBankList(m_vst2->uniqueId()) && pack->bankCode() != 0;
        m_vst2->dispatcher(kVst2SetChunk, bank ? 0 : 1, intptr_t(chunk.size()), const_cast<char*>(chunk.constData()),
                           0.0f);
        if (auto* scope = static_cast<TFlagTaskScope*>(FindEngineScope<kPluginStateModified_tag>()))
            scope->flag = true;
        if (pack->bankCode() > 0)
            m_vst2->dispatcher(kVst2SetProgram, 0, pack->bankCode() - 1, nullptr, 0.0f);
        return;
    }
    if (m_vst2) {
        QMutexLocker lock(&m_instance->mutex());
        const QList<float>& values = pack->parameterValues();
        const int32_t count = std::min(int32_t(values.size()), m_vst2->numParameters());
        for (int32_t i = 0; i < count; ++i)
            m_vst2->setParameter(i, values[i]);
    }
}

void TVstAudioQueueElement::ap_getParameter(TOpcodePackHeader* header)
{
    auto* pack = header ? dynamic_cast<TVstOpcodePack*>(header->pack) : nullptr;
    if (pack == nullptr)
        return;
    QMutexLocker options(&optionLock());
    if (pack->usesChunks()) {
        qCInfo(LogVst, "will call fetchState from TVstAudioQueueElement::ap_getParameter (%s)",
               qUtf8Printable(DescriptorName(descriptor())));
        if (m_vst3) {
            m_vst3->flushParameterChanges();
            pack->setChunk(m_vst3->componentState());
            pack->setControllerState(m_vst3->controllerState());
        } else {
            QByteArray chunk;
            int32_t bankCode = 0;
            if (FetchVst2Chunk(*m_instance, chunk, bankCode)) {
                pack->setBankCode(bankCode);
                pack->setChunk(chunk);
            }
        }
    } else if (m_vst2) {
        QMutexLocker lock(&m_instance->mutex());
        QList<float> values;
        values.reserve(std::max(m_vst2->numParameters(), kParameterInlineValues));
        for (int32_t i = 0; i < m_vst2->numParameters(); ++i)
            values.append(m_vst2->parameter(i));
        pack->setParameterValues(values);
    }
    pack->setName(m_vst2 ? m_vst2->effectName() : QString());
    if (pack != m_pack)
        m_pack->assign(pack->header);
}

void TVstAudioQueueElement::ap_setStreamTiming(int32_t latencyAfter, double speedRatio)
{
    if (m_vst3)
        m_vst3->setStreamTiming(latencyAfter, speedRatio);
}

int32_t TVstAudioQueueElement::ap_getLatency()
{
    return m_vst2 ? m_vst2->initialDelay() : vst3Latency();
}

void TVstAudioQueueElement::ap_clearPluginBypass()
{
    if (m_vst3)
        m_vst3->clearPluginBypass();
}

TEditLink TVstAudioQueueElement::ap_getControllerLink()
{
    if (m_kitProvider)
        return m_kitProvider();
    if (!m_instance)
        return {nullptr, false};
    m_kit = std::make_unique<TMasterSectionVstVstPresetKit>();
    PluginHostingHooks().fillPresetKitRecord(*m_kit, 0, *m_instance);
    return {m_kit.get(), true};
}

TEditLink TVstAudioQueueElement::ap_getActiveEditLink()
{
    if (m_kitProvider)
        return m_kitProvider();
    if (!m_instance || !m_kit)
        return {nullptr, false};
    return {m_kit.get(), true};
}

#include "source/audio_process/master_section_plugin_processor.h"

#include "source/audio_engine/ae_abstract_plugin.h"
#include "source/audio_engine/audio_queue_block.h"
#include "source/audio_engine/opcode_pack.h"

#include <algorithm>
#include <cstring>

TMasterSectionPluginProcessor::TMasterSectionPluginProcessor(APlugin& element, AOpcodePack* pack,
                                                             int32_t channelCount, int32_t outputChannelCount,
                                                             int32_t sampleRate)
    : m_element(element)
    , m_pack(pack)
    , m_channels(std::max(channelCount, 0))
    , m_outputChannels(std::max(outputChannelCount, 0))
    , m_sampleRate(sampleRate)
{
}

TMasterSectionPluginProcessor::~TMasterSectionPluginProcessor()
{
    close(!m_closed);
}

bool TMasterSectionPluginProcessor::startPassIfNeeded()
{
    if (m_closed)
        return false;
    if (m_passOpen)
        return true;
    if (!m_inserted) {
        if (m_pack && m_pack != m_element.opcodePack())
            m_element.ap_setParameter(&m_pack->header);
        TInsertionRequest request;
        request.maxBlockSize = kProcessBlockFrames;
        request.sampleRate = m_sampleRate;
        request.channelCount = m_channels;
        if (m_element.dispatch(int32_t(EPluginOpcode::InsertInQueue), &request, 0, nullptr) != 0)
            return false;
        m_inserted = true;
        m_passCount = m_element.ap_getPassCount(-1);
        m_lastPass = std::max(m_passCount, 1) - 1;
    }
    if (m_element.dispatch(int32_t(EPluginOpcode::PrepareProcessingPass), nullptr, m_pass, nullptr) != 0)
        return false;
    m_passOpen = true;
    ++m_passesRun;
    return true;
}

EProcessResult TMasterSectionPluginProcessor::endPass()
{
    const bool last = m_pass >= m_lastPass;
    m_tail.setSize(m_outputChannels, 0);
    m_tailDelivered = 0;
    auto keep = [this, last](double* const* channels, int32_t frames, int32_t channelCount) {
        if (!last || !channels || frames <= 0)
            return;
        const int32_t at = m_tail.length();
        m_tail.setSize(m_outputChannels, at + frames);
        for (int32_t c = 0; c < m_outputChannels; ++c) {
            double* out = m_tail.channel(c) + at;
            if (c < channelCount && channels[c])
                std::memcpy(out, channels[c], sizeof(double) * size_t(frames));
            else
                std::fill_n(out, frames, 0.0);
        }
    };
    const TPassOutput output(keep);
    const int32_t finalized = m_element.ap_finalizeProcessingPass(&output).code;
    const uint8_t failedFlag = finalized != 0 ? 1 : 0;
    m_element.dispatch(int32_t(EPluginOpcode::AfterProcessingPass), const_cast<uint8_t*>(&failedFlag),
                       last ? 1 : 0, nullptr);
    m_passOpen = false;
    if (finalized != 0) {
        close(true);
        return kFailed;
    }
    if (last) {
        close(false);
        return kFinished;
    }
    if (m_element.ap_canSkipRemainingPasses())
        m_lastPass = m_pass + 1;
    ++m_pass;
    return kNextPass;
}

void TMasterSectionPluginProcessor::close(bool failed)
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_passOpen) {
        const uint8_t failedFlag = failed ? 1 : 0;
        m_element.dispatch(int32_t(EPluginOpcode::AfterProcessingPass), const_cast<uint8_t*>(&failedFlag), 1,
                           nullptr);
        m_passOpen = false;
    }
    if (m_inserted)
        m_element.dispatch(int32_t(EPluginOpcode::RemovedFromQueue), nullptr, 0, nullptr);
}

EProcessResult TMasterSectionPluginProcessor::deliverTail(TSampleBuffer<double>& output)
{
    const int32_t frames = std::min(m_tail.length() - m_tailDelivered, kProcessBlockFrames);
    output.setSize(m_outputChannels, std::max(frames, 0));
    for (int32_t c = 0; c < m_outputChannels && frames > 0; ++c)
        std::memcpy(output.channel(c), m_tail.channel(c) + m_tailDelivered, sizeof(double) * size_t(frames));
    m_tailDelivered += std::max(frames, 0);
    return m_tailDelivered < m_tail.length() ? kMoreOutput : kFinished;
}

EProcessResult TMasterSectionPluginProcessor::process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                                                      EProcessInput flag)
{
    if (flag == kDrain)
        return deliverTail(output);
    if (!startPassIfNeeded()) {
        close(true);
        return kFailed;
    }
    if (flag == kEndOfInput) {
        const EProcessResult result = endPass();
        if (result != kFinished)
            return result;
        return deliverTail(output);
    }
    const int32_t frames = input.frameCount;
    output.setSize(m_outputChannels, frames);
    TAudioQueueBlock block(input.channels, output.channelPointers(), frames, m_channels, m_sampleRate);
    const int32_t result = m_element.ap_process(block).code;
    // Only the last pass delivers; the others measure or simulate.
    const bool delivers = m_pass >= m_lastPass;
    if (result > 0 || result == kEndOfStream) {
        const int32_t written = std::clamp(result > 0 ? result : block.frames, 0, frames);
        output.setSize(m_outputChannels, delivers ? written : 0);
        return delivers && written > 0 ? kOutputReady : kNeedInput;
    }
    output.setSize(m_outputChannels, 0);
    if (result == 0)
        return kNeedInput;
    close(true);
    return kFailed;
}

EProcessResult TMasterSectionPluginProcessor::process(const TProcessBlockView& input, EProcessInput flag)
{
    if (!startPassIfNeeded()) {
        close(true);
        return kFailed;
    }
    if (flag == kEndOfInput)
        return endPass();
    if (flag != kBlock)
        return kNeedInput;
    m_scratch.setSize(m_outputChannels, input.frameCount);
    TAudioQueueBlock block(input.channels, m_scratch.channelPointers(), input.frameCount, m_channels, m_sampleRate);
    const int32_t result = m_element.ap_process(block).code;
    if (result >= kEndOfStream)
        return kNeedInput;
    close(true);
    return kFailed;
}

void TMasterSectionPluginProcessor::cancel()
{
    close(true);
}

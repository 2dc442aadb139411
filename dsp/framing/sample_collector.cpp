#include "dsp/framing/sample_collector.h"

#include "dsp/vector/vector_copy.h"

#include <algorithm>
#include <cstring>

namespace Halvorn::DSP {

SampleCollector::SampleCollector(float sampleRate, int32_t channelCount, int32_t maxBlockSize, int32_t blockLength)
    : Algo<double>(sampleRate, maxBlockSize)
    , m_channelCount(channelCount)
    , m_blockLength(std::max(blockLength, 1))
{
}

int32_t SampleCollector::setupChannels(int32_t inputs, int32_t outputs, int32_t)
{
    if (inputs != outputs)
        return 1;
    if (inputs != m_channelCount) {
        freeBuffers();
        m_channelCount = inputs;
        allocateBuffers();
    }
    return 0;
}

void SampleCollector::setEnabled(bool enabled)
{
    Algo<double>::setEnabled(enabled);
    if (!enabled)
        reset();
}

void SampleCollector::process(float** inputs, float** outputs, int32_t count)
{
    if (m_mode == 0)
        collect(inputs, outputs, count);
    m_dirty = true;
}

void SampleCollector::processInPlace(float** data, int32_t count)
{
    if (m_mode == 0)
        collectInPlace(data, count);
    else
        markDirty();
}

void SampleCollector::resetIfNeeded()
{
    if (!m_dirty)
        return;
    reset();
    m_dirty = false;
}

bool SampleCollector::activate()
{
    allocateBuffers();
    setMode(m_mode);
    m_activated = true;
    return false;
}

bool SampleCollector::deactivate()
{
    freeBuffers();
    m_activated = false;
    m_deactivated = true;
    return false;
}

void SampleCollector::reset()
{
    if (!m_blocks.empty() && !m_results.empty()) {
        m_blocks.zero();
        m_results.zero();
    }
    m_fill = 0;
}

void SampleCollector::freeBuffers()
{
    freeBlockBuffers();
    m_inputCursors.clear();
    m_outputCursors.clear();
}

void SampleCollector::allocateBuffers()
{
    allocateBlockBuffers();
    m_inputCursors.assign(std::size_t(std::max(m_channelCount, 0)), nullptr);
    m_outputCursors.assign(std::size_t(std::max(m_channelCount, 0)), nullptr);
}

void SampleCollector::freeBlockBuffers()
{
    m_blocks.release();
    m_results.release();
}

void SampleCollector::allocateBlockBuffers()
{
    m_blocks.allocate(m_channelCount, m_blockLength);
    m_results.allocate(m_channelCount, m_blockLength);
    m_fill = 0;
}

void SampleCollector::collect(float** inputs, float** outputs, int32_t count)
{
    if (m_blocks.empty() || int32_t(m_inputCursors.size()) < m_channelCount)
        return;
    for (int32_t c = 0; c < m_channelCount; ++c) {
        m_inputCursors[std::size_t(c)] = inputs[c];
        m_outputCursors[std::size_t(c)] = outputs[c];
    }
    while (count > 0) {
        const int32_t piece = std::min(count, m_blockLength - m_fill);
        for (int32_t c = 0; c < m_channelCount; ++c) {
            VectorCopy32(m_inputCursors[std::size_t(c)], m_blocks[c] + m_fill, piece);
            VectorCopy32(m_results[c] + m_fill, m_outputCursors[std::size_t(c)], piece);
            m_inputCursors[std::size_t(c)] += piece;
            m_outputCursors[std::size_t(c)] += piece;
        }
        count -= piece;
        m_fill += piece;
        if (m_fill < m_blockLength)
            break;
        processBlock(m_blocks.pointers(), m_results.pointers(), m_blockLength);
        m_fill = 0;
    }
}

void SampleCollector::collectInPlace(float** data, int32_t count)
{
    if (!m_activated || m_blocks.empty() || int32_t(m_inputCursors.size()) < m_channelCount)
        return;
    for (int32_t c = 0; c < m_channelCount; ++c)
        m_inputCursors[std::size_t(c)] = data[c];
    while (count > 0) {
        const int32_t piece = std::min(count, m_blockLength - m_fill);
        for (int32_t c = 0; c < m_channelCount; ++c) {
            VectorCopy32(m_inputCursors[std::size_t(c)], m_blocks[c] + m_fill, piece);
            m_inputCursors[std::size_t(c)] += piece;
        }
        count -= piece;
        m_fill += piece;
        if (m_fill < m_blockLength)
            break;
        processBlockInPlace(m_blocks.pointers(), m_blockLength);
        m_fill = 0;
    }
}

void SampleCollector::processBlockInPlace(float**, int32_t)
{
}

void SampleCollector::setMode(int32_t mode)
{
    m_mode = mode;
    m_latency = mode == 0 ? m_blockLength : 0;
}

Ols::Ols(float sampleRate, int32_t channelCount, int32_t maxBlockSize, int32_t window, int32_t overlap)
    : SampleCollector(sampleRate, channelCount, maxBlockSize, window - overlap)
    , m_overlap(std::max(overlap, 0))
    , m_hop(std::max(window - overlap, 1))
{
}

bool Ols::activate()
{
    (void)SampleCollector::activate();
    allocateWindows();
    m_bypass = 0;
    m_olsActivated = true;
    return false;
}

bool Ols::deactivate()
{
    m_history.release();
    m_windows.release();
    m_windowTails.clear();
    (void)SampleCollector::deactivate();
    m_olsDeactivated = true;
    return false;
}

void Ols::allocateWindows()
{
    m_history.allocate(m_channelCount, m_overlap);
    m_windows.allocate(m_channelCount, int64_t(m_overlap) + m_hop);
    m_windowTails.assign(std::size_t(std::max(m_channelCount, 0)), nullptr);
}

void Ols::reset()
{
    SampleCollector::reset();
    m_history.zero();
    m_windows.zero();
}

void Ols::setEnabled(bool enabled)
{
    SampleCollector::setEnabled(enabled);
    if (!enabled)
        reset();
}

void Ols::buildWindows(float** block)
{
    for (int32_t c = 0; c < m_channelCount; ++c) {
        VectorCopy32(m_history[c], m_windows[c], m_overlap);
        VectorCopy32(block[c], m_windows[c] + m_overlap, m_hop);
    }
}

void Ols::processBlock(float** block, float** result, int32_t length)
{
    if (m_windows.empty() || m_windows.channels() < m_channelCount)
        return;
    if (m_bypass != 0) {
        for (int32_t c = 0; c < m_channelCount; ++c)
            VectorCopy32(block[c], result[c], length);
        return;
    }
    buildWindows(block);
    // The next history is the window's last `overlap` samples, taken before
    // the window is processed in place.
    for (int32_t c = 0; c < m_channelCount; ++c)
        VectorCopy32(m_windows[c] + m_hop, m_history[c], m_overlap);
    processWindow(m_windows.pointers(), m_overlap + m_hop);
    for (int32_t c = 0; c < m_channelCount; ++c)
        VectorCopy32(m_windows[c] + m_overlap, result[c], m_hop);
}

Overlap::Overlap(float sampleRate, int32_t channelCount, int32_t maxBlockSize, int32_t window, int32_t overlap)
    : Ols(sampleRate, channelCount, maxBlockSize, window, overlap)
{
    m_keptHistory = std::max(0, 2 * m_overlap - (m_overlap + m_hop));
    m_copiedTail = std::min(m_overlap, m_hop);
    m_tailOffset = std::max(0, m_hop - m_copiedTail);
}

void Overlap::reset()
{
    m_warmUpFill = 0;
    m_warmingUp = true;
    Ols::reset();
}

void Overlap::setMode(int32_t)
{
    SampleCollector::setMode(0);
    m_latency = m_overlap + m_hop;
}

void Overlap::processBlock(float** block, float**, int32_t length)
{
    processBlockInPlace(block, length);
}

void Overlap::processBlockInPlace(float** block, int32_t length)
{
    if (m_warmingUp)
        warmUpStep(block, length);
    else
        windowStep(block, length);
}

void Overlap::advanceWindows(float** block)
{
    buildWindows(block);
    for (int32_t c = 0; c < m_channelCount; ++c) {
        float* history = m_history[c];
        std::memmove(history, history + m_hop, std::size_t(m_keptHistory) * sizeof(float));
        VectorCopy32(block[c] + m_tailOffset, history + m_keptHistory, m_copiedTail);
    }
}

void Overlap::warmUpStep(float** block, int32_t)
{
    if (m_bypass != 0 || m_windows.empty())
        return;
    advanceWindows(block);
    // Only the newest hop + F samples hold signal during the warm-up.
    const int32_t length = m_hop + m_warmUpFill;
    for (int32_t c = 0; c < m_channelCount; ++c)
        m_windowTails[std::size_t(c)] = m_windows[c] + (m_overlap + m_hop - length);
    processWindow(m_windowTails.data(), length);
    m_warmUpFill += m_copiedTail;
    if (m_warmUpFill >= m_overlap)
        m_warmingUp = false;
}

void Overlap::windowStep(float** block, int32_t)
{
    if (m_bypass != 0 || m_windows.empty())
        return;
    advanceWindows(block);
    processWindow(m_windows.pointers(), m_overlap + m_hop);
}

} // namespace Halvorn::DSP

#include "dsp/framing/block_algorithm.h"

#include "dsp/vector/vector_copy.h"

#include <algorithm>

namespace Halvorn::DSP {

BlockAlgorithm::BlockAlgorithm(float sampleRate, int32_t blockLength)
    : m_sampleRate(sampleRate)
    , m_blockLength(std::max(blockLength, 1))
{
}

BlockAlgorithm::~BlockAlgorithm() = default;

void BlockAlgorithm::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled) {
        m_blockInput.zero();
        m_blockOutput.zero();
        m_fill = 0;
    }
}

int32_t BlockAlgorithm::setChannels(int32_t inputs, int32_t outputs)
{
    if (inputs != outputs)
        return 1;
    if (inputs != m_channelCount) {
        freeBuffers();
        m_channelCount = std::max(inputs, 0);
        if (m_active)
            allocateBuffers();
    }
    return 0;
}

bool BlockAlgorithm::setSampleRate(float rate)
{
    m_sampleRate = rate;
    return false;
}

bool BlockAlgorithm::activate()
{
    allocateBuffers();
    m_active = true;
    return false;
}

bool BlockAlgorithm::deactivate()
{
    freeBuffers();
    m_active = false;
    return false;
}

void BlockAlgorithm::reset()
{
    m_blockInput.zero();
    m_blockOutput.zero();
    m_fill = 0;
}

void BlockAlgorithm::freeBuffers()
{
    freeBlockBuffers();
    m_inputPositions.clear();
    m_outputPositions.clear();
}

void BlockAlgorithm::allocateBuffers()
{
    allocateBlockBuffers();
    m_inputPositions.assign(std::size_t(m_channelCount), nullptr);
    m_outputPositions.assign(std::size_t(m_channelCount), nullptr);
}

void BlockAlgorithm::freeBlockBuffers()
{
    m_blockInput.release();
    m_blockOutput.release();
}

void BlockAlgorithm::allocateBlockBuffers()
{
    m_blockInput.allocate(m_channelCount, m_blockLength);
    m_blockOutput.allocate(m_channelCount, m_blockLength);
    m_fill = 0;
}

void BlockAlgorithm::processStreaming(float** inputs, float** outputs, int32_t count)
{
    if (m_blockInput.empty() || int32_t(m_inputPositions.size()) < m_channelCount)
        return;
    for (int32_t c = 0; c < m_channelCount; ++c) {
        m_inputPositions[std::size_t(c)] = inputs[c];
        m_outputPositions[std::size_t(c)] = outputs[c];
    }
    while (count > 0) {
        const int32_t piece = std::min(count, m_blockLength - m_fill);
        for (int32_t c = 0; c < m_channelCount; ++c) {
            float*& in = m_inputPositions[std::size_t(c)];
            float*& out = m_outputPositions[std::size_t(c)];
            // Input first: in and out may be the same array.
            VectorCopy32(in, m_blockInput[c] + m_fill, piece);
            VectorCopy32(m_blockOutput[c] + m_fill, out, piece);
            in += piece;
            out += piece;
        }
        m_fill += piece;
        count -= piece;
        if (m_fill == m_blockLength) {
            processBlock(m_blockInput.pointers(), m_blockOutput.pointers(), m_blockLength);
            m_fill = 0;
        }
    }
}

void BlockAlgorithm::processStreamingInPlace(float** data, int32_t count)
{
    if (m_blockInput.empty() || int32_t(m_inputPositions.size()) < m_channelCount)
        return;
    for (int32_t c = 0; c < m_channelCount; ++c)
        m_inputPositions[std::size_t(c)] = data[c];
    while (count > 0) {
        const int32_t piece = std::min(count, m_blockLength - m_fill);
        for (int32_t c = 0; c < m_channelCount; ++c) {
            float*& position = m_inputPositions[std::size_t(c)];
            VectorCopy32(position, m_blockInput[c] + m_fill, piece);
            position += piece;
        }
        m_fill += piece;
        count -= piece;
        if (m_fill == m_blockLength) {
            processBlockInPlace(m_blockInput.pointers(), m_blockLength);
            m_fill = 0;
        }
    }
}

void BlockAlgorithm::processBlockInPlace(float**, int32_t)
{
}

} // namespace Halvorn::DSP

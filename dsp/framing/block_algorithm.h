#pragma once

// Base of the streaming processors that work on fixed blocks while their
// callers deliver any number of samples per call: it buffers, calls
// processBlock once per full block and returns each processed block one
// block later. One thread drives an object at a time.

#include "dsp/framing/aligned_buffer.h"

#include <cstdint>
#include <vector>

namespace Halvorn::DSP {

class BlockAlgorithm
{
public:
    BlockAlgorithm(float sampleRate, int32_t blockLength);
    virtual ~BlockAlgorithm();

    virtual void setMode(int32_t mode) { m_mode = mode; }
    // false also clears the block buffers and the fill position.
    virtual void setEnabled(bool enabled);
    // 1 when the counts differ; a new count reallocates the buffers.
    virtual int32_t setChannels(int32_t inputs, int32_t outputs);
    virtual bool isEnabled() const { return m_enabled; }
    virtual int32_t latency() const { return m_blockLength; }
    // False: taken.
    virtual bool setSampleRate(float rate);
    virtual void process(float** inputs, float** outputs, int32_t count) { processStreaming(inputs, outputs, count); }
    [[nodiscard]] virtual bool activate();
    [[nodiscard]] virtual bool deactivate();
    virtual float sampleRate() const { return m_sampleRate; }
    virtual void reset();
    virtual void processInPlace(float** data, int32_t count) { processStreamingInPlace(data, count); }
    virtual void freeBuffers();
    virtual void allocateBuffers();
    virtual void freeBlockBuffers();
    virtual void allocateBlockBuffers();
    // real-time: no locks, no allocation
    virtual void processStreamingInPlace(float** data, int32_t count);
    // real-time: no locks, no allocation
    virtual void processStreaming(float** inputs, float** outputs, int32_t count);
    virtual void processBlockInPlace(float** block, int32_t length);
    virtual void processBlock(float** input, float** output, int32_t length) = 0;

    int32_t channelCount() const { return m_channelCount; }
    int32_t blockLength() const { return m_blockLength; }
    bool isActive() const { return m_active; }

protected:
    float m_sampleRate;
    int32_t m_mode = 0;
    bool m_enabled = true;
    bool m_active = false;
    int32_t m_channelCount = 0;
    int32_t m_fill = 0;
    int32_t m_blockLength;
    ChannelBuffers<float> m_blockInput;
    ChannelBuffers<float> m_blockOutput;
    std::vector<float*> m_inputPositions;
    std::vector<float*> m_outputPositions;
};

} // namespace Halvorn::DSP

#pragma once

// Turn blocks of any length into fixed-length blocks or overlapping
// windows. SampleCollector gathers every channel into blocks of a fixed
// length and hands each full block to processBlock, returning its result one
// block later; Ols builds overlap-save windows (the last `overlap` samples
// of the stream, then `hop` new ones) and keeps the last `hop` samples of
// each processed window as output; Overlap builds analysis windows whose
// overlap may exceed the hop, with a warm-up until the first full window.
// One thread drives an object at a time.

#include "dsp/framing/algo.h"
#include "dsp/framing/aligned_buffer.h"

namespace Halvorn::DSP {

class SampleCollector : public Algo<double>
{
public:
    SampleCollector(float sampleRate, int32_t channelCount, int32_t maxBlockSize, int32_t blockLength);

    // 1 when the counts differ; a new count reallocates every buffer.
    int32_t setupChannels(int32_t inputs, int32_t outputs, int32_t sideChains) override;
    // false resets.
    void setEnabled(bool enabled) override;
    // Collecting mode: out lags in by exactly one block.
    void process(float** inputs, float** outputs, int32_t count) override;
    void resetIfNeeded() override;
    int32_t getLatency() const override { return m_latency; }
    [[nodiscard]] bool activate() override;
    [[nodiscard]] bool deactivate() override;
    void reset() override;

    virtual void processInPlace(float** data, int32_t count);
    virtual void freeBuffers();
    virtual void allocateBuffers();
    virtual void freeBlockBuffers();
    virtual void allocateBlockBuffers();
    // The input into blocks, without output; nothing before activate.
    virtual void collectInPlace(float** data, int32_t count);
    virtual void collect(float** inputs, float** outputs, int32_t count);
    virtual void markDirty() { m_dirty = true; }
    virtual void processBlockInPlace(float** block, int32_t length);
    virtual void processBlock(float** block, float** result, int32_t length) = 0;
    // 0 collects (latency one block); any other mode passes nothing on.
    virtual void setMode(int32_t mode);

    int32_t channelCount() const { return m_channelCount; }
    int32_t blockLength() const { return m_blockLength; }
    int32_t fillPosition() const { return m_fill; }
    int32_t mode() const { return m_mode; }
    bool isDirty() const { return m_dirty; }

protected:
    int32_t m_mode = 0;
    int32_t m_channelCount;
    int32_t m_fill = 0;
    int32_t m_latency = 0;
    int32_t m_blockLength;
    ChannelBuffers<float> m_blocks;  // A: the block being filled
    ChannelBuffers<float> m_results; // B: the result of the last full block
    std::vector<float*> m_inputCursors;
    std::vector<float*> m_outputCursors;
    bool m_activated = false;
    bool m_deactivated = false;
    bool m_dirty = true;
};

class Ols : public SampleCollector
{
public:
    // hop = window - overlap is the block length.
    Ols(float sampleRate, int32_t channelCount, int32_t maxBlockSize, int32_t window, int32_t overlap);

    [[nodiscard]] bool activate() override;
    [[nodiscard]] bool deactivate() override;
    void reset() override;
    void setEnabled(bool enabled) override;
    void processBlock(float** block, float** result, int32_t length) override;

    // Non-zero: blocks pass through unprocessed.
    virtual void setBypass(int32_t bypass) { m_bypass = bypass; }
    // window: overlap + hop samples per channel, processed in place.
    virtual void processWindow(float** window, int32_t length) = 0;

    int32_t overlap() const { return m_overlap; }
    int32_t hop() const { return m_hop; }
    int32_t bypass() const { return m_bypass; }

protected:
    void allocateWindows();
    // W = H followed by the block, per channel.
    void buildWindows(float** block);

    bool m_olsActivated = false;
    bool m_olsDeactivated = false;
    int32_t m_overlap;
    int32_t m_hop;
    int32_t m_bypass = 0;
    ChannelBuffers<float> m_history; // H
    ChannelBuffers<float> m_windows; // W
    std::vector<float*> m_windowTails;
};

// Analysis windows without output. The current window step is the warm-up
// until `overlap` samples of history exist, then the full window step.
class Overlap : public Ols
{
public:
    Overlap(float sampleRate, int32_t channelCount, int32_t maxBlockSize, int32_t window, int32_t overlap);

    void reset() override;
    void setMode(int32_t mode) override;
    void processBlock(float** block, float** result, int32_t length) override;
    void processBlockInPlace(float** block, int32_t length) override;

    virtual void windowStep(float** block, int32_t count);
    virtual void warmUpStep(float** block, int32_t count);

    void restartWarmUp() { m_warmingUp = true; }
    void skipWarmUp() { m_warmingUp = false; }
    bool isWarmingUp() const { return m_warmingUp; }

protected:
    // W from the block, then the history moves on by one hop.
    void advanceWindows(float** block);

    bool m_warmingUp = true;
    int32_t m_keptHistory; // K
    int32_t m_copiedTail;  // C
    int32_t m_tailOffset;  // O
    int32_t m_warmUpFill = 0;
};

} // namespace Halvorn::DSP

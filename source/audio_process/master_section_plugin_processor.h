#pragma once

// TMasterSectionPluginProcessor: runs a queue element as a block processor
// of the offline runners, read-write (ProcessWaveRange, ProcessBuffer) or
// read-only (AnalyseWaveRange), and drives its passes: the element is
// inserted with the run's format before the first pass, each pass is
// prepared, fed every block, finalized (frames it hands back after its
// input ended are output) and closed, and the element decides after each
// pass whether the next one is the last. Only the last pass delivers
// output. The element is not owned. Runner thread.

#include "source/audio_process/block_processor.h"

#include <cstdint>
#include <memory>

class AOpcodePack;
class APlugin;
class TAudioQueueBlock;

class TMasterSectionPluginProcessor final : public IReadWriteProcessor<double>, public IReadOnlyProcessor<double>
{
public:
    // pack: the parameters applied to the element before the first pass (none: keep its own).
    TMasterSectionPluginProcessor(APlugin& element, AOpcodePack* pack, int32_t channelCount,
                                  int32_t outputChannelCount, int32_t sampleRate);
    ~TMasterSectionPluginProcessor();
    TMasterSectionPluginProcessor(const TMasterSectionPluginProcessor&) = delete;
    TMasterSectionPluginProcessor& operator=(const TMasterSectionPluginProcessor&) = delete;

    EProcessResult process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                           EProcessInput flag) override;
    EProcessResult process(const TProcessBlockView& input, EProcessInput flag) override;
    void cancel() override;

    // Passes begun so far, and the pass count the element asked for.
    int32_t passesRun() const noexcept { return m_passesRun; }
    int32_t passCount() const noexcept { return m_passCount; }

private:
    // False when the element refuses to be inserted or to start the pass.
    bool startPassIfNeeded();
    // Runs the end of a pass; the frames handed back are kept in m_tail
    // when this is the last pass. Returns kFinished, kNextPass or kFailed.
    EProcessResult endPass();
    void close(bool failed);
    // Moves up to one block of the kept tail into output.
    EProcessResult deliverTail(TSampleBuffer<double>& output);

    APlugin& m_element;
    AOpcodePack* m_pack;
    int32_t m_channels;
    int32_t m_outputChannels;
    int32_t m_sampleRate;
    int32_t m_passCount = -1;
    int32_t m_pass = 0;
    int32_t m_lastPass = -1;
    int32_t m_passesRun = 0;
    bool m_inserted = false;
    bool m_passOpen = false;
    bool m_closed = false;
    TSampleBuffer<double> m_scratch;
    TSampleBuffer<double> m_tail;
    int32_t m_tailDelivered = 0;
};

#pragma once

// Mixing one piece of audio on top of an audio file: every sample of the
// destination range becomes source gain x source + destination gain x
// itself, in double precision, without clipping. A negative gain inverts
// its side. Source channels repeat cyclically over the destination's (a
// mono source feeds every channel); extra source channels go unused.
// Main thread.

#include "source/audio_objects/audio_range.h"
#include "source/audio_process/block_processor.h"
#include "source/audio_process/paste_operations.h"
#include "source/shared/retain_ptr.h"

#include "audio_types/sample_buffer.h"

#include <cstdint>
#include <memory>

class QWidget;
class TWave;
class TWaveModel;
template <typename TSample>
class TWaveInputStreamer;

// Reads the source sequentially from its first frame, one block per
// process call; frames past the source's end read as silence.
class TMixer final : public IReadWriteProcessor<double>
{
public:
    // Keeps a private copy of the source's data: the source document may
    // change while the mix runs.
    explicit TMixer(const TRetainPtr<TWaveModel>& sourceVersion);
    ~TMixer();
    TMixer(const TMixer&) = delete;
    TMixer& operator=(const TMixer&) = delete;

    void setDestinationGain(float gain) { m_destinationGain = gain; }
    void setSourceGain(float gain) { m_sourceGain = gain; }

    EProcessResult process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                           EProcessInput flag) override;

private:
    int32_t readSource(int32_t frames);

    float m_destinationGain = 1.0f;
    float m_sourceGain = 1.0f;
    TRetainPtr<TWaveModel> m_source;
    std::unique_ptr<TWaveInputStreamer<double>> m_reader; // null for a source without frames or channels
    TSampleBuffer<double> m_sourceBuffer;
};

// Mixes the source version onto the destination from the position's first
// frame over as many frames as the source range holds, on the position's
// channels (mask 0: all), read from the source's frame 0 on: give source
// ranges that start at 0. Runs inside the caller's transaction, without
// an undo step of its own. The changed range, or an empty range when the
// run failed (the destination then stays as it was).
TAudioRange MixClipboardIntoWave(QWidget* parent, TWave& destination, const TPasteTarget& position,
                                 float destinationGain, const TRetainPtr<TWaveModel>& sourceVersion,
                                 const TAudioRange& sourceRange, float sourceGain);

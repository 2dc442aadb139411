#pragma once

// TAudioQueueBlock: the record a queue hands to every element for a pass and
// for each block of it - the pass's streaming state, the block's length and
// channels, the buffers it lives in and the musical time base. A queue
// thread owns one for its passes; offline users build their own around
// their buffers. One thread at a time.

#include "audio_types/sample_buffer.h"
#include "source/audio_engine/sample_ring.h"

#include <array>
#include <cstdint>
#include <memory>

class TReadMapSystem;

// Sizes a double buffer to channels x frames. Mode 1 zeroes every channel,
// mode 2 keeps the samples and zeroes only the channels it adds.
void ResizeSampleBuffer(TSampleBuffer<double>& buffer, int32_t channels, int32_t frames, int32_t mode);

// A growable multi-channel buffer with a margin added to every allocation.
class TMultiChannelBuffer
{
public:
    // Only grows the storage when the frames (plus margin) do not fit, or
    // when the channel count changes.
    void reserve(int32_t channels, int32_t frames);

    TSampleBuffer<double>& storage() noexcept { return m_storage; }
    int32_t channels() const noexcept { return m_channels; }
    int32_t frames() const noexcept { return m_frames; }
    int32_t margin() const noexcept { return m_margin; }
    void setMargin(int32_t frames) noexcept { m_margin = frames; }

private:
    void* m_head = nullptr; // unused
    TSampleBuffer<double> m_storage;
    int32_t m_channels = 0;
    int32_t m_frames = 0;
    int32_t m_margin = 0;
};

// The stopwatch of a block's processing: each reading gives the time since
// the previous reading (or the start), so that every element measures its
// own share of the pass.
struct TBlockTiming
{
    // Starts a run at now (nanoseconds of the process clock).
    void start(int64_t now) noexcept;
    // Nanoseconds since the last reading; 0 for a first reading before any start.
    int64_t read(int64_t now) noexcept;

    int64_t first = 0;
    int64_t second = 0;
    int64_t third = 0;
    uint8_t state = 3;
    uint8_t running = 0;
    uint8_t started = 0;
};

// What a block record owns and deletes with itself.
class ABlockOwnedObject
{
public:
    virtual ~ABlockOwnedObject() = default;
};

enum class EBlockBufferMode : int32_t {
    None = 0, // the record points at buffers its user owns
    Unset = -1,
    InPlace = 1, // one buffer, processed in place
    Separate = 2, // separate input and output buffers
};

class TAudioQueueBlock
{
public:
    TAudioQueueBlock(int32_t sampleRate, int32_t frames, int32_t channels, EBlockBufferMode mode);
    // Wraps channel arrays the caller owns (mode None).
    TAudioQueueBlock(double* const* input, double* const* output, int32_t frames, int32_t channels,
                     int32_t sampleRate);
    ~TAudioQueueBlock();
    TAudioQueueBlock(const TAudioQueueBlock&) = delete;
    TAudioQueueBlock& operator=(const TAudioQueueBlock&) = delete;

    void refreshChannelPointers() noexcept;
    // False when n exceeds the capacity.
    [[nodiscard]] bool setFrames(int32_t n) noexcept;
    // False in mode None. The channel count only grows.
    [[nodiscard]] bool resize(int32_t frames, int32_t channels);
    // Takes over the pass state of the record a pass runs with.
    void copyPassState(const TAudioQueueBlock& other);

    // Flags of the pass.
    bool isAudible() const noexcept { return passState[0] != 0; }
    void setAudible(bool audible) noexcept { passState[0] = audible ? 1 : 0; }
    bool samplesFilled() const noexcept { return flags[1] != 0; }
    bool positionInvalid() const noexcept { return flags[2] != 0; }
    bool passFlag() const noexcept { return flags[3] != 0; }
    bool skipMonitors() const noexcept { return monitorFlags[0] != 0; }
    bool monitoredOutputSent() const noexcept { return monitorFlags[1] != 0; }
    uint8_t meterSelector() const noexcept { return monitorFlags[2]; }
    bool firstOfStream() const noexcept { return monitorFlags[3] != 0; }
    void setFirstOfStream(bool first) noexcept { monitorFlags[3] = first ? 1 : 0; }

    // The arrays an element writes into: the output arrays when the record
    // has them, else the input arrays (processing in place).
    double* const* writeChannels() const noexcept { return outputChannels ? outputChannels : inputChannels; }

    int64_t position = -1;
    int64_t endPosition = -1;
    int64_t stopPosition = 0;
    int32_t streamStatus = 0;
    TBlockTiming timing;
    int32_t channels = 0;
    int32_t channelsCopy = 0;
    int32_t blockFrames = 0; // handed to the element
    int32_t frames = 0; // delivered by the element
    int32_t capacityFrames = 0;
    int32_t sampleRate = 0;
    int32_t passMark = 0;
    int32_t startMuteFrames = 0;
    // Byte 0: audible; byte 1: the queue streams live.
    std::array<uint8_t, 8> passState{};
    int64_t mutedChannelMask = 0;
    int32_t mutedChannelWord = 0;
    std::shared_ptr<TReadMapSystem> readMapSystem;
    int32_t live = 0;
    TSampleBuffer<float> floatBuffers;
    std::array<int32_t, 4> floatValues{};
    uint8_t floatByte = 0;
    TMultiChannelBuffer workBuffer;
    double tempo = 120.0;
    int32_t timeSignatureNumerator = 4;
    int32_t timeSignatureDenominator = 4;
    int64_t frameRate = 25;
    EBlockBufferMode bufferMode;
    int32_t passValue = 0; // the play kind
    // Byte 1: samples already filled; 2: position invalid; 3: the per-pass flag.
    std::array<uint8_t, 4> flags{0, 0, 0, 1};
    // Byte 0: skip monitors; 1: monitored output already sent; 2: meter
    // selector; 3: first of a stream (the next pass restarts the position).
    std::array<uint8_t, 4> monitorFlags{0, 0, 0, 1};
    bool resetFlag = true;
    TSampleBuffer<double> inputBuffer;
    TSampleBuffer<double> outputBuffer;
    std::unique_ptr<ABlockOwnedObject> ownedObject;
    // The chain's input of the blocks not yet heard, written by the
    // post-input dispatcher of a real-time playback and read by the wet/dry
    // combiner; dryListening is the block's copy of the dry-listening switch.
    TSampleRing dryRing;
    uint8_t dryListening = 0;
    // A crossfade from the dry into the processed signal that hosted
    // plug-ins take over: starting crossfadeStart frames after this block's
    // first, over crossfadeLength frames; none while the length is 0.
    int32_t crossfadeStart = 0;
    int32_t crossfadeLength = 0;
    uint8_t tapped = 0; // the queue's taps took this block
    double* const* inputChannels = nullptr;
    double* const* outputChannels = nullptr;
};

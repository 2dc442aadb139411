#include "source/audio_engine/audio_queue_block.h"

#include "foundation/memory/fast_bytes.h"

#include <algorithm>

namespace {

void ZeroFrames(double* samples, int32_t frames)
{
    if (samples == nullptr || frames <= 0)
        return;
    if (frames > 32) {
        FastZeroBytes(samples, sizeof(double) * std::size_t(frames));
        return;
    }
    for (int32_t i = 0; i < frames; ++i)
        samples[i] = 0.0;
}

} // namespace

void ResizeSampleBuffer(TSampleBuffer<double>& buffer, int32_t channels, int32_t frames, int32_t mode)
{
    channels = std::max(channels, 0);
    frames = std::max(frames, 0);
    const int32_t oldChannels = buffer.channelCount();
    buffer.setSize(channels, frames);
    const int32_t firstZeroed = mode == 1 ? 0 : std::min(oldChannels, channels);
    for (int32_t c = firstZeroed; c < channels; ++c)
        ZeroFrames(buffer.channel(c), frames);
}

void TMultiChannelBuffer::reserve(int32_t channels, int32_t frames)
{
    if (m_storage.channelPointers() != nullptr && channels == m_channels) {
        if (frames == m_frames)
            return;
        if (frames < m_frames || frames + m_margin <= m_storage.allocatedFrames()) {
            m_frames = frames;
            return;
        }
    }
    m_storage.setSize(channels, frames + m_margin);
    m_channels = channels;
    m_frames = frames;
}

void TBlockTiming::start(int64_t now) noexcept
{
    first = now;
    third = now;
    second = 0;
    running = 1;
    started = 1;
}

int64_t TBlockTiming::read(int64_t now) noexcept
{
    int64_t elapsed = 0;
    if (started != 0)
        elapsed = now - first + second;
    else
        started = 1;
    first = now;
    third = now;
    second = 0;
    state = 1;
    return elapsed;
}

TAudioQueueBlock::TAudioQueueBlock(int32_t sampleRate, int32_t frames, int32_t channels, EBlockBufferMode mode)
    : channels(channels)
    , channelsCopy(channels)
    , blockFrames(frames)
    , frames(frames)
    , capacityFrames(frames)
    , sampleRate(sampleRate)
    , bufferMode(mode)
{
    if (mode == EBlockBufferMode::InPlace || mode == EBlockBufferMode::Separate) {
        ResizeSampleBuffer(inputBuffer, channels, frames, 1);
        if (mode == EBlockBufferMode::Separate)
            ResizeSampleBuffer(outputBuffer, channels, frames, 1);
    }
    refreshChannelPointers();
}

TAudioQueueBlock::TAudioQueueBlock(double* const* input, double* const* output, int32_t frames, int32_t channels,
                                   int32_t sampleRate)
    : channels(channels)
    , channelsCopy(channels)
    , blockFrames(frames)
    , frames(frames)
    , capacityFrames(frames)
    , sampleRate(sampleRate)
    , bufferMode(EBlockBufferMode::None)
    , inputChannels(input)
    , outputChannels(output)
{
}

TAudioQueueBlock::~TAudioQueueBlock() = default;

void TAudioQueueBlock::refreshChannelPointers() noexcept
{
    if (bufferMode == EBlockBufferMode::InPlace || bufferMode == EBlockBufferMode::Separate)
        inputChannels = inputBuffer.channelPointers();
    if (bufferMode == EBlockBufferMode::Separate)
        outputChannels = outputBuffer.channelPointers();
}

bool TAudioQueueBlock::setFrames(int32_t n) noexcept
{
    if (n > capacityFrames)
        return false;
    if (bufferMode == EBlockBufferMode::InPlace)
        blockFrames = n;
    frames = n;
    return true;
}

bool TAudioQueueBlock::resize(int32_t newFrames, int32_t newChannels)
{
    if (bufferMode == EBlockBufferMode::None || bufferMode == EBlockBufferMode::Unset)
        return false;
    channels = std::max(newChannels, channels);
    channelsCopy = channels;
    ResizeSampleBuffer(inputBuffer, channels, newFrames, 2);
    if (bufferMode == EBlockBufferMode::Separate)
        ResizeSampleBuffer(outputBuffer, channels, newFrames, 2);
    refreshChannelPointers();
    capacityFrames = newFrames;
    return true;
}

void TAudioQueueBlock::copyPassState(const TAudioQueueBlock& other)
{
    streamStatus = other.streamStatus;
    live = other.streamStatus == 3 ? 1 : 0;
    passState = other.passState;
    floatBuffers.setSize(other.floatBuffers.channelCount(), other.floatBuffers.length());
    for (int32_t c = 0; c < other.floatBuffers.channelCount(); ++c)
        std::copy_n(other.floatBuffers.channel(c), other.floatBuffers.length(), floatBuffers.channel(c));
    floatValues = other.floatValues;
    floatByte = other.floatByte;
    passMark = other.passMark;
    mutedChannelMask = other.mutedChannelMask;
    mutedChannelWord = other.mutedChannelWord;
    flags[0] = other.flags[0];
    flags[2] = other.flags[2];
    monitorFlags[0] = other.monitorFlags[0];
    flags[3] = 1;
    monitorFlags[2] = 1;
}

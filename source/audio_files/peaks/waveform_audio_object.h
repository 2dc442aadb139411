#pragma once

// What the image code and the waveform displays need of an audio object
// (an audio file document or a montage): its format, length and channel
// lists, the rainbow configuration in effect for it, and the hold that keeps
// a document open while an image it asked for is built. The document layer
// implements it; this layer never sees documents themselves.

#include "source/audio_files/segments/audio_segment_list.h"

#include <cstdint>
#include <memory>

class TRainbowConfig;

class IWaveformAudioObject
{
public:
    // The sample rate of the object's current format.
    virtual int32_t sampleRate() const = 0;
    // Frames.
    virtual int64_t length() const = 0;
    // One shared segment list per channel.
    virtual TChannelLists channelLists() const = 0;
    // The object's private rainbow configuration; null: the shared one.
    virtual const TRainbowConfig* rainbowConfig() const { return nullptr; }
    // Keeps the document from closing while an image build it asked for
    // runs; null when nothing needs holding.
    virtual std::shared_ptr<void> holdForImageBuild() { return {}; }

protected:
    ~IWaveformAudioObject() = default;
};

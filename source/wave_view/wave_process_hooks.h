#pragma once

// What the audio-file view asks of the audio processes. The process library
// fills the hooks at start; until it does, the stand-ins here act, written
// over the document's own frame reading and memory files. Main thread only.

#include "source/audio_objects/audio_range.h"
#include "source/shared/retain_ptr.h"

#include <functional>

class TMetaDocument;
class TWave;

struct TWaveProcessHooks
{
    // The channel process: a range of a two-channel file mixed into a new
    // mono document (subtract: left minus right), which it places in the
    // project itself. Null when it made none. Without it: MixStereoRangeToMono,
    // placed by the view.
    std::function<TRetainPtr<TWave>(TWave& source, const TAudioRange& range, bool subtract)> channelProcess;
};
TWaveProcessHooks& WaveProcessHooks();

// The stand-in channel process: the halved sum (or difference) of the first
// two channels over the range (an empty range: the whole file), so never
// beyond full scale, as an untitled 32-bit float document of the source's
// rate. Null for a source without two channels or without frames.
TRetainPtr<TWave> MixStereoRangeToMono(TMetaDocument* type, TWave& source, const TAudioRange& range, bool subtract);

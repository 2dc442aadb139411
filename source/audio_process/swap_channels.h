#pragma once

// Swapping the two channels of a stereo pair over a range: the channels
// exchange their segment references, so no sample moves and any range
// length is instant. One "Stereo Channels Swapped" step; no preset and no
// window. Main thread.

#include "source/audio_objects/audio_range.h"

class TWave;

// Over the document's process range. The command refuses mid/side edit mode
// before it gets here.
void SwapStereoChannels(TWave& document);

// Exchanges the two channels of the range's mask over [first, last] and
// selects the range on them. Nothing unless the mask is exactly the two
// channels of one channel group of the file's layout, for a busy document
// (its busy message shows) or an empty range. An exception leaves nothing of
// the edit, equal channel lengths, and goes on to the caller.
void SwapChannelsInRange(TWave& document, const TAudioRange& range);

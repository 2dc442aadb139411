#pragma once

// The fade that cropping puts on the new edges of an audio file; the
// processing layer installs it (its fade process, parented to the main
// window). Without one, crops make no fades. Main thread.

#include <cstdint>
#include <functional>

class TWave;
struct TAudioRange;

using TCropFade = std::function<void(TWave& wave, const TAudioRange& range, int32_t shape, bool fadeIn)>;
void SetCropFade(TCropFade fade);

// Milliseconds as frames at the rate, halves away from zero.
int64_t CropFadeFrames(int32_t milliseconds, int32_t sampleRate);

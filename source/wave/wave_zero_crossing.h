#pragma once

// Snapping positions of an audio file to rising zero crossings: cuts there
// do not click. The search reads the samples as 16-bit values, as the
// display and the older editors did, so that both agree on where zero is.
// Main thread.

#include "source/shared/retain_ptr.h"

#include <cstdint>

class TWave;
class TWaveModel;

// The number of frames scanned for a scan range in milliseconds: at least 1.
int64_t ZeroCrossingScanWidth(int32_t sampleRate, int32_t scanRangeMs);

// Searches from position towards bound (forwards when position < bound) on
// at most the two lowest channels of the mask, over the scan width of
// scanRangeMs. Rising crossings only (at most zero to at least zero in time
// order). Returns position when nothing is found.
int64_t FindZeroCrossing(const TRetainPtr<TWaveModel>& model, int64_t position, uint64_t channels, int64_t bound,
                         int32_t scanRangeMs);
// The same on the document's current model, with the "SnapScanRange" setting.
int64_t FindZeroCrossing(const TWave& wave, int64_t position, uint64_t channels, int64_t bound);

#pragma once

// Building the read map of a playback from its play mode settings: where to
// start, where to stop, what to skip, what to loop, pre-roll and post-roll.

#include "source/audio_engine/read_map/read_map.h"

#include <cstdint>

class IMarkerSequence;

// out: the built system. markers may be null (no markers); a marker type
// mask bit n admits markers of type n. selection: (first, last), empty when
// last < first. afterMode: 0 start at the computed start, 1 at the
// alternative start, 2 at start. With loopEntry the map is trimmed to the
// played range.
void BuildReadMap(TReadMapSystem& out, const IMarkerSequence* markers, int32_t markerTypeMask, int64_t length,
                  TFrameRange selection, const TPlayModeSettings& settings, int64_t anchor, int64_t start,
                  int64_t alternativeStart, bool restarting, int32_t afterMode, bool loopEntry);

// The map of a range (first, last inclusive): the range alone, or with the
// exclusion ranges of the markers skipped; located at first.
void BuildRangeReadMap(TReadMapSystem& out, TFrameRange range, const IMarkerSequence* markers,
                       int32_t markerTypeMask, int64_t length, TFrameRange selection, bool skipExclusions);

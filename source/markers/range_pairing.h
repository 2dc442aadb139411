#pragma once

// Start/end pairing of range markers: what a consistent marker list is
// (every link points back, starts lie before their ends, the unpaired flag
// sits exactly on the range markers without a valid partner) and the
// structures the check and the repair share.

#include "source/markers/marker_sequence.h"
#include "source/shared/rich_hash_map.h"

#include <absl/container/flat_hash_set.h>

using TMarkerIdIndex = TRichHashMap<TMarkerId, int32_t>;
using TMarkerIdSet = absl::flat_hash_set<TMarkerId>;

// Fills the id index (first marker of a uid wins), the uids of the markers
// in a valid pair or title chain, and whether the title chain is broken;
// whether the list is consistent.
bool CollectValidRangePairs(const TMarkerSequence& markers, TMarkerIdIndex& idIndex, TMarkerIdSet& valid,
                            bool& titleChainBroken);

// The uids of region, loop, title and exclusion markers that are not in a
// valid pair of consecutive markers of their kind.
TMarkerIdSet CollectUnchainedRangeIds(const TMarkerSequence& markers);

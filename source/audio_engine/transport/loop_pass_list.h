#pragma once

// Play with loops visits regions of a document in a sequence of passes; the
// transport runs on an eternal time that never jumps. These functions map
// eternal time onto the passes, cut an eternal interval into segments of
// continuous position and find where play ends. Times are in seconds.
// Passes of no length are skipped, so every walk ends.

#include <cstdint>
#include <vector>

namespace Transport {

struct LoopEntry
{
    double start = 0.0;
    double end = 0.0;
    int32_t passes = 1; // plays of the region
    bool infinite = false; // repeats forever (passes is 1)
    bool stopAfter = false; // play ends after its last pass

    friend bool operator==(const LoopEntry&, const LoopEntry&) = default;
};

struct LoopPassList
{
    int32_t firstPass = 0;
    std::vector<LoopEntry> entries;
    double eternalOffset = 0.0; // eternal time at the start of the first pass
};

// A stretch of continuous position; eternal time along it is offset + position.
struct Segment
{
    double positionStart = 0.0;
    double positionEnd = 0.0;
    double offset = 0.0;
    double passEnd = 0.0;
    bool jump = false; // begins at the start of its pass
    bool reachesEnd = false; // runs to the end of its pass

    friend bool operator==(const Segment&, const Segment&) = default;
};

struct MappedPosition
{
    double position = 0.0;
    int32_t pass = 0;
    LoopEntry entry;
};

// The sum of passes, an infinite entry counting once.
int32_t passCount(const std::vector<LoopEntry>& entries);
inline int32_t passCount(const LoopPassList& list)
{
    return passCount(list.entries);
}
// The entry of a pass (indices wrap); a zero entry with 1 pass for a list
// without passes.
LoopEntry passAt(int32_t index, const std::vector<LoopEntry>& entries);
// The first pass of the first entry holding the position; the pass count when none does.
int32_t passIndexAt(double position, const std::vector<LoopEntry>& entries);
bool isLastPassOfStopEntry(int32_t index, const LoopPassList& list);
MappedPosition mapEternal(double eternal, const LoopPassList& list);
void buildSegments(double from, double to, const LoopPassList& list, std::vector<Segment>& output);
// The eternal time at which play that is at position p at eternal time q
// ends (1 ms early), or -1.0 when an endless pass comes first.
double endOfPlay(double position, double eternal, const LoopPassList& list);

} // namespace Transport

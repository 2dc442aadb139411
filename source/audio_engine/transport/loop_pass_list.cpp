#include "source/audio_engine/transport/loop_pass_list.h"

#include <cmath>

namespace Transport {

namespace {

constexpr double kPassEndTolerance = 0.0001;

double lengthOf(const LoopEntry& entry)
{
    return entry.end - entry.start;
}

// The pass after index: the same endless entry again, else the next index.
// Passes of no length are stepped over; an endless one, or a list of nothing
// but such passes, stays where it is (false).
bool nextPass(const LoopPassList& list, int32_t& index, LoopEntry& entry, bool sameWhenInfinite)
{
    if (entry.infinite && sameWhenInfinite)
        return lengthOf(entry) > 0.0;
    const int32_t count = passCount(list);
    for (int32_t step = 0; step < count; ++step) {
        ++index;
        entry = passAt(index, list.entries);
        if (lengthOf(entry) > 0.0)
            return true;
        if (entry.infinite)
            return false;
    }
    return false;
}

} // namespace

int32_t passCount(const std::vector<LoopEntry>& entries)
{
    int32_t count = 0;
    for (const LoopEntry& entry : entries)
        count += entry.infinite ? 1 : entry.passes;
    return count;
}

LoopEntry passAt(int32_t index, const std::vector<LoopEntry>& entries)
{
    const int32_t count = passCount(entries);
    if (count <= 0)
        return LoopEntry{};
    index %= count;
    if (index < 0)
        index += count;
    for (const LoopEntry& entry : entries) {
        const int32_t passes = entry.infinite ? 1 : entry.passes;
        if (index < passes)
            return entry;
        index -= passes;
    }
    return LoopEntry{};
}

int32_t passIndexAt(double position, const std::vector<LoopEntry>& entries)
{
    int32_t index = 0;
    for (const LoopEntry& entry : entries) {
        if (entry.start <= position && position < entry.end)
            return index;
        index += entry.infinite ? 1 : entry.passes;
    }
    return index;
}

bool isLastPassOfStopEntry(int32_t index, const LoopPassList& list)
{
    const int32_t count = passCount(list);
    if (list.entries.empty() || count <= 0)
        return false;
    index %= count;
    if (index < 0)
        index += count;
    int32_t before = 0;
    for (const LoopEntry& entry : list.entries) {
        const int32_t passes = entry.infinite ? 1 : entry.passes;
        if (entry.stopAfter && before + passes == index + 1)
            return true;
        before += passes;
    }
    return false;
}

MappedPosition mapEternal(double eternal, const LoopPassList& list)
{
    int32_t index = list.firstPass;
    LoopEntry current = passAt(index, list.entries);
    const double x = eternal - list.eternalOffset;
    double passEnd = current.end; // eternal equals position during the first pass
    if (x <= passEnd)
        return {x, index, current};
    LoopEntry next = current;
    if (!nextPass(list, index, next, true))
        return {next.start, index, next};
    while (x > passEnd + lengthOf(next)) {
        passEnd += lengthOf(next);
        if (!next.infinite && !nextPass(list, index, next, false))
            return {next.start, index, next};
    }
    return {next.start + (x - passEnd), index, next};
}

void buildSegments(double from, double to, const LoopPassList& list, std::vector<Segment>& output)
{
    output.clear();
    MappedPosition mapped = mapEternal(from, list);
    double g = mapped.position;
    int32_t index = mapped.pass;
    LoopEntry pass = mapped.entry;
    if (pass.end == pass.start)
        return;
    const auto moveOn = [&]() {
        // An endless entry repeats once play is past the first pass.
        if (!nextPass(list, index, pass, index >= list.firstPass))
            return false;
        g = pass.start;
        return true;
    };
    if (std::fabs(g - pass.end) < kPassEndTolerance && !moveOn())
        return;
    double remaining = to - from;
    double offset = from - g;
    double last = g + remaining;
    while (last > pass.end) {
        output.push_back(Segment{g, pass.end, offset, pass.end, g == pass.start, true});
        from += pass.end - g;
        remaining -= pass.end - g;
        if (!moveOn())
            return;
        offset = from - g;
        last = g + remaining;
    }
    output.push_back(Segment{g, last, offset, pass.end, g == pass.start, last == pass.end});
}

double endOfPlay(double position, double eternal, const LoopPassList& list)
{
    const int32_t first = list.firstPass;
    const int32_t count = passCount(list);
    double d = count > 0 ? passAt(first, list.entries).end - position : -position;
    if (isLastPassOfStopEntry(first, list))
        return eternal + d - 0.001;
    for (int32_t i = first + 1; i < count; ++i) {
        const LoopEntry pass = passAt(i, list.entries);
        if (pass.infinite)
            return -1.0;
        d += lengthOf(pass);
        if (isLastPassOfStopEntry(i, list))
            break;
    }
    return eternal + d - 0.001;
}

} // namespace Transport

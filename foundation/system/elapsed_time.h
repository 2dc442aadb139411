#pragma once

// The process clock: one monotonic clock started before main and never
// restarted. Every timing in the program reads it. Readings take no lock
// and allocate nothing, so the audio callback may read it.

#include <cstdint>

// Nanoseconds since the process clock started.
int64_t ElapsedNanoseconds();
// Whole milliseconds (truncated).
int64_t ElapsedMilliseconds();
double ElapsedSeconds();

// True while ElapsedMilliseconds() is at most start + duration.
bool IsWithinMilliseconds(int64_t start, int64_t duration);

// A tick meter is one int64 holding the clock reading of the previous tick,
// 0 before the first. Returns the seconds since the previous tick and sets
// rate to ticks per second; the first tick gives 0 and a rate of 0.
double TickInterval(int64_t& meter, double& rate);

// Names of the time-unit codes: 0 "ns", 1 "us", 2 "ms", 3 "sec", 4 "min",
// 5 "h"; any other code gives "".
const char* TimeUnitName(int code);

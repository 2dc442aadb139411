// The allocation counter of the audio value tests, linked into these tests as
// well, so that both executables count allocations the same way.
#include "tests/audio_types/allocation_counter.cpp"

#pragma once

// A byte spin lock for critical sections of a few instructions (the montage
// version manager and streamer, the audio-file document). It spins without
// sleeping; the holder releases it by storing 0 with release order.

#include <atomic>
#include <cstdint>

// Returns once the calling thread holds the lock (test and test-and-set).
void SpinLockAcquire(std::atomic<uint8_t>* flag) noexcept;

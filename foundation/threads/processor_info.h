#pragma once

// The machine's processor layout, and thread counts asked for relative to it.

#include <cstdint>

struct TProcessorInfo
{
    int32_t cacheLineSize = 64; // bytes, of the first level-1 cache reported
    int32_t physicalCores = 4;
    int32_t logicalCores = 4;
    int32_t packages = 1;
    uint64_t totalMemory = 0; // bytes of installed physical memory
};

// Filled on the first call (the values above stay for what the system does
// not report), then kept for the run. Only the processors this process may
// run on are counted.
const TProcessorInfo& GetProcessorInfo();

// A thread count: a positive count is absolute; -1 to -7 are relative to
// the machine's cores (physical ones, or logical ones with useLogicalCores).
struct TThreadCount
{
    int32_t count = 1;
    uint32_t useLogicalCores = 0;
};
static_assert(sizeof(TThreadCount) == 8, "a thread count travels as one 64-bit word");

inline constexpr int32_t kOneThread = -1;
inline constexpr int32_t kHalfTheCores = -2; // n / 2
inline constexpr int32_t kCoresMinusTwo = -3;
inline constexpr int32_t kCoresMinusOne = -4;
inline constexpr int32_t kAllCores = -5;
inline constexpr int32_t kHalfTheCoresMinusTwo = -6; // n / 2 - 2
inline constexpr int32_t kHalfTheCoresMinusOne = -7; // n / 2 - 1

// The number of threads, at least 1, for this machine or for the given layout.
int32_t ResolveThreadCount(TThreadCount count);
int32_t ResolveThreadCount(TThreadCount count, const TProcessorInfo& info);

#include "foundation/threads/processor_info.h"

#include "foundation/threads/processor_info_linux.h"

#include <algorithm>

const TProcessorInfo& GetProcessorInfo()
{
    static const TProcessorInfo info = [] {
        TProcessorInfo filled;
        const TProcessorInfo reported = QuerySystemProcessorInfo();
        if (reported.cacheLineSize > 0)
            filled.cacheLineSize = reported.cacheLineSize;
        if (reported.physicalCores > 0)
            filled.physicalCores = reported.physicalCores;
        if (reported.logicalCores > 0)
            filled.logicalCores = reported.logicalCores;
        if (reported.packages > 0)
            filled.packages = reported.packages;
        filled.totalMemory = reported.totalMemory;
        return filled;
    }();
    return info;
}

int32_t ResolveThreadCount(TThreadCount count)
{
    return ResolveThreadCount(count, GetProcessorInfo());
}

int32_t ResolveThreadCount(TThreadCount count, const TProcessorInfo& info)
{
    const int32_t n = count.useLogicalCores != 0 ? info.logicalCores : info.physicalCores;
    int32_t threads = 1;
    switch (count.count) {
    case kOneThread: threads = 1; break;
    case kHalfTheCores: threads = n / 2; break;
    case kCoresMinusTwo: threads = n - 2; break;
    case kCoresMinusOne: threads = n - 1; break;
    case kAllCores: threads = n; break;
    case kHalfTheCoresMinusTwo: threads = n / 2 - 2; break;
    case kHalfTheCoresMinusOne: threads = n / 2 - 1; break;
    default: threads = count.count > 0 ? count.count : 1; break;
    }
    return std::max(threads, 1);
}

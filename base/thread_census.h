#pragma once

#include "base/types.h"

namespace Halvorn::Base::Thread {

// The threads of this process before and after some start-up step, so that the
// threads the step created can be found (and, for example, given a priority).
struct ThreadCensus
{
    static constexpr int32 kMaxThreads = 256;
    static constexpr int32 kMaxNewThreads = 32;

    uint32 ids[kMaxThreads];
    int32 count;
    uint32 newIds[kMaxNewThreads];
    int32 newCount;

    // The ids of this process's threads, at most 256; -1 when they cannot be listed.
    static int32 enumerateThreads(uint32* ids);

    void clear();
    bool takeSnapshot();
    // Appends every thread not in the snapshot, stopping at 32.
    void findNewThreads();
    // The system id of a new thread (what the priority functions take); 0 when
    // the index is out of range.
    uint32 openNewThread(int32 index) const;
};

} // namespace Halvorn::Base::Thread

#include "base/thread_census.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>

namespace Halvorn::Base::Thread {

int32 ThreadCensus::enumerateThreads(uint32* ids)
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    int32 found = 0;
    while (dirent* entry = readdir(tasks)) {
        if (found >= kMaxThreads)
            break;
        char* end = nullptr;
        const unsigned long id = std::strtoul(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != 0 || id == 0)
            continue;
        ids[found++] = static_cast<uint32>(id);
    }
    closedir(tasks);
    return found;
}

void ThreadCensus::clear()
{
    std::memset(this, 0, sizeof(*this));
}

bool ThreadCensus::takeSnapshot()
{
    count = enumerateThreads(ids);
    return count >= 0;
}

void ThreadCensus::findNewThreads()
{
    uint32 now[kMaxThreads];
    const int32 nowCount = enumerateThreads(now);
    for (int32 i = 0; i < nowCount && newCount < kMaxNewThreads; ++i) {
        bool known = false;
        for (int32 k = 0; k < count && !known; ++k)
            known = ids[k] == now[i];
        for (int32 k = 0; k < newCount && !known; ++k)
            known = newIds[k] == now[i];
        if (!known)
            newIds[newCount++] = now[i];
    }
}

uint32 ThreadCensus::openNewThread(int32 index) const
{
    return index >= 0 && index < newCount ? newIds[index] : 0;
}

} // namespace Halvorn::Base::Thread

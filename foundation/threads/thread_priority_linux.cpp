#include "foundation/threads/thread_priority.h"

#include <algorithm>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

namespace {

// A moderate real-time priority: above every normal thread, below the
// kernel's own interrupt threads (50) and what JACK gives its clients.
constexpr int kProAudioFifoPriority = 20;

} // namespace

bool RegisterProAudioThread() noexcept
{
    sched_param param{};
    param.sched_priority = std::min(kProAudioFifoPriority, sched_get_priority_max(SCHED_FIFO));
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0)
        return true;
    // Without the capability, a user may still be allowed up to RLIMIT_RTPRIO
    // (the audio group's limits.conf entry).
    rlimit limit{};
    if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == 0)
        return false;
    param.sched_priority = int(std::min<rlim_t>(limit.rlim_cur, rlim_t(param.sched_priority)));
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

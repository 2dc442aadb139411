#include "foundation/threads/polling_thread.h"

#include "foundation/containers/object_id.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

using TSteadyClock = std::chrono::steady_clock;

// Now plus the period, saturated at the clock's largest time point; a
// period of 0 or less is due at once.
TSteadyClock::time_point Deadline(int64_t periodMs)
{
    const TSteadyClock::time_point now = TSteadyClock::now();
    if (periodMs <= 0)
        return now;
    constexpr int64_t kMaxNs = std::numeric_limits<int64_t>::max();
    const int64_t nowNs = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    const int64_t periodNs = periodMs > kMaxNs / 1000000 ? kMaxNs : periodMs * 1000000;
    const int64_t deadlineNs = nowNs > kMaxNs - periodNs ? kMaxNs : nowNs + periodNs;
    return TSteadyClock::time_point(std::chrono::duration_cast<TSteadyClock::duration>(std::chrono::nanoseconds(deadlineNs)));
}

} // namespace

TPollingThread::TPollingThread(int64_t periodMs)
    : TThread("Polling Thread")
    , m_periodMs(periodMs)
{
}

// The owner stops the loop first; the base then waits for the thread.
TPollingThread::~TPollingThread() = default;

int64_t TPollingThread::addPollFunction(std::function<void()> fn)
{
    const int64_t id = NewUniqueId();
    std::lock_guard lock(m_mutex);
    const auto place = std::lower_bound(m_pollFunctions.begin(), m_pollFunctions.end(), id,
                                        [](const TPollEntry& entry, int64_t key) { return entry.id < key; });
    if (place != m_pollFunctions.end() && place->id == id)
        place->fn = std::move(fn);
    else
        m_pollFunctions.insert(place, TPollEntry{id, std::move(fn)});
    return id;
}

void TPollingThread::stop()
{
    // Set before the lock too: a loop that polls back to back may take the
    // lock again before this thread gets it, and must still end after its
    // running pass.
    setStopRequested(1);
    {
        std::lock_guard lock(m_mutex);
        setStopRequested(1);
        m_wakeUp.notify_one();
    }
    JoinThread(this);
}

int TPollingThread::execLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        const TSteadyClock::time_point deadline = Deadline(m_periodMs);
        while (stopRequested() == 0 && TSteadyClock::now() < deadline)
            m_wakeUp.wait_until(lock, deadline);
        if (stopRequested() != 0)
            return 0;
        for (const TPollEntry& entry : m_pollFunctions) {
            if (entry.fn)
                entry.fn();
        }
        // Lets addPollFunction and stop in between two passes.
        lock.unlock();
        lock.lock();
    }
}

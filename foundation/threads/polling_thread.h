#pragma once

// TPollingThread: calls its registered poll functions, in the order they
// were added, once per period on one background thread ("Polling Thread").
// The period runs from the end of one pass to the start of the next. The
// application's polling thread polls every 300 ms; the audio device layer
// registers its periodic check there.

#include "foundation/threads/thread.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class TPollingThread : public TThread
{
public:
    // period in milliseconds; 0 or less polls back to back. Not started.
    explicit TPollingThread(int64_t periodMs);
    ~TPollingThread() override;

    // Registers fn under a new process-wide id (ids grow, so functions run
    // in the order they were added) and returns the id. Any thread, before
    // or after the start; waits while a pass runs. Never from a poll
    // function of this thread. There is no removal.
    int64_t addPollFunction(std::function<void()> fn);

    // Asks the loop to end (a running pass completes first; a wait ends at
    // once) and waits until the thread has finished. Never from a poll
    // function of this thread.
    void stop();

    int64_t period() const noexcept { return m_periodMs; }

protected:
    // The polling loop. A poll function that throws ends the thread.
    int execLoop() override;

private:
    struct TPollEntry
    {
        int64_t id;
        std::function<void()> fn;
    };

    const int64_t m_periodMs;
    std::vector<TPollEntry> m_pollFunctions; // ascending id
    std::condition_variable m_wakeUp;
    std::mutex m_mutex; // guards m_pollFunctions and the stop request during a pass
};

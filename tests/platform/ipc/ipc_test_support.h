#pragma once

// Helpers of the inter-process tests: a forked child that lives until told
// to end, and bounded runs of the calling thread's event loop.

#include "tests/support/pump_until.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

// A copy of this program (same executable name) that waits until end().
class WaitingChild
{
public:
    // runAs other than 0 switches the child to that user first (needs root).
    explicit WaitingChild(uid_t runAs = 0)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            ::close(fds[1]);
            if (runAs != 0 && setuid(runAs) != 0)
                _exit(2);
            char byte;
            (void)!read(fds[0], &byte, 1); // returns when the parent closes its end
            _exit(0);
        }
        ::close(fds[0]);
        m_release = fds[1];
    }
    ~WaitingChild() { endAndReap(); }
    WaitingChild(const WaitingChild&) = delete;
    WaitingChild& operator=(const WaitingChild&) = delete;

    pid_t pid() const { return m_pid; }
    // Lets the child end; it stays a zombie until reaped.
    void end()
    {
        if (m_release >= 0)
            ::close(m_release);
        m_release = -1;
    }
    void endAndReap()
    {
        end();
        if (m_pid > 0 && !m_reaped)
            waitpid(m_pid, nullptr, 0);
        m_reaped = true;
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_reaped = false;
};


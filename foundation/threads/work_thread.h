#pragma once

// TWorkThread: runs one plain function with a user pointer on a thread named
// "WorkThread", for long operations that a modal progress dialog watches
// (the search for missing files, the plug-in registry scan). What the
// function shares with the dialog is the caller's to guard.

#include "foundation/threads/thread.h"

#include <cstdint>

class TWorkThread : public TThread
{
public:
    using TWorkFunction = void (*)(void* userData, int64_t argument);

    // Not started: the caller starts it with startWithPriority.
    TWorkThread(TWorkFunction function, void* userData);

protected:
    int execLoop() override;

private:
    const TWorkFunction m_function;
    void* const m_userData;
    const int64_t m_argument = 0;
};

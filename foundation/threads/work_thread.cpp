#include "foundation/threads/work_thread.h"

TWorkThread::TWorkThread(TWorkFunction function, void* userData)
    : TThread("WorkThread")
    , m_function(function)
    , m_userData(userData)
{
}

int TWorkThread::execLoop()
{
    if (m_function)
        m_function(m_userData, m_argument);
    return 0;
}

#include "dsp/tools/dynamic_tool.h"

namespace Halvorn::DSP::Tool {

NoMultiThread::~NoMultiThread()
{
    if (m_worker)
        (void)m_worker->deactivate();
}

bool NoMultiThread::activate()
{
    m_active = true;
    m_worker.reset(m_workerFactory());
    bool failed = !m_worker || m_worker->activate();
    m_jobs.clear();
    for (int32_t i = 0; i < m_count; ++i)
        m_jobs.push_back(m_jobFactory(i));
    return failed;
}

bool NoMultiThread::deactivate()
{
    bool failed = false;
    if (m_worker) {
        failed = m_worker->deactivate();
        m_worker.reset();
    }
    m_jobs.clear();
    if (!failed)
        m_active = false;
    return failed;
}

void NoMultiThread::reset()
{
    if (m_worker)
        m_worker->reset();
}

void NoMultiThread::forEachJob(void* argument)
{
    for (int32_t i = 0; i < int32_t(m_jobs.size()); ++i)
        m_jobs[std::size_t(i)](i, m_worker.get(), argument);
}

} // namespace Halvorn::DSP::Tool

namespace Halvorn::DSP::Data {

NoDisplayProgress& NoDisplayProgress::instance()
{
    static NoDisplayProgress progress;
    return progress;
}

} // namespace Halvorn::DSP::Data

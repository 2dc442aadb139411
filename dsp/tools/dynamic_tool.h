#pragma once

// The base of every tool of the signal-processing library, and the job
// runner that the multi-threaded tools use. A tool reads its parameters in
// activate; a change takes effect after deactivate and activate again.
// Failures are booleans (true = failed), never exceptions.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Halvorn::DSP {

// Compile-time implementation tags of the library's classes; nothing at run
// time depends on them.
enum class ImplType : int32_t {
    SparseArray = 1,
    Tool = 10,
    SmallMatrix = 12,
};

} // namespace Halvorn::DSP

namespace Halvorn::DSP::Tool {

class BaseDynamicTool
{
public:
    virtual ~BaseDynamicTool() = default;

    // Sets the active flag, then allocates what the parameters ask for.
    [[nodiscard]] virtual bool activate()
    {
        m_active = true;
        return false;
    }
    // Frees everything; clears the active flag only when all went well.
    [[nodiscard]] virtual bool deactivate()
    {
        m_active = false;
        return false;
    }
    // Clears the running state without allocating.
    virtual void reset() {}

    bool isActive() const { return m_active; }

protected:
    bool m_active = false;
};

class IMultiThread : public BaseDynamicTool
{
public:
    using Job = std::function<void(int32_t index, BaseDynamicTool* worker, void* argument)>;
    using JobFactory = std::function<Job(int32_t index)>;
    using WorkerFactory = std::function<BaseDynamicTool*()>;

    virtual void setThreadCount(int32_t count) = 0;
    virtual void setJobFactory(JobFactory factory) = 0;
    virtual void setWorkerFactory(WorkerFactory factory) = 0;
    // Every job once with the argument; jobs of one call write disjoint outputs.
    virtual void forEachJob(void* argument) = 0;
};

// Runs every job in turn on the calling thread with one worker.
class NoMultiThread : public IMultiThread
{
public:
    ~NoMultiThread() override;

    // Makes and activates the worker and the n job functions; an empty
    // factory throws std::bad_function_call.
    [[nodiscard]] bool activate() override;
    [[nodiscard]] bool deactivate() override;
    void reset() override;

    void setThreadCount(int32_t count) override { m_count = count; }
    void setJobFactory(JobFactory factory) override { m_jobFactory = std::move(factory); }
    void setWorkerFactory(WorkerFactory factory) override { m_workerFactory = std::move(factory); }
    void forEachJob(void* argument) override;

private:
    int32_t m_count = 0;
    JobFactory m_jobFactory;
    WorkerFactory m_workerFactory;
    std::unique_ptr<BaseDynamicTool> m_worker;
    std::vector<Job> m_jobs;
};

} // namespace Halvorn::DSP::Tool

namespace Halvorn::DSP::Data {

// Progress of a long tool run; the spectrum editor supplies a display.
class IDisplayProgress
{
public:
    virtual ~IDisplayProgress() = default;
    virtual void begin(int32_t mode) = 0;
    virtual void setStepCount(int32_t count) = 0;
    virtual void setStep(int32_t step) = 0;
    virtual void finish() = 0;
    virtual bool isCancelled() = 0;
};

// Shows nothing and is never cancelled.
class NoDisplayProgress : public IDisplayProgress
{
public:
    void begin(int32_t) override {}
    void setStepCount(int32_t) override {}
    void setStep(int32_t) override {}
    void finish() override {}
    bool isCancelled() override { return false; }

    // The instance tools are given where no progress is wanted.
    static NoDisplayProgress& instance();
};

} // namespace Halvorn::DSP::Data

#include "foundation/tasks/waitable_task.h"

#include "foundation/containers/object_id.h"
#include "foundation/tasks/task_wait_group.h"
#include "foundation/tasks/executor.h"
#include "foundation/tasks/task_callback.h"

#include <stdexcept>

// ---------------------------------------------------------------- TTaskWaitState

TTaskWaitState::TTaskWaitState()
    : m_id(NewUniqueId())
{
}

TTaskWaitState::~TTaskWaitState()
{
    delete m_gate.load(std::memory_order_acquire);
}

void TTaskWaitState::release(TTaskWaitState* state) noexcept
{
    if (state && state->m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete state;
}

void TTaskWaitState::wakePaused()
{
    // Taken so that a function between its test of the paused bit and its
    // wait cannot miss the change.
    if (TPauseGate* gate = m_gate.load(std::memory_order_acquire)) {
        std::lock_guard lock(gate->mutex);
        gate->condition.notify_all();
    }
}

// ---------------------------------------------------------------- AlignedRecordHandle

AlignedRecordHandle AlignedRecordHandle::create()
{
    AlignedRecordHandle handle;
    handle.m_state = TRetainPtr<TTaskWaitState>(new TTaskWaitState);
    return handle;
}

int64_t AlignedRecordHandle::id() const
{
    return m_state ? m_state->m_id : 0;
}

uint32_t AlignedRecordHandle::status() const
{
    return m_state ? m_state->m_status.load(std::memory_order_acquire) : 0;
}

void AlignedRecordHandle::wait() const
{
    if (!m_state)
        return;
    std::exception_ptr failure;
    {
        std::unique_lock lock(m_state->m_mutex);
        m_state->m_condition.wait(lock, [this] { return isFinished(); });
        failure = m_state->m_failure;
    }
    if (failure)
        std::rethrow_exception(failure);
}

std::exception_ptr AlignedRecordHandle::failure() const
{
    if (!m_state)
        return nullptr;
    std::lock_guard lock(m_state->m_mutex);
    return m_state->m_failure;
}

void AlignedRecordHandle::fail(std::exception_ptr failure) const
{
    if (!m_state)
        return;
    {
        std::lock_guard lock(m_state->m_mutex);
        if (isFinished())
            return;
        m_state->m_failure = std::move(failure);
    }
    finish(true);
}

void AlignedRecordHandle::finish(bool cancelled) const
{
    TTaskWaitState* state = m_state.get();
    if (!state || isFinished())
        return;
    uint32_t status = 0;
    {
        std::lock_guard lock(state->m_mutex);
        const uint32_t old = state->m_status.load(std::memory_order_acquire);
        // Tested again under the lock: of two finishers racing, only one may
        // change the state and tell the others.
        if (old & TTaskWaitState::Finished)
            return;
        const uint32_t added = cancelled ? (TTaskWaitState::Finished | TTaskWaitState::Cancelled) : TTaskWaitState::Finished;
        status = (old | added) & ~uint32_t(TTaskWaitState::Paused);
        state->m_status.store(status, std::memory_order_release);
        state->m_condition.notify_all();
    }
    state->wakePaused();

    // Outside the lock, on the finishing thread. Each is told even when an
    // earlier one throws; the first exception passes on afterwards.
    const bool success = !(status & TTaskWaitState::Cancelled);
    std::exception_ptr failure;
    if (state->m_listener && state->m_listener->hasFunction()) {
        try {
            state->m_listener->deliver(reinterpret_cast<void*>(static_cast<intptr_t>(state->m_id)), success);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (TRetainPtr<TTaskWaitGroup> group = std::move(state->m_group)) {
        try {
            group->memberFinished(!success);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (state->m_completion) {
        try {
            state->m_completion();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

void AlignedRecordHandle::setPaused(bool paused) const
{
    TTaskWaitState* state = m_state.get();
    if (!state)
        return;
    constexpr uint32_t kEnded = TTaskWaitState::Finished | TTaskWaitState::Cancelled;
    if (paused) {
        std::lock_guard lock(state->m_mutex);
        if (!state->m_gate.load(std::memory_order_acquire))
            state->m_gate.store(new TTaskWaitState::TPauseGate, std::memory_order_release);
        const uint32_t old = state->m_status.load(std::memory_order_acquire);
        if (!(old & kEnded)) {
            state->m_status.store(old | TTaskWaitState::Paused, std::memory_order_release);
            state->m_condition.notify_all();
        }
        return;
    }
    if (!state->m_gate.load(std::memory_order_acquire))
        return;
    {
        std::lock_guard lock(state->m_mutex);
        const uint32_t old = state->m_status.load(std::memory_order_acquire);
        if (old & TTaskWaitState::Paused) {
            state->m_status.store(old & ~uint32_t(TTaskWaitState::Paused), std::memory_order_release);
            state->m_condition.notify_all();
        }
    }
    state->wakePaused();
}

void AlignedRecordHandle::waitWhilePaused() const
{
    TTaskWaitState* state = m_state.get();
    if (!state)
        return;
    TTaskWaitState::TPauseGate* gate = state->m_gate.load(std::memory_order_acquire);
    if (!gate)
        return;
    std::unique_lock lock(gate->mutex);
    gate->condition.wait(lock, [this] { return !isPaused(); });
}

void AlignedRecordHandle::markStarted() const
{
    if (!m_state)
        return;
    std::lock_guard lock(m_state->m_mutex);
    m_state->m_status.store(TTaskWaitState::Started, std::memory_order_release);
    m_state->m_condition.notify_all();
}

void AlignedRecordHandle::setListener(TRetainPtr<TTaskContextCallback> listener) const
{
    if (!m_state)
        return;
    std::lock_guard lock(m_state->m_mutex);
    m_state->m_listener = std::move(listener);
}

void AlignedRecordHandle::setCompletion(std::function<void()> completion) const
{
    if (!m_state)
        return;
    std::lock_guard lock(m_state->m_mutex);
    m_state->m_completion = std::move(completion);
}

bool AlignedRecordHandle::attachGroup(TTaskWaitGroup* group) const
{
    if (!m_state)
        return false;
    std::lock_guard lock(m_state->m_mutex);
    if (isFinished())
        return false;
    m_state->m_group = TRetainPtr<TTaskWaitGroup>(group);
    return true;
}

// ---------------------------------------------------------------- tasks

AWaitableTask::AWaitableTask()
    : m_handle(AlignedRecordHandle::create())
{
}

AWaitableTask::~AWaitableTask() = default;

ATask* AWaitableTask::done()
{
    // Deleted after the completion, also when a listener throws.
    std::unique_ptr<AWaitableTask> self(this);
    m_handle.complete();
    return nullptr;
}

void TAWaitableFunction::run()
{
    try {
        m_function();
    } catch (...) {
        handle().fail(std::current_exception());
    }
}

AlignedRecordHandle RunWaitable(AExecutor* executor, std::function<void()> function, uint8_t priorityClass)
{
    // The default executor is null before start-up and after shutdown.
    if (!executor)
        throw std::invalid_argument("RunWaitable: no executor");
    auto* task = new TAWaitableFunction(std::move(function));
    AlignedRecordHandle handle = task->handle();
    handle.markStarted();
    executor->execute(task, priorityClass);
    return handle;
}

#pragma once

// AExecutor: what runs tasks. The named thread pools and the executor that
// gives each task a thread of its own implement it. Priority classes:
// 0 high, 1 normal, 2 low.

#include <cstdint>
#include <span>

class ATask;

inline constexpr uint8_t kHighTaskPriority = 0;
inline constexpr uint8_t kNormalTaskPriority = 1;
inline constexpr uint8_t kLowTaskPriority = 2;

class AExecutor
{
public:
    // Hands one task over; a null task is ignored. Any thread.
    virtual void execute(ATask* task, uint8_t priorityClass) = 0;
    // Hands several tasks over at once. Any thread.
    virtual void executeAll(std::span<ATask* const> tasks, uint8_t priorityClass) = 0;

protected:
    // Executors are never deleted through this interface.
    ~AExecutor() = default;
};

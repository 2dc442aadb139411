#pragma once

// Lets tests look inside a value pool, hold its stock lock as another thread
// would, and drop its refills where no main loop runs.

#include "audio_types/value_pool.h"

#include <functional>

// The refill poster of tests that do not run the main loop.
inline void DropRefill(std::function<void()>) {}

namespace LockFree {

struct TValuePoolTestAccess
{
    template<class T>
    static std::atomic<int32_t>& stockLock(TValuePool<T>& pool)
    {
        return pool.m_stockLock;
    }
    template<class T>
    static ValuePool::TStack<T>& stock(TValuePool<T>& pool)
    {
        return pool.m_stock;
    }
    template<class T>
    static bool compensationArmed(TValuePool<T>& pool)
    {
        return pool.m_compensationArmed;
    }
    template<class T>
    static int32_t deliveryReady(TValuePool<T>& pool)
    {
        return pool.m_deliveryReady.load();
    }
    template<class T>
    static int threadStackCount(TValuePool<T>& pool)
    {
        return pool.m_threadStacks.size();
    }
    // Values resting anywhere in the pool (stock, delivery, every stack).
    template<class T>
    static int64_t restingValues(TValuePool<T>& pool)
    {
        int64_t values = pool.m_stock.fullCount + pool.m_delivery.fullCount;
        for (const auto& entry : pool.m_threadStacks)
            values += entry.stack->fullCount;
        for (const auto& stack : pool.m_spareStacks)
            values += stack->fullCount;
        return values;
    }
    template<class T>
    static int spareStackCount(TValuePool<T>& pool)
    {
        return static_cast<int>(pool.m_spareStacks.size());
    }
};

} // namespace LockFree

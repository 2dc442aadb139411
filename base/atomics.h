#pragma once

#include "base/types.h"

#include <atomic>

// Sequentially consistent atomic operations on plain integers and pointers.
namespace Halvorn::Base::Thread {

// Each returns the value before the change.
inline int32 atomicIncrement(int32& value)
{
    return std::atomic_ref<int32>(value).fetch_add(1);
}

inline int32 atomicDecrement(int32& value)
{
    return std::atomic_ref<int32>(value).fetch_sub(1);
}

inline int32 atomicAdd(int32& value, int32 n)
{
    return std::atomic_ref<int32>(value).fetch_add(n);
}

// The value after the change.
inline int32 atomicAddFetch(int32& value, int32 n)
{
    return std::atomic_ref<int32>(value).fetch_add(n) + n;
}

// Replaces value by desired when it equals expected; expected receives the value found.
inline bool atomicCompareExchange(int32& value, int32& expected, int32 desired)
{
    return std::atomic_ref<int32>(value).compare_exchange_strong(expected, desired);
}

template <class T>
bool atomicCompareExchangePointer(T*& value, T*& expected, T* desired)
{
    return std::atomic_ref<T*>(value).compare_exchange_strong(expected, desired);
}

} // namespace Halvorn::Base::Thread

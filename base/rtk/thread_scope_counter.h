#pragma once

#include <cstdint>

// Per-thread nesting count around domain work; safe from any thread, each
// thread changing only its own entry.
namespace Halvorn::RTK {

class ThreadScopeCounter
{
public:
    static void enter();
    static void leave();
    static bool isInside();
};

// Enters at construction and leaves at destruction, exceptions included.
class ThreadScope
{
public:
    ThreadScope() { ThreadScopeCounter::enter(); }
    ~ThreadScope() { ThreadScopeCounter::leave(); }
    ThreadScope(const ThreadScope&) = delete;
    ThreadScope& operator=(const ThreadScope&) = delete;
};

} // namespace Halvorn::RTK

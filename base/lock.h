#pragma once

#include <pthread.h>

namespace Halvorn {

// Abstract lock of the component base.
class ILock
{
public:
    virtual ~ILock() = default;
    virtual void lock() = 0;
    virtual void unlock() = 0;
    // Takes the lock only when it is free at once; returns whether it is held now.
    virtual bool trylock() = 0;
};

// Recursive mutual-exclusion lock: the holder may lock again and unlocks as often.
class FLock : public ILock
{
public:
    // The name is for the reader of the call site only (callers pass "FLock"); it is not kept.
    explicit FLock(const char* name = "FLock");
    ~FLock() override;

    FLock(const FLock&) = delete;
    FLock& operator=(const FLock&) = delete;

    void lock() override;
    void unlock() override;
    bool trylock() override;

private:
    pthread_mutex_t section;
};

// Holds an FLock for the lifetime of the guard.
class FGuard
{
public:
    explicit FGuard(ILock& lock) : heldLock(lock) { heldLock.lock(); }
    ~FGuard() { heldLock.unlock(); }
    FGuard(const FGuard&) = delete;
    FGuard& operator=(const FGuard&) = delete;

private:
    ILock& heldLock;
};

} // namespace Halvorn

#pragma once

#include "base/object.h"

// Process-wide single instances of component classes. They live from their first
// use to process exit, when they are released in the order of their creation;
// asking for one after that yields null.
namespace Halvorn {

// The lock held while a single instance is made (an FLock made on first use).
void LockSingletonRegister();
void UnlockSingletonRegister();

// True once the release of the single instances at exit has begun.
bool SingletonsTerminated();

// Records the holder of a new single instance; ignored once terminated.
void RegisterSingletonHolder(void* holder, void (*releaseAndClear)(void* holder));

template <class T>
void RegisterSingleton(T** holder)
{
    RegisterSingletonHolder(holder, [](void* address) {
        T*& instance = *static_cast<T**>(address);
        T* object = instance;
        instance = nullptr;
        if (object)
            object->release();
    });
}

// The exit handler: releases every registered instance in registration order and
// clears its holder. Runs once; later calls do nothing.
void TerminateSingletons();

// Returns `holder`'s instance, making it (count 1, owned by the register) when
// asked to create and it does not exist yet. No reference is added.
template <class T>
T* SingletonInstance(T*& holder, bool create)
{
    if (holder || !create || SingletonsTerminated())
        return holder;
    LockSingletonRegister();
    if (!holder && !SingletonsTerminated()) {
        holder = new T;
        RegisterSingleton(&holder);
    }
    UnlockSingletonRegister();
    return holder;
}

} // namespace Halvorn

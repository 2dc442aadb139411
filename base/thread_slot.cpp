#include "base/thread_slot.h"

#include "base/int_list.h"
#include "base/lock.h"
#include "base/object.h"

#include <pthread.h>

namespace Halvorn::Base::Thread::ThreadSlot {

namespace {

// The registry and the lock that guards it, made on first use.
struct Registry
{
    FLock lock {"FLock"};
    IntList indexes {10, 0};
};

Registry& registry()
{
    static Registry* instance = new Registry; // kept to process exit: threads may end late
    return *instance;
}

// The slot int32 holds the system key plus one, so that 0 stays "no slot".
bool keyOf(int32 slot, pthread_key_t& key)
{
    if (slot <= 0)
        return false;
    key = static_cast<pthread_key_t>(slot - 1);
    return true;
}

// Values left by threads that did not give them up (threads not made by the
// component base) are released when the thread ends.
void releaseAtThreadExit(void* value)
{
    if (value)
        static_cast<FUnknown*>(value)->release();
}

} // namespace

bool allocateInto(int32& slot)
{
    pthread_key_t key;
    if (pthread_key_create(&key, releaseAtThreadExit) != 0 || key >= 0x7FFFFFFF) {
        slot = 0;
        return false;
    }
    slot = static_cast<int32>(key) + 1;
    Registry& r = registry();
    FGuard guard(r.lock);
    r.indexes.add(slot);
    return true;
}

int32* allocate()
{
    auto* slot = new int32(0);
    if (!allocateInto(*slot)) {
        delete slot;
        return nullptr;
    }
    return slot;
}

void free(int32& slot)
{
    pthread_key_t key;
    if (!keyOf(slot, key))
        return;
    Registry& r = registry();
    {
        FGuard guard(r.lock);
        r.indexes.remove(slot);
    }
    pthread_key_delete(key);
}

void free(int32* slot)
{
    if (slot)
        free(*slot);
}

void init(int32& slot)
{
    slot = 0;
}

bool setValue(int32 slot, FUnknown* value)
{
    pthread_key_t key;
    if (!keyOf(slot, key))
        return false;
    // The new value is referenced before the old one is released, so that setting
    // the value a slot already holds cannot destroy it.
    auto* old = static_cast<FUnknown*>(pthread_getspecific(key));
    if (value)
        value->addRef();
    if (pthread_setspecific(key, value) != 0) {
        if (value)
            value->release();
        return false;
    }
    if (old)
        old->release();
    return true;
}

FUnknown* getValue(int32 slot)
{
    pthread_key_t key;
    if (!keyOf(slot, key))
        return nullptr;
    return static_cast<FUnknown*>(pthread_getspecific(key));
}

void releaseThreadValues()
{
    Registry& r = registry();
    FGuard guard(r.lock);
    for (int32 i = 0; i < r.indexes.count(); ++i) {
        pthread_key_t key;
        if (!keyOf(r.indexes.at(i), key))
            continue;
        if (auto* value = static_cast<FUnknown*>(pthread_getspecific(key))) {
            // Cleared as well, so that nothing is released twice when the thread ends.
            pthread_setspecific(key, nullptr);
            value->release();
        }
    }
}

int32 registeredCount()
{
    Registry& r = registry();
    FGuard guard(r.lock);
    return r.indexes.count();
}

} // namespace Halvorn::Base::Thread::ThreadSlot

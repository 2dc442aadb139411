#include "base/lock.h"

namespace Halvorn {

FLock::FLock(const char* /*name*/)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&section, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

FLock::~FLock()
{
    pthread_mutex_destroy(&section);
}

void FLock::lock()
{
    pthread_mutex_lock(&section);
}

void FLock::unlock()
{
    pthread_mutex_unlock(&section);
}

bool FLock::trylock()
{
    return pthread_mutex_trylock(&section) == 0;
}

} // namespace Halvorn

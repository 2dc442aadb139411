#include "base/singleton.h"

#include "base/lock.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace Halvorn {

namespace {

struct Entry
{
    void* holder;
    void (*releaseAndClear)(void*);
};

std::atomic<bool> gTerminated {false};
FLock* gLock = nullptr;
std::vector<Entry>* gList = nullptr;
std::once_flag gSetUp;

// The lock and the exit handler are set up once, whichever thread comes first.
void setUp()
{
    std::call_once(gSetUp, [] {
        gLock = new FLock("FLock");
        std::atexit(TerminateSingletons);
    });
}

} // namespace

void LockSingletonRegister()
{
    setUp();
    if (gLock)
        gLock->lock();
}

void UnlockSingletonRegister()
{
    if (gLock)
        gLock->unlock();
}

bool SingletonsTerminated()
{
    return gTerminated.load();
}

void RegisterSingletonHolder(void* holder, void (*releaseAndClear)(void*))
{
    if (gTerminated.load() || !holder || !releaseAndClear)
        return;
    LockSingletonRegister();
    if (!gTerminated.load()) {
        if (!gList)
            gList = new std::vector<Entry>;
        gList->push_back({holder, releaseAndClear});
    }
    UnlockSingletonRegister();
}

void TerminateSingletons()
{
    if (gTerminated.exchange(true))
        return;
    std::vector<Entry>* list = nullptr;
    if (gLock) {
        gLock->lock();
        list = gList;
        gList = nullptr;
        gLock->unlock();
    }
    if (list) {
        for (const Entry& entry : *list)
            entry.releaseAndClear(entry.holder);
        delete list;
    }
    delete gLock;
    gLock = nullptr;
}

} // namespace Halvorn

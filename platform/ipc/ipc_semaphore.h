#pragma once

// IIPCSemaphore: a semaphore shared between processes over a named event,
// and WinIPCSemaphore, the component class that implements it (made through
// the class factory under the id below).

#include "base/object.h"

#include <memory>

namespace Halvorn {

class NamedEvent;

class IIPCSemaphore : public FUnknown
{
public:
    // Creates or opens the named manual-reset event (not signalled when new).
    // 0 when the event could be had, 1 otherwise; the create flag is not used.
    virtual int32 open(const char8* name, bool create) = 0;
    // Sets the event: every waiter of that name wakes.
    virtual bool post() = 0;
    // Waits without limit; resets the event when woken.
    virtual bool wait() = 0;

    // Also the class id of WinIPCSemaphore.
    static constexpr FUID iid {0x20D444BC, 0x99244483, 0xA7B63519, 0x9221D1AC};

protected:
    ~IIPCSemaphore() = default;
};

class WinIPCSemaphore : public FObject, public IIPCSemaphore
{
public:
    WinIPCSemaphore();
    ~WinIPCSemaphore() override;

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    int32 open(const char8* name, bool create) override;
    bool post() override;
    bool wait() override;

    // The registration's create function: a new object (count 1) as its
    // IIPCSemaphore part.
    static FUnknown* createInstance();
    // A new semaphore from the class factory, or null. The caller owns it.
    static IIPCSemaphore* create();

    HALVORN_FOBJECT_CLASS("WinIPCSemaphore", FObject)

private:
    std::unique_ptr<NamedEvent> m_event;
};

} // namespace Halvorn

#pragma once

#include "base/lock.h"
#include "base/object.h"

#include <memory>

namespace Halvorn {

// Keeps the dependents of watched objects and delivers their changes.
class IUpdateHandler : public FUnknown
{
public:
    virtual tresult addDependent(FUnknown* object, IDependent* dependent) = 0;
    virtual tresult removeDependent(FUnknown* object, IDependent* dependent) = 0;
    virtual tresult deliverUpdate(FUnknown* object, int32 message) = 0;
    virtual tresult queueUpdate(FUnknown* object, int32 message) = 0;

    static constexpr FUID iid {0xF5246D56, 0x86544D60, 0xB026AFB5, 0x7B697B37};

protected:
    ~IUpdateHandler() = default;
};

class IDeferredUpdates : public FUnknown
{
public:
    virtual tresult cancelQueuedUpdates(FUnknown* object) = 0;
    virtual tresult deliverQueuedUpdates(FUnknown* object) = 0;

    static constexpr FUID iid {0x030B780C, 0xD6E6418D, 0x8CE00BC2, 0x09C834D4};

protected:
    ~IDeferredUpdates() = default;
};

// After a change with this message no updateDone follows.
inline constexpr int32 kNoUpdateDoneMessage = 2;

// The dependents service. Watched objects and dependents are kept as raw
// pointers: a dependent removes itself before it dies. Every operation may be
// called from any thread; dependents are told outside the lock.
class UpdateHandler : public FObject, public IUpdateHandler, public IDeferredUpdates
{
public:
    // Installs itself as the process-wide handler unless one is installed.
    UpdateHandler();
    ~UpdateHandler() override;

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult addDependent(FUnknown* object, IDependent* dependent) override;
    tresult removeDependent(FUnknown* object, IDependent* dependent) override;
    tresult deliverUpdate(FUnknown* object, int32 message) override;
    tresult queueUpdate(FUnknown* object, int32 message) override;
    tresult cancelQueuedUpdates(FUnknown* object) override;
    // A null object delivers every queued change; changes of objects whose
    // delivery is running are kept for later (null) or dropped (that object).
    tresult deliverQueuedUpdates(FUnknown* object) override;

    // A delivery tells at most this many dependents of one object.
    static constexpr int32 kLocalDependents = 1024;
    static constexpr int32 kMaxDependents = 10240;

    HALVORN_FOBJECT_CLASS("UpdateHandler", FObject)

private:
    using FObject::addDependent;
    using FObject::removeDependent;

    struct Tables;
    FLock lock {"FLock"};
    std::unique_ptr<Tables> tables;
};

} // namespace Halvorn

#pragma once

#include "base/component_abi.h"
#include "base/types.h"
#include "base/uid.h"

#include <atomic>

namespace Halvorn {

class IUpdateHandler;

// Root interface of every component object. Its three operations keep the table
// layout of COM's IUnknown, so any interface pointer can be handed to code built
// separately and used through these slots alone.
class FUnknown
{
public:
    // On success stores an interface pointer with one added reference in *obj and
    // returns S_OK; otherwise stores null and returns E_NOINTERFACE.
    virtual tresult queryInterface(const TUID iid, void** obj) = 0;
    virtual uint32 addRef() = 0;
    virtual uint32 release() = 0;

    static constexpr FUID iid {0x00000000, 0x00000000, 0xC0000000, 0x00000046};

protected:
    ~FUnknown() = default;
};

// Receives the changes of objects it watches.
class IDependent : public FUnknown
{
public:
    virtual void update(FUnknown* changedUnknown, int32 message) = 0;

    static constexpr FUID iid {0xF52B7AAE, 0xDE72416D, 0x8AF18ACE, 0x9DD7BD5E};

protected:
    ~IDependent() = default;
};

// Byte-wise comparison of class names, including the terminating zero.
bool classNameEquals(const char* name, const char* className);

// Concrete base of component objects: an atomic reference count that starts at 1
// (the creator's reference), class tests by name and the dependents protocol.
class FObject : public IDependent
{
public:
    FObject() = default;
    // A copy is a new object: it starts with its own single reference.
    FObject(const FObject&) : IDependent() {}
    FObject& operator=(const FObject&) { return *this; }

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override;
    // The release that reaches 0 sets the count to -1000 and deletes the object.
    uint32 release() override;
    void update(FUnknown* changedUnknown, int32 message) override;

    virtual ~FObject() = default;

    virtual bool isA(const char* name) const;
    virtual const char* className() const;
    virtual bool isTypeOf(const char* name, bool askBaseClass) const;
    virtual void addDependent(IDependent* dependent);
    virtual void removeDependent(IDependent* dependent);
    // Tells the dependents at once; without an update handler only updateDone runs.
    virtual void changed(int32 message);
    // Queues the change with the update handler; without one updateDone runs at once.
    virtual void deferUpdate(int32 message);
    virtual void updateDone(int32 message);
    // Identity, never equal data.
    virtual bool isEqual(FUnknown* other) const;

    int32 getRefCount() const { return refCount.load(); }

    static const char* staticClassName() { return "FObject"; }

    // Generated once per process, so only code inside the process can ask for it.
    static FUID iid;

    // The process-wide update handler (none unless a component installs one).
    static IUpdateHandler* getUpdateHandler();
    // Installs `handler` when none is installed; returns whether it was installed.
    static bool installUpdateHandler(IUpdateHandler* handler);
    // Removes `handler` when it is the installed one.
    static void uninstallUpdateHandler(IUpdateHandler* handler);

private:
    std::atomic<int32> refCount {1};

    friend struct FObjectLayout;
};

// The FObject behind any component pointer, without keeping a reference; null
// when the object is no FObject or was destroyed by the look-up's release.
FObject* asFObject(FUnknown* unknown);

// Answers a query for interface I with the matching view of `self` (one reference
// added). Classes with further interfaces test theirs first, then ask their base.
template <class I, class Self>
bool answerInterface(const TUID iid, Self* self, void** obj)
{
    if (!uidEquals(iid, I::iid))
        return false;
    self->addRef();
    *obj = static_cast<I*>(self);
    return true;
}

} // namespace Halvorn

// Declares the class name of an FObject subclass and its class test: the own
// name, then, when base classes are asked, the base chain down to "FObject".
#define HALVORN_FOBJECT_CLASS(NameText, BaseClass)                                       \
public:                                                                                  \
    static const char* staticClassName() { return NameText; }                            \
    const char* className() const override { return NameText; }                          \
    bool isTypeOf(const char* name, bool askBaseClass) const override                    \
    {                                                                                    \
        if (::Halvorn::classNameEquals(name, NameText))                                  \
            return true;                                                                 \
        return askBaseClass && name && BaseClass::isTypeOf(name, true);                  \
    }

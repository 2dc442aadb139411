#include "base/object.h"

#include "base/update_handler.h"

#include <cstddef>
#include <cstring>

namespace Halvorn {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct FObjectLayout
{
    static_assert(sizeof(FObject) == 16, "table pointer and the 32-bit count");
    static_assert(offsetof(FObject, refCount) == 8);
};
#pragma GCC diagnostic pop

namespace {

std::atomic<IUpdateHandler*> gUpdateHandler {nullptr};

FUID makeGeneratedUid()
{
    FUID uid;
    uid.generate();
    return uid;
}

} // namespace

FUID FObject::iid = makeGeneratedUid();

bool classNameEquals(const char* name, const char* className)
{
    return name && className && std::strcmp(name, className) == 0;
}

tresult FObject::queryInterface(const TUID queriedIid, void** obj)
{
    if (uidEquals(queriedIid, FUnknown::iid) || uidEquals(queriedIid, IDependent::iid)
        || uidEquals(queriedIid, FObject::iid)) {
        addRef();
        *obj = this;
        return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}

uint32 FObject::addRef()
{
    return static_cast<uint32>(refCount.fetch_add(1) + 1);
}

uint32 FObject::release()
{
    if (refCount.fetch_sub(1) - 1 != 0)
        return static_cast<uint32>(refCount.load());
    refCount.store(-1000);
    delete this;
    return 0;
}

void FObject::update(FUnknown* /*changedUnknown*/, int32 /*message*/) {}

bool FObject::isA(const char* name) const
{
    return isTypeOf(name, false);
}

const char* FObject::className() const
{
    return "FObject";
}

bool FObject::isTypeOf(const char* name, bool /*askBaseClass*/) const
{
    return classNameEquals(name, "FObject");
}

void FObject::addDependent(IDependent* dependent)
{
    if (IUpdateHandler* handler = gUpdateHandler.load())
        handler->addDependent(this, dependent);
}

void FObject::removeDependent(IDependent* dependent)
{
    if (IUpdateHandler* handler = gUpdateHandler.load())
        handler->removeDependent(this, dependent);
}

void FObject::changed(int32 message)
{
    if (IUpdateHandler* handler = gUpdateHandler.load())
        handler->deliverUpdate(this, message);
    else
        updateDone(message);
}

void FObject::deferUpdate(int32 message)
{
    if (IUpdateHandler* handler = gUpdateHandler.load())
        handler->queueUpdate(this, message);
    else
        updateDone(message);
}

void FObject::updateDone(int32 /*message*/) {}

bool FObject::isEqual(FUnknown* other) const
{
    return other == static_cast<const FUnknown*>(this);
}

IUpdateHandler* FObject::getUpdateHandler()
{
    return gUpdateHandler.load();
}

bool FObject::installUpdateHandler(IUpdateHandler* handler)
{
    IUpdateHandler* expected = nullptr;
    return gUpdateHandler.compare_exchange_strong(expected, handler);
}

void FObject::uninstallUpdateHandler(IUpdateHandler* handler)
{
    IUpdateHandler* expected = handler;
    gUpdateHandler.compare_exchange_strong(expected, nullptr);
}

FObject* asFObject(FUnknown* unknown)
{
    if (!unknown)
        return nullptr;
    void* found = nullptr;
    if (unknown->queryInterface(FObject::iid.toTUID(), &found) != S_OK || !found)
        return nullptr;
    auto* object = static_cast<FObject*>(found);
    return object->release() != 0 ? object : nullptr;
}

} // namespace Halvorn

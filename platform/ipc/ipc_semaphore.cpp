#include "platform/ipc/ipc_semaphore.h"

#include "base/class_factory.h"
#include "platform/ipc/named_event_linux.h"

namespace Halvorn {

namespace {

// Entered by class id only: processes agree on the id, not on a name.
ClassRegistration gRegistration(nullptr, &WinIPCSemaphore::createInstance, IIPCSemaphore::iid);

} // namespace

WinIPCSemaphore::WinIPCSemaphore() = default;

WinIPCSemaphore::~WinIPCSemaphore() = default;

tresult WinIPCSemaphore::queryInterface(const TUID queriedIid, void** obj)
{
    if (!obj)
        return E_INVALIDARG;
    if (answerInterface<IIPCSemaphore>(queriedIid, this, obj))
        return S_OK;
    return FObject::queryInterface(queriedIid, obj);
}

int32 WinIPCSemaphore::open(const char8* name, bool /*create*/)
{
    m_event = name ? NamedEvent::open(name) : nullptr;
    return m_event ? 0 : 1;
}

bool WinIPCSemaphore::post()
{
    return m_event && m_event->set();
}

bool WinIPCSemaphore::wait()
{
    return m_event && m_event->waitAndReset(-1);
}

FUnknown* WinIPCSemaphore::createInstance()
{
    return static_cast<IIPCSemaphore*>(new WinIPCSemaphore);
}

IIPCSemaphore* WinIPCSemaphore::create()
{
    // Naming the registration here keeps it linked into every program that
    // makes semaphores through this function.
    if (!gRegistration.create)
        return nullptr;
    ClassFactory* factory = ClassFactory::instance(true);
    FUnknown* made = factory ? factory->createInstance(IIPCSemaphore::iid) : nullptr;
    if (!made)
        return nullptr;
    void* semaphore = nullptr;
    const tresult result = made->queryInterface(IIPCSemaphore::iid.toTUID(), &semaphore);
    made->release();
    return result == S_OK ? static_cast<IIPCSemaphore*>(semaphore) : nullptr;
}

} // namespace Halvorn

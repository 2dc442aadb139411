#include "source/audio_io/device/device_host_services.h"

#include <QtCore/QMutexLocker>

using namespace Halvorn;

// Messages

TDeviceMessage::TDeviceMessage(QByteArray id)
    : m_id(std::move(id))
{
}

tresult TDeviceMessage::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return E_INVALIDARG;
    if (SameUid(iid, IMessage::iid) || SameUid(iid, FUnknown::iid)) {
        addRef();
        *obj = static_cast<IMessage*>(this);
        return S_OK;
    }
    if (SameUid(iid, IMessageWriter::iid)) {
        addRef();
        *obj = static_cast<IMessageWriter*>(this);
        return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}

tresult TDeviceMessage::getInt(const char8* key, int64& value)
{
    if (key == nullptr)
        return S_FALSE;
    for (const auto& [name, stored] : m_integers) {
        if (name == key) {
            value = stored;
            return S_OK;
        }
    }
    return S_FALSE;
}

tresult TDeviceMessage::setId(const char8* id)
{
    m_id = id ? QByteArray(id) : QByteArray();
    return S_OK;
}

tresult TDeviceMessage::setInt(const char8* key, int64 value)
{
    if (key == nullptr)
        return E_INVALIDARG;
    for (auto& [name, stored] : m_integers) {
        if (name == key) {
            stored = value;
            return S_OK;
        }
    }
    m_integers.append({QByteArray(key), value});
    return S_OK;
}

uint32 TDeviceMessage::addRef()
{
    return uint32(m_references.fetch_add(1) + 1);
}

uint32 TDeviceMessage::release()
{
    const int32_t left = m_references.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return uint32(left);
}

bool TDeviceMessage::isId(const char8* id)
{
    return id != nullptr && m_id == id;
}

// Messenger

TDeviceMessenger::~TDeviceMessenger()
{
    for (auto& [receiver, message] : m_queue)
        message->release();
}

tresult TDeviceMessenger::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return E_INVALIDARG;
    if (SameUid(iid, IHostMessenger::iid) || SameUid(iid, FUnknown::iid)) {
        *obj = static_cast<IHostMessenger*>(this);
        return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}

tresult TDeviceMessenger::post(IMessageReceiver* receiver, IMessage* message)
{
    if (receiver == nullptr || message == nullptr)
        return E_INVALIDARG;
    message->addRef();
    QMutexLocker lock(&m_mutex);
    m_queue.emplace_back(receiver, message);
    return S_OK;
}

int TDeviceMessenger::deliverPending()
{
    int delivered = 0;
    for (;;) {
        std::pair<IMessageReceiver*, IMessage*> next;
        {
            QMutexLocker lock(&m_mutex);
            if (m_queue.empty())
                return delivered;
            next = m_queue.front();
            m_queue.pop_front();
        }
        // Outside the lock: the receiver may post again or stop the device.
        next.first->notify(next.second);
        next.second->release();
        ++delivered;
    }
}

bool TDeviceMessenger::hasPending() const
{
    QMutexLocker lock(&m_mutex);
    return !m_queue.empty();
}

void TDeviceMessenger::remove(IMessageReceiver* receiver)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if (it->first == receiver) {
            it->second->release();
            it = m_queue.erase(it);
        } else {
            ++it;
        }
    }
}

// Host classes

tresult THostClasses::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return E_INVALIDARG;
    if (SameUid(iid, IHostClasses::iid) || SameUid(iid, FUnknown::iid)) {
        *obj = static_cast<IHostClasses*>(this);
        return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}

tresult THostClasses::createHostClass(const TUID classId, FUnknown** obj)
{
    if (obj == nullptr)
        return E_INVALIDARG;
    if (SameUid(classId, HostClassId::kMessenger)) {
        *obj = &m_messenger;
        return S_OK;
    }
    if (SameUid(classId, HostClassId::kMessage) || SameUid(classId, HostClassId::kMessageAttributes)) {
        *obj = static_cast<IMessage*>(new TDeviceMessage());
        return S_OK;
    }
    return S_FALSE;
}

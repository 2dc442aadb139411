#include "source/audio_engine/transport/transport_device.h"

namespace Halvorn {

TransportDevice::TransportDevice() = default;

TransportDevice::~TransportDevice() = default;

tresult TransportDevice::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return E_INVALIDARG;
    if (uidEquals(iid, ITransportDevice::iid) || uidEquals(iid, FUnknown::iid)) {
        addRef();
        *obj = static_cast<ITransportDevice2*>(this);
        return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}

uint32 TransportDevice::addRef()
{
    return static_cast<uint32>(m_refCount.fetch_add(1) + 1);
}

uint32 TransportDevice::release()
{
    if (m_refCount.fetch_sub(1) == 1) {
        delete this;
        return 0;
    }
    return static_cast<uint32>(m_refCount.load());
}

bool TransportDevice::start()
{
    FGuard guard(m_lock);
    for (ITransportSlave* slave : m_slaves)
        slave->start();
    m_running = true;
    return true;
}

bool TransportDevice::stop()
{
    FGuard guard(m_lock);
    for (ITransportSlave* slave : m_slaves)
        slave->stop();
    m_running = false;
    return true;
}

bool TransportDevice::isRunning()
{
    FGuard guard(m_lock);
    return m_running;
}

double TransportDevice::getPosition()
{
    return m_position;
}

void TransportDevice::setPosition(double seconds)
{
    m_position = seconds;
    m_positionCopy = seconds;
    const bool running = m_running;
    for (ITransportSlave* slave : m_slaves) {
        if (running)
            slave->stop();
        // A slave whose locate throws is still started again before the
        // exception goes on, so that it does not stay stopped.
        try {
            slave->locate(seconds);
        } catch (...) {
            if (running)
                slave->start();
            throw;
        }
        if (running)
            slave->start();
    }
}

void TransportDevice::showPositionAll(double seconds)
{
    m_position = seconds;
    m_positionCopy = seconds;
    for (ITransportSlave* slave : m_slaves) {
        void* display = nullptr;
        if (slave->queryInterface(ITransportDisplay::iid.toTUID(), &display) != S_OK || !display)
            continue;
        auto* shown = static_cast<ITransportDisplay*>(display);
        shown->showPosition(seconds);
        shown->release();
    }
}

void TransportDevice::addRegistrant(FUnknown* object)
{
    if (object)
        m_registrants.push_back(object);
}

void TransportDevice::removeRegistrant(FUnknown* object)
{
    m_registrants.remove(object);
}

void TransportDevice::addSlave(ITransportSlave* slave)
{
    if (slave)
        m_slaves.push_back(slave);
}

void TransportDevice::removeSlave(ITransportSlave* slave)
{
    m_slaves.remove(slave);
}

} // namespace Halvorn

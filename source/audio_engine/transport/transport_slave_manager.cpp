#include "source/audio_engine/transport/transport_slave_manager.h"

namespace Transport {

WakeupHandler::WakeupHandler(double interval, std::function<void(double)> callback)
    : m_interval(interval)
    , m_callback(std::move(callback))
{
}

void WakeupHandler::wake(double time)
{
    if (!m_callback || time < m_nextWake)
        return;
    m_nextWake = time + m_interval;
    m_callback(time);
}

bool TransportSlaveManager::addSlave(Halvorn::ITransportSlave* slave)
{
    const double interval = slave->wakeupInterval();
    // The callback reads the mapping when it fires, so that a mapping set
    // later reaches slaves added earlier.
    m_nodes.push_back(Node {slave, WakeupHandler(interval, [this, slave](double eternal) {
                                if (!m_mapping)
                                    return;
                                const std::pair<double, double> mapped = m_mapping(eternal);
                                slave->update(mapped.first, eternal, mapped.second);
                            })});
    return true;
}

void TransportSlaveManager::removeSlave(Halvorn::ITransportSlave* slave)
{
    m_nodes.remove_if([slave](const Node& node) { return node.slave == slave; });
}

void TransportSlaveManager::setMapping(Mapping mapping)
{
    m_mapping = std::move(mapping);
}

void TransportSlaveManager::wakeAll(double eternal)
{
    for (Node& node : m_nodes)
        node.handler.wake(eternal);
}

void TransportSlaveManager::locateAll(double eternal)
{
    for (Node& node : m_nodes)
        node.slave->locate(eternal);
}

void TransportSlaveManager::startAll()
{
    for (Node& node : m_nodes) {
        node.handler.setNextWake(0.0);
        node.slave->start();
    }
}

void TransportSlaveManager::stopAll()
{
    for (Node& node : m_nodes)
        node.slave->stop();
}

} // namespace Transport

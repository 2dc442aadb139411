#pragma once

// The transport owner's list of slaves. Driven from the transport's Time and
// State callbacks on its clock thread: slaves are located while the
// transport stands, woken while it runs (each at its own interval, with the
// position the owner's mapping gives), started and stopped with it. Slaves
// are added and removed on the main thread while the transport is stopped,
// so the list has no lock.

#include "source/audio_engine/transport/transport_interfaces.h"

#include <functional>
#include <list>
#include <utility>

namespace Transport {

class IWakeup
{
public:
    virtual ~IWakeup() = default;
    virtual void wake(double time) = 0;
    virtual void setNextWake(double time) = 0;
};

// Calls its callback at most once per interval of the times it is woken with.
class WakeupHandler : public IWakeup
{
public:
    WakeupHandler(double interval, std::function<void(double)> callback);

    // Fires when a callback is set and time has reached the next wake time;
    // an interval of 0 or less fires on every call.
    void wake(double time) override;
    void setNextWake(double time) override { m_nextWake = time; }

    double interval() const { return m_interval; }
    double nextWake() const { return m_nextWake; }

private:
    double m_interval;
    double m_nextWake = 0.0;
    std::function<void(double)> m_callback;
};

class TransportSlaveManager
{
public:
    // From an eternal time to the position and the second value update passes on.
    using Mapping = std::function<std::pair<double, double>(double eternal)>;

    TransportSlaveManager() = default;
    // The wake-up callbacks point back at the manager.
    TransportSlaveManager(const TransportSlaveManager&) = delete;
    TransportSlaveManager& operator=(const TransportSlaveManager&) = delete;

    // Asks the slave's wake-up interval once. Always true.
    bool addSlave(Halvorn::ITransportSlave* slave);
    // Removes every entry of the slave.
    void removeSlave(Halvorn::ITransportSlave* slave);
    void setMapping(Mapping mapping);

    void wakeAll(double eternal);
    void locateAll(double eternal);
    // Every handler fires at its next wake; then the slave starts.
    void startAll();
    void stopAll();

    int count() const { return int(m_nodes.size()); }

private:
    struct Node
    {
        Halvorn::ITransportSlave* slave;
        WakeupHandler handler;
    };

    std::list<Node> m_nodes;
    Mapping m_mapping;
};

} // namespace Transport

#pragma once

// The transport device offered to companion plug-ins: the slaves they
// register, a running flag, a position and seven stored settings. Only
// start, stop and isRunning take the lock; the lists are changed on the
// thread that registers plug-ins, while the transport is stopped.

#include "base/lock.h"
#include "source/audio_engine/transport/transport_interfaces.h"

#include <atomic>
#include <list>

namespace Halvorn {

class TransportDevice : public ITransportDevice2
{
public:
    TransportDevice();
    virtual ~TransportDevice();
    TransportDevice(const TransportDevice&) = delete;
    TransportDevice& operator=(const TransportDevice&) = delete;

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;

    // Every slave's start (or stop) in list order, then the running flag.
    bool start() override;
    bool stop() override;
    bool isRunning() override;
    double getPosition() override;
    // Relocates every slave; a running device stops and restarts each one around it.
    void setPosition(double seconds) override;
    // Shows the position on every slave that is also a display.
    void showPositionAll(double seconds) override;

    bool setSetting1(bool on) override { return storeSetting(0, on); }
    bool getSetting1() override { return m_settings[0]; }
    bool setSetting2(bool on) override { return storeSetting(1, on); }
    bool getSetting2() override { return m_settings[1]; }
    bool getSetting3() override { return m_settings[2]; }
    bool setSetting3(bool on) override { return storeSetting(2, on); }
    bool getSetting4() override { return m_settings[3]; }
    bool setSetting4(bool on) override { return storeSetting(3, on); }
    bool getSetting5() override { return m_settings[4]; }
    bool setSetting5(bool on) override { return storeSetting(4, on); }
    bool getSetting6() override { return m_settings[5]; }
    bool setSetting6(bool on) override { return storeSetting(5, on); }
    bool getSetting7() override { return m_settings[6]; }
    bool setSetting7(bool on) override { return storeSetting(6, on); }

    double reservedQuery10() override { return 0.0; }
    void reservedCommand12() override {}
    double reservedQuery13() override { return 0.0; }
    double reservedQuery14() override { return 0.0; }
    double reservedQuery17() override { return 0.0; }
    void reservedCommand18() override {}
    double reservedQuery21() override { return 0.0; }
    void reservedCommand22() override {}
    int32 reservedQuery31() override { return 0; }

    // Null pointers are ignored; the same pointer may be listed more than once.
    void addRegistrant(FUnknown* object) override;
    // Removes every entry equal to the pointer.
    void removeRegistrant(FUnknown* object) override;
    void addSlave(ITransportSlave* slave) override;
    void removeSlave(ITransportSlave* slave) override;

    const std::list<ITransportSlave*>& slaves() const { return m_slaves; }
    const std::list<FUnknown*>& registrants() const { return m_registrants; }

private:
    bool storeSetting(int index, bool on)
    {
        m_settings[index] = on;
        return on;
    }

    std::atomic<int32> m_refCount {1};
    std::list<ITransportSlave*> m_slaves;
    std::list<FUnknown*> m_registrants; // kept for the plug-ins; the device never reads it
    double m_position = 0.0;
    double m_positionCopy = 0.0;
    bool m_settings[7] = {};
    bool m_running = false;
    FLock m_lock {"FLock"};
};

} // namespace Halvorn

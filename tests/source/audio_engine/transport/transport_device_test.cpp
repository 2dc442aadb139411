#include "source/audio_engine/transport/transport_device.h"
#include "source/audio_engine/transport/transport_slave_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Halvorn::ITransportDisplay;
using Halvorn::ITransportSlave;
using Halvorn::TransportDevice;

// A slave that writes what it is told into a shared journal; optionally a
// position display too, optionally throwing from locate.
class TJournalSlave : public ITransportSlave, public ITransportDisplay
{
public:
    TJournalSlave(std::string name, std::vector<std::string>& journal, bool display = false, double interval = 0.02)
        : m_name(std::move(name))
        , m_journal(journal)
        , m_display(display)
        , m_interval(interval)
    {
    }

    Halvorn::tresult queryInterface(const Halvorn::TUID iid, void** obj) override
    {
        if (Halvorn::uidEquals(iid, ITransportSlave::iid)) {
            *obj = static_cast<ITransportSlave*>(this);
            ++references;
            return Halvorn::S_OK;
        }
        if (m_display && Halvorn::uidEquals(iid, ITransportDisplay::iid)) {
            *obj = static_cast<ITransportDisplay*>(this);
            ++references;
            return Halvorn::S_OK;
        }
        *obj = nullptr;
        return Halvorn::E_NOINTERFACE;
    }
    Halvorn::uint32 addRef() override { return Halvorn::uint32(++references); }
    Halvorn::uint32 release() override { return Halvorn::uint32(--references); }

    void start() override { note("start"); }
    void stop() override { note("stop"); }
    void locate(double seconds) override
    {
        note("locate " + std::to_string(seconds).substr(0, 5));
        if (throwOnLocate)
            throw std::runtime_error("locate failed");
    }
    void update(double position, double eternal, double mapped) override
    {
        note("update " + std::to_string(position).substr(0, 5) + " " + std::to_string(eternal).substr(0, 5) + " "
             + std::to_string(mapped).substr(0, 5));
    }
    void reserved4() override {}
    double wakeupInterval() override { return m_interval; }
    void showPosition(double seconds) override { note("show " + std::to_string(seconds).substr(0, 5)); }

    int references = 1;
    bool throwOnLocate = false;

private:
    void note(const std::string& what) { m_journal.push_back(m_name + " " + what); }

    std::string m_name;
    std::vector<std::string>& m_journal;
    bool m_display;
    double m_interval;
};

using Journal = std::vector<std::string>;

TEST(TransportDevice, AnswersItsOwnInterfaceAndTheRootOnlyWithAReference)
{
    auto* device = new TransportDevice;
    struct TCase
    {
        const char* name;
        Halvorn::FUID iid;
        bool answered;
    };
    const TCase cases[] = {
        {"transport device", Halvorn::ITransportDevice::iid, true},
        {"root", Halvorn::FUnknown::iid, true},
        {"slave", ITransportSlave::iid, false},
        {"display", ITransportDisplay::iid, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        void* obj = reinterpret_cast<void*>(1);
        const Halvorn::tresult result = device->queryInterface(c.iid.toTUID(), &obj);
        if (c.answered) {
            EXPECT_EQ(result, Halvorn::S_OK);
            EXPECT_EQ(obj, static_cast<Halvorn::ITransportDevice2*>(device));
            EXPECT_EQ(device->release(), 1u);
        } else {
            EXPECT_EQ(result, Halvorn::E_NOINTERFACE);
            EXPECT_EQ(obj, nullptr);
        }
    }
    EXPECT_EQ(device->queryInterface(Halvorn::FUnknown::iid.toTUID(), nullptr), Halvorn::E_INVALIDARG);
    EXPECT_EQ(device->release(), 0u);
}

TEST(TransportDevice, StartAndStopTellEverySlaveInOrderAndSetTheRunningFlag)
{
    Journal journal;
    TJournalSlave a("a", journal), b("b", journal);
    TransportDevice device;
    device.addSlave(&a);
    device.addSlave(nullptr);
    device.addSlave(&b);
    EXPECT_EQ(device.slaves().size(), 2u);

    EXPECT_FALSE(device.isRunning());
    EXPECT_TRUE(device.start());
    EXPECT_TRUE(device.isRunning());
    EXPECT_TRUE(device.stop());
    EXPECT_FALSE(device.isRunning());
    EXPECT_EQ(journal, (Journal {"a start", "b start", "a stop", "b stop"}));
    // The device never counts references of what it lists.
    EXPECT_EQ(a.references, 1);
}

TEST(TransportDevice, ASlaveListedTwiceIsToldTwiceAndRemovedWhole)
{
    Journal journal;
    TJournalSlave a("a", journal), b("b", journal);
    TransportDevice device;
    device.addSlave(&a);
    device.addSlave(&b);
    device.addSlave(&a);
    device.start();
    EXPECT_EQ(journal, (Journal {"a start", "b start", "a start"}));

    journal.clear();
    device.removeSlave(&a);
    device.stop();
    EXPECT_EQ(journal, (Journal {"b stop"}));
}

TEST(TransportDevice, SetPositionRelocatesAndRestartsOnlyWhileRunning)
{
    struct TCase
    {
        const char* name;
        bool running;
        Journal expected;
    };
    const TCase cases[] = {
        {"stopped", false, {"a locate 1.500", "b locate 1.500"}},
        {"running", true, {"a stop", "a locate 1.500", "a start", "b stop", "b locate 1.500", "b start"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Journal journal;
        TJournalSlave a("a", journal), b("b", journal);
        TransportDevice device;
        device.addSlave(&a);
        device.addSlave(&b);
        if (c.running)
            device.start();
        journal.clear();
        device.setPosition(1.5);
        EXPECT_EQ(journal, c.expected);
        EXPECT_EQ(device.getPosition(), 1.5);
    }
}

TEST(TransportDevice, ASlaveWhoseLocateThrowsIsStartedAgain)
{
    Journal journal;
    TJournalSlave a("a", journal);
    a.throwOnLocate = true;
    TransportDevice device;
    device.addSlave(&a);
    device.start();
    journal.clear();
    EXPECT_THROW(device.setPosition(2.0), std::runtime_error);
    EXPECT_EQ(journal, (Journal {"a stop", "a locate 2.000", "a start"}));
}

TEST(TransportDevice, ShowPositionReachesOnlyDisplays)
{
    Journal journal;
    TJournalSlave plain("plain", journal), shown("shown", journal, true);
    TransportDevice device;
    device.addSlave(&plain);
    device.addSlave(&shown);
    device.showPositionAll(3.25);
    EXPECT_EQ(journal, (Journal {"shown show 3.250"}));
    EXPECT_EQ(device.getPosition(), 3.25);
    EXPECT_EQ(shown.references, 1); // the display's query reference is given back
}

TEST(TransportDevice, SettingsAreStoredAndReturnedUnchanged)
{
    TransportDevice device;
    struct TSetting
    {
        bool (TransportDevice::*set)(bool);
        bool (TransportDevice::*get)();
    };
    const TSetting settings[] = {
        {&TransportDevice::setSetting1, &TransportDevice::getSetting1},
        {&TransportDevice::setSetting2, &TransportDevice::getSetting2},
        {&TransportDevice::setSetting3, &TransportDevice::getSetting3},
        {&TransportDevice::setSetting4, &TransportDevice::getSetting4},
        {&TransportDevice::setSetting5, &TransportDevice::getSetting5},
        {&TransportDevice::setSetting6, &TransportDevice::getSetting6},
        {&TransportDevice::setSetting7, &TransportDevice::getSetting7},
    };
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_FALSE((device.*settings[i].get)());
        EXPECT_TRUE((device.*settings[i].set)(true));
        EXPECT_TRUE((device.*settings[i].get)());
        // The others are separate values.
        for (int j = i + 1; j < 7; ++j)
            EXPECT_FALSE((device.*settings[j].get)());
    }
    EXPECT_FALSE(device.setSetting4(false));
    EXPECT_FALSE(device.getSetting4());
}

TEST(TransportDevice, RegistrantsAreListedApartFromSlaves)
{
    Journal journal;
    TJournalSlave a("a", journal);
    TransportDevice device;
    device.addRegistrant(static_cast<ITransportSlave*>(&a));
    device.addRegistrant(nullptr);
    device.addRegistrant(static_cast<ITransportSlave*>(&a));
    EXPECT_EQ(device.registrants().size(), 2u);
    device.start();
    EXPECT_TRUE(journal.empty());
    device.removeRegistrant(static_cast<ITransportSlave*>(&a));
    EXPECT_TRUE(device.registrants().empty());
}

TEST(WakeupHandler, FiresAtMostOncePerInterval)
{
    struct TCase
    {
        const char* name;
        double interval;
        std::vector<double> wakes;
        std::vector<double> fired;
    };
    const TCase cases[] = {
        {"20 ms", 0.02, {0.000, 0.010, 0.021}, {0.000, 0.021}},
        {"zero interval fires every time", 0.0, {0.0, 0.0, 0.005}, {0.0, 0.0, 0.005}},
        {"negative interval fires every time", -1.0, {0.5, 0.1}, {0.5, 0.1}},
        {"a time before the next wake is skipped", 0.1, {0.05, 0.149, 0.16}, {0.05, 0.16}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> fired;
        Transport::WakeupHandler handler(c.interval, [&fired](double t) { fired.push_back(t); });
        for (double t : c.wakes)
            handler.wake(t);
        EXPECT_EQ(fired, c.fired);
    }
    Transport::WakeupHandler empty(0.0, nullptr);
    empty.wake(1.0);
    EXPECT_EQ(empty.nextWake(), 0.0);
}

TEST(TransportSlaveManager, WakesEachSlaveAtItsOwnIntervalWithTheMappedPosition)
{
    Journal journal;
    TJournalSlave fast("fast", journal, false, 0.0), slow("slow", journal, false, 0.05);
    Transport::TransportSlaveManager manager;
    manager.addSlave(&fast);
    manager.addSlave(&slow);

    // Without a mapping nothing is updated.
    manager.wakeAll(0.0);
    EXPECT_TRUE(journal.empty());

    manager.setMapping([](double eternal) { return std::pair(eternal + 10.0, 7.0); });
    manager.startAll();
    manager.wakeAll(0.01);
    manager.wakeAll(0.03);
    manager.wakeAll(0.07);
    EXPECT_EQ(journal, (Journal {"fast start", "slow start", "fast update 10.01 0.010 7.000", "slow update 10.01 0.010 7.000",
                                 "fast update 10.03 0.030 7.000", "fast update 10.07 0.070 7.000",
                                 "slow update 10.07 0.070 7.000"}));
}

TEST(TransportSlaveManager, StartAllMakesEveryHandlerFireAtItsFirstWake)
{
    Journal journal;
    TJournalSlave slave("s", journal, false, 1.0);
    Transport::TransportSlaveManager manager;
    manager.setMapping([](double eternal) { return std::pair(eternal, 0.0); });
    manager.addSlave(&slave);
    manager.wakeAll(5.0); // next wake now 6.0
    manager.stopAll();
    manager.startAll();
    journal.clear();
    manager.wakeAll(5.5);
    EXPECT_EQ(journal, (Journal {"s update 5.500 5.500 0.000"}));
}

TEST(TransportSlaveManager, LocatesStopsAndRemovesEveryEntryOfASlave)
{
    Journal journal;
    TJournalSlave a("a", journal), b("b", journal);
    Transport::TransportSlaveManager manager;
    manager.addSlave(&a);
    manager.addSlave(&b);
    manager.addSlave(&a);
    manager.locateAll(4.0);
    EXPECT_EQ(journal, (Journal {"a locate 4.000", "b locate 4.000", "a locate 4.000"}));
    manager.removeSlave(&a);
    EXPECT_EQ(manager.count(), 1);
    journal.clear();
    manager.stopAll();
    EXPECT_EQ(journal, (Journal {"b stop"}));
}

} // namespace

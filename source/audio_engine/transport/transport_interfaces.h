#pragma once

// The component interfaces through which companion plug-ins reach the
// program's transport: the device they register with, the slave they
// register as, and the optional position display of a slave.

#include "base/object.h"

namespace Halvorn {

// A plug-in that follows the transport. Told on the transport's clock thread.
class ITransportSlave : public FUnknown
{
public:
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void locate(double seconds) = 0;
    // position and eternal time in seconds; mapped is the second value of the
    // owner's mapping of the eternal time.
    virtual void update(double position, double eternal, double mapped) = 0;
    virtual void reserved4() = 0;
    // How often the slave wants update, in seconds.
    virtual double wakeupInterval() = 0;

    static constexpr FUID iid {0x9DC37394, 0xC8F14B08, 0x93AB0C6C, 0x6D6FB514};

protected:
    ~ITransportSlave() = default;
};

// A slave that also shows the play position.
class ITransportDisplay : public FUnknown
{
public:
    virtual void showPosition(double seconds) = 0;

    static constexpr FUID iid {0x6DBECC2F, 0x3A73420B, 0xA2F6E254, 0x6ED7B820};

protected:
    ~ITransportDisplay() = default;
};

// Play state, position and settings of the transport as the companion
// plug-ins see it. The seven settings are stored and returned unchanged;
// their meaning is the plug-ins'.
class ITransportDevice : public FUnknown
{
public:
    virtual bool start() = 0;
    virtual bool stop() = 0;
    virtual bool isRunning() = 0;
    virtual bool setSetting1(bool on) = 0;
    virtual bool getSetting1() = 0;
    virtual double getPosition() = 0;
    virtual void setPosition(double seconds) = 0;
    virtual double reservedQuery10() = 0;
    virtual void showPositionAll(double seconds) = 0;
    virtual void reservedCommand12() = 0;
    virtual double reservedQuery13() = 0;
    virtual double reservedQuery14() = 0;
    virtual bool setSetting2(bool on) = 0;
    virtual bool getSetting2() = 0;
    virtual double reservedQuery17() = 0;
    virtual void reservedCommand18() = 0;
    virtual bool getSetting3() = 0;
    virtual bool setSetting3(bool on) = 0;
    virtual double reservedQuery21() = 0;
    virtual void reservedCommand22() = 0;
    virtual bool getSetting4() = 0;
    virtual bool setSetting4(bool on) = 0;
    virtual bool getSetting5() = 0;
    virtual bool setSetting5(bool on) = 0;
    virtual bool getSetting6() = 0;
    virtual bool setSetting6(bool on) = 0;
    virtual bool getSetting7() = 0;
    virtual bool setSetting7(bool on) = 0;
    virtual int32 reservedQuery31() = 0;

    static constexpr FUID iid {0x83BC6171, 0x49704695, 0x9122F1C5, 0xB31AC4FA};

protected:
    ~ITransportDevice() = default;
};

// Adds the registration of slaves and of other objects. The device keeps
// plain pointers: a plug-in removes itself before it goes away.
class ITransportDevice2 : public ITransportDevice
{
public:
    virtual void addRegistrant(FUnknown* object) = 0;
    virtual void removeRegistrant(FUnknown* object) = 0;
    virtual void addSlave(ITransportSlave* slave) = 0;
    virtual void removeSlave(ITransportSlave* slave) = 0;

protected:
    ~ITransportDevice2() = default;
};

} // namespace Halvorn

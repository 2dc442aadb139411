#pragma once

// What the device layer offers the device library as its host: the host
// classes object handed to the device manager, and the messenger through
// which the library's messages reach the main thread. The library posts a
// message from any of its threads; the main thread delivers the queued
// messages one by one (the device system's idle step) and releases them.
//
// The host application and platform services of plug-in hosting are not
// offered here: asked for them, the host classes answer that they have none.

#include "platform/modules/host_context.h"
#include "source/audio_io/device_library/tolvex_interfaces.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QMutex>

#include <atomic>
#include <deque>
#include <utility>

// A message made by the host classes for the library, which writes its id
// and integers.
class TDeviceMessage final : public Halvorn::IMessage, public Halvorn::IMessageWriter
{
public:
    explicit TDeviceMessage(QByteArray id = {});

    Halvorn::tresult queryInterface(const Halvorn::TUID iid, void** obj) override;
    Halvorn::uint32 addRef() override;
    Halvorn::uint32 release() override;
    bool isId(const Halvorn::char8* id) override;
    const Halvorn::char8* getId() override { return m_id.constData(); }
    Halvorn::tresult getInt(const Halvorn::char8* key, Halvorn::int64& value) override;
    Halvorn::tresult setId(const Halvorn::char8* id) override;
    Halvorn::tresult setInt(const Halvorn::char8* key, Halvorn::int64 value) override;

private:
    ~TDeviceMessage() = default;

    QByteArray m_id;
    QList<QPair<QByteArray, Halvorn::int64>> m_integers; // written before the message is posted
    std::atomic<int32_t> m_references{1};
};

// Queue of (receiver, message) pairs. Not counted: its owner keeps it.
class TDeviceMessenger final : public Halvorn::IHostMessenger
{
public:
    TDeviceMessenger() = default;
    // Releases the messages still queued.
    ~TDeviceMessenger();
    TDeviceMessenger(const TDeviceMessenger&) = delete;
    TDeviceMessenger& operator=(const TDeviceMessenger&) = delete;

    Halvorn::tresult queryInterface(const Halvorn::TUID iid, void** obj) override;
    Halvorn::uint32 addRef() override { return 1; }
    Halvorn::uint32 release() override { return 1; }
    // Any thread.
    Halvorn::tresult post(Halvorn::IMessageReceiver* receiver, Halvorn::IMessage* message) override;

    // Main thread: delivers every queued message, one pair at a time taken
    // under the mutex and handed over outside it; returns how many.
    int deliverPending();
    bool hasPending() const;
    // Drops the queued messages of a receiver that goes away.
    void remove(Halvorn::IMessageReceiver* receiver);

private:
    mutable QMutex m_mutex;
    std::deque<std::pair<Halvorn::IMessageReceiver*, Halvorn::IMessage*>> m_queue; // one reference per message
};

// The host classes handed to the device manager. Not counted.
class THostClasses final : public Halvorn::IHostClasses
{
public:
    explicit THostClasses(TDeviceMessenger& messenger)
        : m_messenger(messenger)
    {
    }

    Halvorn::tresult queryInterface(const Halvorn::TUID iid, void** obj) override;
    Halvorn::uint32 addRef() override { return 1; }
    Halvorn::uint32 release() override { return 1; }
    // The messenger (shared, no reference added) or a new message; status 1
    // and the out object left alone for any other class.
    Halvorn::tresult createHostClass(const Halvorn::TUID classId, Halvorn::FUnknown** obj) override;

private:
    TDeviceMessenger& m_messenger;
};

// The device layer's host objects, made when the settings load (the group
// "TolvexObjects") and deleted when they are saved at exit, messenger first.
// Both are null outside that time; tests make them themselves.
void CreateTolvexObjects();
void DeleteTolvexObjects();
TDeviceMessenger* HostMessenger();
THostClasses* HostClassesObject();

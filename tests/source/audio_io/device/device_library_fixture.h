#pragma once

// The device library loaded as the program loads it, with only the null and
// loopback devices registered, a receiver that records the messages the
// messenger delivers, and a processor that the test sets up.

#include "source/audio_io/device/device_host_services.h"
#include "source/audio_io/device/tolvex_library.h"

#include <QtCore/QByteArray>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Records the id and device index of every message it is given.
class TRecordingReceiver final : public Halvorn::IMessageReceiver
{
public:
    struct TMessage
    {
        QByteArray id;
        int64_t deviceIndex = -1;
    };

    Halvorn::tresult queryInterface(const Halvorn::TUID, void** obj) override
    {
        *obj = nullptr;
        return Halvorn::E_NOINTERFACE;
    }
    Halvorn::uint32 addRef() override { return 1; }
    Halvorn::uint32 release() override { return 1; }
    Halvorn::tresult notify(Halvorn::IMessage* message) override
    {
        TMessage entry;
        entry.id = message->getId();
        Halvorn::int64 index = -1;
        if (message->getInt("deviceIndex", index) == Halvorn::S_OK)
            entry.deviceIndex = index;
        messages.push_back(entry);
        return 1;
    }
    std::vector<QByteArray> ids() const
    {
        std::vector<QByteArray> result;
        for (const TMessage& message : messages)
            result.push_back(message.id);
        return result;
    }

    std::vector<TMessage> messages;
};

// A processor that runs a function per block (on the driver's thread).
class TFunctionProcessor final : public Halvorn::Tolvex::IProcessor
{
public:
    Halvorn::tresult queryInterface(const Halvorn::TUID, void** obj) override
    {
        *obj = nullptr;
        return Halvorn::E_NOINTERFACE;
    }
    Halvorn::uint32 addRef() override { return 1; }
    Halvorn::uint32 release() override { return 1; }
    Halvorn::tresult process(Halvorn::int64 timeStamp, Halvorn::int64 deviceTime) override
    {
        if (onBlock)
            onBlock(timeStamp, deviceTime);
        return 0;
    }

    std::function<void(int64_t timeStamp, int64_t deviceTime)> onBlock;
};

class DeviceLibraryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("KZ_AUDIO_BACKENDS", "null");
        TTolvexLibrary::TConnections connections;
        connections.hostClasses = &hostClasses;
        connections.receiver = &receiver;
        connections.processor = processorToInstall();
        ASSERT_TRUE(library.load(TTolvexLibrary::defaultPath(), connections))
            << library.errorText().toStdString();
        manager = library.deviceManager();
        control = library.testControl();
        ASSERT_NE(control, nullptr);
    }
    void TearDown() override
    {
        // Devices are the library's code: released before it unloads.
        if (manager != nullptr)
            unloadAll();
        library.unload();
        // Messages are the host's objects: still deliverable after the unload.
        messenger.deliverPending();
    }

    virtual Halvorn::Tolvex::IProcessor* processorToInstall() { return &processor; }

    // Loads a device by id with every port active; its ports' buffers exist afterwards.
    Halvorn::Tolvex::IDevice* loadActive(const char* id)
    {
        Halvorn::Tolvex::IDevice* device = manager->loadDevice(id, nullptr);
        if (device == nullptr)
            return nullptr;
        for (int direction = 0; direction < 2; ++direction) {
            for (int i = 0; i < device->countPorts(direction); ++i)
                device->getPort(direction, i)->setActive(true);
        }
        manager->performPortActivations();
        loaded.push_back(device);
        return device;
    }
    void unloadAll()
    {
        for (Halvorn::Tolvex::IDevice* device : loaded) {
            manager->unloadDevice(device);
            device->release();
        }
        loaded.clear();
    }

    TDeviceMessenger messenger;
    THostClasses hostClasses{messenger};
    TRecordingReceiver receiver;
    TFunctionProcessor processor;
    TTolvexLibrary library;
    Halvorn::Tolvex::IDeviceManager* manager = nullptr;
    Halvorn::Tolvex::IDeviceTestControl* control = nullptr;
    std::vector<Halvorn::Tolvex::IDevice*> loaded;
};

#pragma once

// The device library as the program holds it: the loaded module, its class
// factory and the device manager made by its "Device Manager Factory". Load
// and unload follow the library's protocol in order: the module is loaded
// (and refused when others can change it), "InitDll" runs when exported, the
// factory answers the third factory interface and gets the host context,
// every class named "Device Manager Factory" is asked for a device manager
// with the record {8, null}; the manager then gets the message receiver, the
// host option 64, the host classes and the processor. Unloading terminates
// and releases the manager, releases the factory, runs "ExitDll" and
// unloads the module.
//
// Main thread only.

#include "base/vst/plugin_factory.h"
#include "source/audio_io/device_library/tolvex_interfaces.h"

#include <QtCore/QString>

#include <memory>

namespace VST3::Hosting {
class Module;
}

class TTolvexLibrary
{
public:
    TTolvexLibrary();
    ~TTolvexLibrary();
    TTolvexLibrary(const TTolvexLibrary&) = delete;
    TTolvexLibrary& operator=(const TTolvexLibrary&) = delete;

    // "tolvex.so" in the "System" folder beside the executable.
    static QString defaultPath();

    struct TConnections
    {
        Halvorn::FUnknown* hostContext = nullptr; // handed to the factory
        Halvorn::FUnknown* hostClasses = nullptr; // handed to the device manager
        Halvorn::IMessageReceiver* receiver = nullptr;
        Halvorn::Tolvex::IProcessor* processor = nullptr;
    };

    // True when a device manager exists (at once when it existed before).
    // A failure leaves nothing loaded and its reason in errorText().
    bool load(const QString& path, const TConnections& connections);
    // Nothing when nothing is loaded.
    void unload();

    bool isLoaded() const { return m_deviceManager != nullptr; }
    Halvorn::Tolvex::IDeviceManager* deviceManager() const { return m_deviceManager; }
    // The device manager's test control; null when the library offers none.
    Halvorn::Tolvex::IDeviceTestControl* testControl() const;
    const QString& errorText() const { return m_errorText; }

private:
    std::shared_ptr<VST3::Hosting::Module> m_module;
    Halvorn::IPluginFactory3* m_factory = nullptr; // one reference
    Halvorn::Tolvex::IDeviceManager* m_deviceManager = nullptr; // one reference
    QString m_errorText;
};

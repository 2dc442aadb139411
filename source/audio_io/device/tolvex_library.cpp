#include "source/audio_io/device/tolvex_library.h"

#include "base/dyn_library.h"
#include "base/vst/plugin_factory.h"
#include "foundation/logging/log_categories.h"
#include "platform/modules/module.h"

#include <cstring>
#include <string>

using namespace Halvorn;
using namespace Halvorn::Tolvex;

TTolvexLibrary::TTolvexLibrary() = default;

TTolvexLibrary::~TTolvexLibrary()
{
    unload();
}

QString TTolvexLibrary::defaultPath()
{
    return QString::fromStdString(FDynLibrary::libraryFolder()) + QStringLiteral("/tolvex.so");
}

bool TTolvexLibrary::load(const QString& path, const TConnections& connections)
{
    if (m_deviceManager != nullptr)
        return true;
    m_errorText.clear();
    std::string error;
    m_module = VST3::Hosting::Module::create(path.toStdString(), error);
    if (!m_module) {
        m_errorText = QString::fromStdString(error);
        qCWarning(LogAudioConnections).noquote() << "The device library does not load:" << m_errorText;
        return false;
    }
    IPluginFactory* plain = m_module->getFactory().get();
    void* answer = nullptr;
    if (plain == nullptr || plain->queryInterface(IPluginFactory3::iid.toTUID(), &answer) != S_OK || answer == nullptr) {
        m_errorText = QStringLiteral("The device library's factory is too old");
        m_module.reset();
        return false;
    }
    m_factory = static_cast<IPluginFactory3*>(answer);
    m_factory->setHostContext(connections.hostContext);

    PFactoryInfo factoryInfo;
    std::memset(&factoryInfo, 0, sizeof factoryInfo);
    m_factory->getFactoryInfo(&factoryInfo);
    const int32 classes = m_factory->countClasses();
    // Every class of that name is asked; the last device manager made is kept.
    for (int32 index = 0; index < classes; ++index) {
        PClassInfo info;
        std::memset(&info, 0, sizeof info);
        if (m_factory->getClassInfo(index, &info) != S_OK)
            continue;
        if (std::strncmp(info.name, kDeviceManagerFactoryName, sizeof info.name) != 0)
            continue;
        void* instance = nullptr;
        const tresult status = m_factory->createInstance(info.cid, IDeviceManagerFactory::iid.toTUID(), &instance);
        if (status != S_OK || instance == nullptr) {
            qCWarning(LogAudioConnections) << "Fail to create IDeviceManager";
            static bool warned = false;
            if (!warned) {
                warned = true;
                qCWarning(LogNoGoZone).noquote() << MakeFunctionLineText("ensureDeviceManagerIsCreated", __LINE__);
            }
            continue;
        }
        auto* managerFactory = static_cast<IDeviceManagerFactory*>(instance);
        TDeviceManagerRequest request;
        if (IDeviceManager* manager = managerFactory->getDeviceManager(&request)) {
            if (m_deviceManager != nullptr) {
                m_deviceManager->terminate();
                m_deviceManager->release();
            }
            m_deviceManager = manager;
            manager->setMessageReceiver(connections.receiver);
            manager->setHostOptions(kHostDeliversMessages);
            manager->initialise(connections.hostClasses);
            manager->setProcessor(connections.processor);
            qCInfo(LogAudioConnections, "Sample Rate of Device Manager at Startup: %d", int(manager->getSampleRate()));
        }
        managerFactory->release();
    }
    if (m_deviceManager == nullptr) {
        if (m_errorText.isEmpty())
            m_errorText = QStringLiteral("The device library makes no device manager");
        unload();
        return false;
    }
    return true;
}

void TTolvexLibrary::unload()
{
    if (m_deviceManager != nullptr) {
        m_deviceManager->terminate();
        m_deviceManager->release();
        m_deviceManager = nullptr;
    }
    if (m_factory != nullptr) {
        m_factory->release();
        m_factory = nullptr;
    }
    // The module's end runs "ExitDll" and unloads it.
    m_module.reset();
}

IDeviceTestControl* TTolvexLibrary::testControl() const
{
    if (m_deviceManager == nullptr)
        return nullptr;
    void* answer = nullptr;
    if (m_deviceManager->queryInterface(IDeviceTestControl::iid.toTUID(), &answer) != S_OK || answer == nullptr)
        return nullptr;
    auto* control = static_cast<IDeviceTestControl*>(answer);
    control->release(); // the manager keeps the control alive as long as it lives
    return control;
}

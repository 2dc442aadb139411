// The library's entry points and its class factory: one class, "Device
// Manager Factory", whose instance hands out device managers.

#include "base/vst/plugin_factory.h"
#include "source/audio_io/device_library/device_manager.h"

#include <atomic>
#include <cstring>

namespace TolvexLibrary {

namespace {

constexpr FUID kDeviceManagerFactoryClass {0x22FBC7D6, 0xB9124AF9, 0xA724BE47, 0xCFDEA778};

void CopyText(char8* target, std::size_t room, const char* text)
{
    std::strncpy(target, text, room - 1);
    target[room - 1] = 0;
}

void CopyWide(char16* target, std::size_t room, const char* text)
{
    std::size_t i = 0;
    for (; i + 1 < room && text[i] != 0; ++i)
        target[i] = char16(static_cast<unsigned char>(text[i]));
    target[i] = 0;
}

class TManagerFactory final : public IDeviceManagerFactory
{
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (obj == nullptr)
            return E_INVALIDARG;
        if (SameUid(iid, IDeviceManagerFactory::iid) || SameUid(iid, FUnknown::iid)) {
            addRef();
            *obj = static_cast<IDeviceManagerFactory*>(this);
            return S_OK;
        }
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    uint32 addRef() override { return uint32(m_references.fetch_add(1) + 1); }
    uint32 release() override
    {
        const int32_t left = m_references.fetch_sub(1) - 1;
        if (left == 0)
            delete this;
        return uint32(left);
    }
    IDeviceManager* getDeviceManager(const TDeviceManagerRequest* request) override
    {
        if (request == nullptr || request->version != 8)
            return nullptr;
        return new TDeviceManager();
    }

private:
    std::atomic<int32_t> m_references{1};
};

// Lives as long as the library; counting only tells how many hold it.
class TLibraryFactory final : public IPluginFactory3
{
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (obj == nullptr)
            return E_INVALIDARG;
        if (SameUid(iid, IPluginFactory3::iid) || SameUid(iid, IPluginFactory2::iid)
            || SameUid(iid, IPluginFactory::iid) || SameUid(iid, FUnknown::iid)) {
            addRef();
            *obj = static_cast<IPluginFactory3*>(this);
            return S_OK;
        }
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    uint32 addRef() override { return uint32(m_references.fetch_add(1) + 1); }
    uint32 release() override { return uint32(m_references.fetch_sub(1) - 1); }

    tresult getFactoryInfo(PFactoryInfo* info) override
    {
        if (info == nullptr)
            return E_INVALIDARG;
        std::memset(info, 0, sizeof *info);
        CopyText(info->vendor, sizeof info->vendor, "Korvane Zentho");
        info->flags = PFactoryInfo::kUnicode;
        return S_OK;
    }
    int32 countClasses() override { return 1; }
    tresult getClassInfo(int32 index, PClassInfo* info) override
    {
        if (info == nullptr || index != 0)
            return E_INVALIDARG;
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->cid, kDeviceManagerFactoryClass.toTUID(), sizeof info->cid);
        info->cardinality = PClassInfo::kManyInstances;
        CopyText(info->category, sizeof info->category, "Audio Device");
        CopyText(info->name, sizeof info->name, kDeviceManagerFactoryName);
        return S_OK;
    }
    tresult getClassInfo2(int32 index, PClassInfo2* info) override
    {
        if (info == nullptr || index != 0)
            return E_INVALIDARG;
        std::memset(info, 0, sizeof *info);
        PClassInfo plain {};
        getClassInfo(0, &plain);
        std::memcpy(info->cid, plain.cid, sizeof info->cid);
        info->cardinality = plain.cardinality;
        std::memcpy(info->category, plain.category, sizeof info->category);
        std::memcpy(info->name, plain.name, sizeof info->name);
        return S_OK;
    }
    tresult getClassInfoUnicode(int32 index, PClassInfoW* info) override
    {
        if (info == nullptr || index != 0)
            return E_INVALIDARG;
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->cid, kDeviceManagerFactoryClass.toTUID(), sizeof info->cid);
        info->cardinality = PClassInfo::kManyInstances;
        CopyText(info->category, sizeof info->category, "Audio Device");
        CopyWide(info->name, 64, kDeviceManagerFactoryName);
        return S_OK;
    }
    tresult createInstance(FIDString cid, FIDString iid, void** obj) override
    {
        if (obj == nullptr)
            return E_INVALIDARG;
        *obj = nullptr;
        if (!SameUid(cid, kDeviceManagerFactoryClass))
            return E_NOINTERFACE;
        auto* factory = new TManagerFactory();
        const tresult status = factory->queryInterface(iid, obj);
        factory->release();
        return status;
    }
    tresult setHostContext(FUnknown* /*context*/) override { return S_OK; }

private:
    std::atomic<int32_t> m_references{0};
};

TLibraryFactory& Factory()
{
    static TLibraryFactory factory;
    return factory;
}

} // namespace

} // namespace TolvexLibrary

extern "C" {

__attribute__((visibility("default"))) bool InitDll()
{
    return true;
}

__attribute__((visibility("default"))) Halvorn::FUnknown* GetPluginFactory()
{
    TolvexLibrary::TLibraryFactory& factory = TolvexLibrary::Factory();
    factory.addRef();
    return &factory;
}

__attribute__((visibility("default"))) void ExitDll()
{
}
}

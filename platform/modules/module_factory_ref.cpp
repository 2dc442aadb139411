#include "platform/modules/module_factory_ref.h"

#include <cstring>
#include <optional>
#include <utility>

namespace VST3::Hosting {

using namespace Halvorn;

namespace {

template <class Interface>
IPtr<Interface> queryFactory(IPluginFactory* factory)
{
    void* answer = nullptr;
    if (factory->queryInterface(Interface::iid.toTUID(), &answer) != S_OK || !answer)
        return {};
    return owned(static_cast<Interface*>(answer));
}

std::string factoryVendor(IPluginFactory* factory)
{
    PFactoryInfo info;
    std::memset(&info, 0, sizeof info);
    factory->getFactoryInfo(&info);
    info.vendor[sizeof info.vendor - 1] = 0;
    return info.vendor;
}

} // namespace

ModuleFactoryRef::ModuleFactoryRef(IPtr<IPluginFactory> factory) : factory(std::move(factory)) {}

std::vector<ClassInfo> ModuleFactoryRef::classInfos() const
{
    std::vector<ClassInfo> result;
    if (!factory)
        return result;
    const int32 count = factory->countClasses();
    if (count <= 0)
        return result;
    result.reserve(size_t(count));
    const IPtr<IPluginFactory3> factory3 = queryFactory<IPluginFactory3>(factory.get());
    const IPtr<IPluginFactory2> factory2 = queryFactory<IPluginFactory2>(factory.get());
    std::optional<std::string> vendor; // read once, on first need
    for (int32 index = 0; index < count; ++index) {
        PClassInfoW wide;
        PClassInfo2 info2;
        PClassInfo info;
        std::memset(&wide, 0, sizeof wide);
        std::memset(&info2, 0, sizeof info2);
        std::memset(&info, 0, sizeof info);
        if (factory3 && factory3->getClassInfoUnicode(index, &wide) == S_OK)
            result.emplace_back(wide);
        else if (factory2 && factory2->getClassInfo2(index, &info2) == S_OK)
            result.emplace_back(info2);
        else if (factory->getClassInfo(index, &info) == S_OK)
            result.emplace_back(info);
        else
            continue;
        if (result.back().vendor.empty()) {
            if (!vendor)
                vendor = factoryVendor(factory.get());
            result.back().vendor = *vendor;
        }
    }
    return result;
}

void ModuleFactoryRef::setHostContext(FUnknown* context) const
{
    if (!factory)
        return;
    if (const IPtr<IPluginFactory3> factory3 = queryFactory<IPluginFactory3>(factory.get()))
        factory3->setHostContext(context);
}

} // namespace VST3::Hosting

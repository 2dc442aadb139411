#include "platform/modules/component_factory.h"

#include "platform/modules/module_manager.h"

#include <atomic>
#include <cstring>

namespace Halvorn::VerOdozava {

namespace {

std::atomic<ComponentFactory*> gCurrentFactory {nullptr};

bool sameText(const std::string& text, const char8* other)
{
    return other && text == other;
}

} // namespace

ComponentFactory::ComponentFactory(const std::vector<std::string>& excludedNames)
    : ComponentFactory(getModulePaths(), excludedNames)
{
}

ComponentFactory::ComponentFactory(const std::vector<std::string>& modulePaths,
                                   const std::vector<std::string>& excludedNames)
{
    gCurrentFactory.store(this);
    modules = createModuleManager(modulePaths, excludedNames);
}

ComponentFactory::~ComponentFactory()
{
    // Instances first: no module may be unloaded under an object it made.
    while (!instances.empty())
        instances.pop_front();
    if (modules)
        modules->unloadAll();
    classTable.clear();
    modules.reset();
    ComponentFactory* self = this;
    gCurrentFactory.compare_exchange_strong(self, nullptr);
}

ComponentFactory* ComponentFactory::current()
{
    return gCurrentFactory.load();
}

std::shared_ptr<IModuleManager> ComponentFactory::currentModuleManager()
{
    ComponentFactory* factory = current();
    return factory ? factory->modules : nullptr;
}

bool ComponentFactory::loadModules(FUnknown* hostContext, ErrorCallback onError)
{
    if (!modules)
        return false;
    if (!modules->loadModules(hostContext, std::move(onError)))
        return false;
    classTable.updateClassInfos(modules);
    return true;
}

int32 ComponentFactory::countClasses(const char8* category)
{
    return category ? classTable.countClasses(category) : 0;
}

const char8* ComponentFactory::getClassName(const char8* category, int32 index)
{
    const ClassInfoManager::Entry* entry = category ? classTable.classAt(category, index) : nullptr;
    return entry ? entry->info.name.c_str() : "";
}

FUnknown* ComponentFactory::createClassInstance(const char8* category, const char8* name)
{
    if (!modules || !category || !name)
        return nullptr;
    const ClassInfoManager::Entry* entry = classTable.find([category, name](const VST3::Hosting::ClassInfo& info) {
        return sameText(info.category, category) && sameText(info.name, name);
    });
    if (!entry)
        return nullptr;
    // The module that lists the id first, which need not be the one whose
    // description the table shows.
    const ModulePtr module = modules->getModuleForClass(entry->info.classId);
    if (!module)
        return nullptr;
    const IPtr<IPluginFactory> factory(module->getFactory().get());
    void* object = nullptr;
    if (!factory || factory->createInstance(entry->info.classId.toTUID(), FUnknown::iid.toTUID(), &object) != S_OK
        || !object)
        return nullptr;
    instances.push_back(owned(static_cast<FUnknown*>(object)));
    return instances.back().get();
}

void ComponentFactory::releaseClassInstance(FUnknown* instance)
{
    if (!instance)
        return;
    const IPtr<FUnknown> hold(instance);
    std::list<IPtr<FUnknown>> released;
    for (auto node = instances.begin(); node != instances.end();) {
        auto next = std::next(node);
        if (node->get() == instance)
            released.splice(released.end(), instances, node);
        node = next;
    }
    released.clear();
}

tresult ComponentFactory::reserved()
{
    return E_NOTIMPL;
}

} // namespace Halvorn::VerOdozava

#include "platform/modules/class_info_manager.h"

#include "platform/modules/module_manager.h"

#include <algorithm>

namespace Halvorn::VerOdozava {

void ClassInfoManager::updateClassInfos(const std::shared_ptr<IModuleManager>& moduleManager)
{
    entries.clear();
    if (!moduleManager)
        return;
    moduleManager->forEachModule([this](const ModulePtr& module) {
        for (VST3::Hosting::ClassInfo& info : module->getFactory().classInfos()) {
            auto same = std::find_if(entries.begin(), entries.end(),
                                     [&info](const Entry& entry) { return entry.info.classId == info.classId; });
            if (same == entries.end()) {
                entries.push_back({std::move(info), module});
            } else {
                same->info = std::move(info);
                same->module = module;
            }
        }
        return true;
    });
}

int32 ClassInfoManager::countClasses(std::string_view category) const
{
    int32 count = 0;
    for (const Entry& entry : entries)
        if (entry.info.category == category)
            ++count;
    return count;
}

const ClassInfoManager::Entry* ClassInfoManager::classAt(std::string_view category, int32 index) const
{
    if (index < 0)
        return nullptr;
    for (const Entry& entry : entries)
        if (entry.info.category == category && index-- == 0)
            return &entry;
    return nullptr;
}

const ClassInfoManager::Entry* ClassInfoManager::find(
    const std::function<bool(const VST3::Hosting::ClassInfo&)>& predicate) const
{
    for (const Entry& entry : entries)
        if (predicate(entry.info))
            return &entry;
    return nullptr;
}

} // namespace Halvorn::VerOdozava

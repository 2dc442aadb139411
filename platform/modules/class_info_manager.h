#pragma once

#include "platform/modules/class_info.h"
#include "platform/modules/module.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace Halvorn::VerOdozava {

class IModuleManager;

// The classes of the loaded modules, each id once: in the order in which the
// ids first appear across the modules in load order, with the description and
// module of the last module that offers it.
class ClassInfoManager
{
public:
    struct Entry
    {
        VST3::Hosting::ClassInfo info;
        VST3::Hosting::Module::Ptr module; // never empty
    };

    void updateClassInfos(const std::shared_ptr<IModuleManager>& moduleManager);
    void clear() { entries.clear(); }

    // Categories compare byte for byte.
    int32 countClasses(std::string_view category) const;
    // Null when no entry of the category has that position.
    const Entry* classAt(std::string_view category, int32 index) const;
    // The first entry, in order, that the predicate accepts; null when none.
    const Entry* find(const std::function<bool(const VST3::Hosting::ClassInfo&)>& predicate) const;

    const std::vector<Entry>& all() const { return entries; }

private:
    std::vector<Entry> entries;
};

} // namespace Halvorn::VerOdozava

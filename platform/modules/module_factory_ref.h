#pragma once

#include "base/iptr.h"
#include "base/vst/plugin_factory.h"
#include "platform/modules/class_info.h"

#include <vector>

namespace VST3::Hosting {

// A counted reference to the class factory of a loaded module, read as text
// descriptions.
class ModuleFactoryRef
{
public:
    ModuleFactoryRef() = default;
    explicit ModuleFactoryRef(Halvorn::IPtr<Halvorn::IPluginFactory> factory);

    // Every class the factory describes, in index order: from the UTF-16 record
    // where the factory has one, else the extended, else the plain record; an
    // index whose records all fail is left out. An empty vendor becomes the
    // factory's own.
    std::vector<ClassInfo> classInfos() const;

    // Hands the context to factories that take one; others are left alone.
    void setHostContext(Halvorn::FUnknown* context) const;

    Halvorn::IPluginFactory* get() const { return factory.get(); }
    explicit operator bool() const { return static_cast<bool>(factory); }

private:
    Halvorn::IPtr<Halvorn::IPluginFactory> factory;
};

} // namespace VST3::Hosting

#pragma once

#include "platform/modules/module_factory_ref.h"

#include <memory>
#include <string>

namespace VST3::Hosting {

// One loaded library in the module format: a plain library file or a bundle
// folder holding Contents/<architecture>-linux/<bundle name>.so. The library
// stays loaded while a shared reference to its module exists; the last one
// runs the module's exit entry and unloads it.
class Module
{
public:
    using Ptr = std::shared_ptr<Module>;

    virtual ~Module() = default;

    // The loaded module, or empty with the reason in errorText (replacing what
    // it held; a bundle whose library does not load leaves it unchanged).
    static Ptr create(const std::string& path, std::string& errorText);

    const ModuleFactoryRef& getFactory() const { return factory; }
    // The path's text after its last "/"; empty for a path without one.
    const std::string& getName() const { return name; }
    const std::string& getPath() const { return path; }
    // False when the module was loaded as a plain library file.
    bool isBundle() const { return bundle; }

protected:
    Module() = default;

    // Called once by create.
    virtual bool load(const std::string& path, std::string& errorText) = 0;

    ModuleFactoryRef factory;
    std::string name;
    std::string path;
    bool bundle = true;
};

} // namespace VST3::Hosting

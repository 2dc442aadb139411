#pragma once

#include "platform/modules/module.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Halvorn {
class FUnknown;
class FUID;
} // namespace Halvorn

namespace Halvorn::VerOdozava {

using ModulePtr = VST3::Hosting::Module::Ptr;
// Receives the loader's text for a module that did not load.
using ModuleErrorCallback = std::function<void(const std::string& errorText)>;
// Answers false to stop the walk.
using ModuleVisitor = std::function<bool(const ModulePtr& module)>;

// The shared component modules, loaded in a fixed order. Main thread only.
class IModuleManager
{
public:
    // Keeps the candidate paths and the excluded names (empty: the built-in
    // list); true when there is at least one path.
    virtual bool initialize(const std::vector<std::string>& modulePaths,
                            const std::vector<std::string>& excludedNames) = 0;
    // Drops this manager's references; a module held elsewhere stays loaded.
    virtual void unloadAll() = 0;
    // Loads every path that is not excluded, in order, and hands each factory
    // the host context. Modules that fail are reported and skipped.
    virtual bool loadModules(FUnknown* hostContext, ModuleErrorCallback onError) = 0;
    // The first loaded module whose factory lists the class id.
    virtual ModulePtr getModuleForClass(const FUID& classId) = 0;
    // The first loaded module whose name is exactly this text.
    virtual ModulePtr getModuleByName(const std::string& name) = 0;
    // Visits the loaded modules in load order.
    virtual void forEachModule(const ModuleVisitor& visitor) = 0;
    virtual ~IModuleManager() = default;
};

class ModuleManager final : public IModuleManager
{
public:
    bool initialize(const std::vector<std::string>& modulePaths,
                    const std::vector<std::string>& excludedNames) override;
    void unloadAll() override;
    bool loadModules(FUnknown* hostContext, ModuleErrorCallback onError) override;
    ModulePtr getModuleForClass(const FUID& classId) override;
    ModulePtr getModuleByName(const std::string& name) override;
    void forEachModule(const ModuleVisitor& visitor) override;

    // True when an excluded name occurs anywhere in the path (case-sensitive).
    bool isExcluded(const std::string& path) const;

private:
    std::vector<ModulePtr> loadedModules;
    std::vector<std::string> modulePaths;
    std::vector<std::string> excludedNames;
};

// The extension of module files and bundle folders on this platform.
inline constexpr const char* kModuleExtension = ".so";

// Names of the maker's other products whose modules are never loaded here.
const std::vector<std::string>& defaultExcludedModuleNames();

// The folders searched for modules, in order: the maker's shared components
// folder, then "Shared Components" and "Components" beside the executable.
std::vector<std::string> getSearchFolders();

// Every entry (files and folders) below the folders whose name ends in the
// module extension, folder by folder, depth first.
std::vector<std::string> getModulePaths();
std::vector<std::string> getModulePaths(const std::vector<std::string>& folders);

// Walks the folder and its sub-folders depth first (the file system's order,
// symbolic links to folders not followed) and lists every entry whose own name
// has exactly this extension. A folder that cannot be read adds nothing.
std::vector<std::string> findFilesWithExtension(const std::string& folder, const std::string& extension);

// A new initialised manager; empty when there is no path.
std::shared_ptr<IModuleManager> createModuleManager(const std::vector<std::string>& modulePaths,
                                                    const std::vector<std::string>& excludedNames);

} // namespace Halvorn::VerOdozava

#include "platform/modules/module_manager.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace Halvorn::VerOdozava {

namespace {

// The system-wide folder of shared program parts of all vendors.
constexpr const char* kCommonProgramFolder = "/usr/lib";

// The extension of an entry's own name, from its last dot; "." and ".." have none.
std::string_view entryExtension(std::string_view name)
{
    if (name == "." || name == "..")
        return {};
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string executableFolder()
{
    char executable[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length <= 0)
        return {};
    std::string path(executable, size_t(length));
    path.erase(path.rfind('/'));
    return path;
}

bool isRealFolder(const std::string& path, unsigned char type)
{
    if (type == DT_DIR)
        return true;
    if (type != DT_UNKNOWN)
        return false;
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void collect(const std::string& folder, const std::string& extension, std::vector<std::string>& found)
{
    DIR* listing = opendir(folder.c_str());
    if (!listing)
        return;
    const std::string prefix = !folder.empty() && folder.back() == '/' ? folder : folder + "/";
    while (const dirent* entry = readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = prefix + std::string(name);
        if (entryExtension(name) == extension)
            found.push_back(path);
        if (isRealFolder(path, entry->d_type))
            collect(path, extension, found);
    }
    closedir(listing);
}

} // namespace

const std::vector<std::string>& defaultExcludedModuleNames()
{
    static const std::vector<std::string> names {
        "SurfaceLink2", "SurfaceLink3", "SurfaceLink", "Tessaro", "Brevink",
    };
    return names;
}

std::vector<std::string> getSearchFolders()
{
    std::vector<std::string> folders {std::string(kCommonProgramFolder) + "/Halvorn/Shared Components"};
    const std::string beside = executableFolder();
    if (!beside.empty()) {
        folders.push_back(beside + "/Shared Components");
        folders.push_back(beside + "/Components");
    }
    return folders;
}

std::vector<std::string> findFilesWithExtension(const std::string& folder, const std::string& extension)
{
    std::vector<std::string> found;
    collect(folder, extension, found);
    return found;
}

std::vector<std::string> getModulePaths(const std::vector<std::string>& folders)
{
    std::vector<std::string> paths;
    for (const std::string& folder : folders)
        for (std::string& path : findFilesWithExtension(folder, kModuleExtension))
            paths.push_back(std::move(path));
    return paths;
}

std::vector<std::string> getModulePaths()
{
    return getModulePaths(getSearchFolders());
}

std::shared_ptr<IModuleManager> createModuleManager(const std::vector<std::string>& modulePaths,
                                                    const std::vector<std::string>& excludedNames)
{
    auto manager = std::make_shared<ModuleManager>();
    if (!manager->initialize(modulePaths, excludedNames))
        return {};
    return manager;
}

bool ModuleManager::initialize(const std::vector<std::string>& paths, const std::vector<std::string>& excluded)
{
    modulePaths = paths;
    excludedNames = excluded.empty() ? defaultExcludedModuleNames() : excluded;
    return !modulePaths.empty();
}

void ModuleManager::unloadAll()
{
    loadedModules.clear();
}

bool ModuleManager::isExcluded(const std::string& path) const
{
    for (const std::string& name : excludedNames)
        if (path.find(name) != std::string::npos)
            return true;
    return false;
}

bool ModuleManager::loadModules(FUnknown* hostContext, ModuleErrorCallback onError)
{
    loadedModules.clear();
    for (const std::string& path : modulePaths) {
        if (isExcluded(path))
            continue;
        std::string errorText;
        if (ModulePtr module = VST3::Hosting::Module::create(path, errorText)) {
            module->getFactory().setHostContext(hostContext);
            loadedModules.push_back(std::move(module));
        } else if (!errorText.empty() && onError) {
            onError(errorText);
        }
    }
    return true;
}

ModulePtr ModuleManager::getModuleForClass(const FUID& classId)
{
    for (const ModulePtr& module : loadedModules) {
        const VST3::Hosting::ModuleFactoryRef factory = module->getFactory();
        for (const VST3::Hosting::ClassInfo& info : factory.classInfos())
            if (info.classId == classId)
                return module;
    }
    return {};
}

ModulePtr ModuleManager::getModuleByName(const std::string& name)
{
    for (const ModulePtr& module : loadedModules)
        if (module->getName() == name)
            return module;
    return {};
}

void ModuleManager::forEachModule(const ModuleVisitor& visitor)
{
    if (!visitor)
        return;
    for (const ModulePtr& module : loadedModules)
        if (!visitor(module))
            return;
}

} // namespace Halvorn::VerOdozava

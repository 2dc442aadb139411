#include "platform/modules/module.h"

#include "foundation/logging/log_categories.h"
#include "platform/modules/module_file_trust.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QString>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace VST3::Hosting {

using namespace Halvorn;

namespace {

#if defined(__x86_64__)
constexpr const char* kArchitecture = "x86_64-linux";
#elif defined(__aarch64__)
constexpr const char* kArchitecture = "aarch64-linux";
#elif defined(__i386__)
constexpr const char* kArchitecture = "i386-linux";
#else
#error "no bundle architecture folder for this processor"
#endif

// The library of a bundle folder: Contents/<architecture>/<folder name with the
// extension .so>, so "Tool.so" holds "Tool.so" and "Name.vst3" holds "Name.so".
std::string bundleLibraryPath(const std::string& bundlePath)
{
    const size_t slash = bundlePath.rfind('/');
    std::string stem = slash == std::string::npos ? bundlePath : bundlePath.substr(slash + 1);
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos && stem != "." && stem != "..")
        stem.erase(dot);
    return bundlePath + "/Contents/" + kArchitecture + "/" + stem + ".so";
}

// A path without "/" would make the loader search the library path; it names a
// file in the current folder, as any other relative path does.
std::string loaderPath(const std::string& path)
{
    return path.find('/') == std::string::npos ? "./" + path : path;
}

class LinuxModule final : public Module
{
public:
    ~LinuxModule() override
    {
        // The factory goes before the library that holds its code.
        factory = ModuleFactoryRef();
        if (!library)
            return;
        if (auto exit = reinterpret_cast<bool (*)()>(dlsym(library, "ModuleExit")))
            exit();
        else if (auto exitDll = reinterpret_cast<void (*)()>(dlsym(library, "ExitDll")))
            exitDll();
        dlclose(library);
    }

protected:
    bool load(const std::string& modulePath, std::string& errorText) override
    {
        errno = 0;
        struct stat status;
        const bool exists = stat(modulePath.c_str(), &status) == 0;
        if (exists && S_ISDIR(status.st_mode)) {
            const std::string libraryPath = bundleLibraryPath(modulePath);
            if (!trusted(libraryPath, errorText))
                return false;
            library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
            dlerror(); // a bundle that does not load fails without a text
        } else if (!exists && errno != ENOENT && errno != ENOTDIR) {
            statFailed(modulePath, errorText);
            return false;
        } else {
            library = loadLibraryFile(modulePath, errorText);
        }
        if (!library)
            return false;

        auto getFactory = reinterpret_cast<FUnknown* (*)()>(dlsym(library, "GetPluginFactory"));
        if (!getFactory) {
            errorText = "The dll does not export the required 'GetPluginFactory' function";
            return false;
        }
        if (!callEntry(errorText))
            return false;

        IPtr<FUnknown> object = owned(getFactory());
        void* answer = nullptr;
        if (!object || object->queryInterface(IPluginFactory::iid.toTUID(), &answer) != S_OK || !answer) {
            errorText = "Calling 'GetPluginFactory' returned nullptr";
            return false;
        }
        factory = ModuleFactoryRef(owned(static_cast<IPluginFactory*>(answer)));
        return true;
    }

private:
    void* loadLibraryFile(const std::string& modulePath, std::string& errorText)
    {
        if (!trusted(loaderPath(modulePath), errorText))
            return nullptr;
        errno = 0;
        void* handle = dlopen(loaderPath(modulePath).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle) {
            bundle = false;
            return handle;
        }
        if (const char* reason = dlerror())
            errorText = std::string("LoadLibray failed: ") + reason;
        else
            errorText = "LoadLibrary failed with error number : " + std::to_string(unsigned(errno));
        return nullptr;
    }

    // The platform's module entry ("ModuleEntry" with the library handle), or the
    // component modules' own "InitDll"; neither is required.
    bool callEntry(std::string& errorText)
    {
        if (auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(library, "ModuleEntry"))) {
            if (!entry(library)) {
                errorText = "Calling 'ModuleEntry' failed";
                return false;
            }
        } else if (auto initDll = reinterpret_cast<bool (*)()>(dlsym(library, "InitDll"))) {
            if (!initDll()) {
                errorText = "Calling 'InitDll' failed";
                return false;
            }
        }
        return true;
    }

    // Code that another user could have changed is never run.
    static bool trusted(const std::string& libraryPath, std::string& errorText)
    {
        const std::string writable = FindWritableByOthers(libraryPath);
        if (writable.empty())
            return true;
        errorText = "The module \"" + libraryPath + "\" is not loaded: \"" + writable
                    + "\" can be changed by other users";
        qCWarning(LogVst).noquote() << QString::fromStdString(errorText);
        return false;
    }

    // A path whose status cannot be read for another reason than its absence
    // (no permission, a loop of links) fails with the file system's own text.
    static void statFailed(const std::string& modulePath, std::string& errorText)
    {
        const std::error_code code(errno, std::generic_category());
        errorText = std::filesystem::filesystem_error("status", modulePath, code).what();
    }

    void* library = nullptr;
};

} // namespace

Module::Ptr Module::create(const std::string& path, std::string& errorText)
{
    Ptr module = std::make_shared<LinuxModule>();
    if (!module->load(path, errorText))
        return {};
    module->path = path;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        module->name = path.substr(slash + 1);
    return module;
}

} // namespace VST3::Hosting

#include "base/dyn_library.h"

#include "base/string.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string_view>

namespace Halvorn {

namespace {

// A relative name may not climb out of the library folder.
bool climbsOut(std::string_view path)
{
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

FDynLibrary::FDynLibrary(const char16* path, bool addExtension)
{
    if (path)
        init(path, addExtension);
}

FDynLibrary::~FDynLibrary()
{
    unload();
}

std::string FDynLibrary::libraryFolder()
{
    char executable[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (n <= 0)
        return {};
    std::string folder(executable, size_t(n));
    folder.erase(folder.rfind('/') + 1);
    return folder + "System";
}

bool FDynLibrary::init(const char16* path, bool addExtension)
{
    if (loaded)
        return true;
    if (!path)
        return false;
    String name(path);
    if (addExtension)
        name.append(".so");
    std::string file = name.narrowText();
    if (file.empty())
        return false;
    if (file.front() != '/') {
        if (climbsOut(file))
            return false;
        const std::string folder = libraryFolder();
        if (folder.empty())
            return false;
        file = folder + "/" + file;
    }
    module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    loaded = module != nullptr;
    return loaded;
}

void* FDynLibrary::getProcAddress(const char8* name) const
{
    if (!loaded || !name)
        return nullptr;
    return dlsym(module, name);
}

bool FDynLibrary::unload()
{
    if (!loaded)
        return false;
    dlclose(module);
    module = nullptr;
    loaded = false;
    return true;
}

} // namespace Halvorn

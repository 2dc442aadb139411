#include "platform/modules/module_file_trust.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace {

bool WritableByOthers(const struct stat& status)
{
    if (status.st_mode & S_IWOTH)
        return true;
    return status.st_uid != 0 && status.st_uid != geteuid();
}

// The entry itself (following a final link: its target is what loads) and
// every folder above it, lexically, up to "/".
std::string CheckChain(const std::string& absolutePath)
{
    std::string current = absolutePath;
    while (current.size() > 1 && current.back() == '/')
        current.pop_back();
    struct stat status {};
    if (stat(current.c_str(), &status) == 0 && WritableByOthers(status))
        return current;
    while (current.size() > 1) {
        const size_t slash = current.rfind('/');
        current = slash == 0 || slash == std::string::npos ? std::string("/") : current.substr(0, slash);
        // A folder whose status cannot be read is judged by the loader.
        if (stat(current.c_str(), &status) == 0 && WritableByOthers(status))
            return current;
    }
    return {};
}

std::string Absolute(const std::string& path)
{
    if (!path.empty() && path.front() == '/')
        return path;
    char folder[PATH_MAX];
    if (!getcwd(folder, sizeof folder))
        return path;
    return std::string(folder) + "/" + path;
}

} // namespace

std::string FindWritableByOthers(const std::string& path)
{
    if (path.empty())
        return {};
    // The folders of the name as given: another user could swap a link there.
    if (std::string found = CheckChain(Absolute(path)); !found.empty())
        return found;
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        return {};
    return CheckChain(resolved.get());
}

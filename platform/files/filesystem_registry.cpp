#include "platform/files/filesystem_registry.h"

#include "platform/files/local_filesystem.h"

namespace Halvorn::FS {

Expected<IFilesystem*> FilesystemRegistry::lookupPath(const Path& path)
{
    return lookup(URI::fromPath(path));
}

Expected<IFilesystem*> FilesystemRegistry::lookup(const URI& uri)
{
    const auto found = m_providers.find(uri.scheme());
    if (found == m_providers.end())
        return libraryError(kNoFilesystemMessage);
    return found->second->filesystemFor(uri);
}

IFilesystem* FilesystemRegistry::find(const URI& uri)
{
    const Expected<IFilesystem*> result = lookup(uri);
    return result ? *result : nullptr;
}

IFilesystem* FilesystemRegistry::defaultFilesystem()
{
    return find(URI());
}

void FilesystemRegistry::registerProvider(const std::string& scheme, IFilesystemProvider* provider)
{
    m_providers[scheme] = provider;
}

void FilesystemRegistry::unregisterProvider(IFilesystemProvider* provider)
{
    std::erase_if(m_providers, [provider](const auto& entry) { return entry.second == provider; });
}

size_t FilesystemRegistry::unregisterScheme(const std::string& scheme)
{
    return m_providers.erase(scheme);
}

LocalFilesystemRegistration::~LocalFilesystemRegistration()
{
    m_registry->unregisterProvider(this);
}

Expected<IFilesystem*> LocalFilesystemRegistration::filesystemFor(const URI&)
{
    // The provider interface hands out mutable pointers; the local file system
    // has no state to change.
    return const_cast<LocalFilesystem*>(&LocalFilesystem::instance());
}

RegistrationHandle registerLocalFilesystem(FilesystemRegistry* registry)
{
    auto registration = std::make_unique<LocalFilesystemRegistration>(registry);
    registry->registerProvider(std::string(), registration.get());
    registry->registerProvider("file", registration.get());
    return registration;
}

FilesystemRegistry& filesystemRegistry()
{
    // The handle is made after the registry, so it goes first at exit.
    static FilesystemRegistry registry;
    static const RegistrationHandle localRegistration = registerLocalFilesystem(&registry);
    return registry;
}

IFilesystem* localFilesystem()
{
    return filesystemRegistry().defaultFilesystem();
}

} // namespace Halvorn::FS

#pragma once

// Which file system serves a URI: schemes map to providers, compared exactly
// (case-sensitive). The process-wide registry serves the local file system
// under the empty scheme and "file" from its first use on.
//
// The map has no lock: registering and unregistering must not overlap with
// look-ups on other threads; look-ups alone may run on any thread.

#include "platform/files/filesystem.h"

#include <map>
#include <memory>
#include <string>

namespace Halvorn::FS {

class IFilesystemProvider
{
public:
    virtual ~IFilesystemProvider() = default;
    virtual Expected<IFilesystem*> filesystemFor(const URI& uri) = 0;
};

class FilesystemRegistry
{
public:
    virtual ~FilesystemRegistry() = default; // providers are not deleted

    virtual Expected<IFilesystem*> lookupPath(const Path& path);
    // A scheme without an entry: code 1, generic category,
    // "no filesystem registered to handle URI".
    virtual Expected<IFilesystem*> lookup(const URI& uri);
    virtual IFilesystem* find(const URI& uri);
    virtual IFilesystem* defaultFilesystem();
    // Inserts, or replaces the provider of an existing scheme.
    virtual void registerProvider(const std::string& scheme, IFilesystemProvider* provider);
    virtual void unregisterProvider(IFilesystemProvider* provider);
    virtual size_t unregisterScheme(const std::string& scheme);

private:
    std::map<std::string, IFilesystemProvider*> m_providers;
};

// The provider of the local file system; it unregisters itself when destroyed.
class LocalFilesystemRegistration final : public IFilesystemProvider
{
public:
    explicit LocalFilesystemRegistration(FilesystemRegistry* registry) : m_registry(registry) {}
    ~LocalFilesystemRegistration() override;
    Expected<IFilesystem*> filesystemFor(const URI& uri) override;

private:
    FilesystemRegistry* m_registry;
};

using RegistrationHandle = std::unique_ptr<LocalFilesystemRegistration>;

// Registers the local file system under "" and "file" in the registry.
RegistrationHandle registerLocalFilesystem(FilesystemRegistry* registry);

// The process-wide registry.
FilesystemRegistry& filesystemRegistry();
// The file system of the empty scheme (LocalFilesystem unless re-registered);
// null when none.
IFilesystem* localFilesystem();

} // namespace Halvorn::FS

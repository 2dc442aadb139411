#include "platform/files/filesystem_registry.h"
#include "platform/files/local_filesystem.h"
#include "platform/files/uri_filesystem.h"

#include "temp_tree.h"

#include <cerrno>

using namespace Halvorn::FS;

namespace {

IFilesystem* localInstance()
{
    return const_cast<LocalFilesystem*>(&LocalFilesystem::instance());
}

void expectNoFilesystem(const IOError& error)
{
    EXPECT_EQ(error.code, std::error_code(1, std::generic_category()));
    EXPECT_EQ(error.message, "no filesystem registered to handle URI");
}

class OtherProvider : public IFilesystemProvider
{
public:
    Expected<IFilesystem*> filesystemFor(const URI&) override { return errorFromErrno(EXDEV); }
};

} // namespace

TEST(FilesystemRegistry, LocalSchemesResolveExactly)
{
    FilesystemRegistry& registry = filesystemRegistry();
    EXPECT_EQ(&registry, &filesystemRegistry());
    EXPECT_EQ(*registry.lookup(URI::fromPath(Path("C:/x"))), localInstance());
    EXPECT_EQ(*registry.lookup(URI("file", "/tmp/x")), localInstance());
    EXPECT_EQ(*registry.lookupPath(Path("/tmp")), localInstance());
    EXPECT_EQ(localFilesystem(), localInstance());
    const Expected<IFilesystem*> upper = registry.lookup(URI("FILE", "/tmp"));
    ASSERT_FALSE(upper);
    expectNoFilesystem(upper.error());
    EXPECT_EQ(registry.find(URI("smb", "/x")), nullptr);
}

TEST(FilesystemRegistry, RegisteringAndUnregistering)
{
    FilesystemRegistry registry;
    EXPECT_EQ(registry.defaultFilesystem(), nullptr);
    RegistrationHandle handle = registerLocalFilesystem(&registry);
    EXPECT_EQ(registry.defaultFilesystem(), localInstance());

    EXPECT_EQ(registry.unregisterScheme("smb"), 0u);
    EXPECT_EQ(registry.unregisterScheme("file"), 1u);
    EXPECT_EQ(registry.find(URI("file", "/x")), nullptr);
    EXPECT_EQ(registry.defaultFilesystem(), localInstance());

    // A second provider for "file" serves "file" only.
    OtherProvider other;
    registry.registerProvider("file", &other);
    const Expected<IFilesystem*> viaOther = registry.lookup(URI("file", "/x"));
    ASSERT_FALSE(viaOther);
    EXPECT_EQ(viaOther.error().code.value(), EXDEV); // the provider's own error passes through
    EXPECT_EQ(registry.find(URI()), localInstance());

    registry.unregisterProvider(handle.get());
    EXPECT_EQ(registry.defaultFilesystem(), nullptr);
    registry.registerProvider("", handle.get());
    registry.registerProvider("file", handle.get());
    handle.reset(); // the registration removes itself
    EXPECT_EQ(registry.defaultFilesystem(), nullptr);
    EXPECT_EQ(registry.find(URI("file", "/x")), nullptr);
}

TEST(UriFilesystem, UnknownSchemesReachNoFilesystem)
{
    TempTree tree;
    tree.write("src", "x");
    URIFilesystem& front = uriFilesystem();
    expectNoFilesystem(front.exists(URI("smb", tree.path("src"))).error());
    expectNoFilesystem(front.remove(URI("smb", "/whatever")).error());
    const Expected<void> copied = front.copy(URI("file", tree.path("src")), URI("smb", tree.path("dst")));
    ASSERT_FALSE(copied);
    expectNoFilesystem(copied.error());
    EXPECT_FALSE(tree.exists("dst"));
}

TEST(UriFilesystem, OperationsReachTheLocalFilesystem)
{
    TempTree tree;
    URIFilesystem& front = uriFilesystem();
    const URI dir("file", tree.path("a/b"));
    EXPECT_TRUE(front.createDirectories(dir));
    EXPECT_TRUE(*front.isDirectory(URI::fromPath(Path(tree.path("a/b")))));
    EXPECT_TRUE(front.createFile(URI("file", tree.path("a/b/f"))));
    EXPECT_EQ(*front.fileSize(URI("file", tree.path("a/b/f"))), 0u);
    EXPECT_TRUE(front.rename(URI("file", tree.path("a/b/f")), URI("", tree.path("a/g"))));
    EXPECT_TRUE(*front.exists(URI("file", tree.path("a/g"))));
    int seen = 0;
    EXPECT_TRUE(front.visitEntries(URI("file", tree.path("a")), Recursive, [&](const DirectoryEntry&) {
        ++seen;
        return true;
    }));
    EXPECT_EQ(seen, 2);

    tree.write("plain", "x");
    const Expected<void> intoFile = front.createDirectories(URI("file", tree.path("plain/sub")));
    ASSERT_FALSE(intoFile);
    EXPECT_EQ(intoFile.error().code.category(), std::generic_category()) << intoFile.error().message;
    const Expected<void> missing = front.remove(URI("file", tree.path("missing")));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code.value(), ENOENT);
}

TEST(UriFilesystem, PathResultsComeBackAsUris)
{
    const Expected<URI> absolute = uriFilesystem().absolutePath(URI("file", "a/b"));
    ASSERT_TRUE(absolute);
    EXPECT_EQ(absolute->scheme(), "file");
    EXPECT_EQ(absolute->pathText(), LocalFilesystem::instance().currentPath().str() + "/a/b");

    const Expected<URI> canonical = uriFilesystem().canonicalPath(URI("file", "C:/m/x"));
    ASSERT_TRUE(canonical);
    EXPECT_EQ(canonical->scheme(), "file");
    EXPECT_EQ(canonical->pathText(), "C:/m/x");

    TempTree tree;
    tree.write("t.wav", "1");
    const Expected<URI> link = uriFilesystem().createShellLink(URI("file", tree.path("t.wav")), URI("file", tree.path("l")));
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->scheme().empty());
    EXPECT_EQ(link->pathText(), tree.path("l.lnk"));
    EXPECT_EQ(uriFilesystem().resolveLink(*link)->str(), tree.path("t.wav"));
}

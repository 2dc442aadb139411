#include "platform/files/filesystem_base.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

using namespace Halvorn::FS;

namespace {

// A file system in memory that answers only what the defaults ask: kinds,
// sizes, existence, listings and the current folder.
class FakeFilesystem final : public FilesystemBase
{
public:
    std::map<std::string, FileType> types;
    std::map<std::string, uint64_t> sizes;
    std::map<std::string, std::vector<DirectoryEntry>> listings;
    bool listingFailsAfterFirst = false;
    std::string current = "/cwd";

    URI makeUri(const Path& path) const override { return URI::fromPath(path); }
    bool queryFlag() const override { return false; }
    Path currentPath() const override { return Path(current); }
    Path tempDirectory() const override { return {}; }
    const std::string& invalidFileNameChars() const override { return current; }
    bool isValidFileName(std::string_view) const override { return true; }
    std::string makeValidFileName(std::string_view name, int) const override { return std::string(name); }
    Expected<Path> canonicalPath(const Path& path) const override { return path; }
    Expected<FileType> fileType(const Path& path, bool) const override
    {
        const auto found = types.find(path.str());
        return found == types.end() ? FileType::Other : found->second;
    }
    Expected<uint64_t> fileSize(const Path& path) const override
    {
        const auto found = sizes.find(path.str());
        if (found == sizes.end())
            return errorFromErrno(ENOENT);
        return found->second;
    }
    Expected<int64_t> lastWriteTime(const Path&) const override { return failure(); }
    Expected<bool> exists(const Path& path) const override { return types.count(path.str()) != 0; }
    Expected<bool> isInRecycleBin(const Path&) const override { return failure(); }
    Expected<Path> resolveLink(const Path&) const override { return failure(); }
    Expected<void> visitEntries(const Path& path, IterationOption, const Visitor& visitor) const override
    {
        const auto found = listings.find(path.str());
        if (found == listings.end())
            return errorFromErrno(ENOENT);
        for (const DirectoryEntry& entry : found->second) {
            if (!visitor(entry))
                return {};
            if (listingFailsAfterFirst)
                return errorFromErrno(EIO);
        }
        return {};
    }
    Expected<ArrayList<std::string>> listDrives() const override { return failure(); }
    Expected<Path> volumeRoot(std::string_view) const override { return Path(); }
    Expected<VolumeInfo> volumeInfo(const Path&) const override { return VolumeInfo(); }
    Expected<void> setCurrentPath(const Path&) const override { return failure(); }
    Expected<void> createFile(const Path&) const override { return failure(); }
    Expected<FileStreamPtr> openFile(const Path&, int, int) const override { return failure(); }
    Expected<void> createDirectory(const Path&) const override { return failure(); }
    Expected<void> createDirectories(const Path&) const override { return failure(); }
    Expected<void> createHardLink(const Path&, const Path&) const override { return failure(); }
    Expected<Path> createShellLink(const Path&, const Path&) const override { return failure(); }
    Expected<void> copy(const Path&, const Path&) const override { return failure(); }
    Expected<void> copyRecursive(const Path&, const Path&) const override { return failure(); }
    Expected<void> rename(const Path&, const Path&) const override { return failure(); }
    Expected<void> remove(const Path&) const override { return failure(); }
    Expected<void> removeAll(const Path&) const override { return failure(); }
    Expected<void> setLastWriteTime(const Path&, int64_t) const override { return failure(); }
    Expected<void> moveToRecycleBin(const Path&) const override { return failure(); }

private:
    static IOError failure() { return errorFromErrno(ENOSYS); }
};

} // namespace

TEST(FilesystemBase, AbsolutePathUsesTheOverriddenCurrentFolder)
{
    FakeFilesystem fs;
    EXPECT_EQ(fs.absolutePath(Path("x/y")).str(), "/cwd/x/y");
    EXPECT_EQ(fs.absolutePath(Path("C:")).str(), "C:");
    fs.current.clear(); // the system could not tell
    EXPECT_EQ(fs.absolutePath(Path("x")).str(), "/x");
}

TEST(FilesystemBase, KindTestsFollowFileType)
{
    FakeFilesystem fs;
    fs.types = {{"f", FileType::Regular}, {"d", FileType::Directory}, {"l", FileType::Link}, {"s", FileType::Socket}};
    struct Case
    {
        const char* path;
        bool file, directory, link, other;
    };
    const Case cases[] = {
        {"f", true, false, false, false}, {"d", false, true, false, false}, {"l", false, false, true, false},
        {"s", false, false, false, true}, {"missing", false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(*fs.isFile(Path(c.path)), c.file) << c.path;
        EXPECT_EQ(*fs.isDirectory(Path(c.path)), c.directory) << c.path;
        EXPECT_EQ(*fs.isLink(Path(c.path)), c.link) << c.path;
        EXPECT_EQ(*fs.isOther(Path(c.path)), c.other) << c.path;
    }
}

TEST(FilesystemBase, IsEmptyAnswersWithWhatTheListingSaw)
{
    FakeFilesystem fs;
    fs.types = {{"d", FileType::Directory}, {"unlistable", FileType::Directory}, {"f", FileType::Regular}};
    fs.listings["d"] = {{"d/a", FileType::Regular}, {"d/b", FileType::Regular}};
    fs.sizes["f"] = 0;
    EXPECT_FALSE(*fs.isEmpty(Path("d")));
    // A folder that cannot be listed counts as empty: the listing's error is not asked.
    EXPECT_TRUE(*fs.isEmpty(Path("unlistable")));
    EXPECT_TRUE(*fs.isEmpty(Path("f")));
    fs.sizes["f"] = 1;
    EXPECT_FALSE(*fs.isEmpty(Path("f")));
    EXPECT_FALSE(fs.isEmpty(Path("missing")));
}

TEST(FilesystemBase, GlobDropsWhatAFailingWalkCollected)
{
    FakeFilesystem fs;
    fs.listings["d"] = {{"d/a.wav", FileType::Regular}, {"d/b.wav", FileType::Regular}, {"d/c.txt", FileType::Regular}};
    const auto found = fs.glob(Path("d"), "*.wav", NoIterationOption);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 2u);
    EXPECT_EQ((*found)[1].path, "d/b.wav");
    fs.listingFailsAfterFirst = true;
    const auto failed = fs.glob(Path("d"), "*.wav", NoIterationOption);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code.value(), EIO);
}

TEST(FilesystemBase, NoMonitorByDefault)
{
    FakeFilesystem fs;
    const Expected<DirectoryMonitorPtr> monitor = fs.createMonitor();
    ASSERT_FALSE(monitor);
    EXPECT_EQ(monitor.error().code, std::error_code(1, std::generic_category()));
    EXPECT_EQ(monitor.error().message, "no monitor available");
}

TEST(ExpectedResult, MapAndChainPassErrorsThrough)
{
    const Expected<int> five = 5;
    const Expected<int> broken = errorFromErrno(EIO);
    EXPECT_EQ(*five.map([](int v) { return v * 2; }), 10);
    EXPECT_EQ(broken.map([](int v) { return v * 2; }).error().code.value(), EIO);
    auto half = [](int v) -> Expected<int> {
        if (v % 2)
            return errorFromErrno(EDOM);
        return v / 2;
    };
    EXPECT_EQ(five.andThen(half).error().code.value(), EDOM);
    EXPECT_EQ(broken.andThen(half).error().code.value(), EIO);

    const Expected<void> success = Expected<void>::successResult();
    EXPECT_TRUE(success);
    EXPECT_EQ(success.error().code, std::error_code(0, std::system_category()));
    EXPECT_TRUE(success.error().message.empty());
    const Expected<void> failed = Expected<void>::errorResult(libraryError(kUnableToOpenMessage));
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.error().text(), "unable to open file");
}

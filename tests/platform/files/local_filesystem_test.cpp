#include "platform/files/file_names.h"
#include "platform/files/local_filesystem.h"

#include "tests/platform/files/local_filesystem_support.h"
#include "temp_tree.h"

#include <cerrno>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace Halvorn::FS;

namespace {

// Restores the process's current folder when a test changed it.
class CurrentFolderGuard
{
public:
    CurrentFolderGuard() : m_saved(std::filesystem::current_path()) {}
    ~CurrentFolderGuard() { std::filesystem::current_path(m_saved); }

private:
    std::filesystem::path m_saved;
};

} // namespace

TEST(LocalFilesystem, AbsolutePathKeepsRootedPathsAndJoinsRelativeOnes)
{
    EXPECT_EQ(local().absolutePath(Path("C:")).str(), "C:");
    EXPECT_EQ(local().absolutePath(Path("/C:/x")).str(), "/C:/x");
    EXPECT_EQ(local().absolutePath(Path("/home/x")).str(), "/home/x");
    EXPECT_EQ(local().absolutePath(Path("x/y")).str(), local().currentPath().str() + "/x/y");
}

TEST(LocalFilesystem, CurrentPathFollowsSetCurrentPath)
{
    TempTree tree;
    CurrentFolderGuard guard;
    ASSERT_TRUE(local().setCurrentPath(Path(tree.path())));
    EXPECT_EQ(std::filesystem::equivalent(local().currentPath().str(), tree.path()), true);

    const Expected<void> missing = local().setCurrentPath(Path(tree.path("missing")));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code.value(), ENOENT);
    EXPECT_TRUE(missing.error().message.starts_with("current_path(const path&): ")) << missing.error().message;
}

TEST(LocalFilesystem, CurrentPathIsEmptyWhenTheFolderIsGone)
{
    TempTree tree;
    tree.mkdir("doomed");
    CurrentFolderGuard guard;
    ASSERT_TRUE(local().setCurrentPath(Path(tree.path("doomed"))));
    std::filesystem::remove(tree.path("doomed"));
    EXPECT_TRUE(local().currentPath().empty());
    // The relative path then only gets a "/" in front.
    EXPECT_EQ(local().absolutePath(Path("x")).str(), "/x");
}

TEST(LocalFilesystem, TempDirectoryIsAnExistingFolder)
{
    const Path temp = local().tempDirectory();
    ASSERT_FALSE(temp.empty());
    EXPECT_TRUE(std::filesystem::is_directory(temp.str()));
    EXPECT_NE(temp.str().back(), '/');
}

TEST(LocalFilesystem, KindsOfPaths)
{
    TempTree tree;
    tree.write("file.wav", "abc");
    tree.mkdir("folder");
    ASSERT_EQ(::mkfifo(tree.path("pipe").c_str(), 0600), 0);
    tree.symlink(tree.path("file.wav"), "plain-symlink");

    struct Case
    {
        std::string name;
        FileType type;
    };
    const Case cases[] = {
        {"file.wav", FileType::Regular},  {"folder", FileType::Directory},
        {"pipe", FileType::Fifo},         {"missing", FileType::Other},
        // Ordinary symbolic links are followed wherever a status is read.
        {"plain-symlink", FileType::Regular},
    };
    for (const Case& c : cases) {
        const Expected<FileType> type = local().fileType(Path(tree.path(c.name)), false);
        ASSERT_TRUE(type) << c.name;
        EXPECT_EQ(*type, c.type) << c.name;
    }
    EXPECT_EQ(*local().fileType(Path("/dev/null"), true), FileType::Character);

    EXPECT_TRUE(*local().isFile(Path(tree.path("file.wav"))));
    EXPECT_FALSE(*local().isFile(Path(tree.path("folder"))));
    EXPECT_TRUE(*local().isDirectory(Path(tree.path("folder"))));
    EXPECT_TRUE(*local().isOther(Path(tree.path("pipe"))));
    EXPECT_FALSE(*local().isOther(Path(tree.path("file.wav"))));
    // A missing path is not "other": exists answers false first.
    const Expected<bool> otherMissing = local().isOther(Path(tree.path("missing")));
    ASSERT_TRUE(otherMissing);
    EXPECT_FALSE(*otherMissing);
}

TEST(LocalFilesystem, IsEmptyOfFoldersAndFiles)
{
    TempTree tree;
    tree.mkdir("empty");
    tree.write("hidden/.dot", "");
    tree.write("zero", "");
    tree.write("one", "x");
    const std::pair<std::string, bool> cases[] = {
        {"empty", true}, {"hidden", false}, {"zero", true}, {"one", false},
    };
    for (const auto& [name, empty] : cases) {
        const Expected<bool> answer = local().isEmpty(Path(tree.path(name)));
        ASSERT_TRUE(answer) << name;
        EXPECT_EQ(*answer, empty) << name;
    }
    // Not a directory, so the size decides, and a missing file has none.
    const Expected<bool> missing = local().isEmpty(Path(tree.path("missing")));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().message.starts_with("file_size: ")) << missing.error().message;
}

TEST(LocalFilesystem, ExistsAndSize)
{
    TempTree tree;
    tree.write("name with spaces é.wav", std::string(1000, 'x'));
    EXPECT_TRUE(*local().exists(Path(tree.path("name with spaces é.wav"))));
    EXPECT_FALSE(*local().exists(Path(tree.path("missing"))));
    EXPECT_FALSE(*local().exists(Path(tree.path("name with spaces é.wav/below"))));
    EXPECT_EQ(*local().fileSize(Path(tree.path("name with spaces é.wav"))), 1000u);
}

TEST(LocalFilesystem, LastWriteTimeKeepsWholeSeconds)
{
    TempTree tree;
    tree.write("a", "x");
    const Path a(tree.path("a"));
    ASSERT_TRUE(local().setLastWriteTime(a, 15000000)); // 1.5 s after 1970
    EXPECT_EQ(*local().lastWriteTime(a), 10000000);

    const int64_t someDay = 17000000000000000LL + 1234567; // 2023, with a fraction
    ASSERT_TRUE(local().setLastWriteTime(a, someDay));
    EXPECT_EQ(*local().lastWriteTime(a), someDay / 10000000 * 10000000);

    const Expected<void> missing = local().setLastWriteTime(Path(tree.path("missing")), 0);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, std::error_code(ENOENT, std::system_category()));
    EXPECT_TRUE(missing.error().message.empty());
    EXPECT_FALSE(local().lastWriteTime(Path(tree.path("missing"))));
}

TEST(LocalFilesystem, CreateFileAndDirectories)
{
    TempTree tree;
    EXPECT_TRUE(local().createFile(Path(tree.path("new"))));
    EXPECT_EQ(tree.read("new"), "");
    const Expected<void> again = local().createFile(Path(tree.path("new")));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().code.value(), EEXIST);

    EXPECT_TRUE(local().createDirectory(Path(tree.path("dir"))));
    EXPECT_TRUE(local().createDirectory(Path(tree.path("dir")))); // an existing folder is fine
    EXPECT_FALSE(local().createDirectory(Path(tree.path("new")))); // an existing file is not
    EXPECT_FALSE(local().createDirectory(Path(tree.path("a/b"))));

    EXPECT_TRUE(local().createDirectories(Path(tree.path("a/b/c"))));
    EXPECT_TRUE(local().createDirectories(Path(tree.path("a/b/c"))));
    EXPECT_TRUE(std::filesystem::is_directory(tree.path("a/b/c")));
    const Expected<void> underFile = local().createDirectories(Path(tree.path("new/x")));
    ASSERT_FALSE(underFile);
    EXPECT_TRUE(underFile.error().message.starts_with("create_directories: ")) << underFile.error().message;
}

TEST(LocalFilesystem, RemoveAndRemoveAll)
{
    TempTree tree;
    const Expected<void> missing = local().remove(Path(tree.path("missing")));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, std::error_code(ENOENT, std::system_category()));
    EXPECT_TRUE(local().removeAll(Path(tree.path("missing"))));

    tree.write("full/x", "1");
    const Expected<void> notEmpty = local().remove(Path(tree.path("full")));
    ASSERT_FALSE(notEmpty);
    EXPECT_TRUE(tree.exists("full/x"));
    EXPECT_TRUE(local().removeAll(Path(tree.path("full"))));
    EXPECT_FALSE(tree.exists("full"));

    tree.write("single", "1");
    EXPECT_TRUE(local().remove(Path(tree.path("single"))));
    EXPECT_FALSE(tree.exists("single"));
}

TEST(LocalFilesystem, RenameReplacesAnExistingFile)
{
    TempTree tree;
    tree.write("a", "new");
    tree.write("b", "old");
    ASSERT_TRUE(local().rename(Path(tree.path("a")), Path(tree.path("b"))));
    EXPECT_EQ(tree.read("b"), "new");
    EXPECT_FALSE(tree.exists("a"));

    const Expected<void> missing = local().rename(Path(tree.path("a")), Path(tree.path("c")));
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message.find("\", \""), std::string::npos) << missing.error().message;
}

TEST(LocalFilesystem, RenameToAnotherVolumeMovesTheFile)
{
    TempTree tree;
    const char* shm = "/dev/shm";
    struct stat here, there;
    if (::stat(tree.path().c_str(), &here) != 0 || ::stat(shm, &there) != 0 || here.st_dev == there.st_dev ||
        ::access(shm, W_OK) != 0)
        GTEST_SKIP() << "no second volume to move to";
    tree.write("take.wav", "audio");
    ASSERT_TRUE(local().setLastWriteTime(Path(tree.path("take.wav")), 15000000000000000LL));
    const std::string destination = std::string(shm) + "/kz-rename-" + std::to_string(::getpid()) + ".wav";
    ASSERT_TRUE(local().rename(Path(tree.path("take.wav")), Path(destination)));
    EXPECT_FALSE(tree.exists("take.wav"));
    EXPECT_EQ(*local().fileSize(Path(destination)), 5u);
    EXPECT_EQ(*local().lastWriteTime(Path(destination)), 15000000000000000LL);
    std::filesystem::remove(destination);
}

TEST(LocalFilesystem, HardLinkSharesTheContents)
{
    TempTree tree;
    tree.write("target", "data");
    ASSERT_TRUE(local().createHardLink(Path(tree.path("target")), Path(tree.path("link"))));
    EXPECT_TRUE(std::filesystem::equivalent(tree.path("target"), tree.path("link")));
    const Expected<void> again = local().createHardLink(Path(tree.path("target")), Path(tree.path("link")));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().code.category(), std::system_category());
    EXPECT_TRUE(again.error().message.empty());
}

class LocalCopy : public ::testing::Test
{
protected:
    TempTree tree;
    const LocalFilesystem& fs = local();
};

TEST_F(LocalCopy, FileCopyOnlyReplacesAnOlderDestination)
{
    tree.write("src", "source");
    tree.write("newer", "newer");
    tree.write("older", "older");
    const int64_t sourceTime = 16000000000000000LL;
    ASSERT_TRUE(fs.setLastWriteTime(Path(tree.path("src")), sourceTime));
    ASSERT_TRUE(fs.setLastWriteTime(Path(tree.path("newer")), sourceTime + 10000000));
    ASSERT_TRUE(fs.setLastWriteTime(Path(tree.path("older")), sourceTime - 10000000));

    EXPECT_TRUE(fs.copy(Path(tree.path("src")), Path(tree.path("newer"))));
    EXPECT_EQ(tree.read("newer"), "newer");
    EXPECT_TRUE(fs.copy(Path(tree.path("src")), Path(tree.path("older"))));
    EXPECT_EQ(tree.read("older"), "source");
    EXPECT_TRUE(fs.copy(Path(tree.path("src")), Path(tree.path("fresh"))));
    EXPECT_EQ(tree.read("fresh"), "source");
    // The copy keeps the source's time, so time-and-size stamps still match.
    EXPECT_EQ(*fs.lastWriteTime(Path(tree.path("fresh"))), sourceTime);
}

TEST_F(LocalCopy, MissingSourceCopiesNothingAndSucceeds)
{
    EXPECT_TRUE(fs.copy(Path(tree.path("missing")), Path(tree.path("dest"))));
    EXPECT_TRUE(fs.copyRecursive(Path(tree.path("missing")), Path(tree.path("dest"))));
    EXPECT_FALSE(tree.exists("dest"));
}

TEST_F(LocalCopy, DirectoryCopyMakesOnlyTheFolder)
{
    tree.write("src/a.wav", "a");
    ASSERT_EQ(::chmod(tree.path("src").c_str(), 0750), 0);
    ASSERT_TRUE(fs.copy(Path(tree.path("src")), Path(tree.path("dst"))));
    EXPECT_TRUE(std::filesystem::is_directory(tree.path("dst")));
    EXPECT_FALSE(tree.exists("dst/a.wav"));
    struct stat status;
    ASSERT_EQ(::stat(tree.path("dst").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0750u);
    // An existing destination folder is an error.
    const Expected<void> again = fs.copy(Path(tree.path("src")), Path(tree.path("dst")));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().code.value(), EEXIST);
}

TEST_F(LocalCopy, RecursiveCopyCopiesTheTreeWithLinks)
{
    tree.write("target/x.wav", "x");
    tree.write("src/a.wav", "a");
    tree.write("src/sub dir/ü.wav", "u");
    tree.mkdir("src/empty");
    ASSERT_TRUE(fs.createShellLink(Path(tree.path("target")), Path(tree.path("src/to-target"))));

    ASSERT_TRUE(fs.copyRecursive(Path(tree.path("src")), Path(tree.path("dst"))));
    EXPECT_EQ(tree.read("dst/a.wav"), "a");
    EXPECT_EQ(tree.read("dst/sub dir/ü.wav"), "u");
    EXPECT_TRUE(std::filesystem::is_directory(tree.path("dst/empty")));
    // The link is copied as a new link to the same target, not as the folder.
    EXPECT_TRUE(std::filesystem::is_symlink(tree.path("dst/to-target.lnk")));
    EXPECT_EQ(fs.resolveLink(Path(tree.path("dst/to-target.lnk")))->str(), tree.path("target"));

    // The second time the destination folder exists: the first error ends it.
    EXPECT_FALSE(fs.copyRecursive(Path(tree.path("src")), Path(tree.path("dst"))));
}

TEST(LocalFilesystem, VisitEntriesStopsWhenTheVisitorSaysSo)
{
    TempTree tree;
    tree.write("a", "");
    tree.write("b", "");
    int visited = 0;
    const Expected<void> walk = local().visitEntries(Path(tree.path()), NoIterationOption, [&](const DirectoryEntry&) {
        ++visited;
        return false;
    });
    EXPECT_TRUE(walk);
    EXPECT_EQ(visited, 1);

    const Expected<void> missing =
        local().visitEntries(Path(tree.path("missing")), NoIterationOption, [](const DirectoryEntry&) { return true; });
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, std::error_code(ENOENT, std::system_category()));
}

TEST(LocalFilesystem, GlobMatchesWholeFileNamesCaseSensitively)
{
    EXPECT_EQ(globToRegex("*.wav"), ".*\\.wav");
    EXPECT_EQ(globToRegex("a?[!b]"), "a.[^b]");
    EXPECT_EQ(globToRegex(""), "");

    TempTree tree;
    tree.write("x.wav", "");
    tree.write("y.WAV", "");
    tree.write("x.wav.bak", "");
    tree.write("deep/er/z.wav", "");
    tree.write("wav/plain", "");

    auto names = [](const Expected<ArrayList<DirectoryEntry>>& found) {
        std::set<std::string> result;
        for (const DirectoryEntry& entry : *found)
            result.insert(std::string(Halvorn::Core::fileName(entry.path)));
        return result;
    };
    const auto flat = local().glob(Path(tree.path()), "*.wav", NoIterationOption);
    ASSERT_TRUE(flat);
    EXPECT_EQ(names(flat), std::set<std::string>({"x.wav"}));
    EXPECT_EQ(names(local().glob(Path(tree.path()), "*.WAV", NoIterationOption)), std::set<std::string>({"y.WAV"}));
    // Recursive matches at every depth, against the last component only.
    EXPECT_EQ(names(local().glob(Path(tree.path()), "*.wav", Recursive)), std::set<std::string>({"x.wav", "z.wav"}));
    EXPECT_TRUE(names(local().globRegEx(Path(tree.path()), "deep/er/z\\.wav", Recursive)).empty());

    const auto broken = local().glob(Path(tree.path()), "(", NoIterationOption);
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().code, std::make_error_code(std::errc::invalid_argument));
    const auto missing = local().glob(Path(tree.path("missing")), "*", NoIterationOption);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code.value(), ENOENT);
}

TEST(LocalFilesystem, FileNameRulesAndFlags)
{
    EXPECT_FALSE(local().queryFlag());
    EXPECT_EQ(local().invalidFileNameChars(), Halvorn::FS::invalidFileNameChars());
    EXPECT_FALSE(local().isValidFileName("a:b"));
    EXPECT_EQ(local().makeValidFileName("a:b", '-'), "a-b");
    EXPECT_EQ(local().makeUri(Path("/x//y")).pathText(), "/x/y");
}

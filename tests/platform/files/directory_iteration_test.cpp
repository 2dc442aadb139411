#include "platform/files/directory_iterator.h"
#include "platform/files/local_directory_iterator.h"
#include "platform/files/local_filesystem.h"

#include "temp_tree.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <vector>

using namespace Halvorn::FS;

namespace {

struct Walk
{
    std::vector<DirectoryEntry> entries;
    std::optional<IOError> error;
};

Walk walk(const std::string& path, IterationOption option)
{
    Walk result;
    for (DirectoryIterator it(Path(path), option); !it.atEnd(); it.advance()) {
        if (!it.current()) {
            result.error = it.current().error();
            break;
        }
        result.entries.push_back(*it.current());
    }
    return result;
}

std::map<std::string, FileType> byPath(const Walk& walk, const std::string& root)
{
    std::map<std::string, FileType> result;
    for (const DirectoryEntry& entry : walk.entries)
        result[entry.path.substr(root.size() + 1)] = entry.type;
    return result;
}

// Whether this process is really kept out of a folder without rights (root is not).
bool accessIsEnforced(const std::string& folder)
{
    return ::access(folder.c_str(), R_OK | X_OK) != 0;
}

} // namespace

TEST(DirectoryIteration, EmptyFolderEndsAtOnce)
{
    TempTree tree;
    LocalDirectoryIterator it(Path(tree.path()), NoIterationOption);
    ASSERT_TRUE(it.current());
    it.advance();
    ASSERT_TRUE(it.current());
    EXPECT_TRUE(it.current()->isEnd());
    it.advance();
    EXPECT_TRUE(it.current()->isEnd());
}

TEST(DirectoryIteration, MissingStartFolderIsAnErrorBeforeAnyEntry)
{
    TempTree tree;
    LocalDirectoryIterator it(Path(tree.path("missing")), Recursive);
    ASSERT_FALSE(it.current());
    EXPECT_EQ(it.current().error().code, std::error_code(ENOENT, std::system_category()));
    EXPECT_TRUE(it.current().error().message.empty());
    it.advance();
    ASSERT_FALSE(it.current());
    EXPECT_EQ(it.current().error().code.value(), ENOENT);

    const Walk fileStart = walk(tree.path(), NoIterationOption);
    EXPECT_FALSE(fileStart.error);
}

TEST(DirectoryIteration, KindsOfEntries)
{
    TempTree tree;
    tree.write("a.txt", "");
    tree.write("B.LNK", "a plain file named like a link");
    tree.mkdir("folder.lnk");
    tree.mkdir("sub");
    ASSERT_EQ(::mkfifo(tree.path("pipe").c_str(), 0600), 0);
    tree.symlink(tree.path("nowhere"), "dangling");
    const std::map<std::string, FileType> expected = {
        {"a.txt", FileType::Regular}, {"B.LNK", FileType::Link},    {"folder.lnk", FileType::Directory},
        {"sub", FileType::Directory}, {"pipe", FileType::Fifo},     {"dangling", FileType::Other},
    };
    const Walk result = walk(tree.path(), NoIterationOption);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(byPath(result, tree.path()), expected);
}

class LinkedTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tree.write("a.txt", "");
        tree.write("target/x.wav", "");
        tree.write("sub/deep/y.wav", "");
        ASSERT_TRUE(LocalFilesystem::instance().createShellLink(Path(tree.path("target")), Path(tree.path("B.LNK"))));
        ASSERT_TRUE(
            LocalFilesystem::instance().createShellLink(Path(tree.path("a.txt")), Path(tree.path("to-file.lnk"))));
    }

    TempTree tree;
};

TEST_F(LinkedTree, WithoutFollowingALinkIsOneEntry)
{
    const Walk result = walk(tree.path(), NoIterationOption);
    EXPECT_FALSE(result.error);
    const std::map<std::string, FileType> expected = {
        {"a.txt", FileType::Regular}, {"target", FileType::Directory}, {"sub", FileType::Directory},
        {"B.lnk", FileType::Link},    {"to-file.lnk", FileType::Link},
    };
    EXPECT_EQ(byPath(result, tree.path()), expected);
}

TEST_F(LinkedTree, RecursiveListsTheWholeTreeButNotThroughLinks)
{
    const Walk result = walk(tree.path(), Recursive);
    EXPECT_FALSE(result.error);
    const auto found = byPath(result, tree.path());
    EXPECT_EQ(found.size(), 8u);
    EXPECT_EQ(found.at("sub/deep/y.wav"), FileType::Regular);
    EXPECT_EQ(found.at("B.lnk"), FileType::Link);
    EXPECT_EQ(found.count("B.lnk/x.wav"), 0u);
}

TEST_F(LinkedTree, FollowingListsTheTargetRightAfterTheLink)
{
    const Walk result = walk(tree.path(), FollowShellLinks);
    ASSERT_FALSE(result.error);
    size_t link = result.entries.size();
    for (size_t i = 0; i < result.entries.size(); ++i) {
        if (result.entries[i].path == tree.path("B.lnk"))
            link = i;
    }
    ASSERT_LT(link + 1, result.entries.size());
    EXPECT_EQ(result.entries[link].type, FileType::Link);
    EXPECT_EQ(result.entries[link + 1], (DirectoryEntry {tree.path("target/x.wav"), FileType::Regular}));
    // A link to a file is listed, nothing is entered; everything else follows.
    EXPECT_EQ(result.entries.size(), 6u);
}

TEST_F(LinkedTree, AnUnresolvableLinkEndsTheFollowingWalkWithItsError)
{
    tree.write("broken.lnk", "no link");
    Walk result = walk(tree.path(), FollowShellLinks);
    ASSERT_TRUE(result.error);
    for (const DirectoryEntry& entry : result.entries)
        EXPECT_NE(entry.path, tree.path("broken.lnk"));

    // A folder named like a link cannot be resolved either.
    std::filesystem::remove(tree.path("broken.lnk"));
    tree.mkdir("folder.lnk");
    result = walk(tree.path(), FollowShellLinks);
    EXPECT_TRUE(result.error);
    EXPECT_EQ(byPath(walk(tree.path(), NoIterationOption), tree.path()).at("folder.lnk"), FileType::Directory);
}

TEST_F(LinkedTree, ALinkBackIntoTheWalkedFolderIsListedButNotEntered)
{
    ASSERT_TRUE(LocalFilesystem::instance().createShellLink(Path(tree.path()), Path(tree.path("sub/up"))));
    const Walk result = walk(tree.path(), Recursive | FollowShellLinks);
    ASSERT_FALSE(result.error);
    const auto found = byPath(result, tree.path());
    EXPECT_EQ(found.at("sub/up.lnk"), FileType::Link);
    EXPECT_LT(result.entries.size(), 20u);
}

TEST(DirectoryIteration, UnreadableFoldersFailOrAreSkipped)
{
    TempTree tree;
    tree.write("open/a.wav", "");
    tree.write("closed/b.wav", "");
    ASSERT_EQ(::chmod(tree.path("closed").c_str(), 0), 0);
    if (!accessIsEnforced(tree.path("closed"))) {
        ::chmod(tree.path("closed").c_str(), 0700);
        GTEST_SKIP() << "folder rights are not enforced for this user";
    }
    const Walk failing = walk(tree.path(), Recursive);
    EXPECT_TRUE(failing.error);
    EXPECT_EQ(failing.error->code.value(), EACCES);

    const Walk skipping = walk(tree.path(), Recursive | SkipPermissionDenied);
    EXPECT_FALSE(skipping.error);
    const auto found = byPath(skipping, tree.path());
    EXPECT_EQ(found.count("open/a.wav"), 1u);
    EXPECT_EQ(found.count("closed/b.wav"), 0u);
    ::chmod(tree.path("closed").c_str(), 0700);
}

TEST(DirectoryIteration, HandlesCompareByPositionAndTheEndHandle)
{
    TempTree tree;
    tree.write("only", "");
    DirectoryIterator a(Path(tree.path()), NoIterationOption);
    DirectoryIterator b(Path(tree.path()), NoIterationOption);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == DirectoryIterator());
    a.advance();
    EXPECT_TRUE(a == DirectoryIterator());
    EXPECT_FALSE(a == b);
}

TEST(DirectoryIteration, KindsOfTheStandardLibraryMapOntoFileTypes)
{
    namespace fs = std::filesystem;
    const std::pair<fs::file_type, FileType> cases[] = {
        {fs::file_type::regular, FileType::Regular}, {fs::file_type::directory, FileType::Directory},
        {fs::file_type::symlink, FileType::Link},    {fs::file_type::block, FileType::Block},
        {fs::file_type::character, FileType::Character}, {fs::file_type::fifo, FileType::Fifo},
        {fs::file_type::socket, FileType::Socket},   {fs::file_type::not_found, FileType::Other},
        {fs::file_type::unknown, FileType::Other},   {fs::file_type::none, FileType::Other},
    };
    for (const auto& [standard, mapped] : cases)
        EXPECT_EQ(toFileType(standard), mapped);
}

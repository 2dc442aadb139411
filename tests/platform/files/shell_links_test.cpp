#include "platform/files/local_filesystem.h"

#include "tests/platform/files/local_filesystem_support.h"
#include "temp_tree.h"

#include <cerrno>

using namespace Halvorn::FS;

TEST(ShellLinks, OnlyTheLnkExtensionInAnyCaseMarksALink)
{
    const std::pair<const char*, bool> cases[] = {
        {"/m/Track.LNK", true}, {"/m/a.lnk", true}, {"/m/lnk", false},    {"/m/archive.lnk.bak", false},
        {"/m/.lnk", true},      {"/m/a.Lnk", true}, {"/m/dir.lnk/x", false}, {"..", false},
    };
    for (const auto& [path, link] : cases)
        EXPECT_EQ(isShellLinkPath(path), link) << path;
}

TEST(ShellLinks, CreateReplacesTheExtensionAndPointsToTheTarget)
{
    TempTree tree;
    tree.write("Audio/x.wav", "12345");
    tree.mkdir("Links");
    const Path target(tree.path("Audio/x.wav"));

    const Expected<Path> plain = local().createShellLink(target, Path(tree.path("Links/Song")));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->str(), tree.path("Links/Song.lnk"));
    const Expected<Path> replaced = local().createShellLink(target, Path(tree.path("Links/Song.txt")));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->str(), tree.path("Links/Song.lnk"));
    EXPECT_EQ(local().resolveLink(*plain)->str(), target.str());

    // Writing over an existing link changes its target.
    tree.write("Audio/y.wav", "1");
    ASSERT_TRUE(local().createShellLink(Path(tree.path("Audio/y.wav")), Path(tree.path("Links/Song"))));
    EXPECT_EQ(local().resolveLink(*plain)->str(), tree.path("Audio/y.wav"));

    const Expected<Path> noFolder = local().createShellLink(target, Path(tree.path("missing/Song")));
    ASSERT_FALSE(noFolder);
    EXPECT_EQ(noFolder.error().code.value(), ENOENT);
}

TEST(ShellLinks, LinkAwareKindsAndSizes)
{
    TempTree tree;
    tree.write("Audio/x.wav", "12345");
    ASSERT_TRUE(local().createShellLink(Path(tree.path("Audio")), Path(tree.path("folder.lnk"))));
    ASSERT_TRUE(local().createShellLink(Path(tree.path("Audio/x.wav")), Path(tree.path("file.lnk"))));

    EXPECT_EQ(*local().fileType(Path(tree.path("folder.lnk")), false), FileType::Link);
    EXPECT_EQ(*local().fileType(Path(tree.path("folder.lnk")), true), FileType::Directory);
    EXPECT_TRUE(*local().isLink(Path(tree.path("file.lnk"))));
    EXPECT_TRUE(*local().isFile(Path(tree.path("file.lnk"))));
    EXPECT_FALSE(*local().isDirectory(Path(tree.path("file.lnk"))));
    EXPECT_TRUE(*local().isDirectory(Path(tree.path("folder.lnk"))));
    EXPECT_EQ(*local().fileSize(Path(tree.path("file.lnk"))), 5u);

    // A missing x.lnk is still a link when links are not followed.
    EXPECT_EQ(*local().fileType(Path(tree.path("x.lnk")), false), FileType::Link);
    const Expected<FileType> followed = local().fileType(Path(tree.path("x.lnk")), true);
    ASSERT_FALSE(followed);
    EXPECT_EQ(followed.error().code.value(), ENOENT);
}

TEST(ShellLinks, ALinkWhoseTargetIsGoneStillExistsAsAFile)
{
    TempTree tree;
    tree.write("gone.wav", "1");
    ASSERT_TRUE(local().createShellLink(Path(tree.path("gone.wav")), Path(tree.path("dangling"))));
    ASSERT_TRUE(local().remove(Path(tree.path("gone.wav"))));
    EXPECT_TRUE(*local().exists(Path(tree.path("dangling.lnk"))));
    EXPECT_EQ(local().resolveLink(Path(tree.path("dangling.lnk")))->str(), tree.path("gone.wav"));
    EXPECT_FALSE(local().fileSize(Path(tree.path("dangling.lnk"))));
    // Its own time is set, not the missing target's.
    EXPECT_TRUE(local().setLastWriteTime(Path(tree.path("dangling.lnk")), 20000000));
    EXPECT_EQ(*local().lastWriteTime(Path(tree.path("dangling.lnk"))), 20000000);
}

TEST(ShellLinks, ResolvingSomethingThatIsNoLinkFails)
{
    TempTree tree;
    tree.write("fake.lnk", "not a link");
    const Expected<Path> resolved = local().resolveLink(Path(tree.path("fake.lnk")));
    ASSERT_FALSE(resolved);
    EXPECT_EQ(resolved.error().code.category(), std::system_category());
    EXPECT_FALSE(local().resolveLink(Path(tree.path("missing.lnk"))));
}

TEST(ShellLinks, RelativeTargetsCountFromTheLinkFolder)
{
    TempTree tree;
    tree.write("dir/x.wav", "1");
    tree.symlink("x.wav", "dir/rel.lnk");
    EXPECT_EQ(local().resolveLink(Path(tree.path("dir/rel.lnk")))->str(), tree.path("dir/x.wav"));
}

TEST(ShellLinks, CopyWritesANewLinkToTheSameTarget)
{
    TempTree tree;
    tree.write("t.wav", "1");
    ASSERT_TRUE(local().createShellLink(Path(tree.path("t.wav")), Path(tree.path("a"))));
    ASSERT_TRUE(local().copy(Path(tree.path("a.lnk")), Path(tree.path("b"))));
    EXPECT_EQ(local().resolveLink(Path(tree.path("b.lnk")))->str(), tree.path("t.wav"));
    EXPECT_FALSE(tree.exists("b"));

    // A link that cannot be resolved cannot be copied.
    tree.write("broken.lnk", "x");
    EXPECT_FALSE(local().copy(Path(tree.path("broken.lnk")), Path(tree.path("c"))));
    EXPECT_FALSE(tree.exists("c.lnk"));
}

TEST(ShellLinks, CanonicalPathIsLexicalAndFollowsLinks)
{
    EXPECT_EQ(local().canonicalPath(Path("C:/Music/../Audio/./x.wav"))->str(), "C:/Audio/x.wav");
    EXPECT_EQ(local().canonicalPath(Path("/m//a/../b"))->str(), "/m/b");

    TempTree tree;
    tree.write("Audio/x.wav", "1");
    tree.symlink(tree.path("Audio/../Audio/./x.wav"), "x.lnk");
    EXPECT_EQ(local().canonicalPath(Path(tree.path("x.lnk")))->str(), tree.path("Audio/x.wav"));
    EXPECT_FALSE(local().canonicalPath(Path(tree.path("missing.lnk"))));
    EXPECT_FALSE(local().canonicalPath(Path("/" + std::string(5000, 'a'))));
}

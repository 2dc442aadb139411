#include "foundation/folders/folder_tree.h"

#include "foundation/folders/file_operations.h"
#include "foundation/folders/file_times.h"
#include "tests/foundation/files/file_test_support.h"
#include "tests/support/utf8_text.h"

#include <QtCore/QDirIterator>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using file_test::RaisedBy;
using file_test::ReadBytes;

class FolderTrees : public file_test::FileTest
{
protected:
    void link(const char* destination, const char* relative)
    {
        ASSERT_EQ(::symlink(destination, QFile::encodeName(at(relative).toSystemPath()).constData()), 0) << relative;
    }
    bool exists(const char* relative) const
    {
        struct stat status;
        return ::lstat(QFile::encodeName(at(relative).toSystemPath()).constData(), &status) == 0;
    }
    QString linkDestination(const char* relative) const
    {
        return QFile::symLinkTarget(at(relative).toSystemPath());
    }
    // Every item below the folder, relative, sorted; links are not entered.
    QStringList treeOf(const char* relative) const
    {
        const QString root = at(relative).toSystemPath();
        QStringList items;
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            items << it.next().mid(root.size() + 1);
        items.sort();
        return items;
    }
};

TEST_F(FolderTrees, CopyFolder)
{
    file("src/a.wav", "a");
    file("src/.hidden", "h");
    file("src/sub/b.wav", "b");
    subfolder("src/empty");
    CopyFolder(at("src"), false, at("out"), true, false);
    EXPECT_EQ(treeOf("out"), (QStringList{Q(".hidden"), Q("a.wav"), Q("sub"), Q("sub/b.wav")}));
    EXPECT_EQ(ReadBytes(at("out/sub/b.wav")), QByteArray("b"));

    CopyFolder(at("src"), true, at("into"), false, false);
    EXPECT_EQ(treeOf("into"), (QStringList{Q("src"), Q("src/.hidden"), Q("src/a.wav")}));

    // A wildcard name stands for its folder; trailing separators do not matter.
    CopyFolder(at("src/*.wav"), false, TPath(at("wild").text() + Q("\\")), false, false);
    EXPECT_EQ(treeOf("wild"), (QStringList{Q(".hidden"), Q("a.wav")}));

    // Excluding the names that match "*.*" excludes every name.
    CopyFolder(at("src"), false, at("none"), true, true);
    EXPECT_FALSE(exists("none"));
}

TEST_F(FolderTrees, CopyFolderKeepsTimesAndCopiesOverReadOnlyFiles)
{
    const TPath source = file("src/a.wav", "new");
    const QDateTime modified = QDateTime::fromMSecsSinceEpoch(1300000000000);
    ASSERT_TRUE(SetFileTimes(source, nullptr, nullptr, &modified));
    const TPath target = file("out/a.wav", "old");
    ASSERT_TRUE(SetReadOnly(target, true));
    CopyFolder(at("src"), false, at("out"), true, false);
    EXPECT_EQ(ReadBytes(target), QByteArray("new"));
    EXPECT_EQ(LastModified(target), modified);
}

TEST_F(FolderTrees, CopyIntoItselfIsRefused)
{
    file("src/a.wav");
    for (const char* target : {"src/inner", "src", "src/./x/.."}) {
        SCOPED_TRACE(target);
        const TException raised = RaisedBy([&] { CopyFolder(at("src"), false, at(target), true, false); });
        EXPECT_EQ(raised.message, Q("An error occurred. The file could not be copied."));
    }
    // Into a subfolder of the same name below itself, too.
    RaisedBy([&] { CopyFolder(at("src"), true, at("src"), true, false); });
    EXPECT_EQ(treeOf("src"), QStringList{Q("a.wav")});
}

TEST_F(FolderTrees, LinkCyclesDoNotTrapTheWalks)
{
    file("tree/a/file.wav", "f");
    file("outside/keep.wav", "k");
    subfolder("tree/a/b");
    link("../..", "tree/a/b/loop");            // back up to tree
    link("../../outside", "tree/a/out");       // a folder outside the tree
    link("nowhere", "tree/dangling");
    link("a/file.wav", "tree/file-link.wav");  // a file: its bytes are copied

    CopyFolder(at("tree"), false, at("copy"), true, false);
    EXPECT_EQ(treeOf("copy"), (QStringList{Q("a"), Q("a/b"), Q("a/b/loop"), Q("a/file.wav"), Q("a/out"),
                                           Q("dangling"), Q("file-link.wav")}));
    EXPECT_EQ(linkDestination("copy/a/b/loop"), at("copy").toSystemPath());
    EXPECT_EQ(QFileInfo(at("copy/dangling").toSystemPath()).isSymLink(), true);
    EXPECT_EQ(QFileInfo(at("copy/file-link.wav").toSystemPath()).isSymLink(), false);
    EXPECT_EQ(ReadBytes(at("copy/file-link.wav")), QByteArray("f"));

    // Removing empty folders: a link is something left, never entered.
    EXPECT_FALSE(RemoveEmptyFolders(at("tree"), true));
    EXPECT_TRUE(exists("tree/a/b/loop"));

    EXPECT_TRUE(DeleteFolder(at("tree"), true, true, false, true));
    EXPECT_FALSE(exists("tree"));
    EXPECT_EQ(ReadBytes(at("outside/keep.wav")), QByteArray("k"));
}

TEST_F(FolderTrees, DeleteFolder)
{
    file("d/a.wav");
    file("d/sub/b.wav");
    file("d/sub/deeper/c.wav");
    subfolder("d/emptysub");

    // Files only, this folder only: the folder stays, with its subfolders.
    EXPECT_TRUE(DeleteFolder(at("d"), true, false, false, false));
    EXPECT_EQ(treeOf("d"), (QStringList{Q("emptysub"), Q("sub"), Q("sub/b.wav"), Q("sub/deeper"),
                                        Q("sub/deeper/c.wav")}));
    // Files of the whole tree; folders stay.
    EXPECT_TRUE(DeleteFolder(at("d"), true, true, false, false));
    EXPECT_EQ(treeOf("d"), (QStringList{Q("emptysub"), Q("sub"), Q("sub/deeper")}));
    // Everything.
    EXPECT_TRUE(DeleteFolder(at("d"), true, true, false, true));
    EXPECT_FALSE(exists("d"));
    // Nothing there: nothing to do.
    EXPECT_TRUE(DeleteFolder(at("d"), true, true, false, true));
    EXPECT_TRUE(DeleteFolder(at("d/*.wav"), true, true, false, true));
}

TEST_F(FolderTrees, DeleteFolderWithoutForceLeavesReadOnlyFilesAndTheirFolders)
{
    file("d/a.wav");
    const TPath kept = file("d/sub/kept.wav", "k");
    file("d/sub/gone.wav");
    file("d/other/gone.wav");
    ASSERT_TRUE(SetReadOnly(kept, true));
    const TPath readOnlyFolder = subfolder("d/rofolder");
    ASSERT_TRUE(SetReadOnly(readOnlyFolder, true));

    EXPECT_FALSE(DeleteFolder(at("d"), true, true, false, true));
    EXPECT_EQ(treeOf("d"), (QStringList{Q("rofolder"), Q("sub"), Q("sub/kept.wav")}));
    EXPECT_EQ(ReadBytes(kept), QByteArray("k"));
    EXPECT_TRUE(events().size() == 3);

    EXPECT_TRUE(DeleteFolder(at("d"), true, true, true, true));
    EXPECT_FALSE(exists("d"));
}

TEST_F(FolderTrees, DeleteFolderKeepingItself)
{
    file("d/sub/a.wav");
    EXPECT_TRUE(DeleteFolder(at("d"), false, true, false, true));
    EXPECT_TRUE(IsDirectory(at("d")));
    EXPECT_TRUE(treeOf("d").isEmpty());
}

TEST_F(FolderTrees, RemoveEmptyFolders)
{
    subfolder("e/a/b/c");
    subfolder("e/x");
    const TPath readOnly = subfolder("e/x/ro");
    ASSERT_TRUE(SetReadOnly(readOnly, true));
    EXPECT_TRUE(RemoveEmptyFolders(at("e"), false));
    EXPECT_TRUE(IsDirectory(at("e")));
    EXPECT_TRUE(treeOf("e").isEmpty());
    EXPECT_TRUE(RemoveEmptyFolders(at("e"), true));
    EXPECT_FALSE(exists("e"));
    EXPECT_TRUE(RemoveEmptyFolders(at("e"), true)); // nothing there

    subfolder("f/a/b");
    file("f/x/y/one.wav");
    EXPECT_FALSE(RemoveEmptyFolders(at("f"), true));
    EXPECT_EQ(treeOf("f"), (QStringList{Q("x"), Q("x/y"), Q("x/y/one.wav")}));
}

} // namespace

#include "platform/files/local_filesystem.h"
#include "platform/files/uri_filesystem.h"

#include "tests/platform/files/local_filesystem_support.h"
#include "temp_tree.h"

#include <QtCore/QStandardPaths>

#include <cerrno>

using namespace Halvorn::FS;

TEST(RecycleBin, PathsInTheBinAreToldByTheirText)
{
    const std::string homeTrash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString() + "/Trash/files/x.wav";
    const std::pair<std::string, bool> cases[] = {
        {"C:/$Recycle Bin/S-1-5-21/x.wav", true},
        {"C:/$RECYCLE.BIN/x.wav", false},
        {homeTrash, true},
        {"/media/disk/.Trash-1000/files/x.wav", true},
        {"/media/disk/.Trash/1000/files/x.wav", true},
        {"/media/disk/.Trash-abc/x.wav", false},
        {"/home/u/Trash/x.wav", false},
        {"/home/u/music/x.wav", false},
    };
    for (const auto& [path, inBin] : cases) {
        const Expected<bool> answer = local().isInRecycleBin(Path(path));
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(*answer, inBin) << path;
    }
    EXPECT_FALSE(local().isInRecycleBin(Path()));
}

TEST(RecycleBin, MovingAMissingPathFails)
{
    TempTree tree;
    const Expected<void> moved = local().moveToRecycleBin(Path(tree.path("missing")));
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().code.value(), ENOENT);
}

TEST(RecycleBin, AFileMovedToTheBinLeavesItsFolder)
{
    // The user's trash must not fill up from tests: a private data folder.
    TempTree data;
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.path()));
    TempTree tree;
    tree.write("take 1.wav", "audio");
    const Expected<void> moved = uriFilesystem().moveToRecycleBin(URI("file", tree.path("take 1.wav")));
    if (savedData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedData);
    if (!moved)
        GTEST_SKIP() << "no trash can be used here: " << moved.error().text();
    EXPECT_FALSE(tree.exists("take 1.wav"));
}

TEST(Volumes, DrivesAreMountPointsEndingInASlash)
{
    const Expected<ArrayList<std::string>> drives = local().listDrives();
    ASSERT_TRUE(drives);
    ASSERT_FALSE(drives->empty());
    bool hasRoot = false;
    for (const std::string& drive : *drives) {
        EXPECT_EQ(drive.back(), '/') << drive;
        hasRoot = hasRoot || drive == "/";
    }
    EXPECT_TRUE(hasRoot);
}

TEST(Volumes, VolumeRootIsTheLongestMountPointBelowThePath)
{
    TempTree tree;
    const Path root = *local().volumeRoot(tree.path("x.wav"));
    ASSERT_FALSE(root.empty());
    EXPECT_TRUE((tree.path("x.wav")).starts_with(root.str())) << root.str();
    const Expected<ArrayList<std::string>> drives = local().listDrives();
    ASSERT_TRUE(drives);
    for (const std::string& drive : *drives) {
        if (tree.path("x.wav").starts_with(drive)) {
            EXPECT_LE(drive.size(), root.str().size()) << drive;
        }
    }
    EXPECT_TRUE(local().volumeRoot("Music/x.wav")->empty());
    EXPECT_TRUE(local().volumeRoot("")->empty());
    EXPECT_EQ(local().volumeRoot("/")->str(), "/");
}

TEST(Volumes, VolumeInfoDescribesTheFolderVolume)
{
    TempTree tree;
    const Expected<VolumeInfo> info = local().volumeInfo(Path(tree.path()));
    ASSERT_TRUE(info);
    EXPECT_GT(info->totalBytes, 0u);
    EXPECT_LE(info->freeBytes, info->totalBytes);
    EXPECT_FALSE(info->isReadOnly);
    EXPECT_EQ(info->isOptical, info->kind == VolumeKind::Optical);
    EXPECT_EQ(info->isRemovable, info->kind == VolumeKind::Removable);
    EXPECT_FALSE(info->reserved);

    const Expected<VolumeInfo> missing = local().volumeInfo(Path("/no/such/volume/anywhere"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->kind, VolumeKind::Other);
    EXPECT_EQ(missing->totalBytes, 0u);
}

#include "foundation/files/whole_file.h"

#include "foundation/system/exception.h"
#include "foundation/paths/path.h"
#include "tests/support/fresh_process.h"
#include "tests/support/small_disk.h"
#include "tests/support/test_files.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

namespace {

void Write(const QString& path, const QByteArray& bytes, bool createFolder)
{
    WriteWholeFile(TPath(path), bytes.constData(), bytes.size(), false, createFolder);
}

class WholeFile : public ::testing::Test
{
protected:
    QString at(const char* name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    TLogCapture log;
};

TEST_F(WholeFile, WritesAndReplaces)
{
    Write(at("a.dat"), "first version", false);
    EXPECT_EQ(ReadAll(at("a.dat")), QByteArray("first version"));
    Write(at("a.dat"), "second", false);
    EXPECT_EQ(ReadAll(at("a.dat")), QByteArray("second"));
    Write(at("empty.dat"), QByteArray(), false);
    EXPECT_EQ(ReadAll(at("empty.dat")), QByteArray());
    // No temporary file stays behind.
    EXPECT_EQ(Entries(dir.path()), QStringList({"a.dat", "empty.dat"}));
}

TEST_F(WholeFile, CreatesTheFolderWhenAsked)
{
    Write(at("x/y/z.dat"), "deep", true);
    EXPECT_EQ(ReadAll(at("x/y/z.dat")), QByteArray("deep"));
    try {
        Write(at("missing/z.dat"), "nowhere", false);
        ADD_FAILURE() << "nothing raised";
    } catch (const TException& e) {
        EXPECT_EQ(e.message, at("missing/z.dat") + "\nAn error occurred. This file could not be created.");
        EXPECT_NE(e.code, 0);
    }
}

TEST_F(WholeFile, KeepsPermissionsAndLinks)
{
    ASSERT_TRUE(Put(at("private.dat"), "old"));
    QFile::setPermissions(at("private.dat"), QFile::ReadOwner | QFile::WriteOwner);
    Write(at("private.dat"), "new", false);
    // Owner, group and others; the "user" bits repeat the owner's for the owner.
    EXPECT_EQ(QFile::permissions(at("private.dat")) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);

    // Writing through a link changes the file it points to and keeps the link.
    ASSERT_TRUE(Put(at("target.dat"), "old"));
    ASSERT_TRUE(QFile::link(at("target.dat"), at("link.dat")));
    Write(at("link.dat"), "through the link", false);
    EXPECT_TRUE(QFileInfo(at("link.dat")).isSymLink());
    EXPECT_EQ(ReadAll(at("target.dat")), QByteArray("through the link"));
}

TEST_F(WholeFile, AFolderIsNotReplaced)
{
    ASSERT_TRUE(QDir().mkpath(at("folder/inner")));
    EXPECT_THROW(Write(at("folder"), "bytes", false), TException);
    EXPECT_TRUE(QFileInfo(at("folder/inner")).isDir());
}


TEST(WholeFileDiskFull, RaisesTheDiskSpaceMessageAndKeepsTheOldFile)
{
    if (!PrivateMountsAvailable())
        GTEST_SKIP() << "mount namespaces are not available to this user";
    ExpectInFreshProcess([]() -> std::string {
        TLogCapture log;
        QTemporaryDir work;
        const QString small = work.filePath("small");
        if (!MountSmallDisk(small, "size=64k"))
            return "cannot mount the small file system";
        const QString path = small + "/settings.dat";
        if (!Put(path, "old settings"))
            return "cannot write the old file";
        std::string failure;
        try {
            Write(path, QByteArray(256 * 1024, 'x'), false);
            failure = "nothing raised";
        } catch (const TException& e) {
            if (e.message != QStringLiteral("There is not enough disk space on partition \"%1\".").arg(small))
                failure = e.message.toStdString();
        }
        if (ReadAll(path) != "old settings")
            failure += " / the old file was damaged";
        if (Entries(small) != QStringList{"settings.dat"})
            failure += " / left behind: " + Entries(small).join(' ').toStdString();
        ::umount(QFile::encodeName(small).constData());
        return failure;
    });
}

} // namespace

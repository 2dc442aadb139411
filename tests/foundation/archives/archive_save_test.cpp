// Saving archives to files, and paths that move with their folder.
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "tests/support/fresh_process.h"
#include "tests/support/small_disk.h"
#include "tests/support/test_files.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

namespace {

bool WarningLogged(const std::vector<TCapturedMessage>& messages, const QString& text)
{
    for (const TCapturedMessage& m : messages)
        if (m.type == QtWarningMsg && m.text.contains(text))
            return true;
    return false;
}

class ArchiveSave : public ::testing::Test
{
protected:
    QString at(const char* name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    TLogCapture log;
};

TEST_F(ArchiveSave, SavesBothFormsIntoNewFolders)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        TArchiveSerializer writer(mode, "GlobalObjects");
        writer.writeInt(12, "vol");
        const QString path = at(mode == 1 ? "Preferences/xml/General.dat" : "Preferences/General.dat");
        ASSERT_TRUE(writer.saveAs(path));
        EXPECT_EQ(ReadAll(path), writer.data());
        TArchiveDeserializer reader(0, path, true, true);
        EXPECT_EQ(reader.readInt(0, "vol"), 12);
    }
}

TEST_F(ArchiveSave, ReplacesWithoutLeavingTemporaryFiles)
{
    ASSERT_TRUE(Put(at("a.dat"), "old"));
    TArchiveSerializer writer(0, "A");
    ASSERT_TRUE(writer.saveAs(at("a.dat")));
    EXPECT_EQ(ReadAll(at("a.dat")), writer.data());
    EXPECT_EQ(Entries(dir.path()), QStringList{"a.dat"});
}

TEST_F(ArchiveSave, KeepsTheFileTimesWhenAsked)
{
    const QDateTime past = QDateTime::currentDateTimeUtc().addDays(-30);
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        ASSERT_TRUE(Put(at("t.dat"), "old"));
        {
            QFile file(at("t.dat"));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
            ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileAccessTime));
        }
        TArchiveSerializer writer(0, "A");
        writer.writeInt(1, "x");
        ASSERT_TRUE(writer.saveAs(at("t.dat"), false, false, keep));
        const QDateTime modified = QFileInfo(at("t.dat")).lastModified().toUTC();
        if (keep)
            EXPECT_EQ(modified.toMSecsSinceEpoch(), past.toMSecsSinceEpoch());
        else
            EXPECT_GT(modified, past.addDays(1));
    }
}

TEST_F(ArchiveSave, FailureReturnsFalseAndLogsThePath)
{
    // A folder that cannot be made: a file is in its way.
    ASSERT_TRUE(Put(at("blocker"), "file"));
    const QString path = at("blocker/sub/a.dat");
    TArchiveSerializer writer(0, "A");
    writer.writeInt(1, "x");
    const QByteArray before = writer.data();
    log.take();
    EXPECT_FALSE(writer.saveAs(path));
    EXPECT_TRUE(WarningLogged(log.take(), "TArchiveSerializer::saveAs failure " + path));
    EXPECT_EQ(writer.data(), before);
    EXPECT_EQ(ReadAll(at("blocker")), QByteArray("file"));
}


// Saves a 256 kB archive onto a 64 kB file system that holds an older file.
void ExpectFullDiskSave(bool checkDiskSpace)
{
    if (!PrivateMountsAvailable())
        GTEST_SKIP() << "mount namespaces are not available to this user";
    ExpectInFreshProcess([checkDiskSpace]() -> std::string {
        TLogCapture log;
        QTemporaryDir work;
        const QString small = work.filePath("small");
        if (!MountSmallDisk(small, "size=64k"))
            return "cannot mount the small file system";
        const QString path = small + "/General.dat";
        if (!Put(path, "old settings"))
            return "cannot write the old file";

        std::string failure;
        for (int attempt = 0; attempt < 2; ++attempt) {
            TArchiveSerializer writer(0, "GlobalObjects");
            writer.writeBytes(QByteArray(256 * 1024, 'x'), "big");
            if (writer.saveAs(path, checkDiskSpace))
                failure += " / saved on a full disk";
        }
        const std::vector<TCapturedMessage> messages = log.take();
        int marks = 0;
        for (const TCapturedMessage& m : messages)
            marks += m.text == "saveAs (133)" ? 1 : 0;
        if (marks != (checkDiskSpace ? 1 : 0))
            failure += " / \"saveAs (133)\" logged " + std::to_string(marks) + " times";
        if (!WarningLogged(messages, "TArchiveSerializer::saveAs failure " + path))
            failure += " / no failure warning";
        if (!WarningLogged(messages, QStringLiteral("There is not enough disk space on partition")))
            failure += " / no disk-space message";
        if (ReadAll(path) != "old settings")
            failure += " / the old file was damaged";
        if (Entries(small) != QStringList{"General.dat"})
            failure += " / left behind: " + Entries(small).join(' ').toStdString();
        ::umount(QFile::encodeName(small).constData());
        return failure;
    });
}

TEST(ArchiveSaveDiskFull, CheckedBeforeWriting)
{
    ExpectFullDiskSave(true);
}

TEST(ArchiveSaveDiskFull, WriteFailureKeepsTheOldFile)
{
    ExpectFullDiskSave(false);
}

class RelocatablePath : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(dir.filePath("old/Project/Audio")));
        ASSERT_TRUE(QDir().mkpath(dir.filePath("new/Project/Audio")));
        ASSERT_TRUE(Put(dir.filePath("new/Project/Audio/take.wav"), "x"));
        ASSERT_TRUE(QDir().mkpath(dir.filePath("new/Shared")));
        ASSERT_TRUE(Put(dir.filePath("new/Shared/loop.wav"), "x"));
    }
    TPath path(const char* name) const { return TPath(dir.filePath(name)); }
    QTemporaryDir dir;
};

TEST_F(RelocatablePath, FollowsItsFolderWhereTheItemIsFound)
{
    TArchiveSerializer writer(0, "A");
    writer.writeRelocatablePath(path("old/Project/Audio").text(), path("old/Project").text(), "inside");
    writer.writeRelocatablePath(path("old/Shared").text(), path("old/Project").text(), "upwards");
    writer.writeRelocatablePath(path("old/Project/Audio").text(), QString(), "noBase");
    TArchiveDeserializer reader(0, writer.data(), false, true);

    const QString newBase = path("new/Project").text();
    EXPECT_EQ(reader.readRelocatablePath(newBase, "take.wav", "inside"), path("new/Project/Audio").text());
    EXPECT_EQ(reader.readRelocatablePath(newBase, "loop.wav", "upwards"), path("new/Shared").text());
    // Where the item is not found, or without a base or probe, the absolute path.
    EXPECT_EQ(reader.readRelocatablePath(newBase, "absent.wav", "inside"), path("old/Project/Audio").text());
    EXPECT_EQ(reader.readRelocatablePath(QString(), "take.wav", "inside"), path("old/Project/Audio").text());
    EXPECT_EQ(reader.readRelocatablePath(newBase, QString(), "inside"), path("old/Project/Audio").text());
    EXPECT_EQ(reader.readRelocatablePath(newBase, "take.wav", "noBase"), path("old/Project/Audio").text());
    EXPECT_EQ(reader.readRelocatablePath(newBase, "take.wav", "absent"), QString());
    {
        TArchiveReadSection section(reader, "noBase");
        EXPECT_FALSE(reader.hasKey("rpa"));
    }
}

} // namespace

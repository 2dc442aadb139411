#include "foundation/folders/file_times.h"

#include "foundation/numbers/time_conversion.h"
#include "foundation/folders/file_operations.h"
#include "tests/foundation/files/file_test_support.h"

#include <QtCore/QDateTime>

#include <gtest/gtest.h>

namespace {

class FileTimes : public file_test::FileTest
{
};

TEST_F(FileTimes, SetAndReadBack)
{
    const TPath wave = file("a.wav");
    const QDateTime created = QDateTime::fromMSecsSinceEpoch(1000000000000);
    const QDateTime read = QDateTime::fromMSecsSinceEpoch(1600000000789);
    const QDateTime modified = QDateTime::fromMSecsSinceEpoch(1500000000123);
    EXPECT_TRUE(SetFileTimes(wave, &created, &read, &modified));

    QDateTime gotCreated = created; // stays when the file system keeps no creation time
    QDateTime gotRead;
    QDateTime gotModified;
    EXPECT_TRUE(GetFileTimes(wave, &gotCreated, &gotRead, &gotModified));
    EXPECT_EQ(gotRead, read);
    EXPECT_EQ(gotModified, modified);
    EXPECT_TRUE(gotCreated.isValid());
    EXPECT_NE(gotCreated, modified); // a creation time cannot be set

    // A null time leaves that time alone.
    const QDateTime later = QDateTime::fromMSecsSinceEpoch(1700000000000);
    EXPECT_TRUE(SetFileTimes(wave, nullptr, nullptr, &later));
    EXPECT_TRUE(GetFileTimes(wave, nullptr, &gotRead, &gotModified));
    EXPECT_EQ(gotRead, read);
    EXPECT_EQ(gotModified, later);

    EXPECT_EQ(LastModified(wave), later);
    int64_t ticks = 0;
    EXPECT_TRUE(LastModifiedFileTime(wave, &ticks));
    EXPECT_EQ(ticks, DateTimeToFileTime(later));
    EXPECT_TRUE(LastModifiedFileTime(wave));
}

TEST_F(FileTimes, ReadOnlyFilesAndFoldersTakeTimesToo)
{
    const TPath wave = file("a.wav");
    ASSERT_TRUE(SetReadOnly(wave, true));
    const QDateTime modified = QDateTime::fromMSecsSinceEpoch(1200000000000);
    EXPECT_TRUE(SetFileTimes(wave, nullptr, nullptr, &modified));
    EXPECT_EQ(LastModified(wave), modified);
    EXPECT_TRUE(SetFileTimes(subfolder("dir"), nullptr, nullptr, &modified));
    EXPECT_EQ(LastModified(at("dir")), modified);
}

TEST_F(FileTimes, NowAndTouch)
{
    const TPath wave = file("a.wav");
    const QDateTime old = QDateTime::fromMSecsSinceEpoch(1000000000000);
    ASSERT_TRUE(SetFileTimes(wave, nullptr, &old, &old));

    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QDateTime now = SetModifiedNow(wave);
    EXPECT_GE(now, before);
    EXPECT_EQ(LastModified(wave), now);
    QDateTime read;
    ASSERT_TRUE(GetFileTimes(wave, nullptr, &read, nullptr));
    EXPECT_EQ(read, old); // only the last change

    TouchFile(wave);
    ASSERT_TRUE(GetFileTimes(wave, nullptr, &read, nullptr));
    EXPECT_GE(read, before);
    EXPECT_GE(LastModified(wave), now);
}

TEST_F(FileTimes, MissingItems)
{
    const TPath missing = at("missing.wav");
    QDateTime untouched = QDateTime::fromMSecsSinceEpoch(1);
    EXPECT_FALSE(GetFileTimes(missing, &untouched, &untouched, &untouched));
    EXPECT_EQ(untouched, QDateTime::fromMSecsSinceEpoch(1));
    const QDateTime time = QDateTime::currentDateTime();
    EXPECT_FALSE(SetFileTimes(missing, &time, &time, &time));
    EXPECT_FALSE(LastModified(missing).isValid());
    int64_t ticks = 7;
    EXPECT_FALSE(LastModifiedFileTime(missing, &ticks));
    EXPECT_EQ(ticks, 7);
    EXPECT_FALSE(SetModifiedNow(missing).isValid()); // a failure gives no time
    TouchFile(missing);
    EXPECT_FALSE(PathExists(missing, kPathFileOrFolder)); // touching creates nothing
    EXPECT_FALSE(GetFileTimes(TPath(), nullptr, nullptr, nullptr));
}

} // namespace

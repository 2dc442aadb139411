#include "foundation/paths/file_location.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <gtest/gtest.h>

namespace {

TFileLocation Sample()
{
    TFileLocation location("/renders", "mix.wav");
    location.locationKey = "RecentRender";
    location.locationPath = "/renders/key";
    return location;
}

QByteArray WrittenLocation(qint32 mode, const TFileLocation& location)
{
    TArchiveSerializer writer(mode, "Test");
    location.write(writer, "loc");
    return writer.data();
}

TEST(FileLocationTest, Construction)
{
    const TFileLocation fromFile = TFileLocation::fromFilePath("/music/take 2.wav");
    EXPECT_EQ(fromFile.folder, "\\music");
    EXPECT_EQ(fromFile.title, "take 2.wav");
    const TFileLocation folderOnly("/music/");
    EXPECT_EQ(folderOnly.folder, "\\music\\");
    EXPECT_TRUE(folderOnly.title.isEmpty());

    TFileLocation target("/other", "keep.wav");
    target.assignLocationAndFolder(Sample());
    EXPECT_EQ(target.title, "keep.wav");
    EXPECT_EQ(target.folder, Sample().folder);
    EXPECT_EQ(target.locationKey, "RecentRender");
    EXPECT_EQ(target.locationPath, "/renders/key");
}

TEST(FileLocationTest, RoundTripInBothForms)
{
    for (qint32 mode : {0, 1}) {
        TArchiveDeserializer reader(mode, WrittenLocation(mode, Sample()), false, false);
        TFileLocation read;
        ASSERT_TRUE(read.read(reader, "loc")) << mode;
        EXPECT_EQ(read.title, "mix.wav") << mode;
        EXPECT_EQ(read.folder, "\\renders") << mode;
        EXPECT_EQ(read.locationKey, "RecentRender") << mode;
        EXPECT_EQ(read.locationPath, "\\renders\\key") << mode; // stored as a path
    }
}

TEST(FileLocationTest, AbsentSectionChangesNothing)
{
    TArchiveDeserializer reader(0, WrittenLocation(0, Sample()), false, false);
    TFileLocation location("/kept", "kept.wav");
    const TFileLocation before = location;
    EXPECT_FALSE(location.read(reader, "other"));
    EXPECT_EQ(location, before);
}

TEST(FileLocationTest, ReadsTheOlderTitleKey)
{
    TArchiveSerializer writer(0, "Test");
    {
        const TArchiveWriteSection section(writer, "loc");
        writer.writeString("old.wav", "Title");
        writer.writeString("/f", "Path");
    }
    TArchiveDeserializer reader(0, writer.data(), false, false);
    TFileLocation location;
    ASSERT_TRUE(location.read(reader, "loc"));
    EXPECT_EQ(location.title, "old.wav");
    EXPECT_EQ(location.folder, "\\f");
    EXPECT_TRUE(location.locationKey.isEmpty());
}

TEST(FileLocationTest, TruncatedArchivesNeverCrash)
{
    const QByteArray full = WrittenLocation(0, Sample());
    for (qsizetype length = 0; length < full.size(); ++length) {
        TArchiveDeserializer reader(0, full.left(length), false, false);
        TFileLocation location;
        location.read(reader, "loc"); // whatever it finds; defaults for the rest
    }
    SUCCEED();
}

} // namespace

#include "foundation/archives/archive_values.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <gtest/gtest.h>

namespace {

TEST(ArchiveValuesTest, BytesAndPathRoundTrip)
{
    for (qint32 mode : {0, 1}) {
        TArchiveSerializer writer(mode, "Test");
        ArchiveWriteBytesAndPath({"key<&>", "/a/b.wav"}, writer, "bp");
        TArchiveDeserializer reader(mode, writer.data(), false, false);
        TBytesAndPath value{"old", "/old"};
        ASSERT_TRUE(ArchiveReadBytesAndPath(value, reader, "bp")) << mode;
        EXPECT_EQ(value.first, "key<&>") << mode;
        EXPECT_EQ(value.second, "\\a\\b.wav") << mode;
    }
}

TEST(ArchiveValuesTest, MissingPartsKeepOrClearAsTheyShould)
{
    TArchiveSerializer writer(0, "Test");
    {
        const TArchiveWriteSection section(writer, "bp"); // an empty section
    }
    TArchiveDeserializer reader(0, writer.data(), false, false);

    TBytesAndPath value{"old", "/kept/path"};
    EXPECT_FALSE(ArchiveReadBytesAndPath(value, reader, "absent"));
    EXPECT_EQ(value, TBytesAndPath("old", "/kept/path"));

    ASSERT_TRUE(ArchiveReadBytesAndPath(value, reader, "bp"));
    EXPECT_TRUE(value.first.isEmpty()); // the bytes' default is empty
    EXPECT_EQ(value.second, "\\kept\\path"); // the path's default is the current one
}

TEST(ArchiveValuesTest, Int64InPlace)
{
    TArchiveSerializer writer(0, "Test");
    writer.writeInt64(-9000000000, "n");
    TArchiveDeserializer reader(0, writer.data(), false, false);
    int64_t value = 5;
    ArchiveReadInt64InPlace(value, reader, "n");
    EXPECT_EQ(value, -9000000000);
    ArchiveReadInt64InPlace(value, reader, "missing");
    EXPECT_EQ(value, -9000000000);
}

} // namespace

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/archives/archive_scope.h"
#include "foundation/archives/archive_text_values.h"

#include <gtest/gtest.h>

namespace {

class ArchiveTextValues : public ::testing::TestWithParam<int>
{
};

INSTANTIATE_TEST_SUITE_P(BothForms, ArchiveTextValues, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 1 ? "Xml" : "Binary"; });

TEST_P(ArchiveTextValues, TextBytesLiveInASection)
{
    TArchiveSerializer writer(GetParam(), "A");
    ArchiveWriteTextBytes(QByteArray("one\0two", 7), writer, "tb");
    {
        TArchiveWriteSection empty(writer, "noText");
    }
    writer.writeInt(1, "x");
    TArchiveDeserializer reader(GetParam(), writer.data(), false, true);

    QByteArray bytes = "old";
    EXPECT_TRUE(ArchiveReadTextBytes(bytes, reader, "tb"));
    EXPECT_EQ(bytes, QByteArray("one")); // an 8-bit text ends at its NUL
    {
        TArchiveReadSection section(reader, "tb");
        EXPECT_EQ(reader.readCString("", "s"), QByteArray("one"));
    }
    bytes = "old";
    EXPECT_FALSE(ArchiveReadTextBytes(bytes, reader, "absent"));
    EXPECT_EQ(bytes, QByteArray("old"));
    if (GetParam() == 0) {
        // A section without "s" (an XML form cannot keep an empty section).
        EXPECT_TRUE(ArchiveReadTextBytes(bytes, reader, "noText"));
        EXPECT_EQ(bytes, QByteArray());
    }
}

TEST_P(ArchiveTextValues, Utf8Strings)
{
    const QString text = QString::fromUtf8("Größe – 音");
    TArchiveSerializer writer(GetParam(), "A");
    ArchiveWriteUtf8String(text, writer, "u");
    TArchiveDeserializer reader(GetParam(), writer.data(), false, true);
    {
        TArchiveCursor keep(reader);
        EXPECT_EQ(reader.readCString("", "u"), text.toUtf8());
    }
    QString value = "default";
    EXPECT_TRUE(ArchiveReadUtf8String(value, reader, "u"));
    EXPECT_EQ(value, text);
    value = "default";
    EXPECT_TRUE(ArchiveReadUtf8String(value, reader, "absent"));
    EXPECT_EQ(value, QString("default"));
}

TEST(ArchiveScope, InnermostEntryUntilItsGuardEnds)
{
    TArchiveSerializer writer(0, "A");
    EXPECT_TRUE(writer.scope().isEmpty());
    {
        const TArchiveScopeGuard outer = PushArchiveScope(writer, TAny(QString("folder")));
        ASSERT_NE(writer.scope().get<QString>(), nullptr);
        EXPECT_EQ(*writer.scope().get<QString>(), QString("folder"));
        {
            const TArchiveScopeGuard inner = PushArchiveScope(writer, TAny(42));
            EXPECT_EQ(*writer.scope().get<int>(), 42);
        }
        EXPECT_EQ(*writer.scope().get<QString>(), QString("folder"));
    }
    EXPECT_TRUE(writer.scope().isEmpty());
    EXPECT_EQ(writer.scopeStack().size(), 1u);
}

} // namespace

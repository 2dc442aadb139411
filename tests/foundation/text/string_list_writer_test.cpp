#include "foundation/text/string_list_writer.h"

#include <QtCore/QDebug>

#include <gtest/gtest.h>

namespace {

TEST(StringListWriterTest, EachWriteIsOneLineWithoutItsLineEnding)
{
    const struct
    {
        QByteArray written;
        QStringList lines;
    } cases[] = {
        {"abc\n", {"abc"}},
        {"\n\n", {}},
        {"\r\n", {}},
        {"abc", {"abc"}},
        {"Abc XYZ_[@]\\^ \r\n", {"Abc XYZ_[@]\\^ "}}, // letters and signs at the end stay
        {"two\nparts\n", {"two\nparts"}},
        {"Zo\xC3\xAB \xE9\x9F\xB3\n", {QString::fromUtf8("Zo\xC3\xAB \xE9\x9F\xB3")}},
    };
    for (const auto& c : cases) {
        TStringListWriter writer(10);
        EXPECT_EQ(writer.write(c.written), c.written.size());
        EXPECT_EQ(writer.lines, c.lines) << c.written.constData();
    }
}

TEST(StringListWriterTest, OpenForAppendingAndNotReadable)
{
    TStringListWriter writer(25);
    EXPECT_TRUE(writer.isOpen());
    EXPECT_TRUE(writer.isWritable());
    EXPECT_FALSE(writer.isReadable());
    EXPECT_EQ(writer.write(QByteArray()), 0);
    EXPECT_TRUE(writer.lines.isEmpty());
    char buffer[4];
    EXPECT_EQ(writer.read(buffer, 4), -1);
}

TEST(StringListWriterTest, CollectsADebugStreamReport)
{
    // One line per statement; the space after the last item stays.
    TStringListWriter writer(10);
    QDebug(&writer) << "*** SYSTEM INFO ***";
    QDebug(&writer).noquote() << "Cores:" << 8;
    EXPECT_EQ(writer.lines, (QStringList{"*** SYSTEM INFO *** ", "Cores: 8 "}));
}

} // namespace

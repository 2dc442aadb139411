#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/application/gui_utilities.h"

#include <gtest/gtest.h>

namespace {

TEST(GuiUtilities, IntegersAsBytes)
{
    EXPECT_EQ(IntToByteArray(0x01020304), QByteArray("\x01\x02\x03\x04", 4));
    for (const int value : {0, 1, -1, 0x7fffffff, int(0x80000000)})
        EXPECT_EQ(ByteArrayToInt(IntToByteArray(value)), value) << value;
    EXPECT_EQ(ByteArrayToInt(QByteArray("\x01\x02", 2)), 0) << "too short";
    EXPECT_EQ(ReversedByteArray(QByteArray("abc")), QByteArray("cba"));
    EXPECT_EQ(ReversedByteArray(QByteArray()), QByteArray());
}

TEST(GuiUtilities, BlendedColours)
{
    const QColor a(200, 100, 0);
    const QColor b(0, 100, 200);
    EXPECT_EQ(BlendColors(a, b, 1.0f).rgb(), a.rgb());
    EXPECT_EQ(BlendColors(a, b, 0.0f).rgb(), b.rgb());
    const QColor middle = BlendColors(a, b, 0.5f);
    EXPECT_EQ(middle.red(), 100);
    EXPECT_EQ(middle.blue(), 100);
    EXPECT_EQ(BlendColors(QColor(0, 0, 0, 10), b, 1.0f).alpha(), 255) << "always opaque";
}

TEST(GuiUtilities, FileActionTests)
{
    const bool zeroOrTwo[] = {true, false, true, false, false, false, false};
    const bool threeToFive[] = {false, false, false, true, true, true, false};
    for (int action = 0; action < 7; ++action) {
        EXPECT_EQ(IsFileActionZeroOrTwo(action), zeroOrTwo[action]) << action;
        EXPECT_EQ(IsFileActionThreeToFive(action), threeToFive[action]) << action;
    }
}

// A colour survives both archive forms; a missing entry keeps the colour.
TEST(GuiUtilities, ColoursInArchives)
{
    for (const qint32 mode : {0, 1}) {
        SCOPED_TRACE(mode);
        TArchiveSerializer writer(mode, QByteArrayLiteral("Colors"));
        WriteColorSetting(QColor(10, 20, 30, 40), writer, "fg");
        const QByteArray bytes = writer.data();
        TArchiveDeserializer reader(mode, bytes, false, false);
        QColor read(Qt::white);
        EXPECT_TRUE(ReadColorSetting(read, reader, "fg"));
        EXPECT_EQ(read, QColor(10, 20, 30, 40)) << mode;
        QColor kept(Qt::white);
        EXPECT_TRUE(ReadColorSetting(kept, reader, "bg"));
        EXPECT_EQ(kept, QColor(Qt::white)) << mode;
    }
    TArchiveDeserializer damaged(0, QByteArray("\x01\x02garbage", 9), true, false);
    QColor kept(Qt::red);
    EXPECT_TRUE(ReadColorSetting(kept, damaged, "fg"));
    EXPECT_EQ(kept, QColor(Qt::red));
}

TEST(GuiUtilities, RunTimeLibraries)
{
    EXPECT_EQ(LoadRunTimeLibrary(QStringLiteral("/no/such/library.so")), nullptr);
    QLibrary* none = nullptr;
    UnloadRunTimeLibrary(&none);
    UnloadRunTimeLibrary(nullptr);
    QLibrary* library = LoadRunTimeLibrary(QStringLiteral("libz.so.1"));
    if (library) {
        UnloadRunTimeLibrary(&library);
        EXPECT_EQ(library, nullptr);
    }
}

} // namespace

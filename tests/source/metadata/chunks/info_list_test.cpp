#include "source/metadata/chunks/info_list.h"

#include "source/metadata/chunks/chunk_list.h"
#include "tests/source/metadata/riff_bytes.h"

#include <gtest/gtest.h>

// Named: its using-directives stay inside, out of the other sources of a unity batch.
namespace info_list_test {

using namespace RiffBytes;

// One stored entry: id, size (text plus zero, or as given), text, zero, pad.
QByteArray Entry(const char* id, const QByteArray& stored, int64_t size = -1)
{
    const uint64_t declared = size >= 0 ? uint64_t(size) : uint64_t(stored.size() + 1);
    QByteArray entry = QByteArray(id, 4) + Le(declared, 4) + stored + '\0';
    if (declared & 1)
        entry.append('\0');
    return entry;
}

TEST(InfoListTest, EntryLayout)
{
    EXPECT_EQ(MakeInfoList({{"INAM", "Hello"}}), QByteArray("INAM\x06\0\0\0Hello\0", 14));
    EXPECT_EQ(MakeInfoList({{"INAM", "Four"}, {"IART", "abc"}}),
              QByteArray("IART\x04\0\0\0abc\0INAM\x05\0\0\0Four\0\0", 8 + 4 + 8 + 6));
    EXPECT_EQ(MakeInfoList({{"ICMT", "c"}, {"IART", ""}}), Entry("ICMT", "c"));
    EXPECT_EQ(MakeInfoList({{"IART", ""}}), QByteArray());
}

TEST(InfoListTest, TextEncodings)
{
    const QByteArray euroUtf8 = QStringLiteral("1 \u20ac").toUtf8();
    const struct
    {
        const char* name;
        QByteArray stored;
        QByteArray inMemory;
        QByteArray storedAgain;
    } cases[] = {
        {"ASCII", "plain", "plain", "plain"},
        {"invalid UTF-8 is Latin-1", "abc\xE9", "abc\xC3\xA9", "abc\xE9"},
        {"valid UTF-8 without the mark", "caf\xC3\xA9", "caf\xC3\xA9", "caf\xE9"},
        {"beyond Latin-1 behind the mark", "\xEF\xBB\xBF" + euroUtf8, euroUtf8, "\xEF\xBB\xBF" + euroUtf8},
        {"the mark before Latin-1 text", "\xEF\xBB\xBF" "caf\xC3\xA9", "caf\xC3\xA9", "caf\xE9"},
        {"UTF-8 beyond Latin-1 without the mark", euroUtf8, euroUtf8, "\xEF\xBB\xBF" + euroUtf8},
    };
    for (const auto& c : cases) {
        TInfoMap map;
        ParseInfoList(map, Entry("ICMT", c.stored));
        EXPECT_EQ(map.value("ICMT"), c.inMemory) << c.name;
        EXPECT_EQ(MakeInfoList(map), Entry("ICMT", c.storedAgain)) << c.name;
    }
    EXPECT_EQ(EncodeInfoText("\xEF\xBB\xBF" + euroUtf8), "\xEF\xBB\xBF" + euroUtf8); // the mark only once
}

TEST(InfoListTest, ParsingStopsAtDamage)
{
    const QByteArray first = Entry("INAM", "one");
    const struct
    {
        const char* name;
        QByteArray data;
        TInfoMap expected;
    } cases[] = {
        {"a later id replaces an earlier one", Entry("IART", "a") + Entry("IART", "b"), {{"IART", "b"}}},
        {"size 0 drops the rest", first + Entry("ICMT", "", 0) + Entry("IART", "x"), {{"INAM", "one"}}},
        {"negative size", first + QByteArray("IART") + Le(0xFFFFFFF0, 4) + "abc", {{"INAM", "one"}}},
        {"size past the end", first + QByteArray("IART") + Le(100, 4) + "abc", {{"INAM", "one"}}},
        {"a header cut short", first + QByteArray("IAR"), {{"INAM", "one"}}},
        {"text without its zero", QByteArray("INAM") + Le(3, 4) + "abc", {{"INAM", "abc"}}},
        {"text cut at its first zero", QByteArray("INAM") + Le(6, 4) + QByteArray("ab\0cd\0", 6), {{"INAM", "ab"}}},
        {"empty data", {}, {}},
    };
    for (const auto& c : cases) {
        TInfoMap map{{"stale", "entry"}};
        ParseInfoList(map, c.data);
        EXPECT_EQ(map, c.expected) << c.name;
    }
}

TEST(InfoListTest, RoundTripThroughAChunkList)
{
    const TInfoMap written{{"INAM", "Title"}, {"IART", "\xC3\x85sa"}, {"ICMT", "\xE2\x82\xAC 5"}, {"XYZW", "odd"}};
    QByteArray list = MakeChunk("b", "bext");
    SetChunk(MakeInfoList(written), list, "LIST", "INFO");
    TInfoMap read;
    ParseInfoList(read, FindChunk(list, "LIST", "INFO"));
    EXPECT_EQ(read, written);
}

} // namespace info_list_test

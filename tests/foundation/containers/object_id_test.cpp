#include "foundation/containers/object_id.h"

#include "tests/support/fresh_process.h"

#include <QtCore/QDateTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int64_t kMsecsAt2000 = 946684800000LL;

// Draws ids on several threads at once; all must be distinct and, since
// the counter only counts, form one unbroken run.
void ExpectContiguousAcrossThreads(int64_t (*draw)())
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 20000;
    std::vector<std::vector<int64_t>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&drawn, t, draw] {
            drawn[t].reserve(kPerThread);
            for (int i = 0; i < kPerThread; ++i)
                drawn[t].push_back(draw());
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::vector<int64_t> all;
    for (const auto& ids : drawn) {
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        all.insert(all.end(), ids.begin(), ids.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "an id was drawn twice";
    EXPECT_EQ(all.back() - all.front() + 1, int64_t(all.size()));
}

} // namespace

TEST(ObjectIdTest, FirstObjectIdIsMillisecondsSince2000TimesHundredThousand)
{
    ExpectInFreshProcess([]() -> std::string {
        const int64_t before = QDateTime::currentMSecsSinceEpoch();
        const int64_t first = GenerateObjectId();
        const int64_t after = QDateTime::currentMSecsSinceEpoch();
        const int64_t msecs = first / 100000 + kMsecsAt2000;
        if (first % 100000 != 0)
            return "the first id is not a whole millisecond\n";
        if (msecs < before || msecs > after)
            return "the first id does not encode the time of the first call\n";
        return {};
    });
}

TEST(ObjectIdTest, SuccessiveIdsDifferByOne)
{
    const int64_t a = GenerateObjectId();
    const int64_t b = GenerateObjectId();
    EXPECT_EQ(b, a + 1);

    const int64_t u = NewUniqueId();
    EXPECT_EQ(NewUniqueId(), u + 1);
    EXPECT_GE(u, int64_t(1) << 32);
}

TEST(ObjectIdTest, UniqueIdsStartAtTwoToThe32)
{
    // Static initialisers of the program may draw a few ids before main.
    ExpectInFreshProcess([]() -> std::string {
        const int64_t first = NewUniqueId();
        if (first < (int64_t(1) << 32) || first > (int64_t(1) << 32) + 100000)
            return "first unique id " + std::to_string(first) + "\n";
        return {};
    });
}

TEST(ObjectIdTest, CountersAreAtomicAcrossThreads)
{
    ExpectContiguousAcrossThreads(&GenerateObjectId);
    ExpectContiguousAcrossThreads(&NewUniqueId);
}

TEST(ObjectIdTest, ReferenceIdIsNoonOfNewYear2018InLocalTime)
{
    const int64_t id = ReferenceObjectId();
    EXPECT_EQ(id % 100000, 0);
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(id / 100000 + kMsecsAt2000);
    EXPECT_EQ(time.toString(Qt::ISODate), QStringLiteral("2018-01-01T12:00:00"));
    EXPECT_EQ(ReferenceObjectId(), id);
}

TEST(ObjectIdTest, HexTextIsLeastSignificantByteFirst)
{
    const struct
    {
        int64_t id;
        const char* text;
    } cases[] = {
        {0x0123456789ABCDEFLL, "efcdab8967452301"},
        {0, "0000000000000000"},
        {1, "0100000000000000"},
        {-1, "ffffffffffffffff"},
        {int64_t(0x8000000000000000ULL), "0000000000000080"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ObjectIdHex(c.id), QByteArray(c.text)) << c.text;

    for (const QByteArray& text : {ObjectIdHex(), ObjectIdHexString().toLatin1()}) {
        ASSERT_EQ(text.size(), 16);
        for (char ch : text)
            EXPECT_TRUE((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f')) << text.constData();
    }
    EXPECT_NE(ObjectIdHex(), ObjectIdHex());
}

TEST(ObjectIdTest, PopCount64)
{
    const struct
    {
        uint64_t value;
        int count;
    } cases[] = {
        {0, 0}, {~0ULL, 64}, {1, 1}, {0x8000000000000000ULL, 1}, {0xFF, 8},
        {0x5555555555555555ULL, 32}, {0xF0F0F0F0F0F0F0F0ULL, 32}, {0x0123456789ABCDEFULL, 32},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PopCount64(c.value), c.count) << std::hex << c.value;

    std::mt19937_64 random(7);
    for (int i = 0; i < 1000; ++i) {
        const uint64_t value = random();
        EXPECT_EQ(PopCount64(value), __builtin_popcountll(value));
    }
}

TEST(ObjectIdTest, BitLength)
{
    const struct
    {
        uint32_t value;
        int length;
    } cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 2}, {0xFF, 8}, {0x100, 9}, {0xFFFF, 16}, {0x10000, 17},
        {0xFFFFFF, 24}, {0x1000000, 25}, {0x7FFFFFFF, 31}, {0x80000000, 32}, {0xFFFFFFFF, 32},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BitLength(c.value), c.length) << std::hex << c.value;
}

TEST(ObjectIdTest, NthSetBitIndex)
{
    const struct
    {
        uint64_t mask;
        int32_t n;
        int32_t index;
    } cases[] = {
        {0b1011, 0, 0}, {0b1011, 1, 1}, {0b1011, 2, 3}, {0b1011, 3, -1},
        {0, 0, -1}, {0b1011, -1, -1}, {0x8000000000000000ULL, 0, 63},
        {~0ULL, 63, 63}, {~0ULL, 64, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NthSetBitIndex(c.mask, c.n), c.index) << std::hex << c.mask << " n " << std::dec << c.n;
}

TEST(ObjectIdTest, SetBitIndexes)
{
    const struct
    {
        uint64_t mask;
        std::vector<uint8_t> indexes;
    } cases[] = {
        {0b1011, {0, 1, 3}},
        {0, {}},
        {0x8000000000000001ULL, {0, 63}},
    };
    for (const auto& c : cases) {
        uint8_t out[64];
        std::memset(out, 0x55, sizeof out);
        EXPECT_EQ(SetBitIndexes(c.mask, out), int(c.indexes.size()));
        EXPECT_TRUE(std::equal(c.indexes.begin(), c.indexes.end(), out));
        for (size_t i = c.indexes.size(); i < 64; ++i)
            EXPECT_EQ(out[i], 0xFF) << "byte " << i;
    }
    uint8_t out[64];
    EXPECT_EQ(SetBitIndexes(~0ULL, out), 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(out[i], i);
}

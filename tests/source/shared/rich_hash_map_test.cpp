#include "source/shared/rich_hash_map.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Every key in one bucket: look-ups must compare keys, not hashes.
struct TCollidingHash
{
    std::size_t operator()(std::int64_t) const noexcept { return 42; }
};

TEST(RichHashMap, ValueOfPresentAndAbsentKeys)
{
    int document = 0;
    TRichHashMap<std::int64_t, int*> map;
    EXPECT_EQ(map.value(1, nullptr), nullptr);
    map.emplace(1, &document);
    EXPECT_EQ(map.value(1, nullptr), &document);
    EXPECT_EQ(map.value(2, nullptr), nullptr);
    EXPECT_EQ(map.size(), 1u) << "value never inserts";
}

TEST(RichHashMap, AbsentKeyInTheSameBucketGivesTheDefault)
{
    TRichHashMap<std::int64_t, int, TCollidingHash> map;
    map.emplace(1, 10);
    map.emplace(2, 20);
    EXPECT_EQ(map.value(1, -1), 10);
    EXPECT_EQ(map.value(2, -1), 20);
    EXPECT_EQ(map.value(3, -1), -1);
    map.erase(1);
    EXPECT_EQ(map.value(1, -1), -1);
    EXPECT_EQ(map.value(2, -1), 20);
}

TEST(RichHashMap, EmptyMapGivesTheDefault)
{
    const TRichHashMap<std::int64_t, int> map;
    EXPECT_EQ(map.value(0, 7), 7);
}

} // namespace

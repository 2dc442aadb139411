#include "foundation/folders/preset_listing_cache.h"

#include <gtest/gtest.h>

namespace {

class PresetListingCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearPresetListings(); }
    void TearDown() override { ClearPresetListings(); }

    static TPresetListing Listing(const QString& name) { return {{name}, {name + "2"}}; }
    static bool Has(const QString& key, const TPresetListing& expected)
    {
        TPresetListing out;
        return LookupPresetListing(key, out) && out == expected;
    }
};

TEST_F(PresetListingCacheTest, StoreLookupReplace)
{
    TPresetListing out;
    EXPECT_FALSE(LookupPresetListing("/p/Gain", out));
    StorePresetListing("/p/Gain", Listing("a"));
    EXPECT_TRUE(Has("/p/Gain", Listing("a")));
    StorePresetListing("/p/Gain", Listing("b"));
    EXPECT_TRUE(Has("/p/Gain", Listing("b")));
    EXPECT_FALSE(LookupPresetListing("/p/gain", out)); // keys are exact
    StorePresetListing("", Listing("c"));
    EXPECT_FALSE(LookupPresetListing("", out));
}

TEST_F(PresetListingCacheTest, StaleUntilStoredAgain)
{
    StorePresetListing("k", Listing("a"));
    InvalidatePresetListing("k");
    InvalidatePresetListing("k"); // once is enough
    TPresetListing out;
    EXPECT_FALSE(LookupPresetListing("k", out));
    StorePresetListing("k", Listing("b"));
    EXPECT_TRUE(Has("k", Listing("b")));
}

TEST_F(PresetListingCacheTest, InvalidatingAKeyWithoutListingKeepsItOffTheStaleList)
{
    InvalidatePresetListing("none");
    StorePresetListing("none", Listing("a"));
    EXPECT_TRUE(Has("none", Listing("a")));
}

TEST_F(PresetListingCacheTest, ManyKeysStaySorted)
{
    // More than eight entries, inserted out of order.
    for (int i = 20; i > 0; --i)
        StorePresetListing(QString("key%1").arg(i), Listing(QString::number(i)));
    InvalidatePresetListing("key7");
    for (int i = 1; i <= 20; ++i) {
        const QString key = QString("key%1").arg(i);
        EXPECT_EQ(Has(key, Listing(QString::number(i))), i != 7) << i;
    }
    ClearPresetListings();
    TPresetListing out;
    EXPECT_FALSE(LookupPresetListing("key1", out));
}

} // namespace

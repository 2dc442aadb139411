#include "source/metadata/chunks/cart_chunk.h"

#include "source/metadata/chunks/chunk_list.h"
#include "audio_types/sample_pattern.h"

#include <QtCore/QDate>

#include <gtest/gtest.h>

#include <cstring>

namespace {

TCartHeader CartOf(const TChunkMap& map)
{
    TCartHeader header;
    ParseCart(WholeChunkData(map.value("cart")), header);
    return header;
}

QByteArray Usage(const TCartPostTimer& timer)
{
    return QByteArray(timer.usage, 4);
}

struct TNamedPosition
{
    const char* name;
    int64_t position;
};

// A sequence of generic markers, in position order.
TMetaDataSaveInfo WithMarkers(std::initializer_list<TNamedPosition> markers)
{
    TMetaDataSaveInfo info;
    info.markers = TRetainPtr<TMarkerSequence>(new TMarkerSequence());
    for (const TNamedPosition& marker : markers)
        info.markers->insertMarker(new TMarker(QString::fromUtf8(marker.name), {}, marker.position, 0, 0, 0));
    return info;
}

TEST(CartChunkTest, DataLayout)
{
    TCartHeader header;
    MakeDefaultCart(header);
    EXPECT_EQ(QByteArray(header.endDate, 10), "2099-12-31");
    EXPECT_EQ(QByteArray(header.endTime, 8), "23:59:59");
    EXPECT_EQ(QByteArray(header.startDate, 10), QDate::currentDate().toString(u"yyyy-MM-dd").toLatin1());
    EXPECT_TRUE(IsCartEmpty(header));

    EXPECT_EQ(MakeCart(header, "abc").size(), 2052);
    EXPECT_EQ(MakeCart(header, "ab").size(), 2050);
    EXPECT_EQ(GetCartTagText(MakeCart(header, "abc") + QByteArray(4, '\0')), "abc");
    EXPECT_EQ(GetCartTagText(MakeCart(header, {})), "");

    TCartHeader parsed;
    std::memset(&parsed, 0x41, sizeof(parsed));
    EXPECT_FALSE(ParseCart(QByteArray(2047, 'x'), parsed));
    EXPECT_EQ(QByteArray(parsed.endDate, 10), "2099-12-31");
    EXPECT_TRUE(ParseCart(MakeCart(header, "tag"), parsed));
}

TEST(CartChunkTest, EmptyCarts)
{
    TCartHeader header;
    MakeDefaultCart(header);
    WriteFixedBytes("0101", header.version, 4);
    header.levelReference = 32768;
    EXPECT_TRUE(IsCartEmpty(header));
    TCartHeader titled = header;
    WriteFixedBytes("Title", titled.title, 64);
    EXPECT_FALSE(IsCartEmpty(titled));
    TCartHeader timed = header;
    timed.postTimers[7].value = 1;
    EXPECT_FALSE(IsCartEmpty(timed));
    TCartHeader linked = header;
    linked.url[1023] = 'x';
    EXPECT_FALSE(IsCartEmpty(linked));
}

TEST(CartChunkTest, PostTimerNames)
{
    const struct
    {
        const char* name;
        QByteArray usage;
    } cases[] = {
        {"SEGs", "SEGs"}, {"AUDe", "AUDe"}, {"TER", "TER "}, {"MRK1", "MRK1"}, {"EOD9", "EOD9"}, {"Intro", ""},
        {"seg", ""},      {"SEGx", ""},     {"SE", ""},      {"MRK12", ""},  {"INT\u00e9", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PostTimerUsage(QString::fromUtf8(c.name)), c.usage) << c.name;
    EXPECT_EQ(PostTimerUsage(QString::fromUtf8("OUT\0", 4)), QByteArray("OUT\0", 4));
}

TEST(CartChunkTest, LevelReferenceFollowsTheSampleFormat)
{
    const struct
    {
        int32_t word;
        int32_t reference;
    } cases[] = {
        {kFormatInt16, 32768}, {kFormatInt24, 8388608}, {kFormatFloat32, 8388608},
        {kFormatFloat64, 8388608}, {kFormatUInt8, 12345}, {kFormatInt32, 12345},
    };
    TCartHeader stored;
    MakeDefaultCart(stored);
    stored.levelReference = 12345;
    for (const auto& c : cases) {
        TChunkMap map{{"cart", MakeChunk(MakeCart(stored, "tag"), "cart")}};
        UpdateCartForSave(map, TMetaDataSaveInfo(), TSamplePattern(c.word, 2, 48000), TMetaDataProcessOptions());
        EXPECT_EQ(CartOf(map).levelReference, c.reference) << c.word;
        EXPECT_EQ(GetCartTagText(WholeChunkData(map.value("cart"))), "tag");
    }
}

TEST(CartChunkTest, MarkersBecomePostTimers)
{
    TCartHeader stored;
    MakeDefaultCart(stored);
    for (int i = 0; i < 8; ++i) {
        std::memcpy(stored.postTimers[i].usage, "OLD", 4);
        stored.postTimers[i].value = uint32_t(100 + i);
    }
    const QByteArray storedChunk = MakeChunk(MakeCart(stored, {}), "cart");
    const TSamplePattern pattern(kFormatInt16, 2, 48000);

    {
        TChunkMap map{{"cart", storedChunk}};
        UpdateCartForSave(map,
                          WithMarkers({{"SEGs", 10}, {"AUDe", 20}, {"TER", 30}, {"MRK1", 40}, {"Intro", 50},
                                       {"SEC1", 0x100000000LL}}),
                          pattern, TMetaDataProcessOptions());
        const TCartHeader header = CartOf(map);
        EXPECT_EQ(Usage(header.postTimers[0]), "SEGs");
        EXPECT_EQ(header.postTimers[0].value, 10u);
        EXPECT_EQ(Usage(header.postTimers[1]), "AUDe");
        EXPECT_EQ(Usage(header.postTimers[2]), "TER ");
        EXPECT_EQ(Usage(header.postTimers[3]), "MRK1");
        EXPECT_EQ(header.postTimers[3].value, 40u);
        EXPECT_EQ(QByteArray(header.postTimers[4].usage, 3), "OLD"); // Intro and the 33-bit position passed over
        EXPECT_EQ(header.postTimers[4].value, 104u);
    }
    {
        TChunkMap map{{"cart", storedChunk}};
        UpdateCartForSave(map, WithMarkers({{"MRK1", 1}, {"MRK2", 2}}), pattern, TMetaDataProcessOptions());
        const TCartHeader header = CartOf(map);
        EXPECT_EQ(Usage(header.postTimers[1]), "MRK2");
        for (int i = 2; i < 8; ++i)
            EXPECT_EQ(header.postTimers[i].value, uint32_t(100 + i)) << i;
    }
    {
        TMetaDataSaveInfo info = WithMarkers({});
        for (int i = 0; i < 10; ++i)
            info.markers->insertMarker(new TMarker(QStringLiteral("MRK%1").arg(i), {}, i, 0, 0, 0));
        TChunkMap map{{"cart", storedChunk}};
        UpdateCartForSave(map, info, pattern, TMetaDataProcessOptions());
        EXPECT_EQ(Usage(CartOf(map).postTimers[7]), "MRK7");
    }
    {
        TMetaDataProcessOptions noMarkers;
        noMarkers.flags[kOptionCartMarkers] = false;
        TChunkMap map{{"cart", storedChunk}};
        UpdateCartForSave(map, WithMarkers({{"MRK1", 1}}), pattern, noMarkers);
        EXPECT_EQ(CartOf(map).postTimers[0].value, 100u);
    }
    {
        TChunkMap map{{"bext", "x"}};
        UpdateCartForSave(map, WithMarkers({{"MRK1", 1}}), pattern, TMetaDataProcessOptions());
        EXPECT_FALSE(map.contains("cart"));
    }
    {
        // Short cart data is replaced by a rebuilt default header.
        TChunkMap map{{"cart", MakeChunk("short", "cart")}};
        UpdateCartForSave(map, WithMarkers({{"SEG", 5}}), pattern, TMetaDataProcessOptions());
        const QByteArray data = WholeChunkData(map.value("cart"));
        EXPECT_EQ(data.size(), 2048);
        EXPECT_EQ(Usage(CartOf(map).postTimers[0]), "SEG ");
    }
}

} // namespace

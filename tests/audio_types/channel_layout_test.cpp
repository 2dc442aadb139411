#include "audio_types/channel_layout.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_key.h"
#include "foundation/archives/archive_serializer.h"
#include "tests/audio_types/layout_test_support.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

inline void PrintTo(const TChannelLayout& layout, std::ostream* os)
{
    *os << "{mask 0x" << std::hex << layout.channelMask << std::dec << ", count " << layout.channelCount << ", layout "
        << layout.layout << '}';
}

namespace {

constexpr uint64_t kAll = ~uint64_t(0);

class ChannelLayoutTest : public LayoutTest
{
};

TChannelLayout MakeLayout(uint64_t mask, int32_t count, int32_t code)
{
    TChannelLayout layout = TChannelLayout::unspecified(0);
    layout.channelMask = mask;
    layout.channelCount = count;
    layout.layout = code;
    return layout;
}

struct TBuildCase
{
    const char* what;
    std::function<TChannelLayout()> build;
    uint64_t mask;
    int32_t count;
    int32_t code;
};

TEST_F(ChannelLayoutTest, Construction)
{
    const TBuildCase cases[] = {
        {"count 1", [] { return TChannelLayout(1); }, 0x1, 1, kLayoutMono},
        {"count 2", [] { return TChannelLayout(2); }, 0x3, 2, kLayoutStereo},
        {"count 6 stays unspecified", [] { return TChannelLayout(6); }, 0x3F, 6, kLayoutUnspecified},
        {"count 2 of mask 1", [] { return TChannelLayout(2, 0x1); }, 0x1, 2, kLayoutMono},
        {"count 6 of mask 3", [] { return TChannelLayout(6, 0x3); }, 0x3, 6, kLayoutStereo},
        {"count -1, no mask", [] { return TChannelLayout(-1, 0); }, 0, 0, kLayoutNone},
        {"count -1 counts the mask", [] { return TChannelLayout(-1, 0xB); }, 0xB, 3, kLayoutUnspecified},
        {"count 0", [] { return TChannelLayout(0); }, 0, 0, kLayoutNone},
        {"count 64", [] { return TChannelLayout(64); }, kAll, 64, kLayoutUnspecified},
        {"count above 64", [] { return TChannelLayout(100); }, kAll, 100, kLayoutUnspecified},
        {"from mask", [] { return TChannelLayout::fromChannelMask(0x3); }, 0x3, 2, kLayoutStereo},
        {"unspecified", [] { return TChannelLayout::unspecified(0x3); }, 0x3, 2, kLayoutUnspecified},
        {"code 5.1", [] { return TChannelLayout(kLayout5_1); }, 0x3F, 6, kLayout5_1},
        {"code 1OA", [] { return TChannelLayout(kLayoutAmbisonics1); }, 0xF, 4, kLayoutAmbisonics1},
        {"code unspecified", [] { return TChannelLayout(kLayoutUnspecified); }, 0, 0, kLayoutNone},
        {"code any", [] { return TChannelLayout(kLayoutAny); }, 0, 64, kLayoutAny},
        {"unregistered code", [] { return TChannelLayout(kLayout6_1Cine); }, 0, 0, kLayoutNone},
        {"map 5.1", [] { return TChannelLayout(Map({0, 1, 2, 3, 5, 6})); }, 0x3F, 6, kLayout5_1},
        {"map 1OA", [] { return TChannelLayout(Map({98, 99, 100, 101})); }, 0xF, 4, kLayoutAmbisonics1},
        {"map of no layout", [] { return TChannelLayout(Map({1, 0})); }, 0x3, 2, kLayoutUnspecified},
        {"empty map", [] { return TChannelLayout(EmptySpeakerMap()); }, 0, 0, kLayoutUnspecified},
    };
    for (const TBuildCase& c : cases)
        EXPECT_EQ(c.build(), MakeLayout(c.mask, c.count, c.code)) << c.what;
}

TEST_F(ChannelLayoutTest, ChangesKeepTheCodeConsistent)
{
    const TBuildCase cases[] = {
        {"count 6 on 5.1", [] { TChannelLayout l(kLayout5_1); l.setChannelCount(6, true); return l; }, 0x3F, 6,
         kLayout5_1},
        {"count 8 on 5.1", [] { TChannelLayout l(kLayout5_1); l.setChannelCount(8, true); return l; }, 0xFF, 8,
         kLayoutNone},
        {"count 4 without surround preference",
         [] { TChannelLayout l(kLayoutStereo); l.setChannelCount(4, false); return l; }, 0xF, 4, 3003},
        {"count 4 with surround preference",
         [] { TChannelLayout l(kLayoutStereo); l.setChannelCount(4, true); return l; }, 0xF, 4, kLayoutQuadro},
        {"count 0", [] { TChannelLayout l(kLayout5_1); l.setChannelCount(0, true); return l; }, 0, 0, kLayoutNone},
        {"mask 1 on stereo", [] { TChannelLayout l(kLayoutStereo); l.setChannelMask(0x1, true); return l; }, 0x1, 1,
         kLayoutMono},
        {"mask without update", [] { TChannelLayout l(kLayoutStereo); l.setChannelMask(0x1, false); return l; }, 0x1,
         1, kLayoutStereo},
        {"mask 3 on 5.1 of 6 channels", [] { TChannelLayout l = MakeLayout(0x3, 6, kLayout5_1); l.updateLayout(true); return l; },
         0x3, 6, kLayout5_1},
        {"code unspecified keeps the channels",
         [] { TChannelLayout l(kLayout5_1); l.setLayoutCode(kLayoutUnspecified); return l; }, 0x3F, 6,
         kLayoutUnspecified},
        {"layout unspecified drops the channels",
         [] { TChannelLayout l(kLayout5_1); l.setLayout(kLayoutUnspecified); return l; }, 0, 0, kLayoutNone},
        {"code any", [] { TChannelLayout l(kLayout5_1); l.setLayoutCode(kLayoutAny); return l; }, 0, 64, kLayoutAny},
        {"layout any", [] { TChannelLayout l(kLayout5_1); l.setLayout(kLayoutAny); return l; }, 0, 64, kLayoutAny},
        {"code LRS", [] { TChannelLayout l(2); l.setLayoutCode(kLayoutLrs); return l; }, 0x7, 3, kLayoutLrs},
        {"unregistered code", [] { TChannelLayout l(2); l.setLayoutCode(kLayout7_1); return l; }, 0, 0, kLayoutNone},
        {"layout Mono 4x", [] { TChannelLayout l(2); l.setLayout(3003); return l; }, 0xF, 4, 3003},
    };
    for (const TBuildCase& c : cases)
        EXPECT_EQ(c.build(), MakeLayout(c.mask, c.count, c.code)) << c.what;
}

TEST_F(ChannelLayoutTest, SelectionsAndMatches)
{
    const TChannelLayout surround(kLayout5_1);
    EXPECT_EQ(surround.selectedMask(0), 0x3Fu);
    EXPECT_EQ(surround.selectedMask(kAll), 0x3Fu);
    EXPECT_EQ(surround.selectedMask(0x5), 0x5u);
    EXPECT_EQ(surround.selectedMask(0x40), 0u);
    EXPECT_EQ(surround.selectedChannelCount(0x7), 3);
    EXPECT_EQ(surround.selectedChannelCount(0), 6);

    const struct
    {
        TChannelLayout layout;
        int32_t match;
    } cases[] = {
        {MakeLayout(0x3F, 6, kLayoutUnspecified), 3},
        {MakeLayout(0x3F, 6, kLayout6_1Cine), 0},
        {MakeLayout(0x7, 6, kLayout5_1), 2},
        {MakeLayout(0x3F, 6, kLayout5_1), 1},
        {MakeLayout(0x7F, 7, kLayout5_1), 0},
        {MakeLayout(0, 64, kLayoutAny), 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.layout.layoutMatch(), c.match) << ::testing::PrintToString(c.layout);
}

TEST_F(ChannelLayoutTest, SpeakerMapsOfTheChannelsInUse)
{
    const TChannelLayout surround(kLayout5_1);
    EXPECT_EQ(surround.speakerMap().get(), GetSpeakerMap(kLayout5_1).get());
    EXPECT_EQ(surround.layoutSpeakerMap().get(), GetSpeakerMap(kLayout5_1).get());
    EXPECT_EQ(Ids(*MakeLayout(0x30, 6, kLayout5_1).speakerMap()), (std::vector<int>{5, 6}));
    EXPECT_EQ(Ids(*MakeLayout(0x3E, 5, kLayout5_1).speakerMap()), (std::vector<int>{1, 2, 3, 5, 6}));
    EXPECT_EQ(TChannelLayout(kLayoutAny).speakerMap().get(), GetSpeakerMap(kLayoutAny).get());
    EXPECT_EQ(MakeLayout(0x3, 2, kLayout7_1).speakerMap().get(), EmptySpeakerMap().get());
    EXPECT_EQ(MakeLayout(0x3, 2, kLayoutUnspecified).layoutSpeakerMap().get(), EmptySpeakerMap().get());
}

TEST_F(ChannelLayoutTest, LayoutOfASpeakerMapPrefersSurroundThenAmbisonics)
{
    const struct
    {
        std::vector<int> speakers;
        int32_t code;
    } cases[] = {
        {{98, 99, 100, 101}, kLayoutAmbisonics1}, // also Mono 4x
        {{0, 1}, kLayoutStereo},
        {{33}, kLayoutMono},
        {{98}, kLayoutMultiMono1},
        {{34, 35, 36, 37}, kLayoutMultiStereo2},
        {{0, 1, 2, 3, 5, 6}, kLayout5_1},
        {{5, 6}, kLayoutNone},
        {{}, kLayoutNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LayoutFromSpeakerMap(*Map(c.speakers)), c.code) << c.speakers.size();
}

TEST_F(ChannelLayoutTest, RoundTripsThroughBothArchiveForms)
{
    const TChannelLayout layouts[] = {
        TChannelLayout(kLayout5_1), TChannelLayout(1), TChannelLayout(6), TChannelLayout(2, 0x1),
        TChannelLayout(kLayoutAny), TChannelLayout(0), TChannelLayout(64), MakeLayout(0x30, 6, kLayout5_1),
    };
    for (int mode : {0, 1}) {
        TArchiveSerializer writer(mode, "Layouts");
        for (int i = 0; i < int(std::size(layouts)); ++i)
            layouts[i].writeTo(writer, TArchiveKey("lt", i + 1));
        const QByteArray data = writer.data();

        TArchiveDeserializer reader(mode, data, false, true);
        for (int i = 0; i < int(std::size(layouts)); ++i) {
            TChannelLayout read(3);
            EXPECT_TRUE(read.readFrom(reader, TArchiveKey("lt", i + 1))) << mode << " " << i;
            EXPECT_EQ(read, layouts[i]) << mode << " " << i;
        }
        TChannelLayout untouched(kLayoutQuadro);
        EXPECT_FALSE(untouched.readFrom(reader, "none"));
        EXPECT_EQ(untouched, TChannelLayout(kLayoutQuadro));
    }
}

// A section "ch" written field by field, as older versions did.
QByteArray OldRecord(int mode, const std::function<void(TArchiveSerializer&)>& fields)
{
    TArchiveSerializer writer(mode, "Old");
    {
        TArchiveWriteSection section(writer, "ch");
        fields(writer);
    }
    return writer.data();
}

TEST_F(ChannelLayoutTest, ReadsOlderRecords)
{
    const struct
    {
        const char* what;
        std::function<void(TArchiveSerializer&)> fields;
        TChannelLayout expected;
    } cases[] = {
        {"no known field: two channels", [](TArchiveSerializer& w) { w.writeInt(7, "xyz"); },
         MakeLayout(0x3, 2, kLayoutStereo)},
        {"typ 12 is 5.1",
         [](TArchiveSerializer& w) {
             w.writeInt(6, "ch");
             w.writeUInt64(0x3F, "msk");
             w.writeInt(12, "typ");
         },
         MakeLayout(0x3F, 6, kLayout5_1)},
        {"typ without mask",
         [](TArchiveSerializer& w) {
             w.writeInt(4, "ch");
             w.writeInt(3, "typ");
         },
         MakeLayout(0xF, 4, kLayoutQuadro)},
        {"typ 10000 of four channels: eight-channel pairs, then the default",
         [](TArchiveSerializer& w) {
             w.writeInt(4, "ch");
             w.writeInt(10000, "typ");
         },
         MakeLayout(0xF, 4, kLayoutQuadro)},
        {"typ out of range",
         [](TArchiveSerializer& w) {
             w.writeInt(6, "ch");
             w.writeInt(21, "typ");
         },
         MakeLayout(0x3F, 6, kLayout5_1)},
        {"cla 0 overrides the code",
         [](TArchiveSerializer& w) {
             w.writeInt(6, "ch");
             w.writeInt(kLayout5_1, "lay");
             w.writeInt(0, "cla");
         },
         MakeLayout(0x3F, 6, kLayoutUnspecified)},
        {"cla 1 keeps it",
         [](TArchiveSerializer& w) {
             w.writeInt(6, "ch");
             w.writeInt(kLayout5_1, "lay");
             w.writeInt(1, "cla");
         },
         MakeLayout(0x3F, 6, kLayout5_1)},
        {"lay wins over typ",
         [](TArchiveSerializer& w) {
             w.writeInt(6, "ch");
             w.writeInt(kLayout6_0Music, "lay");
             w.writeInt(12, "typ");
         },
         MakeLayout(0x3F, 6, kLayout6_0Music)},
        {"a negative count counts the mask",
         [](TArchiveSerializer& w) {
             w.writeInt(-3, "ch");
             w.writeUInt64(0x7, "msk");
         },
         MakeLayout(0x7, 3, kLayoutLrs)},
    };
    for (int mode : {0, 1}) {
        for (const auto& c : cases) {
            const QByteArray data = OldRecord(mode, c.fields);
            TArchiveDeserializer reader(mode, data, false, true);
            TChannelLayout read(kLayoutQuadro);
            EXPECT_TRUE(read.readFrom(reader, "ch")) << c.what;
            EXPECT_EQ(read, c.expected) << mode << " " << c.what;
        }
    }
}

TEST_F(ChannelLayoutTest, DamagedArchivesLeaveTheValueUnchanged)
{
    TLogCapture quiet;
    TArchiveSerializer writer(0, "Layouts");
    TChannelLayout(kLayout5_1).writeTo(writer, "ch");
    const QByteArray data = writer.data();
    const TChannelLayout before(kLayoutQuadro);
    for (qsizetype n = 0; n < data.size(); ++n) {
        TArchiveDeserializer reader(0, data.left(n), false, false);
        TChannelLayout read = before;
        EXPECT_FALSE(read.readFrom(reader, "ch")) << n;
        EXPECT_EQ(read, before) << n;
    }
    QByteArray garbage = data;
    for (qsizetype i = 16; i < garbage.size(); ++i)
        garbage[i] = char(0xA5 ^ i);
    TArchiveDeserializer reader(0, garbage, false, false);
    TChannelLayout read = before;
    EXPECT_FALSE(read.readFrom(reader, "ch"));
    EXPECT_EQ(read, before);
}

} // namespace

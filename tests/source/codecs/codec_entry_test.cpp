#include "source/codecs/builtin_entries.h"
#include "source/codecs/codec_entry.h"
#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_format_registry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class CodecEntryTest : public ::testing::Test
{
protected:
    void TearDown() override { DeleteFileFormatEntries(); }
};

// getFlags answers every bit; the record decides which of them count.
uint32_t AnswerAll(const TFIO_FileProperties*)
{
    return 0xFFFFFFFF;
}

TEST_F(CodecEntryTest, FlagsForAConcreteFormatComeFromGetFlagsOnlyForTheirBits)
{
    TFileFormatEntry entry;
    entry.info.flags = 0; // every bit the answer does not supply stays off
    entry.info.capabilityQuery = &AnswerAll;
    TFIO_FileProperties withDepth;
    withDepth.bitsPerSample = 16;
    TFIO_FileProperties withoutDepth;

    const struct
    {
        const TFIO_FileProperties* properties;
        uint32_t expected;
    } cases[] = {
        // No record: the flags alone.
        {nullptr, 0},
        // Bits 3, 5, 6 and 8 from getFlags; bit 7 only with a bit depth.
        {&withDepth, 0x8 | 0x20 | 0x40 | 0x100 | 0x80},
        {&withoutDepth, 0x8 | 0x20 | 0x40 | 0x100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EntryFlags(entry, c.properties).toInt(), c.expected) << (c.properties ? c.properties->bitsPerSample : -1);

    // Reading, writing, reading by path and hiding always come from flags.
    entry.info.flags = 0x1 | 0x2 | 0x4 | 0x4000 | 0x80;
    entry.info.capabilityQuery = [](const TFIO_FileProperties*) -> uint32_t { return 0; };
    EXPECT_EQ(EntryFlags(entry, &withDepth).toInt(), 0x1u | 0x2 | 0x4 | 0x4000);
    EXPECT_EQ(EntryFlags(entry, &withoutDepth).toInt(), 0x1u | 0x2 | 0x4 | 0x4000 | 0x80);
    EXPECT_TRUE(FIO_CanRead(entry));
    EXPECT_TRUE(FIO_ReadsByPath(entry));
    EXPECT_FALSE(FIO_Lossless(entry, &withDepth));
    EXPECT_TRUE(FIO_Lossless(entry, &withoutDepth));
}

TEST_F(CodecEntryTest, PcmBitDepthIsAskedWithARecordOfThatDepth)
{
    TFileFormatEntry entry;
    entry.info.capabilityQuery = [](const TFIO_FileProperties* properties) -> uint32_t {
        return properties->bitsPerSample == 24 ? uint32_t(kFioReadInPlace) : 0u;
    };
    EXPECT_TRUE(FIO_PcmBitDepth(entry, 24));
    EXPECT_FALSE(FIO_PcmBitDepth(entry, 16));
}

TEST_F(CodecEntryTest, SampleFormatsAnswerOnlyTheKnownDepths)
{
    TFileFormatEntry entry;
    entry.info.bitDepthMask = 0x2B; // 8, 16, 24 and float in bit 5
    const struct
    {
        int32_t depth;
        bool writes;
    } cases[] = {{8, true}, {16, true}, {20, false}, {24, true}, {32, false}, {-32, true}, {-64, false}, {12, false}};
    for (const auto& c : cases)
        EXPECT_EQ(EntryWritesSampleFormat(entry, c.depth), c.writes) << c.depth;
}

TEST_F(CodecEntryTest, OwnHandlesAreToldByTheirFirstEightBytes)
{
    const TOwnHandle own;
    const uint64_t other = 0x1234567890123457ull;
    unsigned char shifted[16] = {};
    std::memcpy(shifted + 1, &kOwnHandleTag, 8); // the tag, but not at the start
    EXPECT_TRUE(IsOwnHandle(&own));
    EXPECT_FALSE(IsOwnHandle(&other));
    EXPECT_FALSE(IsOwnHandle(shifted));
    EXPECT_FALSE(IsOwnHandle(nullptr));
}

int g_walkCalls = 0;
FIO_THostInfo g_keptHost;

// The Windows Media entry's shape: two formats, indexes 0 and 1.
int32_t TwoFormats(int32_t index, const FIO_THostInfo* host, TFIO_PluginInfo* info)
{
    ++g_walkCalls;
    KeepHostInfo(g_keptHost, host);
    const TBuiltInEntryDescription* row = nullptr;
    for (const TBuiltInEntryDescription& candidate : BuiltInEntryDescriptions()) {
        if (candidate.order == 6 && candidate.index == index)
            row = &candidate;
    }
    if (!row)
        return 0;
    FillEntryDescription(*info, *row);
    return 1;
}

TEST_F(CodecEntryTest, TheWalkRegistersEveryIndexUntilTheEntryAnswersNothing)
{
    g_walkCalls = 0;
    std::vector<TFileFormatEntry*> entries;
    TFileFormatEntry* first = RegisterFileFormatEntries(&TwoFormats, &entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(first, entries[0]);
    EXPECT_EQ(g_walkCalls, 3); // index 2 answered 0 and ended the walk
    EXPECT_EQ(FileFormatEntries().size(), 2u);
    EXPECT_EQ(entries[0]->readFilter,
              QStringLiteral("{wma}Windows Media Audio (WMA) (*.wma;*.asf)|*.wma;*.asf"));
    EXPECT_EQ(entries[1]->readFilter,
              QStringLiteral("{wmv}Windows Media Video - Audio Track (*.wmv)|*.wmv"));
    // The entry kept the whole host record.
    EXPECT_EQ(g_keptHost.value3, 556);
    EXPECT_NE(g_keptHost.allocate, nullptr);
    EXPECT_NE(g_keptHost.release, nullptr);
}

TEST_F(CodecEntryTest, AnEntryThatAnswersNothingRegistersNothing)
{
    EXPECT_EQ(RegisterFileFormatEntries([](int32_t, const FIO_THostInfo*, TFIO_PluginInfo*) -> int32_t { return 0; }),
              nullptr);
    EXPECT_TRUE(FileFormatEntries().empty());
}

TEST_F(CodecEntryTest, FilterTextsOfTheDescriptions)
{
    const struct
    {
        int32_t formatId;
        const char* readComment;
        const char* open;
        const char* save;
    } cases[] = {
        {29, "", "{alac}Apple Lossless Audio Codec (ALAC) (*.m4a;*.m4p;*.alac)|*.m4a;*.m4p;*.alac",
         "{alac}Apple Lossless Audio Codec (ALAC) (*.m4a;*.m4p;*.alac)|*.m4a;*.m4p;*.alac"},
        {32, "", "{caf}Core Audio Format (*.caf)|*.caf", nullptr},
        // A comment follows the description after one blank.
        {13, "(read only)", "{brv}Brevane (BRV) (read only) (*.brv)|*.brv", "{brv}Brevane (BRV) (*.brv)|*.brv"},
    };
    for (const auto& c : cases) {
        const TBuiltInEntryDescription* row = FindBuiltInEntryDescription(c.formatId);
        ASSERT_NE(row, nullptr) << c.formatId;
        TFileFormatEntry entry;
        FillEntryDescription(entry.info, *row);
        entry.info.readDescriptionExtra = QString::fromUtf8(c.readComment);
        entry.buildFilters();
        EXPECT_EQ(entry.readFilter, QString::fromUtf8(c.open));
        if (c.save)
            EXPECT_EQ(entry.writeFilter, QString::fromUtf8(c.save));
        else
            EXPECT_TRUE(entry.info.writeSuffixes.isEmpty()); // Core Audio Format writes nothing
    }
}

TEST_F(CodecEntryTest, SeparatorsLeaveNoEmptyPatterns)
{
    TFileFormatEntry entry;
    entry.info.key = "x";
    entry.info.name = QStringLiteral("X");
    entry.info.readSuffixes = QStringLiteral("a||b;;c|");
    entry.buildFilters();
    EXPECT_EQ(entry.readFilter, QStringLiteral("{x}X (*.a;*.b;*.c)|*.a;*.b;*.c"));
}

// Both ADPCM formats are named "adpcm": the name finds the first registered.
int32_t MicrosoftAdpcm(int32_t index, const FIO_THostInfo*, TFIO_PluginInfo* info)
{
    if (index != 0)
        return 0;
    FillEntryDescription(*info, *FindBuiltInEntryDescription(18));
    return 1;
}

int32_t DialogicVox(int32_t index, const FIO_THostInfo*, TFIO_PluginInfo* info)
{
    if (index != 0)
        return 0;
    FillEntryDescription(*info, *FindBuiltInEntryDescription(20));
    return 1;
}

TEST_F(CodecEntryTest, LookUpByNameIsExactAndFindsTheFirstRegistered)
{
    RegisterFileFormatEntries(&MicrosoftAdpcm);
    RegisterFileFormatEntries(&DialogicVox);
    ASSERT_NE(FindFileFormatEntryByName("adpcm"), nullptr);
    EXPECT_EQ(FindFileFormatEntryByName("adpcm")->info.typeId, 18);
    EXPECT_EQ(FindFileFormatEntryByName("ADPCM"), nullptr);
    EXPECT_EQ(FindFileFormatEntryByName("adpc"), nullptr);
    EXPECT_EQ(FindFileFormatEntryByName(nullptr), nullptr);
}

} // namespace

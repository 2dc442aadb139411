#include "audio_types/sample_format_text.h"

#include "audio_types/byte_string_edit.h"
#include "audio_types/sample_pattern.h"
#include "source/shared/string_edit.h"
#include "tests/audio_types/layout_test_support.h"
#include "tests/support/fresh_process.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SampleFormatTextTest : public LayoutTest
{
};

TEST_F(SampleFormatTextTest, DescriptionsOfPatterns)
{
    const struct
    {
        int32_t word;
        int32_t channels;
        const char* full;
        const char* abbreviated;
    } cases[] = {
        {0x2140, 1, "ulaw", "ulaw"},
        {0x2180, 1, "alaw", "alaw"},
        {0x2140, 2, "Stereo 8 bit", "Stereo 8 bit"},
        {0x2180, 3, "3 ch 8 bit", "3 ch 8 bit"},
        {0x2104, 1, "Mono 8 bit", "Mono 8 bit"},
        {0x4105, 2, "Stereo 16 bit", "Stereo 16 bit"}, // 12 bits
        {0x8105, 1, "Mono 16 bit", "Mono 16 bit"},
        {0x10205, 1, "Mono 20 bit", "Mono 20 bit"},
        {0x20105, 2, "Stereo 24 bit", "Stereo 24 bit"},
        {0x20505, 6, "6 ch 24 bit", "6 ch 24 bit"},
        {0x40105, 1, "Mono 32 bit", "Mono 32 bit"},
        {0x40106, 2, "Stereo 32 bit", "Stereo 32 bit"},
        {0x40111, 1, "Mono 32 bit float", "Mono 32 bit F"},
        {0x40112, 2, "Stereo 32 bit float", "Stereo 32 bit F"},
        {0x40111, 6, "6 ch 32 bit float", "6 ch 32 bit F"},
        {0x80111, 1, "Mono 64 bit float", "Mono 64 bit F"},
        {0x80112, 2, "Stereo 64 bit float", "Stereo 64 bit F"},
        {0x80111, 8, "8 ch 64 bit float", "8 ch 64 bit F"},
        {0x8105, 0, "0 ch 16 bit", "0 ch 16 bit"},
        {-2, 1, "Mono 16 bit", "Mono 16 bit"},
    };
    for (const auto& c : cases) {
        const TSamplePattern pattern(c.word, c.channels, 44100);
        EXPECT_EQ(pattern.description(false), QString::fromUtf8(c.full)) << std::hex << c.word << " " << c.channels;
        EXPECT_EQ(pattern.description(true), QString::fromUtf8(c.abbreviated)) << std::hex << c.word << " " << c.channels;
    }
}

TEST_F(SampleFormatTextTest, SummariesOfPatterns)
{
    const struct
    {
        int32_t word;
        int32_t channels;
        int32_t rate;
        const char* summary;
    } cases[] = {
        {0x20105, 2, 44100, "Stereo, 24 bit, 44.1 kHz"},
        {0x8105, 1, 48000, "Mono, 16 bit, 48 kHz"},
        {0x40111, 6, 96000, "Stereo, 32 bit float, 96 kHz"}, // every count but 1 reads Stereo
        {0x40105, 2, 22050, "Stereo, 32 bit, 22.05 kHz"},
        {0x80112, 1, 8000, "Mono, 64 bit float, 8 kHz"},
        {0x2108, 2, 11025, "Stereo, 8 bit, 11.025 kHz"},
        {0x10206, 2, 192000, "Stereo, 20 bit, 192 kHz"},
        {0x4105, 2, 44100, "Stereo, 16 bit, 44.1 kHz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSamplePattern(c.word, c.channels, c.rate).summary(), QString::fromUtf8(c.summary)) << c.summary;
}

TEST_F(SampleFormatTextTest, SampleRateTexts)
{
    const struct
    {
        int32_t rate;
        const char* kilohertz;
        const char* hertz;
    } cases[] = {
        {44100, "44.1 kHz", "44 100 Hz"},   {22050, "22.05 kHz", "22 050 Hz"},   {11025, "11.025 kHz", "11 025 Hz"},
        {48000, "48 kHz", "48 000 Hz"},     {176400, "176.4 kHz", "176 400 Hz"}, {44000, "44 kHz", "44 000 Hz"},
        {44010, "44.01 kHz", "44 010 Hz"},  {100000, "100 kHz", "100 000 Hz"},  {8000, "8 kHz", "8 000 Hz"},
        {192000, "192 kHz", "192 000 Hz"},  {800, "0.8 kHz", "800 Hz"},         {1234, "1.234 kHz", "1 234 Hz"},
        {0, "0 kHz", "0 Hz"},               {100050, "100.05 kHz", "100 050 Hz"},
    };
    for (const auto& c : cases) {
        TSamplePattern pattern = kDefaultSamplePattern;
        pattern.sampleRate = c.rate;
        EXPECT_EQ(pattern.sampleRateText(true), QString::fromUtf8(c.kilohertz)) << c.rate;
        EXPECT_EQ(pattern.sampleRateText(false), QString::fromUtf8(c.hertz)) << c.rate;
    }
}

TEST_F(SampleFormatTextTest, BitDepthNames)
{
    const struct
    {
        int32_t depth;
        const char* name;
    } cases[] = {{8, "8 bit"},       {16, "16 bit"},       {20, "20 bit"},       {24, "24 bit"},
                 {32, "32 bit"},     {-32, "32 bit float"}, {-64, "64 bit float"}, {12, "16 bit"},
                 {64, "16 bit"},     {0, "16 bit"},         {-16, "16 bit"}};
    for (const auto& c : cases)
        EXPECT_EQ(BitDepthName(c.depth), QString::fromUtf8(c.name)) << c.depth;
    EXPECT_EQ(TSamplePattern(0x80111, 2, 44100).bitDepthName(), "64 bit float");
    EXPECT_EQ(TSamplePattern(0x20605, 2, 44100).bitDepthName(), "24 bit");
}

QByteArray TestTypeNames(int32_t fileType)
{
    return fileType == 9 ? QByteArray("xyz") : QByteArray();
}

TEST_F(SampleFormatTextTest, ShortNamesOfFileTypes)
{
    const struct
    {
        int32_t type;
        const char* name;
    } cases[] = {
        {1, "raw"},   {2, "raw"},   {3, "wav"},   {4, "aiff"},     {5, "au"},   {6, "paf"},  {7, "mp2"},
        {8, "mp3"},   {10, "wma"},  {11, "avi"},  {15, "ulaw"},    {17, "alaw"}, {25, "wavpack"}, {27, "aac"},
        {29, "alac"}, {32, "cak"},  {33, "flac"}, {36, "opus"},    {37, "mkv"}, {9, "???"}, {0, "???"},
        {-1, "???"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileTypeShortName(c.type), QByteArray(c.name)) << c.type;

    SetFileTypeNameLookup(TestTypeNames);
    EXPECT_EQ(FileTypeShortName(9), "xyz");
    EXPECT_EQ(FileTypeShortName(40), "???"); // an entry without a name
    EXPECT_EQ(FileTypeShortName(3), "wav");
    SetFileTypeNameLookup(nullptr);
    EXPECT_EQ(FileTypeShortName(9), "???");
}

TEST_F(SampleFormatTextTest, FormatWordsForFileTypes)
{
    const int32_t depths[] = {8, 16, 20, 24, 32, -32, -64};
    const struct
    {
        int32_t type;
        int32_t words[7];
    } cases[] = {
        {1, {0x2108, 0x8105, 0x10205, 0x20105, 0x40105, 0x40111, 0x80111}},
        {3, {0x2108, 0x8105, 0x10205, 0x20105, 0x40105, 0x40111, 0x80111}},
        {6, {0x2108, 0x8105, 0x10205, 0x20105, 0x40105, 0x40111, 0x80111}},
        {13, {0x2108, 0x8105, 0x10205, 0x20105, 0x40105, 0x40111, 0x80111}},
        {22, {0x2108, 0x8105, 0x10205, 0x20105, 0x40105, 0x40111, 0x80111}},
        {2, {0x2104, 0x8106, 0x10206, 0x20106, 0x40106, 0x40112, 0x80112}},
        {4, {0x2104, 0x8106, 0x10206, 0x20106, 0x40106, 0x40112, 0x80112}},
        {5, {0x2140, 0x8106, 0x10206, 0x20106, 0x40106, 0x40112, 0x80112}},
        {12, {0x2104, 0x8106, 0x10206, 0x20106, 0x40106, 0x40112, 0x80112}},
        {15, {0x2140, 0x2140, 0x2140, 0x2140, 0x2140, 0x2140, 0x2140}},
        {17, {0x2180, 0x2180, 0x2180, 0x2180, 0x2180, 0x2180, 0x2180}},
        {33, {0x8105, 0x8105, 0x8105, 0x8105, 0x8105, 0x8105, 0x8105}},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(SelectSampleFormat(c.type, depths[i]), c.words[i]) << c.type << " " << depths[i];
    }

    const struct
    {
        int32_t depth;
        bool bigEndian;
        bool unsigned8;
        int32_t word;
    } reported[] = {
        {8, true, false, 0x2104},   {8, false, true, 0x2108},    {8, true, true, 0x2108},
        {16, false, false, 0x8105}, {16, true, false, 0x8106},   {20, true, false, 0x10206},
        {24, false, true, 0x20105}, {32, true, false, 0x40106},  {-32, false, false, 0x40111},
        {-64, true, false, 0x80112},
    };
    for (const auto& c : reported)
        EXPECT_EQ(GetSampleFormatFromDescription(c.depth, c.bigEndian, c.unsigned8), c.word) << c.depth;
}

TEST_F(SampleFormatTextTest, FileTypePredicates)
{
    const int32_t pcm[] = {1, 2, 3, 4, 5, 12, 15, 17, 22};
    const int32_t bigEndian[] = {2, 4, 5, 12};
    for (int32_t type = -1; type <= 40; ++type) {
        EXPECT_EQ(IsPcmFileType(type), std::find(std::begin(pcm), std::end(pcm), type) != std::end(pcm)) << type;
        EXPECT_EQ(IsBigEndianFileType(type),
                  std::find(std::begin(bigEndian), std::end(bigEndian), type) != std::end(bigEndian))
            << type;
        EXPECT_EQ(IsUnsignedByteFormat(type, 8), type == 3) << type;
        EXPECT_FALSE(IsUnsignedByteFormat(type, 16)) << type;
    }
}

TEST(SampleFormatTextFreshTest, EachFallbackWarnsOnce)
{
    ExpectInFreshProcess([]() -> std::string {
        TLogCapture log;
        auto texts = [&log] {
            std::vector<std::string> result;
            for (const TCapturedMessage& m : log.take())
                result.push_back(m.text.toStdString());
            return result;
        };
        if (SelectSampleFormat(3, 12) != 0x8105 || texts() != std::vector<std::string>{"SelectSampleFormat (718)"})
            return "first little-endian fallback";
        if (SelectSampleFormat(1, 12) != 0x8105 || !texts().empty())
            return "second little-endian fallback warned";
        if (SelectSampleFormat(4, 12) != 0x8105 || texts() != std::vector<std::string>{"SelectSampleFormat (753)"})
            return "first big-endian fallback";
        if (SelectSampleFormat(4, 0) != 0x8105 || !texts().empty())
            return "second big-endian fallback warned";
        if (GetSampleFormatFromDescription(12, false, false) != 0x8105
            || texts() != std::vector<std::string>{"GetSampleFormatFromDescription (912)"})
            return "first description fallback";
        if (GetSampleFormatFromDescription(0, true, true) != 0x8105 || !texts().empty())
            return "second description fallback warned";
        return {};
    });
}

TEST(ByteStringEditTest, GroupsDigits)
{
    const struct
    {
        const char* text;
        const char* grouped;
    } cases[] = {
        {"", ""},
        {"123", "123"},
        {"1234", "1 234"},
        {"123456", "123 456"},
        {"1234567", "1 234 567"},
        {"18446744073709551615", "18 446 744 073 709 551 615"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890",
         "1 234 567 890 123 456 789 012 345 678 901 234 567 890 123 456 789 012 345 678 901 234 567 890"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupDigits(c.text), QByteArray(c.grouped)) << c.text;
}

TEST(ByteStringEditTest, PadsTrimsAndInserts)
{
    const struct
    {
        const char* text;
        qsizetype width;
        bool atFront;
        const char* padded;
    } pads[] = {
        {"5", 3, true, "005"}, {"5", 3, false, "500"}, {"1234", 3, true, "1234"},
        {"\t", 6, true, "00\t"}, {"a\t", 5, false, "a\t0"}, {"", 2, true, "00"}, {"ab", -1, true, "ab"},
    };
    for (const auto& c : pads) {
        QByteArray text(c.text);
        PadWithZeros(text, c.width, c.atFront);
        EXPECT_EQ(text, QByteArray(c.padded)) << c.text << " " << c.width;
    }

    const struct
    {
        const char* text;
        const char* set;
        int flags;
        const char* trimmed;
    } trims[] = {
        {"  ab \t", nullptr, TrimStart | TrimEnd, "ab"}, {" ab ", nullptr, TrimStart, "ab "},
        {" ab ", "", TrimEnd, " ab"},                    {"0.100", "0", TrimEnd, "0.1"},
        {"000", "0", TrimStart | TrimEnd, ""},          {"", nullptr, TrimStart | TrimEnd, ""},
        {"xx", "x", 0, "xx"},                            {"xaxb", "x", TrimStart, "axb"},
    };
    for (const auto& c : trims) {
        QByteArray text(c.text);
        TrimCharacters(text, c.set, c.flags);
        EXPECT_EQ(text, QByteArray(c.trimmed)) << c.text;
    }

    const struct
    {
        const char* text;
        qsizetype position;
        qsizetype count;
        const char* result;
    } inserts[] = {
        {"abc", 1, 2, "a--bc"}, {"abc", -1, 1, "abc-"}, {"abc", 10, 1, "abc-"}, {"abc", 0, 0, "abc"},
        {"abc", 0, -2, "abc"},  {"abc", 3, 1, "abc-"},  {"", 0, 3, "---"},
    };
    for (const auto& c : inserts) {
        QByteArray text(c.text);
        InsertRepeatedChar(text, c.position, '-', c.count);
        EXPECT_EQ(text, QByteArray(c.result)) << c.text << " " << c.position << " " << c.count;
    }
    QByteArray text("7");
    AppendRepeatedChar(text, '0', 2);
    PrependRepeatedChar(text, ' ', 1);
    EXPECT_EQ(text, " 700");
}

} // namespace

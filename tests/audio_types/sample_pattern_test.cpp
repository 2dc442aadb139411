#include "audio_types/sample_pattern.h"

#include "audio_types/raw_file_settings.h"
#include "audio_types/sample_rate_scaler.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_key.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/system/exception.h"
#include "tests/audio_types/layout_test_support.h"
#include "tests/support/fresh_process.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <string>

inline void PrintTo(const TSamplePattern& p, std::ostream* os)
{
    *os << "{format 0x" << std::hex << p.sampleFormat << std::dec << ", " << p.bitsPerSample << " bits, mask 0x"
        << std::hex << p.channelLayout.channelMask << std::dec << ", " << p.channelLayout.channelCount
        << " channels, layout " << p.channelLayout.layout << ", " << p.sampleRate << " Hz}";
}

namespace {

const QString kDamaged = "The file is damaged (or it is of the wrong format).";

class SamplePatternTest : public LayoutTest
{
};

TEST_F(SamplePatternTest, FormatWordsOfBitDepths)
{
    const struct
    {
        int32_t depth;
        int32_t flags;
        int32_t word;
    } cases[] = {
        {-32, 1, 0x40111}, {-48, 1, 0x40111}, {-1, 1, 0x40111},  {-64, 1, 0x80111}, {-64, 0, 0x80112},
        {-32, 0, 0x40112}, {0, 1, 0x2108},    {0, 0, 0x2104},    {8, 1, 0x2108},    {8, 2, 0x2104},
        {12, 1, 0x8105},   {16, 1, 0x8105},   {16, 0, 0x8106},   {20, 1, 0x10205},  {20, 0, 0x10206},
        {21, 1, 0x20105},  {24, 1, 0x20105},  {24, 0, 0x20106},  {25, 1, 0x40105},  {32, 0, 0x40106},
        {64, 1, 0x40105},  {8, 3, 0x2108},    {16, int32_t(0xFFFFFFFE), 0x8106},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSamplePattern::formatFromBits(c.depth, c.flags), c.word) << c.depth << " " << c.flags;
}

TEST_F(SamplePatternTest, SizesOfTheFormatWords)
{
    const struct
    {
        int32_t word;
        int32_t bits;
        int32_t bytes;
        int32_t signedDepth;
    } cases[] = {
        {0x2104, 8, 1, 8},      {0x2105, 8, 1, 8},      {0x2108, 8, 1, 8},      {0x2140, 8, 1, 8},
        {0x2180, 8, 1, 8},      {0x4105, 12, 2, 12},    {0x8105, 16, 2, 16},    {0x8106, 16, 2, 16},
        {0x10205, 20, 3, 20},   {0x10206, 20, 3, 20},   {0x20105, 24, 3, 24},   {0x20106, 24, 3, 24},
        {0x20505, 24, 4, 24},   {0x20605, 24, 4, 24},   {0x40105, 32, 4, 32},   {0x40106, 32, 4, 32},
        {0x40111, 32, 4, -32},  {0x40112, 32, 4, -32},  {0x80111, 64, 8, -64},  {0x80112, 64, 8, -64},
        {0xA105, 8, 1, 8}, // two size flags: the first in test order counts
        {-2, 16, 2, 16}, // sample size unknown
    };
    for (const auto& c : cases) {
        const TSamplePattern pattern(c.word, 2, 44100);
        EXPECT_EQ(pattern.sampleFormat, c.word) << std::hex << c.word;
        EXPECT_EQ(pattern.bitsPerSample, c.bits) << std::hex << c.word;
        EXPECT_EQ(pattern.bytesPerSample(), c.bytes) << std::hex << c.word;
        EXPECT_EQ(pattern.bytesPerFrame(), 2 * c.bytes) << std::hex << c.word;
        EXPECT_EQ(pattern.signedBitDepth(), c.signedDepth) << std::hex << c.word;
    }
}

TEST_F(SamplePatternTest, ByteCountsAreSixtyFourBit)
{
    const TSamplePattern stereo24(0x20105, 2, 44100);
    EXPECT_EQ(stereo24.bytesPerFrame(), 6);
    EXPECT_EQ(stereo24.bytesForFrames(1000000000), 6000000000);
    EXPECT_EQ(stereo24.bytesForFrames(0), 0);
    EXPECT_EQ(TSamplePattern(0x80111, TChannelLayout(kLayout5_1), 48000).bytesForFrames(int64_t(1) << 40),
              int64_t(48) << 40);
    // A pattern without channels has frames of no bytes; its samples still have a size.
    const TSamplePattern none(0x8105, 0, 44100);
    EXPECT_EQ(none.bytesPerFrame(), 0);
    EXPECT_EQ(none.bytesPerSample(), 2);
}

TEST_F(SamplePatternTest, WordsWithoutASizeAreRefused)
{
    TLogCapture quiet;
    for (int32_t word : {0x105, 0x1, 0x10, 0x400, 0x1111, int32_t(0x80000000)}) {
        bool refused = false;
        try {
            TSamplePattern pattern(word, 2, 44100);
        } catch (const TException& e) {
            refused = true;
            EXPECT_EQ(e.message, kDamaged);
        }
        EXPECT_TRUE(refused) << std::hex << word;
        EXPECT_FALSE(TSamplePattern::isUsableFormat(word)) << std::hex << word;
    }
    for (int32_t word : {0, -1, -2, 0x2104, 0x80112})
        EXPECT_TRUE(TSamplePattern::isUsableFormat(word)) << word;

    // A word set by hand keeps the size it had when it is refused.
    TSamplePattern pattern(0x20105, 2, 44100);
    pattern.sampleFormat = 0x105;
    EXPECT_THROW(pattern.setSizeFromFormat(), TException);
    EXPECT_EQ(pattern.bitsPerSample, 24);
    EXPECT_EQ(pattern.bytesPerFrame(), 6);
}

TEST_F(SamplePatternTest, SettersAndEquality)
{
    TSamplePattern bigEndian(0x8106, 2, 44100);
    bigEndian.setFormatFromBits(24, 0);
    EXPECT_EQ(bigEndian.sampleFormat, 0x20106);
    EXPECT_EQ(bigEndian.bitsPerSample, 24);
    TSamplePattern little(0x8105, 2, 44100);
    little.setFormatFromBits(24, 0);
    EXPECT_EQ(little.sampleFormat, 0x20105);
    little.setFormatFromBits(-64, 2);
    EXPECT_EQ(little.sampleFormat, 0x80112);
    EXPECT_EQ(little.signedBitDepth(), -64);

    TSamplePattern rate(0x8105, 2, 44100);
    EXPECT_FALSE(rate.setSampleRate(44100));
    EXPECT_TRUE(rate.setSampleRate(48000));
    EXPECT_EQ(rate.sampleRate, 48000);

    const struct
    {
        int32_t word;
        int32_t little;
    } orders[] = {{0x8106, 0x8105}, {0x40112, 0x40111}, {0x2104, 0x2105}, {0x8105, 0x8105}, {-2, -2}};
    for (const auto& c : orders) {
        TSamplePattern pattern(c.word, 2, 44100);
        const int32_t bits = pattern.bitsPerSample;
        pattern.setLittleEndian();
        EXPECT_EQ(pattern.sampleFormat, c.little) << std::hex << c.word;
        EXPECT_EQ(pattern.bitsPerSample, bits) << std::hex << c.word;
    }

    TSamplePattern a(0x20105, 2, 44100);
    TSamplePattern b = a;
    b.bitsPerSample = 99;
    EXPECT_EQ(a, b);
    b = a;
    b.channelLayout = TChannelLayout(2, 0x1);
    EXPECT_FALSE(a == b);
    b = a;
    b.sampleRate = 48000;
    EXPECT_FALSE(a == b);
    b = a;
    b.sampleFormat = 0x20106;
    EXPECT_FALSE(a == b);
}

TEST_F(SamplePatternTest, PredefinedPatterns)
{
    EXPECT_EQ(kDefaultSamplePattern.sampleFormat, 0x8105);
    EXPECT_EQ(kDefaultSamplePattern.bitsPerSample, 16);
    EXPECT_EQ(kDefaultSamplePattern.channelLayout, TChannelLayout(kLayoutStereo));
    EXPECT_EQ(kDefaultSamplePattern.sampleRate, 44100);
    EXPECT_EQ(kFloatSamplePattern.sampleFormat, 0x40111);
    EXPECT_EQ(kFloatSamplePattern.bitsPerSample, 32);
    EXPECT_EQ(kFloatSamplePattern.channelLayout, TChannelLayout(kLayoutStereo));
    EXPECT_EQ(kFloatSamplePattern.sampleRate, 44100);
}

TEST_F(SamplePatternTest, DefaultFloatFormatFollowsTheTemporaryFilePreference)
{
    const struct
    {
        int32_t stored;
        int32_t reads;
        int32_t word;
    } cases[] = {{-64, -64, 0x80111}, {-32, -32, 0x40111}, {24, -32, 0x40111}, {0, -32, 0x40111}};
    for (const auto& c : cases) {
        SetNumBitsInTempFiles(c.stored);
        EXPECT_EQ(NumBitsInTempFiles(), c.reads) << c.stored;
        EXPECT_EQ(DefaultFloatFormat(), c.word) << c.stored;
        EXPECT_EQ(DefaultFloatPattern(), TSamplePattern(c.word, 2, 44100)) << c.stored;
    }
    SetNumBitsInTempFiles(-32);
}

TEST_F(SamplePatternTest, SettingsOfRawFiles)
{
    const struct
    {
        int32_t index;
        int32_t little;
        int32_t big;
    } cases[] = {
        {0, 0x2180, 0x2180},   {1, 0x2140, 0x2140},   {2, 0x2104, 0x2104},   {3, 0x2108, 0x2108},
        {4, 0x8105, 0x8106},   {5, 0x10205, 0x10206}, {6, 0x20105, 0x20106}, {7, 0x40105, 0x40106},
        {8, 0x40111, 0x40112}, {9, 0x80111, 0x80112}, {10, 0x8105, 0x8106},  {-1, 0x8105, 0x8106},
    };
    for (const auto& c : cases) {
        for (bool littleEndian : {true, false}) {
            TRawFileSettings settings;
            settings.sampleRate = 48000;
            settings.channelCount = 6;
            settings.sampleFormatIndex = c.index;
            settings.littleEndian = littleEndian;
            TSamplePattern pattern(kDefaultSamplePattern);
            pattern.setFromRawFileConfig(settings);
            const int32_t word = littleEndian ? c.little : c.big;
            EXPECT_EQ(pattern, TSamplePattern(word, TChannelLayout(kLayout5_1), 48000)) << c.index << littleEndian;
            EXPECT_NE(pattern.bitsPerSample, 0) << c.index;
        }
    }
}

TEST_F(SamplePatternTest, RoundTripsThroughBothArchiveForms)
{
    const TSamplePattern patterns[] = {
        kDefaultSamplePattern,
        kFloatSamplePattern,
        TSamplePattern(0x20105, TChannelLayout(kLayout5_1), 96000),
        TSamplePattern(0x2108, 1, 8000),
        TSamplePattern(-2, 2, 44100),
        TSamplePattern(0x80112, TChannelLayout(6, 0x30), 192000),
    };
    for (int mode : {0, 1}) {
        TArchiveSerializer writer(mode, "Patterns");
        for (int i = 0; i < int(std::size(patterns)); ++i)
            patterns[i].writeTo(writer, TArchiveKey("sp", i + 1));
        const QByteArray data = writer.data();

        TArchiveDeserializer reader(mode, data, false, true);
        for (int i = 0; i < int(std::size(patterns)); ++i) {
            TSamplePattern read(0x8106, 1, 22050);
            EXPECT_TRUE(read.readFrom(reader, TArchiveKey("sp", i + 1))) << mode << " " << i;
            EXPECT_EQ(read, patterns[i]) << mode << " " << i;
            EXPECT_EQ(read.bitsPerSample, patterns[i].bitsPerSample) << mode << " " << i;
        }
        TSamplePattern untouched(0x8106, 1, 22050);
        EXPECT_FALSE(untouched.readFrom(reader, "none"));
        EXPECT_EQ(untouched, TSamplePattern(0x8106, 1, 22050));
    }
}

using TRecordWriter = std::function<void(TArchiveSerializer&)>;

// A record under "sp" written field by field.
QByteArray PatternRecord(int mode, const TRecordWriter& fields)
{
    TArchiveSerializer writer(mode, "Patterns");
    {
        TArchiveWriteSection section(writer, "sp");
        fields(writer);
    }
    return writer.data();
}

void WriteLayout(TArchiveSerializer& w)
{
    TArchiveWriteSection layout(w, "ch");
    w.writeInt(6, "ch");
    w.writeUInt64(0x3F, "msk");
    w.writeInt(kLayout5_1, "lay");
}

void WriteFormat(TArchiveSerializer& w, int32_t word)
{
    TArchiveWriteSection format(w, "at");
    w.writeInt(word, "for");
}

TEST_F(SamplePatternTest, ReadsRecordsFieldByField)
{
    const TSamplePattern start(0x8106, 1, 22050);
    const struct
    {
        const char* what;
        TRecordWriter fields;
        TSamplePattern expected;
    } cases[] = {
        {"every field",
         [](TArchiveSerializer& w) {
             WriteLayout(w);
             WriteFormat(w, 0x20105);
             w.writeInt64(96000, "sr");
         },
         TSamplePattern(0x20105, TChannelLayout(kLayout5_1), 96000)},
        {"no format section keeps the word",
         [](TArchiveSerializer& w) {
             WriteLayout(w);
             w.writeInt64(96000, "sr");
         },
         TSamplePattern(0x8106, TChannelLayout(kLayout5_1), 96000)},
        {"a format section without a word",
         [](TArchiveSerializer& w) {
             TArchiveWriteSection format(w, "at");
             w.writeInt(1, "xyz");
         },
         TSamplePattern(0x8105, 1, 44100)},
        {"a rate beyond 32 bits is cut",
         [](TArchiveSerializer& w) { w.writeInt64(0x10000AC44, "sr"); }, TSamplePattern(0x8106, 1, 44100)},
    };
    for (int mode : {0, 1}) {
        for (const auto& c : cases) {
            TArchiveDeserializer reader(mode, PatternRecord(mode, c.fields), false, true);
            TSamplePattern read = start;
            EXPECT_TRUE(read.readFrom(reader, "sp")) << c.what;
            EXPECT_EQ(read, c.expected) << mode << " " << c.what;
        }
    }
}

TEST_F(SamplePatternTest, StoredWordsWithoutASizeAreRefused)
{
    TLogCapture quiet;
    for (int mode : {0, 1}) {
        const QByteArray data = PatternRecord(mode, [](TArchiveSerializer& w) {
            WriteLayout(w);
            WriteFormat(w, 0x105);
            w.writeInt64(96000, "sr");
        });
        TArchiveDeserializer reader(mode, data, false, true);
        const TSamplePattern start(0x8106, 1, 22050);
        TSamplePattern read = start;
        try {
            read.readFrom(reader, "sp");
            ADD_FAILURE() << "the word was accepted in mode " << mode;
        } catch (const TException& e) {
            EXPECT_EQ(e.message, kDamaged);
        }
        EXPECT_EQ(read, start) << mode;
        EXPECT_EQ(read.bitsPerSample, 16) << mode;
    }
}

TEST_F(SamplePatternTest, DamagedArchivesLeaveThePatternUnchanged)
{
    TLogCapture quiet;
    TArchiveSerializer writer(0, "Patterns");
    TSamplePattern(0x20105, TChannelLayout(kLayout5_1), 96000).writeTo(writer, "sp");
    const QByteArray data = writer.data();
    const TSamplePattern start(0x8106, 1, 22050);
    for (qsizetype n = 0; n < data.size(); ++n) {
        TArchiveDeserializer reader(0, data.left(n), false, false);
        TSamplePattern read = start;
        EXPECT_FALSE(read.readFrom(reader, "sp")) << n;
        EXPECT_EQ(read, start) << n;
    }
}

TEST(SamplePatternFreshTest, AWordNotSetIsRepairedAndWarnedOnce)
{
    ExpectInFreshProcess([]() -> std::string {
        TLogCapture log;
        const TSamplePattern first(0, 2, 48000);
        if (!(first == TSamplePattern(0x8105, 2, 48000)) || first.bitsPerSample != 16)
            return "the word 0 was not repaired";
        std::vector<TCapturedMessage> messages = log.take();
        if (messages.size() != 1 || messages[0].text != "setSizeFromFormat (168)"
            || messages[0].category != "Log.NoGoZone")
            return "expected one warning, got " + std::to_string(messages.size());
        const TSamplePattern second(-1, 2, 48000);
        if (second.sampleFormat != 0x8105 || !log.take().empty())
            return "the second repair warned again";
        return {};
    });
}

struct TFrameRange
{
    int64_t first;
    int64_t last;
    uint64_t channels;
};

TEST(SampleRateScalerTest, ScalesPositionsToTheNearestFrame)
{
    const struct
    {
        int32_t from;
        int32_t to;
        int64_t position;
        int64_t scaled;
    } cases[] = {
        {44100, 48000, 44100, 48000},
        {44100, 48000, -1, -1}, // -1.088 rounds away from zero to -1.588, cut to -1
        {44100, 48000, 0, 0},
        {48000, 44100, 1, 1},
        {48000, 44100, 48000, 44100},
        {2, 1, 1, 1}, // 0.5 away from zero
        {2, 1, -1, -1},
        {2, 1, 3, 2},
        {0, 48000, 12345, 12345},
        {48000, 48000, 12345, 12345},
        {1, 2, std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max()},
        {1, 2, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSampleRateScaler(c.from, c.to).scalePosition(c.position), c.scaled)
            << c.from << "->" << c.to << " " << c.position;

    EXPECT_EQ(TSampleRateScaler(0, 48000).ratio, 1.0);
    const TSampleRateScaler scaler(44100, 48000);
    const TFrameRange empty = scaler.scaleRange(TFrameRange{10, 5, 3});
    EXPECT_EQ(empty.first, 10);
    EXPECT_EQ(empty.last, 5);
    const TFrameRange range = scaler.scaleRange(TFrameRange{0, 44100, 3});
    EXPECT_EQ(range.first, 0);
    EXPECT_EQ(range.last, 48000);
    EXPECT_EQ(range.channels, 3u);
}

} // namespace

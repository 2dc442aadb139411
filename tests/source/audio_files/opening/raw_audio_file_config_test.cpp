#include "source/audio_files/opening/raw_audio_file_config.h"

#include "audio_types/sample_pattern.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_key.h"
#include "foundation/archives/archive_serializer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(SpecialAudioFileConfigTest, Defaults)
{
    const TSpecialAudioFileConfig config;
    EXPECT_EQ(config.sampleRate, 44100);
    EXPECT_EQ(config.channelCount, 1);
    EXPECT_EQ(config.sampleFormatIndex, TRawFileSettings::kInt16);
    EXPECT_TRUE(config.littleEndian);
    EXPECT_EQ(config.headerSize, 0);
    EXPECT_EQ(config.tailSize, 0);
    EXPECT_TRUE(config.extension.isEmpty());
    EXPECT_EQ(config.origin, TSpecialAudioFileConfig::kDefaults);
    EXPECT_EQ(config.sampleFormatWord(), kFormatInt16);
    EXPECT_TRUE(config.isValid());
}

TEST(SpecialAudioFileConfigTest, FromSamplePatterns)
{
    const struct
    {
        int32_t word;
        int32_t index;
        bool littleEndian;
    } cases[] = {
        {kFormatInt24BigEndian, 6, false}, {kFormatALaw, 0, true},          {kFormatMuLaw, 1, true},
        {kFormatInt8, 2, true},            {kFormatUInt8, 3, true},         {kFormatInt20, 5, true},
        {kFormatFloat64BigEndian, 9, false}, {kFormatFloat32, 8, true},     {kFormatInt32BigEndian, 7, false},
        {kFormatInt24In32, 4, true}, // no raw index: 16 bit little endian
    };
    for (const auto& c : cases) {
        const TSamplePattern pattern(c.word, 2, 96000);
        const TSpecialAudioFileConfig config(&pattern);
        EXPECT_EQ(config.sampleFormatIndex, c.index) << std::hex << c.word;
        EXPECT_EQ(config.littleEndian, c.littleEndian) << std::hex << c.word;
        EXPECT_EQ(config.sampleRate, 96000);
        EXPECT_EQ(config.channelCount, 2);
        EXPECT_EQ(config.origin, TSpecialAudioFileConfig::kFromPattern);
        if (c.index != 4) {
            EXPECT_EQ(config.samplePattern().sampleFormat, c.word) << std::hex << c.word;
        }
    }
    const TSpecialAudioFileConfig none(nullptr);
    EXPECT_EQ(none.origin, TSpecialAudioFileConfig::kFromPattern);
    EXPECT_EQ(none.differs(TSpecialAudioFileConfig()), 0);
}

TEST(SpecialAudioFileConfigTest, EightBitFormatsIgnoreTheByteOrder)
{
    TSpecialAudioFileConfig config;
    config.littleEndian = false;
    const int32_t words[] = {kFormatALaw, kFormatMuLaw, kFormatInt8, kFormatUInt8};
    for (int index = 0; index < 4; ++index) {
        config.sampleFormatIndex = index;
        EXPECT_EQ(config.sampleFormatWord(), words[index]) << index;
    }
    config.sampleFormatIndex = 42; // unknown indexes read as 16 bit
    EXPECT_EQ(config.sampleFormatWord(), kFormatInt16BigEndian);
}

TEST(SpecialAudioFileConfigTest, OriginDoesNotMakeADifference)
{
    TSpecialAudioFileConfig a;
    TSpecialAudioFileConfig b;
    b.origin = TSpecialAudioFileConfig::kFromUser;
    EXPECT_EQ(a.differs(b), 0);
    const std::function<void(TSpecialAudioFileConfig&)> changes[] = {
        [](TSpecialAudioFileConfig& c) { c.sampleRate = 48000; },
        [](TSpecialAudioFileConfig& c) { c.channelCount = 2; },
        [](TSpecialAudioFileConfig& c) { c.sampleFormatIndex = 8; },
        [](TSpecialAudioFileConfig& c) { c.headerSize = 1; },
        [](TSpecialAudioFileConfig& c) { c.tailSize = 1; },
        [](TSpecialAudioFileConfig& c) { c.extension = "raw"; },
        [](TSpecialAudioFileConfig& c) { c.littleEndian = false; },
    };
    for (const auto& change : changes) {
        TSpecialAudioFileConfig changed;
        change(changed);
        EXPECT_EQ(a.differs(changed), 1);
    }
}

TEST(SpecialAudioFileConfigTest, RoundTripsThroughBothArchiveForms)
{
    TSpecialAudioFileConfig config;
    config.sampleRate = 22050;
    config.channelCount = 2;
    config.sampleFormatIndex = TRawFileSettings::kFloat32;
    config.headerSize = 512;
    config.tailSize = 128;
    config.extension = "pcm";
    config.littleEndian = false;
    for (const int mode : {0, 1}) {
        TArchiveSerializer writer(mode, "SpecialAudioFile");
        config.writeTo(writer, "pre");
        const QByteArray data = writer.data();
        TArchiveDeserializer reader(mode, data, false, true);
        TSpecialAudioFileConfig read;
        EXPECT_TRUE(read.readFrom(reader, "pre")) << mode;
        EXPECT_EQ(read.differs(config), 0) << mode;
        TSpecialAudioFileConfig untouched;
        untouched.sampleRate = 8000;
        EXPECT_FALSE(untouched.readFrom(reader, "none"));
        EXPECT_EQ(untouched.sampleRate, 8000);
    }
}

TEST(SpecialAudioFileConfigTest, DamagedValuesAreRefusedOnRead)
{
    const struct
    {
        const char* key;
        int32_t value;
        bool accepted;
    } cases[] = {
        {"nch", 0, false},      {"nch", -3, false},       {"nch", 1, true},          {"nch", 65, false},
        {"sr", 1199, false},    {"sr", 1200, true},       {"sr", 384000, true},      {"sr", 384001, false},
        {"sr", -44100, false},  {"hsz", -1, false},       {"hsz", 1000000, true},    {"hsz", 1000001, false},
        {"tsz", int32_t(0x80000000), false}, {"tsz", 1000000, true}, {"sfo", 77, true}, // reads as 16 bit
    };
    for (const auto& c : cases) {
        TArchiveSerializer writer(0, "SpecialAudioFile");
        {
            TArchiveWriteSection section(writer, "pre");
            writer.writeInt(c.value, c.key);
        }
        const QByteArray data = writer.data();
        TArchiveDeserializer reader(0, data, false, true);
        TSpecialAudioFileConfig read;
        read.extension = "kept";
        EXPECT_EQ(read.readFrom(reader, "pre"), c.accepted) << c.key << " " << c.value;
        if (!c.accepted) {
            EXPECT_EQ(read.differs(TSpecialAudioFileConfig()), 1); // only the extension differs...
            EXPECT_EQ(read.extension, QByteArray("kept")); // ...and nothing was taken over
            EXPECT_EQ(read.sampleRate, 44100);
            EXPECT_EQ(read.channelCount, 1);
        }
    }
}

} // namespace

#include "source/codecs/write_sample_types.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(WriteSampleTypesTest, TheFilesOwnDepthAndUnknownTypes)
{
    const struct
    {
        int32_t type;
        int32_t bits;
        EWriteSampleType expected;
        bool unknown;
    } cases[] = {
        {-1, 8, EWriteSampleType::Int8, false},
        {-1, 24, EWriteSampleType::Int24, false},
        {-1, 32, EWriteSampleType::Int32, false},
        {-1, -32, EWriteSampleType::Float32, false},
        {-1, -64, EWriteSampleType::Float64, false},
        {-1, 20, EWriteSampleType::Int16, false}, // anything else is 16-bit
        {-1, 16, EWriteSampleType::Int16, false},
        {64, 16, EWriteSampleType::Float32Planar, false},
        {128, 16, EWriteSampleType::Float64, false},
        {0, 24, EWriteSampleType::Int16, true},
        {3, 24, EWriteSampleType::Int16, true},
    };
    for (const auto& c : cases) {
        bool unknown = false;
        EXPECT_EQ(ResolveWriteSampleType(c.type, c.bits, &unknown), c.expected) << c.type << " " << c.bits;
        EXPECT_EQ(unknown, c.unknown) << c.type;
    }
}

TEST(WriteSampleTypesTest, InterleavedLayoutsByteForByte)
{
    const double left[] = {0.5, -1.0};
    const double right[] = {-0.5, 1.0};
    const double* channels[] = {left, right};
    const struct
    {
        int32_t type;
        std::vector<uint8_t> bytes;
    } cases[] = {
        // 8-bit samples go to encoders signed.
        {1, {0x40, 0xC0, 0x80, 0x7F}},
        {2, {0x00, 0x40, 0x00, 0xC0, 0x00, 0x80, 0xFF, 0x7F}},
        {8, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& c : cases) {
        TWriteSampleConverter converter(c.type, 0, 2);
        const auto* bytes = static_cast<const uint8_t*>(converter.convert(channels, 2));
        ASSERT_EQ(size_t(converter.bytesPerFrame()) * 2, c.bytes.size()) << c.type;
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + c.bytes.size()), c.bytes) << c.type;
    }
}

TEST(WriteSampleTypesTest, PlanarFloatIsAnArrayOfChannelPointers)
{
    const double left[] = {0.25, 2.0};
    const double right[] = {-0.75, 1e300};
    const double* channels[] = {left, right};
    TWriteSampleConverter converter(64, 16, 2);
    const auto* pointers = static_cast<const float* const*>(converter.convert(channels, 2));
    EXPECT_FLOAT_EQ(pointers[0][0], 0.25f);
    EXPECT_FLOAT_EQ(pointers[0][1], 2.0f);
    EXPECT_FLOAT_EQ(pointers[1][0], -0.75f);
    EXPECT_TRUE(std::isfinite(pointers[1][1])); // narrowed, never an infinity
}

TEST(WriteSampleTypesTest, AnUnknownTypeWarnsOnceForAllBlocks)
{
    TLogCapture capture;
    TWriteSampleConverter converter(0, 16, 1);
    const double block[] = {0.5};
    const double* channels[] = {block};
    for (int i = 0; i < 5; ++i) {
        const auto* bytes = static_cast<const uint8_t*>(converter.convert(channels, 1));
        EXPECT_EQ(bytes[1], 0x40); // written as 16-bit
    }
    int warnings = 0;
    for (const TCapturedMessage& message : capture.take()) {
        if (message.type == QtWarningMsg && message.text.contains(QStringLiteral("Encode")))
            ++warnings;
    }
    EXPECT_EQ(warnings, 1);
}

} // namespace

#include "source/audio_files/peaks/display/sample_reading.h"

#include "audio_types/sample_pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct TSampleCase
{
    const char* what;
    int32_t format;
    std::vector<uint8_t> bytes; // the element read (frame 1 of a stride-2 block: element 2)
    float value;
};

TEST(SampleReadingTest, EveryFormatAsAFullScaleFloat)
{
    const float half = 0.5f;
    std::vector<uint8_t> floatLe(4);
    std::memcpy(floatLe.data(), &half, 4);
    const std::vector<uint8_t> floatBe(floatLe.rbegin(), floatLe.rend());
    const double quarter = -0.25;
    std::vector<uint8_t> doubleLe(8);
    std::memcpy(doubleLe.data(), &quarter, 8);
    const std::vector<uint8_t> doubleBe(doubleLe.rbegin(), doubleLe.rend());

    const TSampleCase cases[] = {
        {"float LE", kFormatFloat32, floatLe, 0.5f},
        {"float BE swapped", kFormatFloat32BigEndian, floatBe, 0.5f},
        {"double LE", kFormatFloat64, doubleLe, -0.25f},
        {"double BE", kFormatFloat64BigEndian, doubleBe, -0.25f},
        {"int16 LE", kFormatInt16, {0x00, 0xC0}, -0.5f},
        {"int16 BE", kFormatInt16BigEndian, {0xC0, 0x00}, -0.5f},
        {"24 in 32, right-aligned", kFormatInt24In32, {0x00, 0x00, 0xC0, 0xFF}, -0.5f},
        {"24 in 32, left-aligned", kFormatInt24In32High, {0x00, 0x00, 0x00, 0xC0}, -0.5f},
        {"24 packed 0x800000", kFormatInt24, {0x00, 0x00, 0x80}, -1.0f},
        {"24 packed 0x7FFFFF", kFormatInt24, {0xFF, 0xFF, 0x7F}, 1.0f - std::ldexp(1.0f, -23)},
        {"24 packed BE", kFormatInt24BigEndian, {0x80, 0x00, 0x00}, -1.0f},
        {"int32", kFormatInt32, {0x00, 0x00, 0x00, 0x40}, 0.5f},
        {"int32 BE", kFormatInt32BigEndian, {0xC0, 0x00, 0x00, 0x00}, -0.5f},
        // The same three bytes: the top 20 bits when left-aligned, the low 20 when not.
        {"20 bit left-aligned", kFormatInt20, {0x00, 0x00, 0x40}, 0.5f},
        {"20 bit right-aligned", kFormatInt20 & ~0x200, {0x00, 0x00, 0x40}, 0.0f},
        {"20 bit right-aligned top", kFormatInt20 & ~0x200, {0x00, 0x00, 0x08}, -1.0f},
        {"20 bit BE", kFormatInt20BigEndian, {0x40, 0x00, 0x00}, 0.5f},
        {"u-law 0x00", kFormatMuLaw, {0x00}, -32124.0f / 32768.0f},
        {"a-law 0x00", kFormatALaw, {0x00}, -5504.0f / 32768.0f},
        {"unsigned 8 0x80", kFormatUInt8, {0x80}, 0.0f},
        {"signed 8 0x80", kFormatInt8, {0x80}, -1.0f},
        {"signed 8 LE 0x40", kFormatInt8LittleEndian, {0x40}, 0.5f},
    };
    for (const auto& c : cases) {
        // A block of two frames of two channels; the element of frame 1, channel 0.
        std::vector<uint8_t> block(c.bytes.size() * 4, 0xEE);
        std::memcpy(block.data() + c.bytes.size() * 2, c.bytes.data(), c.bytes.size());
        float value = 99.0f;
        ReadSampleAsFloat(block.data(), 1, 2, c.format, value);
        EXPECT_EQ(value, c.value) << c.what;
    }
}

TEST(SampleReadingTest, NoDataReadsSilenceAndUnknownWordsWriteNothing)
{
    float value = 3.0f;
    ReadSampleAsFloat(nullptr, 5, 2, kFormatInt16, value);
    EXPECT_EQ(value, 0.0f);
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    value = 3.0f;
    ReadSampleAsFloat(bytes, 0, 1, 0x1, value);
    EXPECT_EQ(value, 3.0f);
}

} // namespace

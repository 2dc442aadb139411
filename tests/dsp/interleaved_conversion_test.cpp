#include "dsp/interleaved_conversion.h"
#include "dsp/shared_scratch.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

struct TWordCase
{
    const char* name;
    int32_t word;
    int32_t bytes;
    int32_t bits; // grid of exactly representable values: k / 2^(bits - 1)
};

// Every format word the program stores, with the 20-bit right-aligned word.
const TWordCase kWords[] = {
    {"8-bit signed", 0x2104, 1, 8},
    {"8-bit signed little-endian", 0x2105, 1, 8},
    {"8-bit unsigned", 0x2108, 1, 8},
    {"16-bit", 0x8105, 2, 16},
    {"16-bit big-endian", 0x8106, 2, 16},
    {"20-bit left-aligned", 0x10205, 3, 20},
    {"20-bit big-endian", 0x10206, 3, 20},
    {"20-bit right-aligned", 0x10105, 3, 20},
    {"24-bit", 0x20105, 3, 24},
    {"24-bit big-endian", 0x20106, 3, 24},
    {"24-bit in 32 low", 0x20505, 4, 24},
    {"24-bit in 32 high", 0x20605, 4, 24},
    {"32-bit", 0x40105, 4, 32},
    {"32-bit big-endian", 0x40106, 4, 32},
    {"32-bit float", 0x40111, 4, 24},
    {"32-bit float big-endian", 0x40112, 4, 24},
    {"64-bit float", 0x80111, 8, 53},
    {"64-bit float big-endian", 0x80112, 8, 53},
};

// Values on the grid of a bit depth, from full negative scale to just
// below full positive scale, with zero and the smallest steps.
std::vector<double> GridValues(int32_t bits)
{
    const double step = std::ldexp(1.0, -(std::min(bits, 31) - 1));
    return {-1.0, -0.5, -step, 0.0, step, 0.25, 0.5 + step, 1.0 - step};
}

TEST(InterleavedConversion, DoubleSamplesRoundTripThroughEveryFormatWord)
{
    constexpr int32_t channels = 3;
    for (const TWordCase& c : kWords) {
        const std::vector<double> values = GridValues(c.bits);
        const int32_t n = int32_t(values.size());
        std::vector<std::vector<double>> in(channels, values);
        for (int32_t ch = 0; ch < channels; ++ch)
            for (int32_t i = 0; i < n; ++i)
                in[std::size_t(ch)][std::size_t(i)] = values[std::size_t((i + ch) % n)];
        const double* sources[channels] = {in[0].data(), in[1].data(), in[2].data()};
        std::vector<uint8_t> raw(std::size_t(n * channels * c.bytes + 5), 0xAB);
        EncodeDoubleToInterleaved(sources, 0, channels, n, raw.data(), 0, c.word);
        EXPECT_EQ(raw.back(), 0xAB) << c.name << ": wrote past the block";

        std::vector<std::vector<double>> out(channels, std::vector<double>(std::size_t(n), 9.0));
        double* targets[channels] = {out[0].data(), out[1].data(), out[2].data()};
        DecodeInterleavedToDouble(raw.data(), 0, channels, -1, n, targets, 0, 0, c.word);
        for (int32_t ch = 0; ch < channels; ++ch)
            EXPECT_EQ(out[std::size_t(ch)], in[std::size_t(ch)]) << c.name << " channel " << ch;

        // Float arrays: the formats of at most 24 bits are exact in float.
        if (c.bits <= 24) {
            std::vector<std::vector<float>> inF(channels);
            for (int32_t ch = 0; ch < channels; ++ch)
                inF[std::size_t(ch)].assign(in[std::size_t(ch)].begin(), in[std::size_t(ch)].end());
            const float* sourcesF[channels] = {inF[0].data(), inF[1].data(), inF[2].data()};
            EncodeFloatToInterleaved(sourcesF, 0, channels, n, raw.data(), c.word);
            std::vector<std::vector<float>> outF(channels, std::vector<float>(std::size_t(n), 9.0f));
            float* targetsF[channels] = {outF[0].data(), outF[1].data(), outF[2].data()};
            DecodeInterleavedToFloat(raw.data(), 0, channels, -1, n, targetsF, 0, 0, c.word);
            for (int32_t ch = 0; ch < channels; ++ch)
                EXPECT_EQ(outF[std::size_t(ch)], inF[std::size_t(ch)]) << c.name << " float channel " << ch;
        }
    }
}

TEST(InterleavedConversion, CompandedCodesRoundTripThroughTheirSixteenBitValues)
{
    // Mu-law has two codes that are never written: the all-zero code and
    // negative zero (0x7F), which encodes back as positive zero.
    const auto written = [](int word, int code) { return word != 0x2140 || (code != 0x00 && code != 0x7F); };
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(ALawFromInt16(Int16FromALaw(uint8_t(code))), code) << "A-law " << code;
        if (written(0x2140, code)) {
            EXPECT_EQ(MuLawFromInt16(Int16FromMuLaw(uint8_t(code))), code) << "mu-law " << code;
        }
    }
    EXPECT_EQ(MuLawFromInt16(Int16FromMuLaw(0x7F)), 0xFF);
    for (int32_t word : {0x2140, 0x2180}) {
        std::vector<uint8_t> codes(256);
        for (int i = 0; i < 256; ++i)
            codes[std::size_t(i)] = uint8_t(i);
        std::vector<double> decoded(256);
        double* targets[] = {decoded.data()};
        DecodeInterleavedToDouble(codes.data(), 0, 1, 0, 256, targets, 0, 0, word);
        std::vector<uint8_t> again(256);
        const double* sources[] = {decoded.data()};
        EncodeDoubleToInterleaved(sources, 0, 1, 256, again.data(), 0, word);
        for (int i = 0; i < 256; ++i) {
            if (written(word, i)) {
                EXPECT_EQ(again[std::size_t(i)], codes[std::size_t(i)]) << std::hex << word << " code " << i;
            }
        }
    }
}

TEST(InterleavedConversion, CompandingEdges)
{
    EXPECT_EQ(MuLawFromInt16(0), 0xFF);
    EXPECT_EQ(MuLawFromInt16(-32768), 0x02);
    EXPECT_EQ(ALawFromInt16(-32768), ALawFromInt16(-31744));
    EXPECT_EQ(ALawFromInt16(0), 0xD5);
}

struct TEncode16Case
{
    double x;
    int16_t value;
};

TEST(InterleavedConversion, SixteenBitEncodingRoundsHalfAwayFromZeroAndClamps)
{
    const TEncode16Case cases[] = {
        {1.0, 32767}, {-1.0, -32768}, {0.5, 16384}, {-0.5, -16384}, {0.00001, 0}, {0.00002, 1},
        {-0.00002, -1}, {3.0, 32767}, {-3.0, -32768}, {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const TEncode16Case& c : cases) {
        int16_t out = 77;
        const double* sources[] = {&c.x};
        EncodeDoubleToInterleaved(sources, 0, 1, 1, &out, 0, 0x8105);
        EXPECT_EQ(out, c.value) << c.x;
    }
}

TEST(InterleavedConversion, ThirtyTwoBitIntegersFromFloatStopBelowTwoToThe31)
{
    const float one = 1.0f;
    const float* floats[] = {&one};
    int32_t out = 0;
    EncodeFloatToInterleaved(floats, 0, 1, 1, &out, 0x40105);
    EXPECT_EQ(out, 2147483392);
    const double oneD = 1.0;
    const double* doubles[] = {&oneD};
    EncodeDoubleToInterleaved(doubles, 0, 1, 1, &out, 0, 0x40105);
    EXPECT_EQ(out, 2147483647);
}

TEST(InterleavedConversion, FloatDataIsCleanedAndOtherwiseKeptBitForBit)
{
    const std::vector<float> raw = {0.5f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(),
                                    -0.0f, 1e-40f, 3.0f, std::numeric_limits<float>::infinity()};
    const int32_t n = int32_t(raw.size());
    std::vector<double> out(raw.size());
    double* targets[] = {out.data()};
    DecodeInterleavedToDouble(raw.data(), 0, 1, 0, n, targets, 0, 0, 0x40111);
    EXPECT_EQ(out[0], 0.5);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(out[2], -1.0);
    EXPECT_TRUE(std::signbit(out[3]) && out[3] == 0.0);
    EXPECT_EQ(out[4], double(1e-40f));
    EXPECT_EQ(out[5], 3.0);
    EXPECT_EQ(out[6], 1.0);

    std::vector<float> outF(raw.size());
    float* targetsF[] = {outF.data()};
    DecodeInterleavedToFloat(raw.data(), 0, 1, 0, n, targetsF, 0, 0, 0x40111);
    EXPECT_EQ(std::bit_cast<uint32_t>(outF[4]), std::bit_cast<uint32_t>(1e-40f));
    EXPECT_EQ(outF[1], 0.0f);
    EXPECT_EQ(outF[2], -1.0f);
}

TEST(InterleavedConversion, ANullSourceDecodesToSilence)
{
    std::vector<float> left(8, 5.0f);
    std::vector<float> right(8, 5.0f);
    float* targets[] = {left.data(), right.data()};
    DecodeInterleavedToFloat(nullptr, 0, 2, -1, 6, targets, 2, 0, 0x8105);
    EXPECT_EQ(left, (std::vector<float>{5, 5, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(right, (std::vector<float>{5, 5, 0, 0, 0, 0, 0, 0}));
}

TEST(InterleavedConversion, OneSourceChannelGoesToTheChosenDestinationFromItsOffset)
{
    const int16_t raw[] = {100, 200, 300, 400, 500, 600, 700, 800, 900}; // 3 channels x 3 frames
    std::vector<double> a(4, -9.0);
    std::vector<double> b(4, -9.0);
    double* targets[] = {a.data(), b.data()};
    DecodeInterleavedToDouble(raw, 1, 3, 2, 2, targets, 1, 1, 0x8105);
    EXPECT_EQ(a, std::vector<double>(4, -9.0));
    EXPECT_EQ(b, (std::vector<double>{-9.0, 600 / 32768.0, 900 / 32768.0, -9.0}));

    DecodeInterleavedToDouble(raw, 0, 3, 1, 1, targets, 0, -5, 0x8105);
    EXPECT_EQ(a[0], 200 / 32768.0) << "a negative destination channel means 0";

    const double* sources[] = {a.data(), b.data()};
    int16_t out[6] = {1, 1, 1, 1, 1, 1};
    EncodeDoubleToInterleaved(sources, 1, 2, 2, out, 1, 0x8105);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[3], 600);
}

TEST(InterleavedConversion, AnUnknownWordOrNoFramesLeaveTheDestinationAlone)
{
    const uint8_t raw[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<double> out(2, -9.0);
    double* targets[] = {out.data()};
    for (int32_t word : {0, 0x100, 0x1}) {
        DecodeInterleavedToDouble(raw, 0, 1, 0, 2, targets, 0, 0, word);
        EXPECT_EQ(out, std::vector<double>(2, -9.0)) << word;
    }
    DecodeInterleavedToDouble(raw, 0, 1, 0, 0, targets, 0, 0, 0x8105);
    DecodeInterleavedToDouble(raw, 0, 1, 0, -3, targets, 0, 0, 0x8105);
    EXPECT_EQ(out, std::vector<double>(2, -9.0));
}

struct TByteCase
{
    int32_t word;
    std::vector<uint8_t> bytes;
    double value;
};

TEST(InterleavedConversion, DecodesKnownBytes)
{
    const TByteCase cases[] = {
        {0x2108, {0x80}, 0.0},
        {0x2108, {0x00}, -1.0},
        {0x2108, {0xFF}, 0.9921875},
        {0x2104, {0x80}, -1.0},
        {0x2104, {0x7F}, 127 / 128.0},
        {0x20106, {0x80, 0x00, 0x00}, -1.0},
        {0x20105, {0x00, 0x00, 0x80}, -1.0},
        {0x20605, {0x00, 0x00, 0x00, 0x80}, -1.0},
        {0x20505, {0x00, 0x00, 0x40, 0x00}, 0.5},
        {0x10105, {0x00, 0x00, 0x08}, -1.0},
        {0x10205, {0x00, 0x00, 0x80}, -1.0},
        {0x10206, {0x80, 0x00, 0x00}, -1.0},
        {0x8106, {0x40, 0x00}, 0.5},
        {0x40106, {0xC0, 0x00, 0x00, 0x00}, -0.5},
    };
    for (const TByteCase& c : cases) {
        double out = 9.0;
        double* targets[] = {&out};
        DecodeInterleavedToDouble(c.bytes.data(), 0, 1, 0, 1, targets, 0, 0, c.word);
        EXPECT_EQ(out, c.value) << std::hex << c.word;
    }
}

TEST(InterleavedConversion, TwentyBitEncodingsKeepTheirAlignment)
{
    const double x = -1.0;
    const double* sources[] = {&x};
    uint8_t out[3] = {};
    EncodeDoubleToInterleaved(sources, 0, 1, 1, out, 0, 0x10105);
    EXPECT_EQ(out[2], 0x08) << "right-aligned: the top nibble of the third byte is zero";
    EncodeDoubleToInterleaved(sources, 0, 1, 1, out, 0, 0x10206);
    EXPECT_EQ(out[0], 0x80);
    EXPECT_EQ(out[2], 0x00);
    const double small = 1.0 / 524288.0;
    const double* smalls[] = {&small};
    EncodeDoubleToInterleaved(smalls, 0, 1, 1, out, 0, 0x10205);
    EXPECT_EQ(out[0], 0x10) << "left-aligned: the low four bits stay clear";
}

struct TDrawCase
{
    int32_t word;
    std::vector<uint8_t> bytes;
    int16_t value;
};

TEST(InterleavedConversion, ReadSampleAsInt16ForDrawing)
{
    const float half = 0.5f;
    std::vector<uint8_t> halfBytes(4);
    std::memcpy(halfBytes.data(), &half, 4);
    const TDrawCase cases[] = {
        {0x8105, {0x34, 0x12}, 0x1234},
        {0x20105, {0x56, 0x34, 0x12}, 0x1234},
        {0x40105, {0x78, 0x56, 0x34, 0x12}, 0x1234},
        {0x20505, {0x00, 0x00, 0x34, 0x12}, 0x1234},
        {0x10205, {0x50, 0x34, 0x12}, 0x1234},
        {0x10105, {0x45, 0x23, 0x01}, 0x1234},
        {0x10206, {0x12, 0x34, 0x50}, 0x1234},
        {0x40111, halfBytes, 16384},
        {0x2108, {0x00}, -32768},
        {0x2140, {0xFF}, 0},
        {0x100, {0x11, 0x22}, 0},
    };
    for (const TDrawCase& c : cases)
        EXPECT_EQ(ReadSampleAsInt16(c.bytes.data(), 0, 1, c.word), c.value) << std::hex << c.word;
    EXPECT_EQ(ReadSampleAsInt16(nullptr, 0, 1, 0x8105), 0);
    const int16_t frames[] = {1, 2, 3, 4};
    EXPECT_EQ(ReadSampleAsInt16(frames, 1, 2, 0x8105), 3);
}

TEST(InterleavedConversion, SanitizingTouchesOnlyNanAndInfinity)
{
    std::vector<double> d = {1.5, -0.0, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::infinity(), 4.9e-324, std::numeric_limits<double>::max()};
    SanitizeDoubles(d.data(), int32_t(d.size()));
    EXPECT_EQ(d[0], 1.5);
    EXPECT_TRUE(std::signbit(d[1]));
    EXPECT_EQ(d[2], 0.0);
    EXPECT_EQ(d[3], -1.0);
    EXPECT_EQ(d[4], 1.0);
    EXPECT_EQ(d[5], 4.9e-324);
    EXPECT_EQ(d[6], std::numeric_limits<double>::max());

    std::vector<float> f = {-std::numeric_limits<float>::infinity(), 2.0f, std::numeric_limits<float>::signaling_NaN()};
    SanitizeFloats(f.data(), 3);
    EXPECT_EQ(f, (std::vector<float>{-1.0f, 2.0f, 0.0f}));
}

TEST(SharedScratch, EachThreadHasItsOwnScratchObject)
{
    TThreadScratchBuffers* mine = &ThreadScratchBuffers();
    EXPECT_EQ(&ThreadScratchBuffers(), mine);
    TThreadScratchBuffers* other = nullptr;
    QThread* thread = QThread::create([&] {
        other = &ThreadScratchBuffers();
        other->floats[0].buffer.setSize(2, 64);
    });
    thread->start();
    thread->wait();
    delete thread;
    EXPECT_NE(other, mine);
    EXPECT_EQ(mine->counter, 0);
}

TEST(SharedScratch, DecodeTablesAndTransformCache)
{
    const TEightBitDecodeTables& tables = EightBitDecodeTables();
    EXPECT_EQ(tables.fromSigned[0x80], -32768);
    EXPECT_EQ(tables.fromSigned[0x7F], 127 * 256);
    EXPECT_EQ(tables.fromUnsigned[0], -32768);
    EXPECT_EQ(tables.fromUnsigned[255], 255 * 256 - 32768);

    TTransformCache& cache = TransformCache();
    QMutexLocker lock(&cache.mutex);
    auto transform = std::make_shared<int>(7);
    cache.insert(1, 2048, transform);
    EXPECT_EQ(cache.find(1, 2048), transform);
    EXPECT_EQ(cache.find(0, 2048), nullptr);
    EXPECT_EQ(cache.find(9, 2048), nullptr);
    cache.insert(1, 2048, nullptr);
    EXPECT_EQ(cache.find(1, 2048), nullptr);
}

} // namespace

#include "dsp/vector/power_bins_db.h"
#include "dsp/vector/stereo_matrix.h"
#include "dsp/vector/vector_arithmetic.h"
#include "dsp/vector/vector_conversion.h"
#include "dsp/vector/vector_copy.h"
#include "dsp/vector/vector_scale.h"
#include "dsp/vector/vector_statistics.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Lengths around the vector widths and the 32-sample copy limit.
const std::vector<int32_t> kLengths = {1, 3, 4, 7, 8, 31, 32, 33, 40, 1023};

std::vector<double> Ramp(int32_t n, double start, double step)
{
    std::vector<double> values(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        values[std::size_t(i)] = start + step * i * ((i % 3 == 0) ? -1.0 : 1.0);
    return values;
}

std::vector<float> RampFloat(int32_t n, float start, float step)
{
    std::vector<float> values(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        values[std::size_t(i)] = start + step * float(i) * ((i % 3 == 0) ? -1.0f : 1.0f);
    return values;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

struct TBinaryCase
{
    const char* name;
    std::function<void(const double* a, double* b, int32_t n)> operation;
    std::function<double(double a, double b)> expected; // new b[i]
};

TEST(VectorArithmetic, DoubleOperationsMatchTheirDefinitionAtEveryLength)
{
    const TBinaryCase cases[] = {
        {"Accumulate", [](const double* a, double* b, int32_t n) { VectorAccumulate(a, b, n); },
         [](double a, double b) { return b + a; }},
        {"Add", [](const double* a, double* b, int32_t n) { VectorAdd(a, b, b, n); },
         [](double a, double b) { return a + b; }},
        {"SubtractInPlace", [](const double* a, double* b, int32_t n) { VectorSubtractInPlace(a, b, n); },
         [](double a, double b) { return b - a; }},
        {"AddScaled 0.25", [](const double* a, double* b, int32_t n) { VectorAddScaled(a, 0.25, b, n); },
         [](double a, double b) { return b + a * 0.25; }},
        {"Multiply", [](const double* a, double* b, int32_t n) { VectorMultiply(a, b, b, n); },
         [](double a, double b) { return a * b; }},
        {"Abs", [](const double* a, double* b, int32_t n) { VectorAbs(a, b, n); },
         [](double a, double) { return std::fabs(a); }},
        {"AddConstant 1.5", [](const double* a, double* b, int32_t n) { VectorAddConstant(1.5, a, b, n); },
         [](double a, double) { return a + 1.5; }},
        {"AddConstantInPlace -2", [](const double*, double* b, int32_t n) { VectorAddConstantInPlace(-2.0, b, n); },
         [](double, double b) { return b - 2.0; }},
        {"Scale 3", [](const double* a, double* b, int32_t n) { VectorScale(3.0, a, b, n); },
         [](double a, double) { return a * 3.0; }},
        {"ScaleInPlace -1", [](const double*, double* b, int32_t n) { VectorScaleInPlace(-1.0, b, n); },
         [](double, double b) { return -b; }},
    };
    for (const TBinaryCase& c : cases) {
        for (int32_t n : kLengths) {
            const std::vector<double> a = Ramp(n, 0.5, 0.125);
            std::vector<double> b = Ramp(n, -0.25, 0.0625);
            const std::vector<double> before = b;
            c.operation(a.data(), b.data(), n);
            for (int32_t i = 0; i < n; ++i)
                ASSERT_EQ(b[std::size_t(i)], c.expected(a[std::size_t(i)], before[std::size_t(i)]))
                    << c.name << " n=" << n << " i=" << i;
        }
    }
}

TEST(VectorArithmetic, CountsOfZeroOrLessChangeNothing)
{
    const std::function<void(double*, float*, int32_t*, int32_t)> operations[] = {
        [](double* x, float*, int32_t*, int32_t n) { VectorScaleInPlace(2.0, x, n); },
        [](double* x, float*, int32_t*, int32_t n) { VectorScale(2.0, x + 4, x, n); },
        [](double* x, float*, int32_t*, int32_t n) { VectorAddConstant(1.0, x + 4, x, n); },
        [](double* x, float*, int32_t*, int32_t n) { VectorAddConstantInPlace(1.0, x, n); },
        [](double* x, float*, int32_t*, int32_t n) { VectorAccumulate(x + 4, x, n); },
        [](double* x, float*, int32_t*, int32_t n) { VectorAddScaled(x + 4, 2.0, x, n); },
        [](double* x, float*, int32_t*, int32_t n) { VectorAbs(x + 4, x, n); },
        [](double* x, float*, int32_t*, int32_t n) { VectorCopy(x + 4, x, n); },
        [](double* x, float*, int32_t*, int32_t n) { VectorZero(x, n); },
        [](double*, float* f, int32_t*, int32_t n) { VectorScaleInPlace32(2.0f, f, n); },
        [](double*, float* f, int32_t*, int32_t n) { VectorAddConstantInPlace32(1.0f, f, n); },
        [](double*, float* f, int32_t*, int32_t n) { VectorAbsInPlace32(f, n); },
        [](double*, float* f, int32_t*, int32_t n) { VectorAddScaled32(f + 4, 3.0f, f, n); },
        [](double*, float*, int32_t* k, int32_t n) { VectorAbsInPlaceInt32(k, n); },
    };
    for (int32_t n : {0, -1, -100}) {
        for (std::size_t op = 0; op < std::size(operations); ++op) {
            std::vector<double> x = {-1.0, -2.0, -3.0, -4.0, 5.0, 6.0, 7.0, 8.0};
            std::vector<float> f = {-1.0f, -2.0f, -3.0f, -4.0f, 5.0f, 6.0f, 7.0f, 8.0f};
            std::vector<int32_t> k = {-1, -2, -3, -4};
            const auto xs = x;
            const auto fs = f;
            const auto ks = k;
            operations[op](x.data(), f.data(), k.data(), n);
            EXPECT_EQ(x, xs) << "operation " << op << " n=" << n;
            EXPECT_EQ(f, fs) << "operation " << op << " n=" << n;
            EXPECT_EQ(k, ks) << "operation " << op << " n=" << n;
        }
    }
}

TEST(VectorScale, UnitGainLeavesEveryBitAndMinusOneNegates)
{
    std::vector<double> x = {1.5, std::numeric_limits<double>::quiet_NaN(), -0.0, 1e-310};
    const auto before = x;
    VectorScaleInPlace(1.0, x.data(), int32_t(x.size()));
    EXPECT_TRUE(SameBits(x, before));

    VectorScaleInPlace(-1.0, x.data(), int32_t(x.size()));
    EXPECT_EQ(x[0], -1.5);
    EXPECT_TRUE(std::signbit(x[2]) == false);
    EXPECT_EQ(x[3], -1e-310);
}

TEST(VectorScale, SameArrayScalesInPlaceAndUnitGainCopies)
{
    std::vector<double> x = Ramp(40, 1.0, 0.5);
    const auto before = x;
    VectorScale(0.5, x.data(), x.data(), 40);
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_EQ(x[i], before[i] * 0.5);

    std::vector<double> copy(40, 9.0);
    VectorScale(1.0, before.data(), copy.data(), 40);
    EXPECT_TRUE(SameBits(copy, before));
}

TEST(VectorScale, NanGainIsNotUnitAndScales)
{
    std::vector<double> x = {1.0, 2.0};
    VectorScaleInPlace(std::numeric_limits<double>::quiet_NaN(), x.data(), 2);
    EXPECT_TRUE(std::isnan(x[0]) && std::isnan(x[1]));
}

TEST(VectorArithmetic, AddConstantZeroCopiesShortAndLongRuns)
{
    for (int32_t n : {32, 40}) {
        const std::vector<double> source = Ramp(n, 0.1, 0.3);
        std::vector<double> destination(std::size_t(n), -7.0);
        VectorAddConstant(0.0, source.data(), destination.data(), n);
        EXPECT_TRUE(SameBits(destination, source)) << n;
    }
}

TEST(VectorArithmetic, AddScaled32WithUnitGainIsExactlyAccumulate)
{
    const std::vector<float> source = RampFloat(37, 0.3f, 0.0171f);
    std::vector<float> viaScaled = RampFloat(37, -0.1f, 0.013f);
    std::vector<float> viaAccumulate = viaScaled;
    VectorAddScaled32(source.data(), 1.0f, viaScaled.data(), 37);
    VectorAccumulate32(source.data(), viaAccumulate.data(), 37);
    EXPECT_EQ(0, std::memcmp(viaScaled.data(), viaAccumulate.data(), 37 * sizeof(float)));
}

TEST(VectorArithmetic, AbsOfTheLowestInt32Saturates)
{
    std::vector<int32_t> x = {std::numeric_limits<int32_t>::min(), -5, 0, 7, std::numeric_limits<int32_t>::max()};
    VectorAbsInPlaceInt32(x.data(), int32_t(x.size()));
    EXPECT_EQ(x, (std::vector<int32_t>{2147483647, 5, 0, 7, 2147483647}));
}

TEST(VectorArithmetic, EncoderWindowAppliesOnlyOnceInstalled)
{
    std::vector<double> x(1024, 2.0);
    SetEncoderWindowTable(nullptr);
    ApplyEncoderWindow1024(x.data());
    EXPECT_EQ(x, std::vector<double>(1024, 2.0));

    std::vector<double> window(1024);
    for (int i = 0; i < 1024; ++i)
        window[std::size_t(i)] = i / 1024.0;
    SetEncoderWindowTable(window.data());
    ApplyEncoderWindow1024(x.data());
    SetEncoderWindowTable(nullptr);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(x[std::size_t(i)], 2.0 * i / 1024.0);
}

struct TMaxAbsCase
{
    std::vector<float> values;
    float peak;
    int index;
};

TEST(VectorStatistics, MaxAbs32WithIndexTakesTheLargerMagnitudeAndTiesGoToTheMaximum)
{
    const TMaxAbsCase cases[] = {
        {{0.5f, -0.9f, 0.9f}, 0.9f, 2},
        {{0.5f, -0.95f, 0.9f}, 0.95f, 1},
        {{-0.2f, -0.2f}, 0.2f, 0},
        {{0.1f, 0.3f, 0.3f}, 0.3f, 1},
    };
    for (const TMaxAbsCase& c : cases) {
        int index = -1;
        EXPECT_EQ(VectorMaxAbs32(c.values.data(), int32_t(c.values.size()), &index), c.peak);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(VectorMaxAbs32(c.values.data(), int32_t(c.values.size())), c.peak);
    }
}

TEST(VectorStatistics, PeakOfEveryLengthFindsTheLargestMagnitudeWherever)
{
    for (int32_t n : kLengths) {
        for (int32_t at : {0, n / 2, n - 1}) {
            std::vector<double> x = Ramp(n, 0.001, 0.0001);
            x[std::size_t(at)] = -3.25;
            EXPECT_EQ(VectorMaxAbs(x.data(), n), 3.25) << n << " " << at;
        }
    }
}

TEST(VectorStatistics, ExtremesAndSums)
{
    const std::vector<float> f = {3.0f, -1.0f, 7.0f, 7.0f, -4.0f};
    int index = -1;
    EXPECT_EQ(VectorMax32(f.data(), 5, &index), 7.0f);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(VectorMinMax32(f.data(), 5), std::make_pair(-4.0f, 7.0f));
    EXPECT_EQ(VectorMinMax32(f.data(), 0), std::make_pair(0.0f, 0.0f));
    const std::vector<double> d = {2.0, -8.0, 1.0};
    EXPECT_EQ(VectorMinMax(d.data(), 3), std::make_pair(-8.0, 2.0));
    EXPECT_EQ(VectorMinMax(d.data(), -1), std::make_pair(0.0, 0.0));
    const std::vector<int32_t> k = {5, -9, 3};
    EXPECT_EQ(VectorMinInt32(k.data(), 3), -9);

    const std::vector<int32_t> big = {2147483647, 2147483647, -5};
    EXPECT_EQ(VectorSumInt32(big.data(), 3), 2147483647);
    const std::vector<int32_t> low = {-2147483647 - 1, -10};
    EXPECT_EQ(VectorSumInt32(low.data(), 2), -2147483647 - 1);
    EXPECT_EQ(VectorSumInt32(k.data(), 3), -1);

    for (int32_t n : kLengths) {
        const std::vector<double> a = Ramp(n, 0.25, 0.5);
        const std::vector<double> b = Ramp(n, -1.0, 0.25);
        double sum = 0.0;
        double dot = 0.0;
        double distance = 0.0;
        for (int32_t i = 0; i < n; ++i) {
            sum += a[std::size_t(i)];
            dot += a[std::size_t(i)] * b[std::size_t(i)];
            distance += std::fabs(a[std::size_t(i)] - b[std::size_t(i)]);
        }
        EXPECT_NEAR(VectorSum(a.data(), n), sum, 1e-9 * (1 + std::fabs(sum))) << n;
        EXPECT_NEAR(VectorL1Distance(a.data(), b.data(), n), distance, 1e-9 * (1 + distance)) << n;
        std::vector<float> af(a.begin(), a.end());
        std::vector<float> bf(b.begin(), b.end());
        float dot32 = 0.0f;
        VectorDotProduct32(af.data(), bf.data(), n, &dot32);
        EXPECT_NEAR(dot32, dot, 1e-3 * (1 + std::fabs(dot))) << n;
        EXPECT_NEAR(VectorSum32(af.data(), n), sum, 1e-3 * (1 + std::fabs(sum))) << n;
        EXPECT_NEAR(VectorL1Distance32(af.data(), bf.data(), n), distance, 1e-3 * (1 + distance)) << n;
    }
    const std::vector<double> ones(512, 1.0);
    const std::vector<double> twos(512, 2.0);
    double result = 0.0;
    VectorDotProduct512(ones.data(), twos.data(), &result);
    EXPECT_EQ(result, 1024.0);

    EXPECT_EQ(VectorL1Distance(nullptr, d.data(), 3), 0.0);
    EXPECT_EQ(VectorL1Distance32(f.data(), nullptr, 3), 0.0);
    EXPECT_EQ(VectorL1Distance(d.data(), d.data(), 0), 0.0);
}

TEST(VectorStatistics, PercentIndexTruncatesAndStaysInside)
{
    struct TCase
    {
        int count;
        float percent;
        int index;
    };
    const TCase cases[] = {{100, 50.0f, 50}, {10, 99.0f, 9}, {10, 100.0f, 9}, {10, 250.0f, 9}, {3, 33.4f, 1}, {8, 0.0f, 0}};
    for (const TCase& c : cases)
        EXPECT_EQ(PercentIndex(c.count, c.percent), c.index) << c.count << " " << c.percent;
}

TEST(VectorConversion, FloatToInt16TruncatesAndSaturates)
{
    const std::vector<float> source = {1.0f, -1.0f, 0.99999f, -0.99999f, 0.5f, 2.0f, -3.0f, 0.0f,
                                       std::numeric_limits<float>::quiet_NaN()};
    std::vector<int16_t> out(source.size());
    VectorFloatToInt16(source.data(), out.data(), int32_t(source.size()));
    EXPECT_EQ(out, (std::vector<int16_t>{32767, -32768, 32767, -32767, 16384, 32767, -32768, 0, 0}));
}

TEST(VectorConversion, IntegersBecomeFractionsOfFullScale)
{
    const std::vector<int16_t> s16 = {-32768, 16384, 1};
    std::vector<double> d(3);
    std::vector<float> f(3);
    VectorInt16ToDouble(s16.data(), d.data(), 3);
    EXPECT_EQ(d, (std::vector<double>{-1.0, 0.5, 1.0 / 32768.0}));
    VectorInt16ToFloat(s16.data(), f.data(), 3);
    EXPECT_EQ(f, (std::vector<float>{-1.0f, 0.5f, 1.0f / 32768.0f}));

    const std::vector<uint8_t> packed = {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x40};
    VectorInt24ToFloat(packed.data(), f.data(), 3);
    EXPECT_EQ(f, (std::vector<float>{-1.0f, 8388607.0f / 8388608.0f, 0.5f}));

    const std::vector<int32_t> s32 = {-2147483647 - 1, 1073741824, 0};
    VectorInt32ToDoubleScaled(s32.data(), d.data(), 3);
    EXPECT_EQ(d, (std::vector<double>{-1.0, 0.5, 0.0}));
    VectorInt32ToFloat(s32.data(), f.data(), 3);
    EXPECT_EQ(f, (std::vector<float>{-1.0f, 0.5f, 0.0f}));
    VectorInt32ToDouble(s32.data(), d.data(), 3);
    EXPECT_EQ(d, (std::vector<double>{-2147483648.0, 1073741824.0, 0.0}));

    const std::vector<double> wide = {1.0, -1.0, 0.5, -2.0, 1e-12};
    std::vector<int32_t> narrow(wide.size());
    VectorDoubleToInt32(wide.data(), narrow.data(), int32_t(wide.size()));
    EXPECT_EQ(narrow, (std::vector<int32_t>{2147483647, -2147483647 - 1, 1073741824, -2147483647 - 1, 0}));
}

TEST(VectorConversion, DoubleToFloatClampsToTheFiniteRangeAndIgnoresNull)
{
    const std::vector<double> source = {1e300, -1e300, 0.25};
    std::vector<float> out(3, 9.0f);
    VectorDoubleToFloat(source.data(), out.data(), 3);
    EXPECT_EQ(out, (std::vector<float>{FLT_MAX, -FLT_MAX, 0.25f}));
    std::vector<float> untouched(3, 9.0f);
    VectorDoubleToFloat(nullptr, untouched.data(), 3);
    EXPECT_EQ(untouched, std::vector<float>(3, 9.0f));

    std::vector<double> back(3);
    const float* sources[] = {out.data()};
    double* targets[] = {back.data()};
    ChannelsFloatToDouble(sources, targets, 1, 3);
    EXPECT_EQ(back[2], 0.25);
    ChannelsFloatToDouble(sources, targets, 0, 3);
}

struct TMatrixCase
{
    int32_t mode;
    double first;
    double second;
};

TEST(StereoMatrix, SumAndDifferenceByModeInPlaceAndOutOfPlace)
{
    const TMatrixCase cases[] = {{2, 1.5, -0.5}, {3, 0.75, -0.25}, {1, 0.5, 1.0}, {0, 0.5, 1.0}, {7, 0.5, 1.0}};
    for (const TMatrixCase& c : cases) {
        for (bool plain : {false, true}) {
            std::vector<double> left(40, 0.5);
            std::vector<double> right(40, 1.0);
            std::vector<double> outLeft(40, 0.0);
            std::vector<double> outRight(40, 0.0);
            const double* source[] = {left.data(), right.data()};
            double* destination[] = {outLeft.data(), outRight.data()};
            StereoMatrix(source, 40, destination, c.mode, plain);
            if (c.mode == 2 || c.mode == 3) {
                EXPECT_EQ(outLeft[39], c.first) << c.mode << plain;
                EXPECT_EQ(outRight[39], c.second) << c.mode << plain;
            } else {
                EXPECT_EQ(outLeft[39], 0.0);
            }
            // The same arrays as source and destination.
            double* pair[] = {left.data(), right.data()};
            StereoMatrix(source, 40, pair, c.mode, plain);
            EXPECT_EQ(left[0], c.first) << c.mode << plain;
            EXPECT_EQ(right[0], c.second) << c.mode << plain;
        }
        std::vector<double> left(5, 0.5);
        std::vector<double> right(5, 1.0);
        double* pair[] = {left.data(), right.data()};
        StereoMatrixInPlace(pair, 5, c.mode);
        EXPECT_EQ(left[4], c.first);
        EXPECT_EQ(right[4], c.second);
        std::vector<float> leftF(5, 0.5f);
        std::vector<float> rightF(5, 1.0f);
        float* pairF[] = {leftF.data(), rightF.data()};
        StereoMatrixInPlace32(pairF, 5, c.mode);
        EXPECT_EQ(leftF[4], float(c.first));
        EXPECT_EQ(rightF[4], float(c.second));
    }
}

TEST(StereoMatrix, ModeOneDependsOnTheFlag)
{
    EXPECT_EQ(StereoMatrixMode(1, 1), 3);
    EXPECT_EQ(StereoMatrixMode(1, 0), 2);
    EXPECT_EQ(StereoMatrixMode(1, 5), 2);
    EXPECT_EQ(StereoMatrixMode(2, 1), 2);
    EXPECT_EQ(StereoMatrixMode(0, 1), 0);
}

TEST(PowerSpectrum, LevelsAreExactAtPowersOfTwoAndFloorAtMinus144)
{
    struct TCase
    {
        float re;
        float im;
        double level;
        double tolerance;
    };
    const TCase cases[] = {
        {1.0f, 0.0f, 0.0, 0.0},
        {0.0f, 0.0f, -144.0, 0.0},
        {2.0f, 0.0f, 6.020599913279623, 1e-6},
        {0.0f, 0.5f, -6.020599913279623, 1e-6},
        {1e-20f, 0.0f, -144.0, 0.0}, // power 1e-40 is below 2^-122
        {3.0f, 0.0f, 10.0 * std::log10(9.0), 0.27},
    };
    for (float offset : {0.0f, 10.0f}) {
        for (const TCase& c : cases) {
            const float bin[2] = {c.re, c.im};
            float out = 0.0f;
            PowerSpectrumToDb(bin, 1, &out, offset);
            EXPECT_NEAR(out, c.level + offset, c.tolerance + 1e-5) << c.re << " " << c.im;
            if (c.level > -144.0) {
                const double exact = 10.0 * std::log10(double(c.re) * c.re + double(c.im) * c.im);
                EXPECT_LE(out, float(exact + offset) + 1e-4f) << "the approximation never reads high";
            }
        }
    }
}

} // namespace

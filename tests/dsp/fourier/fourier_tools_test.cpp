#include "dsp/fourier/block_processor.h"
#include "dsp/fourier/fft_complex.h"
#include "dsp/fourier/multi_thread_factory.h"
#include "dsp/fourier/small_column_matrix.h"
#include "dsp/fourier/analysis_window.h"

#include "tests/support/real_time_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using Halvorn::Spectral::ApplyWindow;
using Halvorn::Spectral::BlockSpectralProcessor;

std::vector<double> Ones(int n)
{
    return std::vector<double>(static_cast<std::size_t>(n), 1.0);
}

TEST(SpectralWindow, ValuesAtTheEndsAndTheMiddle)
{
    struct TCase
    {
        int type;
        double first;
        double middle; // at n = 4 of 9 points
    };
    const TCase cases[] = {
        {0, 1.0, 1.0},      {1, 0.0, 1.0},     {2, 0.0, 1.0},      {3, 0.08, 1.0},
        {4, 0.0, 1.0},      {5, 6e-5, 1.0},    {6, std::sqrt(6e-5), 1.0}, {7, 0.0, 1.0 / 1.0},
        {13, 0.0, 1.0},     {14, 0.0, 1.0},    {15, 0.0, 1.0}, {16, 3.628e-4, 1.0},
        {17, -4.21e-4, 1.0}, {18, std::exp(-8.0), 1.0}, {19, 0.0, 1.0}, {20, 0.0, 1.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<double> w = Ones(9);
        ApplyWindow(w.data(), w.data(), 9, c.type);
        EXPECT_NEAR(w[0], c.first, 1e-4);
        EXPECT_NEAR(w[4], c.middle, 1e-4);
        EXPECT_NEAR(w[8], w[0], 1e-9); // symmetric
    }
}

TEST(SpectralWindow, KaiserWindowsNarrowWithTheirBeta)
{
    double previous = 1.0;
    for (int type : {9, 10, 11}) {
        std::vector<double> w = Ones(33);
        ApplyWindow(w.data(), w.data(), 33, type);
        EXPECT_NEAR(w[16], 1.0, 1e-12);
        EXPECT_LT(w[0], previous);
        previous = w[0];
    }
    // Beta 2 pi: the edge is 1 / I0(2 pi).
    std::vector<double> w = Ones(33);
    ApplyWindow(w.data(), w.data(), 33, 9);
    EXPECT_NEAR(w[0], 1.0 / 87.10851, 1e-5);
}

TEST(SpectralWindow, OutOfRangeTypesAndShortVendorWindowsLeaveTheDestination)
{
    const std::vector<double> source = {2.0, 3.0};
    for (int type : {21, 40, -1, 1, 2, 3, 4}) {
        SCOPED_TRACE(type);
        std::vector<double> destination = {7.0, 7.0};
        ApplyWindow(source.data(), destination.data(), 2, type);
        EXPECT_EQ(destination, (std::vector<double> {7.0, 7.0}));
    }
    std::vector<double> copied(2);
    ApplyWindow(source.data(), copied.data(), 2, 0);
    EXPECT_EQ(copied, source);
}

TEST(SpectralWindow, ParzenOfOnesIsSymmetricAndPeaksAtOne)
{
    for (int n : {16, 17}) {
        SCOPED_TRACE(n);
        std::vector<double> w = Ones(n);
        ApplyWindow(w.data(), w.data(), n, 12);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(w[std::size_t(i)], w[std::size_t(n - 1 - i)], 1e-12) << i;
        EXPECT_GT(w[std::size_t(n / 2)], 0.9);
        EXPECT_LT(w[0], 0.01);
    }
}

TEST(SpectralWindow, PeriodicFormIsTheSymmetricWindowOneLonger)
{
    std::vector<double> periodic(8);
    Halvorn::Spectral::MakePeriodicWindow(periodic.data(), 8, 2);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(periodic[std::size_t(i)], 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / 8.0), 1e-12);
}

TEST(FFTComplexDouble, ForwardThenInverseGivesTheInputBack)
{
    using Halvorn::DSP::Tool::Transform::FFTComplexDouble;
    FFTComplexDouble forward(FFTComplexDouble::EDirection::Forward);
    FFTComplexDouble inverse(FFTComplexDouble::EDirection::Inverse);
    forward.setLength(100); // rounded up to 128
    inverse.setLength(100);
    ASSERT_FALSE(forward.activate());
    ASSERT_FALSE(inverse.activate());
    EXPECT_EQ(forward.order(), 7);
    EXPECT_EQ(forward.size(), 128);
    std::vector<double> real(128), imag(128, 0.0), re(128), im(128);
    for (int i = 0; i < 128; ++i)
        real[std::size_t(i)] = std::sin(0.3 * i) + 0.25;
    forward.transform(real.data(), imag.data(), re.data(), im.data());
    EXPECT_NEAR(re[0], 0.25 * 128 + [&] { double s = 0; for (int i = 0; i < 128; ++i) s += std::sin(0.3 * i); return s; }(), 1e-9);
    std::vector<double> backReal(128), backImag(128);
    inverse.transform(re.data(), im.data(), backReal.data(), backImag.data());
    for (int i = 0; i < 128; ++i) {
        EXPECT_NEAR(backReal[std::size_t(i)], real[std::size_t(i)], 1e-12);
        EXPECT_NEAR(backImag[std::size_t(i)], 0.0, 1e-12);
    }
    FFTComplexDouble empty;
    EXPECT_TRUE(empty.activate());
}

class BlockSpectralProcessorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<BlockSpectralProcessor>(48000.0f);
        ASSERT_EQ(processor->setChannels(2, 1), 0);
        ASSERT_EQ(processor->channelCount(), 2);
        ASSERT_FALSE(processor->activate());
        processor->reset();
    }

    std::vector<float> Run(const std::vector<int>& calls, const std::vector<float>& input)
    {
        std::vector<float> left = input, right(input.size(), 0.0f);
        std::size_t at = 0;
        for (int n : calls) {
            float* data[2] = {left.data() + at, right.data() + at};
            processor->process(data, data, n);
            at += std::size_t(n);
        }
        return left;
    }

    std::unique_ptr<BlockSpectralProcessor> processor;
};

TEST_F(BlockSpectralProcessorTest, UnitGainsResynthesiseTheInputOneFrameLater)
{
    EXPECT_EQ(processor->latency(), 1024);
    EXPECT_EQ(processor->hop(), 256);
    EXPECT_EQ(processor->binCount(), 513);
    std::vector<float> input(8192);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = float(0.5 * std::sin(0.05 * double(i)) + 0.2 * std::sin(0.71 * double(i)));
    const std::vector<float> output = Run({8192}, input);
    for (std::size_t i = 0; i < 1024; ++i)
        ASSERT_NEAR(output[i], 0.0f, 1e-6f) << i;
    // The Hann and Hamming pair adds up exactly at a quarter-frame hop.
    for (std::size_t i = 2048; i < input.size(); ++i)
        ASSERT_NEAR(output[i], input[i - 1024], 1e-5f) << i;
}

TEST_F(BlockSpectralProcessorTest, CallsOfAnySizeGiveTheSameOutput)
{
    std::vector<float> input(5000);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = float(std::cos(0.013 * double(i * i % 977)));
    const std::vector<float> whole = Run({5000}, input);
    processor->reset();
    const std::vector<float> pieces = Run({0, 1, 255, 300, 0, 1000, 3444}, input);
    EXPECT_EQ(whole, pieces);
}

TEST_F(BlockSpectralProcessorTest, ZeroGainsSilenceAChannel)
{
    std::vector<float> zeros(513, 0.0f), ones(513, 1.0f);
    const float* gains[2] = {zeros.data(), ones.data()};
    processor->setGains(gains);
    std::vector<float> input(4096, 0.5f);
    const std::vector<float> output = Run({4096}, input);
    for (float value : output)
        EXPECT_EQ(value, 0.0f);
}

TEST_F(BlockSpectralProcessorTest, StreamsWithoutAllocatingOrLocking)
{
    std::vector<float> left(3000, 0.25f), right(3000, -0.25f);
    float* data[2] = {left.data(), right.data()};
    ExpectRealTime([&] { processor->process(data, data, 3000); });
}

TEST(SmallColumnMatrix, ResizeKeepsWhatStaysInsideAndZeroesTheRest)
{
    Halvorn::DSP::Data::SmallColumnMatrix matrix;
    matrix.setActivatedSize(4, 4);
    ASSERT_FALSE(matrix.activate());
    matrix.resize(2, 3);
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 3; ++r)
            matrix.at(c, r) = float(10 * c + r + 1);
    matrix.resize(3, 2);
    EXPECT_EQ(matrix.columns(), 3);
    EXPECT_EQ(matrix.rows(), 2);
    const std::vector<float> expected = {1, 2, 11, 12, 0, 0};
    EXPECT_EQ(std::vector<float>(matrix.data(), matrix.data() + 6), expected);
    matrix.resize(5, 5); // beyond the activated size: refused
    EXPECT_EQ(matrix.columns(), 3);
    matrix.reset();
    EXPECT_EQ(matrix.at(0, 0), 0.0f);
}

TEST(NoMultiThread, RunsEveryJobInOrderOnTheCallingThreadWithOneWorker)
{
    std::unique_ptr<Halvorn::DSP::Tool::IMultiThread> runner(Halvorn::Spectral::MultiThreadFactory()());
    int workersMade = 0;
    std::vector<std::pair<int, void*>> calls;
    runner->setThreadCount(3);
    runner->setWorkerFactory([&workersMade] {
        ++workersMade;
        return new Halvorn::DSP::Tool::BaseDynamicTool;
    });
    runner->setJobFactory([&calls](int32_t index) {
        return [&calls, index](int32_t, Halvorn::DSP::Tool::BaseDynamicTool* worker, void* argument) {
            EXPECT_TRUE(worker->isActive());
            calls.emplace_back(index, argument);
        };
    });
    ASSERT_FALSE(runner->activate());
    int argument = 0;
    runner->forEachJob(&argument);
    EXPECT_EQ(workersMade, 1);
    EXPECT_EQ(calls, (std::vector<std::pair<int, void*>> {{0, &argument}, {1, &argument}, {2, &argument}}));
    EXPECT_FALSE(runner->deactivate());
    EXPECT_FALSE(runner->isActive());
}

} // namespace

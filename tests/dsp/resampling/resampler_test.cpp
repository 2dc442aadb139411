#include "dsp/resampling/resampler.h"

#include "foundation/tasks/executor.h"
#include "foundation/tasks/task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using Halvorn::DSP::TLumbracResampler2;

// Runs every task at once on the submitting thread and counts them.
class TCountingExecutor final : public AExecutor
{
public:
    void execute(ATask* task, uint8_t) override
    {
        ++submitted;
        task->run();
        task->done();
    }
    void executeAll(std::span<ATask* const> tasks, uint8_t priorityClass) override
    {
        for (ATask* task : tasks)
            execute(task, priorityClass);
    }
    std::atomic<int> submitted {0};
};

class ResamplerTest : public testing::Test
{
protected:
    void SetUp() override { Halvorn::Soxr::LoadLibrary(); }

    // Streams every channel through in blocks and flushes; the outputs.
    template <typename T>
    static std::vector<std::vector<T>> Convert(TLumbracResampler2<T>& resampler, const std::vector<std::vector<T>>& input,
                                               int block, int room)
    {
        const int channels = int(input.size());
        std::vector<std::vector<T>> output(static_cast<std::size_t>(channels));
        std::vector<std::vector<T>> scratch(static_cast<std::size_t>(channels), std::vector<T>(static_cast<std::size_t>(room)));
        std::vector<T*> in(static_cast<std::size_t>(channels)), out(static_cast<std::size_t>(channels));
        std::size_t at = 0;
        const std::size_t frames = input[0].size();
        auto collect = [&](int produced) {
            for (int c = 0; c < channels; ++c)
                output[std::size_t(c)].insert(output[std::size_t(c)].end(), scratch[std::size_t(c)].begin(),
                                              scratch[std::size_t(c)].begin() + produced);
        };
        while (at < frames) {
            for (int c = 0; c < channels; ++c) {
                in[std::size_t(c)] = const_cast<T*>(input[std::size_t(c)].data()) + at;
                out[std::size_t(c)] = scratch[std::size_t(c)].data();
            }
            int inputLength = int(std::min<std::size_t>(std::size_t(block), frames - at));
            int outputLength = room;
            const int produced = resampler.process(in.data(), out.data(), &inputLength, &outputLength);
            EXPECT_EQ(produced, outputLength);
            if (produced < 0)
                return output;
            collect(produced);
            at += std::size_t(inputLength);
        }
        for (int guard = 0; guard < 1000; ++guard) {
            for (int c = 0; c < channels; ++c)
                out[std::size_t(c)] = scratch[std::size_t(c)].data();
            int outputLength = room;
            const int produced = resampler.flush(out.data(), &outputLength);
            if (produced <= 0)
                break;
            collect(produced);
        }
        return output;
    }

    template <typename T>
    static std::vector<T> Sine(double frequency, double rate, int frames, double amplitude = 0.5)
    {
        std::vector<T> samples(static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i)
            samples[std::size_t(i)] = T(amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / rate));
        return samples;
    }

    template <typename T>
    static double Rms(const std::vector<T>& samples, std::size_t from, std::size_t to)
    {
        double sum = 0.0;
        for (std::size_t i = from; i < to; ++i)
            sum += double(samples[i]) * double(samples[i]);
        return std::sqrt(sum / double(to - from));
    }

    TExecutorRef executor() { return TExecutorRef {&counting, kNormalTaskPriority}; }

    TCountingExecutor counting;
};

TEST_F(ResamplerTest, RefusesToStartWithoutTheLibraryOrWithImpossibleRates)
{
    Halvorn::Soxr::UnloadLibrary();
    TLumbracResampler2<float> unloaded(2, 44100, 48000, 1, executor());
    EXPECT_FALSE(unloaded.initialize());
    Halvorn::Soxr::LoadLibrary();

    TLumbracResampler2<float> impossible(2, 0, 48000, 1, executor());
    EXPECT_FALSE(impossible.initialize());
    EXPECT_FALSE(impossible.lastError().isEmpty());
}

TEST_F(ResamplerTest, QualityChoosesRecipeAndPassband)
{
    struct TCase
    {
        int quality;
        double passbandEnd;
    };
    const TCase cases[] = {{0, 0.9}, {1, 0.915}, {2, 0.98}, {3, 0.985}, {7, 0.915}, {-1, 0.915}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.quality);
        TLumbracResampler2<double> resampler(1, 44100, 48000, c.quality, executor());
        EXPECT_EQ(resampler.qualitySpec().passbandEnd, c.passbandEnd);
        EXPECT_EQ(resampler.ioSpec().inputType, Halvorn::Soxr::kSplitFloat64);
        EXPECT_TRUE(resampler.initialize());
    }
    TLumbracResampler2<float> single(1, 44100, 48000, 1, executor());
    EXPECT_EQ(single.ioSpec().outputType, Halvorn::Soxr::kSplitFloat32);
    EXPECT_STREQ(Halvorn::Soxr::MakeIoSpec(8, 4).error, "invalid io datatype(s)");
}

// Tones across the band, converted down and up: the pass band keeps its
// level, a tone above the new Nyquist frequency is rejected.
TEST_F(ResamplerTest, ResponseToTonesAcrossTheBand)
{
    struct TCase
    {
        int from;
        int to;
        int quality;
        double frequency;
        double gainDb;
        double tolerance;
    };
    const TCase cases[] = {
        {48000, 44100, 3, 100.0, 0.0, 0.05},   {48000, 44100, 3, 5000.0, 0.0, 0.05},
        {48000, 44100, 3, 19000.0, 0.0, 0.05}, {48000, 44100, 3, 23000.0, -200.0, 100.0},
        {44100, 96000, 2, 1000.0, 0.0, 0.05},  {44100, 96000, 2, 20000.0, 0.0, 0.1},
        {48000, 32000, 1, 12000.0, 0.0, 0.5},  {48000, 32000, 1, 20000.0, -200.0, 120.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " Hz, quality " << c.quality << ", "
                                        << c.frequency << " Hz");
        TLumbracResampler2<double> resampler(1, c.from, c.to, c.quality, executor());
        ASSERT_TRUE(resampler.initialize());
        const auto output = Convert(resampler, {Sine<double>(c.frequency, c.from, c.from)}, 1000, 4000)[0];
        ASSERT_NEAR(double(output.size()), double(c.to), 2.0);
        const double level = 20.0 * std::log10(Rms(output, output.size() / 4, output.size() * 3 / 4) / (0.5 / std::sqrt(2.0)) + 1e-30);
        EXPECT_NEAR(level, c.gainDb, c.tolerance);
    }
}

// A logarithmic sweep from 20 Hz to 20 kHz at 48 kHz to 44.1 kHz: its
// envelope stays flat.
TEST_F(ResamplerTest, ASineSweepKeepsItsLevel)
{
    const int from = 48000, to = 44100, frames = 4 * from;
    std::vector<float> sweep(static_cast<std::size_t>(frames));
    const double start = 20.0, end = 20000.0, seconds = 4.0;
    const double k = std::log(end / start);
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / from;
        sweep[std::size_t(i)] = float(0.5 * std::sin(2.0 * std::numbers::pi * start * seconds / k * (std::exp(t / seconds * k) - 1.0)));
    }
    TLumbracResampler2<float> resampler(1, from, to, 3, executor());
    ASSERT_TRUE(resampler.initialize());
    const auto output = Convert(resampler, {sweep}, 4096, 4096)[0];
    // 50 ms windows (50 periods and more) from 1 kHz up to the window that
    // reaches 19.5 kHz.
    const std::size_t window = 2205;
    const auto timeOf = [&](double frequency) { return std::size_t(std::log(frequency / start) / k * seconds * to); };
    for (std::size_t at = timeOf(1000.0); at + window < timeOf(19500.0); at += window) {
        const double level = 20.0 * std::log10(Rms(output, at, at + window) / (0.5 / std::sqrt(2.0)));
        ASSERT_NEAR(level, 0.0, 0.15) << "at " << double(at) / to << " s";
    }
}

TEST_F(ResamplerTest, StereoBlocksOfAnySizeGiveTheSameSamplesAsMonoInOneGo)
{
    const auto left = Sine<float>(997.0, 44100, 20000, 0.7);
    const auto right = Sine<float>(3001.0, 44100, 20000, 0.3);
    TLumbracResampler2<float> stereo(2, 44100, 48000, 2, executor());
    ASSERT_TRUE(stereo.initialize());
    const auto both = Convert(stereo, {left, right}, 333, 500);
    EXPECT_GT(counting.submitted.load(), 0); // the right channel ran on the executor

    TLumbracResampler2<float> mono(1, 44100, 48000, 2, executor());
    ASSERT_TRUE(mono.initialize());
    counting.submitted = 0;
    const auto alone = Convert(mono, {right}, 20000, 30000);
    EXPECT_EQ(counting.submitted.load(), 0); // a single channel stays on the caller
    EXPECT_EQ(both[1], alone[0]);
    EXPECT_EQ(both[0].size(), both[1].size());
}

TEST_F(ResamplerTest, SmallRoomConsumesOnlyWhatItNeeds)
{
    const auto input = Sine<double>(1000.0, 48000, 1000);
    TLumbracResampler2<double> resampler(1, 48000, 24000, 1, executor());
    ASSERT_TRUE(resampler.initialize());
    std::vector<double> out(10);
    double* in = const_cast<double*>(input.data());
    double* outPointer = out.data();
    int inputLength = 1000;
    int outputLength = 10;
    EXPECT_GE(resampler.process(&in, &outPointer, &inputLength, &outputLength), 0);
    EXPECT_LE(inputLength, 20);
    EXPECT_LE(outputLength, 10);
}

TEST_F(ResamplerTest, ANegativeLengthEndsTheStreamAndNullInputDrains)
{
    const auto input = Sine<double>(1000.0, 44100, 4410);
    TLumbracResampler2<double> ended(1, 44100, 48000, 2, executor());
    ASSERT_TRUE(ended.initialize());
    std::vector<double> out(10000);
    double* in = const_cast<double*>(input.data());
    double* outPointer = out.data();
    int inputLength = ~4410;
    int outputLength = 10000;
    const int produced = ended.process(&in, &outPointer, &inputLength, &outputLength);
    EXPECT_EQ(inputLength, 4410);
    // Everything came out at once: the stream's end was handed over.
    EXPECT_NEAR(produced, 4800, 1);
    outputLength = 10000;
    EXPECT_EQ(ended.flush(&outPointer, &outputLength), 0);

    // The same block ended by a flush call gives the same samples.
    TLumbracResampler2<double> flushed(1, 44100, 48000, 2, executor());
    ASSERT_TRUE(flushed.initialize());
    std::vector<double> again(10000);
    double* againPointer = again.data();
    inputLength = 4410;
    outputLength = 10000;
    int total = flushed.process(&in, &againPointer, &inputLength, &outputLength);
    while (true) {
        double* rest = again.data() + total;
        outputLength = 10000 - total;
        const int more = flushed.process(nullptr, &rest, nullptr, &outputLength);
        if (more <= 0)
            break;
        total += more;
    }
    ASSERT_EQ(total, produced);
    for (int i = 0; i < total; ++i)
        ASSERT_EQ(again[std::size_t(i)], out[std::size_t(i)]) << i;
}

} // namespace

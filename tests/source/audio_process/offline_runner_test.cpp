#include "source/audio_process/offline_runner.h"

#include "source/audio_files/opening/audio_file_opener.h"
#include "source/wave/wave.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"
#include "tests/source/audio_process/process_test_documents.h"

#include "foundation/events/progress_observer.h"
#include "foundation/system/exception.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

using namespace ProcessTestDocuments;

namespace {

// One process call as the processor saw it.
struct TRunnerCall
{
    EProcessInput flag;
    int32_t frames;
    double firstSample; // channel 0, frame 0; NaN for an empty view
};

// Scales every block by a gain and records the calls; answers can be
// replaced per call to drive the runner through its other paths.
class TRunnerRecordingProcessor final : public IReadWriteProcessor<double>
{
public:
    explicit TRunnerRecordingProcessor(double gain = 0.5)
        : m_gain(gain)
    {
    }

    EProcessResult process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                           EProcessInput flag) override
    {
        calls.push_back({flag, input.frameCount, input.frameCount > 0 ? input.channels[0][0] : std::nan("")});
        if (answer) {
            if (const std::optional<EProcessResult> result = answer(int32_t(calls.size()) - 1, flag))
                return *result;
        }
        if (flag != kBlock)
            return kFinished;
        output.setSize(output.channelCount(), input.frameCount);
        for (int32_t c = 0; c < output.channelCount(); ++c) {
            for (int32_t f = 0; f < input.frameCount; ++f)
                output.channel(c)[f] = input.channels[c % input.channelCount][f] * m_gain;
        }
        return kOutputReady;
    }
    void cancel() override { ++cancels; }

    std::vector<TRunnerCall> calls;
    int32_t cancels = 0;
    // (call index, flag) -> an answer in place of the gain's, or nothing.
    std::function<std::optional<EProcessResult>(int32_t, EProcessInput)> answer;

private:
    double m_gain;
};

// Analyses the first pass and writes in the second: the gain is the
// inverse of the peak found.
class TRunnerTwoPassProcessor final : public IReadWriteProcessor<double>
{
public:
    EProcessResult process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                           EProcessInput flag) override
    {
        if (m_pass == 1) {
            for (int32_t c = 0; c < input.channelCount; ++c) {
                for (int32_t f = 0; f < input.frameCount; ++f)
                    m_peak = std::max(m_peak, std::abs(input.channels[c][f]));
            }
            if (flag == kEndOfInput) {
                ++m_pass;
                return kNextPass;
            }
            return kNeedInput;
        }
        if (flag != kBlock)
            return kFinished;
        output.setSize(output.channelCount(), input.frameCount);
        for (int32_t c = 0; c < output.channelCount(); ++c) {
            for (int32_t f = 0; f < input.frameCount; ++f)
                output.channel(c)[f] = input.channels[c][f] / m_peak;
        }
        return kOutputReady;
    }

    int32_t passes() const { return m_pass; }

private:
    int32_t m_pass = 1;
    double m_peak = 0.0;
};

class TRunnerCancellingObserver final : public IProgressObserver
{
public:
    explicit TRunnerCancellingObserver(int32_t cancelAtCall)
        : m_cancelAt(cancelAtCall)
    {
    }
    int progress(double fraction) override
    {
        fractions.push_back(fraction);
        return int32_t(fractions.size()) >= m_cancelAt ? 1 : 0;
    }
    std::vector<double> fractions;

private:
    int32_t m_cancelAt;
};

float RunnerSample(int64_t frame, int32_t channel)
{
    // Exact in float and double; never zero, so margin zeros stand out.
    return 0.25f + float(frame % 997) / 2048.0f - float(channel) / 16.0f;
}

std::vector<double> RunnerChannel(const TWave& wave, int32_t channel)
{
    return Samples(wave)[size_t(channel)];
}

TProcessWaveRangeOptions RunnerOptions(const QString& title = QStringLiteral("Runner Test"))
{
    TProcessWaveRangeOptions options;
    options.title = title;
    return options;
}

int32_t RunnerScratchFilesLeft()
{
    return int32_t(QDir(QDir::tempPath()).entryList({QStringLiteral("kzprocess*")}, QDir::Files).size());
}

} // namespace

TEST(OfflineRunner, GainOverRangesOfEveryBlockShape)
{
    const struct
    {
        const char* name;
        int64_t first;
        int64_t last;
        int32_t blocks; // data blocks before the end of input
    } cases[] = {
        {"one frame", 10, 10, 1},
        {"one frame short of a block", 0, 4094, 1},
        {"exactly one block", 100, 4195, 1},
        {"one frame over a block", 0, 4096, 2},
        {"not a multiple of the block", 7, 10006, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = MakeWave(2, 12000, RunnerSample);
        const std::vector<std::vector<double>> before = Samples(*wave);
        TRunnerRecordingProcessor gain;
        ASSERT_TRUE(ProcessWaveRange(nullptr, *wave, TAudioRange({c.first, c.last}, 0b11), gain, RunnerOptions()));

        ASSERT_EQ(int32_t(gain.calls.size()), c.blocks + 1);
        int64_t frames = 0;
        for (int32_t i = 0; i < c.blocks; ++i) {
            EXPECT_EQ(gain.calls[size_t(i)].flag, kBlock);
            EXPECT_LE(gain.calls[size_t(i)].frames, kProcessBlockFrames);
            frames += gain.calls[size_t(i)].frames;
        }
        EXPECT_EQ(frames, c.last - c.first + 1);
        EXPECT_EQ(gain.calls.back().flag, kEndOfInput);
        EXPECT_EQ(gain.calls.back().frames, 0);

        const std::vector<std::vector<double>> after = Samples(*wave);
        ASSERT_EQ(after[0].size(), before[0].size());
        for (int32_t ch = 0; ch < 2; ++ch) {
            for (size_t f = 0; f < before[0].size(); ++f) {
                const bool inside = int64_t(f) >= c.first && int64_t(f) <= c.last;
                ASSERT_EQ(after[size_t(ch)][f], inside ? before[size_t(ch)][f] * 0.5 : before[size_t(ch)][f])
                    << "channel " << ch << " frame " << f;
            }
        }
    }
}

TEST(OfflineRunner, OneUndoStepNamedByTheTitleRestoresExactly)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 9000, RunnerSample);
    const std::vector<std::vector<double>> before = Samples(*wave);
    const size_t steps = wave->versionManager().history().size();
    TRunnerRecordingProcessor gain;
    TProcessWaveRangeOptions options = RunnerOptions(QStringLiteral("Level Changed"));
    options.withUndo = true;
    ASSERT_TRUE(ProcessWaveRange(nullptr, *wave, TAudioRange({1000, 5999}, 0b01), gain, std::move(options)));

    EXPECT_EQ(wave->versionManager().history().size(), steps + 1);
    EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Level Changed"));
    EXPECT_EQ(RunnerChannel(*wave, 1), before[1]) << "the unmasked channel";
    EXPECT_EQ(RunnerChannel(*wave, 0)[3000], before[0][3000] * 0.5);
    ASSERT_TRUE(wave->versionManager().undo());
    EXPECT_EQ(Samples(*wave), before);
}

TEST(OfflineRunner, CallersTransactionNamesTheStep)
{
    const TRetainPtr<TWave> wave = MakeWave(1, 5000, RunnerSample);
    const size_t steps = wave->versionManager().history().size();
    {
        TScopedWaveTransaction transaction(*wave, WaveKinds::kLevelChanged);
        TRunnerRecordingProcessor gain;
        ASSERT_TRUE(ProcessWaveRange(nullptr, *wave, TAudioRange({0, 4999}, 1), gain, RunnerOptions()));
    }
    EXPECT_EQ(wave->versionManager().history().size(), steps + 1);
    EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Level Changed"));

    // Handed to the runner, the transaction ends with the delivery.
    TRunnerRecordingProcessor gain;
    TProcessWaveRangeOptions options = RunnerOptions();
    options.openTransaction = std::make_unique<TScopedWaveTransaction>(*wave, WaveKinds::kPhaseInverted);
    ASSERT_TRUE(ProcessWaveRange(nullptr, *wave, TAudioRange({0, 99}, 1), gain, std::move(options)));
    EXPECT_EQ(wave->versionManager().history().size(), steps + 2);
    EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Phase Inverted"));
}

TEST(OfflineRunner, EmptyRangeGetsOnlyTheEndOfInputAndChangesNothing)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 3000, RunnerSample);
    const std::vector<std::vector<double>> before = Samples(*wave);
    const size_t steps = wave->versionManager().history().size();
    TRunnerRecordingProcessor gain;
    EXPECT_TRUE(ProcessWaveRange(nullptr, *wave, TAudioRange({500, 499}, 0b11), gain, RunnerOptions()));
    ASSERT_EQ(gain.calls.size(), 1u);
    EXPECT_EQ(gain.calls[0].flag, kEndOfInput);
    EXPECT_EQ(Samples(*wave), before);
    EXPECT_EQ(wave->versionManager().history().size(), steps) << "nothing written commits nothing";
}

TEST(OfflineRunner, EndOfInputIsToldOnceWhateverTheAnswer)
{
    // A processor that never says it is finished must not keep the pass going.
    for (const EProcessResult answer : {kOutputReady, kNeedInput}) {
        SCOPED_TRACE(int(answer));
        const TRetainPtr<TWave> wave = MakeWave(1, 5000, RunnerSample);
        TRunnerRecordingProcessor gain;
        gain.answer = [answer](int32_t, EProcessInput flag) -> std::optional<EProcessResult> {
            if (flag == kEndOfInput)
                return answer;
            return std::nullopt;
        };
        EXPECT_TRUE(ProcessWaveRange(nullptr, *wave, TAudioRange({0, 4999}, 1), gain, RunnerOptions()));
        ASSERT_EQ(gain.calls.size(), 3u);
        EXPECT_EQ(gain.calls[2].flag, kEndOfInput);
    }
}

TEST(OfflineRunner, NothingWrittenCommitsOnlyWhenAskedTo)
{
    for (const bool commitEmpty : {false, true}) {
        SCOPED_TRACE(commitEmpty ? "commit empty" : "drop empty");
        const TRetainPtr<TWave> wave = MakeWave(1, 6000, RunnerSample);
        TRunnerRecordingProcessor silent;
        silent.answer = [](int32_t, EProcessInput flag) -> std::optional<EProcessResult> {
            return flag == kBlock ? kNeedInput : kFinished;
        };
        TProcessWaveRangeOptions options = RunnerOptions();
        options.commitEmpty = commitEmpty;
        EXPECT_TRUE(ProcessWaveRange(nullptr, *wave, TAudioRange({1000, 1999}, 1), silent, std::move(options)));
        // An empty result committed in place removes the range.
        EXPECT_EQ(wave->length(), commitEmpty ? 5000 : 6000);
    }
}

TEST(OfflineRunner, SecondPassWritesAndFirstPassWritesNothing)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 10000, RunnerSample);
    const std::vector<std::vector<double>> before = Samples(*wave);
    TRunnerTwoPassProcessor normalise;
    ASSERT_TRUE(ProcessWaveRange(nullptr, *wave, TAudioRange({0, 9999}, 0b11), normalise, RunnerOptions()));
    EXPECT_EQ(normalise.passes(), 2);
    EXPECT_EQ(wave->length(), 10000) << "only the second pass reached the output";
    double peak = 0;
    for (const std::vector<double>& channel : before) {
        for (double sample : channel)
            peak = std::max(peak, std::abs(sample));
    }
    EXPECT_DOUBLE_EQ(RunnerChannel(*wave, 1)[4321], before[1][4321] / peak);
}

TEST(OfflineRunner, MarginsReadZerosBeyondTheFile)
{
    const TRetainPtr<TWave> wave = MakeWave(1, 5000, RunnerSample);
    const std::vector<double> before = RunnerChannel(*wave, 0);
    std::vector<double> seen;
    // Keeps every input frame, and writes nothing back.
    struct TCollect final : IReadWriteProcessor<double>
    {
        std::vector<double>* frames;
        EProcessResult process(const TProcessBlockView& input, TSampleBuffer<double>&, EProcessInput flag) override
        {
            frames->insert(frames->end(), input.channels[0], input.channels[0] + input.frameCount);
            return flag == kBlock ? kNeedInput : kFinished;
        }
    } collect;
    collect.frames = &seen;

    // Range 40..4989 with a margin of 100: 60 zeros ahead, 90 after.
    ASSERT_TRUE(ProcessWaveRange(nullptr, *wave, TAudioRange({40, 4989}, 1), collect, [] {
        TProcessWaveRangeOptions options = RunnerOptions();
        options.margin = 100;
        return options;
    }()));
    ASSERT_EQ(seen.size(), size_t(60 + 5000 + 90));
    for (size_t i = 0; i < 60; ++i)
        ASSERT_EQ(seen[i], 0.0) << i;
    EXPECT_EQ(seen[60], before[0]);
    EXPECT_EQ(seen[60 + 4999], before[4999]);
    for (size_t i = 60 + 5000; i < seen.size(); ++i)
        ASSERT_EQ(seen[i], 0.0) << i;
}

TEST(OfflineRunner, MoreOutputDrainsBeforeReadingOn)
{
    const TRetainPtr<TWave> wave = MakeWave(1, 6000, RunnerSample);
    const std::vector<double> before = RunnerChannel(*wave, 0);
    // Gives each block back in two halves: the second on the drain call.
    struct THalves final : IReadWriteProcessor<double>
    {
        std::vector<double> pending;
        std::vector<std::pair<EProcessInput, int32_t>> calls;
        EProcessResult process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                               EProcessInput flag) override
        {
            calls.push_back({flag, input.frameCount});
            if (flag == kEndOfInput)
                return kFinished;
            if (flag == kBlock)
                pending.assign(input.channels[0], input.channels[0] + input.frameCount);
            const int32_t half = flag == kBlock ? int32_t(pending.size() / 2) : int32_t(pending.size());
            output.setSize(1, half);
            std::copy_n(pending.begin(), half, output.channel(0));
            pending.erase(pending.begin(), pending.begin() + half);
            return flag == kBlock ? kMoreOutput : kOutputReady;
        }
    } halves;
    ASSERT_TRUE(ProcessWaveRange(nullptr, *wave, TAudioRange({0, 5999}, 1), halves, RunnerOptions()));
    ASSERT_GE(halves.calls.size(), 5u);
    EXPECT_EQ(halves.calls[0], std::make_pair(kBlock, 4096));
    EXPECT_EQ(halves.calls[1], std::make_pair(kDrain, 0));
    EXPECT_EQ(halves.calls[2], std::make_pair(kBlock, 1904));
    EXPECT_EQ(halves.calls[3], std::make_pair(kDrain, 0));
    EXPECT_EQ(RunnerChannel(*wave, 0), before) << "both halves in order";
}

TEST(OfflineRunner, FailureAndCancelLeaveTheDocumentAsItWas)
{
    const struct
    {
        const char* name;
        int32_t cancelAtProgress; // 0: the processor fails instead
        int32_t failAtCall;
    } cases[] = {
        {"processor fails in the second block", 0, 1},
        {"observer cancels before the second block", 2, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = MakeWave(2, 10000, RunnerSample);
        const std::vector<std::vector<double>> before = Samples(*wave);
        const size_t steps = wave->versionManager().history().size();
        const int32_t scratchBefore = RunnerScratchFilesLeft();
        TRunnerRecordingProcessor gain;
        gain.answer = [&c](int32_t call, EProcessInput) -> std::optional<EProcessResult> {
            if (call == c.failAtCall)
                return kFailed;
            return std::nullopt;
        };
        TRunnerCancellingObserver observer(c.cancelAtProgress > 0 ? c.cancelAtProgress : 1000);
        TProcessWaveRangeOptions options = RunnerOptions();
        options.observer = &observer;
        options.withUndo = true;
        EXPECT_FALSE(ProcessWaveRange(nullptr, *wave, TAudioRange({0, 9999}, 0b11), gain, std::move(options)));
        EXPECT_EQ(Samples(*wave), before);
        EXPECT_EQ(wave->versionManager().history().size(), steps);
        EXPECT_EQ(gain.cancels, c.cancelAtProgress > 0 ? 1 : 0);
        EXPECT_LE(RunnerScratchFilesLeft(), scratchBefore);
    }
}

TEST(OfflineRunner, CancelledRunStartsNoFurtherPass)
{
    const TRetainPtr<TWave> wave = MakeWave(1, 3000, RunnerSample);
    TRunnerRecordingProcessor twoPass;
    twoPass.answer = [](int32_t, EProcessInput flag) -> std::optional<EProcessResult> {
        return flag == kEndOfInput ? kNextPass : kNeedInput;
    };
    // Progress calls: the block and the end of input of pass 1, then the first of pass 2.
    TRunnerCancellingObserver observer(3);
    TProcessWaveRangeOptions options = RunnerOptions();
    options.observer = &observer;
    EXPECT_FALSE(ProcessWaveRange(nullptr, *wave, TAudioRange({0, 2999}, 1), twoPass, std::move(options)));
    EXPECT_EQ(twoPass.cancels, 1);
    EXPECT_EQ(twoPass.calls.size(), 2u);
    EXPECT_EQ(observer.fractions.size(), 3u) << "no pass after the cancel";
}

TEST(OfflineRunner, ExceptionFromTheProcessorPassesAndDropsTheCallersEdit)
{
    const TRetainPtr<TWave> wave = MakeWave(1, 5000, RunnerSample);
    const std::vector<std::vector<double>> before = Samples(*wave);
    const size_t steps = wave->versionManager().history().size();
    const int32_t scratchBefore = RunnerScratchFilesLeft();
    TRunnerRecordingProcessor gain;
    gain.answer = [](int32_t call, EProcessInput) -> std::optional<EProcessResult> {
        if (call == 1)
            throw TException(QStringLiteral("broken"), 5);
        return std::nullopt;
    };
    TProcessWaveRangeOptions options = RunnerOptions();
    options.openTransaction = std::make_unique<TScopedWaveTransaction>(*wave, WaveKinds::kLevelChanged);
    EXPECT_THROW(
        static_cast<void>(ProcessWaveRange(nullptr, *wave, TAudioRange({0, 4999}, 1), gain, std::move(options))),
        TException);
    EXPECT_EQ(Samples(*wave), before);
    EXPECT_EQ(wave->versionManager().history().size(), steps);
    EXPECT_LE(RunnerScratchFilesLeft(), scratchBefore);
}

TEST(OfflineRunner, MidSideChangesOnlyTheSelectedComponent)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 9000, RunnerSample);
    const std::vector<std::vector<double>> before = Samples(*wave);
    TRunnerRecordingProcessor gain;
    TProcessWaveRangeOptions options = RunnerOptions();
    options.stereoMode = 1;
    ASSERT_TRUE(ProcessWaveRange(nullptr, *wave, TAudioRange({0, 8999}, 0b01), gain, std::move(options)));
    const std::vector<std::vector<double>> after = Samples(*wave);
    for (size_t f : {size_t(0), size_t(4095), size_t(4096), size_t(8999)}) {
        const double mid = (before[0][f] + before[1][f]) / 2;
        const double side = (before[0][f] - before[1][f]) / 2;
        EXPECT_DOUBLE_EQ(after[0][f], mid * 0.5 + side) << f;
        EXPECT_DOUBLE_EQ(after[1][f], mid * 0.5 - side) << f;
    }
}

TEST(OfflineRunner, MidSideWithMarginsGivesBackOnlyRangeFrames)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 3000, RunnerSample);
    const std::vector<std::vector<double>> before = Samples(*wave);
    // A processor with 50 frames of latency that halves the block and drops
    // the margins: its output lines up with the range.
    struct TRunnerLatentHalf final : IReadWriteProcessor<double>
    {
        std::vector<double> seen; // channel 1 of every view
        EProcessResult process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                               EProcessInput flag) override
        {
            if (flag != kBlock)
                return kFinished;
            seen.insert(seen.end(), input.channels[1], input.channels[1] + input.frameCount);
            const int32_t frames = input.frameCount - 100;
            output.setSize(2, frames);
            for (int32_t c = 0; c < 2; ++c) {
                for (int32_t f = 0; f < frames; ++f)
                    output.channel(c)[f] = input.channels[c][f + 50] * 0.5;
            }
            return kOutputReady;
        }
    } side;
    TProcessWaveRangeOptions options = RunnerOptions();
    options.stereoMode = 1;
    options.margin = 50;
    ASSERT_TRUE(ProcessWaveRange(nullptr, *wave, TAudioRange({100, 1099}, 0b10), side, std::move(options)));
    ASSERT_EQ(side.seen.size(), 1100u);
    EXPECT_DOUBLE_EQ(side.seen[0], (before[0][50] - before[1][50]) / 2) << "the side in both channels";

    const std::vector<std::vector<double>> after = Samples(*wave);
    ASSERT_EQ(after[0].size(), 3000u);
    for (size_t f : {size_t(99), size_t(100), size_t(600), size_t(1099), size_t(1100)}) {
        const bool inside = f >= 100 && f <= 1099;
        const double mid = (before[0][f] + before[1][f]) / 2;
        const double sideValue = (before[0][f] - before[1][f]) / 2 * (inside ? 0.5 : 1.0);
        EXPECT_DOUBLE_EQ(after[0][f], mid + sideValue) << f;
        EXPECT_DOUBLE_EQ(after[1][f], mid - sideValue) << f;
    }
}

TEST(OfflineRunner, ResultAsNewDocumentLeavesTheSourceAlone)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 8000, RunnerSample);
    const std::vector<std::vector<double>> before = Samples(*wave);
    TRunnerRecordingProcessor gain;
    TRetainPtr<TWave> result;
    TProcessWaveRangeOptions options = RunnerOptions();
    options.toNewDocument = true;
    options.newDocument = &result;
    ASSERT_TRUE(ProcessWaveRange(nullptr, *wave, TAudioRange({2000, 6999}, 0b10), gain, std::move(options)));
    ASSERT_TRUE(result);
    EXPECT_EQ(Samples(*wave), before);
    EXPECT_EQ(result->length(), 5000);
    EXPECT_EQ(result->audioFormat().channelLayout.channelCount, 1);
    EXPECT_EQ(RunnerChannel(*result, 0)[0], before[1][2000] * 0.5);
    EXPECT_EQ(RunnerChannel(*result, 0)[4999], before[1][6999] * 0.5);
}

TEST(OfflineRunner, NewDocumentRefusesAPartOfALayoutThatIsNoGroup)
{
    const TRetainPtr<TWave> wave = MakeWave(6, 1000, RunnerSample);
    TRunnerRecordingProcessor gain;
    TProcessWaveRangeOptions options = RunnerOptions();
    options.toNewDocument = true;
    EXPECT_FALSE(ProcessWaveRange(nullptr, *wave, TAudioRange({0, 999}, 0b111), gain, std::move(options)));
    EXPECT_TRUE(gain.calls.empty()) << "refused before reading";
}

TEST(OfflineRunner, ResultAsFile)
{
    QTemporaryDir folder;
    const TRetainPtr<TWave> wave = MakeWave(2, 4000, RunnerSample);
    const std::vector<std::vector<double>> before = Samples(*wave);
    const QString path = folder.filePath(QStringLiteral("out.wav"));
    QStringList written;
    TRunnerRecordingProcessor gain;
    TProcessWaveRangeOptions options = RunnerOptions();
    options.outputPath = &path;
    options.outputPaths = &written;
    ASSERT_TRUE(ProcessWaveRange(nullptr, *wave, TAudioRange({0, 3999}, 0b11), gain, std::move(options)));
    EXPECT_EQ(written, QStringList{QDir::toNativeSeparators(path)});
    EXPECT_EQ(Samples(*wave), before) << "a file result leaves the document";

    TAudioFileOpenOptions open;
    open.path = path;
    const TRetainPtr<TWave> file = TWave::createFromAudioFile(nullptr, OpenAudioFile(open));
    ASSERT_TRUE(file);
    ASSERT_EQ(file->length(), 4000);
    EXPECT_EQ(RunnerChannel(*file, 1)[1234], before[1][1234] * 0.5);
}

TEST(OfflineRunner, UnwritableFileIsReportedAndLeavesNothing)
{
    QTemporaryDir folder;
    const TRetainPtr<TWave> wave = MakeWave(1, 2000, RunnerSample);
    const QString path = folder.filePath(QStringLiteral("missing/out.wav"));
    const int32_t scratchBefore = RunnerScratchFilesLeft();
    TRunnerRecordingProcessor gain;
    TProcessWaveRangeOptions options = RunnerOptions();
    options.outputPath = &path;
    EXPECT_THROW(
        static_cast<void>(ProcessWaveRange(nullptr, *wave, TAudioRange({0, 1999}, 1), gain, std::move(options))),
        TException);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_LE(RunnerScratchFilesLeft(), scratchBefore);
}

TEST(OfflineRunner, JustCopyWritesTheRangeUnchanged)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 7000, RunnerSample);
    const std::vector<std::vector<double>> before = Samples(*wave);
    TJustCopyProcessor copy;
    TRetainPtr<TWave> result;
    TProcessWaveRangeOptions options = RunnerOptions();
    options.toNewDocument = true;
    options.newDocument = &result;
    ASSERT_TRUE(ProcessWaveRange(nullptr, *wave, TAudioRange({300, 5299}, 0b11), copy, std::move(options)));
    ASSERT_TRUE(result);
    const std::vector<std::vector<double>> copied = Samples(*result);
    ASSERT_EQ(copied[0].size(), 5000u);
    for (size_t ch = 0; ch < 2; ++ch)
        EXPECT_TRUE(std::equal(copied[ch].begin(), copied[ch].end(), before[ch].begin() + 300));
}

namespace {

// Records every block an analysis is shown.
template <typename T>
class TRunnerAnalysis final : public IReadOnlyProcessor<T>
{
public:
    explicit TRunnerAnalysis(int32_t blockFrames)
        : m_blockFrames(blockFrames)
    {
    }
    EProcessResult process(const TProcessBlockViewOf<T>& input, EProcessInput flag) override
    {
        calls.push_back({flag, input.frameCount});
        for (int32_t f = 0; f < input.frameCount; ++f)
            sum += double(input.channels[0][f]);
        return kOutputReady;
    }
    int32_t blockSize() override
    {
        ++blockSizeAsked;
        return m_blockFrames;
    }
    std::vector<std::pair<EProcessInput, int32_t>> calls;
    double sum = 0;
    int32_t blockSizeAsked = 0;

private:
    int32_t m_blockFrames;
};

} // namespace

TEST(OfflineAnalysis, BlocksOfTheProcessorsSizeAndOneEndOfInput)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 3000, RunnerSample);
    const std::vector<double> before = RunnerChannel(*wave, 0);
    TRunnerAnalysis<double> analysis(1000);
    ASSERT_TRUE(AnalyseWaveRange(nullptr, wave->currentModel(), TAudioRange({100, 2599}, 1), analysis, 0,
                                 QString(), nullptr));
    EXPECT_EQ(analysis.blockSizeAsked, 1);
    EXPECT_EQ(analysis.calls, (std::vector<std::pair<EProcessInput, int32_t>>{
                                  {kBlock, 1000}, {kBlock, 1000}, {kBlock, 500}, {kEndOfInput, 0}}));
    double expected = 0;
    for (size_t f = 100; f <= 2599; ++f)
        expected += before[f];
    EXPECT_DOUBLE_EQ(analysis.sum, expected);

    // The float twin with a margin reads the clipped range: 0..2999 here.
    TRunnerAnalysis<float> floats(4096);
    ASSERT_TRUE(AnalyseWaveRangeFloat(nullptr, wave->currentModel(), TAudioRange({100, 2899}, 1), 200, floats, 0,
                                      QString(), nullptr, 1));
    EXPECT_EQ(floats.calls.front(), std::make_pair(kBlock, 3000));

    TRunnerAnalysis<double> outside(4096);
    EXPECT_FALSE(AnalyseWaveRange(nullptr, wave->currentModel(), TAudioRange({5000, 5999}, 1), outside, 0,
                                  QString(), nullptr))
        << "a range wholly beyond the file";
}

TEST(OfflineAnalysis, ObserverCancels)
{
    const TRetainPtr<TWave> wave = MakeWave(1, 9000, RunnerSample);
    TRunnerAnalysis<double> analysis(1000);
    TRunnerCancellingObserver observer(3);
    EXPECT_FALSE(AnalyseWaveRange(nullptr, wave->currentModel(), TAudioRange({0, 8999}, 1), analysis, 0, QString(),
                                  &observer));
    EXPECT_EQ(analysis.calls.size(), 2u);
}

namespace {

template <typename T>
TSampleBuffer<T> RunnerBuffer(int32_t channels, int32_t frames)
{
    TSampleBuffer<T> buffer(channels, frames);
    for (int32_t c = 0; c < channels; ++c) {
        for (int32_t f = 0; f < frames; ++f)
            buffer.channel(c)[f] = T(RunnerSample(f, c));
    }
    return buffer;
}

// Passes every frame through; throws in the block named.
class TRunnerPassThroughFloat final : public IReadWriteProcessor<float>
{
public:
    EProcessResult process(const TProcessBlockViewFloat& input, TSampleBuffer<float>& output,
                           EProcessInput flag) override
    {
        if (flag == kEndOfInput)
            return kFinished;
        if (throwAtBlock == 0)
            throw TException(QStringLiteral("buffer processor failed"), 0);
        --throwAtBlock;
        output.setSize(output.channelCount(), input.frameCount);
        for (int32_t c = 0; c < output.channelCount(); ++c)
            std::copy_n(input.channels[c], input.frameCount, output.channel(c));
        return kOutputReady;
    }
    int32_t throwAtBlock = -1;
};

std::vector<QString> g_runnerErrors;
void RunnerErrorHook(const TException& error, bool)
{
    g_runnerErrors.push_back(error.message);
}

} // namespace

TEST(OfflineBuffer, MarginsAndGrowingDestination)
{
    const TSampleBuffer<double> source = RunnerBuffer<double>(2, 5000);
    TSampleBuffer<double> destination(2, 10); // far too short: it must grow
    TRunnerRecordingProcessor gain(2.0);
    ASSERT_TRUE(ProcessBuffer(nullptr, source, destination, 50, gain, nullptr));
    ASSERT_EQ(destination.length(), 5100);
    for (int32_t c = 0; c < 2; ++c) {
        EXPECT_EQ(destination.channel(c)[49], 0.0);
        EXPECT_EQ(destination.channel(c)[50], source.channel(c)[0] * 2.0);
        EXPECT_EQ(destination.channel(c)[5049], source.channel(c)[4999] * 2.0);
        EXPECT_EQ(destination.channel(c)[5050], 0.0);
    }
    EXPECT_EQ(gain.calls.back().flag, kEndOfInput);
}

TEST(OfflineBuffer, EachPassStartsTheDestinationAgain)
{
    const TSampleBuffer<double> source = RunnerBuffer<double>(1, 3000);
    TSampleBuffer<double> destination(1, 0);
    TRunnerRecordingProcessor twoPass;
    int32_t passes = 1;
    twoPass.answer = [&passes](int32_t, EProcessInput flag) -> std::optional<EProcessResult> {
        if (flag == kEndOfInput && passes == 1) {
            ++passes;
            return kNextPass;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(ProcessBuffer(nullptr, source, destination, 0, twoPass, nullptr));
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(destination.length(), 3000) << "the first pass's output is gone";
}

TEST(OfflineBuffer, FloatTwinHandsExceptionsToTheErrorHook)
{
    const TErrorHook previous = ErrorHook();
    SetErrorHook(&RunnerErrorHook);
    g_runnerErrors.clear();
    const TSampleBuffer<float> source = RunnerBuffer<float>(1, 9000);
    TSampleBuffer<float> destination(1, 0);
    TRunnerPassThroughFloat processor;
    processor.throwAtBlock = 1;
    EXPECT_FALSE(ProcessBufferFloat(source, destination, 0, processor, nullptr));
    EXPECT_EQ(g_runnerErrors, std::vector<QString>{QStringLiteral("buffer processor failed")});

    processor.throwAtBlock = -1;
    EXPECT_TRUE(ProcessBufferFloat(source, destination, 0, processor, nullptr));
    EXPECT_EQ(destination.length(), 9000);
    EXPECT_EQ(destination.channel(0)[8999], source.channel(0)[8999]);
    SetErrorHook(previous);
}

TEST(ChannelCursor, AssignWrapsChannelsAndAppendStopsAtTheRoom)
{
    TSampleBuffer<float> source = RunnerBuffer<float>(2, 100);
    TChannelCursor<float> cursor;
    cursor.assign(source.channelPointers(), 2, 3, 10);
    cursor.limit = 90;
    EXPECT_EQ(cursor.pointers[2], source.channel(0) + 10) << "channel 2 wraps to 0";

    TSampleBuffer<float> into(3, 50);
    into.setSize(3, 20);
    EXPECT_EQ(AppendFrom(into, cursor), 30) << "the room left";
    EXPECT_EQ(into.length(), 50);
    EXPECT_EQ(cursor.position, 30);
    EXPECT_EQ(into.channel(1)[20], source.channel(1)[10]);

    TChannelCursor<float> empty;
    empty.assign(nullptr, 0, 2, 0);
    EXPECT_EQ(empty.pointers, (std::vector<float*>{nullptr, nullptr}));
}

// Rendering queues end to end: a generated document read by the render
// source, a gain stage, the edge crossfader and the file rendering output
// writing raw files, run by the engine's rendering queue thread.

#include "tests/source/audio_engine/queue_options.h"
#include "tests/source/audio_engine/render_test_support.h"

#include "audio_types/layout_registry.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/system_plugins/background_queue_messages.h"
#include "source/audio_engine/system_plugins/cross_fader.h"
#include "source/audio_engine/system_plugins/file_rendering.h"
#include "source/audio_engine/system_plugins/render_source.h"
#include "source/audio_engine/system_plugins/system_descriptors.h"
#include "tests/support/pump_until.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;

class RenderingQueue : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { BuildLayoutRegistry(); }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        engine = CreateAudioEngine();
        hooks = std::make_unique<TTestRenderingHooks>(folder.path());
        SetBackgroundQueueStartHandler([this](TMessOnStartOfBackgroundQueue& message) {
            startedJob = message.job;
            startedController = message.controller;
        });
        SetBackgroundQueueEndHandler([this](TMessOnEndOfBackgroundQueue& message) {
            ++ends;
            endedJob = message.job;
            endedController = message.controller.get();
            success = message.success;
            texts = message.files;
        });
        sourceJob.controller = &controller;
        fileJob = new TRenderingOpcodePack;
        fileJob->controller = &controller;
        fileJob->sourceJob = &sourceJob;
        fileJob->formats = formats;
        fileJob->outputName = QStringLiteral("render");
        fileJob->initialOutputName = fileJob->outputName;
    }
    void TearDown() override
    {
        engine->stop();
        ExecutePendingMainThreadTaskMessages();
        DeleteAudioEngine();
        SetBackgroundQueueStartHandler({});
        SetBackgroundQueueEndHandler({});
        // Once announced, or ended before it was, the job belongs to the
        // messages, here the test's.
        delete (startedJob ? startedJob : endedJob);
    }

    void useDocument(int64_t frames)
    {
        sourceJob.audioObject = nullptr;
        document = std::make_unique<TGeneratedDocument>(frames, 2, 48000);
        sourceJob.audioObject = TRetainPtr<IPlaybackDocument>(document.get());
        sourceJob.range = {0, frames - 1};
        fileJob->audioObject = sourceJob.audioObject;
        fileJob->range = sourceJob.range;
    }

    QList<TPluginNodeGerm> chain(bool withCrossFader)
    {
        QList<TPluginNodeGerm> germs;
        TPluginNodeGerm source(SystemDescriptor(kRenderSourceName), 0);
        source.pack = &sourceJob.header;
        germs.append(source);
        germs.append(TPluginNodeGerm(ProbeGainDescriptor(probe), 1));
        if (withCrossFader) {
            auto* record = new TRenderingOpcodePack; // the crossfader's own
            record->sourceJob = &sourceJob;
            TPluginNodeGerm fader(SystemDescriptor(kCrossFaderName), 2);
            fader.pack = &record->header;
            germs.append(fader);
        }
        TPluginNodeGerm output(SystemDescriptor(kFileRenderingOutputName), 8);
        output.pack = &fileJob->header;
        germs.append(output);
        return germs;
    }

    // Starts the chain and waits for its end message and the queue's end.
    bool render(bool withCrossFader, const std::function<void()>& whileRunning = {})
    {
        const TThreadSessionId id =
            engine->startRenderingQueue(nullptr, TAudioQueueContext(kCreatorQueue), chain(withCrossFader), 3);
        if (!id.isValid())
            return false;
        controller.queue = id;
        if (!engine->startOrDiscardQueue(id, true).isValid())
            return false;
        if (whileRunning)
            whileRunning();
        return PumpUntil(
            [&] {
                ExecutePendingMainThreadTaskMessages();
                return ends > 0 && !engine->hasQueue(id);
            },
            20s);
    }

    QString outputPath() const { return QDir(folder.path()).filePath(QStringLiteral("render_0.raw")); }

    QTemporaryDir folder;
    TAudioEngine* engine = nullptr;
    std::unique_ptr<TTestRenderingHooks> hooks;
    std::shared_ptr<TTestFormatList> formats = std::make_shared<TTestFormatList>(1);
    std::unique_ptr<TGeneratedDocument> document;
    TAudioQueueController controller;
    TRenderingOpcodePack sourceJob;
    TRenderingOpcodePack* fileJob = nullptr;
    TChainProbe probe;
    TRenderingOpcodePack* startedJob = nullptr;
    TRenderingOpcodePack* endedJob = nullptr;
    const QObject* startedController = nullptr;
    const QObject* endedController = nullptr;
    int ends = 0;
    bool success = false;
    QStringList texts;
};

TEST_F(RenderingQueue, AGeneratedDocumentRendersBitExactlyThroughAGainIntoAFile)
{
    constexpr int64_t frames = 3 * 4096 + 1000;
    useDocument(frames);
    probe.gain = 0.5;
    ASSERT_TRUE(render(false));

    EXPECT_EQ(startedJob, fileJob) << "the start message carries the job";
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(success);
    EXPECT_EQ(texts, QStringList{outputPath()});
    EXPECT_EQ(controller.total.load(), frames);
    EXPECT_EQ(controller.progress.load(), frames);
    EXPECT_EQ(formats->filledRate, 48000);
    const auto written = ReadRawFile(outputPath(), 2);
    ASSERT_EQ(int64_t(written[0].size()), frames);
    for (int32_t c = 0; c < 2; ++c)
        for (int64_t i = 0; i < frames; ++i)
            ASSERT_EQ(written[std::size_t(c)][std::size_t(i)], SignalValue(i, c) * 0.5) << c << " " << i;
}

TEST_F(RenderingQueue, TheMessagesHandOnTheJobsTaskAndTheEndOneLetsItGo)
{
    useDocument(4096);
    auto task = std::make_shared<QObject>();
    const QObject* const taskObject = task.get();
    const std::weak_ptr<QObject> watch = task;
    fileJob->taskController = std::move(task);
    ASSERT_TRUE(render(false));
    EXPECT_EQ(startedController, taskObject);
    EXPECT_EQ(endedController, taskObject);
    EXPECT_EQ(fileJob->taskController, nullptr) << "the end message took it from the job";
    EXPECT_TRUE(watch.expired()) << "nobody held it after the end message";
}

TEST_F(RenderingQueue, APausedRenderHoldsUntilResumedAndThenFinishesTheFile)
{
    constexpr int64_t frames = 8 * 4096;
    useDocument(frames);
    probe.gain = 1.0;
    std::atomic<bool> paused{false};
    hooks->afterRead = [&](int reads) {
        if (reads == 2) {
            controller.setPaused(true);
            paused = true;
        }
    };
    ASSERT_TRUE(render(false, [&] {
        ASSERT_TRUE(PumpUntil([&] { return paused.load(); }, 5s));
        PumpFor(50ms);
        const int64_t held = controller.progress.load();
        PumpFor(150ms);
        EXPECT_EQ(controller.progress.load(), held) << "nothing is read while paused";
        EXPECT_LT(held, frames);
        EXPECT_EQ(ends, 0);
        controller.setPaused(false);
    }));
    EXPECT_TRUE(success);
    const auto written = ReadRawFile(outputPath(), 2);
    ASSERT_EQ(int64_t(written[1].size()), frames);
    EXPECT_EQ(written[1][std::size_t(frames - 1)], SignalValue(frames - 1, 1));
}

TEST_F(RenderingQueue, CancellingMidRenderDeletesTheFileAndReportsFailure)
{
    useDocument(16 * 4096);
    hooks->afterRead = [&](int reads) {
        if (reads == 3)
            controller.cancel();
    };
    ASSERT_TRUE(render(false));
    EXPECT_FALSE(success);
    EXPECT_FALSE(QFileInfo::exists(outputPath())) << "an abandoned task deletes its file";
    ASSERT_EQ(hooks->logs.size(), 1u);
    EXPECT_EQ(hooks->logs[0]->abandoned, 1);
    EXPECT_LT(controller.progress.load(), 16 * 4096);
}

TEST_F(RenderingQueue, CancellingAPausedRenderEndsIt)
{
    useDocument(16 * 4096);
    controller.setPaused(true);
    ASSERT_TRUE(render(false, [&] {
        PumpFor(100ms);
        EXPECT_EQ(controller.progress.load(), 0);
        controller.cancel();
    }));
    EXPECT_FALSE(success);
}

TEST_F(RenderingQueue, CrossfadedEdgesBlendTheKeptCopiesWithTheProcessedSignal)
{
    constexpr int64_t frames = 5 * 4096 + 321;
    useDocument(frames);
    probe.gain = 0.5;
    sourceJob.edgeCopy = true;
    sourceJob.crossfadeStart = true;
    sourceJob.crossfadeEnd = true;
    CrossfadeDefaults().durationMs = 10;
    CrossfadeDefaults().curve = 1; // sine
    ASSERT_TRUE(render(true));
    ASSERT_TRUE(success);

    const int32_t length = 480; // 10 ms at 48000 Hz
    const auto written = ReadRawFile(outputPath(), 2);
    ASSERT_EQ(int64_t(written[0].size()), frames) << "everything held back leaves at the end of the pass";
    const auto gain = [](double x) { return double(TCrossFaderPlugin::CurveGain(1, x)); };
    for (int32_t c = 0; c < 2; ++c) {
        const std::vector<double>& out = written[std::size_t(c)];
        for (int32_t i = 0; i < length; ++i) {
            const double dry = SignalValue(i, c);
            const double expected = dry * 0.5 * gain(double(i) / length) + dry * gain(double(length - i) / length);
            ASSERT_EQ(out[std::size_t(i)], expected) << "start " << c << " " << i;
        }
        for (int64_t i = length; i < frames - length; ++i)
            ASSERT_EQ(out[std::size_t(i)], SignalValue(i, c) * 0.5) << "middle " << c << " " << i;
        for (int32_t i = 0; i < length; ++i) {
            const int64_t frame = frames - length + i;
            const double dry = SignalValue(frame, c);
            const double expected = dry * 0.5 * gain(double(length - i) / length) + dry * gain(double(i) / length);
            ASSERT_EQ(out[std::size_t(frame)], expected) << "end " << c << " " << i;
        }
    }
    CrossfadeDefaults().curve = 0;
}

TEST_F(RenderingQueue, AMissingStreamerRefusesToStart)
{
    useDocument(1000);
    hooks->refuseStreamer = true;
    const TThreadSessionId id = engine->startRenderingQueue(nullptr, TAudioQueueContext(kCreatorQueue), chain(false), 3);
    ASSERT_TRUE(id.isValid());
    controller.queue = id;
    EXPECT_FALSE(engine->startOrDiscardQueue(id, true).isValid());
    ASSERT_TRUE(PumpUntil([&] {
        ExecutePendingMainThreadTaskMessages();
        return !engine->hasQueue(id);
    }));
    ExecutePendingMainThreadTaskMessages();
    EXPECT_EQ(startedJob, nullptr) << "the file element never prepared";
    EXPECT_EQ(ends, 1) << "the end is reported all the same";
    EXPECT_EQ(endedJob, fileJob);
    EXPECT_FALSE(success);
}

} // namespace

// The rendering elements driven directly, block by block, against a queue
// stand-in: the render source, the file rendering output, the edge
// crossfader and the CD ring-buffer output.

#include "tests/source/audio_engine/render_test_support.h"

#include "audio_types/layout_registry.h"
#include "dsp/interleaved_conversion.h"
#include "foundation/system/exception.h"
#include "source/audio_engine/audio_queue_block.h"
#include "source/audio_engine/system_plugins/background_queue_messages.h"
#include "source/audio_engine/system_plugins/cdr_ring_buffer_output.h"
#include "source/audio_engine/system_plugins/cross_fader.h"
#include "source/audio_engine/system_plugins/file_rendering.h"
#include "source/audio_engine/system_plugins/render_source.h"
#include "source/audio_engine/system_plugins/system_descriptors.h"
#include "tests/support/shown_errors.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

class RenderElements : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { BuildLayoutRegistry(); }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        hooks = std::make_unique<TTestRenderingHooks>(folder.path());
        job.controller = &controller;
    }
    void TearDown() override { ExecutePendingMainThreadTaskMessages(); }

    void useDocument(int64_t frames, int32_t sampleRate = 48000)
    {
        job.audioObject = nullptr;
        document = std::make_unique<TGeneratedDocument>(frames, 2, sampleRate);
        job.audioObject = TRetainPtr<IPlaybackDocument>(document.get());
        job.range = {0, frames - 1};
    }

    std::unique_ptr<TSourcePluginToRenderAudioObject> makeSource()
    {
        auto source = std::make_unique<TSourcePluginToRenderAudioObject>(SystemDescriptor(kRenderSourceName), &queue, &job);
        int32_t rate = 0;
        int32_t channels = 0;
        TSpeakerMap::Ptr map = StereoSpeakerMap();
        EXPECT_EQ(source->ap_insertInQueue(rate, channels, map).code, 0);
        return source;
    }

    // Runs a block of n frames through the element; the frames and result.
    int32_t process(APlugin& element, TAudioQueueBlock& block, int32_t n)
    {
        (void)block.setFrames(n);
        return element.ap_process(block).code;
    }

    QTemporaryDir folder;
    std::unique_ptr<TTestRenderingHooks> hooks;
    std::unique_ptr<TGeneratedDocument> document;
    TAudioQueueController controller;
    TRenderingOpcodePack job;
    TPushRecordingQueue queue{QueueOptionBit(EQueueOption::CreatorDriven)};
};

// ---------------------------------------------------------------------------
// Render source

TEST_F(RenderElements, TheSkipDropsLeadingFramesAndMovesTheRestToTheFront)
{
    useDocument(10000);
    hooks->skipFrames = 1000;
    auto source = makeSource();
    ASSERT_EQ(source->ap_prepareProcessingPass(queue.context).code, 0);
    TAudioQueueBlock block(48000, 512, 2, EBlockBufferMode::InPlace);
    EXPECT_EQ(process(*source, block, 512), 0) << "a block wholly inside the skip delivers nothing";
    EXPECT_EQ(process(*source, block, 512), 24);
    EXPECT_EQ(block.blockFrames, 24);
    for (int32_t i = 0; i < 24; ++i)
        ASSERT_EQ(block.inputChannels[1][i], SignalValue(1000 + i, 1)) << i;
    EXPECT_EQ(process(*source, block, 512), 512);
    EXPECT_EQ(block.inputChannels[0][0], SignalValue(1024, 0));
    EXPECT_EQ(controller.progress.load(), 24 + 512) << "dropped frames are no progress";
}

TEST_F(RenderElements, LeadingSilenceComesFirstAndCountsNeitherAsProgressNorAsAnEdge)
{
    useDocument(4000);
    hooks->leadingSilence = 700;
    job.edgeCopy = true;
    job.crossfadeStart = true;
    CrossfadeDefaults().durationMs = 10;
    auto source = makeSource();
    ASSERT_EQ(source->ap_prepareProcessingPass(queue.context).code, 0);
    TAudioQueueBlock block(48000, 512, 2, EBlockBufferMode::InPlace);
    block.inputChannels[0][0] = 9.0;
    EXPECT_EQ(process(*source, block, 512), 512);
    EXPECT_EQ(block.inputChannels[0][0], 0.0);
    EXPECT_EQ(process(*source, block, 512), 188);
    EXPECT_EQ(controller.progress.load(), 0);
    EXPECT_EQ(source->headRing().writePosition(), 0);
    EXPECT_EQ(process(*source, block, 512), 512);
    EXPECT_EQ(block.inputChannels[0][5], SignalValue(5, 0));
    EXPECT_EQ(source->headRing().channels()[0][5], SignalValue(5, 0));
    EXPECT_EQ(source->produced(), 512 + 188 + 512);
}

TEST_F(RenderElements, EdgeCopiesKeepTheFirstAndTheLastCrossfadeLengthOfFrames)
{
    constexpr int64_t frames = 2000;
    useDocument(frames);
    job.edgeCopy = true;
    job.crossfadeEnd = true;
    CrossfadeDefaults().durationMs = 10;
    auto source = makeSource();
    ASSERT_EQ(source->ap_prepareProcessingPass(queue.context).code, 0);
    ASSERT_EQ(source->edgeLength(), 480);
    TAudioQueueBlock block(48000, 512, 2, EBlockBufferMode::InPlace);
    int32_t result = 0;
    while ((result = process(*source, block, 512)) > 0) {
    }
    EXPECT_EQ(result, kEndOfStream);
    EXPECT_EQ(controller.total.load(), frames);
    EXPECT_EQ(controller.progress.load(), frames);
    const TSampleRing& head = source->headRing();
    const TSampleRing& tail = source->tailRing();
    ASSERT_EQ(head.writePosition(), 480);
    ASSERT_EQ(tail.fill(), 480);
    for (int32_t i = 0; i < 480; ++i) {
        ASSERT_EQ(head.channels()[1][i], SignalValue(i, 1)) << i;
        const int32_t at = (tail.writePosition() + i) % tail.capacity();
        ASSERT_EQ(tail.channels()[1][at], SignalValue(frames - 480 + i, 1)) << i;
    }
}

TEST_F(RenderElements, WithoutEdgeCopyOrCrossfadesNothingIsKept)
{
    struct TCase
    {
        bool edgeCopy;
        bool start;
        bool end;
        int32_t length;
    };
    const TCase cases[] = {{true, false, false, 0}, {false, true, true, 0}, {true, true, false, 441}, {true, false, true, 441}};
    CrossfadeDefaults().durationMs = 10;
    for (const TCase& c : cases) {
        useDocument(1000, 44100);
        job.edgeCopy = c.edgeCopy;
        job.crossfadeStart = c.start;
        job.crossfadeEnd = c.end;
        auto source = makeSource();
        ASSERT_EQ(source->ap_prepareProcessingPass(queue.context).code, 0);
        EXPECT_EQ(source->edgeLength(), c.length) << c.edgeCopy << c.start << c.end;
    }
}

TEST_F(RenderElements, ACancelledJobStopsEveryLaterBlock)
{
    useDocument(100000);
    auto source = makeSource();
    ASSERT_EQ(source->ap_prepareProcessingPass(queue.context).code, 0);
    TAudioQueueBlock block(48000, 512, 2, EBlockBufferMode::InPlace);
    EXPECT_EQ(process(*source, block, 512), 512);
    controller.cancel();
    EXPECT_EQ(process(*source, block, 512), -1001);
    EXPECT_EQ(source->lastResult(), 1001);
    controller.cancelled = false;
    EXPECT_EQ(process(*source, block, 512), -1001) << "a stopped source stays stopped";
}

TEST_F(RenderElements, TheFlushPushesTheQueuesPositionOffsetAsSilenceInPieces)
{
    useDocument(1000);
    auto source = makeSource();
    ASSERT_EQ(source->ap_prepareProcessingPass(queue.context).code, 0);
    queue.offset = 10000;
    EXPECT_EQ(source->ap_finalizeSourcePass().code, 0);
    EXPECT_EQ(queue.pushes, (std::vector<int32_t>{4096, 4096, 1808}));
    for (const auto& pushed : queue.pushed)
        for (const auto& channel : pushed)
            for (double sample : channel)
                ASSERT_EQ(sample, 0.0);
}

TEST_F(RenderElements, PreparationAndReadingFailWithTheirCodes)
{
    useDocument(1000);
    hooks->refuseStreamer = true;
    auto refused = makeSource();
    EXPECT_EQ(refused->ap_prepareProcessingPass(queue.context).code, 1026);

    hooks->refuseStreamer = false;
    auto failing = makeSource();
    ASSERT_EQ(failing->ap_prepareProcessingPass(queue.context).code, 0);
    hooks->lastStreamer->failReads = true;
    TAudioQueueBlock block(48000, 512, 2, EBlockBufferMode::InPlace);
    EXPECT_EQ(process(*failing, block, 512), -1012);

    TRenderingOpcodePack empty;
    TSourcePluginToRenderAudioObject without(SystemDescriptor(kRenderSourceName), &queue, &empty);
    int32_t rate = 0;
    int32_t channels = 0;
    TSpeakerMap::Ptr map;
    EXPECT_NE(without.ap_insertInQueue(rate, channels, map).code, 0) << "a job without material is refused";
}

TEST_F(RenderElements, EachPassGetsAFreshStreamerNamedAfterItsItem)
{
    useDocument(1000);
    job.itemNames = {QStringLiteral("one"), QStringLiteral("two")};
    auto source = makeSource();
    ASSERT_EQ(source->ap_prepareProcessingPass(queue.context).code, 0);
    EXPECT_EQ(controller.taskName(), QStringLiteral("one"));
    EXPECT_EQ(source->ap_finalizeProcessingPass(nullptr).code, 0);
    ASSERT_EQ(source->ap_prepareProcessingPass(queue.context).code, 0);
    EXPECT_EQ(controller.taskName(), QStringLiteral("two"));
    EXPECT_EQ(hooks->streamers, 2);
    EXPECT_EQ(job.selectedItem, 1);
    EXPECT_EQ(source->ap_afterProcessingPass(true, false).code, 0);
    EXPECT_EQ(source->streamer(), nullptr) << "the last pass releases the streamer";
}

// ---------------------------------------------------------------------------
// File rendering output

class FileRendering : public RenderElements
{
protected:
    void SetUp() override
    {
        RenderElements::SetUp();
        fileJob = new TRenderingOpcodePack;
        fileJob->formats = formats;
        fileJob->controller = &controller;
        fileJob->outputName = QStringLiteral("out");
        fileJob->initialOutputName = fileJob->outputName;
        queue.speed.lastSampleRate = 48000;
    }
    void TearDown() override
    {
        output.reset();
        ExecutePendingMainThreadTaskMessages();
        SetBackgroundQueueStartHandler({});
        SetBackgroundQueueEndHandler({});
        // Announced or ended, the job went to the messages: the test's now.
        if (announced || ended)
            delete fileJob;
        RenderElements::TearDown();
    }

    // Makes the element, inserts it for two channels at 48000 Hz.
    TFileRenderingPlugin& make()
    {
        SetBackgroundQueueStartHandler([this](TMessOnStartOfBackgroundQueue&) { announced = true; });
        SetBackgroundQueueEndHandler([this](TMessOnEndOfBackgroundQueue& message) { ended = message.job != nullptr; });
        output = std::make_unique<TFileRenderingPlugin>(SystemDescriptor(kFileRenderingOutputName), &queue, fileJob);
        int32_t rate = 48000;
        int32_t channels = 2;
        TSpeakerMap::Ptr map = StereoSpeakerMap();
        EXPECT_EQ(output->ap_insertInQueue(rate, channels, map).code, 0);
        return *output;
    }

    std::shared_ptr<TTestFormatList> formats = std::make_shared<TTestFormatList>(1);
    TRenderingOpcodePack* fileJob = nullptr;
    std::unique_ptr<TFileRenderingPlugin> output;
    bool announced = false;
    bool ended = false;
};

TEST_F(FileRendering, AMissingPresetOfAnItemRenderFailsWithItsMessageAndLeavesNoTask)
{
    TShownErrors shown;
    formats->missing = {false, true};
    fileJob->setupKind = 2;
    TFileRenderingPlugin& element = make();
    EXPECT_EQ(element.ap_prepareProcessingPass(queue.context).code, 1002);
    EXPECT_EQ(element.taskCount(), 0);
    ASSERT_EQ(hooks->logs.size(), 1u) << "the first format's task was made";
    EXPECT_EQ(hooks->logs[0]->abandoned, 1);
    EXPECT_FALSE(QFileInfo::exists(QDir(folder.path()).filePath(hooks->names[0])));
    ASSERT_EQ(shown.texts().size(), 1u);
    EXPECT_EQ(shown.texts()[0], QStringLiteral("The following preset could not be loaded:\n\nPreset 1"));

    // Option 4 keeps the message from the user.
    queue.context.options |= QueueOptionBit(EQueueOption::Requester4);
    EXPECT_EQ(element.ap_prepareProcessingPass(queue.context).code, 1002);
    EXPECT_EQ(shown.texts().size(), 1u);
}

TEST_F(FileRendering, APlainRenderSkipsAMissingFormatAndNamesTheOthers)
{
    formats = std::make_shared<TTestFormatList>(3);
    formats->missing = {false, true, false};
    fileJob->formats = formats;
    TFileRenderingPlugin& element = make();
    ASSERT_EQ(element.ap_prepareProcessingPass(queue.context).code, 0);
    EXPECT_EQ(element.taskCount(), 2);
    EXPECT_EQ(hooks->names, (QStringList{QStringLiteral("out_0.raw"), QStringLiteral("out_2.raw")}));
    EXPECT_EQ(hooks->lastPattern.sampleRate, 48000);
    EXPECT_EQ(hooks->lastPattern.channelLayout.channelCount, 2);
}

TEST_F(FileRendering, ItemNamesBecomeValidFileNamesBeforeTheyReachTheWriter)
{
    struct TCase
    {
        QString item;
        QString written;
    };
    const TCase cases[] = {
        {QStringLiteral("Track 1"), QStringLiteral("Track 1_0.raw")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral(".._.._etc_passwd_0.raw")},
        {QStringLiteral("a:b*c?"), QStringLiteral("a_b_c_0.raw")},
        {QStringLiteral("CON"), QStringLiteral("_CON_0.raw")},
        {QString(), QStringLiteral("X_0.raw")},
    };
    for (const TCase& c : cases) {
        hooks->names.clear();
        fileJob->itemNames = {c.item};
        fileJob->setupKind = 2;
        TFileRenderingPlugin& element = make();
        ASSERT_EQ(element.ap_prepareProcessingPass(queue.context).code, 0) << c.item.toStdString();
        ASSERT_EQ(hooks->names.size(), 1) << c.item.toStdString();
        EXPECT_EQ(hooks->names[0], c.written) << c.item.toStdString();
        EXPECT_FALSE(hooks->names[0].contains(QLatin1Char('/')));
        output.reset();
        announced = false; // the job stays the test's
    }
}

TEST_F(FileRendering, BlocksInsideTheLatencySkipWriteNothingButCountTheirFrames)
{
    queue.offset = 1000;
    TFileRenderingPlugin& element = make();
    ASSERT_EQ(element.ap_prepareProcessingPass(queue.context).code, 0);
    TAudioQueueBlock block(48000, 512, 2, EBlockBufferMode::InPlace);
    for (int32_t i = 0; i < 512; ++i)
        block.inputChannels[0][i] = block.inputChannels[1][i] = double(i);
    EXPECT_EQ(process(element, block, 512), 512);
    EXPECT_EQ(hooks->logs[0]->writes, 0);
    EXPECT_EQ(process(element, block, 512), 512);
    EXPECT_EQ(hooks->logs[0]->writes, 1);
    EXPECT_EQ(element.latencySkip(), 0);
    output.reset(); // the files are kept only for a live queue: here the task goes
    EXPECT_EQ(hooks->logs[0]->abandoned, 1);
}

TEST_F(FileRendering, EveryTaskTakesEachBlockOnceEvenWhenItsWriterIsBusy)
{
    formats = std::make_shared<TTestFormatList>(3);
    fileJob->formats = formats;
    hooks->busyOffers = {0, 1, 5};
    TFileRenderingPlugin& element = make();
    ASSERT_EQ(element.ap_prepareProcessingPass(queue.context).code, 0);
    TAudioQueueBlock block(48000, 64, 2, EBlockBufferMode::InPlace);
    EXPECT_EQ(process(element, block, 64), 64);
    ASSERT_EQ(hooks->logs.size(), 3u);
    for (const auto& log : hooks->logs)
        EXPECT_EQ(log->writes, 1);
    EXPECT_EQ(hooks->logs[1]->declined, 1);
    EXPECT_EQ(hooks->logs[2]->declined, 2) << "the last sweep offers without a choice";
}

TEST_F(FileRendering, AFailedWriteStopsTheQueueWithItsCode)
{
    hooks->failWrites = true;
    TFileRenderingPlugin& element = make();
    ASSERT_EQ(element.ap_prepareProcessingPass(queue.context).code, 0);
    TAudioQueueBlock block(48000, 64, 2, EBlockBufferMode::InPlace);
    EXPECT_EQ(process(element, block, 64), -1012);
    EXPECT_EQ(element.lastResult(), 1002);
    EXPECT_EQ(process(element, block, 0), -2);
}

TEST_F(FileRendering, InsertionFollowsTheJobsChannelsAndRate)
{
    struct TCase
    {
        bool cdImage;
        int32_t selected;
        int32_t required;
        int32_t offered;
        int32_t result;
        int32_t inputs;
        int32_t outputs;
    };
    const TCase cases[] = {
        {false, 0, 0, 6, 0, 6, 6},     {true, 0, 0, 1, 0, 2, 2}, {false, 1, 0, 2, 0, 2, 1},
        {false, 4, 0, 2, 0, 2, 2},     {false, 0, 44100, 2, 1015, 2, 2}, {false, 0, 48000, 2, 0, 2, 2},
    };
    for (const TCase& c : cases) {
        TRenderingOpcodePack local;
        local.cdImage = c.cdImage;
        local.selectedChannelCount = c.selected;
        local.requiredSampleRate = c.required;
        local.formats = formats;
        TFileRenderingPlugin element(SystemDescriptor(kFileRenderingOutputName), &queue, &local);
        int32_t rate = 48000;
        int32_t channels = c.offered;
        TSpeakerMap::Ptr map = c.offered == 2 ? StereoSpeakerMap() : GetSpeakerMap(DefaultLayoutForChannelCount(c.offered, false));
        EXPECT_EQ(element.ap_insertInQueue(rate, channels, map).code, c.result) << c.selected << " " << c.required;
        EXPECT_EQ(element.inputChannels(), c.inputs);
        EXPECT_EQ(element.outputChannels(), c.outputs);
        local.elementSlot = nullptr; // the job is the test's
    }
}

TEST_F(FileRendering, AnItemRenderOfSelectedChannelsRoutesThemInOrder)
{
    fileJob->setupKind = 2;
    fileJob->selectedChannelCount = 2;
    fileJob->channelMask = 0b1010;
    TFileRenderingPlugin& element = make();
    ASSERT_EQ(element.ap_prepareProcessingPass(queue.context).code, 0);
    ASSERT_EQ(element.routing().size(), 2);
    EXPECT_EQ(element.routing()[0], 1);
    EXPECT_EQ(element.routing()[1], 3);
    EXPECT_EQ(hooks->lastPattern.channelLayout.layout, int32_t(kLayoutStereo));
}

TEST(FileRenderingMarkers, MarkersAreCutToTheRangeAndScaledBySpeedOrRate)
{
    struct TCase
    {
        const char* what;
        QList<TRenderMarker> markers;
        TFrameRange range;
        bool cdTitles;
        double speed;
        int32_t outputRate;
        int32_t documentRate;
        QList<TRenderMarker> expected;
    };
    const TCase cases[] = {
        {"speed 2 halves", {{1000, 0, {}}, {3000, 1, {}}}, {0, 9999}, false, 2.0, 48000, 48000, {{500, 0, {}}, {1500, 1, {}}}},
        {"outside the range", {{50, 0, {}}, {150, 0, {}}, {201, 0, {}}, {202, 0, {}}}, {100, 200}, false, 1.0, 0, 0,
         {{50, 0, {}}, {101, 0, {}}}},
        {"other rate", {{44100, 0, {}}}, {0, 100000}, false, 1.0, 48000, 44100, {{48000, 0, {}}}},
        {"splices become the missing title ends",
         {{10, 4, {}}, {20, 2, {}}, {30, 4, {}}, {40, 3, {}}, {50, 4, {}}, {60, 4, {}}}, {0, 100}, true, 1.0, 0, 0,
         {{10, 2, {}}, {20, 2, {}}, {30, 4, {}}, {40, 3, {}}, {50, 4, {}}, {60, 3, {}}}},
        {"splices only", {{10, 4, {}}, {20, 4, {}}}, {0, 100}, true, 1.0, 0, 0, {{10, 2, {}}, {20, 3, {}}}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TFileRenderingPlugin::MarkersForFile(c.markers, c.range, c.cdTitles, c.speed, c.outputRate,
                                                      c.documentRate),
                  c.expected)
            << c.what;
    }
}

TEST(FileRenderingMonitorGain, TheGainScalesFadesInFadesOutOrSilences)
{
    struct TCase
    {
        double gain;
        double previous;
        std::vector<double> expected;
    };
    const TCase cases[] = {
        {0.5, 0.5, {1.0, 1.0, 1.0, 1.0, 1.0}},   {1.0, 1.0, {2.0, 2.0, 2.0, 2.0, 2.0}},
        {0.5, 0.0, {0.0, 0.25, 0.5, 0.75, 1.0}}, {0.0, 0.5, {1.0, 0.75, 0.5, 0.25, 0.0}},
        {0.0, 0.0, {0.0, 0.0, 0.0, 0.0, 0.0}},
    };
    for (const TCase& c : cases) {
        std::vector<double> input(5, 2.0);
        std::vector<double> result(5, -1.0);
        const double* in[] = {input.data()};
        double* out[] = {result.data()};
        TFileRenderingPlugin::ApplyMonitorGain(in, out, 1, 5, c.gain, c.previous);
        EXPECT_EQ(result, c.expected) << c.gain << " after " << c.previous;
    }
}

// ---------------------------------------------------------------------------
// Edge crossfader

TEST(CrossFaderCurves, EachTypeHasItsShapeClampedToTheUnitRange)
{
    struct TCase
    {
        int32_t type;
        double x;
        double expected;
    };
    const TCase cases[] = {
        {0, 0.25, 0.25},
        {1, 0.5, std::sin(0.5 * M_PI / 2)},
        {2, 0.25, 0.5},
        {3, 0.5, 0.5},
        {4, 1.0, 1.0},
        {4, 0.0, 0.0},
        {5, 0.5, 0.25},
        {6, 0.0, 0.0},
        {6, 1.0, 1.0},
        {9, 0.3, 0.3},
        {0, 1.5, 1.0},
        {0, -0.5, 0.0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TCrossFaderPlugin::CurveGain(c.type, c.x), float(c.expected)) << c.type << " at " << c.x;
}

class CrossFader : public RenderElements
{
protected:
    std::unique_ptr<TCrossFaderPlugin> make(int32_t sampleRate, TRenderingOpcodePack* record)
    {
        auto fader = std::make_unique<TCrossFaderPlugin>(SystemDescriptor(kCrossFaderName), &queue, record);
        int32_t rate = sampleRate;
        int32_t channels = 2;
        TSpeakerMap::Ptr map = StereoSpeakerMap();
        EXPECT_EQ(fader->ap_insertInQueue(rate, channels, map).code, 0);
        EXPECT_EQ(fader->ap_prepareProcessingPass(queue.context).code, 0);
        return fader;
    }
};

TEST_F(CrossFader, AnEdgeOfOneFrameOrADeviceQueuePassesTheAudioUnchanged)
{
    CrossfadeDefaults().durationMs = 1;
    auto fader = make(1000, new TRenderingOpcodePack); // L = 1
    EXPECT_FALSE(fader->isActive());
    EXPECT_EQ(fader->ap_getLatency(), 0);
    TAudioQueueBlock block(1000, 100, 2, EBlockBufferMode::Separate);
    for (int32_t i = 0; i < 100; ++i)
        block.inputChannels[0][i] = double(i);
    EXPECT_EQ(process(*fader, block, 100), 100);
    EXPECT_EQ(block.outputChannels[0][99], 99.0);

    CrossfadeDefaults().durationMs = 10;
    queue.context.options |= QueueOptionBit(EQueueOption::DeviceDriven);
    auto device = make(48000, new TRenderingOpcodePack);
    EXPECT_FALSE(device->isActive());
    EXPECT_EQ(device->ap_getLatency(), 0);
}

TEST_F(CrossFader, ItHoldsBackItsCapacityAndDeliversInStepsOfCapacityLessTheEdge)
{
    CrossfadeDefaults().durationMs = 10;
    auto fader = make(48000, new TRenderingOpcodePack);
    ASSERT_TRUE(fader->isActive());
    EXPECT_EQ(fader->edgeLength(), 480);
    EXPECT_EQ(fader->capacity(), 8672);
    EXPECT_EQ(fader->ap_getLatency(), 8672);
    TAudioQueueBlock block(48000, 4096, 2, EBlockBufferMode::InPlace);
    int64_t in = 0;
    int64_t out = 0;
    std::vector<int32_t> deliveries;
    for (int32_t b = 0; b < 6; ++b) {
        for (int32_t i = 0; i < 4096; ++i)
            block.inputChannels[0][i] = block.inputChannels[1][i] = double(in + i);
        (void)block.setFrames(4096);
        const int32_t delivered = fader->ap_process(block).code;
        if (delivered > 0) {
            deliveries.push_back(delivered);
            for (int32_t i = 0; i < delivered; ++i)
                ASSERT_EQ(block.inputChannels[0][i], double(out + i)) << "in order, unchanged";
            out += delivered;
        }
        in += 4096;
    }
    EXPECT_EQ(deliveries, (std::vector<int32_t>{8192, 8192}));
    EXPECT_EQ(fader->held(), int32_t(in - out));
    EXPECT_EQ(fader->ap_finalizeProcessingPass(nullptr).code, 0);
    ASSERT_EQ(queue.pushes.size(), 1u);
    EXPECT_EQ(queue.pushes[0], in - out) << "the rest leaves through the flush";
    EXPECT_EQ(queue.pushed[0][0].back(), double(in - 1));
}

TEST_F(CrossFader, ARenderShorterThanTheCapacityLeavesOnlyThroughTheFlush)
{
    CrossfadeDefaults().durationMs = 10;
    auto fader = make(48000, new TRenderingOpcodePack);
    TAudioQueueBlock block(48000, 4096, 2, EBlockBufferMode::InPlace);
    EXPECT_EQ(process(*fader, block, 4096), 0);
    EXPECT_EQ(process(*fader, block, 3000), 0);
    EXPECT_EQ(fader->ap_finalizeProcessingPass(nullptr).code, 0);
    EXPECT_EQ(queue.pushes, (std::vector<int32_t>{7096}));
}

// ---------------------------------------------------------------------------
// CD ring-buffer output

class CdRingOutput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        job = new TCdrRingBufferOpcodePack;
        job->ring = &ring;
        job->ringLock = &lock;
        job->writerSignals = writerSignals;
        job->fillReport = &fillReport;
        job->requiredChannels = 2;
        ring.samples.assign(2000, 0); // 1000 stereo frames
    }
    void TearDown() override
    {
        element.reset();
        delete writerSignals;
    }

    TCdrRingBufferOutputPlugIn& make(int32_t channels)
    {
        element = std::make_unique<TCdrRingBufferOutputPlugIn>(SystemDescriptor(kCdrRingBufferName), &queue, job);
        int32_t rate = 44100;
        int32_t count = channels;
        TSpeakerMap::Ptr map = StereoSpeakerMap();
        EXPECT_EQ(element->ap_insertInQueue(rate, count, map).code, 0);
        return *element;
    }

    TCdWriterRing ring;
    QRecursiveMutex lock;
    TCdWriterSignals* writerSignals = new TCdWriterSignals;
    std::atomic<float> fillReport{0.0f};
    TCdrRingBufferOpcodePack* job = nullptr;
    TPushRecordingQueue queue;
    std::unique_ptr<TCdrRingBufferOutputPlugIn> element;
};

TEST_F(CdRingOutput, ACdNeedsTheChannelCountItsWriterAsksFor)
{
    struct TCase
    {
        int32_t required;
        int32_t offered;
        int32_t result;
    };
    for (const TCase& c : {TCase{2, 2, 0}, TCase{2, 1, 1018}, TCase{0, 1, 0}, TCase{0, 6, 0}}) {
        auto* local = new TCdrRingBufferOpcodePack;
        local->requiredChannels = c.required;
        TCdrRingBufferOutputPlugIn cd(SystemDescriptor(kCdrRingBufferName), &queue, local);
        int32_t rate = 44100;
        int32_t count = c.offered;
        TSpeakerMap::Ptr map;
        EXPECT_EQ(cd.ap_insertInQueue(rate, count, map).code, c.result) << c.required << " " << c.offered;
    }
}

TEST_F(CdRingOutput, ABlockWrapsAroundTheEndOfTheRingInTwoSteps)
{
    ring.writeIndex = 800; // 600 frames of room before the end
    TCdrRingBufferOutputPlugIn& cd = make(2);
    TAudioQueueBlock block(44100, 1000, 2, EBlockBufferMode::InPlace);
    for (int32_t i = 0; i < 1000; ++i) {
        block.inputChannels[0][i] = SignalValue(i, 0);
        block.inputChannels[1][i] = SignalValue(i, 1);
    }
    (void)block.setFrames(1000);
    EXPECT_EQ(cd.ap_process(block).code, 0);
    EXPECT_EQ(ring.fill, 2000);
    EXPECT_EQ(ring.writeIndex, 800);
    std::vector<int16_t> expected(2000);
    EncodeDoubleToInterleaved(block.inputChannels, 0, 2, 600, expected.data() + 800, 0, 33029);
    EncodeDoubleToInterleaved(block.inputChannels, 600, 2, 400, expected.data(), 0, 33029);
    EXPECT_EQ(ring.samples, expected);
    EXPECT_EQ(fillReport.load(), 1.0f);
    EXPECT_FALSE(writerSignals->spaceAvailable.isSet());
    EXPECT_TRUE(writerSignals->dataAvailable.isSet());
    EXPECT_FALSE(writerSignals->empty.isSet());
}

TEST_F(CdRingOutput, AMonoBlockBecomesTwoIdenticalChannels)
{
    job->requiredChannels = 0;
    TCdrRingBufferOutputPlugIn& cd = make(1);
    TAudioQueueBlock block(44100, 10, 1, EBlockBufferMode::InPlace);
    for (int32_t i = 0; i < 10; ++i)
        block.inputChannels[0][i] = 0.5 - 0.1 * i;
    (void)block.setFrames(10);
    EXPECT_EQ(cd.ap_process(block).code, 0);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(ring.samples[std::size_t(2 * i)], ring.samples[std::size_t(2 * i + 1)]) << i;
    EXPECT_NE(ring.samples[0], 0);
    EXPECT_EQ(fillReport.load(), 10.0f / 1000.0f);
}

TEST_F(CdRingOutput, AFullRingWaitsInBoundedStepsUntilTheWriterStops)
{
    ring.fill = 2000;
    writerSignals->spaceAvailable.reset();
    TCdrRingBufferOutputPlugIn& cd = make(2);
    TAudioQueueBlock block(44100, 100, 2, EBlockBufferMode::InPlace);
    (void)block.setFrames(100);
    std::thread writer([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        writerSignals->flags.fetch_or(1u);
    });
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(cd.ap_process(block).code, -1);
    EXPECT_GE(timer.elapsed(), 240);
    EXPECT_LT(timer.elapsed(), 2000) << "the stop is seen within a wait step";
    writer.join();
    (void)block.setFrames(0);
    EXPECT_EQ(cd.ap_process(block).code, -2);
}

TEST_F(CdRingOutput, TheEndOfStreamHandshakeIsCompletedByTheSecondSide)
{
    make(2);
    element.reset(); // no live queue behind the job: abandoned
    ASSERT_NE(writerSignals, nullptr);
    EXPECT_EQ(writerSignals->elementEndCode, kCdStreamAbandoned);
    EXPECT_EQ(writerSignals->arrivals, 1);
    ArriveAtCdStreamEnd(writerSignals, &lock, false, kCdStreamEnded);
    EXPECT_EQ(writerSignals, nullptr) << "the side that arrives second deletes the record";
}

} // namespace

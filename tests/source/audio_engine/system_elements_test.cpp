#include "tests/source/audio_engine/fake_device.h"
#include "tests/source/audio_engine/queue_options.h"
#include "tests/source/audio_engine/scripted_queue.h"

#include "audio_types/layout_registry.h"
#include "foundation/tasks/main_thread_message.h"
#include "source/audio_engine/ae_plugin_reference.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/audio_queue_block.h"
#include "source/audio_engine/hooks/master_section_state.h"
#include "source/audio_engine/playback/global_playback.h"
#include "source/audio_engine/processing_load.h"
#include "source/audio_engine/system_plugins/audio_broadcaster.h"
#include "source/audio_engine/system_plugins/background_queue_messages.h"
#include "source/audio_engine/system_plugins/nil_output.h"
#include "source/audio_engine/system_plugins/playback_output.h"
#include "source/audio_engine/system_plugins/playback_source.h"
#include "source/audio_engine/system_plugins/rendering_job.h"
#include "source/audio_engine/system_plugins/system_descriptors.h"
#include "tests/support/fresh_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/real_time_check.h"

#include <QtCore/QLoggingCategory>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The element a system descriptor makes, deleted with the holder.
template <typename TElement>
struct TMade
{
    TMade(const char* name, IAudioQueue* owner, TOpcodePackHeader* pack = nullptr)
    {
        TElementConstruction construction;
        construction.owner = owner;
        construction.pack = pack;
        reference = CreateQueueElement(SystemDescriptor(name), construction);
        element = reference ? dynamic_cast<TElement*>(reference->element()) : nullptr;
    }
    ~TMade()
    {
        if (reference)
            reference->send(EPluginOpcode::Release);
    }
    TElement* operator->() const { return element; }

    TPluginReference* reference = nullptr;
    TElement* element = nullptr;
};

// Inserts an element with a request of the rate and channel count.
int32_t Insert(TPluginReference* reference, int32_t sampleRate, int32_t channels)
{
    TInsertionRequest request;
    request.sampleRate = sampleRate;
    request.channelCount = channels;
    request.speakerMap = channels == 2 ? StereoSpeakerMap() : MonoSpeakerMap();
    return reference->send(EPluginOpcode::InsertInQueue, &request);
}

class SystemElements : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { BuildLayoutRegistry(); }
    void SetUp() override
    {
        engine = CreateAudioEngine();
        playback = CreateGlobalPlayback();
    }
    void TearDown() override
    {
        DeleteGlobalPlayback();
        DeleteAudioEngine();
    }

    TAudioEngine* engine = nullptr;
    TGlobalPlayback* playback = nullptr;
};

TEST_F(SystemElements, TheSystemDescriptorsMakeTheirElements)
{
    struct TCase
    {
        const char* name;
        int32_t kind;
    };
    const TCase cases[] = {
        {kPlaybackSourceName, kPluginKindSystem},
        {kPlaybackOutputName, kPluginKindSystem},
        {kAudioBroadcasterName, kPluginKindSystemInternal},
        {kNilOutputName, kPluginKindSystem},
    };
    TScriptedQueue owner;
    for (const TCase& c : cases) {
        const TPluginDescriptorHandle descriptor = SystemDescriptor(c.name);
        ASSERT_TRUE(descriptor) << c.name;
        EXPECT_EQ(descriptor->kind, c.kind) << c.name;
        EXPECT_EQ(SystemDescriptor(c.name).get(), descriptor.get()) << c.name << ": made once";
        TMade<APlugin> made(c.name, &owner);
        ASSERT_NE(made.element, nullptr) << c.name;
        EXPECT_TRUE(DescriptorNamed(made.reference->descriptor, c.name));
    }
    EXPECT_FALSE(SystemDescriptor("Sys: Unknown"));
    ExecutePendingMainThreadTaskMessages(); // the nil output's end message
}

TEST_F(SystemElements, TheBroadcasterPublishesABlockInPoolSizedBuffersUnderItsSessionKey)
{
    TScriptedQueue owner;
    owner.sessionKeyValue = 4242;
    TMade<TAudioBroadcasterPlugin> broadcaster(kAudioBroadcasterName, &owner);
    ASSERT_EQ(Insert(broadcaster.reference, 48000, 2), 0);
    engine->realTimeBufferPool().prepareCurrentThread();
    const int32_t b = engine->realTimeBufferPool().framesPerBlock();
    const int32_t frames = 2 * b + 100;
    TAudioQueueBlock block(48000, frames, 2, EBlockBufferMode::InPlace);
    for (int32_t i = 0; i < frames; ++i) {
        block.inputChannels[0][i] = i;
        block.inputChannels[1][i] = -i;
    }
    EXPECT_EQ(broadcaster->ap_process(block).code, 0);
    EXPECT_EQ(block.meterSelector(), 1);
    ASSERT_EQ(owner.pushedBlocks.size(), 3u);
    const int64_t expectedFrames[] = {b, b, 100};
    for (int i = 0; i < 3; ++i) {
        const TEventSpontaneousAudioBlock& event = owner.pushedBlocks[std::size_t(i)];
        EXPECT_EQ(event.pipelineId, 4242);
        EXPECT_EQ(event.block->filledFrames, expectedFrames[i]) << i;
        EXPECT_EQ(event.block->buffer.channel(0)[0], double(i * b)) << i;
        EXPECT_EQ(event.block->buffer.channel(1)[0], -double(i * b)) << i;
    }
    owner.pushedBlocks.clear();
    owner.pushedBlocks.reserve(64);
    ExpectRealTime([&] {
        for (int i = 0; i < 4; ++i)
            broadcaster->ap_process(block);
    });
    EXPECT_EQ(owner.pushedBlocks.size(), 12u);
    owner.pushedBlocks.clear(); // the buffers go back to the pool

    const uint8_t before = engine->playSession();
    broadcaster->ap_afterProcessingPass(true, false);
    EXPECT_NE(engine->playSession(), before) << "every pass ends with a new play session";
    broadcaster->ap_queueLoopEnded();
    EXPECT_EQ(owner.deletedPipelines, std::vector<int64_t>{4242});
}

TEST_F(SystemElements, ANilOutputReportsTheEndOfItsJobWhenItGoes)
{
    struct TCase
    {
        const char* name;
        bool liveQueue;
        bool cancelled;
        bool success;
    };
    const TCase cases[] = {
        {"finished", true, false, true},
        {"cancelled", true, true, false},
        {"queue gone", false, false, false},
    };
    for (const TCase& c : cases) {
        TAudioQueueThread* queue = engine->createQueueThread(TAudioQueueContext());
        TAudioQueueController controller;
        controller.queue = c.liveQueue ? queue->id() : TThreadSessionId(123456789);
        controller.cancelled = c.cancelled;
        TRenderingOpcodePack job;
        job.controller = &controller;
        job.outputName = QStringLiteral("out.wav");
        auto task = std::make_shared<QObject>();
        const QObject* const taskObject = task.get();
        const std::weak_ptr<QObject> watch = task;
        job.taskController = std::move(task);
        std::vector<std::pair<QStringList, bool>> ends;
        const QObject* endedTask = nullptr;
        SetBackgroundQueueEndHandler([&](TMessOnEndOfBackgroundQueue& message) {
            ends.emplace_back(message.files, message.success);
            endedTask = message.controller.get();
        });
        {
            TMade<TNilOutputPlugin> output(kNilOutputName, queue, &job.header);
            ASSERT_NE(output.element, nullptr) << c.name;
            EXPECT_EQ(job.elementSlot, output.element) << c.name;
            TAudioQueueBlock block(44100, 300, 2, EBlockBufferMode::InPlace);
            EXPECT_EQ(output->ap_process(block).code, 300) << c.name;
        }
        EXPECT_EQ(job.elementSlot, nullptr) << c.name;
        EXPECT_TRUE(ends.empty()) << c.name << ": queued, never run at once";
        ExecutePendingMainThreadTaskMessages();
        ASSERT_EQ(ends.size(), 1u) << c.name;
        EXPECT_EQ(ends[0].first, QStringList{QStringLiteral("out.wav")}) << c.name;
        EXPECT_EQ(ends[0].second, c.success) << c.name;
        EXPECT_EQ(endedTask, taskObject) << c.name << ": the job's task goes with the message";
        EXPECT_EQ(job.taskController, nullptr) << c.name;
        EXPECT_TRUE(watch.expired()) << c.name << ": and is let go with it";
        SetBackgroundQueueEndHandler({});
        delete queue;
    }
}

// Frames of a raw-file stream: channel c frame i is 10 c + 1 + i / 1000.
class TRampReader final : public IPlaybackStreamReader
{
public:
    explicit TRampReader(int64_t frames)
        : m_left(frames)
    {
    }
    int32_t read(double* const* channels, int32_t channelCount, int32_t frames) override
    {
        const int32_t n = int32_t(std::min<int64_t>(frames, m_left));
        for (int32_t c = 0; c < channelCount; ++c)
            for (int32_t i = 0; i < n; ++i)
                channels[c][i] = 10.0 * c + 1.0 + double(m_done + i) / 1000.0;
        m_done += n;
        m_left -= n;
        return n;
    }

private:
    int64_t m_left;
    int64_t m_done = 0;
};

TEST_F(SystemElements, ThePlaybackSourceWithoutDocumentReportsTheStoredChannelsAt44100Hz)
{
    struct TCase
    {
        int32_t stored;
        int32_t channels;
    };
    for (const TCase c : {TCase{0, 2}, TCase{-3, 2}, TCase{1, 1}, TCase{6, 6}}) {
        TPlaybackSourcePlugin::setLastPlaybackChannels(c.stored);
        TScriptedQueue owner;
        TMade<TPlaybackSourcePlugin> source(kPlaybackSourceName, &owner);
        TInsertionRequest request;
        request.sampleRate = 96000;
        request.speakerMap = StereoSpeakerMap();
        ASSERT_EQ(source.reference->send(EPluginOpcode::InsertInQueue, &request), 0);
        EXPECT_EQ(request.sampleRate, 44100) << c.stored;
        EXPECT_EQ(request.channelCount, c.channels) << c.stored;
        EXPECT_EQ(request.speakerMap->size(), c.channels) << c.stored;
    }
    TPlaybackSourcePlugin::setLastPlaybackChannels(0);
}

TEST_F(SystemElements, AForcedLayoutRoutesTheSpeakersItKeepsAndClearsTheRest)
{
    TScriptedQueue owner;
    TMade<TPlaybackSourcePlugin> source(kPlaybackSourceName, &owner);
    TPlaybackSourcePlugin::setLastPlaybackChannels(2);
    ASSERT_EQ(Insert(source.reference, 44100, 2), 0);
    source->ap_setOutputSpeakerMap(TSpeakerMap::fromRange({kSpeakerRight}));
    ASSERT_EQ(source->routing().size(), 1);
    EXPECT_EQ(source->routing()[0], 1);
    EXPECT_EQ(owner.count(EOwnerCode::Rearrange), 1) << "a new layout rearranges the queue";
    EXPECT_EQ(owner.context.tailFlags[0], 0) << "the mark is cleared after the rearrangement";

    playback->setFileStreamReader(std::make_unique<TRampReader>(1000));
    TAudioQueueBlock block(44100, 256, 2, EBlockBufferMode::InPlace);
    block.passValue = kPlayRawFile;
    ASSERT_EQ(source->ap_process(block).code, 256);
    EXPECT_DOUBLE_EQ(block.inputChannels[0][5], 11.005) << "channel 0 takes the right speaker's channel";
    EXPECT_EQ(block.inputChannels[1][5], 0.0) << "the other channel is cleared";

    source->ap_clearOutputSpeakerMap();
    EXPECT_TRUE(source->routing().isEmpty());
    EXPECT_EQ(owner.count(EOwnerCode::Rearrange), 1) << "clearing does not rearrange";
    TPlaybackSourcePlugin::setLastPlaybackChannels(0);
}

TEST_F(SystemElements, AfterTheMaterialTheSourceFlushesTheLatencyWithSilence)
{
    TScriptedQueue owner;
    owner.processingLatency = 1000;
    TMade<TPlaybackSourcePlugin> source(kPlaybackSourceName, &owner);
    ASSERT_EQ(Insert(source.reference, 44100, 2), 0);
    playback->setFileStreamReader(std::make_unique<TRampReader>(0));
    TAudioQueueBlock block(44100, 512, 2, EBlockBufferMode::InPlace);
    block.passValue = kPlayRawFile;
    std::vector<int32_t> answers;
    for (int i = 0; i < 3; ++i)
        answers.push_back(source->ap_process(block).code);
    EXPECT_EQ(answers, (std::vector<int32_t>{512, 488, kEndOfStream}));
    EXPECT_EQ(block.frames, 0);

    playback->setFileStreamReader({});
    TMade<TPlaybackSourcePlugin> noReader(kPlaybackSourceName, &owner);
    ASSERT_EQ(Insert(noReader.reference, 44100, 2), 0);
    EXPECT_EQ(noReader->ap_process(block).code, -1012) << "a failing reader";
    block.passValue = 77;
    EXPECT_EQ(noReader->ap_process(block).code, -1012) << "an unknown play kind";
}

TEST_F(SystemElements, ASecondPreparationWhileOneRunsIsRefused)
{
    TScriptedQueue owner;
    owner.context.passValues[3] = kPlayStream;
    TMade<TPlaybackSourcePlugin> source(kPlaybackSourceName, &owner);
    ASSERT_EQ(Insert(source.reference, 44100, 2), 0);
    int32_t nested = 0;
    owner.onNotify = [&](int32_t code, void* pointer, int64_t) -> int64_t {
        if (code == int32_t(EOwnerCode::SpeedInformation) && pointer)
            return 1;
        if (code == int32_t(EOwnerCode::Rearrange))
            nested = source->ap_prepareProcessingPass(owner.context).code;
        return 1;
    };
    EXPECT_EQ(source->ap_prepareProcessingPass(owner.context).code, 0);
    EXPECT_EQ(nested, 1002);
    EXPECT_EQ(owner.count(EOwnerCode::Rearrange), 1) << "the new format rearranged the queue";
}

TEST_F(SystemElements, ARestartRequestReachesOnlyTheLivingCurrentSource)
{
    TScriptedQueue owner;
    playback->setFileStreamReader(std::make_unique<TRampReader>(1 << 20));
    TAudioQueueBlock block(44100, 64, 2, EBlockBufferMode::InPlace);
    block.passValue = kPlayRawFile;
    TMade<TPlaybackSourcePlugin> older(kPlaybackSourceName, &owner);
    ASSERT_EQ(Insert(older.reference, 44100, 2), 0);
    {
        TMade<TPlaybackSourcePlugin> newer(kPlaybackSourceName, &owner);
        ASSERT_EQ(Insert(newer.reference, 44100, 2), 0);
        RequestPlaybackSourceRestart();
        EXPECT_EQ(newer->ap_process(block).code, kStopped) << "the newest source is the current one";
        EXPECT_EQ(newer->ap_process(block).code, 64) << "once";
    }
    RequestPlaybackSourceRestart();
    EXPECT_EQ(older->ap_process(block).code, 64) << "a destroyed source's registration is not handed back";
}

TEST(StartMute, TheStartIsSilencedAndItsLastTenMillisecondsFadeIn)
{
    struct TBlockExpectation
    {
        int32_t silent;
        int32_t ramp;
    };
    constexpr int32_t frames = 1024;
    std::vector<double> samples(frames);
    double* channels[] = {samples.data()};
    int32_t muted = 2000;
    const TBlockExpectation expected[] = {{1024, 0}, {496, 480}, {0, 0}};
    for (const TBlockExpectation& e : expected) {
        std::fill(samples.begin(), samples.end(), 1.0);
        ApplyStartMute(channels, 1, frames, 48000, muted);
        for (int32_t i = 0; i < e.silent; ++i)
            ASSERT_EQ(samples[std::size_t(i)], 0.0) << i;
        for (int32_t i = 0; i < e.ramp; ++i)
            ASSERT_DOUBLE_EQ(samples[std::size_t(e.silent + i)], double(i) / double(e.ramp - 1)) << i;
        for (int32_t i = e.silent + e.ramp; i < frames; ++i)
            ASSERT_EQ(samples[std::size_t(i)], 1.0) << i;
    }
    EXPECT_EQ(muted, 0);
}

// The playback output of a queue at a rate, inserted and ready for blocks.
struct TOutputUnderTest
{
    explicit TOutputUnderTest(TScriptedQueue& owner, int32_t sampleRate = 48000)
        : output(kPlaybackOutputName, &owner)
    {
        owner.onNotify = [](int32_t code, void*, int64_t) -> int64_t {
            return code == int32_t(EOwnerCode::SpeedInformation) ? 1 : 0;
        };
        Insert(output.reference, sampleRate, 2);
    }
    TMade<TPlaybackOutputPlugin> output;
};

TEST_F(SystemElements, TheOutputDropsTheChainsLatencyFromThePositionedStream)
{
    TFakeDevice device(256);
    TScriptedQueue owner(kDeviceQueue);
    owner.offset = 300;
    TOutputUnderTest test(owner);
    ASSERT_EQ(test.output->ap_prepareProcessingPass(owner.context).code, 0);
    TAudioQueueBlock block(48000, 256, 2, EBlockBufferMode::InPlace);
    block.streamStatus = 2;
    block.passValue = kPlayAudioFile;
    for (int i = 0; i < 3; ++i) {
        block.position = 1000 + 256 * i;
        block.inputChannels[0][44] = 0.25;
        test.output->ap_process(block);
    }
    ASSERT_EQ(device.routedCount.load(), 3);
    const TFakeDevice::TRoutedBlock& first = device.routed[0];
    EXPECT_EQ(first.frames, 256);
    EXPECT_EQ(first.positionValid, 0);
    EXPECT_EQ(first.position, -1);
    const TFakeDevice::TRoutedBlock& second = device.routed[1];
    EXPECT_EQ(second.offset, 44);
    EXPECT_EQ(second.frames, 212);
    EXPECT_EQ(second.positionValid, 1);
    EXPECT_EQ(second.position, 1256);
    EXPECT_EQ(second.firstSample, 0.25);
    EXPECT_EQ(second.session, 9);
    EXPECT_EQ(device.routed[2].frames, 256);
    EXPECT_EQ(device.routed[2].outputId, 1);
}

TEST_F(SystemElements, TheOutputAsksForARateChangeOrRefusesChannelsTheBusCannotCarry)
{
    struct TCase
    {
        const char* name;
        int32_t deviceRate;
        bool accepts;
        int32_t resetting;
        int32_t expected;
        const char* logged;
    };
    const TCase cases[] = {
        {"device at the rate", 48000, true, 0, 0, nullptr},
        {"device at another rate", 44100, true, 0, 1025,
         "TPlaybackOutputPlugin::prepareMediaStreaming -> SampleRateChangeNeeded 44100 / 48000"},
        {"bus refuses", 48000, false, 0, 1007, nullptr},
        {"bus refuses while the slots reset", 48000, false, 1, 0, nullptr},
    };
    for (const TCase& c : cases) {
        TFakeDevice device(256);
        device.activeRate = c.deviceRate;
        device.acceptsPattern = c.accepts;
        MasterSectionResetCounter().store(c.resetting);
        QLoggingCategory::setFilterRules(QStringLiteral("Log.SampleRate.info=true"));
        TLogCapture log;
        TScriptedQueue owner(kDeviceQueue);
        TOutputUnderTest test(owner);
        EXPECT_EQ(test.output->ap_prepareProcessingPass(owner.context).code, c.expected) << c.name;
        int insertions = 0;
        bool logged = c.logged == nullptr;
        for (const QString& text : log.texts()) {
            insertions += text == QLatin1StringView("TPlaybackOutputPlugin::ap_insertInQueue: 48000 Hz") ? 1 : 0;
            logged = logged || text == QLatin1StringView(c.logged);
        }
        EXPECT_EQ(insertions, 1) << c.name;
        EXPECT_TRUE(logged) << c.name;
        QLoggingCategory::setFilterRules(QString());
    }
    MasterSectionResetCounter().store(0);

    TFakeDevice device(256);
    TScriptedQueue owner(kDeviceQueue);
    owner.onNotify = [](int32_t, void*, int64_t) -> int64_t { return 0; };
    TMade<TPlaybackOutputPlugin> output(kPlaybackOutputName, &owner);
    Insert(output.reference, 48000, 2);
    EXPECT_EQ(output->ap_prepareProcessingPass(owner.context).code, 1002) << "no speed information";
}

TEST_F(SystemElements, AMonoPlayGoesToTheMonoSpeakerOnlyWhenTheBusHasOne)
{
    for (const bool busHasMono : {true, false}) {
        TFakeDevice device(256);
        device.busHasMono = busHasMono;
        TScriptedQueue owner(kDeviceQueue);
        owner.context.tailFlags[1] = 1;
        TOutputUnderTest test(owner);
        ASSERT_EQ(test.output->ap_prepareProcessingPass(owner.context).code, 0);
        EXPECT_EQ(*test.output->speakerMap(), busHasMono ? *MonoSpeakerMap() : *StereoSpeakerMap());
    }
}

TEST_F(SystemElements, TheFirstLoadValueComesAfterATenthOfASecond)
{
    TFakeDevice device(512);
    TScriptedQueue owner(kDeviceQueue);
    TOutputUnderTest test(owner);
    ASSERT_EQ(test.output->ap_prepareProcessingPass(owner.context).code, 0);
    double value = 0;
    while (ProcessingLoadRing().pop(value)) {
    }
    TAudioQueueBlock block(48000, 512, 2, EBlockBufferMode::InPlace);
    block.streamStatus = 2;
    for (int i = 0; i < 10; ++i)
        test.output->ap_process(block);
    EXPECT_FALSE(ProcessingLoadRing().pop(value)) << "4608 frames measured";
    test.output->ap_process(block);
    ASSERT_TRUE(ProcessingLoadRing().pop(value)) << "5120 frames measured";
    EXPECT_GE(value, 0.0);
}

TEST_F(SystemElements, SourceAndOutputBlocksNeitherAllocateNorLock)
{
    TFakeDevice device(256);
    TScriptedQueue owner(kDeviceQueue);
    owner.positions.reserve(64);
    TMade<TPlaybackSourcePlugin> source(kPlaybackSourceName, &owner);
    ASSERT_EQ(Insert(source.reference, 48000, 2), 0);
    source->ap_setOutputSpeakerMap(TSpeakerMap::fromRange({kSpeakerRight, kSpeakerLeft}));
    TOutputUnderTest test(owner);
    ASSERT_EQ(test.output->ap_prepareProcessingPass(owner.context).code, 0);
    playback->setFileStreamReader(std::make_unique<TRampReader>(1 << 20));
    TAudioQueueBlock block(48000, 256, 2, EBlockBufferMode::InPlace);
    block.passValue = kPlayRawFile;
    block.streamStatus = 2;
    source->ap_process(block); // the first block fetches the latency
    ExpectRealTime([&] {
        for (int i = 0; i < 20; ++i) {
            source->ap_process(block);
            test.output->ap_process(block);
        }
    });
}

TEST_F(SystemElements, TheFirstLoadValueOfAProcessAllocatesNothing)
{
    // The ring of load values is process-wide: only a fresh process shows its first use.
    ExpectInFreshProcess([]() -> std::string {
        TFakeDevice device(256);
        TScriptedQueue owner(kDeviceQueue);
        TOutputUnderTest test(owner);
        if (test.output->ap_prepareProcessingPass(owner.context).code != 0)
            return "the output did not prepare";
        TAudioQueueBlock block(48000, 256, 2, EBlockBufferMode::InPlace);
        block.streamStatus = 2;
        test.output->ap_process(block); // starts the measurement
        int64_t allocations = 0;
        {
            const TRealTimeCheck check;
            for (int i = 0; i < 20; ++i) // 5120 frames: one load value
                test.output->ap_process(block);
            allocations = check.allocations();
        }
        double value = 0;
        if (!ProcessingLoadRing().pop(value))
            return "no load value after 5120 frames";
        if (TRealTimeCheck::available() && allocations != 0)
            return std::to_string(allocations) + " allocation(s) on the device thread's path";
        return {};
    });
}

} // namespace

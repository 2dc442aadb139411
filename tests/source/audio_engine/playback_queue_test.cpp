#include "tests/source/audio_engine/engine_test_support.h"
#include "tests/source/audio_engine/fake_device.h"
#include "tests/source/audio_engine/queue_options.h"
#include "tests/source/audio_engine/test_chain.h"

#include "audio_types/audio_buffer_pool.h"
#include "source/audio_engine/ae_playback_queue_thread.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/system_plugins/system_descriptors.h"
#include "tests/support/pump_until.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

using namespace std::chrono_literals;

// A test element that also records its bypass notices.
class TNoticingElement final : public TTestElement
{
public:
    using TTestElement::TTestElement;
    void ap_onBypassChanged(bool bypassed) override
    {
        record(bypassed ? "bypass on" : "bypass off");
        TTestElement::ap_onBypassChanged(bypassed);
    }
};

TPluginDescriptorHandle NamedDescriptor(const char* name, TElementLog& log, TTestElement** slot,
                                        int32_t kind = kPluginKindMasterSectionBuiltIn)
{
    TPluginDescriptorHandle descriptor = TPluginDescriptor::make(QString::fromLatin1(name), kind, QByteArray(name));
    descriptor->elementFactory = [&log, slot](const TPluginDescriptorHandle& d, const TElementConstruction& c) {
        auto* element = new TNoticingElement(d, c.owner, &log);
        if (slot)
            *slot = element;
        return &element->reference();
    };
    return descriptor;
}

// The playback queue of one test, destroyed with it; made by the engine
// when one exists.
struct TPlaybackHolder
{
    explicit TPlaybackHolder(const TAudioQueueContext& context = TAudioQueueContext(kDeviceQueue))
        : queue(AudioEngine() ? static_cast<TPlaybackQueueThread*>(AudioEngine()->createQueueThread(context))
                              : new TPlaybackQueueThread(context))
        , guard(queue)
    {
    }
    ~TPlaybackHolder()
    {
        if (guard && guard->isRunning()) {
            guard->executeAction(EQueueAction::DestroyQueue);
            PumpUntil([&] { return guard.isNull(); }, 5s);
        }
        if (guard && !guard->isRunning())
            delete guard.data();
    }
    TPlaybackQueueThread* queue;
    QPointer<TPlaybackQueueThread> guard;
};

TEST(PlaybackQueue, SpontaneousBlocksFindOrMakeTheirPipelineAndDeletionsRemoveIt)
{
    TFakeDevice device(64);
    TAudioBufferPool pool("test pool", 64);
    pool.prefill(8);
    TPlaybackHolder holder;
    TSpontaneousPipelineList& pipelines = *holder.queue->spontaneousPipelines();
    const auto block = [&pool] { return pool.takeBuffer(2); };

    EXPECT_EQ(holder.queue->handleEvent(TAny(TEventSpontaneousAudioBlock{block(), 7})), 2);
    ASSERT_EQ(pipelines.size(), 1);
    EXPECT_EQ(holder.queue->handleEvent(TAny(TEventSpontaneousAudioBlock{block(), 7})), 2);
    ASSERT_EQ(pipelines.size(), 1) << "a second block of the same id goes to the same pipeline";
    EXPECT_EQ(pipelines.findOwner(7)->stream.blocks.entries(), 2);
    holder.queue->handleEvent(TAny(TEventSpontaneousAudioBlock{block(), 3}));
    EXPECT_EQ(pipelines.size(), 2);

    EXPECT_EQ(holder.queue->handleEvent(TAny(TEventDeleteSpontaneousPipeline{99})), 0);
    EXPECT_EQ(pipelines.size(), 2) << "an unknown id changes nothing";
    holder.queue->handleEvent(TAny(TEventDeleteSpontaneousPipeline{7}));
    ASSERT_EQ(pipelines.size(), 1);
    EXPECT_EQ(pipelines[0].owner, 3);
    TAudioQueueThread plain(TAudioQueueContext(), "Rendering Audio Queue");
    EXPECT_EQ(plain.spontaneousPipelines(), nullptr) << "only the playback queue keeps pipelines";
}

TEST(PlaybackQueue, APlaybackQueueStartsWithItsLiveInputOff)
{
    TFakeDevice device(64);
    for (const bool withLiveSource : {true, false}) {
        TChainProbe probe(-1, 2);
        TElementLog liveLog;
        TElementLog gainLog;
        TTestElement* live = nullptr;
        TTestElement* gain = nullptr;
        QList<TPluginNodeGerm> germs = ProbeChain(probe);
        germs[1] = TPluginNodeGerm(NamedDescriptor("Gain", gainLog, &gain), 1);
        if (withLiveSource)
            germs.insert(1, TPluginNodeGerm(NamedDescriptor(kLiveSourceName, liveLog, &live, kPluginKindSystem), 0));
        TPlaybackHolder holder;
        ASSERT_TRUE(holder.queue->setupPluginsAndLaunchThread(germs, 3));
        if (withLiveSource) {
            ASSERT_EQ(holder.queue->liveSource(), &live->reference());
            EXPECT_TRUE(live->isBypassed());
            EXPECT_EQ(liveLog.calls.front(), "bypass on") << "told before it is inserted";
        }
        EXPECT_FALSE(gain->isBypassed());
        EXPECT_EQ(std::count(gainLog.calls.begin(), gainLog.calls.end(), "bypass on"), 0);
    }
}

struct TSkipperCase
{
    const char* name;
    int32_t passValue;
    bool withStretch;
    bool bypassed;
};

TEST(PlaybackQueue, TheThirdPassValueSwitchesTheAudioSkipperAndTheTimeStretch)
{
    TFakeDevice device(64);
    const TSkipperCase cases[] = {
        {"off with stretch", 0, true, true},
        {"on with stretch", 1, true, false},
        {"off without stretch", 0, false, true},
    };
    for (const TSkipperCase& c : cases) {
        TChainProbe probe(-1, 2);
        TElementLog skipperLog;
        TElementLog stretchLog;
        TTestElement* skipper = nullptr;
        TTestElement* stretch = nullptr;
        QList<TPluginNodeGerm> germs = ProbeChain(probe);
        germs.insert(1, TPluginNodeGerm(NamedDescriptor(kAudioSkipperName, skipperLog, &skipper), 1));
        if (c.withStretch)
            germs.insert(2, TPluginNodeGerm(NamedDescriptor(kTimeStretchName, stretchLog, &stretch), 2));
        TPlaybackHolder holder;
        ASSERT_TRUE(holder.queue->setupPluginsAndLaunchThread(germs, 3)) << c.name;
        TAudioQueueContext context(kDeviceQueue);
        context.passValues[2] = c.passValue;
        ASSERT_EQ(holder.queue->executeAction(EQueueAction::StartMediaStreaming, &context), kQueueMediaStreaming);
        EXPECT_EQ(skipper->isBypassed(), c.bypassed) << c.name;
        if (stretch) {
            EXPECT_EQ(stretch->isBypassed(), c.bypassed) << c.name;
        }
        EXPECT_EQ(std::count(skipperLog.calls.begin(), skipperLog.calls.end(), "bypass on"), 0)
            << c.name << ": the switch sends no bypass notice";
        holder.queue->executeAction(EQueueAction::Suspend);
    }
}

// A playback source that records the output speaker layouts it is given.
class TMapTakingSource final : public ASourcePlugin
{
public:
    TMapTakingSource(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner, std::vector<int32_t>& sizes)
        : ASourcePlugin(descriptor, owner)
        , m_sizes(sizes)
    {
    }
    TAudioQueueResult ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr&) override
    {
        m_inputChannels = m_outputChannels = channelCount;
        m_outputSampleRate = sampleRate;
        return 0;
    }
    TAudioQueueResult ap_process(TAudioQueueBlock& block) override { return block.blockFrames; }
    void ap_setOutputSpeakerMap(const TSpeakerMap::Ptr& map) override { m_sizes.push_back(map ? map->size() : -1); }
    void ap_clearOutputSpeakerMap() override { m_sizes.push_back(0); }
    void ap_setParameter(TOpcodePackHeader*) override {}
    void ap_getParameter(TOpcodePackHeader*) override {}

private:
    std::vector<int32_t>& m_sizes;
};

TEST(PlaybackQueue, AForcedSpeakerMapGoesToThePlaybackSourceAndMediaStreamingClearsIt)
{
    TFakeDevice device(64);
    TChainProbe probe(-1, 2);
    std::vector<int32_t> sizes;
    TPluginDescriptorHandle source = TPluginDescriptor::make(kPlaybackSourceName, kPluginKindSystem, "map.source");
    source->elementFactory = [&sizes](const TPluginDescriptorHandle& d, const TElementConstruction& c) {
        return &(new TMapTakingSource(d, c.owner, sizes))->reference();
    };
    QList<TPluginNodeGerm> germs = ProbeChain(probe);
    germs[0] = TPluginNodeGerm(source, 0);
    TPlaybackHolder holder;
    ASSERT_TRUE(holder.queue->setupPluginsAndLaunchThread(germs, 3));
    TSpeakerMap::Ptr mono = MonoSpeakerMap();
    EXPECT_EQ(holder.queue->notify(int32_t(EOwnerCode::ForcedSpeakerMap), &mono, 0), 1);
    ASSERT_EQ(sizes, std::vector<int32_t>{1});
    holder.queue->executeAction(EQueueAction::StartMediaStreaming);
    EXPECT_EQ(sizes, (std::vector<int32_t>{1, 0})) << "a new play starts without the forced map";
}

// A playback queue whose output is the playback output, with a document key.
struct TOutputChain
{
    explicit TOutputChain(int64_t documentKey)
    {
        germs = ProbeChain(probe);
        germs[2] = TPluginNodeGerm(NamedDescriptor(kPlaybackOutputName, log, nullptr, kPluginKindSystem), 8);
        context.mediatorKey = documentKey;
        context.passValues[3] = 2;
    }
    TChainProbe probe{-1, 2};
    TElementLog log;
    QList<TPluginNodeGerm> germs;
    TAudioQueueContext context{kDeviceQueue};
};

TEST(PlaybackQueue, StreamingWithAPlaybackOutputRenewsThePlaySession)
{
    TFakeDevice device(64);
    device.liveCapable = true;
    CreateAudioEngine();
    TOutputChain chain(0);
    {
        TPlaybackHolder holder;
        ASSERT_TRUE(holder.queue->setupPluginsAndLaunchThread(chain.germs, 3));
        ASSERT_EQ(holder.queue->executeAction(EQueueAction::StartMediaStreaming, &chain.context), kQueueMediaStreaming);
        EXPECT_EQ(device.sessionsPosted.load(), 1);
        const uint8_t session = device.lastSession.load();
        EXPECT_TRUE(PumpUntil([&] { return holder.queue->playSessionNumber() == session; }));
        holder.queue->executeAction(EQueueAction::Suspend);
        ASSERT_EQ(holder.queue->executeAction(EQueueAction::StartLiveStreaming), kQueueLiveStreaming);
        EXPECT_EQ(device.sessionsPosted.load(), 2) << "live streaming from suspension starts a session too";
        holder.queue->executeAction(EQueueAction::Suspend);
    }
    DeleteAudioEngine();
}

struct THandOverCase
{
    const char* name;
    bool recording;
    bool stillPlaying;
    bool startPending;
    int fadeOuts; // by the start and the hand-over
    int timerSessions; // sessions renewed by the delayed timer
};

TEST(PlaybackQueue, HandingOverToLiveStreamingFadesOutAndRenewsASessionForARecordingMontage)
{
    const THandOverCase cases[] = {
        {"plain document", false, true, false, 1, 0},
        {"recording montage still played", true, true, false, 2, 1},
        {"recording montage no longer played", true, false, false, 2, 0},
        {"a start under way", false, true, true, 0, 0},
    };
    for (const THandOverCase& c : cases) {
        TFakeDevice device(64);
        device.liveCapable = true;
        TAudioEngine* engine = CreateAudioEngine();
        constexpr int64_t document = 77;
        device.recordingDocument = c.recording ? document : 0;
        device.playingKey = c.stillPlaying ? document : 0;
        TOutputChain chain(document);
        {
            TPlaybackHolder holder;
            ASSERT_TRUE(holder.queue->setupPluginsAndLaunchThread(chain.germs, 3)) << c.name;
            ASSERT_EQ(holder.queue->executeAction(EQueueAction::StartMediaStreaming, &chain.context),
                      kQueueMediaStreaming);
            const int sessions = device.sessionsPosted.load();
            engine->setPendingStart(c.startPending ? 1 : 0);
            ASSERT_EQ(holder.queue->executeAction(EQueueAction::StartLiveStreaming), kQueueLiveStreaming) << c.name;
            engine->setPendingStart(0);
            EXPECT_EQ(device.fadeOuts.load(), c.fadeOuts) << c.name;
            PumpFor(100ms); // the timer waits about two blocks and the lead
            EXPECT_EQ(device.sessionsPosted.load() - sessions, c.timerSessions) << c.name;
            holder.queue->executeAction(EQueueAction::Suspend);
        }
        DeleteAudioEngine();
    }
}

} // namespace

#pragma once

// TAudioQueueThread runs one audio queue: it owns the queue's elements,
// builds them from germs, inserts and prepares them, runs processing passes
// over them on its own thread, and changes the queue's streaming status on
// request. It is also the queue's IAudioQueue.
//
// Threads: the queue thread runs the loop, every pass and the handling of
// its events. Actions run on the main thread under a scoped command of the
// handshake, so no pass runs meanwhile. Other threads reach the queue only
// through postEvent and its lock-free event queues.

#include "foundation/containers/any.h"
#include "foundation/system/stopwatch.h"
#include "foundation/threads/thread.h"
#include "source/audio_engine/ae_abstract_plugin.h"
#include "source/audio_engine/audio_queue_block.h"
#include "source/audio_engine/audio_queue_context.h"
#include "source/audio_engine/audio_queue_interface.h"
#include "source/audio_engine/events/event_queue_registry.h"
#include "source/audio_engine/queue_state/key_owner_registry.h"
#include "source/audio_engine/queue_state/position_history.h"
#include "source/audio_engine/queue_state/queue_taps.h"
#include "source/audio_engine/queue_element_list.h"
#include "source/audio_engine/events/queue_events.h"
#include "source/audio_engine/wait_condition.h"
#include "source/shared/retain_ptr.h"
#include "source/shared/shared_record.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QObject>

#include <atomic>
#include <cstdint>
#include <memory>

class TTimeValueMonitoredChannel;

enum EAudioQueueStatus : int32_t {
    kQueueNil = 0,
    kQueueSuspended = 1,
    kQueueMediaStreaming = 2,
    kQueueLiveStreaming = 3,
};
Q_DECLARE_METATYPE(EAudioQueueStatus)

// "Nil", "Suspended", "MediaStreaming", "LiveStreaming".
const char* QueueStatusLogName(int32_t status);

enum class EQueueAction : int32_t {
    StartMediaStreaming = 1,
    StartLiveStreaming = 2,
    Suspend = 3,
    DestroyQueue = 4,
};

// The creator's description of one element.
struct TPluginNodeGerm
{
    TPluginNodeGerm() = default;
    TPluginNodeGerm(const TPluginDescriptorHandle& descriptor, int32_t stageKind)
        : descriptor(descriptor)
        , stageKind(stageKind)
    {
    }

    TPluginDescriptorHandle descriptor;
    TOpcodePackHeader* pack = nullptr;
    int32_t stageKind = -1;
    int32_t optionD = 0;
    int32_t channelHint = -1;
};

// Where rearrangeQueue puts a new element: before an element of the chain
// (at the end without one), with its stage kind.
struct TElementInsertion
{
    TPluginReference* before = nullptr;
    TPluginReference* element = nullptr;
    int32_t stageKind = 0;
};

// The answer of rearrangeQueue.
struct TRearrangeResult
{
    bool succeeded = false;
    // The rate at the end of the chain differs from the source's.
    bool sampleRateChanged = false;
    APlugin* inserted = nullptr;
};

// The argument of owner code 2: frames that enter the chain after an element.
struct TPushRequest
{
    const double* const* channels = nullptr; // null: silence
    int32_t frames = 0;
    int32_t channelCount = 0;
    TPluginReference* after = nullptr;
    bool final = false;
};

// The answer of owner code 5.
struct TSpeedInformation
{
    double speed = 1.0;
    int32_t firstSampleRate = 0;
    int32_t lastSampleRate = 0;
};

// Which entries take part in a step of a pass.
enum class EPassFilter : int32_t {
    Prepare = 0,
    Process = 1,
    PushThrough = 2,
    Finalize = 3,
    AfterPass = 4,
    PassCount = 5,
};

class TAudioQueueThread : public TThread, public IAudioQueue
{
    Q_OBJECT

public:
    // metaRecord may be null (then 0, 0, 1).
    TAudioQueueThread(const TAudioQueueContext& context, const QByteArray& threadName,
                      const TMetaPassRecord* metaRecord = nullptr, int32_t metaPassNumber = 0);
    ~TAudioQueueThread() override;

    // Main thread. Builds and inserts the elements and starts the thread,
    // which waits suspended; false when the launch failed (its error is
    // reported and kept).
    [[nodiscard]] bool setupPluginsAndLaunchThread(const QList<TPluginNodeGerm>& germs, TThreadPriority priority);
    // Any thread (runs on the main thread; other threads wait for it). The
    // status reached, or 0 after DestroyQueue.
    int32_t executeAction(EQueueAction action, const TAudioQueueContext* context = nullptr);
    // Any thread. Cancel, condemn and finish requests are never lost, even
    // when the command ring is full.
    virtual void postEvent(TAny event);
    // The body of the thread.
    int execLoop() override;
    // Queue thread; 1 when the event changed the registry of event queues.
    virtual int32_t handleEvent(TAny event);
    virtual void onElementsInstantiated() {}
    virtual void onStartMediaStreaming() {}
    // The element a rearrangement inserts, placed in the chain; null when
    // there is none (the caller keeps an element it could not place).
    virtual TPluginReference* createElementForInsertion(const TElementInsertion& /*record*/,
                                                        TPluginReference* /*fallback*/)
    {
        return nullptr;
    }
    // An element left the chain without the queue's own clean-up.
    virtual void onElementRemoved(TPluginReference* /*reference*/) {}

    // Main thread. Lets every element reconnect to what the one before it
    // delivers, inserting a new element when one is given.
    TRearrangeResult rearrangeQueue(const TElementInsertion* insertion = nullptr);
    // Queue thread, inside the pass of the element that pushes: runs frames
    // through the rest of a creator-driven chain. 1 when all went through.
    int32_t pushThrough(const TPushRequest& request);

    // Cancels a rendering: the next pass ends the queue with error 1001.
    void cancelProcessing();
    // Main thread (others wait for it): removes and releases every element.
    void cleanupPlugins();

    // The body of one pass, run by the queue thread between waitForPassOrBreak
    // and endPass; answers the pass result. A caller that holds the queue
    // with a command may run it too (tests and benchmarks).
    // real-time: no locks, no allocation
    int32_t runPass();
    // Recomputes the latency sums and sends every element its stream timing.
    void updateLatencies();
    // Asks the elements for their passes again after the chain changed.
    void recomputePasses();
    bool takesPart(int32_t index, EPassFilter filter) const;

    // Look-ups of the master section and the meters.
    TPluginReference* firstActiveElement();
    TPluginReference* lastActiveElement();
    TPluginReference* elementOf(const TPluginDescriptorHandle& descriptor);
    TPluginReference* elementOfStageKind(int32_t stageKind);
    // Of the active "Resampler" of the stage kind (7: any); 0 without one.
    int32_t resamplerOutputRate(int32_t stageKind);
    bool hasActiveElementNamed(const char* name);

    void requestEmergencyStop() noexcept { m_hold.store(1); }
    bool isEmergencyStopRequested() const noexcept { return m_hold.load() != 0; }

    TWaitCondition& handshake() noexcept { return m_handshake; }
    TQueueElementList& elements() noexcept { return m_elements; }
    TAudioQueueBlock& block() noexcept { return m_block; }
    const TAudioQueueContext& context() const noexcept { return m_context; }
    TEventQueueRegistry& eventQueues() noexcept { return m_eventQueues; }
    int32_t error() const noexcept { return m_error.load(); }
    int32_t blockSize() const noexcept { return m_blockSize; }
    int32_t currentPass() const noexcept { return m_currentPass; }
    int32_t totalPasses() const noexcept { return m_totalPasses; }
    int32_t processingLatency() const noexcept { return m_processingLatency; }
    int32_t latencyBefore() const noexcept { return m_latencyBefore; }
    int32_t outputLatency() const noexcept { return m_outputLatency; }
    bool isLivePlaybackQueue() const noexcept { return m_context.isRealTimeDeviceQueue(); }
    bool isCreatorDriven() const noexcept { return m_context.option(EQueueOption::CreatorDriven); }
    QByteArray logName() const;
    TQueueSnapshot snapshot() const { return m_elements.snapshot(status()); }

    // IAudioQueue
    int64_t notify(int32_t code, void* pointer, int64_t value) override;
    QByteArray queueName() const override { return logName(); }
    void sessionKey(int64_t& key) const override { key = id().value(); }
    TSpontaneousPipelineList* spontaneousPipelines() override { return nullptr; }
    bool pushSpontaneousAudioBlock(TEventSpontaneousAudioBlock&& event) override;
    bool pushDeleteSpontaneousPipeline(int64_t pipelineId) override;
    bool claimKey(int64_t key, const void* owner) override;
    bool hasError() const override { return m_error.load() != 0; }
    int32_t status() const override { return m_status.load(std::memory_order_relaxed); }
    uint8_t playSessionNumber() const override { return m_playSession.load(std::memory_order_relaxed); }
    void addPositionOffset(int32_t delta) override { m_positionOffset.fetch_add(delta); }
    void setPassMark(int32_t mark) override { m_block.passMark = mark; }
    void clearPassFlag() override { m_block.flags[3] = 0; }
    int32_t positionOffset() const override { return m_positionOffset.load(); }
    int32_t pushPosition(const TPositionPair& pair) override { return m_positionHistory.push(pair); }
    TPositionPair findPosition(int64_t key) const override { return m_positionHistory.find(key); }
    std::shared_ptr<TQueueTapList> taps() override { return m_taps; }

signals:
    void signalNewStatus(EAudioQueueStatus status);
    void signalMonitorNeedsUpdate();

private:
    enum EStickyRequest : uint32_t {
        kStickyCancel = 1,
        kStickyCondemn = 2,
        kStickyFinish = 4,
    };

    // The actions, main thread, inside a command.
    void startMediaStreaming(const TAudioQueueContext* context);
    void startLiveStreaming(const TAudioQueueContext* context);
    void suspend();
    void destroyQueue();
    void takeContext(const TAudioQueueContext& context);
    bool prepareAudioQueueStreaming(bool live);
    void prepareStreamingState();
    void tearDownStreamingState();
    void setStatus(int32_t status);
    void publishStatus();

    // Queue thread.
    void drainEvents();
    void handlePassResult(int32_t result);
    void endOfStream(bool success);
    void handStopToMainThread();
    bool updatePassCount();
    void stopOnMainThread();
    void finishOnMainThread(bool success);

    bool rearrangeWalk(int32_t pass, const TElementInsertion* insertion, TRearrangeResult& result, bool& restart);
    void restartAfterRearrangement();
    void armFadeOutTimer();
    void beginInputFeeding();
    void endInputFeeding();

    void buildElements(const QList<TPluginNodeGerm>& germs);
    void insertElements();
    void setUpPasses();
    int64_t answerOnMainThread(int32_t code, void* pointer, int64_t value);
    // Calling thread: restarts the hosted plug-in whose VST 3 wrapper is
    // given; ioChanged: its inputs or outputs changed. 1 when an element
    // of this queue runs the wrapper.
    int64_t restartHostedPlugin(const void* wrapper, bool ioChanged);
    TSpeedInformation speedInformation();
    void report(int32_t code, TPluginReference* element, int32_t sampleRate = 0, int32_t channels = 0);
    int64_t queueKey() const { return id().value(); }

    TKeyOwnerRegistry m_keyOwners;
    bool m_keyOwnersActive = false;
    TEventQueueRegistry m_eventQueues;
    TAudioQueueBlock m_block;
    TAudioQueueContext m_context;
    TRetainPtr<SharedRecord> m_sharedRecord;
    TPositionHistory m_positionHistory;
    TQueueElementList m_elements;
    TPluginReference* m_resultElement = nullptr; // the element that ended the last pass
    TEventQueuePtr m_spontaneousQueue;
    TEventQueuePtr m_commandQueue;
    // Posts of threads other than the one that set the queue up.
    std::unique_ptr<LockFree::TMpScBoundedQueue<TAny>> m_sharedCommands;
    QThread* m_commandProducer = nullptr;
    std::atomic<uint32_t> m_stickyRequests{0};
    TWaitCondition m_handshake;
    TBlockTiming m_passClock;
    TRetainPtr<TTimeValueMonitoredChannel> m_timingChannel;
    std::atomic<int32_t> m_error{0};
    int32_t m_blockSize = 128;
    std::atomic<int32_t> m_positionOffset{0};
    std::atomic<uint8_t> m_playSession{0};
    TMetaPassRecord m_metaRecord;
    TStopwatch m_lifetimeClock;
    int32_t m_publishedStatus = 0;
    std::atomic<int32_t> m_status{0}; // mirror of the handshake's, read by elements while streaming
    std::atomic<int32_t> m_hold{0};
    int32_t m_outputLatency = 0;
    int32_t m_processingLatency = 0;
    int32_t m_latencyBefore = 0;
    int32_t m_metaPassNumber = 0;
    int32_t m_currentPass = 0;
    int32_t m_totalPasses = 1;
    std::atomic<bool> m_applyMeteredWanted{false};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_cancel{false};
    bool m_countsAsLiveSource = false;
    bool m_streamFinal = false; // a final push-through ended the stream for good
    bool m_feedingInput = false; // the master section was told that input feeding started
    std::atomic<bool> m_flag13{false};
    std::shared_ptr<TQueueTapList> m_taps = std::make_shared<TQueueTapList>();
};

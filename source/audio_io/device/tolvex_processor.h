#pragma once

// TTolvexProcessor: the program's processing callback, called by the device
// library once per block on its driver thread. Each call takes the next
// port-buffer container of the output audio stream, lets the stream write it
// to the device's output ports and capture the input ports into it, hands it
// to the live-input sinks, publishes the processed block count, ticks the
// transport clock and keeps its timing statistics.
//
// The main thread and the driver thread meet only here: two bounded
// single-producer single-consumer queues of events (inbound: speaker maps,
// live-input sinks, buffer translation maps, play-session events; outbound:
// the emergency stop and everything the driver thread retires, released on
// the main thread), two atomic flags (ready to process, hold processing) and
// a statistics snapshot written only when a try-lock succeeds. The callback
// never waits and, once started, never allocates.

#include "foundation/containers/any.h"
#include "foundation/logging/log_channel.h"
#include "foundation/system/stopwatch.h"
#include "source/audio_engine/events/spsc_bounded_queue.h"
#include "source/audio_engine/transport/realtime_process_timer.h"
#include "source/audio_io/device_library/tolvex_interfaces.h"
#include "source/audio_io/streaming/output_audio_stream.h"
#include "source/shared/inline_array.h"

#include <QtCore/QMutex>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class TThreadContext;

// What the callback keeps of its last block for the playback position.
struct TProcessorStatistics
{
    int64_t deviceTime = -1; // since the play session's reference, as the library counts
    int64_t elapsed = -1; // nanoseconds since the play session's reference
    int64_t position = -1; // of the last container
    uint8_t session = 0; // the container's play-session flag
    uint8_t flags = 0; // the container's state byte

    // The position for a play session: the snapshot's when the session is
    // set and matches, else the last play position when above 0, else -1.
    int64_t positionFor(uint8_t playSession, int64_t lastPlayPosition) const
    {
        if (playSession != 0 && playSession == session)
            return position;
        return lastPlayPosition > 0 ? lastPlayPosition : -1;
    }
};

class alignas(64) TTolvexProcessor final : public Halvorn::Tolvex::IProcessor
{
public:
    static constexpr int32_t kEventQueueCapacity = 20;

    explicit TTolvexProcessor(TOutputAudioStream& stream = GlobalOutputAudioStream());
    ~TTolvexProcessor();
    TTolvexProcessor(const TTolvexProcessor&) = delete;
    TTolvexProcessor& operator=(const TTolvexProcessor&) = delete;

    Halvorn::tresult queryInterface(const Halvorn::TUID iid, void** obj) override;
    Halvorn::uint32 addRef() override { return 1; }
    Halvorn::uint32 release() override { return 1; }
    // The driver thread, once per block. Always 0.
    // real-time: no locks, no allocation
    Halvorn::tresult process(Halvorn::int64 timeStamp, Halvorn::int64 deviceTime) override;

    // Main thread, before the library starts.
    void doBeforeLaunchingThread();
    // Set by the device system while the library is stopped.
    void setDeviceManager(Halvorn::Tolvex::IDeviceManager* manager) noexcept { m_deviceManager = manager; }
    Halvorn::Tolvex::IDeviceManager* deviceManager() const noexcept { return m_deviceManager; }
    void setClientReadyToProcess(bool ready) noexcept { m_clientReadyToProcess.store(ready ? 1 : 0); }
    bool isClientReadyToProcess() const noexcept { return m_clientReadyToProcess.load() != 0; }
    // Set by the audio connections side while it re-applies a configuration.
    void setHoldProcessing(bool hold) noexcept { m_holdProcessing.store(hold ? 1 : 0); }
    // The transport clock the callback ticks; the engine's global one unless a test gives another.
    void setRealtimeProcessTimer(Transport::RealtimeProcessTimer* timer) noexcept { m_timer = timer; }

    // Copies the event into the inbound queue while the device manager is
    // started; false when it was dropped (not started, or the queue full).
    // One producer thread at a time.
    bool postEvent(const TAny& event);
    // Main thread: handles and releases everything the driver thread sent
    // back; returns how many entries there were.
    int drainEvents();
    // Called by drainEvents for an emergency stop; installed by the mediator.
    void setEmergencyStopHandler(std::function<void()> handler) { m_emergencyStop = std::move(handler); }

    // A copy taken under the statistics mutex (blocking; never on the driver thread).
    TProcessorStatistics statistics() const;
    int64_t processedBlockCount() const noexcept { return m_blockCount.load(); }
    bool isEmergencyLatched() const noexcept { return m_emergencyLatched.load() != 0; }
    uint8_t currentPlaySession() const noexcept { return m_session; }
    int32_t liveInputSinkCount() const noexcept { return m_sinks.size(); }
    QMutex& statisticsMutex() const noexcept { return m_statisticsMutex; }
    TTimeValueMonitoredChannel& durationChannel() noexcept { return *m_durationChannel; }
    TTimeValueMonitoredChannel& intervalChannel() noexcept { return *m_intervalChannel; }

private:
    bool preliminaryChecks();
    Halvorn::tresult handleNoBuffer();
    void handleEvent(TAny& event);
    // Hands a retired value to the main thread; released here when the queue is full.
    void retire(TAny&& value);
    void log(const char* message);

    TRetainPtr<TTimeValueMonitoredChannel> m_durationChannel;
    TRetainPtr<TTimeValueMonitoredChannel> m_intervalChannel;
    LockFree::TSpScBoundedQueue<TAny> m_inbound{kEventQueueCapacity};
    LockFree::TSpScBoundedQueue<TAny> m_outbound{kEventQueueCapacity};
    TOutputTranslation::Ptr m_translation;
    Transport::RealtimeProcessTimer* m_timer;
    TInlineArray<std::shared_ptr<ILiveInputSink>, 10> m_sinks;
    TThreadContext* m_threadContext = nullptr;
    TStopwatch m_lapWatch;
    TOutputAudioStream& m_stream;
    int64_t m_referenceTime = 0; // elapsed nanoseconds at the play session's start
    int64_t m_referenceDeviceTime = 0;
    std::atomic<int64_t> m_blockCount{0};
    TInlineArray<TAny, 4> m_deferred;
    mutable QMutex m_statisticsMutex;
    TProcessorStatistics m_statistics; // guarded by m_statisticsMutex
    std::atomic<int32_t> m_clientReadyToProcess{0};
    std::atomic<uint8_t> m_holdProcessing{0};
    Halvorn::Tolvex::IDeviceManager* m_deviceManager = nullptr;
    int32_t m_knownBlockSize = 0;
    std::atomic<uint8_t> m_emergencyLatched{0};
    uint8_t m_checksDone = 0;
    uint8_t m_session = 0;
    std::function<void()> m_emergencyStop;
};

// The processor of the program (made by the settings group "TolvexProcessor"
// at start, deleted at exit); null before and after.
TTolvexProcessor* TolvexProcessor();
// Replaces the program's processor (not deleting the old one); returns it.
// For a start-up that makes its own, and for tests.
TTolvexProcessor* SetTolvexProcessor(TTolvexProcessor* processor);
// Posts to the program's processor; false when there is none or it dropped the event.
bool PostEventToDeviceThread(const TAny& event);
// The application's periodic tick: the program's processor's drainEvents.
void DrainProcessorEvents();

#pragma once

// TOutputAudioStream: the one object through which audio passes between the
// audio queue threads and the device's real-time thread.
//
// Queue side (the playback queue thread): blocks are filled into port-buffer
// containers taken from the lock-free pool, each device port's samples read
// from the patch bay, and the full containers pushed into a bounded
// single-producer single-consumer output ring; the queue thread waits on the
// block-count signal while the ring is full. The captured input comes back
// through the input ring into the live-input ring, which readers of live
// input walk by block number.
//
// Device side (the real-time callback, once per block): the next container
// of the play session the device expects, stale ones discarded; silence
// while the ring refills after a session change ("regulation"); fades in and
// out; the bus crossfade, port translation and gain into the device's output
// buffers; input capture, loop-back, meters and direct monitoring. The
// device side never waits and allocates nothing once the pool is warm.
//
// Set-up runs on the device system's thread while the device does not
// process. One global instance.

#include "source/audio_io/connections/audio_connections_config.h"
#include "source/audio_io/device_library/tolvex_interfaces.h"
#include "source/audio_io/streaming/block_count_signal.h"
#include "source/audio_io/streaming/container_ring.h"
#include "source/audio_io/streaming/device_events.h"
#include "source/audio_io/streaming/output_translation.h"
#include "source/audio_io/streaming/patch_bay.h"
#include "source/audio_io/streaming/stamped_container.h"
#include "source/audio_io/streaming/streaming_log.h"

#include "foundation/system/stopwatch.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

// The meters' selection: the positions (in the port list ordered by port
// index) whose peak is measured; a negative number ends the list.
struct TMeterPorts
{
    bool enabled = false;
    float peak = 0.0f;
    std::array<int16_t, 32> ports{};
};

// Where a reader of live input stands: the block number and the frame in it.
struct TLiveReadPosition
{
    int64_t block = -1;
    int32_t offset = 0;

    friend bool operator==(const TLiveReadPosition&, const TLiveReadPosition&) = default;
};

// A background task of the application that the stream can ask about and
// end (the stop-all-audio operation); installed by its owner.
class ITrackedTask
{
public:
    virtual ~ITrackedTask() = default;
    virtual bool isActive() const = 0;
    // Marks it finished and wakes it; with wait, returns when its thread ended.
    virtual void finish(bool wait) = 0;
};
void SetTrackedTask(std::weak_ptr<ITrackedTask> task);

class TOutputAudioStream
{
public:
    // Fades of a block written to the device.
    enum EFadeMode : int32_t {
        FadeIn = 0,
        Plain = 1,
        FadeOut = 2,
    };
    // Regulation states of the device side.
    enum EState : uint8_t {
        None = 0,
        Playing = 1,
        FadeOutRequested = 2,
        FadedOutWithoutRamp = 3,
        Muted = 4,
    };

    explicit TOutputAudioStream(TPatchBay* patchBay = nullptr);
    ~TOutputAudioStream();
    TOutputAudioStream(const TOutputAudioStream&) = delete;
    TOutputAudioStream& operator=(const TOutputAudioStream&) = delete;

    // ---- Set-up (while the device does not process).
    void setDeviceManager(Halvorn::Tolvex::IDeviceManager* manager) noexcept { m_deviceManager = manager; }
    void setMainBusPorts(const std::set<int16_t>& ports) { m_mainBusPorts = ports; }
    // 4 arrays for a port of the main playback bus, else 1.
    int32_t arraysPerPort(int16_t port) const { return m_mainBusPorts.count(port) != 0 ? 4 : 1; }
    void prepareStreaming(Halvorn::Tolvex::IDevice* device, int32_t blockSize, int32_t sampleRate,
                          const TStreamingBlockLayout& sizing, const std::set<int16_t>& externalSendPorts,
                          bool configurationJustApplied);
    // Once, when the device layer ends: every container released afterwards is destroyed.
    void endStreaming();

    // ---- Queue side (the playback queue thread).
    void beginMediaStreaming(bool rawExternalSends);
    // flags: byte 0 play session, byte 1 state, byte 2 positioned.
    void writeFromReader(IAudioStreamReader& reader, int64_t position, int32_t frames, uint32_t flags);
    void startFileStageTimer();
    // The queue thread's own stack of the container pool, kept across resets.
    void prepareQueueThreadStack();
    // Drops the oldest live-input containers beyond the queue length.
    void trimLiveInput();
    // Empties the live-input ring and the input ring; the containers dropped.
    int32_t resetInput();
    // Empties the patch bay's queues and drops the container being filled.
    void resetOutput();
    // Frames delivered into each destination channel, or -1 when streaming
    // stopped while it waited for input.
    int32_t readLiveInput(const uint16_t* entries, int32_t entryCount, double* const* destination, int32_t channels,
                          int32_t destinationOffset, int32_t frames, TLiveReadPosition& position, uint8_t session,
                          int64_t* streamPosition = nullptr);
    void requestLiveInputBlock(int64_t block);
    void dropLiveInputBefore(int64_t block);
    // The lowest block a reader of live input asked for; -1 none.
    int64_t lowestRequestedLiveInputBlock() const;
    // The stopped flag; collects the new input when not stopped.
    bool waitForInput();

    // ---- Other threads.
    void postFadeOutRequest();
    void postDropOutPotential(bool potential);
    // The engine's next play session, posted to the device thread; 0 without an engine.
    static uint8_t renewPlaySession();
    // The queue side has waited longer than the sample-rate time-out plus 500 ms.
    bool isDeviceAbnormallyBlocked() const;
    void stopBlockCountWaits() { m_signal.stop(); }
    void setOutputBus(int64_t busId) noexcept { m_outputBus.store(busId); }
    int64_t outputBus() const noexcept
    {
        const int64_t bus = m_outputBus.load();
        return bus == 0 ? 1 : bus;
    }
    void setInputMeterPorts(const TMeterPorts& meter);
    void setOutputMeterPorts(const TMeterPorts& meter);
    float inputPeak() const noexcept { return m_inputMeter.peak.load(); }
    float outputPeak() const noexcept { return m_outputMeter.peak.load(); }
    // For the "do Fade IN" and "Regulation done!" entries.
    void setLastPlayRequestTime(int64_t nanoseconds) noexcept { m_lastPlayRequest.store(nanoseconds); }
    int64_t lastCapturedInputPosition() const noexcept { return m_lastCapturedPosition.load(); }
    static bool isTrackedTaskActive();
    static void finishTrackedTask(bool wait);

    // ---- Device side: real-time: no locks, no allocation.
    // The container to output for block counter B (null when the stream is
    // not prepared); expected session in/out.
    TStampedContainer takeNextBlock(int64_t blockCount, int32_t& consumed, int32_t& fadeMode,
                                    uint8_t& expectedSession);
    void writeToDevice(TPortBufferContainer& container, int32_t fadeMode, const TOutputTranslation* translation);
    TStampedContainer takeInputContainer();
    void captureInput(TPortBufferContainer& container);
    void loopBackOutputs(TPortBufferContainer& container);
    // False when the input ring is full (the container is not queued).
    bool pushInput(const TStampedContainer& container);
    // The device thread's stack of the container pool, made once per start.
    void attachDeviceThread() { m_pool.attachCurrentThread(); }
    void meterAndMonitor();
    void setRegulate(uint8_t session, uint8_t previousSession);
    void requestFadeOut(int64_t blockCount);
    void overrideFadeOut(int64_t blockCount);
    void setDropOutPending(bool pending) noexcept { m_dropOutPending = pending; }
    bool isFadeOutPending() const noexcept { return m_state == FadeOutRequested; }
    // Swaps the event's pairs in: the event leaves with the old list.
    void setPortPairs(TEventTolvexBufferTransMap& event);
    TBlockCountSignal& blockCountSignal() noexcept { return m_signal; }
    int64_t regulationDoneBlock() const noexcept { return m_regulationDoneBlock; }

    // ---- Inspection.
    int32_t blockSize() const noexcept { return m_blockSize; }
    int32_t sampleRate() const noexcept { return m_sampleRate; }
    int32_t portCount() const noexcept { return m_portCount; }
    int32_t queueLength() const noexcept { return m_queueLength; }
    uint8_t state() const noexcept { return m_state; }
    bool isRegulating() const noexcept { return m_regulating; }
    int32_t outputRingSize() const noexcept { return m_outputRing.size(); }
    int32_t liveInputCount() const noexcept { return m_liveCount; }
    TPortBufferContainerPool& containerPool() noexcept { return m_pool; }
    const TBufferTransMap& monitorPairs() const noexcept { return m_monitorPairs; }
    const TBufferTransMap& loopBackPairs() const noexcept { return m_loopBackPairs; }
    TTextLogChannel* warningsChannel() const noexcept { return m_warnings.get(); }
    TStreamingLogChannel* messageChannel() const noexcept { return m_messages.get(); }
    TPatchBay& patchBay() noexcept { return *m_patchBay; }

private:
    struct TDevicePort
    {
        double* buffer = nullptr;
        int16_t index = 0;
        int16_t running = 0;
    };
    // The container pool's view of the port entries: arrays per entry.
    class TPortLayout final : public IPortSource
    {
    public:
        explicit TPortLayout(const TOutputAudioStream& stream)
            : m_stream(stream)
        {
        }
        int32_t portChannelCount(int32_t port) const override { return m_stream.arraysOfEntry(port); }

    private:
        const TOutputAudioStream& m_stream;
    };
    struct TSharedMeter
    {
        std::atomic<bool> enabled{false};
        std::atomic<float> peak{0.0f};
        std::array<std::atomic<int16_t>, 32> ports{};
    };
    enum class EWait { Room, Input };

    void buildPortLists(Halvorn::Tolvex::IDevice* device);
    void prepare(int32_t blockSize, int32_t sampleRate, int32_t queueLength, bool justApplied);
    void setupLogChannels(int32_t blockSize, int32_t sampleRate);
    int32_t arraysOfEntry(int32_t entry) const;

    void fillBlocks(IAudioStreamReader& reader, int64_t position, int32_t frames, uint32_t& flags);
    bool fillCurrentContainer(IAudioStreamReader& reader, int64_t position, int32_t frames, uint32_t flags,
                              int32_t& done);
    void currentContainer(uint32_t flags, int64_t position);
    bool stageTimes(EWait wait);
    void collectInput();

    // The live-input ring, oldest first.
    const TStampedContainer& live(int32_t index) const;
    void liveAppend(TStampedContainer&& container);
    void liveDropOldest();
    void liveClear();
    int32_t liveOldestOfSession(uint8_t session) const;

    bool regulate(int64_t blockCount, uint8_t session, int32_t& consumed);
    TStampedContainer takeSilentBlock();
    void log(int64_t blockCount, uint32_t session, const char* message, int64_t duration = -1);
    static const TDevicePort* findPort(const std::vector<TDevicePort>& ports, int32_t index);
    float meterPeak(const TSharedMeter& meter, const std::vector<TDevicePort>& ports) const;

    // Log channels.
    TRetainPtr<TTextLogChannel> m_warnings;
    TRetainPtr<TStreamingLogChannel> m_messages;
    // Ports, sorted by port index; the output written flags beside the outputs.
    std::vector<TDevicePort> m_inputs;
    std::vector<TDevicePort> m_outputs;
    std::vector<uint8_t> m_written;
    TBufferTransMap m_monitorPairs; // (input, output)
    TBufferTransMap m_loopBackPairs; // (output, input)
    TContainerRing<TStampedContainer> m_outputRing{1};
    TContainerRing<TStampedContainer> m_inputRing{2};
    TBlockCountSignal m_signal{m_outputRing};
    std::vector<TStampedContainer> m_live; // circular
    int32_t m_liveHead = 0;
    int32_t m_liveCount = 0;
    TPortLayout m_portLayout{*this};
    TPortBufferContainerPool m_pool;
    std::atomic<int64_t> m_lastCapturedPosition{0};
    std::atomic<int64_t> m_waitingSince{0};
    std::atomic<int64_t> m_outputBus{1};
    std::atomic<int64_t> m_lastPlayRequest{0};
    TSharedMeter m_inputMeter;
    TSharedMeter m_outputMeter;
    TStopwatch m_processWatch;
    TStopwatch m_fileStageWatch;
    TStopwatch m_blockingWatch;
    Halvorn::Tolvex::IDeviceManager* m_deviceManager = nullptr;
    std::set<int16_t> m_externalPorts;
    int64_t m_previousOutputBus = 0;
    TRetainPtr<TFloatValueMonitoredChannel> m_guardBlocks;
    TRetainPtr<TFloatValueMonitoredChannel> m_liveInputLevel;
    TRetainPtr<TTimeValueMonitoredChannel> m_blockingTime;
    TRetainPtr<TTimeValueMonitoredChannel> m_processTime;
    TRetainPtr<TTimeValueMonitoredChannel> m_fileStageTime;
    int32_t m_portCount = 0;
    int32_t m_blockSize = 0;
    int32_t m_sampleRate = 0;
    TStampedContainer m_current;
    std::set<int16_t> m_mainBusPorts;
    int64_t m_lastInputBlock = -1;
    int64_t m_regulationDoneBlock = INT64_MAX;
    int32_t m_writePosition = 0;
    int32_t m_queueLength = 0;
    int64_t m_fadeOutBlock = 0;
    uint8_t m_state = None;
    uint8_t m_fadeInSession = 0;
    bool m_dropOutPending = false;
    bool m_regulating = false;
    bool m_rawExternalSends = false;
    bool m_playbackFadeIn = true;
    bool m_playbackFadeOut = true;
    TPatchBay* m_patchBay;
};

// The one output audio stream of the program.
TOutputAudioStream& GlobalOutputAudioStream();

// Calls back (16-bit port index, samples) for each active port of a
// direction that has a buffer, in index order.
template <typename Visit>
void ForEachActivePortBuffer(Halvorn::Tolvex::IDevice* device, int32_t direction, Visit visit)
{
    if (device == nullptr)
        return;
    const Halvorn::int32 count = device->countPorts(direction);
    for (Halvorn::int32 i = 0; i < count; ++i) {
        Halvorn::Tolvex::IPort* port = device->getPort(direction, i);
        if (port == nullptr || !port->isActive())
            continue;
        Halvorn::Tolvex::ITolvexBuffer* buffer = port->getBuffer();
        if (double* samples = buffer ? buffer->data() : nullptr)
            visit(int16_t(i), samples);
    }
}

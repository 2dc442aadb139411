#pragma once

// TPatchBay connects the audio the queues produce per bus with the device's
// ports. Writers on the queue side put samples of a bus, stamped with their
// stream position, into that bus's queue; the output audio stream then asks,
// device port by device port, for one block, and the patch bay copies or sums
// the bus channels routed to that port. The buses and their ports come from
// the audio connections configuration.
//
// Queues: the routed playback buses of the configuration (category "Main",
// "ReferenceTrack", "BeforeArc") and the reference-listen ids 2 to 4 next to
// the main bus; the monitor ids 101 to 103; the external-effect sends.
//
// Threads: writers run on the queue threads, reads on the thread that fills
// the output containers; configure runs while streaming is set up and the
// route cache is rebuilt on the reading thread. No lock.

#include "source/audio_io/streaming/output_stream_queue.h"

#include <QtCore/QObject>

#include <cstdint>
#include <memory>
#include <vector>

class TAudioConnectionsConfig;

// What the output audio stream reads each device port's samples from.
class IAudioStreamReader
{
public:
    virtual ~IAudioStreamReader() = default;
    // mode 0 playback, 1 monitor.
    virtual void beginRead(int32_t mode, int64_t position, int32_t frames) = 0;
    // The port's samples for the container's array arrayIndex; false when
    // nothing feeds the port (the caller fills silence).
    virtual bool readPort(int16_t port, int32_t arrayIndex, int64_t position, bool positioned, double* destination,
                          int32_t frames, int32_t done, int32_t remaining) = 0;
    virtual void endRead(bool positioned) = 0;
};

struct TPatchBayRoute
{
    enum EKind : uint8_t {
        MainPlayback = 0, // playback queues 1 to 4: read only into their own container array
        OtherPlayback = 1,
        External = 3,
        Monitor = 255,
    };

    int64_t busId = 0;
    uint16_t queueIndex = 0; // inside its map
    uint8_t channel = 0;
    uint8_t kind = MainPlayback;
};
static_assert(sizeof(TPatchBayRoute) == 16);

class TPatchBay final : public QObject, public IAudioStreamReader
{
    Q_OBJECT

public:
    explicit TPatchBay(int32_t bufferFrames, QObject* parent = nullptr);
    ~TPatchBay() override;

    // Rebuilds every queue for the configuration at the rate; the route cache
    // follows on the playback queue thread when it exists, else at once.
    void configure(const TAudioConnectionsConfig& config, int32_t sampleRate, int64_t spare = 0);
    void buildRouteCache();
    void ensureQueueCapacity(int32_t blocks);
    // Bus ids 100 to 103 write the monitor queues, others the playback
    // queues; an id without a queue is dropped.
    void writeBus(int64_t busId, uint8_t session, const double* const* channels, const TChannelList& channelList,
                  int32_t offset, int32_t frames, bool positioned, int64_t position);
    // Writes frames in sequence into an external-effect queue (session 0).
    void writeExternal(int64_t busId, const double* const* channels, const TChannelList& channelList, int32_t offset,
                       int32_t frames);
    void setMonitorBus(int64_t busId) noexcept { m_monitorBus = busId; }
    int64_t monitorBus() const noexcept { return m_monitorBus; }
    // Reads the monitor bus's channels of the list into channels[i] + start;
    // true when a monitor bus is set.
    bool readMonitor(double* const* channels, const TChannelList& channelList, int32_t start, int32_t frames,
                     bool positioned, int64_t position);
    void resetQueues();

    void beginRead(int32_t mode, int64_t position, int32_t frames) override;
    // real-time: no locks, no allocation
    bool readPort(int16_t port, int32_t arrayIndex, int64_t position, bool positioned, double* destination,
                  int32_t frames, int32_t done, int32_t remaining) override;
    void endRead(bool positioned) override;

    TAudioBufferPool& bufferPool() noexcept { return m_pool; }
    const TOutputStreamQueue* playbackQueue(int64_t busId) const;
    const TOutputStreamQueue* monitorQueue(int64_t busId) const;
    const TOutputStreamQueue* externalQueue(int64_t busId) const;
    // The routes of a port, in list order; empty when none.
    std::vector<TPatchBayRoute> routesOf(int16_t port) const;

private:
    using TQueueMap = std::vector<std::pair<int64_t, std::unique_ptr<TOutputStreamQueue>>>;

    static TOutputStreamQueue* find(const TQueueMap& map, int64_t busId);
    static void store(TQueueMap& map, int64_t busId, std::unique_ptr<TOutputStreamQueue> queue);
    static void advance(TQueueMap& map, bool positioned, int64_t position, int32_t frames);

    TAudioBufferPool m_pool;
    std::vector<std::pair<int16_t, std::vector<TPatchBayRoute>>> m_routeCache; // sorted by port
    TQueueMap m_playbackQueues;
    TQueueMap m_monitorQueues;
    TQueueMap m_externalQueues;
    int64_t m_monitorBus = 0;
    int64_t m_readPosition = -1;
    int32_t m_readFrames = 0;
    int32_t m_readMode = 0;
};

// The one patch bay of the program, made at start with 2048-frame buffers.
TPatchBay& GlobalPatchBay();

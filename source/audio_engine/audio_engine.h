#pragma once

// TAudioEngine: the one global object of the audio engine. It owns the pools
// that the audio threads draw from without locking (the real-time buffer
// pool and the pool of parameter value vectors), keeps the registry of
// living audio queues by session id, creates queue threads, carries out
// queue actions by id, renews play sessions and stops every queue when the
// application ends. It also owns the link to the master section, which
// builds the playback queue.
//
// Threads: every operation runs on the main thread; the registry changes
// only there. The pools are lock-free for the audio threads, and the
// playback queue pointer, the playing flag and the counters may be read
// anywhere.

#include "audio_types/audio_buffer_pool.h"
#include "foundation/threads/thread.h"
#include "source/audio_engine/ae_audio_queue.h"
#include "source/audio_engine/parameter_value_vector.h"
#include "source/audio_engine/plugin_descriptor.h"
#include "source/audio_engine/port_buffers/port_buffer_container.h"

#include <QtCore/QList>
#include <QtCore/QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class AOpcodePack;
class IBackgroundTaskController;
class IEngineMasterSection;
class TPlaybackQueueThread;

// Makes the pack of a hosted plug-in (descriptor kinds 5 and 7); null when
// its initialisation failed. Installed by plug-in hosting.
using THostedPackFactory = std::function<AOpcodePack*(const TPluginDescriptorHandle&, const void* owner, intptr_t argument)>;

class alignas(64) TAudioEngine final : public QObject
{
    Q_OBJECT

public:
    static constexpr int32_t kBufferFrames = 2048;
    static constexpr int32_t kBufferStock = 800;
    static constexpr int32_t kParameterVectorStock = 15000;
    static constexpr int32_t kParameterVectorRefill = 3000;
    // waitAudioQueueAlmostKilled gives up after this long.
    static constexpr int32_t kQueueDeathWaitMs = 3000;

    TAudioEngine();
    ~TAudioEngine() override;
    TAudioEngine(const TAudioEngine&) = delete;
    TAudioEngine& operator=(const TAudioEngine&) = delete;

    // A rendering queue for contexts with option 0 clear or option 2 set,
    // else the playback queue thread. Registered until it is destroyed.
    TAudioQueueThread* createQueueThread(const TAudioQueueContext& context, const TMetaPassRecord* metaRecord = nullptr,
                                         int32_t metaPassNumber = 0);
    // Creates and launches a rendering queue; its session id, or an invalid
    // id when the launch failed (the thread is deleted then).
    TThreadSessionId startRenderingQueue(IBackgroundTaskController* controller, const TAudioQueueContext& context,
                                         const QList<TPluginNodeGerm>& germs, TThreadPriority priority,
                                         const TMetaPassRecord* metaRecord = nullptr, int32_t metaPassNumber = 0);
    // Destroys a queue that reports an error or that does not reach media
    // streaming when start is asked; the id, or an invalid id then.
    TThreadSessionId startOrDiscardQueue(TThreadSessionId id, bool start);
    // Actions 1 to 3 answer whether their status was reached; action 4 is
    // refused for the playback queue and waits for any other to go.
    bool queueAction(TThreadSessionId id, EQueueAction action);
    static bool actionReached(EQueueAction action, int32_t status) noexcept;
    // True for an unknown id too.
    bool queueHasError(TThreadSessionId id) const;
    TAudioQueueThread* findQueue(TThreadSessionId id) const;
    bool hasQueue(TThreadSessionId id) const { return findQueue(id) != nullptr; }
    // Pumps interface events while the queue is registered, 3000 ms at most
    // (a warning once per run when it gives up).
    void waitAudioQueueAlmostKilled(TThreadSessionId id);

    // Takes the master section over, lets it build the playback queue and
    // finds that queue.
    void setMasterSection(IEngineMasterSection* masterSection);
    IEngineMasterSection* masterSection() const noexcept { return m_masterSection.get(); }
    // The master section while its editor controller exists.
    IEngineMasterSection* masterSectionController() const;

    // The next play session, posted to the device side and to every
    // real-time queue. Never blocks.
    uint8_t renewPlaySession();
    // The play session last renewed; any thread.
    uint8_t playSession() const noexcept { return m_playSession.load(); }

    void setPlaying(bool playing) noexcept { m_playing.store(playing); }
    bool isPlaying() const noexcept { return m_playing.load(); }
    bool hasPendingRenderings() const noexcept { return !m_pendingRenderings.empty(); }
    std::vector<std::shared_ptr<void>>& pendingRenderings() noexcept { return m_pendingRenderings; }
    // The playback queue's processing latency, for the meters.
    int32_t playbackQueueLatency() const;

    // Packs for a descriptor: hosted plug-ins through the hosted factory,
    // others through their descriptor's factory; kinds 1, 6, 9 and 10
    // without one have none. failed is set when a pack was due and none
    // came. Never throws.
    AOpcodePack* createOpcodePack(const TPluginDescriptorHandle& descriptor, const void* owner, bool& failed,
                                  intptr_t argument = 0);
    static void deleteOpcodePack(AOpcodePack* pack);
    static void setHostedPackFactory(THostedPackFactory factory);

    // Enters "Master Section Volume" among the system descriptors with the
    // built-in plug-in's factories.
    TPluginDescriptorHandle registerMasterVolumeDescriptor(TQueueElementFactory elementFactory,
                                                           TOpcodePackFactory packFactory);

    // Application shutdown: the master section unloads its plug-ins, every
    // queue is destroyed and waited for, the master section is deleted.
    void stop();

    TAudioBufferPool& realTimeBufferPool() noexcept { return m_realTimeBufferPool; }
    TParameterVectorPool& parameterVectorPool() noexcept { return m_parameterVectorPool; }
    // The containers in which playback passes hand their output to the
    // device; the device layer prepares it.
    TPortBufferContainerPool& portBufferContainerPool() noexcept { return m_portBufferContainerPool; }

    // Any thread.
    TPlaybackQueueThread* playbackQueue() const noexcept { return m_playbackQueue.load(); }
    TThreadSessionId playbackQueueId() const noexcept { return TThreadSessionId(m_playbackQueueId.load()); }
    void setPlaybackQueue(TPlaybackQueueThread* queue);

    // Queues that hold a live source.
    void addLiveSourceQueue(int32_t delta) noexcept { m_liveSourceQueues.fetch_add(delta); }
    int32_t liveSourceQueues() const noexcept { return m_liveSourceQueues.load(); }
    // A playback start under way: set by the global playback's start and
    // cleared when media streaming starts.
    void setPendingStart(int64_t value) noexcept { m_pendingStart.store(value); }
    int64_t pendingStart() const noexcept { return m_pendingStart.load(); }

    // The queue thread's destructor, on the main thread.
    void forgetQueue(TThreadSessionId id, TAudioQueueThread* queue);
    int32_t queueCount() const noexcept { return int32_t(m_queues.size()); }

signals:
    void signalMonitorNeedsUpdate(TThreadSessionId id);

private:
    using TQueueEntry = std::pair<int64_t, TAudioQueueThread*>;

    std::vector<TQueueEntry>::const_iterator findEntry(int64_t id) const;
    void registerQueue(TAudioQueueThread* queue);

    TAudioBufferPool m_realTimeBufferPool;
    TParameterVectorPool m_parameterVectorPool;
    TPortBufferContainerPool m_portBufferContainerPool;
    std::vector<TQueueEntry> m_queues; // sorted by id
    std::atomic<TPlaybackQueueThread*> m_playbackQueue{nullptr};
    std::atomic<int64_t> m_playbackQueueId{0};
    std::unique_ptr<IEngineMasterSection> m_masterSection;
    std::vector<std::shared_ptr<void>> m_pendingRenderings;
    std::atomic<int32_t> m_liveSourceQueues{0};
    std::atomic<bool> m_playing{false};
    std::atomic<int64_t> m_pendingStart{0};
    std::atomic<uint8_t> m_playSession{0};
};

// The global engine; null before it is created and after it is deleted.
TAudioEngine* AudioEngine() noexcept;
// What the start and exit hooks of the settings group "AAudioEngineGlobal"
// run; main thread. Creating twice keeps the first engine.
TAudioEngine* CreateAudioEngine();
void DeleteAudioEngine();

// Suspends the playback queue; the status reached (0 without one).
int32_t SuspendPlaybackQueue();

#include "source/audio_engine/audio_engine.h"

#include "foundation/events/event_loop.h"
#include "foundation/logging/log_categories.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/system/elapsed_time.h"
#include "foundation/threads/thread_context.h"
#include "source/audio_engine/ae_playback_queue_thread.h"
#include "source/audio_engine/audio_queue_interface.h"
#include "source/audio_engine/events/queue_events.h"
#include "source/audio_engine/hooks/application_hooks.h"
#include "source/audio_engine/hooks/device_hooks.h"
#include "source/audio_engine/hooks/master_section_state.h"
#include "source/audio_engine/hooks/meter_sink.h"
#include "source/audio_engine/opcode_pack.h"
#include "source/audio_engine/system_plugins/system_descriptors.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QThread>

#include <algorithm>

namespace {

std::atomic<TAudioEngine*> globalEngine{nullptr};

// Above this many queues the registry is bisected instead of scanned.
constexpr std::size_t kQueueLinearLookupLimit = 8;
// The shutdown gives a stuck queue this long before it goes on without it.
constexpr int64_t kShutdownWaitMs = 10000;

THostedPackFactory& HostedPackFactory()
{
    static THostedPackFactory factory;
    return factory;
}

// The settings group whose load creates the engine and whose save deletes it.
class TAutoSetting_AAudioEngineGlobal final : public TAutoSetting
{
public:
    TAutoSetting_AAudioEngineGlobal()
        : TAutoSetting(200, "AAudioEngineGlobal", &TAutoSetting_AAudioEngineGlobal::create,
                       &TAutoSetting_AAudioEngineGlobal::destroy, nullptr)
    {
    }

private:
    static void* create(void*, TArchiveDeserializer*) { return CreateAudioEngine(); }
    static void destroy(void*, bool, TArchiveSerializer*) { DeleteAudioEngine(); }
};

TAutoSetting_AAudioEngineGlobal engineGroup;

} // namespace

TAudioEngine* AudioEngine() noexcept
{
    return globalEngine.load(std::memory_order_acquire);
}

TAudioEngine* CreateAudioEngine()
{
    if (TAudioEngine* engine = AudioEngine())
        return engine;
    return new TAudioEngine; // registers itself
}

void DeleteAudioEngine()
{
    delete globalEngine.exchange(nullptr);
}

int32_t SuspendPlaybackQueue()
{
    TAudioEngine* engine = AudioEngine();
    TPlaybackQueueThread* queue = engine ? engine->playbackQueue() : nullptr;
    return queue ? queue->executeAction(EQueueAction::Suspend) : 0;
}

TAudioEngine::TAudioEngine()
    : m_realTimeBufferPool("TAudioEngine::RealTimeBufferPool", kBufferFrames)
    , m_parameterVectorPool("TParameterValueVectorPool")
{
    m_realTimeBufferPool.prefill(kBufferStock);
    m_parameterVectorPool.setCreator([](MpMcObjectPool::EObjectCreationContext) { return TParameterValueVector(); });
    m_parameterVectorPool.createSpareStacks();
    for (int32_t i = 0; i < kParameterVectorStock; ++i)
        m_parameterVectorPool.pushStock(TParameterValueVector());
    m_parameterVectorPool.setLowStockCompensation({}, kParameterVectorRefill);
    InstallRealTimeBufferPool(&m_realTimeBufferPool);
    TAudioEngine* none = nullptr;
    globalEngine.compare_exchange_strong(none, this);
}

TAudioEngine::~TAudioEngine()
{
    TAudioEngine* self = this;
    globalEngine.compare_exchange_strong(self, nullptr);
    if (RealTimeBufferPool() == &m_realTimeBufferPool)
        InstallRealTimeBufferPool(nullptr);
    m_pendingRenderings.clear();
}

std::vector<TAudioEngine::TQueueEntry>::const_iterator TAudioEngine::findEntry(int64_t id) const
{
    if (m_queues.size() <= kQueueLinearLookupLimit) {
        return std::find_if(m_queues.begin(), m_queues.end(), [id](const TQueueEntry& e) { return e.first == id; });
    }
    const auto at = std::lower_bound(m_queues.begin(), m_queues.end(), id,
                                     [](const TQueueEntry& e, int64_t key) { return e.first < key; });
    return at != m_queues.end() && at->first == id ? at : m_queues.end();
}

TAudioQueueThread* TAudioEngine::findQueue(TThreadSessionId id) const
{
    const auto at = findEntry(id.value());
    return at == m_queues.end() ? nullptr : at->second;
}

void TAudioEngine::registerQueue(TAudioQueueThread* queue)
{
    const int64_t id = queue->id().value();
    const auto at = std::lower_bound(m_queues.begin(), m_queues.end(), id,
                                     [](const TQueueEntry& e, int64_t key) { return e.first < key; });
    m_queues.insert(at, TQueueEntry(id, queue));
    const TThreadSessionId sessionId = queue->id();
    connect(queue, &TAudioQueueThread::signalMonitorNeedsUpdate, this,
            [this, sessionId] { emit signalMonitorNeedsUpdate(sessionId); });
}

void TAudioEngine::forgetQueue(TThreadSessionId id, TAudioQueueThread* queue)
{
    const auto at = findEntry(id.value());
    if (at != m_queues.end() && at->second == queue)
        m_queues.erase(at);
    if (m_playbackQueueId.load() == id.value()) {
        m_playbackQueue.store(nullptr);
        m_playbackQueueId.store(0);
    }
}

void TAudioEngine::setPlaybackQueue(TPlaybackQueueThread* queue)
{
    m_playbackQueue.store(queue);
    m_playbackQueueId.store(queue ? queue->id().value() : 0);
}

TAudioQueueThread* TAudioEngine::createQueueThread(const TAudioQueueContext& context, const TMetaPassRecord* metaRecord,
                                                   int32_t metaPassNumber)
{
    TAudioQueueThread* queue = nullptr;
    if (!context.option(EQueueOption::DeviceDriven) || context.option(EQueueOption::CreatorDriven)) {
        queue = new TAudioQueueThread(context, "Rendering Audio Queue", metaRecord, metaPassNumber);
    } else {
        auto* playback = new TPlaybackQueueThread(context);
        setPlaybackQueue(playback);
        queue = playback;
    }
    registerQueue(queue);
    return queue;
}

TThreadSessionId TAudioEngine::startRenderingQueue(IBackgroundTaskController* controller,
                                                   const TAudioQueueContext& context,
                                                   const QList<TPluginNodeGerm>& germs, TThreadPriority priority,
                                                   const TMetaPassRecord* metaRecord, int32_t metaPassNumber)
{
    TAudioQueueThread* queue = createQueueThread(context, metaRecord, metaPassNumber);
    if (controller)
        controller->attachThread(queue);
    if (!queue->setupPluginsAndLaunchThread(germs, priority)) {
        delete queue;
        return {};
    }
    return queue->id();
}

TThreadSessionId TAudioEngine::startOrDiscardQueue(TThreadSessionId id, bool start)
{
    if (!id.isValid())
        return id;
    TAudioQueueThread* queue = findQueue(id);
    bool discard = queue == nullptr || queue->hasError();
    if (!discard && start)
        discard = queue->executeAction(EQueueAction::StartMediaStreaming) != kQueueMediaStreaming;
    if (!discard)
        return id;
    if (findQueue(id))
        queueAction(id, EQueueAction::DestroyQueue);
    return {};
}

bool TAudioEngine::actionReached(EQueueAction action, int32_t status) noexcept
{
    switch (action) {
    case EQueueAction::StartMediaStreaming:
        return status == kQueueMediaStreaming;
    case EQueueAction::StartLiveStreaming:
        return status == kQueueLiveStreaming;
    case EQueueAction::Suspend:
        return status == kQueueSuspended;
    default:
        return false;
    }
}

bool TAudioEngine::queueAction(TThreadSessionId id, EQueueAction action)
{
    TAudioQueueThread* queue = findQueue(id);
    if (queue == nullptr)
        return false;
    if (action != EQueueAction::DestroyQueue)
        return actionReached(action, queue->executeAction(action));
    if (id.value() == m_playbackQueueId.load())
        return false;
    queue->executeAction(EQueueAction::DestroyQueue);
    waitAudioQueueAlmostKilled(id);
    return true;
}

bool TAudioEngine::queueHasError(TThreadSessionId id) const
{
    const TAudioQueueThread* queue = findQueue(id);
    return queue == nullptr || queue->hasError();
}

void TAudioEngine::waitAudioQueueAlmostKilled(TThreadSessionId id)
{
    const int64_t start = ElapsedMilliseconds();
    while (hasQueue(id)) {
        if (ElapsedMilliseconds() - start > kQueueDeathWaitMs) {
            static std::atomic<bool> warned{false};
            if (!warned.exchange(true))
                qCWarning(LogNoGoZone).noquote() << MakeFunctionLineText("waitAudioQueueAlmostKilled", 363);
            return;
        }
        PumpEventLoop("waitAudioQueueAlmostKilled", 1);
        ProcessDeferredDeletes();
        if (hasQueue(id))
            QThread::usleep(200);
    }
}

void TAudioEngine::setMasterSection(IEngineMasterSection* masterSection)
{
    m_masterSection.reset(masterSection);
    if (!masterSection)
        return;
    const TThreadSessionId id = masterSection->buildPlaybackQueue(*this);
    TAudioQueueThread* queue = findQueue(id);
    setPlaybackQueue(dynamic_cast<TPlaybackQueueThread*>(queue));
}

IEngineMasterSection* TAudioEngine::masterSectionController() const
{
    IEngineMasterSection* masterSection = m_masterSection.get();
    return masterSection && masterSection->controllerExists() ? masterSection : nullptr;
}

uint8_t TAudioEngine::renewPlaySession()
{
    const uint8_t session = NextPlaySessionNumber();
    m_playSession.store(session);
    qCInfo(LogAudioStreamingState, "post TEventNewPlaySession %d (from renewPlaySession)", int(session));
    AudioDeviceHooks().postToProcessingSide(TAny(TEventNewPlaySession{session}));
    if (!IsMainThread()) {
        // The registry belongs to the main thread.
        QPointer<TAudioEngine> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, session] {
                if (!self)
                    return;
                for (const TQueueEntry& entry : self->m_queues) {
                    if (entry.second->context().option(EQueueOption::DeviceDriven))
                        entry.second->postEvent(TAny(TEventNewPlaySession{session}));
                }
            },
            Qt::QueuedConnection);
        return session;
    }
    for (const TQueueEntry& entry : m_queues) {
        if (entry.second->context().option(EQueueOption::DeviceDriven))
            entry.second->postEvent(TAny(TEventNewPlaySession{session}));
    }
    return session;
}

int32_t TAudioEngine::playbackQueueLatency() const
{
    const TPlaybackQueueThread* queue = playbackQueue();
    return queue ? queue->processingLatency() : 0;
}

void TAudioEngine::setHostedPackFactory(THostedPackFactory factory)
{
    HostedPackFactory() = std::move(factory);
}

AOpcodePack* TAudioEngine::createOpcodePack(const TPluginDescriptorHandle& descriptor, const void* owner, bool& failed,
                                            intptr_t argument)
{
    failed = false;
    if (!descriptor) {
        failed = true;
        return nullptr;
    }
    try {
        AOpcodePack* pack = nullptr;
        const int32_t kind = descriptor->kind;
        if (kind == kPluginKindVst3 || kind == kPluginKindByNameAndId) {
            if (const THostedPackFactory& factory = HostedPackFactory())
                pack = factory(descriptor, owner, argument);
        } else if (descriptor->packFactory) {
            pack = descriptor->packFactory(descriptor);
        } else if (kind == kPluginKindMasterSectionBuiltIn || kind == 6 || kind == kPluginKindMultiPass
                   || kind == kPluginKindMetaPass) {
            return nullptr; // such elements have no pack
        }
        failed = pack == nullptr;
        return pack;
    } catch (...) {
        failed = true;
        return nullptr;
    }
}

void TAudioEngine::deleteOpcodePack(AOpcodePack* pack)
{
    if (pack)
        DestroyOpcodePack(&pack->header);
}

TPluginDescriptorHandle TAudioEngine::registerMasterVolumeDescriptor(TQueueElementFactory elementFactory,
                                                                     TOpcodePackFactory packFactory)
{
    TPluginDescriptorHandle descriptor =
        TPluginDescriptor::make(QString::fromLatin1(kMasterVolumeName), kPluginKindMasterSectionBuiltIn, kMasterVolumeName);
    descriptor->category = QCoreApplication::translate("Audio", "Master Section built-in");
    descriptor->elementFactory = std::move(elementFactory);
    descriptor->packFactory = std::move(packFactory);
    RegisterSystemDescriptor(descriptor);
    return descriptor;
}

void TAudioEngine::stop()
{
    if (IEngineMasterSection* controller = masterSectionController())
        controller->unloadAllPlugins();
    const std::vector<TQueueEntry> queues = m_queues;
    for (const TQueueEntry& entry : queues) {
        if (findQueue(TThreadSessionId(entry.first)) == entry.second)
            entry.second->executeAction(EQueueAction::DestroyQueue);
    }
    const int64_t start = ElapsedMilliseconds();
    while (!m_queues.empty()) {
        if (ElapsedMilliseconds() - start > kShutdownWaitMs) {
            qCWarning(LogAudioQueue) << "TAudioEngine::stop: queues still alive:" << m_queues.size();
            break;
        }
        QThread::msleep(1);
        QCoreApplication::sendPostedEvents();
        ProcessDeferredDeletes();
        PumpEventLoop(nullptr, 1);
    }
    m_masterSection.reset();
}

#include "source/audio_io/streaming/patch_bay.h"

#include "foundation/containers/any.h"
#include "source/audio_engine/ae_playback_queue_thread.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/events/queue_events.h"
#include "source/audio_io/connections/audio_connections_config.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t kFirstMonitorBusId = 101;
constexpr int64_t kLastMonitorBusId = 103;

bool WritesMonitorQueues(int64_t busId)
{
    return busId >= kMasterSectionPlaybackBusId && busId <= kLastMonitorBusId;
}

} // namespace

TPatchBay::TPatchBay(int32_t bufferFrames, QObject* parent)
    : QObject(parent)
    , m_pool("TPatchBay", bufferFrames)
{
}

TPatchBay::~TPatchBay()
{
    // The queues give their blocks back before the pool goes.
    m_playbackQueues.clear();
    m_monitorQueues.clear();
    m_externalQueues.clear();
    m_routeCache.clear();
}

TOutputStreamQueue* TPatchBay::find(const TQueueMap& map, int64_t busId)
{
    auto at = std::lower_bound(map.begin(), map.end(), busId,
                               [](const auto& entry, int64_t id) { return entry.first < id; });
    return at != map.end() && at->first == busId ? at->second.get() : nullptr;
}

void TPatchBay::store(TQueueMap& map, int64_t busId, std::unique_ptr<TOutputStreamQueue> queue)
{
    auto at = std::lower_bound(map.begin(), map.end(), busId,
                               [](const auto& entry, int64_t id) { return entry.first < id; });
    if (at != map.end() && at->first == busId)
        at->second = std::move(queue);
    else
        map.insert(at, {busId, std::move(queue)});
}

void TPatchBay::configure(const TAudioConnectionsConfig& config, int32_t sampleRate, int64_t /*spare*/)
{
    m_playbackQueues.clear();
    m_monitorQueues.clear();
    m_externalQueues.clear();

    // About one second of blocks, at least five.
    const int32_t blocks = std::max(5, int32_t(std::lround(double(sampleRate) / double(m_pool.framesPerBlock()))));
    const TOutputStreamQueue::TSizing sizing{blocks, 3 * blocks};
    m_pool.prefill(12 * 3 * blocks);

    for (const auto& [id, bus] : config.playbackBuses) {
        bool ignoreGaps = false;
        if (bus.category == PlaybackBusCategory::kMain)
            ignoreGaps = true;
        else if (bus.category != PlaybackBusCategory::kReferenceTrack && bus.category != PlaybackBusCategory::kBeforeArc)
            continue;
        store(m_playbackQueues, id, std::make_unique<TOutputStreamQueue>(id, bus.ports, sizing, &m_pool, ignoreGaps));
    }
    const TPlaybackBus* main = config.playbackBuses.find(kMainPlaybackBusId);
    const TChannelPortMap mainPorts = main ? main->ports : TChannelPortMap();
    for (int64_t i = 0; i < 3; ++i)
        store(m_playbackQueues, i + 2, std::make_unique<TOutputStreamQueue>(i + 2, mainPorts, sizing, &m_pool, true));
    for (int64_t i = 0; i < 3; ++i) {
        const int64_t id = kFirstMonitorBusId + i;
        store(m_monitorQueues, id, std::make_unique<TOutputStreamQueue>(id, mainPorts, sizing, &m_pool, false));
    }
    for (const auto& [id, bus] : config.externalFxBuses)
        store(m_externalQueues, id, std::make_unique<TOutputStreamQueue>(id, bus.sends, sizing, &m_pool, false));

    // The reader must never meet a half-built cache: the playback queue
    // thread rebuilds it between its passes.
    TAudioEngine* engine = AudioEngine();
    TPlaybackQueueThread* queue = engine ? engine->playbackQueue() : nullptr;
    if (this == &GlobalPatchBay() && queue != nullptr)
        queue->postEvent(TAny(EventId::BuildPortIndexCache_tag{}));
    else
        buildRouteCache();
}

void TPatchBay::buildRouteCache()
{
    m_routeCache.clear();
    auto append = [this](int16_t port, const TPatchBayRoute& route) {
        if (port < 0)
            return;
        auto at = std::lower_bound(m_routeCache.begin(), m_routeCache.end(), port,
                                   [](const auto& entry, int16_t p) { return entry.first < p; });
        if (at == m_routeCache.end() || at->first != port)
            at = m_routeCache.insert(at, {port, {}});
        at->second.push_back(route);
    };
    for (std::size_t k = 0; k < m_playbackQueues.size(); ++k) {
        const int64_t id = m_playbackQueues[k].first;
        const uint8_t kind = id >= 1 && id <= 4 ? TPatchBayRoute::MainPlayback : TPatchBayRoute::OtherPlayback;
        m_playbackQueues[k].second->visitAssignments([&](int16_t port, uint8_t channel) {
            append(port, TPatchBayRoute{id, uint16_t(k), channel, kind});
        });
    }
    for (std::size_t k = 0; k < m_monitorQueues.size(); ++k) {
        const int64_t id = m_monitorQueues[k].first;
        m_monitorQueues[k].second->visitAssignments([&](int16_t port, uint8_t channel) {
            append(port, TPatchBayRoute{id, uint16_t(k), channel, TPatchBayRoute::Monitor});
        });
    }
    for (std::size_t k = 0; k < m_externalQueues.size(); ++k) {
        m_externalQueues[k].second->visitAssignments([&](int16_t port, uint8_t channel) {
            append(port, TPatchBayRoute{0, uint16_t(k), channel, TPatchBayRoute::External});
        });
    }
}

void TPatchBay::ensureQueueCapacity(int32_t blocks)
{
    for (TQueueMap* map : {&m_playbackQueues, &m_monitorQueues, &m_externalQueues}) {
        for (auto& entry : *map)
            entry.second->ensureCapacity(blocks);
    }
}

void TPatchBay::writeBus(int64_t busId, uint8_t session, const double* const* channels, const TChannelList& channelList,
                         int32_t offset, int32_t frames, bool positioned, int64_t position)
{
    TOutputStreamQueue* queue = find(WritesMonitorQueues(busId) ? m_monitorQueues : m_playbackQueues, busId);
    if (queue != nullptr)
        queue->writeSamples(channels, channelList, offset, frames, positioned, position, session, false);
}

void TPatchBay::writeExternal(int64_t busId, const double* const* channels, const TChannelList& channelList,
                              int32_t offset, int32_t frames)
{
    TOutputStreamQueue* queue = find(m_externalQueues, busId);
    if (queue == nullptr)
        return;
    const TChannelList& list = channelList && channelList->size() == 1 ? SingleChannelList() : channelList;
    queue->writeSamples(channels, list, offset, frames, false, -1, 0, false);
}

bool TPatchBay::readMonitor(double* const* channels, const TChannelList& channelList, int32_t start, int32_t frames,
                            bool positioned, int64_t position)
{
    beginRead(1, position, frames);
    if (m_monitorBus != 0 && channelList) {
        if (TOutputStreamQueue* queue = find(m_monitorQueues, m_monitorBus)) {
            const std::vector<uint8_t>& list = *channelList;
            for (std::size_t i = 0; i < list.size(); ++i) {
                double* destination = channels[i] + start;
                if (positioned)
                    queue->readAt(destination, position, list[i], frames, frames, EQueueReadOperation::Copy);
                else
                    queue->readNext(destination, 0, list[i], frames, frames, EQueueReadOperation::Copy);
            }
        }
    }
    endRead(positioned);
    return m_monitorBus != 0;
}

void TPatchBay::resetQueues()
{
    for (TQueueMap* map : {&m_playbackQueues, &m_monitorQueues, &m_externalQueues}) {
        for (auto& entry : *map)
            entry.second->reset();
    }
}

void TPatchBay::beginRead(int32_t mode, int64_t position, int32_t frames)
{
    m_readMode = mode;
    m_readPosition = position;
    m_readFrames = frames;
}

bool TPatchBay::readPort(int16_t port, int32_t arrayIndex, int64_t position, bool positioned, double* destination,
                         int32_t frames, int32_t done, int32_t remaining)
{
    auto at = std::lower_bound(m_routeCache.begin(), m_routeCache.end(), port,
                               [](const auto& entry, int16_t p) { return entry.first < p; });
    if (at == m_routeCache.end() || at->first != port)
        return false;
    int32_t used = 0;
    for (const TPatchBayRoute& route : at->second) {
        TOutputStreamQueue* queue = nullptr;
        bool sequential = !positioned;
        switch (route.kind) {
        case TPatchBayRoute::MainPlayback:
            // The container holds bus id k in its array k - 1.
            if (route.busId != arrayIndex + 1)
                continue;
            queue = m_playbackQueues[route.queueIndex].second.get();
            break;
        case TPatchBayRoute::OtherPlayback:
            queue = m_playbackQueues[route.queueIndex].second.get();
            break;
        case TPatchBayRoute::External:
            queue = m_externalQueues[route.queueIndex].second.get();
            sequential = true;
            break;
        default:
            continue; // monitor queues are read through readMonitor
        }
        const EQueueReadOperation operation = used == 0 ? EQueueReadOperation::Copy : EQueueReadOperation::Add;
        if (sequential)
            queue->readNext(destination, done, route.channel, frames, remaining, operation);
        else
            queue->readAt(destination, position, route.channel, frames, remaining, operation);
        ++used;
    }
    return used > 0;
}

void TPatchBay::advance(TQueueMap& map, bool positioned, int64_t position, int32_t frames)
{
    for (auto& entry : map) {
        if (positioned)
            entry.second->consumeTo(position + frames, frames);
        else
            entry.second->consume(frames);
    }
}

void TPatchBay::endRead(bool positioned)
{
    if (m_readMode == 0) {
        advance(m_playbackQueues, positioned, m_readPosition, m_readFrames);
        advance(m_externalQueues, false, m_readPosition, m_readFrames);
    } else {
        advance(m_monitorQueues, positioned, m_readPosition, m_readFrames);
    }
}

const TOutputStreamQueue* TPatchBay::playbackQueue(int64_t busId) const
{
    return find(m_playbackQueues, busId);
}

const TOutputStreamQueue* TPatchBay::monitorQueue(int64_t busId) const
{
    return find(m_monitorQueues, busId);
}

const TOutputStreamQueue* TPatchBay::externalQueue(int64_t busId) const
{
    return find(m_externalQueues, busId);
}

std::vector<TPatchBayRoute> TPatchBay::routesOf(int16_t port) const
{
    for (const auto& [routedPort, routes] : m_routeCache) {
        if (routedPort == port)
            return routes;
    }
    return {};
}

TPatchBay& GlobalPatchBay()
{
    static TPatchBay patchBay(2048);
    return patchBay;
}

#include "source/audio_io/streaming/patch_bay.test"

#include "source/audio_engine/port_buffers/port_buffer_container.h"

#include "foundation/containers/any.h"
#include "foundation/logging/async_logger.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/log_channel.h"
#include "foundation/memory/fast_bytes.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/ae_playback_queue_thread.h"
#include "source/audio_engine/events/queue_events.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kMonitorCapacity = 100;

} // namespace

void TPortBufferContainer::release(TPortBufferContainer* container) noexcept
{
    if (container == nullptr || container->count.fetch_sub(1) != 1)
        return;
    if (TPortBufferContainerPool* pool = container->pool)
        pool->recycle(container, container->generation);
    else
        delete container;
}

void TPortBufferContainer::clear() noexcept
{
    for (TPort& port : ports) {
        for (TChannelBuffer& channel : port) {
            const std::size_t bytes = sizeof(double) * std::size_t(std::max(channel.size(), 0));
            if (channel.size() > 32)
                FastZeroBytes(channel.data(), bytes);
            else if (bytes > 0)
                std::memset(channel.data(), 0, bytes);
        }
    }
}

TPortBufferContainerPool::TPortBufferContainerPool()
    : TPointerPool("portBufferContainerPool")
    , m_monitor(new TFloatValueMonitoredChannel(LogMemory(), "TPortBufferContainerPool", false, kMonitorCapacity))
{
    setFactory([this](MpMcObjectPool::EObjectCreationContext context) { return createContainer(context); });
}

TPortBufferContainerPool::~TPortBufferContainerPool() = default;

TPortBufferContainer* TPortBufferContainerPool::createContainer(MpMcObjectPool::EObjectCreationContext)
{
    auto* container = new TPortBufferContainer;
    container->pool = this;
    container->generation = generation();
    const auto ports = int32_t(uint32_t(m_layoutWord & 0xFFFFFFFFu));
    container->blockFrames = int32_t(uint32_t(m_layoutWord >> 32));
    // Room for every port first: a port entry must not move once it holds channels.
    container->ports.reserve(ports);
    for (int32_t i = 0; i < ports; ++i) {
        TPortBufferContainer::TPort& port = container->ports.append(TPortBufferContainer::TPort());
        const int32_t channels = m_portSource ? std::max(m_portSource->portChannelCount(i), 0) : 0;
        port.reserve(channels);
        for (int32_t c = 0; c < channels; ++c)
            port.append(TPortBufferContainer::TChannelBuffer()).resize(container->blockFrames, true);
    }
    m_made.fetch_add(1);
    return container;
}

void TPortBufferContainerPool::prepare(int32_t count, uint64_t layoutWord, const IPortSource* portSource)
{
    m_portSource = portSource;
    if (!m_monitorRegistered) {
        RegisterLogChannel(CurrentAsyncLogger(), TRetainPtr<ALogChannel>(m_monitor));
        m_monitorRegistered = true;
    }
    if (layoutWord == m_layoutWord && stockCount() >= count)
        return;
    if (layoutWord != m_layoutWord) {
        // Containers in use become stale and are deleted when they come back.
        m_layoutWord = layoutWord;
        startNewGeneration();
    }
    setLowStockThreshold(std::max(1, count / 5));
    for (int32_t i = 0; i < count; ++i)
        push(createContainer(MpMcObjectPool::EObjectCreationContext::LowStockCompensation));
    createThreadStacksAhead();
    TAudioEngine* engine = AudioEngine();
    if (TAudioQueueThread* queue = engine ? engine->playbackQueue() : nullptr)
        queue->postEvent(TAny(EventId::PrepareThreadObjectPool_tag{}));
}

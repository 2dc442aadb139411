#include "audio_types/spontaneous_pipeline.h"

#include "source/shared/flex_vector.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

TSpontaneousPipeline::TSpontaneousPipeline(int64_t pipelineOwner, int32_t queueBlockSize, TAudioBufferPool* pool)
    : stream(0, ringLength(queueBlockSize), 0, pool)
    , owner(pipelineOwner)
{
}

int32_t TSpontaneousPipeline::ringLength(int32_t queueBlockSize) noexcept
{
    // No block size yet: nothing to divide by.
    return queueBlockSize > 0 ? kPendingFrames / queueBlockSize : 0;
}

TSpontaneousPipelineList::TSpontaneousPipelineList() noexcept
    : m_items(inlineItems())
{
}

TSpontaneousPipelineList::~TSpontaneousPipelineList()
{
    for (int32_t i = 0; i < m_count; ++i)
        m_items[i].~TSpontaneousPipeline();
    if (m_items != inlineItems())
        std::free(m_items);
}

TSpontaneousPipeline* TSpontaneousPipelineList::findOwner(int64_t owner) noexcept
{
    if (m_count <= kInlinePipelines) {
        for (TSpontaneousPipeline& pipeline : *this) {
            if (pipeline.owner == owner)
                return &pipeline;
        }
        return nullptr;
    }
    TSpontaneousPipeline* at = std::lower_bound(
        begin(), end(), owner, [](const TSpontaneousPipeline& pipeline, int64_t o) { return pipeline.owner < o; });
    return at != end() && at->owner == owner ? at : nullptr;
}

// Exactly the room asked for, as the program's inline arrays grow.
void TSpontaneousPipelineList::grow(int32_t capacity)
{
    auto* items = static_cast<TSpontaneousPipeline*>(AllocateItems(capacity, sizeof(TSpontaneousPipeline)));
    for (int32_t i = 0; i < m_count; ++i) {
        ::new (static_cast<void*>(items + i)) TSpontaneousPipeline(std::move(m_items[i]));
        m_items[i].~TSpontaneousPipeline();
    }
    if (m_items != inlineItems())
        std::free(m_items);
    m_items = items;
    m_capacity = capacity;
}

TSpontaneousPipeline& TSpontaneousPipelineList::insertOrReplace(TSpontaneousPipeline&& pipeline)
{
    TSpontaneousPipeline* at = std::lower_bound(
        begin(), end(), pipeline.owner, [](const TSpontaneousPipeline& p, int64_t o) { return p.owner < o; });
    if (at != end() && at->owner == pipeline.owner) {
        *at = std::move(pipeline);
        return *at;
    }
    const auto index = int32_t(at - begin());
    if (m_count == m_capacity)
        grow(m_count + 1); // may throw; nothing has changed yet
    if (index == m_count) {
        ::new (static_cast<void*>(m_items + m_count)) TSpontaneousPipeline(std::move(pipeline));
        ++m_count;
        return m_items[index];
    }
    ::new (static_cast<void*>(m_items + m_count)) TSpontaneousPipeline(std::move(m_items[m_count - 1]));
    ++m_count;
    for (int32_t i = m_count - 2; i > index; --i)
        m_items[i] = std::move(m_items[i - 1]);
    m_items[index] = std::move(pipeline);
    return m_items[index];
}

template <typename Test>
int64_t TSpontaneousPipelineList::removeIf(Test test) noexcept
{
    int32_t write = 0;
    while (write < m_count && !test(m_items[write]))
        ++write;
    if (write == m_count)
        return 0;
    // The first pipeline to go is overwritten by the next one that stays.
    for (int32_t read = write + 1; read < m_count; ++read) {
        if (test(m_items[read]))
            continue;
        m_items[write] = std::move(m_items[read]);
        ++write;
    }
    const int64_t removed = m_count - write;
    for (int32_t i = write; i < m_count; ++i)
        m_items[i].~TSpontaneousPipeline();
    m_count = write;
    return removed;
}

int64_t TSpontaneousPipelineList::removeIdle() noexcept
{
    return removeIf([](const TSpontaneousPipeline& pipeline) { return pipeline.idlePasses >= kIdlePassLimit; });
}

int64_t TSpontaneousPipelineList::removeOwner(int64_t owner) noexcept
{
    return removeIf([owner](const TSpontaneousPipeline& pipeline) { return pipeline.owner == owner; });
}

bool TSpontaneousPipelineList::deliverBlock(int64_t owner, TAudioBlockRing::TBlock&& block, int32_t queueBlockSize,
                                            TAudioBufferPool* pool)
{
    TSpontaneousPipeline* pipeline = findOwner(owner);
    if (!pipeline) {
        if (queueBlockSize <= 0) {
            block.reset();
            return false;
        }
        pipeline = &insertOrReplace(TSpontaneousPipeline(owner, queueBlockSize, pool));
    }
    pipeline->stream.push(std::move(block));
    return true;
}

#include "audio_types/output_audio_stream.h"

#include "foundation/logging/log_categories.h"
#include "source/shared/flex_vector.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

TAudioBlockRing::TAudioBlockRing(int32_t length, int32_t spareSlots, bool releaseConsumedAtOnce, bool growable)
    : m_length(std::max(length, 0))
    , m_slotCount(std::max(length, 0) + std::max(spareSlots, 0))
    , m_releaseConsumedAtOnce(releaseConsumedAtOnce)
    , m_growable(growable)
{
    if (m_slotCount == 0)
        return;
    m_slots = static_cast<TBlock*>(AllocateItems(m_slotCount, sizeof(TBlock)));
    for (int32_t i = 0; i < m_slotCount; ++i)
        ::new (static_cast<void*>(m_slots + i)) TBlock();
}

TAudioBlockRing::TAudioBlockRing(TAudioBlockRing&& other) noexcept
{
    swap(other);
}

TAudioBlockRing& TAudioBlockRing::operator=(TAudioBlockRing&& other) noexcept
{
    if (this != &other) {
        TAudioBlockRing old;
        swap(old);
        swap(other);
    }
    return *this;
}

TAudioBlockRing::~TAudioBlockRing()
{
    if (!m_slots)
        return;
    for (int32_t i = 0; i < m_slotCount; ++i)
        m_slots[i].~TBlock();
    std::free(m_slots);
}

void TAudioBlockRing::swap(TAudioBlockRing& other) noexcept
{
    std::swap(m_slots, other.m_slots);
    std::swap(m_entries, other.m_entries);
    std::swap(m_length, other.m_length);
    std::swap(m_slotCount, other.m_slotCount);
    std::swap(m_writeIndex, other.m_writeIndex);
    std::swap(m_releaseConsumedAtOnce, other.m_releaseConsumedAtOnce);
    std::swap(m_growable, other.m_growable);
}

int32_t TAudioBlockRing::oldestIndex() const noexcept
{
    return m_length == 0 ? 0 : (m_writeIndex - m_entries + m_length) % m_length;
}

const TAudioBlockRing::TBlock& TAudioBlockRing::at(int32_t index) const noexcept
{
    return m_slots[(oldestIndex() + index) % m_length];
}

void TAudioBlockRing::clear() noexcept
{
    for (int32_t i = 0; i < m_slotCount; ++i)
        m_slots[i].reset();
    m_entries = 0;
    m_writeIndex = 0;
}

int32_t TAudioBlockRing::push(TBlock&& block) noexcept
{
    if (m_slotCount == 0 || (m_length == 0 && !m_growable)) {
        block.reset(); // nowhere to keep it
        return 1;
    }
    int32_t dropped = 0;
    if (m_entries >= m_slotCount) {
        dropped = std::min(std::max(m_slotCount / 10, 1), m_entries);
        const int32_t oldest = oldestIndex();
        for (int32_t i = 0; i < dropped; ++i)
            m_slots[(oldest + i) % m_length].reset();
        m_entries -= dropped;
        qCWarning(LogAudioStreaming, "HandleRingOverflow");
    }
    if (m_growable && m_length < m_entries + 1 && m_length < m_slotCount) {
        // Put the entries in order at the start, so that the ring may grow at its end.
        if (m_length > 0)
            std::rotate(m_slots, m_slots + oldestIndex(), m_slots + m_length);
        m_writeIndex = m_entries;
        m_length = m_entries + 1;
    }
    m_slots[m_writeIndex] = std::move(block); // releases a block left in the slot
    m_writeIndex = (m_writeIndex + 1) % m_length;
    m_entries = std::min(m_entries + 1, m_length);
    return dropped;
}

OutputAudioStream::OutputAudioStream() noexcept
    : speakers(EmptySpeakerMap())
{
}

OutputAudioStream::OutputAudioStream(int64_t streamId, int32_t ringLength, int32_t spareSlots,
                                     TAudioBufferPool* blockPool)
    : id(streamId)
    , blocks(ringLength, spareSlots, true, false)
    , speakers(EmptySpeakerMap())
    , pool(blockPool)
{
}

OutputAudioStream::OutputAudioStream(OutputAudioStream&& other) noexcept
    : OutputAudioStream()
{
    *this = std::move(other);
}

OutputAudioStream& OutputAudioStream::operator=(OutputAudioStream&& other) noexcept
{
    if (this == &other)
        return *this;
    id = other.id;
    blocks = std::move(other.blocks);
    speakerIndex = std::move(other.speakerIndex);
    speakers = std::move(other.speakers);
    other.speakers = EmptySpeakerMap();
    pool = other.pool;
    flag = other.flag;
    return *this;
}

#include "source/audio_io/streaming/output_stream_queue.h"

#include "foundation/logging/log_categories.h"
#include "source/audio_io/streaming/sample_copy.h"
#include "source/shared/inline_array.h"

#include <algorithm>

namespace {

// Positions already delivered by earlier blocks of a positioned read:
// sorted, disjoint, usually one range.
class TCoveredRanges
{
public:
    // Calls write(first, end) for each piece of [first, end) not covered yet, then covers it.
    template <typename Write>
    void cover(int64_t first, int64_t end, Write write)
    {
        int64_t at = first;
        for (const auto& [coveredFirst, coveredEnd] : m_ranges) {
            if (coveredEnd <= at)
                continue;
            if (coveredFirst >= end)
                break;
            if (coveredFirst > at)
                write(at, coveredFirst);
            at = std::max(at, coveredEnd);
        }
        if (at < end)
            write(at, end);
        add(first, end);
    }

private:
    void add(int64_t first, int64_t end)
    {
        int i = 0;
        while (i < m_ranges.size() && m_ranges[i].second < first)
            ++i;
        int j = i;
        while (j < m_ranges.size() && m_ranges[j].first <= end) {
            first = std::min(first, m_ranges[j].first);
            end = std::max(end, m_ranges[j].second);
            ++j;
        }
        m_ranges.erase(i, j);
        m_ranges.insert(i, {first, end});
    }

    TInlineArray<std::pair<int64_t, int64_t>, 4> m_ranges;
};

void Deliver(const double* source, double* destination, int32_t n, EQueueReadOperation operation)
{
    if (operation == EQueueReadOperation::Add)
        AddSamples(source, destination, n);
    else
        CopySamples(source, destination, n);
}

} // namespace

TChannelList MakeChannelList(std::vector<uint8_t> channels)
{
    return std::make_shared<const std::vector<uint8_t>>(std::move(channels));
}

const TChannelList& SingleChannelList()
{
    static const TChannelList list = MakeChannelList({0});
    return list;
}

const double* TOutputStreamQueue::TBlock::samplesOf(uint8_t channel) const
{
    const std::vector<uint8_t>& list = *channels;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == channel)
            return int32_t(i) < buffer->buffer.channelCount() ? buffer->buffer.channel(int32_t(i)) : nullptr;
    }
    return nullptr;
}

TOutputStreamQueue::TOutputStreamQueue(int64_t busId, const TChannelPortMap& ports, TSizing sizing,
                                       TAudioBufferPool* pool, bool ignoreGaps)
    : m_busId(busId)
    , m_capacity(std::max(sizing.capacity, 1))
    , m_limit(std::max(sizing.capacity, 1) + std::max(sizing.growth, 0))
    , m_ports(ports)
    , m_pool(pool)
    , m_ignoreGaps(ignoreGaps)
{
    std::vector<uint8_t> channels;
    for (const TChannelPort& entry : ports)
        channels.push_back(entry.channel);
    m_channels = MakeChannelList(std::move(channels));
    m_slots.resize(std::size_t(m_limit));
}

TOutputStreamQueue::TOutputStreamQueue(TSizing sizing, TAudioBufferPool* pool)
    : m_capacity(std::max(sizing.capacity, 1))
    , m_limit(std::max(sizing.capacity, 1) + std::max(sizing.growth, 0))
    , m_channels(MakeChannelList({}))
    , m_pool(pool)
{
    m_slots.resize(std::size_t(m_limit));
}

TOutputStreamQueue::~TOutputStreamQueue()
{
    reset();
}

void TOutputStreamQueue::makeRoom()
{
    if (m_fill >= m_limit) {
        const int32_t drop = std::max(1, m_limit / 10);
        for (int32_t i = 0; i < drop && m_fill > 0; ++i)
            dropOldest();
        qCWarning(LogAudioStreaming, "HandleRingOverflow");
    }
    if (m_fill >= m_capacity)
        m_capacity = std::min(m_fill + 1, m_limit);
}

void TOutputStreamQueue::append(TBlock&& block)
{
    makeRoom();
    m_slots[std::size_t((m_head + m_fill) % m_limit)] = std::move(block);
    ++m_fill;
}

void TOutputStreamQueue::dropOldest()
{
    if (m_fill == 0)
        return;
    TBlock& oldest = m_slots[std::size_t(m_head)];
    oldest.buffer.reset();
    oldest.channels.reset();
    m_head = (m_head + 1) % m_limit;
    if (--m_fill == 0)
        m_head = 0;
}

void TOutputStreamQueue::writeSamples(const double* const* source, const TChannelList& channels, int32_t offset,
                                      int32_t frames, bool positioned, int64_t position, uint8_t session,
                                      bool newBlock)
{
    if (m_pool == nullptr || source == nullptr || !channels)
        return;
    const int32_t channelCount = int32_t(channels->size());
    const int32_t blockFrames = m_pool->framesPerBlock();
    while (frames > 0) {
        TBlock* target = nullptr;
        if (!newBlock && m_fill > 0) {
            TBlock& newest = at(m_fill - 1);
            const bool room = newest.filled() < blockFrames;
            const bool follows = !positioned || position == newest.position() + newest.filled();
            if (room && follows && newest.session == session && newest.channels == channels)
                target = &newest;
        }
        if (target == nullptr) {
            TBlock block;
            block.buffer = m_pool->takeBuffer(channelCount);
            block.buffer->filledFrames = 0;
            block.buffer->position = position;
            block.channels = channels;
            block.session = session;
            append(std::move(block));
            target = &at(m_fill - 1);
        }
        // Only the first block of the call is forced.
        newBlock = false;
        const int32_t filled = target->filled();
        const int32_t n = std::min(frames, blockFrames - filled);
        for (int32_t c = 0; c < channelCount && c < target->buffer->buffer.channelCount(); ++c)
            CopySamples(source[c] + offset, target->buffer->buffer.channel(c) + filled, n);
        target->buffer->filledFrames = filled + n;
        target->session = session;
        frames -= n;
        offset += n;
        if (positioned)
            position += n;
    }
}

void TOutputStreamQueue::pushBlock(TRetainPtr<TAudioBufferRecord> buffer, const TChannelList& channels, uint8_t session)
{
    if (!buffer)
        return;
    TBlock block;
    block.buffer = std::move(buffer);
    block.channels = channels ? channels : m_channels;
    block.session = session;
    append(std::move(block));
}

int32_t TOutputStreamQueue::readAt(double* destination, int64_t position, uint8_t channel, int32_t frames,
                                   int32_t zeroFill, EQueueReadOperation operation) const
{
    if (destination == nullptr || frames <= 0)
        return 0;
    int32_t delivered = 0;
    int32_t written = 0; // destination frames the read wrote, data or zeros
    if (!m_ignoreGaps) {
        if (operation == EQueueReadOperation::Copy) {
            ZeroSamples(destination, frames);
            written = frames;
        }
        TCoveredRanges covered;
        const int64_t end = position + frames;
        for (int32_t i = 0; i < m_fill; ++i) {
            const TBlock& block = at(i);
            const double* samples = block.samplesOf(channel);
            if (samples == nullptr)
                break;
            const int64_t first = std::max(position, block.position());
            const int64_t last = std::min(end, block.position() + block.filled());
            if (first >= last)
                continue;
            covered.cover(first, last, [&](int64_t a, int64_t b) {
                Deliver(samples + (a - block.position()), destination + (a - position), int32_t(b - a), operation);
                delivered += int32_t(b - a);
            });
        }
    } else {
        // A window as wide as the request slides with what has been delivered.
        for (int32_t i = 0; i < m_fill && delivered < frames; ++i) {
            const TBlock& block = at(i);
            const double* samples = block.samplesOf(channel);
            if (samples == nullptr)
                break;
            const int64_t v = position + delivered;
            const int64_t g = block.position();
            const int64_t blockEnd = g + block.filled() - 1;
            const int64_t overlap = std::min(v + frames - 1, blockEnd) - std::max(v, g) + 1;
            if (overlap <= 0)
                continue;
            const int32_t count = int32_t(std::min<int64_t>(frames - delivered, overlap));
            Deliver(samples + std::max<int64_t>(0, v - g), destination + delivered, count, operation);
            delivered += count;
        }
        if (operation == EQueueReadOperation::Copy)
            written = delivered;
    }
    if (operation == EQueueReadOperation::Copy && zeroFill - written > 0)
        ZeroSamples(destination + written, zeroFill - written);
    return delivered;
}

int32_t TOutputStreamQueue::readNext(double* destination, int32_t skip, uint8_t channel, int32_t frames,
                                     int32_t zeroFill, EQueueReadOperation operation) const
{
    if (destination == nullptr)
        return 0;
    int32_t index = 0;
    int32_t inBlock = 0;
    int32_t toSkip = std::max(skip, 0);
    for (; index < m_fill; ++index) {
        const TBlock& block = at(index);
        const int32_t unread = block.filled() - block.consumed;
        if (toSkip < unread) {
            inBlock = block.consumed + toSkip;
            break;
        }
        toSkip -= unread;
    }
    int32_t delivered = 0;
    for (; index < m_fill && delivered < frames; ++index) {
        const TBlock& block = at(index);
        const double* samples = block.samplesOf(channel);
        if (samples == nullptr)
            break;
        const int32_t count = std::min(frames - delivered, block.filled() - inBlock);
        if (count > 0) {
            Deliver(samples + inBlock, destination + delivered, count, operation);
            delivered += count;
        }
        if (index + 1 < m_fill)
            inBlock = at(index + 1).consumed;
    }
    if (operation == EQueueReadOperation::Copy && zeroFill - delivered > 0)
        ZeroSamples(destination + delivered, zeroFill - delivered);
    return delivered;
}

int32_t TOutputStreamQueue::consume(int32_t frames)
{
    int32_t consumed = 0;
    while (m_fill > 0 && consumed < frames) {
        TBlock& oldest = at(0);
        const int32_t take = std::min(frames - consumed, oldest.filled() - oldest.consumed);
        oldest.consumed += take;
        consumed += take;
        if (oldest.consumed >= oldest.filled())
            dropOldest();
        else if (take == 0)
            break;
    }
    return consumed;
}

int32_t TOutputStreamQueue::consumeTo(int64_t position, int32_t maximum)
{
    int32_t total = 0;
    bool lookedBack = false;
    bool wentBack = false;
    while (m_fill > 0) {
        TBlock& oldest = at(0);
        const int64_t firstUnread = oldest.position() + oldest.consumed;
        if (firstUnread < position) {
            const int32_t take = int32_t(std::min<int64_t>(oldest.filled() - oldest.consumed, position - firstUnread));
            oldest.consumed += take;
            total += take;
            if (oldest.consumed < oldest.filled())
                return total;
            dropOldest();
            if (total == maximum)
                return total;
            continue;
        }
        if (!lookedBack) {
            lookedBack = true;
            for (int32_t i = 1; i < m_fill && !wentBack; ++i)
                wentBack = at(i).position() + at(i).consumed < position;
        }
        if (!wentBack)
            return total;
        dropOldest();
    }
    return total;
}

int64_t TOutputStreamQueue::availableFrames(int64_t n) const
{
    int64_t available = 0;
    for (int32_t i = 0; i < m_fill && available < n; ++i)
        available += at(i).filled() - at(i).consumed;
    return available;
}

int32_t TOutputStreamQueue::blockFrames(int32_t index) const
{
    return index >= 0 && index < m_fill ? at(index).filled() : 0;
}

void TOutputStreamQueue::resizeStorage(int32_t slotCount)
{
    std::vector<TBlock> storage(static_cast<std::size_t>(slotCount));
    for (int32_t i = 0; i < m_fill; ++i)
        storage[std::size_t(i)] = std::move(at(i));
    m_slots.swap(storage);
    m_head = 0;
    m_limit = slotCount;
}

void TOutputStreamQueue::ensureCapacity(int32_t blocks)
{
    if (m_capacity >= blocks)
        return;
    m_capacity = blocks;
    if (m_limit < blocks + blocks / 2)
        resizeStorage(blocks + blocks / 2);
}

void TOutputStreamQueue::reset()
{
    while (m_fill > 0)
        dropOldest();
    m_head = 0;
}

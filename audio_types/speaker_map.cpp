#include "audio_types/speaker_map.h"

#include "audio_types/speaker_names.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

TSpeakerMap* NewMap(int32_t count)
{
    // The map adds no fields to its record: the speakers are its payload.
    return static_cast<TSpeakerMap*>(SharedRecord::create(count, static_cast<std::size_t>(count)));
}

// Created before first use and kept for the whole run.
TSpeakerMap* SharedMap(std::initializer_list<ESpeaker> speakers)
{
    TSpeakerMap* map = NewMap(static_cast<int32_t>(speakers.size()));
    std::copy(speakers.begin(), speakers.end(), reinterpret_cast<ESpeaker*>(map->payload()));
    map->retain();
    return map;
}

TSpeakerMap* StereoMapRecord()
{
    static TSpeakerMap* const map = SharedMap({kSpeakerLeft, kSpeakerRight});
    return map;
}

TSpeakerMap* MonoMapRecord()
{
    static TSpeakerMap* const map = SharedMap({kSpeakerMono});
    return map;
}

// The shared maps exist before main runs.
[[maybe_unused]] const bool sharedMapsMade = StereoMapRecord() && MonoMapRecord();

} // namespace

int32_t TSpeakerMap::indexOf(ESpeaker speaker) const noexcept
{
    const ESpeaker* found = std::find(begin(), end(), speaker);
    return found == end() ? -1 : static_cast<int32_t>(found - begin());
}

TSpeakerMap::Ptr TSpeakerMap::fromRange(std::span<const ESpeaker> speakers)
{
    return concat(speakers, {});
}

TSpeakerMap::Ptr TSpeakerMap::fromRange(std::initializer_list<ESpeaker> speakers)
{
    return fromRange(std::span<const ESpeaker>(speakers.begin(), speakers.size()));
}

TSpeakerMap::Ptr TSpeakerMap::fromView(int32_t count, const ESpeaker* speakers)
{
    if (count <= 0)
        return EmptySpeakerMap();
    return fromRange(std::span<const ESpeaker>(speakers, static_cast<std::size_t>(count)));
}

TSpeakerMap::Ptr TSpeakerMap::fromBytes(const QByteArray& bytes)
{
    return fromView(static_cast<int32_t>(bytes.size()), reinterpret_cast<const ESpeaker*>(bytes.constData()));
}

TSpeakerMap::Ptr TSpeakerMap::concat(std::span<const ESpeaker> first, std::span<const ESpeaker> second)
{
    const std::size_t total = first.size() + second.size();
    if (total == 0)
        return EmptySpeakerMap();
    TSpeakerMap* map = NewMap(static_cast<int32_t>(total));
    auto* out = reinterpret_cast<ESpeaker*>(map->payload());
    if (!first.empty())
        std::memcpy(out, first.data(), first.size());
    if (!second.empty())
        std::memcpy(out + first.size(), second.data(), second.size());
    return Ptr(map);
}

bool operator==(const TSpeakerMap& a, const TSpeakerMap& b) noexcept
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool operator<(const TSpeakerMap& a, const TSpeakerMap& b) noexcept
{
    // ESpeaker is an unsigned byte, so this is the unsigned byte order.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

TSpeakerMap::Ptr EmptySpeakerMap()
{
    return TSpeakerMap::Ptr(static_cast<TSpeakerMap*>(SharedRecord::sharedNull()));
}

TSpeakerMap::Ptr StereoSpeakerMap()
{
    return TSpeakerMap::Ptr(StereoMapRecord());
}

TSpeakerMap::Ptr MonoSpeakerMap()
{
    return TSpeakerMap::Ptr(MonoMapRecord());
}

TSpeakerMapBuilder::TSpeakerMapBuilder(int32_t room)
    : m_room(std::max(room, 0))
{
    // The block has room for m_room speakers although its length starts at 0.
    m_map = TSpeakerMap::Ptr(static_cast<TSpeakerMap*>(SharedRecord::create(0, static_cast<std::size_t>(m_room))));
}

bool TSpeakerMapBuilder::append(ESpeaker speaker) noexcept
{
    if (!m_map || m_map->length >= m_room)
        return false;
    m_map->payload()[m_map->length++] = speaker;
    return true;
}

TSpeakerMap::Ptr RemoveSpeakerAt(const TSpeakerMap::Ptr& map, int32_t position)
{
    if (!map || position < 0 || position >= map->size())
        return map;
    if (map->size() == 1)
        return EmptySpeakerMap();
    const std::span<const ESpeaker> all = map->speakers();
    return TSpeakerMap::concat(all.first(static_cast<std::size_t>(position)), all.subspan(static_cast<std::size_t>(position) + 1));
}

TSpeakerMap::Ptr RemoveSpeaker(const TSpeakerMap::Ptr& map, ESpeaker speaker)
{
    TSpeakerMap::Ptr result = map;
    if (!result)
        return result;
    for (int32_t index = result->indexOf(speaker); index >= 0; index = result->indexOf(speaker))
        result = RemoveSpeakerAt(result, index);
    return result;
}

TSpeakerMap::Ptr SpeakerMapOfVst3Arrangement(uint64_t arrangement)
{
    if (arrangement == kVst3Stereo)
        return StereoSpeakerMap();
    if (arrangement == kVst3Mono)
        return MonoSpeakerMap();
    if (arrangement == 0)
        return EmptySpeakerMap();
    TSpeakerMapBuilder builder(std::popcount(arrangement));
    for (int bit = 0; bit < 64; ++bit) {
        const uint64_t value = uint64_t(1) << bit;
        if (arrangement & value)
            builder.append(SpeakerOfVst3Bit(value));
    }
    return builder.take();
}

TSortedSpeakers SortedSpeakers(const TSpeakerMap& map)
{
    TSortedSpeakers speakers(map.speakers());
    std::sort(speakers.begin(), speakers.end());
    return speakers;
}

bool operator==(const TSortedSpeakers& a, const TSortedSpeakers& b) noexcept
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool TSpeakerSet::insert(ESpeaker speaker)
{
    const ESpeaker* at = std::lower_bound(m_speakers.begin(), m_speakers.end(), speaker);
    if (at != m_speakers.end() && *at == speaker)
        return false;
    m_speakers.insert(static_cast<int>(at - m_speakers.begin()), speaker);
    return true;
}

bool TSpeakerSet::contains(ESpeaker speaker) const noexcept
{
    return std::binary_search(m_speakers.begin(), m_speakers.end(), speaker);
}

namespace {

// Sets this large first narrow their range to the other set's span by bisection.
constexpr int kNarrowedSetSize = 16;

std::span<const ESpeaker> Narrowed(const TSpeakerSet& set, const TSpeakerSet& other)
{
    const ESpeaker* first = set.begin();
    const ESpeaker* last = set.end();
    if (set.size() >= kNarrowedSetSize && other.size() > 0) {
        first = std::lower_bound(first, last, *other.begin());
        last = std::upper_bound(first, last, *(other.end() - 1));
    }
    return {first, static_cast<std::size_t>(last - first)};
}

} // namespace

int32_t CommonSpeakerCount(const TSpeakerSet& a, const TSpeakerSet& b) noexcept
{
    const std::span<const ESpeaker> left = Narrowed(a, b);
    const std::span<const ESpeaker> right = Narrowed(b, a);
    int32_t common = 0;
    auto i = left.begin();
    auto j = right.begin();
    while (i != left.end() && j != right.end()) {
        if (*i < *j) {
            ++i;
        } else if (*j < *i) {
            ++j;
        } else {
            ++common;
            ++i;
            ++j;
        }
    }
    return common;
}

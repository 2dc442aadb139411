#pragma once

// Speakers and speaker maps. A channel of a layout feeds one speaker, named
// by a one-byte id; a TSpeakerMap lists the speakers of a layout in channel
// order. Maps are immutable once shared and are held through TRetainPtr;
// every change builds a new map, so maps may be read on any thread.

#include "source/shared/inline_array.h"
#include "source/shared/retain_ptr.h"
#include "source/shared/shared_record.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <initializer_list>
#include <span>

// VST3 speaker arrangements of one and two channels, which differ from our
// channel masks.
inline constexpr uint64_t kVst3Stereo = 0x3;
inline constexpr uint64_t kVst3Mono = uint64_t(1) << 19;

enum ESpeaker : uint8_t {
    kSpeakerLeft = 0,
    kSpeakerRight = 1,
    kSpeakerCenter = 2,
    kSpeakerLfe = 3,
    kSpeakerBackSurround = 4, // centre surround
    kSpeakerLeftSurround = 5,
    kSpeakerRightSurround = 6,
    kSpeakerSideLeft = 7,
    kSpeakerSideRight = 8,
    kSpeakerLeftOfCenter = 9,
    kSpeakerRightOfCenter = 10,
    kSpeakerTopCenter = 11,
    kSpeakerTopFrontLeft = 12,
    kSpeakerTopFrontCenter = 13,
    kSpeakerTopFrontRight = 14,
    kSpeakerTopRearLeft = 15,
    kSpeakerTopRearCenter = 16,
    kSpeakerTopRearRight = 17,
    kSpeakerTopSideLeft = 18,
    kSpeakerTopSideRight = 19,
    kSpeakerLeftRearCenter = 20,
    kSpeakerRightRearCenter = 21,
    kSpeakerBottomFrontLeft = 22,
    kSpeakerBottomFrontCenter = 23,
    kSpeakerBottomFrontRight = 24,
    kSpeakerProximityLeft = 25,
    kSpeakerProximityRight = 26,
    kSpeakerBottomSideLeft = 27,
    kSpeakerBottomSideRight = 28,
    kSpeakerBottomRearLeft = 29,
    kSpeakerBottomRearCenter = 30,
    kSpeakerBottomRearRight = 31,
    kSpeakerLfe2 = 32,
    kSpeakerMono = 33, // the one channel of a mono file
    // Stereo pair i (1..32): left kSpeakerPairLeft1 + 2(i - 1), right one above.
    kSpeakerPairLeft1 = 34,
    kSpeakerPairRight32 = 97,
    // Plain channel n (1..64), also ambisonic component ACN n - 1.
    kSpeakerChannel1 = 98,
    kSpeakerChannel64 = 161,
    // Ids above kSpeakerChannel64 name no speaker.
    kSpeakerNone = 255,
};

class TSpeakerMap final : public SharedRecord
{
public:
    using Ptr = TRetainPtr<TSpeakerMap>;

    int32_t size() const noexcept { return length; }
    bool isEmpty() const noexcept { return length == 0; }
    const ESpeaker* data() const noexcept { return reinterpret_cast<const ESpeaker*>(payload()); }
    const ESpeaker* begin() const noexcept { return data(); }
    const ESpeaker* end() const noexcept { return data() + length; }
    ESpeaker at(int32_t index) const noexcept { return data()[index]; }
    std::span<const ESpeaker> speakers() const noexcept { return {data(), static_cast<std::size_t>(length)}; }

    // Position of the speaker's first occurrence, or -1.
    int32_t indexOf(ESpeaker speaker) const noexcept;

    // A new map holding a copy of the speakers; the shared empty map for none.
    static Ptr fromRange(std::span<const ESpeaker> speakers);
    static Ptr fromRange(std::initializer_list<ESpeaker> speakers);
    static Ptr fromView(int32_t count, const ESpeaker* speakers);
    static Ptr fromBytes(const QByteArray& bytes);
    // The first range followed by the second.
    static Ptr concat(std::span<const ESpeaker> first, std::span<const ESpeaker> second);

    // A map is released through its record.
    static void release(TSpeakerMap* map) noexcept { SharedRecord::release(map); }

    TSpeakerMap() = delete;
    TSpeakerMap(const TSpeakerMap&) = delete;
    TSpeakerMap& operator=(const TSpeakerMap&) = delete;
};

// Same length and bytes.
bool operator==(const TSpeakerMap& a, const TSpeakerMap& b) noexcept;
// Lexicographic over the unsigned speaker bytes; a proper prefix orders first.
bool operator<(const TSpeakerMap& a, const TSpeakerMap& b) noexcept;

// The process-wide maps; each call hands out a new reference. The empty map
// is the shared empty record and is never freed.
TSpeakerMap::Ptr EmptySpeakerMap();
TSpeakerMap::Ptr StereoSpeakerMap(); // [L, R]
TSpeakerMap::Ptr MonoSpeakerMap(); // [M]

// Builds a map that is not shared yet: room for a fixed number of speakers,
// filled by appending.
class TSpeakerMapBuilder
{
public:
    explicit TSpeakerMapBuilder(int32_t room);
    // Appends one speaker; refused (false) when the room is full.
    bool append(ESpeaker speaker) noexcept;
    int32_t size() const noexcept { return m_map->size(); }
    // Hands the map over; the builder is empty afterwards.
    TSpeakerMap::Ptr take() noexcept { return std::move(m_map); }

private:
    TSpeakerMap::Ptr m_map;
    int32_t m_room;
};

// The map without the speaker at the position: the same map (a new
// reference) for a position outside the map, the shared empty map when the
// only speaker goes.
TSpeakerMap::Ptr RemoveSpeakerAt(const TSpeakerMap::Ptr& map, int32_t position);
// The map without any occurrence of the speaker; the same map when it has none.
TSpeakerMap::Ptr RemoveSpeaker(const TSpeakerMap::Ptr& map, ESpeaker speaker);

// Speakers of a VST 3 speaker arrangement, one per set bit from bit 0 up
// (kSpeakerNone for a bit without a speaker). The arrangements L R and M give
// the shared stereo and mono maps. Needs the speaker tables built.
TSpeakerMap::Ptr SpeakerMapOfVst3Arrangement(uint64_t arrangement);

// The speakers of a map sorted ascending (repeats kept); six fit without
// a heap block. Equal sets have the same length and bytes.
using TSortedSpeakers = TInlineArray<ESpeaker, 6>;
TSortedSpeakers SortedSpeakers(const TSpeakerMap& map);
bool operator==(const TSortedSpeakers& a, const TSortedSpeakers& b) noexcept;

// A sorted set of speakers without repeats, built by inserting ids one by one.
class TSpeakerSet
{
public:
    // False when the speaker is already in the set.
    bool insert(ESpeaker speaker);
    bool contains(ESpeaker speaker) const noexcept;
    int size() const noexcept { return m_speakers.size(); }
    const ESpeaker* begin() const noexcept { return m_speakers.begin(); }
    const ESpeaker* end() const noexcept { return m_speakers.end(); }

private:
    TSortedSpeakers m_speakers;
};

// The number of speakers both sets hold.
int32_t CommonSpeakerCount(const TSpeakerSet& a, const TSpeakerSet& b) noexcept;

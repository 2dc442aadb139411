#pragma once

// The layout registry: the program's one table of known channel layouts. For
// every registered EChannelLayout code it holds the speakers, the channel
// groups, the display name, the speaker-order text and the WAVE channel mask;
// beside it the tables between codes and VST 3 speaker arrangements, WAVE
// channel masks, channel counts and older stored values.
//
// Only layouts of at most six channels are registered. The registry is built
// once, on the main thread, by the start hook of the settings group
// "ChannelLayout" before any audio runs, and only read afterwards, so every
// query below is safe on any thread, the real-time threads included, and
// takes no lock. Before the build it holds no code. A code without entry
// gives the "none" answer of each query (255, -1, 0, the empty map or an
// empty text).

#include "audio_types/channel_layout.h"
#include "audio_types/channel_groups.h"
#include "audio_types/speaker_map.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

// Layouts of more channels keep their codes but are not registered.
inline constexpr int32_t kRegistryChannelLimit = 6;

struct TLayoutEntry
{
    TSpeakerMap::Ptr speakers = EmptySpeakerMap(); // channel order
    TChannelGroups groups;
    TChannelGroupInfos channelGroupInfo; // one per channel
    QString name;
    QString speakerOrder;
    uint32_t waveChannelMask = 0; // 0: none
};

// Builds the registry; later calls do nothing. Main thread, before any audio.
void BuildLayoutRegistry();

// The entry, or null.
const TLayoutEntry* FindLayoutEntry(int32_t code) noexcept;
// Every registered code, ascending.
QList<int32_t> AllLayoutCodes();

TSpeakerMap::Ptr GetSpeakerMap(int32_t code);
int32_t LayoutChannelCount(int32_t code) noexcept;
// kSpeakerNone past the end.
ESpeaker LayoutSpeakerAt(int32_t code, int32_t position) noexcept;
// First channel position of the speaker, or -1.
int32_t LayoutIndexOfSpeaker(int32_t code, ESpeaker speaker) noexcept;
bool LayoutContainsSpeaker(int32_t code, ESpeaker speaker) noexcept;
// The code's speakers at the mask's positions (below 64 and below the
// map's length), in position order.
TSpeakerMap::Ptr LayoutSubSpeakerMap(int32_t code, uint64_t mask);
// The bit of the speaker's position; 0 when absent or at 64 or more.
uint64_t LayoutMaskOfSpeaker(int32_t code, ESpeaker speaker) noexcept;
// The OR of the bits of every speaker of the map found in the code's map.
uint64_t LayoutMaskOfSpeakers(int32_t code, const TSpeakerMap& speakers) noexcept;
uint64_t LayoutFullMask(int32_t code) noexcept;

uint32_t LayoutWaveChannelMask(int32_t code) noexcept;
// The code with exactly these WAVE speakers, or -1.
int32_t LayoutFromWaveChannelMask(uint32_t mask) noexcept;
// The registered surround layout of count channels sharing the most speakers
// with the WAVE mask; the count's default on a tie; -1 when nothing fits.
int32_t BestSurroundLayoutForWave(int32_t count, uint32_t waveMask);

// With fallback, an arrangement that the table lacks still gives Mono for
// one speaker and Stereo for two.
int32_t LayoutFromArrangement(uint64_t arrangement, bool fallback) noexcept;
uint64_t ArrangementOfLayout(int32_t code) noexcept;
uint64_t ArrangementForChannelCount(int32_t count) noexcept;

// -1 above six channels. Without surround preference a surround or
// ambisonic default becomes the plain layout of its count (3 to 6 channels:
// multi-mono).
int32_t DefaultLayoutForChannelCount(int32_t count, bool preferSurround) noexcept;
// 4, 9 ... 64 channels give the orders 1 to 7, registered or not; else -1.
int32_t AmbisonicLayoutForChannelCount(int32_t count) noexcept;
// The count's surround default when it has the same speakers as the map in
// any order; else -1.
int32_t LayoutForSpeakerMapExact(const TSpeakerMap& speakers);

// The registered codes whose speakers equal the map, ascending.
QList<int32_t> LayoutCodesOfSpeakerMap(const TSpeakerMap& speakers);
// Every speaker of every entry, ascending, without repeats.
TSpeakerMap::Ptr AllLayoutSpeakers();

constexpr bool IsMultiMonoLayout(int32_t code) noexcept
{
    return code >= kLayoutMultiMono1 && code <= kLayoutMultiMono64;
}
constexpr bool IsMultiStereoLayout(int32_t code) noexcept
{
    return code >= kLayoutMultiStereo2 && code <= kLayoutMultiStereo32;
}
constexpr bool IsSurroundLayout(int32_t code) noexcept
{
    return code >= kLayoutSurroundFirst && code <= kLayoutSurroundLast;
}
constexpr bool IsAmbisonicLayout(int32_t code) noexcept
{
    return code >= kLayoutAmbisonics1 && code <= kLayoutAmbisonics7;
}
// Orders 1 to 3 and the multi-mono layouts of 4, 9 and 16 channels.
constexpr bool IsAmbisonicCapableLayout(int32_t code) noexcept
{
    return code == kLayoutAmbisonics1 || code == kLayoutAmbisonics2 || code == kLayoutAmbisonics3
        || code == kLayoutMultiMono1 + 3 || code == kLayoutMultiMono1 + 8 || code == kLayoutMultiMono1 + 15;
}
constexpr bool IsChannelCountChoice(int32_t code) noexcept
{
    return code >= kLayoutChannelCountChoice;
}
constexpr int32_t ChannelCountOfChoice(int32_t code) noexcept
{
    return code - kLayoutChannelCountChoice;
}
constexpr int32_t ChoiceOfChannelCount(int32_t count) noexcept
{
    return count + kLayoutChannelCountChoice;
}

// Layout types of older records: 2 to 22.
constexpr bool IsLegacyLayoutType(int32_t value) noexcept
{
    return value >= 2 && value <= 22;
}
// The code of an older layout type; any other value comes back unchanged.
int32_t LayoutFromLegacyType(int32_t value) noexcept;
